// The console tells its subscribers what changed while it finds, reads and polls the demo system over a
// real pseudo-terminal: the unit list, the mode and polling state, and the meters of the selected strip
// while a window watches it (and only then).

#include "app/console.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "monitor/error_reporter.h"
#include "support/console_rig.h"
#include "support/pty_rig.h"
#include "support/recording_feed.h"
#include "support/recording_ui_port.h"

#include <gtest/gtest.h>
#include <memory>

namespace cvm::test {
namespace {

class FeedOnLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(pty.start(&error)) << error.toStdString();
        rig = std::make_unique<ConsoleOnPort>(ui, pty.slaveName());
        ASSERT_TRUE(rig->start(&error)) << error.toStdString();
        console = &rig->console();
        feed = std::make_unique<RecordingFeed>(console->feed());
    }
    void TearDown() override
    {
        feed.reset();
        rig.reset();
    }
    void tickUntilSteady() { ASSERT_TRUE(rig->tickUntilSteady()); }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            console->tick();
    }

    SimOnPty pty;
    RecordingUiPort ui;
    std::unique_ptr<ConsoleOnPort> rig;
    Console* console = nullptr;
    std::unique_ptr<RecordingFeed> feed;
};

TEST_F(FeedOnLine, TheFullReadTellsOfModeUnitsStateAndModuleValues)
{
    tickUntilSteady();
    EXPECT_TRUE(feed->has(ChangeKind::Mode));
    EXPECT_TRUE(feed->has(ChangeKind::Units));
    EXPECT_TRUE(feed->has(ChangeKind::Routing));
    EXPECT_TRUE(feed->has(ChangeKind::Names));
    // The read ends by telling every window to redraw, then the update menus.
    EXPECT_TRUE(feed->has(ChangeKind::Firmware));
    const auto whole = std::find_if(feed->changes.begin(), feed->changes.end(),
                                    [](const Change& c) { return c.what == ChangeKind::WholeSystem; });
    ASSERT_NE(whole, feed->changes.end());
    EXPECT_TRUE(std::any_of(feed->changes.begin(), whole, [](const Change& c) { return c.what == ChangeKind::Units; }));
    EXPECT_FALSE(feed->has(ChangeKind::CannotContinue));
    // The state changes arrive in the order they happen, ending in steady polling.
    ASSERT_TRUE(feed->has(ChangeKind::PollState));
    const auto units = std::find_if(feed->changes.begin(), feed->changes.end(),
                                    [](const Change& c) { return c.what == ChangeKind::Units; });
    const auto lastState = std::find_if(feed->changes.rbegin(), feed->changes.rend(),
                                        [](const Change& c) { return c.what == ChangeKind::PollState; });
    EXPECT_LT(units - feed->changes.begin(), feed->changes.rend() - lastState);
    // Every module value change names a unit that exists.
    const int count = int(console->model().vxbs.units.size());
    for (const Change& c : feed->of(ChangeKind::ModuleParams))
        EXPECT_LT(c.unit, count);
}

// A unit error that means the system changed starts polling over: the windows left open for editing are
// told to close, after the mode and state they would read are set.
TEST_F(FeedOnLine, ASystemChangeTellsTheEditingWindowsToClose)
{
    tickUntilSteady();
    feed->clear();
    pty.system().raiseUnitError(7, {3});
    for (int i = 0; i < 400 && !feed->has(ChangeKind::Reinitialised); ++i)
        console->tick();
    ASSERT_TRUE(feed->has(ChangeKind::Reinitialised));
    EXPECT_EQ(console->state().sysSts, PollState::CheckingStability);
}

// The mode change is published once the new mode holds, so what a window reads then is the new mode.
TEST_F(FeedOnLine, AModeChangeIsPublishedWithTheNewModeInPlace)
{
    tickUntilSteady();
    std::vector<uint8_t> seen;
    const ChangeFeed::Subscription sub = console->feed().subscribe([&](const Change& c) {
        if (c.what == ChangeKind::Mode)
            seen.push_back(console->state().mode);
    });
    ASSERT_TRUE(console->requestMode(2));
    ASSERT_TRUE(console->requestMode(1));
    EXPECT_EQ(seen, (std::vector<uint8_t>{2, 1}));
}

