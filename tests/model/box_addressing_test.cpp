/*
 * Checks which virtual slot and channel a box's channels get when it is attached to a
 * communication interface. The tests start from a unit with an interface in slot 3 and pass box
 * IDs, virtual slots and channel count bytes, with IDs and counts indexed by box position. The
 * results are read back from the unit's box list, where vslt and vch run in parallel and 255 marks
 * a channel without an address.
 */
#include "model/box_addressing.h"
#include "model/const_data.h"
#include "model/vxb_unit.h"

#include <gtest/gtest.h>

using namespace cvm;

namespace {

using Bytes10 = std::array<uint8_t, 10>;
constexpr uint8_t U = 255;
// Nine virtual slots as an interface in slot 3 reports them.
const VirtualSlotArray kX{40, 41, 42, 43, 44, 45, 46, 47, 48};

VxbUnit unitWithInterface()
{
    VxbUnit u("VXB-64", 2);
    u.SetNos(11);
    u.InitUnitConfig(3, ModType::CommIf, 4);
    return u;
}

} // namespace

// Inputs share x[0] and outputs x[1]. A box starts at channel 2 * position, so the one at position
// 2 uses channels 4 to 7 of the same two virtual slots.
TEST(BoxAddressing, AudioFourInFourOutBoxesAtPositionsZeroAndTwo)
{
    VxbUnit u = unitWithInterface();
    EXPECT_EQ(AttachCommIfBoxes(u, 3, BoxType::Audio44, {5, U, 6, U}, kX, {0x44, 0, 0x44, 0}), 2);
    ASSERT_EQ(u.bNum(), 2);
    const CcsBox& a = u.boxes[0];
    const CcsBox& b = u.boxes[1];
    EXPECT_EQ(a.id, 5);
    EXPECT_EQ(a.comm_slt, 3);
    EXPECT_EQ(a.bcch, 0);
    EXPECT_EQ(b.id, 6);
    EXPECT_EQ(b.bcch, 2);
    EXPECT_EQ(a.vslt, (Bytes10{40, 40, 40, 40, 41, 41, 41, 41, U, U}));
    EXPECT_EQ(a.vch, (Bytes10{0, 1, 2, 3, 0, 1, 2, 3, U, U}));
    EXPECT_EQ(b.vslt, (Bytes10{40, 40, 40, 40, 41, 41, 41, 41, U, U}));
    EXPECT_EQ(b.vch, (Bytes10{4, 5, 6, 7, 4, 5, 6, 7, U, U}));
    EXPECT_EQ(a.chnum, 0x44);
    EXPECT_EQ(b.chnum, 0x44);
}

// The first two channels lie in x[0] from channel 2 * position. The intercom pairs take x[2p + 1]
// and x[2p + 2] for position p: position 1 gets 43 and 44, position 3 gets 47 and 48.
TEST(BoxAddressing, CommentaryBoxes)
{
    VxbUnit u = unitWithInterface();
    EXPECT_EQ(AttachCommIfBoxes(u, 3, BoxType::Commentary, {U, 7, U, 9}, kX, {0, 0x44, 0, 0x21}), 2);
    ASSERT_EQ(u.bNum(), 2);
    const CcsBox& p1 = u.boxes[0];
    EXPECT_EQ(p1.bcch, 1);
    EXPECT_EQ(p1.vslt, (Bytes10{40, 40, 43, 43, 44, 44, U, U, U, U}));
    EXPECT_EQ(p1.vch, (Bytes10{2, 3, 0, 1, 0, 1, U, U, U, U}));
    EXPECT_EQ(p1.chnum, 0x44);
    const CcsBox& p3 = u.boxes[1];
    EXPECT_EQ(p3.bcch, 3);
    EXPECT_EQ(p3.vslt, (Bytes10{40, 40, 47, 47, 48, 48, U, U, U, U}));
    EXPECT_EQ(p3.vch, (Bytes10{6, 7, 0, 1, 0, 1, U, U, U, U}));
    EXPECT_EQ(p3.chnum, 0x21);
}

