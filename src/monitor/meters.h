#pragma once
// Level meters: the coarse levels of every module channel and of the box shown in the parameter editor,
// the GPI states, the clip warning of mic inputs and the 20-dot meter of the status bar, which follows
// the channel each unit's own meter is set to (or the one the operator chose). What changed goes out on
// the change feed: Meters for the LEDs of the watched strip (module page, box page), ChannelMeter for the
// chosen channel's meter; the levels stay in the model (`peak`) and the meter's value here. The reads that
// serve a page follow what the windows watch (Watch.strip, Watch.unit), not the tree's selection.
//
// The readers return the link's result code (1 = success) and stop at the first failure; Malformed when a
// level answer has the wrong length. OFF-LINE they succeed without reading. Every slot, channel and virtual-slot
// number a unit reports is range-checked before it indexes the model.
//
// Threads: user-interface thread only, like every command.

#include "monitor/error_dialog_fn.h"

#include <QString>
#include <array>
#include <cstdint>

namespace cvm {

class ChangeFeed;
class Commands;
class MessageTables;
class SystemModel;
class UiPort;
struct ConsoleState;

// What the last box level read found, by LED: unlike the box's `peak` array, where a second microphone
// and the first intercom channel share an entry, every LED has a place of its own here.
struct BoxLevels {
    int listIdx = -1;
    int boxIdx = -1;
    std::array<uint8_t, 8> level{};                   // level LED i
    std::array<std::array<uint8_t, 2>, 8> intercom{}; // [channel][0 talk, 1 monitor]
    uint8_t levelCount = 0;
    uint8_t intercomCount = 0;
};

class Meters {
public:
    Meters(SystemModel& model, ConsoleState& state, Commands& commands, UiPort& ui, const MessageTables& texts,
           ChangeFeed& feed);

    // Clip warnings and other dialogs go through the console's dialog policy; without one they go
    // straight to the UiPort.
    void setErrorDialog(ErrorDialogFn fn) { errorDialog_ = std::move(fn); }
    // The "Enable Clip Detection" preference.
    void setClipWarning(bool on) { clipWarning_ = on; }
    bool clipWarning() const { return clipWarning_; }

    // Module levels of every unit in list order, stopping at the first failure.
    int ReadAudioPeakMod();
    // One unit's module levels, GPI states and level meter.
    int UpdateAudioPeakMod(int listIdx);
    // Levels of the box the watched box strip shows (nothing to do while no box strip is watched).
    int ReadAudioPeakBox();
    int UpdateAudioPeakBox(int listIdx, int boxIdx);

    // Chooses (on) or releases (off) the channel of the status-bar meter.
    void LvlMeterChSelect(uint8_t unitId, uint8_t slot, uint8_t ch, bool on);
    // Sets the meter's value to 0 (clear) and shows or hides the meter.
    void Update20dotLvlMeter(bool clear, bool show);
    // All dots white: the level is not known (the link is lost).
    void clearLevelMeter();

    // --- what the meter shows, as data
    int meterValue() const { return meterValue_; } // 0..20, 0 while no channel is chosen
    const QString& meterCaption() const { return caption_; }
    bool meterVisible() const { return visible_; }
    const BoxLevels& boxLevels() const { return boxLevels_; }

private:
    void setMeterValue(int value);
    void showError(const QString& text, const QString& supplement, const QString& tag);
    void clipWarningFor(uint8_t unitId, int slot, int ch);
    // The unit's own meter selection and the value it shows (steps after the level read).
    void followUnitMeter(int listIdx, uint8_t s, uint8_t m, uint8_t v);

    SystemModel& model_;
    ConsoleState& state_;
    Commands& cmd_;
    UiPort& ui_;
    const MessageTables& texts_;
    ChangeFeed& feed_;
    ErrorDialogFn errorDialog_;
    bool clipWarning_ = true;

    int meterValue_ = 0;
    QString caption_;
    bool visible_ = false;
    BoxLevels boxLevels_;
};

} // namespace cvm