TEST_F(FeedOnLine, MetersOfTheWatchedStripOnlyWhileItIsWatched)
{
    tickUntilSteady();
    const SystemModel& m = console->model();
    int unit = -1, slot = -1;
    for (size_t u = 0; u < m.vxbs.units.size() && unit < 0; ++u)
        for (int s = 0; s < m.vxbs.units[u].nos; ++s)
            if (const Module* mod = m.vxbs.units[u].VxbMod(s); mod && mod->type == ModType::MicIn) {
                unit = int(u);
                slot = s;
                break;
            }
    ASSERT_GE(unit, 0) << "the demo system has a mic-in module";

    feed->clear();
    ticks(45);
    for (const Change& c : feed->of(ChangeKind::Meters))
        EXPECT_LT(c.unit, 0) << "no strip is watched: only the status bar's meter may change";

    // The meters follow the selected module (the device tree sets it) on the page the window watches.
    console->model().seldUnit = m.vxbs.units[size_t(unit)].id;
    console->model().seldSlot = uint8_t(slot);
    Watch w;
    w.strip = Watch::Strip::Module;
    w.unit = unit;
    w.slotOrBox = slot;
    console->setWatch(w);
    feed->clear();
    ticks(45);
    const auto meters = feed->of(ChangeKind::Meters);
    EXPECT_TRUE(std::any_of(meters.begin(), meters.end(),
                            [&](const Change& c) { return c.unit == unit && c.slotOrBox == slot; }));
}

TEST_F(FeedOnLine, TheClipWarningsOptionShowsTheChannelInTheTreeAndOnTheLevelMeter)
{
    tickUntilSteady();
    const SystemModel& m = console->model();
    int listIdx = -1, slot = -1;
    for (size_t i = 0; i < m.vxbs.units.size() && listIdx < 0; ++i) {
        for (int s = 0; s < m.vxbs.units[i].nos; ++s) {
            const Module* mod = m.vxbs.units[i].VxbMod(s);
            if (mod && mod->type == 1 && mod->chnum > 2) {
                listIdx = int(i);
                slot = s;
                break;
            }
        }
    }
    ASSERT_GE(listIdx, 0) << "the demo system has a Mic In module";
    const uint8_t id = m.vxbs.units[size_t(listIdx)].id;
    const QString tag = QStringLiteral("W0%1-%2-2-").arg(id).arg(slot);
    console->errors().ShowErrorDialog(QStringLiteral("clip"), QStringLiteral("Unit"), tag);
    feed->clear();

    console->errors().dialogClosed(tag, ErrorDialogClose::Option);
    EXPECT_TRUE(feed->has(ChangeKind::Selection));
    EXPECT_EQ(m.seldUnit, id);
    EXPECT_EQ(m.seldSlot, slot);
    EXPECT_EQ(m.lvlUnit, id);
    EXPECT_EQ(m.lvlSlot, slot);
    EXPECT_EQ(m.lvlCh, 2);

    // A channel the module does not have (the entry comes from the unit) selects nothing.
    const QString beyond = QStringLiteral("W0%1-%2-200-").arg(id).arg(slot);
    console->errors().ShowErrorDialog(QStringLiteral("clip"), QStringLiteral("Unit"), beyond);
    feed->clear();
    console->errors().dialogClosed(beyond, ErrorDialogClose::Option);
    EXPECT_FALSE(feed->has(ChangeKind::Selection));
    EXPECT_EQ(m.lvlCh, 2);
}

// The link's state as the feed tells it: opened, closed on request OFF-LINE, and up again when the
// console goes on-line and finds the port once more.
TEST_F(FeedOnLine, TheLinkIsPublishedOpenedClosedAndReconnected)
{
    tickUntilSteady();
    auto events = [&] {
        std::vector<int> out;
        for (const Change& c : feed->of(ChangeKind::LinkState))
            out.push_back(c.number);
        return out;
    };
    EXPECT_EQ(events(), std::vector<int>{LinkOpened});
    ASSERT_TRUE(console->requestMode(0));
    console->closePortOnRequest();
    EXPECT_EQ(events(), (std::vector<int>{LinkOpened, LinkClosed}));
    ASSERT_TRUE(console->requestMode(1));
    tickUntilSteady();
    EXPECT_EQ(events(), (std::vector<int>{LinkOpened, LinkClosed, LinkReconnected}));
}

} // namespace
} // namespace cvm::test
