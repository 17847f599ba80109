/*
 * Applies the pending group numbers of module and box inputs and rebuilds the model's group list
 * from the current ones. An apply runs through applyGroupChange into the module or box setter,
 * which hands one input after another to SetGrpRoutingCh; that sends only where pending and
 * current differ, through the console's own logic or over the link. The caller's GroupCounts goes
 * along and is adjusted as changes succeed, so later inputs see the places already taken. To free
 * places before filling them, SeparateGrpT_Chg2DelAdd runs with phase 1 before a first apply and
 * with phase 0 before a second.
 */
#include "routing/group_routing.h"
#include "base/log_line.h"
#include "base/status_texts.h"

#include "base/message_tables.h"
#include "base/ui_port.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "model/type_text.h"
#include "monitor/console_state.h"
#include "routing/routing_channel.h"
#include "routing/routing_numbers.h"
#include "routing/routing_text.h"

#include <algorithm>

namespace cvm {

// Flattens the three indices: unit 1, position 2, channel 3 gives (1 * 27 + 2) * 128 + 3 = 3715.
// Each index is checked on its own, because channel 128 would otherwise land on channel 0 of the
// next position.
int GroupChangeBuffer::index(int unitIdx, int pos, int ch)
{
    if (unitIdx < 0 || unitIdx >= 16 || pos < 0 || pos >= kPositions || ch < 0 || ch >= kChannels)
        return -1;
    return (unitIdx * kPositions + pos) * kChannels + ch;
}

uint8_t GroupChangeBuffer::get(int unitIdx, int pos, int ch) const
{
    const int i = index(unitIdx, pos, ch);
    return i < 0 ? 0 : data_[size_t(i)];
}

void GroupChangeBuffer::set(int unitIdx, int pos, int ch, uint8_t g)
{
    if (const int i = index(unitIdx, pos, ch); i >= 0)
        data_[size_t(i)] = g;
}

GroupRouting::GroupRouting(RoutingNumbers& numbers) : rn_(numbers) {}

// Offline counts as console-driven whatever the firmware; online, both the connected unit and the
// addressed one must have the new firmware.
bool GroupRouting::consoleDrivesGroups(int unitId) const
{
    return rn_.offLine() || (rn_.connectedFwNew() && rn_.unitFwNew(unitId));
}

// Calls f with the channel, the unit's index (not its ID) and the position used by
// GroupChangeBuffer; 255 in either argument matches everything.
template <class F> void GroupRouting::forEachGroupInput(int unitId, int slotOrBox, F&& f)
{
    SystemModel& model = rn_.model();
    for (size_t ui = 0; ui < model.vxbs.units.size(); ++ui) {
        VxbUnit& u = model.vxbs.units[ui];
        if (unitId != 255 && u.id != unitId)
            continue;
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m || (slotOrBox != 255 && slotOrBox != s))
                continue;
            for (int c = 0; c < moduleInputCount(*m, model.isFs96()); ++c) {
                RtChannel rc = findRtChannel(model, u.id, s, c);
                if (rc.valid() && rc.group(false) && rc.group(true))
                    f(rc, int(ui), s);
            }
        }
        for (int bi = 0; bi < u.bNum(); ++bi) {
            const CcsBox& b = u.boxes[size_t(bi)];
            if (slotOrBox != 255 && slotOrBox != kBoxSlotBase + b.id)
                continue;
            // Channels 0 and 1 of a Remote box take no part in group changes, so its walk starts
            // at the first intercom channel.
            for (int c = b.type == BoxType::Remote ? 2 : 0; c < CcsBox::kChannels; ++c) {
                if (!isBoxInputCh(b, c))
                    continue;
                RtChannel rc = findRtChannel(model, u.id, kBoxSlotBase + b.id, c);
                // Boxes follow the slots 0 to 10 by index, so the third box is position 13
                // whatever its ID.
                if (rc.valid() && rc.group(false))
                    f(rc, int(ui), 11 + bi);
            }
        }
    }
}

