// Switch and fader states of the boxes on a communication interface, from hand-written bytes of the
// switch register.

#include "base/link_result.h"
#include "monitor/box_switches.h"

#include "meters_fixture.h"
#include "monitor/status_reader_types.h"

#include <gtest/gtest.h>

using namespace cvm;
using namespace cvm::test;
namespace mod = cvm::status::mod;
namespace bx = cvm::status::box;

namespace {

// Data bytes 5..17 of the register answer.
//   b5  0xA5: monitor of positions 0 (5) and 1 (A)      b6  0x3C: positions 2 (C) and 3 (3)
//   b7  0x12: talk of positions 0 (2) and 1 (1)         b8  0x40: positions 2 (0) and 3 (4)
//   b9  0x21: cut of position 0 (bit 0), fader of position 1 (bit 5)
//   b16 0x00, b17 0x01: second flag of position 0
const std::vector<uint8_t> kRegister{0xA5, 0x3C, 0x12, 0x40, 0x21, 0, 0, 0, 0, 0, 0, 0x00, 0x01};

} // namespace

TEST(BoxSwitchDecoding, CommentaryBoxesPackTwoPositionsPerByteOthersTakeWholeBytes)
{
    struct Case {
        bool commentary;
        int position;
        BoxSwitchBits bits;
    };
    const Case cases[] = {
        {true, 0, {0x5, 0x2, 0x01, 0x01}},
        {true, 1, {0xA, 0x1, 0x10, 0x00}},
        {true, 2, {0xC, 0x0, 0x00, 0x00}},
        {true, 3, {0x3, 0x4, 0x00, 0x00}},
        {false, 0, {0xA5, 0x12, 0, 0}},
        {false, 1, {0xA5, 0x12, 0, 0}},
        {false, 2, {0x3C, 0x40, 0, 0}},
        {false, 3, {0x3C, 0x40, 0, 0}},
        {true, 4, {}},
        {false, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commentary * 10 + c.position);
        const BoxSwitchBits b = decodeBoxSwitches(kRegister, c.position, c.commentary);
        EXPECT_EQ(b.monitor, c.bits.monitor);
        EXPECT_EQ(b.talk, c.bits.talk);
        EXPECT_EQ(b.cutFader, c.bits.cutFader);
        EXPECT_EQ(b.second, c.bits.second);
    }
    const std::vector<uint8_t> secondHigh{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x0F};
    EXPECT_EQ(decodeBoxSwitches(secondHigh, 1, true).second, 0x11); // b16 bit 5 and b17 bit 1
    EXPECT_EQ(decodeBoxSwitches(std::vector<uint8_t>(12, 0xFF), 0, true), BoxSwitchBits{});
}

namespace {

class BoxSwitchesTest : public ::testing::Test {
protected:
    SystemModel model;
    ConsoleState state;
    ScriptedUnits units;
    Commands commands{units};
    ChangeFeed feed;
    RecordingFeed changes{feed};
    BoxSwitches switches{model, state, commands, feed};

    void watchAppearance()
    {
        Watch w;
        w.appearance = true;
        feed.setWatch(w);
    }

    void SetUp() override
    {
        state.mode = 2;
        VxbUnit& u = addUnit(model, 4, 350, {{2, mod::CommIf, 4}});
        u.VxbMod(2)->ptm_emp_pow_bxt = bx::Commentary;
        u.VxbMod(2)->lmt_err_typ_rmt = 0xFF;
        u.Add(bx::Commentary, 1, 2, 0)->rev = 2;
        u.Add(bx::Commentary, 3, 2, 1)->rev = 0;
        model.seldUnit = 4;
        model.seldSlot = 2;
        std::vector<uint8_t> data{4, 2, 80};
        data.insert(data.end(), kRegister.begin(), kRegister.end());
        units.on({0x1B, 4, 2, 80, 13}, answer(0x9B, data));
    }
    const VxbUnit& unit() const { return model.vxbs.units[0]; }
};

} // namespace

TEST_F(BoxSwitchesTest, StatesGoToTheBoxesAndSecondFlagsToTheInterface)
{
    watchAppearance();
    ASSERT_EQ(switches.ReadBoxSwFdrStatus(), 1);

    const CcsBox& b0 = unit().boxes[0];
    EXPECT_EQ(b0.monsw_bm, 0x5);
    EXPECT_EQ(b0.taksw_bm, 0x2);
    EXPECT_EQ(b0.cutsw_fdr, 0x01);
    const CcsBox& b1 = unit().boxes[1];
    EXPECT_EQ(b1.monsw_bm, 0xA);
    EXPECT_EQ(b1.taksw_bm, 0x1);
    EXPECT_EQ(b1.cutsw_fdr, 0x10);
    // Revision 2 at position 0: bits 0 and 4 take its second flags; revision 0 leaves bits 1 and 5 alone.
    EXPECT_EQ(unit().VxbMod(2)->lmt_err_typ_rmt, 0xEF);
    // Revision 0: the fader shows as the second flag.
    ASSERT_TRUE(switches.lastReading().positions[1]);
    EXPECT_EQ(switches.lastReading().positions[1]->second, 0x10);
    EXPECT_FALSE(switches.lastReading().positions[2]);
    // The unit picture is told which interface's boxes changed.
    const auto told = changes.of(ChangeKind::BoxSwitches);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].unit, 0);
    EXPECT_EQ(told[0].slotOrBox, 2);
}

TEST_F(BoxSwitchesTest, ReadOnlyWhileTheUnitPictureOfAnInterfaceWithSwitchBoxesIsWatched)
{
    EXPECT_EQ(switches.ReadBoxSwFdrStatus(), 1);
    EXPECT_TRUE(units.asked.empty());

    watchAppearance();
    model.vxbs.units[0].VxbMod(2)->ptm_emp_pow_bxt = bx::Audio44;
    EXPECT_EQ(switches.ReadBoxSwFdrStatus(), 1);
    model.vxbs.units[0].VxbMod(2)->ptm_emp_pow_bxt = bx::Remote;
    model.seldSlot = 0; // no interface there
    EXPECT_EQ(switches.ReadBoxSwFdrStatus(), 1);
    model.seldSlot = 2;
    state.mode = 0;
    EXPECT_EQ(switches.ReadBoxSwFdrStatus(), 1);
    EXPECT_TRUE(units.asked.empty());

    state.mode = 1;
    ASSERT_EQ(switches.ReadBoxSwFdrStatus(), 1);
    EXPECT_EQ(units.asked.size(), 1u);
}

TEST_F(BoxSwitchesTest, RemoteBoxesTakeWholeBytesAndAShortAnswerFails)
{
    for (CcsBox& b : model.vxbs.units[0].boxes)
        b.type = bx::Remote;
    ASSERT_EQ(switches.UpdateBoxSwFdrStatus(4), 1);
    EXPECT_EQ(unit().boxes[1].monsw_bm, 0xA5);
    EXPECT_EQ(unit().boxes[1].taksw_bm, 0x12);
    EXPECT_EQ(unit().boxes[1].cutsw_fdr, 0);
    EXPECT_EQ(unit().VxbMod(2)->lmt_err_typ_rmt, 0xFF);

    units.script.clear();
    units.on({0x1B, 4, 2, 80, 13}, answer(0x9B, {4, 2, 80, 1, 2, 3}));
    EXPECT_EQ(switches.UpdateBoxSwFdrStatus(4), int(LinkResult::Malformed));
}