// A remote box continues the commentary scheme with four intercom pairs, so position 0 runs
// through x[1] to x[4].
TEST(BoxAddressing, RemoteBoxesAndTheLastPosition)
{
    VxbUnit u = unitWithInterface();
    EXPECT_EQ(AttachCommIfBoxes(u, 3, BoxType::Remote, {1, U, U, 2}, kX, {0x88, 0, 0, 0x88}), 2);
    const CcsBox& p0 = u.boxes[0];
    EXPECT_EQ(p0.vslt, (Bytes10{40, 40, 41, 41, 42, 42, 43, 43, 44, 44}));
    EXPECT_EQ(p0.vch, (Bytes10{0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
    // Position 3 would need virtual slots 9 and 10: those channels stay unaddressed.
    const CcsBox& p3 = u.boxes[1];
    EXPECT_EQ(p3.vslt, (Bytes10{40, 40, 47, 47, 48, 48, U, U, U, U}));
    EXPECT_EQ(p3.vch, (Bytes10{6, 7, 0, 1, 0, 1, U, U, U, U}));
}

TEST(BoxAddressing, EightChannelBoxesTakeTheirSlotFromTheCountBytes)
{
    VxbUnit u = unitWithInterface();
    // First box: count byte 0 is 0x80 (8-out) -> x[1]; second box: count byte 2 is 8 (8-in) -> x[0].
    EXPECT_EQ(AttachCommIfBoxes(u, 3, BoxType::Audio8, {1, U, 2, U}, kX, {0x80, 0, 0x08, 0}), 2);
    const CcsBox& out = u.boxes[0];
    const CcsBox& in = u.boxes[1];
    EXPECT_EQ(out.vslt, (Bytes10{41, 41, 41, 41, 41, 41, 41, 41, U, U}));
    EXPECT_EQ(out.vch, (Bytes10{0, 1, 2, 3, 4, 5, 6, 7, U, U}));
    EXPECT_EQ(out.chnum, 0x80);
    EXPECT_EQ(in.vslt, (Bytes10{40, 40, 40, 40, 40, 40, 40, 40, U, U}));
    EXPECT_EQ(in.vch, (Bytes10{0, 1, 2, 3, 4, 5, 6, 7, U, U}));
    EXPECT_EQ(in.chnum, 0x08);
}

TEST(BoxAddressing, EightChannelBoxesWaitForTheCountBytes)
{
    VxbUnit u = unitWithInterface();
    // Adding without count bytes lists the box but cannot address it, because the count decides
    // between x[0] and x[1]. ApplyBoxChNums fills the address in later.
    EXPECT_EQ(AddCommIfBoxes(u, 3, BoxType::Audio8, {1, U, U, U}, kX), 1);
    EXPECT_FALSE(u.boxes[0].hasVirtualAddress());
    ApplyBoxChNums(u, 3, kX, {0x08, 0, 0, 0});
    EXPECT_EQ(u.boxes[0].vslt[0], 40);
}

TEST(BoxAddressing, BadIdsFullUnitsAndOtherInterfaces)
{
    VxbUnit u = unitWithInterface();
    u.InitUnitConfig(5, ModType::CommIf, 4);
    // An ID outside 0..15 is skipped, not stored.
    EXPECT_EQ(AttachCommIfBoxes(u, 3, BoxType::Commentary, {U, 3, 200, U}, kX, {0, 0x44, 0x44, 0}), 1);
    // Boxes of another interface keep their own count bytes.
    EXPECT_EQ(AttachCommIfBoxes(u, 5, BoxType::Commentary, {4, U, U, U}, kX, {0x21, 0, 0, 0}), 1);
    // The second attach passed 0 at position 1, where this box sits; its 0x44 survives only
    // because the interface slot is compared too.
    EXPECT_EQ(u.boxes[0].chnum, 0x44);
    EXPECT_EQ(u.boxes[1].chnum, 0x21);
    EXPECT_EQ(u.boxes[1].comm_slt, 5);

    // A box type the console does not know is listed but not addressed.
    VxbUnit w = unitWithInterface();
    EXPECT_EQ(AttachCommIfBoxes(w, 3, 3, {0, U, U, U}, kX, {0x44, 0, 0, 0}), 1);
    EXPECT_FALSE(w.boxes[0].hasVirtualAddress());

    // Fifteen boxes with IDs 0 to 14 leave room for one more. ID 15 takes it, and 14, already in
    // the list, is not added.
    VxbUnit full = unitWithInterface();
    for (int i = 0; i < 15; ++i)
        full.Add(BoxType::Commentary, static_cast<uint8_t>(i), 9, 0);
    EXPECT_EQ(AttachCommIfBoxes(full, 3, BoxType::Commentary, {15, 14, U, U}, kX, {0, 0, 0, 0}), 1);
    EXPECT_EQ(full.bNum(), 16);
}
