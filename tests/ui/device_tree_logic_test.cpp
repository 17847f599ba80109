// What the device tree shows and offers, decided from hand-made systems.

#include "model/system_model.h"
#include "ui/device_tree_logic.h"

#include <gtest/gtest.h>

using namespace cvm;
using namespace cvm::ui;

namespace {

VxbUnit& addUnit(SystemModel& m, const char* type, uint8_t id, const char* name = "Stage")
{
    VxbUnit* u = m.vxbs.Add(QString::fromLatin1(type), id);
    u->SetNos(VxbUnit::slotsForType(u->type));
    u->name = QString::fromLatin1(name);
    m.RebuildIdxOfUid();
    return *u;
}

// A COMM. module in `slot` holding boxes of one type at the given positions.
void commWithBoxes(VxbUnit& u, int slot, uint8_t boxType, std::vector<std::pair<uint8_t, uint8_t>> idAndChnum)
{
    // A failed ASSERT leaves only this helper; the calling test goes on, without the boxes.
    ASSERT_TRUE(u.InitUnitConfig(slot, 22, 4));
    Module* m = u.VxbMod(slot);
    m->ptm_emp_pow_bxt = boxType;
    uint8_t pos = 0;
    for (auto [id, chnum] : idAndChnum) {
        CcsBox* b = u.Add(boxType, id, uint8_t(slot), pos);
        // The low half of chnum counts inputs, the high half outputs: 0x08 is 8 in, 0x80 is 8 out,
        // 0x44 is 4 of each.
        b->chnum = chnum;
        m->gain_bxi[pos] = id;
        // A commentary box (type 1) takes one position, other types two: two commentary boxes sit
        // at 0 and 1, two audio boxes at 0 and 2.
        pos = boxType == 1 ? pos + 1 : pos + 2;
    }
    m->pad_src_trm_nob = uint8_t(idAndChnum.size());
}

// Unit IDs are stored from 0 but shown from 1, in decimal: 15 reads ID16. Box IDs are shown
// unchanged as a hex digit: 11 reads BoxB, 2 reads Box2.
TEST(DeviceTreeTexts, UnitSlotAndBoxNodes)
{
    SystemModel m;
    VxbUnit& a = addUnit(m, "VXB-16", 0, "FOH");
    ASSERT_TRUE(a.InitUnitConfig(0, 1, 4));
    ASSERT_TRUE(a.InitUnitConfig(1, 22, 4));
    EXPECT_EQ(unitNodeText(a), QStringLiteral("ID1: FOH"));
    EXPECT_EQ(slotNodeText(a, 0), QStringLiteral("A: Mic In(4)"));
    EXPECT_EQ(slotNodeText(a, 1), QStringLiteral("B: Comm."));
    EXPECT_EQ(slotNodeText(a, 2), QStringLiteral("C: No Module"));
    EXPECT_EQ(slotNodeText(a, 5), QStringLiteral("F: Main")); // empty last slot of a VXB-16

    VxbUnit& b = addUnit(m, "VXB-64", 15);
    EXPECT_EQ(unitNodeText(b), QStringLiteral("ID16: Stage"));
    EXPECT_EQ(slotNodeText(b, 9), QStringLiteral("J: Main")); // empty second-to-last slot of a VXB-64
    EXPECT_EQ(slotNodeText(b, 10), QStringLiteral("K: No Module"));

    CcsBox box(8, 11, 1, 0);
    box.chnum = 0x80;
    EXPECT_EQ(boxNodeText(8, box), QStringLiteral("BoxB: Aud 8out"));
    box.chnum = 0x08;
    EXPECT_EQ(boxNodeText(8, box), QStringLiteral("BoxB: Aud 8in"));
    CcsBox c(1, 2, 1, 0);
    EXPECT_EQ(boxNodeText(1, c), QStringLiteral("Box2: Commentary"));
}

TEST(DeviceTreeMenus, CodesOfNodes)
{
    SystemModel m;
    VxbUnit& a = addUnit(m, "VXB-16", 0);
    VxbUnit& b = addUnit(m, "VXB-64", 1);
    commWithBoxes(b, 0, 1, {{0, 0x44}, {1, 0x44}}); // two commentary boxes
    commWithBoxes(b, 1, 8, {{2, 0x08}});            // one audio 8in box
    ASSERT_TRUE(b.InitUnitConfig(2, 22, 4));        // empty COMM.
    (void)a;

    // The expected codes hold the node kind in the low bits (0 unit, 1 slot, 2 box) plus flags.
    // 0x8000 comes with the slots of the VXB-16, but not with its unit node.
    auto code = [&m](NodeKind k, int unit, int slot, int box = 255) {
        return nodeMenuCode(m, true, TreeNodeRef{k, unit, slot, box});
    };
    EXPECT_EQ(nodeMenuCode(m, false, TreeNodeRef{NodeKind::Unit, 0, 255, 255}), kNoMenuCode);
    EXPECT_EQ(code(NodeKind::Unit, 0, 255), 0u);
    EXPECT_EQ(code(NodeKind::Slot, 0, 0), 0x8001u);
    EXPECT_EQ(code(NodeKind::Slot, 0, 5), 0x8001u | MenuBits::NoMenu); // the empty main slot
    EXPECT_EQ(code(NodeKind::Slot, 1, 10), 1u | MenuBits::NoMenu);
    EXPECT_EQ(code(NodeKind::Slot, 1, 3), 1u);                       // an ordinary empty slot
    EXPECT_EQ(code(NodeKind::Slot, 1, 0), 1u | MenuBits::addBit(0)); // commentary: room for two more
    EXPECT_EQ(code(NodeKind::Slot, 1, 1), 1u | MenuBits::addBit(3)); // the 8in box's own bit
    EXPECT_EQ(code(NodeKind::Slot, 1, 2), 1u | MenuBits::AllBoxKinds);
    // The reference carries 255 as its slot, yet the box is found in slot 1. The code differs from
    // that slot's only in the kind, 2 instead of 1.
    EXPECT_EQ(code(NodeKind::Box, 1, 255, 2), 2u | MenuBits::addBit(3)); // box node: its interface's bits
}

TEST(DeviceTreeMenus, BoxLoadLimitsFurtherBoxes)
{
    SystemModel m;
    VxbUnit& u = addUnit(m, "VXB-16", 0);
    // Audio 4/4 boxes count 2 each: 4 of 5 used, one more audio box does not fit.
    commWithBoxes(u, 0, 4, {{0, 0x44}});
    // This box goes into another slot than the one queried below, because the load is summed over
    // the unit: 2 + 2 = 4, and a third box would make 6, over the limit of 5.
    commWithBoxes(u, 1, 4, {{1, 0x44}});
    const uint32_t c = nodeMenuCode(m, true, TreeNodeRef{NodeKind::Slot, 0, 0, 255});
    EXPECT_TRUE(c & MenuBits::BoxesFull);
    EXPECT_EQ(boxAddItemsShown(c), (std::array<bool, 5>{}));
}

TEST(DeviceTreeMenus, BoxAddItemsByCode)
{
    using A = std::array<bool, 5>;
    EXPECT_EQ(boxAddItemsShown(1 | MenuBits::AllBoxKinds), (A{true, true, true, true, true}));
    EXPECT_EQ(boxAddItemsShown(1 | MenuBits::addBit(0)), (A{true, false, false, false, false}));
    // One 8in box: only an 8out box is offered, and the other way round.
    EXPECT_EQ(boxAddItemsShown(1 | MenuBits::addBit(3)), (A{false, false, false, false, true}));
    // The last two bits and items are crossed: bit 3 shows item 4, and bit 4 shows item 3.
    EXPECT_EQ(boxAddItemsShown(2 | MenuBits::addBit(4)), (A{false, false, false, true, false}));
    EXPECT_EQ(boxAddItemsShown(1), (A{}));
}

TEST(DeviceTreeMenus, UnitMenuItems)
{
    using S = std::array<bool, 6>; // add16, add64, addMRX, copy, remove, change ID
    SystemModel empty;
    EXPECT_EQ(unitMenuItems(empty, false, true).shown, (S{true, true, true, false, false, false}));

    SystemModel some;
    addUnit(some, "VXB-64", 3);
    // The second argument lets the items for an existing unit (copy, remove, change ID) show.
    // Adding an MRX is no longer offered once the system has a unit.
    EXPECT_EQ(unitMenuItems(some, true, true).shown, (S{true, true, false, true, true, true}));
    EXPECT_EQ(unitMenuItems(some, false, true).shown, (S{true, true, false, false, false, false}));

    SystemModel full;
    for (uint8_t id = 0; id < 16; ++id)
        addUnit(full, "VXB-16", id);
    // IDs 0 to 15 are all taken, so whatever needs a free one (add, copy, change ID) is hidden and
    // only remove is left.
    EXPECT_EQ(unitMenuItems(full, true, true).shown, (S{false, false, false, false, true, false}));

    SystemModel mrx;
    addUnit(mrx, "VXB-64", 0);
    // With this set, the add items and copy disappear although 15 unit IDs are still free.
    mrx.mrx.SverMaj = 1;
    EXPECT_EQ(unitMenuItems(mrx, true, true).shown, (S{false, false, false, false, true, true}));
}

TEST(DeviceTreeMenus, UnusedIds)
{
    SystemModel m;
    addUnit(m, "VXB-16", 0);
    VxbUnit& u = addUnit(m, "VXB-64", 4);
    // Box 10 sits at position 1, but the result below is indexed by box ID, not by position.
    commWithBoxes(u, 0, 1, {{0, 0x44}, {10, 0x44}});
    const auto units = unusedUnitIds(m);
    EXPECT_FALSE(units[0]);
    EXPECT_FALSE(units[4]);
    EXPECT_TRUE(units[1]);
    const auto boxes = unusedBoxIds(u);
    EXPECT_FALSE(boxes[0]);
    EXPECT_FALSE(boxes[10]);
    EXPECT_TRUE(boxes[15]);
}

} // namespace
