/*
 * Converts between the order an interface holds in bxodr (display position to box position) and a
 * remembered table indexed by box ID. boxOrderOf builds the table through shownBoxPositions, so
 * boxes without an explicit order get a value too. RestoreBoxOdr goes the other way and checks a
 * slot's whole set of boxes before it writes anything.
 */
#include "model/box_order.h"

#include "model/ccs_box.h"
#include "model/const_data.h"
#include "model/module.h"
#include "model/module_views.h"
#include "model/vxb_unit.h"

#include <algorithm>

namespace cvm {

namespace {

constexpr uint8_t kEmpty = 255;

bool occupied(const Module& m, int p)
{
    return CommIfView(m).boxIdAt(p) != kEmpty;
}

// The position of a box ID in the interface's list; -1 when it is not there.
int positionOf(const Module& m, int boxId)
{
    for (int p = 0; p < Module::kBoxPositions; ++p)
        if (CommIfView(m).boxIdAt(p) == boxId)
            return p;
    return -1;
}

} // namespace

std::array<uint8_t, 4> shownBoxPositions(const Module& commIf)
{
    std::array<uint8_t, 4> out;
    out.fill(kEmpty);
    size_t n = 0;
    // Tests the range first, since bxodr may hold 255 as padding. Refusing duplicates also keeps n
    // within the four entries. With positions 0, 2 and 3 occupied and bxodr 2, 2, 255, the first
    // loop takes only 2 and the second adds 0 and 3, giving 2, 0, 3, 255.
    auto take = [&](uint8_t p) {
        if (p < Module::kBoxPositions && occupied(commIf, p) && std::find(out.begin(), out.end(), p) == out.end())
            out[n++] = p;
    };
    for (size_t j = 0; j < commIf.bxodr.size() && j < out.size(); ++j)
        take(commIf.bxodr[j]);
    for (uint8_t p = 0; p < Module::kBoxPositions; ++p)
        take(p);
    return out;
}

BoxOrder boxOrderOf(const VxbUnit& unit)
{
    BoxOrder out;
    out.fill(kNoBoxOrder);
    for (int b = 0; b < kBoxOrderIds; ++b) {
        const CcsBox* box = unit.box(unit.idxOfBox(uint8_t(b)));
        // With slots up to 10 the largest value is 10 * 16 + 3 = 163, which cannot be mistaken for
        // 255.
        if (!box || box->comm_slt > 10)
            continue;
        const Module* m = unit.VxbMod(box->comm_slt);
        if (!m || m->type != ModType::CommIf)
            continue;
        const std::array<uint8_t, 4> shown = shownBoxPositions(*m);
        for (size_t j = 0; j < shown.size(); ++j)
            if (shown[j] != kEmpty && CommIfView(*m).boxIdAt(shown[j]) == b) {
                // j is the display position, not the box position: slot 3, shown third, gives 3 *
                // 16 + 2 = 50. RestoreBoxOdr splits it again into 50 >> 4 = 3 and 50 & 15 = 2.
                out[size_t(b)] = uint8_t(box->comm_slt * 16 + int(j));
                break;
            }
    }
    return out;
}

void RestoreBoxOdr(VxbUnit& unit, const BoxOrder& remembered)
{
    for (int s = 0; s < unit.nos && s <= 10; ++s) {
        Module* m = unit.VxbMod(s);
        if (!m || m->type != ModType::CommIf)
            continue;
        std::vector<int> ids; // the boxes remembered on this slot
        for (int b = 0; b < kBoxOrderIds; ++b)
            if (remembered[size_t(b)] != kNoBoxOrder && remembered[size_t(b)] >> 4 == s)
                ids.push_back(b);
        if (ids.size() > size_t(Module::kBoxPositions) || int(ids.size()) != CommIfView(*m).boxCount())
            continue;
        // Equal counts do not prove equal sets, so the IDs are compared both ways: each occupied
        // position must be remembered, and each remembered box must be present.
        bool all = true;
        for (int p = 0; p < Module::kBoxPositions; ++p)
            if (occupied(*m, p) && std::find(ids.begin(), ids.end(), CommIfView(*m).boxIdAt(p)) == ids.end())
                all = false;
        // Each remembered display position must be a real one and be used once.
        std::array<bool, 4> used{};
        for (int b : ids) {
            const int j = remembered[size_t(b)] & 15;
            if (positionOf(*m, b) < 0 || j >= Module::kBoxPositions || used[size_t(j)])
                all = false;
            else
                used[size_t(j)] = true;
        }
        if (!all)
            continue;
        // Display positions that no remembered box claims stay 255, which shownBoxPositions skips.
        m->bxodr.assign(Module::kBoxPositions, kEmpty);
        for (int b : ids) {
            m->bxodr[size_t(remembered[size_t(b)] & 15)] = uint8_t(positionOf(*m, b));
        }
    }
}

} // namespace cvm