// Empties the groups and the used-number map, then fills both from the current values of every
// input. The clearing comes first, so a failed re-read leaves them empty and a number out of range
// leaves them filled only up to that input.
int32_t GroupRouting::RestructRtGrpUserList(GroupListRebuild how, int32_t& position)
{
    SystemModel& model = rn_.model();
    position = 0;
    // A list shorter than kMaxGroups is created even without being asked for, as the loop below
    // addresses every group from 1 to kMaxGroups.
    if (how.create || model.grplst.grps.size() < size_t(kMaxGroups))
        model.CreateGrpList();
    for (int g = 1; g <= kMaxGroups; ++g)
        model.grplst.GrpMemberNumZero(g);
    model.ClearAvailableLrn();
    if (how.reread) {
        if (const int r = rn_.RdAllRtNoAndGrp(RtNoReadAll{}); r != 1)
            return r;
    }
    const bool fs96 = model.isFs96();
    for (size_t ui = 0; ui < model.vxbs.units.size(); ++ui) {
        VxbUnit& u = model.vxbs.units[ui];
        auto take = [&](const RtChannel& rc, int slot) -> bool {
            const int32_t* own = rc.own(false);
            const int32_t n = own ? *own : 0;
            // Checked before the number is marked as used or stored with a member, so neither sees
            // a value outside 0 to kMaxRtNo. The position carries the unit's index, not its ID.
            if (n < 0 || n > kMaxRtNo) {
                position = encodeRtPosition(int(ui), slot, rc.ch, 0);
                return false;
            }
            if (n > 0)
                SystemModel::setNoUsed(model.AvailableLrn, n);
            // An input with a group but no routing number still becomes a member, with number 0.
            const uint8_t* g = rc.group(false);
            if (g && *g != 0)
                model.grplst.AddGrpMember(*g, u.id, rc.slotOrBox, rc.memberCh(), n);
            return true;
        };
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m)
                continue;
            for (int c = 0; c < moduleInputCount(*m, fs96); ++c) {
                const RtChannel rc = findRtChannel(model, u.id, s, c);
                if (rc.valid() && !take(rc, s))
                    return 0;
            }
        }
        for (const CcsBox& b : u.boxes) {
            // Starts at 0 for Remote boxes too, unlike the group walks: their first channels can
            // own routing numbers that must be marked as used.
            for (int c = 0; c < CcsBox::kChannels; ++c) {
                if (!isBoxInputCh(b, c))
                    continue;
                const RtChannel rc = findRtChannel(model, u.id, kBoxSlotBase + b.id, c);
                if (rc.valid() && !take(rc, kBoxSlotBase + b.id))
                    return 0;
            }
        }
    }
    return 1;
}

// Returns 1 when the change went through, when there was nothing to change and also when it was
// refused; other values are errors. A caller that needs to know whether something was sent must
// look at `changed`.
int32_t GroupRouting::SetGrpRoutingCh(int unitId, int slotOrBox, int ch, GroupCounts& counts,
                                      std::vector<bool>& changed, bool del, bool& needsExecute, bool loading)
{
    const RtChannel rc = findRtChannel(rn_.model(), unitId, slotOrBox, ch);
    uint8_t* cur = rc.valid() ? rc.group(false) : nullptr;
    uint8_t* pend = rc.valid() ? rc.group(true) : nullptr;
    if (!cur || !pend)
        return kRtNoModule;
    // Deleting is an ordinary change to group 0, so an input already without a group drops out at
    // the comparison below.
    if (del)
        *pend = 0;
    const int newG = *pend;
    const int oldG = *cur;
    if (newG == oldG)
        return 1;
    const MessageTables& texts = rn_.texts();
    // Setting pending back to current keeps the refused number from being tried again by the next
    // apply, and returning 1 lets the module and box loops go on with their other channels.
    auto refuse = [&](const QString& text) {
        *pend = *cur;
        rn_.publishFor(ChangeKind::Pending, unitId, slotOrBox, ParamRoutingNumber | ParamGroup);
        logLine(rn_.ui(), text, LogColour::Yellow);
        return 1;
    };
    const QString grpText = QStringLiteral("[ Grp: ") + QString::number(newG) + QStringLiteral(" ]");
    if (newG > kMaxGroups)
        return refuse(texts.text(MsgTable::CurrStsStrs, StatusText::GroupNumberRange));
    // Counts are indexed by group - 1, so group 12 uses entry 11. The range test above and the
    // test for 0 must come first to keep the index inside the array.
    if (newG != 0 && counts[size_t(newG - 1)] >= kMaxGroupMembers)
        return refuse(texts.text(MsgTable::CurrStsStrs, StatusText::GroupFull) + QStringLiteral(": ") + grpText);

    int32_t r = 1;
    if (consoleDrivesGroups(unitId)) {
        r = cmdSetRtGrpOneByOne(unitId, slotOrBox, ch, newG, oldG, needsExecute, loading);
        // Only 0 means that the group was full; it becomes a refusal like the one above, while
        // link errors are passed on further down.
        if (r == 0)
            return refuse(texts.text(MsgTable::CurrStsStrs, StatusText::GroupFull) + QStringLiteral(": ") + grpText);
    } else {
        uint8_t slotByte = 0, chByte = 0;
        // Older firmware is addressed by slot and channel bytes, which a box channel has only
        // while a virtual slot is assigned to it.
        if (!rc.linkAddress(slotByte, chByte))
            return kRtNoModule;
        r = rn_.link().setRtGrp(static_cast<uint8_t>(unitId), slotByte, chByte, 0, static_cast<uint8_t>(newG),
                                static_cast<uint8_t>(oldG));
    }
    if (r != 1)
        return r;
    // The vector grows on demand: channel 5 on an empty one makes six entries, the last of them
    // true. Deletions are not marked.
    if (!del && ch >= 0) {
        if (changed.size() <= size_t(ch))
            changed.resize(size_t(ch) + 1, false);
        changed[size_t(ch)] = true;
    }
    const QString grpWord = newG == 0 ? texts.text(MsgTable::VxbStdText, 3) : QString::number(newG);
    logLine(rn_.ui(),
            texts.text(MsgTable::CurrStsStrs, StatusText::GroupNumberChanged) + QStringLiteral(": ") +
                StrUidSltCh(texts, unitId, slotOrBox, ch, rc.boxType()) + InSqar(QStringLiteral("Grp: ") + grpWord),
            LogColour::WhiteSmoke);
    // A change into a group raises only the new group's count. In a two-phase apply the old group
    // was already lowered by the preceding removal, which arrives here with newG 0.
    if (newG != 0)
        ++counts[size_t(newG - 1)];
    else if (!del && oldG >= 1 && oldG <= kMaxGroups && counts[size_t(oldG - 1)] > 0)
        --counts[size_t(oldG - 1)];
    return 1;
}

