#include "model/box_addressing.h"

#include "model/checked.h"
#include "model/const_data.h"
#include "model/vxb_unit.h"

namespace cvm {

namespace {

void addressSmallBox(CcsBox& box, const VirtualSlotArray& x)
{
    const int p = box.bcch;
    if (box.type == BoxType::Audio44) {
        for (int i = 0; i < 8; ++i) {
            box.vslt[static_cast<size_t>(i)] = x[static_cast<size_t>(i / 4)];
            box.vch[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 4 + 2 * p);
        }
        return;
    }
    // Commentary and remote boxes: two microphone channels, then two entries per intercom channel.
    for (int i = 0; i < 2; ++i) {
        box.vslt[static_cast<size_t>(i)] = x[0];
        box.vch[static_cast<size_t>(i)] = static_cast<uint8_t>(i + 2 * p);
    }
    const int m = box.type == BoxType::Commentary ? 4 : 8;
    for (int i = 0; i < m; ++i) {
        // A remote box at the last position would need virtual slots 9 and 10, which an interface does
        // not have: those channels stay unaddressed rather than taking a neighbouring byte.
        const int xi = 2 * p + i / 2 + 1;
        if (!inRange(x, xi))
            continue;
        box.vslt[static_cast<size_t>(i + 2)] = x[static_cast<size_t>(xi)];
        box.vch[static_cast<size_t>(i + 2)] = static_cast<uint8_t>(i % 2);
    }
}

} // namespace

int AddCommIfBoxes(VxbUnit& unit, uint8_t slot, uint8_t boxType, const BoxIdArray& boxIds,
                   const VirtualSlotArray& vslots)
{
    int added = 0;
    for (size_t p = 0; p < boxIds.size(); ++p) {
        if (boxIds[p] == kUnset)
            continue;
        CcsBox* box = unit.Add(boxType, boxIds[p], slot, static_cast<uint8_t>(p));
        if (!box)
            continue;
        ++added;
        if (boxType == BoxType::Commentary || boxType == BoxType::Remote || boxType == BoxType::Audio44)
            addressSmallBox(*box, vslots);
    }
    return added;
}

void ApplyBoxChNums(VxbUnit& unit, uint8_t slot, const VirtualSlotArray& vslots, const BoxChCountArray& counts)
{
    int j = 0; // the j-th box of this interface
    for (CcsBox& box : unit.boxes) {
        if (box.comm_slt != slot)
            continue;
        box.chnum = valueAt(counts, box.bcch, uint8_t{0});
        if (box.type == BoxType::Audio8) {
            // At most two 8-channel boxes share an interface; a further one has no count byte to tell
            // its direction and stays unaddressed.
            const int ci = 2 * j;
            if (inRange(counts, ci)) {
                const uint8_t v = counts[static_cast<size_t>(ci)] == 8 ? vslots[0] : vslots[1];
                for (size_t i = 0; i < 8; ++i) {
                    box.vslt[i] = v;
                    box.vch[i] = static_cast<uint8_t>(i);
                }
            }
        }
        ++j;
    }
}

int AttachCommIfBoxes(VxbUnit& unit, uint8_t slot, uint8_t boxType, const BoxIdArray& boxIds,
                      const VirtualSlotArray& vslots, const BoxChCountArray& counts)
{
    const int added = AddCommIfBoxes(unit, slot, boxType, boxIds, vslots);
    ApplyBoxChNums(unit, slot, vslots, counts);
    return added;
}

} // namespace cvm
