#pragma once
// The firmware and main FPGA program update as one operation object: the step machine of the update
// window. The connected unit is put into debug mode, checked ("rc"), told a file follows ("us"/"uh"),
// sent the whole S-record or Intel HEX file in 32-byte blocks and told to update ("ua"/"up"); it passes
// the program on to the other units and reports each unit's progress as text. A unit left in its boot
// loader is recovered the same way after the unit list is read from it ("monunits").
//
// The window's one-second timer calls tick(); each tick runs one step. The transfer is paced by ticks
// too: while the file goes out, tick() wants to run every few milliseconds and sends a few blocks each
// time, so the user interface never waits for the whole file. The polling cycle stands still in its
// firmware states (20..25) meanwhile; runStopPolling hands the port back.
//
// Threads: every operation runs on the user-interface thread. The units' texts arrive on the port's
// thread through the FirmwareTextInbox and are taken here, in order, by processReceived() (tick() calls
// it; the window may call it whenever a text was posted).

#include "base/clock.h"
#include "base/message_tables.h"
#include "base/ui_port.h"
#include "firmware/firmware_link.h"
#include "firmware/firmware_observer.h"
#include "firmware/firmware_text_inbox.h"
#include "firmware/firmware_texts.h"
#include "model/system_model.h"
#include "monitor/console_state.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace cvm {

enum class FirmwareError {
    None,
    FileUnreadable,   // the chosen file could not be read
    FileInvalid,      // not a well-formed S-record / Intel HEX file (sent nothing)
    CommandFailed,    // a text command got no (right) answer from the link
    WriteFailed,      // a block of the file could not be written
    UnexpectedAnswer, // the unit answered something else than the dialogue expects
    Timeout,          // no expected answer in time, or too many resends
    Stalled,          // the units stopped reporting progress
    UnitList,         // the unit list of "monunits" is malformed or empty; or no unit to update
};

struct FirmwareConfig {
    int tickMs = 1000;       // the window's timer
    int sendIntervalMs = 10; // between two pumps of the transfer
    int sendBudgetMs = 40;   // the longest one pump writes
    int maxBlocksPerPump = 64;
    int answerTimeoutTicks = 15; // steps 3, 6, 14
    int stallTicks = 10;         // no progress in step 9 away from a progress point
    // No progress at all in step 9, wherever the text stands: a unit writing its program takes long,
    // but not for ever.
    int pointStallTicks = 180;
    int maxRcSends = 15;
    int maxAnnounceSends = 5;
    int unitListTicks = 15;
    // The program codes a firmware file name must contain.
    QString mrxProgramCode = QStringLiteral("MRX72");
    QStringList programCodes{QStringLiteral("VXB16"), QStringLiteral("VXB64")};
    QString programTitle = QStringLiteral("Corvane MANAGER V2");
};

// What the update needs of the rest of the console.
struct FirmwareEnvironment {
    std::function<void()> restartPollingTimer;    // PollingCycle::restartTimer
    std::function<void(int)> pollingStateChanged; // the update moved the polling state (20 -> 21, ...)
    std::function<void(bool)> setUpdDenied;       // PortManager::setUpdDenied
    // The update's state changed: opened or closed, its step, its outcome or the hand-off of the port
    // (the console publishes it on the change feed).
    std::function<void()> stateChanged;
};

class FirmwareUpdate {
public:
    static constexpr int kBlockBytes = 32;

    FirmwareUpdate(ConsoleState& state, const SystemModel& model, FirmwareLink& link, UiPort& ui,
                   const MessageTables& texts, Clock& clock, FirmwareTextInbox& inbox, FirmwareObserver& observer,
                   FirmwareEnvironment env = {}, FirmwareConfig config = {});
    FirmwareUpdate(const FirmwareUpdate&) = delete;
    FirmwareUpdate& operator=(const FirmwareUpdate&) = delete;

