// The HA control window on the simulated demo system: a preset reaches only the ticked channels, "+48
// only" changes phantom power alone and keeps the stored preset, nothing ticked sends nothing, and
// stored presets are clamped to what a head amplifier takes.

#include "editor_demo_fixture.h"
#include "ui/editor/ha_control_window.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace cvm;
using namespace cvm::ui::editor;

namespace {

// Checks that the HA control window writes to the simulated units only what was ticked and asked
// for. One demo console is built for the whole suite, so head amplifier changes made by one test
// are still there in the next, and the tests compare with a snapshot taken just before acting
// instead of with fixed start values. Each test makes its own window on that console.
class HaControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        demo_ = new test::DemoConsole(2);
        ASSERT_TRUE(demo_->console && demo_->steady()) << "the demo system was not read";
    }
    static void TearDownTestSuite()
    {
        delete demo_;
        demo_ = nullptr;
    }
    // Returns a copy taken from a fresh snapshot, so an earlier result keeps the old values and a
    // new call is needed to see a change. The slot counts from 0.
    static std::vector<sim::SimHeadAmp> mics(int unit, int slot)
    {
        return demo_->demo.system().snapshot().unitById(unit)->slots[size_t(slot)].mic;
    }
    static test::DemoConsole* demo_;
};

test::DemoConsole* HaControlTest::demo_ = nullptr;

TEST_F(HaControlTest, OffersTheUnitsWithMicChannelsInPresetOrder)
{
    HaControlWindow w(*demo_->console);
    ASSERT_EQ(w.unitFrames(), 3); // every demo unit has a mic-in module
    const std::vector<HaUnit> units = w.model().units();
    EXPECT_TRUE(units[0].title.startsWith(QStringLiteral("Unit ID 1: ")));
    // The sum is 20 channels: 4 from mic in, 4 from each of two boxes and 8 from the last one.
    ASSERT_GE(units[2].channels.size(), 4 + 4 + 4 + 8); // mic in, two audio 4in/4out boxes, the audio 8in box
    EXPECT_EQ(units[0].channels[0], demo_->console->model().unitById(0)->VxbMod(0)->name.at(0));
}

TEST_F(HaControlTest, APresetReachesOnlyTheTickedChannels)
{
    HaControlWindow w(*demo_->console);
    const auto before = mics(1, 0);
    // The preset packs a gain with three switches; here phantom and pad are on and the limiter is
    // off. The amplifier holds the gain with 84 added, so 50 arrives as 134.
    w.setPresets({HaControlModel::presetValue(50, true, true, false), 17, 17});
    w.selectPreset(0);
    w.channelBox(1, 1)->setChecked(true);
    w.channelBox(1, 3)->setChecked(true);
    w.applyButton()->click();
    const auto after = mics(1, 0);
    for (int ch : {1, 3}) {
        EXPECT_TRUE(after[size_t(ch)].phantom);
        EXPECT_TRUE(after[size_t(ch)].pad);
        EXPECT_FALSE(after[size_t(ch)].limiter);
        EXPECT_EQ(after[size_t(ch)].gain, 50 + 84);
    }
    for (int ch : {0, 2})
        EXPECT_EQ(after[size_t(ch)], before[size_t(ch)]) << "channel " << ch << " was not ticked";
    // Applying must leave the busy gate released, or it would still be held for the shared console
    // in later tests.
    EXPECT_FALSE(demo_->console->polling().busyGate().held());
}

TEST_F(HaControlTest, PhantomOnlyLeavesGainAndStoredPresetAlone)
{
    HaControlWindow w(*demo_->console);
    std::array<int, 3> stored{};
    // Connected before setPresets, so the final check also shows that loading presets does not
    // emit the signal with them.
    QObject::connect(&w, &HaControlWindow::presetsChanged, [&](const auto& p) { stored = p; });
    w.setPresets({HaControlModel::presetValue(60, false, false, false), 17, 17});
    w.selectPreset(0);
    const auto before = mics(2, 0);
    w.switchButton(0)->click(); // shown +48 on; nothing sent yet
    w.gainBox()->setValue(30);
    EXPECT_EQ(mics(2, 0), before);
    w.channelBox(2, 0)->setChecked(true);
    w.only48Button()->click();
    const auto after = mics(2, 0);
    EXPECT_TRUE(after[0].phantom);
    EXPECT_EQ(after[0].gain, before[0].gain);
    EXPECT_EQ(after[0].pad, before[0].pad);
    // The window shows gain 30 and +48 on by now, yet the stored preset still has 60 with
    // everything off.
    EXPECT_EQ(w.model().preset(0), HaControlModel::presetValue(60, false, false, false));
    EXPECT_EQ(stored, (std::array<int, 3>{}));
}

TEST_F(HaControlTest, NothingTickedSendsNothingButLogsTheBracket)
{
    HaControlWindow w(*demo_->console);
    const auto t0 = demo_->demo.system().snapshot();
    // The shared console already holds lines from earlier work, so only those added after this
    // point are examined.
    const qsizetype from = demo_->ui.statusTexts.size();
    w.applyButton()->click();
    EXPECT_EQ(demo_->demo.system().snapshot().unitById(0)->slots[0].mic, t0.unitById(0)->slots[0].mic);
    const auto lines = demo_->ui.statusTexts.mid(from);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].text.contains(demo_->console->texts().text(MsgTable::CurrStsStrs, 20)));
    EXPECT_TRUE(lines[1].text.contains(demo_->console->texts().text(MsgTable::CurrStsStrs, 59)));
}

TEST_F(HaControlTest, StoredPresetsAreClamped)
{
    struct Case {
        int stored, expected;
    };
    // The low eight bits are limited to 17 to 72, the three bits of 0x700 are kept and higher bits
    // are dropped. For example, 0x7FF is 0x700 with 255, which becomes 0x700 with 72, while 0x1800
    // with 40 leaves just 40.
    for (const Case& k :
         std::vector<Case>{{0, 17}, {255, 72}, {0x7FF, 0x700 | 72}, {0x1800 | 40, 40}, {0x300 | 33, 0x300 | 33}})
        EXPECT_EQ(HaControlModel::clampPreset(k.stored), k.expected) << k.stored;
}

} // namespace
