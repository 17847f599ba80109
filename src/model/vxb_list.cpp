/*
 * Keeps units by value in one vector, capped at kMaxUnits, and hands out pointers into it. Insert
 * places a unit by ID while the Add overloads append, so the list is in ID order only if its
 * callers keep it so.
 */
#include "model/vxb_list.h"

#include "model/const_data.h"

#include <algorithm>

namespace cvm {

VxbUnit* VxbList::Insert(const QString& type, uint8_t id)
{
    if (units.size() >= kMaxUnits)
        return nullptr;
    // A unit with an equal ID stays in front: inserting 3 into 1, 3, 5 puts the new one before 5.
    auto it = std::find_if(units.begin(), units.end(), [id](const VxbUnit& u) { return u.id > id; });
    return &*units.insert(it, VxbUnit(type, id));
}

VxbUnit* VxbList::Add()
{
    return Add(VxbUnit());
}

VxbUnit* VxbList::Add(const VxbUnit& unit)
{
    if (units.size() >= kMaxUnits)
        return nullptr;
    units.push_back(unit);
    return &units.back();
}

VxbUnit* VxbList::Add(const QString& type, uint8_t id)
{
    return Add(VxbUnit(type, id));
}

bool VxbList::Remove(const VxbUnit* unit)
{
    for (auto it = units.begin(); it != units.end(); ++it) {
        // Compares addresses, not contents, so a pointer to a copy of a unit removes nothing.
        if (&*it == unit) {
            units.erase(it);
            return true;
        }
    }
    return false;
}

bool VxbList::Remove(const QString& type, uint8_t id)
{
    auto it = std::find_if(units.begin(), units.end(), [&](const VxbUnit& u) { return u.type == type && u.id == id; });
    if (it == units.end())
        return false;
    units.erase(it);
    return true;
}

VxbUnit* VxbList::unitAt(int idx)
{
    if (idx < 0 || static_cast<size_t>(idx) >= units.size())
        return nullptr;
    return &units[static_cast<size_t>(idx)];
}

const VxbUnit* VxbList::unitAt(int idx) const
{
    return const_cast<VxbList*>(this)->unitAt(idx);
}

} // namespace cvm
