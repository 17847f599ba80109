#pragma once
// The operating mode: OFF-LINE (the link is not used), MONITOR (watch only) and CONTROL (edit), how a
// change between them is made and when each may be chosen. The change asks the operator through UiPort;
// the windows follow it from the Mode change the console publishes once it is made.
// Threads: user-interface thread only.

#include "monitor/mode_system.h"

#include <QString>
#include <cstdint>

namespace cvm {

class MessageTables;
class UiPort;
struct ConsoleState;

enum class ModeChange {
    Changed,
    Unchanged, // already in that mode
    Aborted,   // the operator cancelled, a window refused, a save failed, or no such mode
};

class ModeSwitch {
public:
    ModeSwitch(ConsoleState& state, UiPort& ui, const MessageTables& texts, ModeSystem& system);

    ModeChange SetOrUpdateModeSts(uint8_t newMode);

    // "OFF_LINE", "MONITOR", "CONTROL", "NO_MODE" for anything else.
    static QString GetModeStr(uint8_t mode);
    // old name + " → " + new name.
    static QString modeChgStr(uint8_t oldMode, uint8_t newMode);
    // The status bar's mode item: "OFF-LINE" in WhiteSmoke, "MONITOR" in LimeGreen, "CONTROL" in Crimson.
    static QString modeBarText(uint8_t mode);
    static QString modeBarColour(uint8_t mode);
    // Whether the status bar's item for `target` may be chosen now.
    static bool modeItemEnabled(const ConsoleState& state, uint8_t target);

    // The console has been on-line since start (the port-release entry is offered OFF-LINE only then).
    bool hadBeenOnline() const { return hadBeenOnline_; }

private:
    // The save question about edited routing-number names: false when the change is to stop.
    bool askAboutRoutingNames();
    bool leaveOffLine(bool toControl);
    void fullReadIfConnected();
    void log(const QString& text, const QString& colour);

    ConsoleState& s_;
    UiPort& ui_;
    const MessageTables& texts_;
    ModeSystem& sys_;
    bool hadBeenOnline_ = false;
};

} // namespace cvm