    // --- opening the window
    void OpenFirmwareUpdateForm(const QString& unitText, bool firmware);
    // The unit text from the model; `forgetPath` clears newFirmPath first.
    void OpenFirmwareUpdateForm_wUidStr(bool forgetPath, bool firmware);
    // The Tools menu entries, enabled only in steady polling. The FPGA entry asks WarMsgs[13] first;
    // false when the window was not opened.
    bool updateMenusEnabled() const
    {
        return state_.sysSts == PollState::Steady && (state_.mode == 1 || state_.mode == 2);
    }
    bool updateFirmware();
    bool updateFpga();
    // The unit refused the link: a firmware update of the units the unit names itself.
    void openRecovery() { OpenFirmwareUpdateForm(QStringLiteral("xx"), true); }
    // A file to use without asking ("" = ask).
    void setNewFirmPath(const QString& path) { newFirmPath_ = path; }
    const QString& newFirmPath() const { return newFirmPath_; }

    // --- the window
    void tick();
    // Milliseconds until the next tick; 0 when the timer is to stay stopped.
    int interval() const;
    void processReceived();
    void pressStart();
    // The Cancel button and the window's close box; false while a transfer runs (the window stays).
    bool requestClose();
    bool closeRefused() const;
    void forceClose();

    // --- what the window shows
    bool isOpen() const { return open_; }
    QString title() const;
    bool firmware() const { return FirmFPGA_; }
    const QString& logText() const { return logText_; }
    const QStringList& unitLines() const { return unitLines_; }
    int progressValue() const { return progressValue_; }
    const QString& progressLabel() const { return progressLabel_; }
    const FirmwareActions& actions() const { return actions_; }
    bool startEnabled() const { return actions_.canStart; }
    const QString& startText() const { return actions_.startText; }
    bool cancelEnabled() const { return actions_.canCancel; }
    bool sending() const { return sending_; }

    // --- state
    uint8_t fudSts() const { return fudSts_; }
    const QString& unitText() const { return uidStr_; }
    int unitCount() const { return uNum_; }
    bool failed() const { return errF_; }
    FirmwareError error() const { return error_; }
    const QString& errorText() const { return errorText_; }
    FirmwareOutcome outcome() const { return outcome_; }
    int bytesSent() const { return static_cast<int>(sendPos_); }

    // --- the window's facade to the main window
    PollState mainStatus(uint8_t& mode) const;
    void advancePollState();
    void runStopPolling(FirmwareHandOff r, bool cancelMessage);
    QString updateText(int index) const;

private:
    class StateNote;
    void step(bool& cancelled);
    void followProgress();
    void onTextChanged();
    int chooseAndOpenFile();
    void startTransfer();
    void pumpTransfer();
    void sendText(const QString& text);
    void setError(FirmwareError e, const QString& detail);
    void failNow();
    void close(FirmwareOutcome outcome);
    void append(const QString& text);
    void setProgress(int value, const QString& label);
    void allow(bool start, bool cancel);
    void showPoint(size_t k);
    void unitLinesFrom(const QString& chunk);
    QString stepMessage(int index) const { return updateText(index); }
    QString loopMessage(int csIndex) const;

    ConsoleState& state_;
    const SystemModel& model_;
    FirmwareLink& link_;
    UiPort& ui_;
    const MessageTables& texts_;
    Clock& clock_;
    FirmwareTextInbox& inbox_;
    FirmwareObserver& observer_;
    FirmwareEnvironment env_;
    FirmwareConfig cfg_;

    QString newFirmPath_;
    bool open_ = false;
    bool FirmFPGA_ = true;
    uint8_t fudSts_ = 255;
    QString uidStr_;
    int uNum_ = 0;
    QString bufStr_, bufStr2_;
    FirmwareTexts::ProgressPlan plan_;
    int32_t shown_bm_ = 0;
    int last_len_ = 0;
    int goodErrCnt_ = 0;
    int fudStsStopCnt_ = 0;
    int noProgressCnt_ = 0;
    int timOutCnt_ = 0;
    int rcSends_ = 0;
    int announceSends_ = 0;
    int unitListWait_ = 0;
    bool errF_ = false;
    bool stepBusy_ = false;
    FirmwareError error_ = FirmwareError::None;
    QString errorText_;
    FirmwareOutcome outcome_ = FirmwareOutcome::Closed;
    int noteDepth_ = 0; // operations in progress that tell of a state change when they end

    QString receivedText_; // the text received from the unit
    QString lineBuf_;
    QStringList unitLines_;
    QString logText_;
    int progressValue_ = 0;
    QString progressLabel_;
    FirmwareActions actions_;

    QByteArray file_;
    bool sending_ = false;
    qsizetype sendPos_ = 0;
    int blockNo_ = 0;
};

} // namespace cvm