// Stops at the first error, with earlier channels already changed. needsExecute collects over all
// channels, so executeRoutings runs at most once, after the last one.
int32_t GroupRouting::SetGrpRoutingMod(int unitId, int slot, std::vector<bool>& changed, GroupCounts& counts,
                                       bool loading)
{
    VxbUnit* u = rn_.model().unitById(unitId);
    const Module* m = u ? u->VxbMod(slot) : nullptr;
    if (!m)
        return kRtNoModule;
    bool needsExecute = false;
    for (int c = 0; c < moduleInputCount(*m, rn_.model().isFs96()); ++c) {
        const RtChannel rc = findRtChannel(rn_.model(), unitId, slot, c);
        if (!rc.valid() || !rc.group(false))
            continue;
        if (const int32_t r = SetGrpRoutingCh(unitId, slot, c, counts, changed, false, needsExecute, loading); r != 1)
            return r;
    }
    return needsExecute ? rn_.executeRoutings(false) : 1;
}

int32_t GroupRouting::SetGrpRoutingBox(int unitId, int boxIdx, std::vector<bool>& changed, GroupCounts& counts,
                                       bool loading)
{
    VxbUnit* u = rn_.model().unitById(unitId);
    const CcsBox* b = u ? u->box(boxIdx) : nullptr;
    if (!b)
        return kRtNoModule;
    // The setters below work with the box ID, not the index: index 0 holding ID 4 becomes
    // kBoxSlotBase + 4.
    const int slotOrBox = kBoxSlotBase + b->id;
    bool needsExecute = false;
    for (int c = b->type == BoxType::Remote ? 2 : 0; c < CcsBox::kChannels; ++c) {
        if (!isBoxInputCh(*b, c))
            continue;
        if (const int32_t r = SetGrpRoutingCh(unitId, slotOrBox, c, counts, changed, false, needsExecute, loading);
            r != 1)
            return r;
    }
    return needsExecute ? rn_.executeRoutings(false) : 1;
}

int32_t GroupRouting::ApplyGrpRoutingChgMod(int unitId, int slot, bool& changed, int flags, GroupCounts& counts,
                                            bool loading)
{
    return applyGroupChange(
        flags, changed, [&](std::vector<bool>& bits) { return SetGrpRoutingMod(unitId, slot, bits, counts, loading); });
}

int32_t GroupRouting::ApplyGrpRoutingChgBox(int unitId, int boxIdx, bool& changed, int flags, GroupCounts& counts,
                                            bool loading)
{
    return applyGroupChange(flags, changed, [&](std::vector<bool>& bits) {
        return SetGrpRoutingBox(unitId, boxIdx, bits, counts, loading);
    });
}

