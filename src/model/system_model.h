#pragma once
// What the console owns of the model for the whole run: the live unit list and its index by unit ID,
// the list read from a file and the snapshot used while saving, the system records, the routing, GPI
// and group lists, and the current selection.

#include "model/routing_lists.h"
#include "model/system_info.h"
#include "model/vxb_list.h"

#include <QString>
#include <QVector>
#include <array>
#include <cstdint>

namespace cvm {

// Unit ID -> position in a unit list; kNoUnit for an ID the list does not hold.
using UnitIndex = std::array<uint8_t, 16>;
inline constexpr uint8_t kNoUnit = 255;

class SystemModel {
public:
    VxbList vxbs;      // the live system
    VxbList vxbs_tmp;  // a system read from a file or being compared
    VxbList vxbs_save; // the snapshot written while saving
    UnitIndex IdxOfUid;
    UnitIndex IdxOfUidtmp;
    SystemInfo sysParams;
    SystemInfo sysParams_tmp;
    Mrx72Ver mrx;

    RtList rtlst{kMaxRtNo};
    RtList rtlst_bk{kMaxRtNo};
    RtList gpilst{kGpiListSize};
    GrpList grplst;
    std::array<QString, kMaxRtNo> rnNmBup;
    // Bit (n - 1) % 32 of word (n - 1) / 32 is set while number n is free.
    std::array<int32_t, 8> AvailableLrn{};
    std::array<int32_t, 4> AvailableGpiNo{};
    int32_t AutoAssignNo = 0;

    // Selection; 255 = nothing selected.
    uint8_t seldUnit = 255;
    uint8_t seldSlot = 255;
    uint8_t seldBoxIdx = 255;
    uint8_t lvlUnit = 255;
    uint8_t lvlSlot = 255;
    uint8_t lvlCh = 255;

    SystemModel();

    // --- unit index -------------------------------------------------------------------------------
    // Rebuilds IdxOfUid from vxbs; an ID held twice keeps its first position.
    void RebuildIdxOfUid() { buildIdxOfUid(vxbs, IdxOfUid); }
    static void buildIdxOfUid(const VxbList& list, UnitIndex& index);
    static void CopyIdxOfUid(const UnitIndex& source, UnitIndex& target) { target = source; }
    // The live unit with that ID; nullptr when there is none (or the index is stale).
    VxbUnit* unitById(int id);
    const VxbUnit* unitById(int id) const;
    static VxbUnit* unitById(VxbList& list, const UnitIndex& index, int id);
    // Index of the box with that ID in the unit's list; 16 when there is none.
    static uint8_t IdxOfBox(const VxbUnit& unit, uint8_t boxId) { return unit.idxOfBox(boxId); }
    uint8_t IdxOfBox(int unitId, uint8_t boxId) const;

    // Firmware number of a live unit found by list position, or by ID when `listIdx` is 255; 0 when
    // there is no such unit.
    int32_t FirmwareVersion(int listIdx, int id) const;
    // Every live unit has at least firmware number v (true for an empty list).
    bool ChkAllUnitsVersionNew(int32_t v) const;
    bool isMrx72System() const { return mrx.SverMaj != 0; }
    // MADI channels in use: 128 at 48 kHz, 64 at 96 kHz.
    uint8_t NumOfMADI_Ch() const { return numOfMadiCh(sysParams.Fs); }
    static uint8_t numOfMadiCh(uint8_t fs) { return fs == 1 ? 64 : 128; }
    bool isFs96() const { return sysParams.Fs == 1; }

    // Channel rows of the routing list window for a live unit's slot; no routing for an absent one.
    int ChkInOutMod(int unitId, int slot, int order, int& ch, int& sub) const;

    // --- copies -----------------------------------------------------------------------------------
    // Same slot count, module types and channel counts (fresh modules) and boxes of the same types and
    // IDs (position and slot 255).
    static void CopyUnitConfig(const VxbUnit& source, VxbUnit& target);
    // Parameter values of every module and box, for two units of the same configuration; slots and
    // boxes the two do not share are left alone.
    static void CopyVxbUnit(const VxbUnit& source, VxbUnit& target);
    // One box's contents; `withPlacement` also copies the interface slot and position.
    static void CopyCcsBox(const CcsBox& source, CcsBox& target, bool withPlacement = true);
    // With `clear`, the target is rebuilt from the source's configuration first; then the values are
    // copied unit by unit (same positions).
    static void CopyVxbList(const VxbList& source, VxbList& target, bool clear);

    void InitSelectSet();
    // Every pending value of every unit, module and box takes its current value (edits not sent are
    // dropped, as when the console goes OFF-LINE).
    void resetPendingValues();

    // --- routing, GPI and group lists -----------------------------------------------------------------
    void ClearAvailableLrn() { AvailableLrn.fill(-1); }
    void ClearAvailableGpiNo() { AvailableGpiNo.fill(-1); }
    // Number n (1-based) in one of the two availability maps; out-of-range numbers are never free.
    template <size_t N> static bool isNoFree(const std::array<int32_t, N>& map, int n);
    template <size_t N> static void setNoUsed(std::array<int32_t, N>& map, int n);
    template <size_t N> static void setNoFree(std::array<int32_t, N>& map, int n);

    void CreateGrpList();
    void CopyRtNoName2Bup();
    bool RtNoNameChanged() const;
    void ClearAllRtNoName();
    // Clears the name of routing-list entry `index` (0-based); false when it was already "" (or the
    // index is outside the list).
    bool DelNameOfRtNo(int index);
    // Clears every name; returns the entries that had one, for the routing list window's grid.
    QVector<int> DelNameOfRtNoAll();
    void InitTempGrpmemNum(std::array<uint8_t, kMaxGroups>& counts) const;
    uint8_t GetDefaultMonGrp() const;
};

template <size_t N> bool SystemModel::isNoFree(const std::array<int32_t, N>& map, int n)
{
    if (n < 1 || n > static_cast<int>(N * 32))
        return false;
    const auto bit = static_cast<uint32_t>(n - 1);
    return (static_cast<uint32_t>(map[bit / 32]) >> (bit % 32)) & 1u;
}

template <size_t N> void SystemModel::setNoUsed(std::array<int32_t, N>& map, int n)
{
    if (n < 1 || n > static_cast<int>(N * 32))
        return;
    const auto bit = static_cast<uint32_t>(n - 1);
    map[bit / 32] = static_cast<int32_t>(static_cast<uint32_t>(map[bit / 32]) & ~(1u << (bit % 32)));
}

template <size_t N> void SystemModel::setNoFree(std::array<int32_t, N>& map, int n)
{
    if (n < 1 || n > static_cast<int>(N * 32))
        return;
    const auto bit = static_cast<uint32_t>(n - 1);
    map[bit / 32] = static_cast<int32_t>(static_cast<uint32_t>(map[bit / 32]) | (1u << (bit % 32)));
}

} // namespace cvm
