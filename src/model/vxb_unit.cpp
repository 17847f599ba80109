/*
 * Manages the modules and boxes of one unit. Modules sit in an array indexed by slot, which SetNos
 * must size before InitUnitConfig can fill an entry; boxes sit in an unordered list searched by
 * ID. Lookups answer out-of-range requests with nullptr or a sentinel, so callers can chain them
 * without checking each index.
 */
#include "model/vxb_unit.h"

#include "model/const_data.h"

#include <algorithm>

namespace cvm {

VxbUnit::VxbUnit(const QString& type_, uint8_t id_) : type(type_), id(id_) {}

uint8_t VxbUnit::slotsForType(const QString& type)
{
    if (type == QLatin1String("VXB-16"))
        return 6;
    if (type == QLatin1String("VXB-64"))
        return 11;
    return 0;
}

bool VxbUnit::SetNos(int count)
{
    if (count < 0 || count > kMaxSlots)
        return false;
    nos = static_cast<uint8_t>(count);
    // Every existing module is destroyed here, even when the count stays the same, so pointers
    // from VxbMod end with this call.
    module.assign(static_cast<size_t>(count), std::nullopt);
    return true;
}

bool VxbUnit::InitUnitConfig(int slot, uint8_t type_, uint8_t chnum)
{
    if (slot < 0 || static_cast<size_t>(slot) >= module.size() || chnum > kMaxModuleChannels)
        return false;
    // emplace destroys the module already in the slot before building the new one, so none of its
    // settings carry over.
    module[static_cast<size_t>(slot)].emplace(type_, chnum);
    return true;
}

Module* VxbUnit::VxbMod(int slot)
{
    if (slot < 0 || static_cast<size_t>(slot) >= module.size())
        return nullptr;
    auto& m = module[static_cast<size_t>(slot)];
    return m ? &*m : nullptr;
}

const Module* VxbUnit::VxbMod(int slot) const
{
    return const_cast<VxbUnit*>(this)->VxbMod(slot);
}

uint8_t VxbUnit::modType(int slot) const
{
    const Module* m = VxbMod(slot);
    return m ? m->type : ModType::None;
}

CcsBox* VxbUnit::Add(const CcsBox& box)
{
    // Only the count and the ID range are checked; a second box with the same ID is accepted, and
    // idxOfBox then finds the earlier one.
    if (boxes.size() >= kMaxBoxesPerUnit || box.id >= kMaxBoxesPerUnit)
        return nullptr;
    boxes.push_back(box);
    return &boxes.back();
}

CcsBox* VxbUnit::Add(uint8_t type_, uint8_t id_, uint8_t slot, uint8_t pos)
{
    return Add(CcsBox(type_, id_, slot, pos));
}

bool VxbUnit::Remove(const CcsBox* box)
{
    for (auto it = boxes.begin(); it != boxes.end(); ++it) {
        if (&*it == box) {
            boxes.erase(it);
            return true;
        }
    }
    return false;
}

bool VxbUnit::Remove(uint8_t type_, uint8_t id_)
{
    auto it = std::find_if(boxes.begin(), boxes.end(), [&](const CcsBox& b) { return b.type == type_ && b.id == id_; });
    if (it == boxes.end())
        return false;
    boxes.erase(it);
    return true;
}

void VxbUnit::Clear()
{
    boxes.clear();
}

CcsBox* VxbUnit::box(int idx)
{
    if (idx < 0 || static_cast<size_t>(idx) >= boxes.size())
        return nullptr;
    return &boxes[static_cast<size_t>(idx)];
}

const CcsBox* VxbUnit::box(int idx) const
{
    return const_cast<VxbUnit*>(this)->box(idx);
}

uint8_t VxbUnit::idxOfBox(uint8_t boxId) const
{
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].id == boxId)
            return static_cast<uint8_t>(i);
    }
    // One past the highest index a full list can have, so box() answers nullptr for it.
    return kMaxBoxesPerUnit;
}

} // namespace cvm
