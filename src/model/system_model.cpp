/*
 * Keeps the live unit list reachable by unit ID, copies configurations and values between unit
 * lists, and maintains routing names and group counts. Most values exist twice, as a current one
 * and a pending one whose field name ends in T; resetPendingValues makes the pending ones equal to
 * the current ones. Lookups by ID go through an index that must be rebuilt after units are added,
 * removed or moved. List copies run from list to unit to module and box, and pair the elements by
 * position, not by ID.
 */
#include "model/system_model.h"

#include "model/channel_rows.h"
#include "model/const_data.h"
#include "model/module_views.h"

#include <algorithm>

namespace cvm {

namespace {

// Copies the common prefix: the two arrays are sized alike when the configurations agree, and a
// mismatch must not write past the target's end.
template <class S, class T> void copyPrefix(const S& source, T& target)
{
    // The sizes are compared as signed 64-bit values, so containers with different size types can
    // be mixed.
    const auto n =
        std::min<long long>(static_cast<long long>(std::size(source)), static_cast<long long>(std::size(target)));
    for (long long i = 0; i < n; ++i)
        target[static_cast<typename T::size_type>(i)] = source[static_cast<typename S::size_type>(i)];
}

void copyModuleValues(const Module& s, Module& t)
{
    // A target of another type or channel count is replaced by a fresh module first, because
    // copyPrefix never resizes: without this, channels beyond the old size would be dropped.
    if (t.type != s.type || t.chnum != s.chnum)
        t = Module(s.type, s.chnum);
    copyPackedBytes(s, t);
    copyPrefix(s.intcmGain, t.intcmGain);
    copyPrefix(s.intcmGainT, t.intcmGainT);
    copyPrefix(s.intcmRtno, t.intcmRtno);
    copyPrefix(s.intcmRtno, t.intcmRtnoT);
    copyPrefix(s.grp_exslt_dir, t.grp_exslt_dir);
    copyPrefix(s.grp_exslt_dirT, t.grp_exslt_dirT);
    copyPrefix(s.name, t.name);
    copyPrefix(s.nameT, t.nameT);
    copyPrefix(s.rtno, t.rtno);
    copyPrefix(s.rtnoT, t.rtnoT);
    // Every gain: a Mic In module may have more than four channels.
    copyPrefix(s.gain_bxi, t.gain_bxi);
    copyPrefix(s.gain_bxiT, t.gain_bxiT);
}

} // namespace

// Values flow only from current to pending, so this discards edits and never changes what the
// units are recorded as having.
void SystemModel::resetPendingValues()
{
    for (VxbUnit& u : vxbs.units) {
        u.nameT = u.name;
        for (int s = 0; s < u.nos; ++s) {
            Module* m = u.VxbMod(s);
            if (!m)
                continue;
            m->nameT = m->name;
            m->grp_exslt_dirT = m->grp_exslt_dir;
            m->rtnoT = m->rtno;
            m->ptm_emp_pow_bxtT = m->ptm_emp_pow_bxt;
            m->pad_src_trm_nobT = m->pad_src_trm_nob;
            m->lmt_err_typT = m->lmt_err_typ_rmt;
            m->gain_bxiT = m->gain_bxi;
            m->intcmRtnoT = m->intcmRtno;
            m->intcmGainT = m->intcmGain;
        }
        for (CcsBox& b : u.boxes) {
            b.nameT = b.name;
            b.grpT = b.grp;
            b.rtnoT = b.rtno;
            b.gainT = b.gain;
            b.intcmRtnoT = b.intcmRtno;
            b.intcmGainT = b.intcmGain;
        }
    }
}

SystemModel::SystemModel()
{
    // UnitIndex has no default values, so both maps are filled here; until an index is built,
    // every ID counts as absent.
    IdxOfUid.fill(kNoUnit);
    IdxOfUidtmp.fill(kNoUnit);
    // Filling the words with -1 sets all their bits, which marks every number as free.
    ClearAvailableLrn();
    ClearAvailableGpiNo();
    CreateGrpList();
}

void SystemModel::buildIdxOfUid(const VxbList& list, UnitIndex& index)
{
    index.fill(kNoUnit);
    for (size_t i = 0; i < list.units.size(); ++i) {
        const uint8_t id = list.units[i].id;
        // IDs of 16 and above do not fit the index and are skipped. Units with the IDs 3, 5, 3
        // give index[3] = 0 and index[5] = 1; the third unit can then be reached by position only.
        if (id < index.size() && index[id] == kNoUnit)
            index[id] = static_cast<uint8_t>(i);
    }
}

VxbUnit* SystemModel::unitById(VxbList& list, const UnitIndex& index, int id)
{
    // The range check has to come before the array access, since IDs can arrive here as any int.
    if (id < 0 || static_cast<size_t>(id) >= index.size())
        return nullptr;
    VxbUnit* u = list.unitAt(index[static_cast<size_t>(id)]);
    // A stale index must not hand out another unit.
    return u && u->id == id ? u : nullptr;
}

VxbUnit* SystemModel::unitById(int id)
{
    return unitById(vxbs, IdxOfUid, id);
}

const VxbUnit* SystemModel::unitById(int id) const
{
    return const_cast<SystemModel*>(this)->unitById(id);
}

uint8_t SystemModel::IdxOfBox(int unitId, uint8_t boxId) const
{
    const VxbUnit* u = unitById(unitId);
    // A missing unit gives the same result as a missing box, so callers need a single test.
    return u ? u->idxOfBox(boxId) : kMaxBoxesPerUnit;
}

int32_t SystemModel::FirmwareVersion(int listIdx, int id) const
{
    const VxbUnit* u = listIdx == 255 ? unitById(id) : vxbs.unitAt(listIdx);
    return u ? u->firmwareNumber() : 0;
}

bool SystemModel::ChkAllUnitsVersionNew(int32_t v) const
{
    return std::all_of(vxbs.units.begin(), vxbs.units.end(), [v](const VxbUnit& u) { return u.firmwareNumber() >= v; });
}

int SystemModel::ChkInOutMod(int unitId, int slot, int order, int& ch, int& sub) const
{
    const VxbUnit* u = unitById(unitId);
    const Module* m = u ? u->VxbMod(slot) : nullptr;
    if (!m) {
        // Both outputs are set even without a module, so the caller does not read leftovers from
        // an earlier row.
        ch = 0;
        sub = 0;
        return RowDir::None;
    }
    return cvm::ChkInOutMod(*m, isFs96(), order, ch, sub);
}

void SystemModel::CopyUnitConfig(const VxbUnit& source, VxbUnit& target)
{
    // The slot count is set first because the loop below runs over the target's slots.
    target.SetNos(source.nos);
    for (int slot = 0; slot < target.nos; ++slot) {
        if (const Module* m = source.VxbMod(slot))
            target.InitUnitConfig(slot, m->type, m->chnum);
    }
    target.Clear();
    for (const CcsBox& b : source.boxes)
        target.Add(b.type, b.id, kUnset, kUnset);
}

// Copies current and pending values separately, so unsent edits in the source box carry over. Type
// and ID are not assigned here: the target box must already have been created with them, as
// CopyUnitConfig does.
void SystemModel::CopyCcsBox(const CcsBox& s, CcsBox& t, bool withPlacement)
{
    if (withPlacement) {
        t.bcch = s.bcch;
        t.comm_slt = s.comm_slt;
    }
    t.chnum = s.chnum;
    BoxMicView(t).copyFrom(s);
    t.rev = s.rev;
    t.nofdr = s.nofdr;
    t.intcmRtno = s.intcmRtno;
    t.intcmRtnoT = s.intcmRtnoT;
    t.intcmGain = s.intcmGain;
    t.intcmGainT = s.intcmGainT;
    t.name = s.name;
    t.nameT = s.nameT;
    t.grp = s.grp;
    t.grpT = s.grpT;
    t.rtno = s.rtno;
    t.rtnoT = s.rtnoT;
    t.gain = s.gain;
    t.gainT = s.gainT;
}

// Slots are matched by number and boxes by their place in the list. A slot that is empty on either
// side is skipped, so this never adds or removes a module or a box.
void SystemModel::CopyVxbUnit(const VxbUnit& source, VxbUnit& target)
{
    target.name = source.name;
    target.nameT = source.name;
    const size_t slots = std::min(source.module.size(), target.module.size());
    for (size_t i = 0; i < slots; ++i) {
        const Module* s = source.VxbMod(static_cast<int>(i));
        Module* t = target.VxbMod(static_cast<int>(i));
        if (s && t)
            copyModuleValues(*s, *t);
    }
    const size_t boxes = std::min(source.boxes.size(), target.boxes.size());
    for (size_t i = 0; i < boxes; ++i)
        CopyCcsBox(source.boxes[i], target.boxes[i]);
}

void SystemModel::CopyVxbList(const VxbList& source, VxbList& target, bool clear)
{
    if (clear) {
        // The configuration must be in place before the values, as CopyVxbUnit fills only modules
        // and boxes that already exist.
        target.Clear();
        for (const VxbUnit& s : source.units) {
            if (VxbUnit* t = target.Add(s.type, s.id))
                CopyUnitConfig(s, *t);
        }
    }
    // Without `clear` the lists may differ in length; surplus units on either side are left
    // untouched.
    const size_t n = std::min(source.units.size(), target.units.size());
    for (size_t i = 0; i < n; ++i)
        CopyVxbUnit(source.units[i], target.units[i]);
}

void SystemModel::InitSelectSet()
{
    seldUnit = seldSlot = seldBoxIdx = 255;
    lvlUnit = lvlSlot = lvlCh = 255;
}

void SystemModel::CreateGrpList()
{
    // A list that already has entries is kept with its members, so calling this again does no
    // harm.
    if (!grplst.grps.empty())
        return;
    // Adding in ascending order puts group g at position g - 1, which is where GrpList::group
    // looks for it.
    for (int g = 1; g <= kMaxGroups; ++g)
        grplst.Add(static_cast<uint8_t>(g));
}

void SystemModel::CopyRtNoName2Bup()
{
    for (int i = 0; i < kMaxRtNo; ++i) {
        const Routing* r = rtlst.at(i);
        rnNmBup[static_cast<size_t>(i)] = r ? r->name : QString();
    }
}

bool SystemModel::RtNoNameChanged() const
{
    for (int i = 0; i < kMaxRtNo; ++i) {
        const Routing* r = rtlst.at(i);
        // An entry outside the list counts as an empty name, just as in CopyRtNoName2Bup; the two
        // must agree or a missing entry would show up as a change.
        if ((r ? r->name : QString()) != rnNmBup[static_cast<size_t>(i)])
            return true;
    }
    return false;
}

void SystemModel::ClearAllRtNoName()
{
    for (Routing& r : rtlst.rtgs)
        r.name.clear();
}

bool SystemModel::DelNameOfRtNo(int index)
{
    Routing* r = rtlst.at(index);
    if (!r || r->name.isEmpty())
        return false;
    r->name.clear();
    return true;
}

QVector<int> SystemModel::DelNameOfRtNoAll()
{
    QVector<int> cleared;
    for (int i = 0; i < static_cast<int>(rtlst.rtgs.size()); ++i) {
        // The returned indexes are 0-based: a name cleared from routing number 5 is reported as 4.
        if (DelNameOfRtNo(i))
            cleared.append(i);
    }
    return cleared;
}

void SystemModel::InitTempGrpmemNum(std::array<uint8_t, kMaxGroups>& counts) const
{
    for (int g = 1; g <= kMaxGroups; ++g)
        counts[static_cast<size_t>(g - 1)] = grplst.NumOfMemberOfTheGroup(g);
}

uint8_t SystemModel::GetDefaultMonGrp() const
{
    // The lowest group that has members wins: with members in groups 3 and 7 the result is 3. When
    // all are empty, the result is group 1.
    for (int g = 1; g <= kMaxGroups; ++g) {
        if (grplst.NumOfMemberOfTheGroup(g) > 0)
            return static_cast<uint8_t>(g);
    }
    return 1;
}

} // namespace cvm
