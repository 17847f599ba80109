// Levels of the box shown in the editor: the 64-byte table of blocks 1 and 2, the level LEDs by virtual
// slot and channel, and the talk and monitor LEDs of commentary and remote boxes.

#include "base/link_result.h"
#include "monitor/meters.h"

#include "meters_fixture.h"
#include "monitor/status_reader_types.h"

#include <gtest/gtest.h>

using namespace cvm;
using namespace cvm::test;
namespace mod = cvm::status::mod;
namespace bx = cvm::status::box;

namespace {

// Blocks 1 and 2: status and 32 table bytes (DBC 33).
std::vector<uint8_t> block(uint8_t status, std::array<uint8_t, 32> table)
{
    std::vector<uint8_t> d{status};
    d.insert(d.end(), table.begin(), table.end());
    return answer(0x84, d);
}

class BoxLevelsTest : public ::testing::Test {
protected:
    SystemModel model;
    ConsoleState state;
    ScriptedUnits units;
    Commands commands{units};
    RecordingUiPort ui;
    MessageTables texts = meterTestTexts();
    ChangeFeed feed;
    RecordingFeed changes{feed};
    Meters meters{model, state, commands, ui, texts, feed};

    void SetUp() override
    {
        state.mode = 1;
        addUnit(model, 2, 350, {{1, mod::CommIf, 4}});
    }
    CcsBox& addBox(uint8_t type, std::vector<uint8_t> vslt, std::vector<uint8_t> vch)
    {
        CcsBox* b = model.vxbs.units[0].Add(type, 0, 1, 0);
        for (size_t i = 0; i < vslt.size(); ++i) {
            b->vslt[i] = vslt[i];
            b->vch[i] = vch[i];
        }
        return *b;
    }
    const CcsBox& box() const { return model.vxbs.units[0].boxes[0]; }
};

} // namespace

TEST_F(BoxLevelsTest, AudioBoxChannelsInBothBlocksAreIndexedByVirtualSlotAndChannel)
{
    addBox(bx::Audio44, {3, 3, 3, 3, 17, 17, 17, 17}, {0, 1, 2, 3, 0, 1, 2, 3});
    std::array<uint8_t, 32> b1{}, b2{};
    b1[6] = 0x39; // virtual slot 3, channels 0..3: 1, 2, 3, 0
    b1[2] = 0xFF; // virtual slot 1 of block 1 is not this box's
    b2[2] = 0x8F; // virtual slot 17 (block 2, slot 1), channels 0..3: 3, 3, 0, 2
    units.on({0x04, 2, 1}, block(0, b1));
    units.on({0x04, 2, 2}, block(0, b2));

    ASSERT_EQ(meters.UpdateAudioPeakBox(0, 0), 1);
    const std::vector<uint8_t> expected{1, 2, 3, 0, 3, 3, 0, 2};
    EXPECT_EQ(std::vector<uint8_t>(box().peak.begin(), box().peak.begin() + 8), expected);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(meters.boxLevels().level[size_t(i)], expected[size_t(i)]) << i;
    EXPECT_EQ(meters.boxLevels().levelCount, 8);
    // One change for the whole box, addressed as 20 + its ID.
    const auto leds = changes.of(ChangeKind::Meters);
    ASSERT_EQ(leds.size(), 1u);
    EXPECT_EQ(leds[0].unit, 0);
    EXPECT_EQ(leds[0].slotOrBox, 20 + box().id);
}

TEST_F(BoxLevelsTest, CommentaryBoxIntercomChannelsHaveTalkAndMonitorCodes)
{
    CcsBox& b = addBox(bx::Commentary, {5, 255, 6, 6}, {0, 255, 1, 2});
    b.chnum = 0x22; // two intercom channels
    std::array<uint8_t, 32> b1{};
    b1[10] = 0x02; // virtual slot 5, channel 0: green
    b1[12] = 0x70; // virtual slot 6, codes 2 and 3 (intercom channel 1 of the slot): talk 3, monitor 1
    b1[13] = 0x09; // virtual slot 6, codes 4 and 5 (intercom channel 2): talk 1, monitor 2
    units.on({0x04, 2, 1}, block(0, b1));

    ASSERT_EQ(meters.UpdateAudioPeakBox(0, 0), 1);
    EXPECT_EQ(units.count(0x04), 1); // no virtual slot above 15: block 2 is not read
    EXPECT_EQ(box().peak[0], 2);
    EXPECT_EQ(box().peak[1], 3);
    EXPECT_EQ(box().peak[2], 1);
    EXPECT_EQ(box().peak[3], 1);
    EXPECT_EQ(box().peak[4], 2);
    const BoxLevels& l = meters.boxLevels();
    EXPECT_EQ(l.levelCount, 1); // revision 0: one microphone
    EXPECT_EQ(l.intercom[0], (std::array<uint8_t, 2>{3, 1}));
    EXPECT_EQ(l.intercomCount, 2);
    EXPECT_EQ(l.intercom[1], (std::array<uint8_t, 2>{1, 2}));
}

