#pragma once
// Group routing: the group list rebuilt from the channels' group numbers, one channel's group change
// (by the unit with older firmware, by the console itself with 3.30 and newer), the party line that
// gives every member its own number and every intercom member the others' numbers on its listen
// inputs, the two-phase buffer that makes an apply first remove and then add members, the member-count
// check, members without a number, and deleting all group numbers.

#include "model/routing_lists.h"
#include "routing/routing_choices.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace cvm {

class RoutingNumbers;
class VxbList;
struct RtChannel;

using GroupCounts = std::array<uint8_t, kMaxGroups>;

// Pending group numbers held between the two phases of an apply: [unit index][slot 0..10 or 11 + box
// index][channel]. Out-of-range positions read 0 and are never written.
class GroupChangeBuffer {
public:
    static constexpr int kPositions = 27;
    static constexpr int kChannels = 128;
    uint8_t get(int unitIdx, int pos, int ch) const;
    void set(int unitIdx, int pos, int ch, uint8_t g);

private:
    static int index(int unitIdx, int pos, int ch);
    std::vector<uint8_t> data_ = std::vector<uint8_t>(size_t(16 * kPositions * kChannels), 0);
};

class GroupRouting {
public:
    explicit GroupRouting(RoutingNumbers& numbers);

    // 1; 0 with `position` for a number outside 0..256 on an input; a failed re-read's error.
    int32_t RestructRtGrpUserList(GroupListRebuild how, int32_t& position);

    // One channel's pending group number (module channel or box channel, `slotOrBox` 20 + box ID).
    int32_t SetGrpRoutingCh(int unitId, int slotOrBox, int ch, GroupCounts& counts, std::vector<bool>& changed,
                            bool del, bool& needsExecute, bool loading);
    int32_t SetGrpRoutingMod(int unitId, int slot, std::vector<bool>& changed, GroupCounts& counts, bool loading);
    int32_t SetGrpRoutingBox(int unitId, int boxIdx, std::vector<bool>& changed, GroupCounts& counts, bool loading);
    // `flags`: 2 update current values at once while sending, 1 re-read everything after a change.
    int32_t ApplyGrpRoutingChgMod(int unitId, int slot, bool& changed, int flags, GroupCounts& counts, bool loading);
    int32_t ApplyGrpRoutingChgBox(int unitId, int boxIdx, bool& changed, int flags, GroupCounts& counts, bool loading);

    // The console-driven change. 1 done, 0 refused (the new group is full; nothing changed), else the
    // link's error.
    int32_t cmdSetRtGrpOneByOne(int unitId, int slotOrBox, int ch, int newGrp, int oldGrp, bool& needsExecute,
                                bool loading);
    // `member`: the new member's index, or 255 for every member.
    int32_t AssignRtNo2GrpMember(int grp, int member, bool& needsExecute);
    int32_t ChgAllOtherGrpMemsRcvRtNo(int unitId, int slotOrBox, int ch, int32_t newNo, int32_t oldNo);
    int32_t ChgRcvRtNoOfAGrpMem(const GrpMem& member, int32_t newNo, int32_t oldNo);

    // Phase 1 buffers changing pending groups and zeroes them, phase 0 restores them, phase 2 zeroes
    // current and pending groups. `unitId` / `slotOrBox` 255: every unit / every module and box.
    void SeparateGrpT_Chg2DelAdd(GroupChangeBuffer& buf, int phase, int unitId, int slotOrBox);
    void SetBakGrpT(GroupChangeBuffer& buf, int unitId, int slotOrBox);
    // 1, -1 a group would exceed 9 members, -2 a pending group above 12 (set back).
    int32_t ChkGrpMemCountAftRouted(int unitId, int slotOrBox);

    // Members that have no routing number: the warning text ("" for none). With `del` they are removed.
    QString DtctDelGrpNoHasNoRtNo(bool del, bool& oldFirmware);
    int32_t CmdDelOnlyAllGrpNos();

    QString strGrpLst4Tip(int grp) const;
    // Bits k - 1 for the listen inputs k of an intercom port (module) or intercom channel j + 2 (box)
    // that carry the own number of another member of the port's group; 0 when it is in no group.
    uint8_t GetSeldModGrpMemList(int unitId, int slot, int port) const;
    uint8_t GetSeldBoxGrpMemList(int unitId, int boxIdx, int j) const;
    // The same for the module or box selected in the model.
    uint8_t GetSeldModGrpMemList(int port) const;
    uint8_t GetSeldBoxGrpMemList(int j) const;
    bool GetGrpChStrings(int grp, int member, QString& unit, QString& slot, QString& ch, QString& name) const;

    bool UpdtRtNoImmed = false;

private:
    int32_t applyGroupChange(int flags, bool& changed, const std::function<int32_t(std::vector<bool>&)>& setGroups);
    // Every group-carrying input of the targeted units and slots or boxes.
    template <class F> void forEachGroupInput(int unitId, int slotOrBox, F&& f);
    bool consoleDrivesGroups(int unitId) const;
    int32_t sendOwnNumber(const RtChannel& rc, int k, int32_t number, int32_t oldNumber, uint8_t option);
    QString memberChText(const RtChannel& rc) const;
    uint8_t listenInputsOfGroup(const RtChannel& rc) const;

    RoutingNumbers& rn_;
};

} // namespace cvm