// Sends one module's or box's pending group numbers (flags bit 2: routing numbers at once) and, with flags
// bit 1, reads every number back and rebuilds the group list when something changed.
int32_t GroupRouting::applyGroupChange(int flags, bool& changed,
                                       const std::function<int32_t(std::vector<bool>&)>& setGroups)
{
    // The flag holds only while setGroups runs and is cleared before the result is looked at, so
    // an error cannot leave it set.
    UpdtRtNoImmed = (flags & 2) != 0;
    std::vector<bool> bits;
    const int32_t r = setGroups(bits);
    UpdtRtNoImmed = false;
    // Filled in even when r is an error, so the caller learns that some channels were changed
    // before the failure.
    changed = std::find(bits.begin(), bits.end(), true) != bits.end();
    if (r != 1 || !changed || !(flags & 1))
        return r;
    // The re-read must precede the rebuild, which is called without `reread` and so takes its
    // numbers from the model as it stands.
    if (const int rr = rn_.RdAllRtNoAndGrp(RtNoReadAll{.inApplying = true}); rr != 1)
        return rr;
    int32_t pos = 0;
    if (!rn_.offLine())
        RestructRtGrpUserList(GroupListRebuild{}, pos);
    return 1;
}

// For an input going from group 3 to 5, phase 1 stores 5 and sets pending to 0, so the first apply
// only removes it from 3; phase 0 puts 5 back for the second. That lets two full groups swap
// members.
void GroupRouting::SeparateGrpT_Chg2DelAdd(GroupChangeBuffer& buf, int phase, int unitId, int slotOrBox)
{
    forEachGroupInput(unitId, slotOrBox, [&](RtChannel& rc, int ui, int pos) {
        uint8_t* cur = rc.group(false);
        uint8_t* pend = rc.group(true);
        if (phase == 1) {
            // A plain removal already has pending 0 and needs no second phase. It is written as 0
            // nonetheless, which clears an entry left by an earlier run.
            const bool moving = *pend != *cur && *pend != 0;
            buf.set(ui, pos, rc.ch, moving ? *pend : 0);
            if (moving)
                *pend = 0;
        } else if (phase == 0) {
            // 0 means nothing was held back, so pending stays untouched; clearing the entry makes
            // a repeated restore harmless.
            if (const uint8_t g = buf.get(ui, pos, rc.ch); g != 0) {
                *pend = g;
                buf.set(ui, pos, rc.ch, 0);
            }
        } else if (phase == 2) {
            *cur = 0;
            *pend = 0;
        }
    });
}

void GroupRouting::SetBakGrpT(GroupChangeBuffer& buf, int unitId, int slotOrBox)
{
    SeparateGrpT_Chg2DelAdd(buf, 0, unitId, slotOrBox);
    rn_.publishFor(ChangeKind::Pending, unitId, slotOrBox, ParamRoutingNumber | ParamGroup);
}

// Works out the member counts as they would be after the apply, without sending anything. Only the
// final totals are judged, so a full group of 9 that loses one member and gains another passes in
// either order.
int32_t GroupRouting::ChkGrpMemCountAftRouted(int unitId, int slotOrBox)
{
    GroupCounts counts{};
    rn_.model().InitTempGrpmemNum(counts);
    // Wider than the uint8_t counts because a decrement may come before its increment; a byte
    // would wrap from 0 to 255 and look overfull.
    std::array<int, kMaxGroups> after{};
    for (int g = 0; g < kMaxGroups; ++g)
        after[size_t(g)] = counts[size_t(g)];
    bool tooHigh = false;
    forEachGroupInput(unitId, slotOrBox, [&](RtChannel& rc, int, int) {
        uint8_t* cur = rc.group(false);
        uint8_t* pend = rc.group(true);
        // After the first number above the range the remaining inputs are skipped, so only that
        // one is set back per call.
        if (tooHigh || *pend == *cur)
            return;
        if (*pend > kMaxGroups) {
            *pend = *cur;
            rn_.publishFor(ChangeKind::Pending, rc.unit->id, rc.slotOrBox, ParamRoutingNumber | ParamGroup);
            tooHigh = true;
            return;
        }
        if (*cur >= 1 && *cur <= kMaxGroups)
            --after[size_t(*cur - 1)];
        if (*pend >= 1)
            ++after[size_t(*pend - 1)];
    });
    if (tooHigh) {
        logLine(rn_.ui(), rn_.texts().text(MsgTable::CurrStsStrs, StatusText::GroupNumberRange), LogColour::Yellow);
        return -2;
    }
    int32_t result = 1;
    for (int g = 0; g < kMaxGroups; ++g) {
        // The loop goes on after a hit, so each overfull group gets its own log line. Pending
        // numbers are left as they are.
        if (after[size_t(g)] > kMaxGroupMembers) {
            logLine(rn_.ui(),
                    rn_.texts().text(MsgTable::CurrStsStrs, StatusText::GroupFull) + QStringLiteral(": [ Grp: ") +
                        QString::number(g + 1) + QStringLiteral(" ]"),
                    LogColour::Yellow);
            result = -1;
        }
    }
    return result;
}

} // namespace cvm
