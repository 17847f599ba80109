// The console tells its subscribers what changed while it finds, reads and polls the demo system over a
// real pseudo-terminal: the unit list, the mode and polling state, and the meters of the selected strip
// while a window watches it (and only then).

#include "app/console.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "sim/pty_server.h"
#include "sim/sim_system.h"
#include "sim/topology.h"
#include "support/recording_feed.h"
#include "support/recording_ui_port.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace cvm::test {
namespace {

class FeedOnLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(server.open(&error)) << error.toStdString();
        thread = std::thread([this] { server.serve(&serveError); });
        ConsoleConfig cfg;
        cfg.systemPorts = false;
        cfg.opticalLog = false;
        cfg.resourceFolder = QStringLiteral(CVM_BINARY_DIR);
        cfg.logFolder = dir.filePath(QStringLiteral("logs"));
        cfg.dataFolder = dir.filePath(QStringLiteral("data"));
        cfg.extraPorts = {server.slaveName()};
        cfg.iniMode = 1;
        console = std::make_unique<Console>(ui, cfg);
        ASSERT_EQ(console->loadTexts(nullptr), 1);
        feed = std::make_unique<RecordingFeed>(console->feed());
    }
    void TearDown() override
    {
        feed.reset();
        console.reset();
        server.requestStop();
        if (thread.joinable())
            thread.join();
    }
    void tickUntilSteady()
    {
        QElapsedTimer t;
        t.start();
        while (!console->steady() && t.elapsed() < 60000) {
            console->tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(console->timerInterval(), 50)));
        }
        ASSERT_TRUE(console->steady());
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            console->tick();
    }

    QTemporaryDir dir;
    sim::SimSystem system{sim::demoTopology()};
    sim::PtyServer server{system, sim::PtyOptions{}};
    QString serveError;
    std::thread thread;
    RecordingUiPort ui;
    std::unique_ptr<Console> console;
    std::unique_ptr<RecordingFeed> feed;
};

TEST_F(FeedOnLine, TheFullReadTellsOfModeUnitsStateAndModuleValues)
{
    tickUntilSteady();
    EXPECT_TRUE(feed->has(ChangeKind::Mode));
    EXPECT_TRUE(feed->has(ChangeKind::Units));
    EXPECT_TRUE(feed->has(ChangeKind::Routing));
    EXPECT_TRUE(feed->has(ChangeKind::Names));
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

} // namespace
} // namespace cvm::test
