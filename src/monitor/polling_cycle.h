#pragma once
// The polling cycle: one periodic tick drives a state machine that finds and checks the link (state 0),
// waits until the system is stable (1), reads the whole system (2) and then polls levels, switch states,
// channel parameters, optical status and error status in a fixed rotation (3). The same tick takes over
// configuration files loaded OFF-LINE (10..13) and hands the port to the firmware update (15, 16, 20..25);
// the states are named in PollState.
//
// The tick itself is driven from outside: a QTimer in the programs (it reads interval() and
// timerEnabled() after every tick, or listens through setTimerListener), direct calls in tests.
//
// Threads: user-interface thread only. A step may open a modal dialog whose event loop delivers further
// ticks while the first one is suspended; such a re-entered tick runs only the reduced step
// (tickUnderErrorDialog), so no second transaction or model rebuild starts under the suspended one.

#include "monitor/console_state.h"
#include "monitor/mode_switch.h"
#include "monitor/polling_busy.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace cvm {

class MessageTables;
class PollingSteps;
class UiPort;
struct ConsoleState;

class PollingCycle {
public:
    static constexpr int kFastIntervalMs = 100;
    static constexpr int kSearchIntervalMs = 3000;
    // Consecutive stable checks before the full read.
    static constexpr int kStableChecks = 5;
    // Error entries read in one stability check; a unit that never reports "no entry" cannot hold it.
    static constexpr int kMaxErrorEntries = 64;

    enum class ModeRequest {
        Done,     // the change ran (it may still have been cancelled by the operator)
        Deferred, // a step is running: the change runs at the next tick that finds the console free
        Refused,  // the item is not available now (an editing action is busy, or the state does not allow it)
    };

    PollingCycle(ConsoleState& state, UiPort& ui, const MessageTables& texts, PollingSteps& steps,
                 ModeSystem& modeSystem);
    PollingCycle(const PollingCycle&) = delete;
    PollingCycle& operator=(const PollingCycle&) = delete;

    // The mode of the first tick: the stored one (a value outside 0..2 counts as OFF-LINE), or OFF-LINE
    // when a configuration file was named at start; that file is opened on the first tick.
    void configureStart(uint8_t storedMode, const QString& startFile);
    const QString& startFile() const { return staFName_; }

    // --- the tick and its steps
    void tick();
    int searchPort();
    void checkStability();
    int readWholeSystem(uint8_t& flags);
    int pollSteady(uint8_t& flags);
    void tickOffLine();
    void enterStartMode();
    void tickUnderErrorDialog();
    void tickFirmwareUpdate();
    // 1 stable, 2 not yet stable, or a link failure.
    int checkNetworkStability();
    void InitStaticData(bool resetTabs, PollState state);

    // --- hand-overs: the only ways code outside the cycle changes the polling state
    // A configuration file was read OFF-LINE: the next tick makes it the live model (system status 10..13).
    enum class LoadedPart { WholeFile, NamesOnly };
    enum class LoadedFrom { ChosenFile, Backup };
    void takeOverLoadedFile(LoadedPart part, LoadedFrom from);
    // The model was replaced without a take-over tick (cvmctl loads a file OFF-LINE itself): back to state 0.
    void returnToSearch();

    // --- modes
    ModeRequest requestMode(uint8_t mode);
    ModeRequest requestOffLine() { return requestMode(0); }
    ModeRequest requestMonitor() { return requestMode(1); }
    ModeRequest requestControl() { return requestMode(2); }
    std::optional<uint8_t> pendingMode() const { return pendingMode_; }
    ModeSwitch& modeSwitch() { return modes_; }

    // --- editing actions
    bool CheckAndGetBusy(bool take) { return busy_.CheckAndGetBusy(take); }
    BusyGate& busyGate() { return busy_; }

    // --- timer
    int interval() const { return interval_; }
    bool timerEnabled() const { return timerEnabled_; }
    // Starts the timer again (the firmware update window, when it hands the port back).
    void restartTimer();
    void setTimerListener(std::function<void(bool enabled, int intervalMs)> listener);
    // Stops the timer (the console cannot work with the system, or the program ends).
    void stopTimer();

private:
    void errorHandling(int result);
    void runMode(uint8_t mode);
    void setInterval(int ms);
    void advanceTick();
    void log(const QString& text, int mode, const QString& colour);
    bool ignoredWhileSettling(const std::vector<uint8_t>& entry) const;

    ConsoleState& s_;
    UiPort& ui_;
    const MessageTables& texts_;
    PollingSteps& steps_;
    ModeSwitch modes_;
    BusyGate busy_;

    QString staFName_;
    std::optional<uint8_t> pendingMode_;
    int depth_ = 0; // ticks in progress: more than one means a modal dialog let a tick in
    int interval_ = kFastIntervalMs;
    bool timerEnabled_ = true;
    std::function<void(bool, int)> timerListener_;
};

} // namespace cvm
