/*
 * Looks up and edits the numbered lists: routings and GPI entries through RtList, groups and their
 * members through GrpList. Lookups return pointers into the vectors, so adding or removing entries
 * can leave an earlier pointer invalid. An index or number outside a list gives nullptr, and the
 * member functions turn that into a return code or a zero. Group members stay packed at the front
 * of a fixed array, with numOfmem marking the end of the valid part.
 */
#include "model/routing_lists.h"

#include "model/const_data.h"

#include <algorithm>

namespace cvm {

bool Routing::RemoveDsn(const DsnCh& d)
{
    // AddDsn does not check for duplicates, so an equal second entry survives this call.
    auto it = std::find(dsns.begin(), dsns.end(), d);
    if (it == dsns.end())
        return false;
    dsns.erase(it);
    return true;
}

Routing* RtList::at(int idx)
{
    if (idx < 0 || static_cast<size_t>(idx) >= rtgs.size())
        return nullptr;
    return &rtgs[static_cast<size_t>(idx)];
}

const Routing* RtList::at(int idx) const
{
    return const_cast<RtList*>(this)->at(idx);
}

void RtList::clearConnections()
{
    for (Routing& r : rtgs) {
        r.ClearSrc();
        r.ClearDsn();
    }
}

int gpiListIndex(int32_t gpiNo)
{
    if (gpiNo >= 1 && gpiNo <= kMaxGpiNo)
        return gpiNo - 1;
    if (gpiNo == 255)
        return kFaultyGpiEntry;
    // RtList::at turns this -1 into nullptr, so the result can be passed on unchecked.
    return -1;
}

uint8_t encodeBoxMemberCh(uint8_t boxType, uint8_t ch)
{
    if (boxType != BoxType::Commentary && boxType != BoxType::Remote)
        return ch;
    // Microphone 1 becomes 201 and intercom channel 5 becomes 3; decodeBoxMemberCh reverses both.
    return ch < 2 ? static_cast<uint8_t>(ch + 200) : static_cast<uint8_t>(ch - 2);
}

uint8_t decodeBoxMemberCh(uint8_t boxType, uint8_t encoded)
{
    if (boxType != BoxType::Commentary && boxType != BoxType::Remote)
        return encoded;
    if (encoded >= 200)
        return static_cast<uint8_t>(encoded - 200);
    return static_cast<uint8_t>(encoded + 2);
}

const GrpMem* RtGroup::Member(int i) const
{
    if (i < 0 || i >= numOfmem || i >= kMaxGroupMembers)
        return nullptr;
    return &grpmem[static_cast<size_t>(i)];
}

bool GrpList::Remove(const RtGroup* g)
{
    for (auto it = grps.begin(); it != grps.end(); ++it) {
        // Compares addresses, not contents: g must point into grps, and a copy of a group is never
        // found.
        if (&*it == g) {
            grps.erase(it);
            return true;
        }
    }
    return false;
}

bool GrpList::Remove(uint8_t grpno)
{
    auto it = std::find_if(grps.begin(), grps.end(), [grpno](const RtGroup& g) { return g.grpno == grpno; });
    if (it == grps.end())
        return false;
    grps.erase(it);
    return true;
}

RtGroup* GrpList::group(int g)
{
    if (g < 1 || static_cast<size_t>(g) > grps.size())
        return nullptr;
    return &grps[static_cast<size_t>(g - 1)];
}

const RtGroup* GrpList::group(int g) const
{
    return const_cast<GrpList*>(this)->group(g);
}

int32_t GrpList::AddGrpMember(int grp, uint8_t uid, uint8_t slot, uint8_t ch, int32_t rtno)
{
    if (grp == 0)
        return -2;
    // A negative group number passes this limit but is refused by group(), so it also ends in -3.
    RtGroup* g = grp <= kMaxGroups ? group(grp) : nullptr;
    if (!g)
        return -3;
    if (g->numOfmem >= kMaxGroupMembers)
        return -1;
    g->grpmem[g->numOfmem] = GrpMem{uid, slot, ch, rtno};
    ++g->numOfmem;
    return 1;
}

int32_t GrpList::DelGrpMember(int grp, uint8_t uid, uint8_t slot, uint8_t ch)
{
    RtGroup* g = group(grp);
    if (!g)
        return -2;
    const int n = std::min<int>(g->numOfmem, kMaxGroupMembers);
    int found = -1;
    for (int i = 0; i < n; ++i) {
        const GrpMem& m = g->grpmem[static_cast<size_t>(i)];
        // The routing number is not part of the match.
        if (m.uid == uid && m.slot == slot && m.ch == ch) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return -2;
    // With four members and a match at 1, members 2 and 3 move to 1 and 2, entry 3 is reset and
    // the count becomes 3.
    for (int i = found; i + 1 < n; ++i)
        g->grpmem[static_cast<size_t>(i)] = g->grpmem[static_cast<size_t>(i + 1)];
    g->grpmem[static_cast<size_t>(n - 1)] = GrpMem{};
    g->numOfmem = static_cast<uint8_t>(n - 1);
    return 1;
}

void GrpList::GrpMemberNumZero(int grp)
{
    // The old entries stay in the array, but Member() no longer returns them and AddGrpMember
    // overwrites them from the front.
    if (RtGroup* g = group(grp))
        g->numOfmem = 0;
}

uint8_t GrpList::NumOfMemberOfTheGroup(int grp) const
{
    const RtGroup* g = group(grp);
    return g ? g->numOfmem : 0;
}

} // namespace cvm
