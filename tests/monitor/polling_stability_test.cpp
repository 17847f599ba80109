// The wait for a stable system before the full read: five stable checks a second apart, the error
// entries that do and do not restart the count, and what a failed check leads to.

#include "polling_fixture.h"

namespace cvm::test {
namespace {

// Starts each test on-line in state 1 at count 0, where the first check is due at once. The
// helpers measure the wait in ticks and in status reads.
class StabilityTest : public PollingTest {
protected:
    void SetUp() override
    {
        // Creates the cycle; without it tick() would go through a null pointer.
        PollingTest::SetUp();
        state.mode = 1;
        state.sysSts = PollState::CheckingStability;
        state.tickCnt = 0;
        state.online4the1stTime = false;
    }
    // Ticks until the state leaves 1 (at most `limit`); returns the number of ticks.
    int ticksUntilLeaving(int limit = 1000)
    {
        // The tick that leaves the state is counted too. The limit keeps a wait that never ends
        // from hanging the run; the result is then the limit itself.
        int n = 0;
        while (state.sysSts == PollState::CheckingStability && n < limit) {
            tick();
            ++n;
        }
        return n;
    }
    int checks() const
    {
        int n = 0;
        // Each check reads the status flags once, so these entries give the number of checks.
        for (const std::string& c : steps.calls)
            n += c == "readStatusFlags";
        return n;
    }
};

TEST_F(StabilityTest, FiveStableChecksOneSecondApartBeforeTheFullRead)
{
    EXPECT_EQ(ticksUntilLeaving(), 41); // checks at the counts 0, 10, 20, 30 and 40
    EXPECT_EQ(state.sysSts, PollState::ReadingSystem);
    EXPECT_EQ(state.tickCnt, 0);
    EXPECT_EQ(checks(), 5);
    EXPECT_EQ(cycle->interval(), 100);
    EXPECT_FALSE(state.stepRunning);

    // One progress line: started, four dots appended, then ended.
    ASSERT_EQ(ui.log.size(), 6);
    EXPECT_EQ(ui.log[0].text, "CS27");
    EXPECT_EQ(ui.log[0].mode, 16);
    for (int i = 1; i <= 4; ++i) {
        // U+FF0E is the fullwidth full stop. The fifth check adds no dot, because it ends the
        // line.
        EXPECT_EQ(ui.log[i].text, QString(QChar(0xFF0E)));
        EXPECT_EQ(ui.log[i].mode, 0);
    }
    EXPECT_EQ(ui.log[5].text, "");
    EXPECT_EQ(ui.log[5].mode, 1);
}

// What restarts the count depends on more than the code: 32 with 255 as its third byte is ignored,
// with 3 there it restarts. Of several failures only the last is reported, so {5, 0, 2} gives way
// to {7}, and the ignored {3, 0} behind it changes nothing.
TEST_F(StabilityTest, ErrorEntriesThatRestartTheCount)
{
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        bool restarts;
        std::vector<Entry> reported;
    };
    const std::vector<Case> cases = {
        {"ignored codes", {{2, 0}, {3, 0}, {8, 1}, {9, 1}, {10, 0}, {12, 0}, {13, 0, 1}, {32, 1, 255, 12}}, false, {}},
        {"code 15 is reported at once", {{15, 0, 1, 0x8A}}, false, {{15, 0, 1, 0x8A}}},
        {"configuration changed", {{7}}, true, {{7}}},
        {"box on a slot", {{32, 1, 3, 12}}, true, {{32, 1, 3, 12}}},
        {"the last failure is reported", {{5, 0, 2}, {2, 0}, {7}, {3, 0}}, true, {{7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.sysSts = PollState::CheckingStability;
        // 20 is a count with a check, and from 3 the outcome is 4 or 0. Neither completes the
        // five, so the state must stay the same in every row.
        state.tickCnt = 20;
        state.stabilityCnt = 3;
        steps.reported.clear();
        steps.statusFlags = {0x20};
        steps.errorEntries.assign(c.entries.begin(), c.entries.end());
        tick();
        EXPECT_TRUE(steps.errorEntries.empty()) << "every pending entry is read";
        EXPECT_EQ(state.stabilityCnt, c.restarts ? 0 : 4);
        EXPECT_EQ(steps.reported, c.reported);
        EXPECT_EQ(state.sysSts, PollState::CheckingStability);
        EXPECT_EQ(state.tickCnt, 21);
    }
}

TEST_F(StabilityTest, AnErrorEntryNeedsFiveNewChecks)
{
    steps.statusFlags = {0, 0, 0x20}; // the third check finds an error entry
    steps.errorEntries = {{6, 0, 29}};
    // Checks at 0 and 10 are stable and the one at 20 restarts the count. Five more at 30, 40, 50,
    // 60 and 70 follow, which makes 8 checks and, counting from 0, 71 ticks.
    EXPECT_EQ(ticksUntilLeaving(), 71);
    EXPECT_EQ(checks(), 8);
    EXPECT_EQ(state.sysSts, PollState::ReadingSystem);
}

// Only a stable check moves both counters. Not ready, settling and -19 keep the count at 10, so
// the check is repeated without waiting another second, and the stable checks so far are kept. A
// time-out leads to the port search here even with the port open, unlike in steady polling.
TEST_F(StabilityTest, CheckResults)
{
    struct Case {
        const char* name;
        uint8_t flags;
        int result;
        uint8_t state;
        uint8_t tickAfter;
        uint8_t countAfter;
    };
    const Case cases[] = {
        {"stable", 0, 1, 1, 11, 3},      {"not ready", 0x08, 1, 1, 10, 2}, // checked again at the next tick
        {"settling", 0x10, 1, 1, 10, 2}, {"unit error code 16", 0, -19, 1, 10, 2},
        {"time-out", 0, -12, 0, 10, 2},  {"link gone", 0, -98, 0, 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.sysSts = PollState::CheckingStability;
        state.tickCnt = 10;
        state.stabilityCnt = 2;
        steps.statusFlags = {c.flags};
        steps.statusResults = {c.result};
        tick();
        EXPECT_EQ(state.sysSts, PollState(c.state));
        EXPECT_EQ(state.tickCnt, c.tickAfter);
        EXPECT_EQ(state.stabilityCnt, c.countAfter);
        EXPECT_FALSE(state.stepRunning);
    }
}

TEST_F(StabilityTest, AUnitThatNeverRunsOutOfEntriesCannotHoldTheCheck)
{
    steps.statusFlags = {0x20};
    steps.endlessErrors = true;
    tick();
    int reads = 0;
    for (const std::string& c : steps.calls)
        reads += c == "readErrorEntry";
    // The fake never reports an end, so the cycle has to stop by itself after this many reads in
    // one tick.
    EXPECT_EQ(reads, PollingCycle::kMaxErrorEntries);
    // The entries all had an ignored code, so the check still counts as stable.
    EXPECT_EQ(state.stabilityCnt, 1);
}

TEST_F(StabilityTest, TicksBetweenChecksDoNotTouchTheLink)
{
    // Nine ticks take the count from 1 to 10. The check at 10 belongs to the tick after them, so
    // none is expected yet.
    state.tickCnt = 1;
    for (int i = 0; i < 9; ++i)
        tick();
    EXPECT_EQ(checks(), 0);
    EXPECT_EQ(state.tickCnt, 10);
}

} // namespace
} // namespace cvm::test
