// The cable is pulled in steady polling and plugged back: the console says that the link is lost (the
// windows grey what they show), clears the level meter, finds the system again, reads it, and then says
// that the link works again and closes the dialogs about the lost link by itself.

#include "app/console.h"
#include "base/change_feed.h"
#include "monitor/error_reporter.h"
#include "monitor/meters.h"
#include "monitor/polling_cycle.h"
#include "sim/demo_link.h"
#include "support/console_rig.h"
#include "support/lossy_port.h"
#include "support/recording_feed.h"
#include "support/recording_ui_port.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace cvm::test {
namespace {

class LinkLostOnLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(demo.start(QString(), &why)) << why.toStdString();
        port = std::make_unique<LossyPort>(demo.port());
        rig = std::make_unique<ConsoleOnPort>(ui, QString(), 1); // MONITOR
        rig->config().port = port.get();
        rig->config().fixedPorts = {QString::fromLatin1(sim::DemoLink::kPortName)};
        rig->afterTick = [](Console& c) { c.polling().busyGate().Application_Idle(); };
        rig->start();
        console = &rig->console();
        feed = std::make_unique<RecordingFeed>(console->feed());
        ASSERT_TRUE(rig->tickUntilSteady());
    }
    void TearDown() override
    {
        feed.reset();
        rig.reset();
        port.reset();
        demo.stop();
    }
    bool tickUntil(const std::function<bool()>& done) { return rig->tickUntil(done, 60000, 20); }

    RecordingUiPort ui;
    sim::DemoLink demo;
    std::unique_ptr<LossyPort> port;
    std::unique_ptr<ConsoleOnPort> rig;
    Console* console = nullptr;
    std::unique_ptr<RecordingFeed> feed;
};

TEST_F(LinkLostOnLine, APulledCableIsShownAsLostAndEverythingComesBackAfterTheReconnect)
{
    EXPECT_FALSE(console->linkLost());
    feed->clear();

    port->setCut(true);
    ASSERT_TRUE(tickUntil([this] { return console->linkLost(); }));
    EXPECT_EQ(feed->of(ChangeKind::LinkState).size(), 1u);
    EXPECT_EQ(console->meters().meterValue(), 0) << "no level stands as if live";
    const QStringList open = console->errors().openTags();
    ASSERT_FALSE(open.isEmpty()) << "the failure is told";

    // Still lost while the console keeps trying: told once, not at every failed attempt.
    for (int i = 0; i < 5; ++i)
        console->tick();
    EXPECT_TRUE(console->linkLost());
    EXPECT_EQ(feed->of(ChangeKind::LinkState).size(), 1u);

    port->setCut(false);
    ASSERT_TRUE(tickUntil([this] { return console->steady(); }));
    EXPECT_FALSE(console->linkLost());
    EXPECT_EQ(feed->of(ChangeKind::LinkState).size(), 2u);
    EXPECT_TRUE(feed->has(ChangeKind::Units)) << "the system was read again";
    for (const QString& tag : open)
        EXPECT_TRUE(ui.closedDialogs.contains(tag)) << tag.toStdString() << " closes by itself";
    EXPECT_TRUE(console->errors().openTags().isEmpty());
}

} // namespace
} // namespace cvm::test