TEST_F(BoxLevelsTest, SecondMicrophoneKeepsItsOwnLedBesideTheIntercom)
{
    CcsBox& b = addBox(bx::Commentary, {5, 5, 6}, {0, 1, 0});
    b.rev = 1;
    b.chnum = 0x11;
    std::array<uint8_t, 32> b1{};
    b1[10] = 0x0E; // virtual slot 5: channel 0 green, channel 1 yellow
    b1[12] = 0x01; // virtual slot 6, codes 0 and 1: talk 1, monitor 0
    units.on({0x04, 2, 1}, block(0, b1));
    ASSERT_EQ(meters.UpdateAudioPeakBox(0, 0), 1);
    EXPECT_EQ(meters.boxLevels().levelCount, 2);
    EXPECT_EQ(meters.boxLevels().level[0], 2);
    EXPECT_EQ(meters.boxLevels().level[1], 3);
    EXPECT_EQ(meters.boxLevels().intercom[0], (std::array<uint8_t, 2>{1, 0}));
}

TEST_F(BoxLevelsTest, VirtualSlotsAndCountsOutsideTheTablesReadAsNothing)
{
    CcsBox& b = addBox(bx::Remote, {40, 255, 31, 200, 7, 7, 7, 7, 7, 7}, {0, 0, 7, 0, 9, 0, 0, 0, 0, 0});
    b.chnum = 0xF0; // 15 intercom channels claimed; the box has room for 8
    std::array<uint8_t, 32> b1{}, b2{};
    b1.fill(0xFF);
    b2.fill(0xFF);
    units.on({0x04, 2, 1}, block(0, b1));
    units.on({0x04, 2, 2}, block(0, b2));
    ASSERT_EQ(meters.UpdateAudioPeakBox(0, 0), 1);
    EXPECT_EQ(box().peak[0], 0); // virtual slot 40
    // Virtual slot 31, intercom channel 7: codes 14 and 15 are past the slot's eight.
    EXPECT_EQ(meters.boxLevels().intercom[0], (std::array<uint8_t, 2>{0, 0}));
    EXPECT_EQ(meters.boxLevels().intercom[1], (std::array<uint8_t, 2>{0, 0})); // virtual slot 200
    EXPECT_EQ(meters.boxLevels().intercomCount, 8);
}

TEST_F(BoxLevelsTest, LengthStatusPageAndModeDecideWhetherLevelsAreTaken)
{
    addBox(bx::Audio44, {3, 3}, {0, 1});
    std::vector<uint8_t> shorter = block(0, {});
    shorter.erase(shorter.end() - 2);
    shorter[0] = 32;
    units.on({0x04, 2, 1}, shorter);
    EXPECT_EQ(meters.UpdateAudioPeakBox(0, 0), int(LinkResult::Malformed));

    units.script.clear();
    std::array<uint8_t, 32> b1{};
    b1[6] = 0x05;
    units.on({0x04, 2, 1}, block(0x20, b1));
    EXPECT_EQ(meters.UpdateAudioPeakBox(0, 0), 1);
    EXPECT_EQ(box().peak[0], 0); // frozen

    units.script.clear();
    units.asked.clear();
    units.on({0x04, 2, 1}, block(0, b1));
    model.seldUnit = 2;
    model.seldSlot = 1;
    model.seldBoxIdx = 0;
    EXPECT_EQ(meters.ReadAudioPeakBox(), 1);
    EXPECT_TRUE(units.asked.empty()); // selected, but no window watches the box
    Watch w;
    w.strip = Watch::Strip::Box;
    w.unit = 0;
    w.slotOrBox = 20 + box().id;
    feed.setWatch(w);
    EXPECT_EQ(meters.ReadAudioPeakBox(), 1);
    EXPECT_EQ(box().peak[0], 1);
    EXPECT_EQ(box().peak[1], 1);

    units.asked.clear();
    for (const auto& [unit, address] : {std::pair{0, 27}, std::pair{0, 3}, std::pair{1, 20}, std::pair{-1, 20}}) {
        w.unit = unit; // no such box, a slot, no such unit
        w.slotOrBox = address;
        feed.setWatch(w);
        EXPECT_EQ(meters.ReadAudioPeakBox(), 1);
    }
    state.mode = 0;
    w.unit = 0;
    w.slotOrBox = 20 + box().id;
    feed.setWatch(w);
    EXPECT_EQ(meters.ReadAudioPeakBox(), 1);
    EXPECT_TRUE(units.asked.empty());
}
