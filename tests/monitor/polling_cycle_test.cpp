// The polling state machine: the steady rotation, where a failure leads, the port search, the OFF-LINE
// file hand-over and the firmware update hand-off.

#include "base/link_result.h"
#include "polling_fixture.h"

namespace cvm::test {
namespace {

using Calls = std::vector<std::string>;

// Each row sets the counter, runs one tick and compares the exact list of steps with the expected
// one. The rows cover slots with one step (40, 70, 27, 14, 50), slots where two share a tick in a
// fixed order (20, 100), a count with nothing due (3) and the wrap.
TEST_F(PollingTest, SteadyRotationByTickCount)
{
    struct Case {
        uint8_t tick;
        Calls reads;
        uint8_t next;
    };
    const Case cases[] = {
        {40, {"levelMeters"}, 41},    {100, {"levelMeters", "optics"}, 101},
        {70, {"systemStatus"}, 71},   {27, {"boxSwitches"}, 28},
        {14, {"selectedParams"}, 15}, {20, {"levelMeters", "systemStatus"}, 21},
        {50, {"optics"}, 51},         {3, {}, 4},
        {250, {"optics"}, 1}, // the count wraps from 250 to 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.tick));
        // Row by row the same state object is used, so steady() has to undo what the previous tick
        // left behind.
        steady(c.tick);
        steps.clear();
        tick();
        EXPECT_EQ(steps.calls, c.reads);
        EXPECT_EQ(state.tickCnt, c.next);
        EXPECT_EQ(state.sysSts, PollState::Steady);
        EXPECT_FALSE(state.stepRunning);
    }
}

// The cycle must compare OptLogTime with steps.now(), which the fake holds at noon on 1 May 2024.
// A log time one second before that makes the optics step a logging one; 300 seconds after it
// gives the plain step. With the real clock the second half would fail, because that time is long
// past.
TEST_F(PollingTest, OpticalLogIsDueByTheWallClock)
{
    steady(50);
    state.OptLogTime = steps.wallClock.addSecs(-1);
    tick();
    EXPECT_EQ(steps.calls, Calls{"optics(log)"});

    steady(50);
    steps.clear();
    state.OptLogTime = steps.wallClock.addSecs(300);
    tick();
    EXPECT_EQ(steps.calls, Calls{"optics"});
}

// The result and the port together choose the next state: -12 leads to state 2 while the port is
// open, but to 0 once it is closed, and then no windows are closed either. Only -19 stays in
// steady polling, with the count still at 40, so the same slot is due again at the next tick. The
// other rows set the count to 0.
TEST_F(PollingTest, SteadyFailuresLeadBackByResult)
{
    struct Case {
        int result;
        bool portOpen;
        uint8_t state;
        bool windowsClosed;
    };
    const Case cases[] = {
        {-12, true, 2, true},                          // a time-out: read the system again
        {-20, true, 2, true},   {-98, true, 0, true},  // the link is gone: search the port
        {-22, true, 0, true},   {-19, true, 3, false}, // the unit's error code 16 is no failure
        {-12, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        steady(40);
        steps.clear();
        steps.open = c.portOpen;
        steps.meterResults = {c.result};
        tick();
        EXPECT_EQ(state.sysSts, PollState(c.state));
        EXPECT_EQ(steps.called("closeWindows"), c.windowsClosed);
        EXPECT_FALSE(state.stepRunning);
        // A failed read ends the step: nothing after it runs, and the count moves on only when polling goes on.
        EXPECT_EQ(state.tickCnt, c.state == 3 ? 40 : 0);
        EXPECT_EQ(steps.calls.front(), "levelMeters");
    }
}

// A result of 1 is not enough to reach steady polling: with flag 0x08 set the state stays at 2 and
// fullReadSucceeded is not called. The row with result 0 is the one that leaves stepRunning set,
// which keeps later ticks from starting a new step.
TEST_F(PollingTest, FullReadResults)
{
    struct Case {
        int result;
        uint8_t flags;
        bool portOpen;
        uint8_t state;
        bool busyAfter;
    };
    const Case cases[] = {
        {1, 0, true, 3, false},    {1, 0x08, true, 2, false}, // not ready: read again
        {-12, 0, true, 2, false},  {-98, 0, true, 0, false},
        {-12, 0, false, 0, false}, {0, 0, true, 2, true}, // the main window is closing: nothing more
        {-22, 0, true, 0, false}, // the device behind the open port is gone: search the port again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // Also clears the stepRunning flag that the row with result 0 leaves set; without this the
        // -22 row would not get a step of its own. The state is overridden afterwards, because
        // steady() sets Steady.
        steady(0);
        state.sysSts = PollState::ReadingSystem;
        steps.clear();
        steps.fullReadResult = c.result;
        steps.fullReadFlags = c.flags;
        steps.open = c.portOpen;
        tick();
        EXPECT_EQ(state.sysSts, PollState(c.state));
        EXPECT_EQ(state.stepRunning, c.busyAfter);
        EXPECT_EQ(steps.called("fullReadSucceeded"), c.state == 3);
    }
    // Coming from OFF-LINE the editor's unit page is refreshed after the read.
    steady(0);
    state.sysSts = PollState::ReadingSystem;
    // The hook's argument comes from the previous mode. The fake turns it into a different
    // recorded name, so the plain "fullReadSucceeded" would not match here.
    state.last_mode = 0;
    steps.clear();
    steps.fullReadResult = 1;
    steps.fullReadFlags = 0;
    tick();
    EXPECT_TRUE(steps.called("fullReadSucceeded(offline)"));
}

// Flag 0x20 from systemStatus makes the same tick go on to readErrorDetails, and the error number
// or the refresh request then decides. Rows ending in state 1 reset the static data before closing
// the windows; for 21 with a file loaded the configuration is marked as changed before both.
// Number 14 gets there with its refresh request set, 0 only refreshes the channel list, and 255
// adds no call.
TEST_F(PollingTest, UnitErrorsInSteadyPolling)
{
    struct Case {
        int errNo;
        bool refresh;
        bool loaded;
        uint8_t state;
        Calls after; // calls after readErrorDetails
    };
    const Case cases[] = {
        {7, false, false, 1, {"staticDataReset(tabs)", "closeWindows"}},
        {21, false, true, 1, {"markConfigChanged", "staticDataReset(tabs)", "closeWindows"}},
        {32, false, false, 1, {"staticDataReset(tabs)", "closeWindows"}},
        {33, false, false, 3, {}}, // a box without a slot: no new read
        {14, true, false, 1, {"staticDataReset(tabs)", "closeWindows"}},
        {0, false, false, 3, {"refreshChannelList"}},
        {255, false, false, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errNo);
        steady(70);
        // Starts at 4 so that the reset is visible. A leftover 4 would let a single stable check
        // finish a wait that needs five.
        state.stabilityCnt = 4;
        steps.clear();
        steps.systemFlags = 0x20;
        steps.detailErrNo = c.errNo;
        steps.detailRefresh = c.refresh;
        steps.loaded = c.loaded;
        tick();
        Calls expected{"systemStatus", "readErrorDetails"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(steps.calls, expected);
        EXPECT_EQ(state.sysSts, PollState(c.state));
        // State 1 starts from count 0, which is itself a count with a check, so the first
        // stability check comes at the very next tick. In the other rows the slot is done and 70
        // moves on to 71.
        EXPECT_EQ(state.tickCnt, c.state == 1 ? 0 : 71);
        if (c.state == 1) {
            EXPECT_EQ(state.stabilityCnt, 0);
        }
    }

    // Not ready: the step ends at once and the same slot comes again at the next tick.
    steady(70);
    steps.clear();
    // 0x28 is 0x20 with 0x08 added: not ready takes precedence over the pending error, so
    // readErrorDetails is not called.
    steps.systemFlags = 0x28;
    tick();
    EXPECT_EQ(steps.calls, Calls{"systemStatus"});
    EXPECT_EQ(state.tickCnt, 70);
    EXPECT_EQ(state.sysSts, PollState::Steady);
}

// One scripted result is used per tick: -30 and 0 both keep the search going, and 1 ends it. The
// raw result is kept in lastSearchResult even when it is an error.
TEST_F(PollingTest, PortSearchEveryThreeSeconds)
{
    steady(0);
    state.sysSts = PollState::Searching;
    steps.portResults = {-30, 0, 1};
    tick();
    EXPECT_EQ(cycle->interval(), 3000);
    EXPECT_EQ(state.lastSearchResult, -30);
    EXPECT_EQ(state.sysSts, PollState::Searching);
    tick();
    EXPECT_EQ(state.sysSts, PollState::Searching);
    // A value other than 0, so that the reset on finding the port can be seen; the wait for a
    // stable system must start from nothing.
    state.stabilityCnt = 3;
    tick();
    EXPECT_EQ(state.sysSts, PollState::CheckingStability);
    EXPECT_EQ(state.stabilityCnt, 0);
    EXPECT_EQ(state.lastSearchResult, 1);
    EXPECT_FALSE(state.stepRunning);
    tick(); // the stability check runs at 100 ms
    EXPECT_EQ(cycle->interval(), 100);
}

// The path takes one tick per state: RecoveryOffered, RecoveryReady, then Recovery once firmUp
// says Start. The timer is stopped a tick later, from within Recovery, and not on entering it.
TEST_F(PollingTest, RefusedLinkLeadsToTheRecoveryUpdate)
{
    steady(0);
    state.sysSts = PollState::Searching;
    steps.portResults = {int(LinkResult::UpdateAgreed)};
    tick();
    EXPECT_EQ(state.sysSts, PollState::RecoveryOffered);
    EXPECT_EQ(cycle->interval(), 100);
    EXPECT_TRUE(steps.called("recoveryOffered"));
    // The fake starts with updateMenus true, so false here proves that the cycle called
    // updatesAllowed(false).
    EXPECT_FALSE(steps.updateMenus);

    tick();
    EXPECT_EQ(state.sysSts, PollState::RecoveryReady);
    EXPECT_EQ(state.tickCnt, 1);
    tick();
    EXPECT_EQ(state.sysSts, PollState::RecoveryReady) << "waits for the update window to start";
    state.firmUp = FirmwareHandOff::Start;
    tick();
    EXPECT_EQ(state.sysSts, PollState::Recovery);
    tick();
    EXPECT_FALSE(cycle->timerEnabled()) << "the update window drives the port now";

    // Cancelled in the recovery states: back to the port search.
    cycle->restartTimer();
    // The timer was stopped above and has been restarted, as a tick has to see this request. It is
    // used up by that tick: firmUp returns to None, so it cannot act twice.
    state.firmUp = FirmwareHandOff::SearchAgain;
    tick();
    EXPECT_EQ(state.sysSts, PollState::Searching);
    EXPECT_EQ(state.firmUp, FirmwareHandOff::None);
}

TEST_F(PollingTest, FirmwareUpdateFromSteadyPolling)
{
    std::vector<std::pair<bool, int>> timer;
    // Keeps each change of the timer as a pair of on/off and interval, so the last one can be
    // compared as (false, 100).
    cycle->setTimerListener([&](bool on, int ms) { timer.emplace_back(on, ms); });
    steady(3);
    state.firmUp = FirmwareHandOff::Start;
    tick();
    EXPECT_EQ(state.sysSts, PollState::Update);
    tick();
    EXPECT_FALSE(cycle->timerEnabled());
    ASSERT_FALSE(timer.empty());
    EXPECT_EQ(timer.back(), std::make_pair(false, 100));

    // Cancelled before the transfer: steady polling again with the update entries enabled.
    state.firmUp = FirmwareHandOff::None;
    cycle->restartTimer();
    tick();
    EXPECT_EQ(state.sysSts, PollState::Steady);
    EXPECT_TRUE(steps.updateMenus);

    struct Case {
        bool fpga;
        bool mrx;
        const char* text;
    };
    // The fixture stores only the first sentence as message 50. The other two expect "FPGA
    // program" in the place of "firmware", and for the last one "MRX" in the place of "VXB".
    const Case cases[] = {
        {false, false, "VXB firmware update finished"},
        {true, false, "VXB FPGA program update finished"},
        {true, true, "MRX FPGA program update finished"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // State, hand-off and protocol variant are set again in each row, since the tick under
        // test resets all three.
        state.sysSts = PollState::UpdateProgress;
        state.firmUp = FirmwareHandOff::Finished;
        state.fV = ProtocolVariant::Firmware3;
        state.firmUpFpga = c.fpga;
        steps.mrx = c.mrx;
        steps.clear();
        ui.log.clear();
        tick();
        EXPECT_EQ(state.sysSts, PollState::Searching);
        EXPECT_EQ(state.firmUp, FirmwareHandOff::None);
        EXPECT_EQ(state.fV, ProtocolVariant::Legacy);
        // The order counts in this comparison: the port is forgotten first, then its output
        // discarded.
        EXPECT_EQ(steps.calls, (Calls{"forgetPort", "discardPortOutput"}));
        ASSERT_EQ(ui.log.size(), 1);
        EXPECT_EQ(ui.log[0].text, c.text);
        EXPECT_EQ(ui.log[0].mode, 17);
    }

    // A failed update hands the port back the same way; it is not reported as finished.
    state.sysSts = PollState::UpdateProgress;
    state.firmUp = FirmwareHandOff::Finished;
    // With the failure flag the tick still leads to the search but logs nothing. It also clears
    // the flag, so the next successful update is reported again.
    state.firmUpFailed = true;
    ui.log.clear();
    tick();
    EXPECT_EQ(state.sysSts, PollState::Searching);
    EXPECT_TRUE(ui.log.isEmpty());
    EXPECT_FALSE(state.firmUpFailed);
}

// The part and the origin pick one of the states 10 to 13, and a single tick then does the
// hand-over and goes to the search. Only a whole file replaces the model (10 and 12), and only the
// whole backup is forgotten afterwards (12). A whole backup is logged as "CS46: [
// backup/backup_20240501.csv ]", with the leading directories cut, while a chosen file keeps its
// full path.
TEST_F(PollingTest, OffLineFileHandOver)
{
    using Part = PollingCycle::LoadedPart;
    using From = PollingCycle::LoadedFrom;
    struct Case {
        Part part;
        From from;
        uint8_t state;
        bool takeOver;
        QString shown;
        int text;
    };
    steps.fileName = "C:/Users/op/cvm/backup/backup_20240501.csv";
    steps.rtNameFileName = "C:/names.csv";
    const Case cases[] = {
        {Part::WholeFile, From::ChosenFile, 10, true, steps.fileName, 46},
        {Part::NamesOnly, From::ChosenFile, 11, false, steps.rtNameFileName, 53},
        {Part::WholeFile, From::Backup, 12, true, "backup/backup_20240501.csv", 46},
        {Part::NamesOnly, From::Backup, 13, false, steps.rtNameFileName, 53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        state.mode = 0;
        cycle->takeOverLoadedFile(c.part, c.from);
        ASSERT_EQ(state.sysSts, PollState(c.state));
        // The highest count of the rotation; the hand-over tick has to leave 1.
        state.tickCnt = 250;
        steps.clear();
        ui.log.clear();
        tick();
        EXPECT_EQ(state.sysSts, PollState::Searching);
        EXPECT_EQ(state.tickCnt, 1);
        EXPECT_EQ(steps.called("takeOverLoadedModel"), c.takeOver);
        EXPECT_EQ(steps.called("forgetLoadedFile"), c.state == 12);
        ASSERT_EQ(ui.log.size(), 2);
        EXPECT_EQ(ui.log[0].text, QString("CS%1: [ %2 ]").arg(c.text).arg(c.shown));
        EXPECT_EQ(ui.log[0].colour, "WhiteSmoke");
        EXPECT_EQ(ui.log[1].text, "CS59");
        EXPECT_EQ(ui.log[1].colour, "Lightgreen");
        EXPECT_FALSE(state.stepRunning);
    }
    // OFF-LINE without a file to hand over: the link stays untouched.
    steps.clear();
    // The state is Searching after the last row, which would call portCheck on-line. With mode
    // still 0 the tick must not reach it.
    tick();
    EXPECT_TRUE(steps.calls.empty());
}

TEST_F(PollingTest, EndingProgramStopsTheTimer)
{
    steady(0);
    // Checked before any step: the tick turns the timer off and calls nothing that was to be
    // recorded.
    steps.ending = true;
    tick();
    EXPECT_FALSE(cycle->timerEnabled());
    EXPECT_TRUE(steps.calls.empty());
}

TEST_F(PollingTest, UnknownStateIsHandledAsAFailure)
{
    steady(0);
    // The outcome is that of a time-out in steady polling: the fake's port is open by default, so
    // the system is read again and the step is released.
    state.sysSts = PollState(7);
    tick();
    EXPECT_EQ(state.sysSts, PollState::ReadingSystem);
    EXPECT_FALSE(state.stepRunning);
}

} // namespace
} // namespace cvm::test
