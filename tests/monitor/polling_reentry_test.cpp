// Ticks that arrive while another tick is suspended in a modal dialog, and the editor's busy token.

#include "polling_fixture.h"

namespace cvm::test {
namespace {

using Calls = std::vector<std::string>;

bool readsTheLink(const std::string& c)
{
    return c == "levelMeters" || c == "boxSwitches" || c == "selectedParams" || c == "optics" || c == "systemStatus" ||
           c == "readErrorDetails" || c == "fullRead" || c == "portCheck" || c == "readStatusFlags" ||
           c == "readErrorEntry";
}

TEST_F(PollingTest, BlockingErrorDialogLetsOnlyTheReducedStepRun)
{
    steady(70);
    steps.systemFlags = 0x20;
    steps.detailErrNo = 7;
    steps.presenceBits = 0x0005;
    Calls nested;
    steps.onReadErrorDetails = [&] {
        // The E7 dialog is modal: its event loop delivers 40 ticks before the operator closes it.
        state.errorDialogBlocks = true;
        const size_t before = steps.calls.size();
        for (int i = 0; i < 40; ++i)
            tick();
        nested.assign(steps.calls.begin() + long(before), steps.calls.end());
        state.errorDialogBlocks = false;
    };
    tick();

    // Every 20th nested tick redraws the topology from the presence bits; nothing else reads the link,
    // and nothing rebuilds the unit list under the suspended reader.
    EXPECT_EQ(nested, (Calls{"readPresence", "showTopologyOnly:5", "readPresence", "showTopologyOnly:5"}));
    EXPECT_EQ(state.sysSts, PollState::CheckingStability)
        << "after the dialog the system is read again from the stability check";
    EXPECT_FALSE(state.stepRunning);
}

TEST_F(PollingTest, ReducedStepIsIdleWithoutABlockingDialog)
{
    steady(70);
    steps.systemFlags = 0x20;
    steps.onReadErrorDetails = [&] {
        for (int i = 0; i < 40; ++i)
            tick();
    };
    tick();
    EXPECT_EQ(steps.calls, (Calls{"systemStatus", "readErrorDetails"}));
    EXPECT_EQ(state.tickCnt, 71);
}

TEST_F(PollingTest, ReducedStepGivesUpWhenTheLinkIsLost)
{
    steady(70);
    steps.systemFlags = 0x20;
    steps.presenceResult = -12;
    steps.onReadErrorDetails = [&] {
        state.errorDialogBlocks = true;
        steps.open = false;
        state.tickCnt = 19;
        tick();
    };
    tick();
    EXPECT_TRUE(steps.called("closeErrorDialogs"));
    EXPECT_FALSE(state.errorDialogBlocks);
    EXPECT_FALSE(steps.called("showTopologyOnly:0"));
}

TEST_F(PollingTest, TickInsideAHookAfterTheBusyFlagIsClearedStillRunsNoStep)
{
    steady(0);
    state.sysSts = PollState::ReadingSystem;
    steps.onFullReadSucceeded = [&] {
        // A window refreshed after the full read opens a modal box: its ticks must not start polling.
        tick();
    };
    tick();
    EXPECT_EQ(state.sysSts, PollState::Steady);
    for (const std::string& c : steps.calls)
        EXPECT_FALSE(readsTheLink(c) && c != "fullRead") << c;
}

TEST_F(PollingTest, BusyTokenIsHeldUntilTheActionEnds)
{
    steady(40);
    BusyGate& gate = cycle->busyGate();
    {
        BusyToken token(gate);
        ASSERT_TRUE(token.acquired());
        EXPECT_TRUE(state.editToken);
        // The action's own dialog: its event loop goes idle and delivers ticks.
        gate.Application_Idle();
        EXPECT_TRUE(state.editToken) << "an idle moment inside the action must not give the token away";
        tick();
        EXPECT_TRUE(steps.calls.empty()) << "polling stays out while an editing action runs";
        EXPECT_TRUE(cycle->CheckAndGetBusy(false));

        BusyToken second(gate);
        EXPECT_FALSE(second.acquired());
    }
    EXPECT_FALSE(state.editToken) << "the refused second token gave nothing back; the first gave its own";
    tick();
    EXPECT_EQ(steps.calls, Calls{"levelMeters"});

    // A flag set without the gate is still cleared when the interface becomes idle.
    state.editToken = true;
    gate.Application_Idle();
    EXPECT_FALSE(state.editToken);
}

TEST_F(PollingTest, BusyRules)
{
    struct Case {
        uint8_t mode;
        uint8_t sysSts;
        bool busy;
    };
    const Case cases[] = {
        {0, 0, false}, {0, 12, false}, {1, 3, false}, {2, 3, false}, {1, 0, true}, {2, 2, true}, {1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << "/" << int(c.sysSts));
        state.mode = c.mode;
        state.sysSts = PollState(c.sysSts);
        EXPECT_EQ(cycle->CheckAndGetBusy(false), c.busy);
        EXPECT_FALSE(state.editToken) << "a check without take takes nothing";
        BusyToken t(cycle->busyGate());
        EXPECT_EQ(t.acquired(), !c.busy);
    }
}

} // namespace
} // namespace cvm::test
