// The operating modes: the first tick, changes between them with their questions, which items may be
// chosen, and mode requests while a step runs.

#include "polling_fixture.h"

namespace cvm::test {
namespace {

// Every test drives the polling cycle from the PollingTest fixture and then looks at the console
// state and at what the fakes recorded: steps for polling work, hooks for the calls made by a mode
// change, ui for questions, warnings and log lines.
class ModeTest : public PollingTest {
protected:
    // The console after its first tick in `mode`, with the port search (if on-line) done.
    void startIn(uint8_t mode)
    {
        cycle->configureStart(mode, QString());
        tick();
        // The first tick is itself a mode change that logs and calls hooks, so the records are
        // emptied after it. Set hooks and answers after startIn, not before.
        ui.log.clear();
        ui.warnings.clear();
        hooks.calls.clear();
        ui.questions.clear();
        steps.clear();
    }
    // Goes straight to the mode switch and so passes by the busy check and the deferring that the
    // request functions of the cycle do.
    ModeChange change(uint8_t mode) { return cycle->modeSwitch().SetOrUpdateModeSts(mode); }
};

TEST_F(ModeTest, NamesAndStatusBarTexts)
{
    EXPECT_EQ(ModeSwitch::GetModeStr(0), "OFF_LINE");
    EXPECT_EQ(ModeSwitch::GetModeStr(2), "CONTROL");
    EXPECT_EQ(ModeSwitch::GetModeStr(3), "NO_MODE");
    // A number outside the table gives the same name as 3, the value that stands for no mode yet.
    EXPECT_EQ(ModeSwitch::GetModeStr(200), "NO_MODE");
    EXPECT_EQ(ModeSwitch::modeChgStr(1, 2), QString("MONITOR \u2192 CONTROL"));
    EXPECT_EQ(ModeSwitch::modeBarText(0), "OFF-LINE");
    EXPECT_EQ(ModeSwitch::modeBarColour(1), "LimeGreen");
    EXPECT_EQ(ModeSwitch::modeBarColour(2), "Crimson");
}

TEST_F(ModeTest, FirstTickEntersTheStoredModeAndPollsAtOnce)
{
    // The port check is scripted to return 0, and the state is still Searching after the tick.
    steps.portResults = {0};
    cycle->configureStart(1, QString());
    tick();
    EXPECT_EQ(state.mode, 1);
    // The last mode is 3 because the console had none before, which is why the log line below
    // reads from NO_MODE.
    EXPECT_EQ(state.last_mode, 3);
    EXPECT_EQ(state.sysSts, PollState::Searching);
    EXPECT_TRUE(steps.called("portCheck")) << "the same tick goes on with the new mode";
    EXPECT_TRUE(steps.called("layoutDefaultWindows"));
    // The first tick may write other lines too, so one line matching in text, colour and mode is
    // enough.
    bool logged = false;
    for (const LogLine& l : ui.log)
        logged |= l.text == QString("CS10 : NO_MODE \u2192 MONITOR") && l.colour == "WhiteSmoke" && l.mode == 17;
    EXPECT_TRUE(logged);
    // The flag has to be down again after a tick, or each later mode request would be deferred.
    EXPECT_FALSE(state.stepRunning);
}

TEST_F(ModeTest, StartFileStartsOffLineAndIsOpenedOnTheFirstTick)
{
    cycle->configureStart(2, "C:/show.csv");
    // A start file overrides the stored mode 2 as soon as the start is configured, before any tick
    // has run.
    EXPECT_EQ(state.ini_mode, 0);
    tick();
    EXPECT_EQ(state.mode, 0);
    EXPECT_TRUE(steps.called("openStartFile:C:/show.csv"));
    EXPECT_FALSE(steps.called("portCheck"));
    EXPECT_TRUE(hooks.called("defaultMadi(force)"));
    EXPECT_FALSE(cycle->modeSwitch().hadBeenOnline()) << "the port-release entry stays off";
}

TEST_F(ModeTest, StoredModeOutOfRangeStartsOffLine)
{
    // The modes that can be stored are 0 to 2, so 7 falls back to off-line and is not carried into
    // the state.
    cycle->configureStart(7, QString());
    tick();
    EXPECT_EQ(state.mode, 0);
}

// Cancel and a closed box leave all as it was, No drops the names and goes on, and Yes goes on
// only if the save succeeds.
TEST_F(ModeTest, ChangedRoutingNamesAskBeforeGoingOnLine)
{
    struct Case {
        const char* name;
        QString file;
        DialogResult answer;
        bool saveOk;
        ModeChange result;
        bool saved;
        bool cleared;
    };
    const Case cases[] = {
        {"cancel", "", DialogResult::Cancel, true, ModeChange::Aborted, false, false},
        {"box closed", "", DialogResult::None, true, ModeChange::Aborted, false, false},
        {"no", "", DialogResult::No, true, ModeChange::Changed, false, true},
        {"yes", "C:/a.csv", DialogResult::Yes, true, ModeChange::Changed, true, true},
        {"yes, save fails", "C:/a.csv", DialogResult::Yes, false, ModeChange::Aborted, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a console that has just started, so the state is reset and SetUp is run
        // again by hand; the test framework calls it once per test, not once per case.
        state = ConsoleState{};
        SetUp();
        startIn(0);
        hooks.namesChanged = true;
        hooks.file = c.file;
        hooks.saveOk = c.saveOk;
        // The closed box is played by Ok, which is none of the three buttons offered. It must
        // abort just as Cancel does.
        ui.answers = {c.answer == DialogResult::None ? DialogResult::Ok : c.answer};
        EXPECT_EQ(change(1), c.result);
        ASSERT_EQ(ui.warnings.size(), 1);
        // With no file loaded the question ends in WM20; with one it ends in WM19 and the file
        // name on a line of its own.
        const QString question = c.file.isEmpty() ? QString("WM60WM20") : QString("WM60WM19\r'C:/a.csv'");
        EXPECT_EQ(ui.warnings[0].message, question);
        EXPECT_EQ(ui.warnings[0].buttons, DialogButtons::YesNoCancel);
        // In the case where the save fails the save is still called, but the names are kept and
        // the mode stays 0.
        EXPECT_EQ(hooks.called("saveConfiguration"), c.saved);
        EXPECT_EQ(hooks.called("clearRoutingNames"), c.cleared);
        EXPECT_EQ(state.mode, c.result == ModeChange::Changed ? 1 : 0);
        if (c.result == ModeChange::Aborted) {
            EXPECT_TRUE(ui.log.isEmpty());
        }
    }
}

// Up to three questions stand in the way: the changed names, the edit mode of the routing list and
// the save. One refusal aborts, and nothing may be cleared or forgotten before the last one has
// passed.
TEST_F(ModeTest, LeavingOffLine)
{
    struct Case {
        const char* name;
        uint8_t target;
        bool units;
        bool leaveEditOk;
        bool offerSaveOk;
        ModeChange result;
        bool namesEdited = false; // routing-number names edited, their question answered "No"
    };
    const Case cases[] = {
        {"monitor", 1, true, true, true, ModeChange::Changed},
        {"control", 2, true, true, true, ModeChange::Changed},
        {"monitor, edit mode kept", 1, true, false, true, ModeChange::Aborted},
        {"control, edit mode kept", 2, true, false, true, ModeChange::Aborted},
        {"control, save cancelled", 2, true, true, false, ModeChange::Aborted},
        {"control, empty system", 2, false, false, false, ModeChange::Changed}, // nothing to ask about
        // The names go only with a change that happens: a later question that cancels keeps them.
        {"control, names edited", 2, true, true, true, ModeChange::Changed, true},
        {"control, names edited, save cancelled", 2, true, true, false, ModeChange::Aborted, true},
        {"monitor, names edited, edit mode kept", 1, true, false, true, ModeChange::Aborted, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state = ConsoleState{};
        SetUp();
        startIn(0);
        hooks.units = c.units;
        ui.leaveEditAnswer = c.leaveEditOk;
        ui.offerSaveAnswer = c.offerSaveOk;
        hooks.namesChanged = c.namesEdited;
        // Used by the cases with edited names; No would drop them, but the check on
        // clearRoutingNames shows that this waits until the change is certain.
        ui.answers = {DialogResult::No};
        EXPECT_EQ(change(c.target), c.result);
        const bool changed = c.result == ModeChange::Changed;
        EXPECT_EQ(hooks.called("clearRoutingNames"), changed && c.namesEdited);
        EXPECT_EQ(state.mode, changed ? c.target : 0);
        EXPECT_EQ(hooks.called("forgetLoadedFile"), changed);
        EXPECT_EQ(hooks.called("clearUnitSelection"), changed);
        // The operator is asked about the save only once the routing list has left its edit mode.
        EXPECT_EQ(ui.questions.contains("offerSave"), c.units && c.leaveEditOk);
        // Going to monitor asks about the edit mode even without units, while going to control
        // asks only if there are units.
        EXPECT_EQ(ui.questions.contains("leaveEditMode"), c.units || c.target == 1);
        // Never on-line and no port open: the port search starts from state 0.
        EXPECT_EQ(state.sysSts, PollState::Searching);
    }
}

TEST_F(ModeTest, MonitorToControlAndBack)
{
    startIn(1);
    state.sysSts = PollState::CheckingStability; // still waiting for a stable system
    EXPECT_EQ(change(2), ModeChange::Changed);
    EXPECT_EQ(state.mode, 2);
    EXPECT_EQ(state.last_mode, 1);
    EXPECT_EQ(state.sysSts, PollState::ReadingSystem) << "the console was on-line: a full read follows";
    EXPECT_TRUE(hooks.called("checkGroupMembers"));
    // Between two on-line modes there is no offer to save, only the question about the edit mode.
    EXPECT_EQ(ui.questions, QStringList{"leaveEditMode"});
    // Order matters here: the CS59 line comes before the line that tells of the mode change.
    ASSERT_EQ(ui.log.size(), 2);
    EXPECT_EQ(ui.log[0].text, "CS59");
    EXPECT_EQ(ui.log[0].colour, "Lightgreen");
    EXPECT_EQ(ui.log[1].text, QString("CS10 : MONITOR \u2192 CONTROL"));

    // From Steady the change back must not start a new full read. Compare the change above, which
    // was made from CheckingStability and led to ReadingSystem.
    state.sysSts = PollState::Steady;
    // The group check was recorded on the way into control, so it is cleared to show that the way
    // back does not repeat it.
    hooks.calls.clear();
    EXPECT_EQ(change(1), ModeChange::Changed);
    EXPECT_EQ(state.sysSts, PollState::Steady) << "steady polling goes on";
    EXPECT_FALSE(hooks.called("checkGroupMembers"));
    // Asking for the mode already in force is reported as such and is no error.
    EXPECT_EQ(change(1), ModeChange::Unchanged);
}

TEST_F(ModeTest, GoingOffLine)
{
    startIn(1);
    state.sysSts = PollState::Steady;
    // With no units left the off-line side has to prepare an empty system, and the protocol
    // variant is set along with it.
    hooks.units = false;
    EXPECT_EQ(change(0), ModeChange::Changed);
    EXPECT_EQ(state.mode, 0);
    EXPECT_EQ(state.sysSts, PollState::Searching);
    EXPECT_EQ(state.fV, ProtocolVariant::Firmware3) << "an empty system is edited in the newest protocol variant";
    EXPECT_TRUE(cycle->modeSwitch().hadBeenOnline()) << "the console had been on-line: the port may be released";
    for (const char* h : {"prepareEmptyOffLineSystem", "resetPendingValues", "defaultMadi"})
        EXPECT_TRUE(hooks.called(h)) << h;
    EXPECT_EQ(ui.questions, QStringList{"leaveEditMode"});
}

TEST_F(ModeTest, ModeItemsFollowTheStateAndTheEditor)
{
    struct Case {
        uint8_t mode;
        uint8_t sysSts;
        bool editing;
        bool offLine, monitor, control;
    };
    // Columns are mode, polling state and editing, then the three items. On-line in state 0 only
    // off-line can be chosen, in state 2 nothing can, and an active edit blocks all three even in
    // state 3. Off-line in state 12 it is the off-line item alone that is blocked.
    const Case cases[] = {
        {1, 3, false, true, true, true}, {1, 0, false, true, false, false}, {1, 2, false, false, false, false},
        {0, 0, false, true, true, true}, {0, 12, false, false, true, true}, {1, 3, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << "/" << int(c.sysSts) << "/" << c.editing);
        // The function takes all it needs from the state, so no tick is run, and each case writes
        // all three fields it depends on.
        state.mode = c.mode;
        state.sysSts = PollState(c.sysSts);
        state.editToken = c.editing;
        EXPECT_EQ(ModeSwitch::modeItemEnabled(state, 0), c.offLine);
        EXPECT_EQ(ModeSwitch::modeItemEnabled(state, 1), c.monitor);
        EXPECT_EQ(ModeSwitch::modeItemEnabled(state, 2), c.control);
    }
}

TEST_F(ModeTest, ModeRequestWhileAStepRunsIsDeferredNotSpun)
{
    startIn(1);
    steady(5);
    // Setting the flag by hand plays a tick that has not returned. The request must come back at
    // once and leave the mode alone, since waiting here would hold up the very step it waits for.
    state.stepRunning = true; // a tick is suspended in a modal dialog
    EXPECT_EQ(cycle->requestControl(), PollingCycle::ModeRequest::Deferred);
    EXPECT_EQ(state.mode, 1);
    tick(); // still busy: the reduced step only
    EXPECT_EQ(state.mode, 1);

    state.stepRunning = false;
    // The first tick that finds the flag down carries out the pending request and clears it, so it
    // cannot be applied a second time.
    tick();
    EXPECT_EQ(state.mode, 2);
    EXPECT_FALSE(cycle->pendingMode().has_value());
    EXPECT_FALSE(state.stepRunning);
    EXPECT_TRUE(steps.calls.empty()) << "the tick that changes the mode polls nothing else";

    // Asked from inside a step (a dialog of that step): deferred as well.
    steady(70);
    state.mode = 2;
    steps.systemFlags = 0x20;
    // This runs in the middle of a tick, so the mode must hold until that tick ends. Nothing else
    // asks for monitor, so the final mode 1 also proves that this callback was reached.
    steps.onReadErrorDetails = [&] { EXPECT_EQ(cycle->requestMonitor(), PollingCycle::ModeRequest::Deferred); };
    tick();
    EXPECT_EQ(state.mode, 2);
    // Taken away so that the next tick, which applies the request, does not make another one.
    steps.onReadErrorDetails = nullptr;
    tick();
    EXPECT_EQ(state.mode, 1);
}

TEST_F(ModeTest, ModeRequestRefusedWhileEditing)
{
    startIn(1);
    state.sysSts = PollState::Steady;
    // The token holds the busy gate until the end of the test. A request is then refused outright
    // and, unlike a deferred one, leaves nothing pending to surprise the operator later.
    BusyToken token(cycle->busyGate());
    ASSERT_TRUE(token.acquired());
    EXPECT_EQ(cycle->requestOffLine(), PollingCycle::ModeRequest::Refused);
    EXPECT_EQ(state.mode, 1);
    EXPECT_FALSE(cycle->pendingMode().has_value());
}

TEST_F(ModeTest, ModeRequestRunsAtOnceWhenFree)
{
    startIn(1);
    state.sysSts = PollState::Steady;
    // With no step running and the gate free, the change is complete when the call returns; no
    // tick is needed.
    EXPECT_EQ(cycle->requestOffLine(), PollingCycle::ModeRequest::Done);
    EXPECT_EQ(state.mode, 0);
    EXPECT_FALSE(state.stepRunning);
}

} // namespace
} // namespace cvm::test
