// The remembered display order of boxes: what is stored is the order the interface shows (its own order,
// or the positions while it has none), and a later read of the same boxes puts exactly that order back.

#include "model/box_order.h"
#include "model/const_data.h"
#include "model/module.h"
#include "model/vxb_unit.h"

#include <gtest/gtest.h>

namespace cvm {
namespace {

// A VXB-64 with a communication interface in slot 3 carrying the boxes (id, position) given.
VxbUnit unitWithBoxes(std::vector<std::pair<uint8_t, uint8_t>> boxes)
{
    VxbUnit u(QStringLiteral("VXB-64"), 2);
    u.SetNos(11);
    EXPECT_TRUE(u.InitUnitConfig(3, ModType::CommIf, 4));
    Module* m = u.VxbMod(3);
    m->gain_bxi = {255, 255, 255, 255};
    for (auto [id, pos] : boxes) {
        m->gain_bxi[pos] = id;
        u.Add(1, id, 3, pos);
    }
    m->pad_src_trm_nob = uint8_t(boxes.size());
    return u;
}

TEST(BoxOrder, AnInterfaceWithoutAnOrderOfItsOwnIsStoredInPositionOrder)
{
    // Before, every box was stored as 255 because nothing had set the interface's order yet.
    const VxbUnit u = unitWithBoxes({{5, 0}, {9, 2}, {11, 3}});
    const BoxOrder o = boxOrderOf(u);
    EXPECT_EQ(o[5], 3 * 16 + 0);
    EXPECT_EQ(o[9], 3 * 16 + 1);
    EXPECT_EQ(o[11], 3 * 16 + 2);
    EXPECT_EQ(o[0], kNoBoxOrder);
}

TEST(BoxOrder, RoundTripThroughAFreshRead)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> order; // the interface's display order before closing
        std::vector<uint8_t> shown; // positions in display order after the next read
    };
    const std::vector<Case> cases = {
        {"own order", {3, 0, 2, 255}, {3, 0, 2, 255}},
        {"no order yet", {255, 255, 255, 255}, {0, 2, 3, 255}},
        {"partial order", {2, 255, 255, 255}, {2, 0, 3, 255}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        VxbUnit before = unitWithBoxes({{5, 0}, {9, 2}, {11, 3}});
        before.VxbMod(3)->bxodr = k.order;
        const BoxOrder stored = boxOrderOf(before);
        VxbUnit after = unitWithBoxes({{5, 0}, {9, 2}, {11, 3}}); // a new read: no order
        RestoreBoxOdr(after, stored);
        const std::array<uint8_t, 4> shown = shownBoxPositions(*after.VxbMod(3));
        EXPECT_EQ(std::vector<uint8_t>(shown.begin(), shown.end()), k.shown);
        EXPECT_EQ(boxOrderOf(after), stored);
    }
}

TEST(BoxOrder, ARememberedOrderOfOtherBoxesIsNotTaken)
{
    VxbUnit before = unitWithBoxes({{5, 0}, {9, 2}});
    before.VxbMod(3)->bxodr = {2, 0, 255, 255};
    const BoxOrder stored = boxOrderOf(before);
    struct Case {
        const char* what;
        std::vector<std::pair<uint8_t, uint8_t>> boxes;
    };
    const std::vector<Case> cases = {
        {"a box more", {{5, 0}, {9, 2}, {11, 3}}},
        {"a box less", {{5, 0}}},
        {"another box", {{5, 0}, {7, 2}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        VxbUnit after = unitWithBoxes(k.boxes);
        RestoreBoxOdr(after, stored);
        EXPECT_EQ(after.VxbMod(3)->bxodr, std::vector<uint8_t>(4, 255));
    }
    // Stored values that no settings file of ours holds: a display position past the four, one used twice.
    BoxOrder bad = stored;
    bad[5] = 3 * 16 + 7;
    VxbUnit after = unitWithBoxes({{5, 0}, {9, 2}});
    RestoreBoxOdr(after, bad);
    EXPECT_EQ(after.VxbMod(3)->bxodr, std::vector<uint8_t>(4, 255));
    bad[5] = bad[9];
    RestoreBoxOdr(after, bad);
    EXPECT_EQ(after.VxbMod(3)->bxodr, std::vector<uint8_t>(4, 255));
}

} // namespace
} // namespace cvm
