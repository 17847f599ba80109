// The applies that span a module, a box or the whole system, deleting all routings and taking the
// numbers of a loaded file.

#include "base/log_line.h"
#include "base/message_tables.h"
#include "base/status_texts.h"
#include "base/ui_port.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "routing/gpi_routing.h"
#include "routing/routing_channel.h"
#include "routing/routing_edits.h"
#include "routing/routing_numbers.h"
#include "routing/routing_text.h"

#include <algorithm>

namespace cvm {

namespace {

// Shows the wait cursor for the lifetime of the object, whatever way the operation ends.
class WaitCursor {
public:
    // The port is held by reference and must outlive the object.
    explicit WaitCursor(UiPort& ui) : ui_(ui) { ui_.SetWaitCursor(true); }
    ~WaitCursor() { ui_.SetWaitCursor(false); }

private:
    UiPort& ui_;
};

// Output and GPI modules are left out of the group phases; the group byte of an output does not
// hold a group number.
bool carriesGroups(const Module& m)
{
    const uint8_t cls = m.ioType();
    return cls == IoClass::Input || cls == IoClass::Both || cls == IoClass::Intercom;
}

} // namespace

// Applies one module in a fixed order: checks, the group phase that takes channels out of old
// groups, the routing numbers, then the group phase that adds them to new ones. The checks come
// first so that a refusal happens before anything is sent.
int32_t RoutingEdits::ApplyModule(int unitId, int slot)
{
    VxbUnit* u = rn_.model().unitById(unitId);
    Module* m = u ? u->VxbMod(slot) : nullptr;
    if (!m)
        return kRtNoModule;
    // GPI modules have no groups or audio numbers and follow their own path completely.
    if (m->type == ModType::Gpi)
        return gpi_.ApplyRoutingChgGpiMod(unitId, slot);
    if (const int32_t r = grp_.ChkGrpMemCountAftRouted(unitId, slot); r < 0)
        return r;
    const bool ic = m->isIntercom();
    // Only negative results refuse. An output module returns 0, nothing to check, and must still
    // go on to its apply.
    if (const int32_t r = ic ? ChkRoutingChgIntcmMod(unitId, slot) : ChkRoutingChgStdMod(unitId, slot); r < 0) {
        rn_.publishFor(ChangeKind::Pending, unitId, slot, ParamRoutingNumber | ParamGroup);
        return r;
    }
    GroupCounts counts{};
    // Filled once, before the first phase, and handed to both phases, so they work from the same
    // member counts.
    rn_.model().InitTempGrpmemNum(counts);
    GroupChangeBuffer buf;
    bool grpChanged = false, changed = false, gChanged1 = false, gChanged2 = false;
    int32_t r = 1;
    if (carriesGroups(*m)) {
        // With 1 the new groups are held back in `buf`, so this phase only removes. A channel
        // moving from group 2 to 5 leaves 2 here and joins 5 in the second phase, after its number
        // has been applied.
        grp_.SeparateGrpT_Chg2DelAdd(buf, 1, unitId, slot);
        r = grp_.ApplyGrpRoutingChgMod(unitId, slot, gChanged1, 0, counts, false);
    }
    if (r == 1)
        r = ic ? ApplyRoutingChgIntcmMod(unitId, slot, changed, grpChanged)
               : ApplyRoutingChgStdMod(unitId, slot, changed, grpChanged);
    if (r != 1) {
        // The groups held back in the buffer return to the model as pending ones, so a failure
        // does not lose the operator's edits.
        grp_.SetBakGrpT(buf, unitId, slot);
        return r;
    }
    if (carriesGroups(*m)) {
        // With 0 the held-back groups return as pending and the next call adds them. A failure
        // after this point therefore needs no restoring.
        grp_.SeparateGrpT_Chg2DelAdd(buf, 0, unitId, slot);
        r = grp_.ApplyGrpRoutingChgMod(unitId, slot, gChanged2, 0, counts, false);
        if (r != 1)
            return r;
    }
    if (rn_.watch().copyNamesMod)
        rn_.CopyInChName2OutCh(unitId, slot, false);
    const bool groupsChanged = gChanged1 || gChanged2 || grpChanged;
    if (changed || groupsChanged) {
        // A group change can alter numbers in other modules, so the whole system is read again. A
        // plain number change was already read back by the apply and needs just the list rebuilt.
        if (groupsChanged)
            if (const int rr = rn_.RdAllRtNoAndGrp(RtNoReadAll{.inApplying = true}); rr != 1)
                return rr;
        // Built from the model, so it has to follow the read.
        rn_.RestructRoutingList();
        if (groupsChanged) {
            int32_t pos = 0;
            grp_.RestructRtGrpUserList(GroupListRebuild{}, pos);
            rn_.feed().publish(ChangeKind::Routing);
            rn_.feed().publish(ChangeKind::Groups);
        }
        rn_.feed().publish(ChangeKind::Routing);
    }
    return 1;
}

// The box counterpart of ApplyModule(), with the same two group phases around the numbers. The
// group checks address the box as 20 + its ID, while the apply calls take its position in the
// unit.
int32_t RoutingEdits::ApplyBox(int unitId, int boxIdx)
{
    VxbUnit* u = rn_.model().unitById(unitId);
    CcsBox* b = u ? u->box(boxIdx) : nullptr;
    if (!b)
        return kRtNoModule;
    const int slotOrBox = kBoxSlotBase + b->id;
    if (const int32_t r = ChkRoutingChgAllBox(unitId, boxIdx); r < 0) {
        rn_.publishFor(ChangeKind::Pending, unitId, slotOrBox, ParamRoutingNumber | ParamGroup);
        return r;
    }
    if (const int32_t r = grp_.ChkGrpMemCountAftRouted(unitId, slotOrBox); r < 0)
        return r;
    GroupCounts counts{};
    rn_.model().InitTempGrpmemNum(counts);
    GroupChangeBuffer buf;
    bool grpChanged = false, changed1 = false, changed2 = false, g1 = false, g2 = false;
    grp_.SeparateGrpT_Chg2DelAdd(buf, 1, unitId, slotOrBox);
    int32_t r = grp_.ApplyGrpRoutingChgBox(unitId, boxIdx, g1, 0, counts, false);
    // A commentary box runs both number applies, intercom first; a remote box runs the intercom
    // one alone, and the audio boxes the standard one alone.
    const bool talkBox = b->type == BoxType::Commentary || b->type == BoxType::Remote;
    if (r == 1 && talkBox)
        r = ApplyRoutingChgIntcmBox(unitId, boxIdx, changed1, grpChanged);
    if (r == 1 && b->type != BoxType::Remote)
        r = ApplyRoutingChgStdBox(unitId, boxIdx, changed2, grpChanged);
    // Only the pending groups are restored. If the intercom apply succeeded and the standard one
    // failed, the intercom numbers stay in force.
    if (r != 1) {
        grp_.SetBakGrpT(buf, unitId, slotOrBox);
        return r;
    }
    grp_.SeparateGrpT_Chg2DelAdd(buf, 0, unitId, slotOrBox);
    if (r = grp_.ApplyGrpRoutingChgBox(unitId, boxIdx, g2, 0, counts, false); r != 1)
        return r;
    if (rn_.watch().copyNamesBox)
        rn_.CopyInChName2OutChBox(unitId, boxIdx);
    // A refused GPI number (-29, -30 or -31) does not end the apply: the audio routing is already
    // done and its lists still have to be rebuilt. Other negative results do end it.
    if (b->type == BoxType::Commentary && b->rev != 0)
        if (r = gpi_.ApplyRoutingChgGpiBox(unitId, boxIdx); r < 0 && r != -29 && r != -30 && r != -31)
            return r;
    const bool groupsChanged = g1 || g2 || grpChanged;
    if (changed1 || changed2 || groupsChanged) {
        if (groupsChanged)
            if (const int rr = rn_.RdAllRtNoAndGrp(RtNoReadAll{.inApplying = true}); rr != 1)
                return rr;
        rn_.RestructRoutingList();
        if (groupsChanged) {
            int32_t pos = 0;
            grp_.RestructRtGrpUserList(GroupListRebuild{}, pos);
            rn_.feed().publish(ChangeKind::Routing);
            rn_.feed().publish(ChangeKind::Groups);
        }
        rn_.feed().publish(ChangeKind::Routing);
    }
    return 1;
}

// Runs one group phase over the whole system; which phase it is depends on whether the caller has
// held the new groups back or returned them. It stops at the first failure. `anyChanged` is only
// raised, so the caller starts it at false.
int32_t RoutingEdits::applyGroupsAll(bool& anyChanged, GroupCounts& counts, bool loading)
{
    for (VxbUnit& u : rn_.model().vxbs.units) {
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m || !carriesGroups(*m))
                continue;
            bool changed = false;
            if (const int32_t r = grp_.ApplyGrpRoutingChgMod(u.id, s, changed, 2, counts, loading); r != 1)
                return r;
            anyChanged = anyChanged || changed;
        }
        for (int bi = 0; bi < u.bNum(); ++bi) {
            bool changed = false;
            if (const int32_t r = grp_.ApplyGrpRoutingChgBox(u.id, bi, changed, 2, counts, loading); r != 1)
                return r;
            anyChanged = anyChanged || changed;
        }
    }
    return 1;
}

// Sends the changed numbers of the whole system but does not execute them; the caller does that
// once at the end. They are forced because preset() recognises an exchange only within one list,
// while here a number may pass from one module to another.
int32_t RoutingEdits::sendAllForced(bool& anySent, bool& grpChanged)
{
    for (VxbUnit& u : rn_.model().vxbs.units) {
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m)
                continue;
            const uint8_t cls = m->ioType();
            RtChangeRecord rec;
            // A GPI module matches neither branch, so r stays 1 and its empty record adds nothing.
            int32_t r = 1;
            if (cls == IoClass::Intercom)
                r = PresetRoutingNoIntcmMod(u.id, s, rec, true, grpChanged);
            else if (cls >= IoClass::Input && cls <= IoClass::Both)
                r = PresetRoutingNoStdMod(u.id, s, rec, true, grpChanged);
            if (r != 1)
                return r;
            anySent = anySent || rec.any();
        }
        for (int bi = 0; bi < u.bNum(); ++bi) {
            const CcsBox& b = u.boxes[size_t(bi)];
            // Shared by both sends of a commentary box. Each preset resets it, so its result has
            // to be added to anySent before the next one.
            RtChangeRecord rec;
            if (b.type != BoxType::Remote) {
                if (const int32_t r = PresetRoutingNoStdBox(u.id, bi, rec, true, grpChanged); r != 1)
                    return r;
                anySent = anySent || rec.any();
            }
            if (b.type == BoxType::Commentary || b.type == BoxType::Remote) {
                if (const int32_t r = PresetRoutingNoIntcmBox(u.id, bi, rec, true, grpChanged); r != 1)
                    return r;
                anySent = anySent || rec.any();
            }
        }
    }
    return 1;
}

// Works like ApplyModule() for the whole system: groups are left, numbers sent and executed
// together, groups joined. The numbers are read again after a phase that changed something, so
// that the next one starts from what the units hold.
int32_t RoutingEdits::ExecuteWholeRoutings(bool loading)
{
    WaitCursor cursor(rn_.ui());
    // A move into a group that would then hold more than nine members is refused before anything is
    // sent: otherwise the first phase would take the channel out of its old group and the second could
    // not add it to the new one.
    if (const int32_t r = grp_.ChkGrpMemCountAftRouted(255, 255); r < 0)
        return r;
    GroupCounts counts{};
    rn_.model().InitTempGrpmemNum(counts);
    GroupChangeBuffer buf;
    // Unit 255 with slot 255 stands for the whole system.
    grp_.SeparateGrpT_Chg2DelAdd(buf, 1, 255, 255);
    // On a failure the buffered pending groups go back, so the edits are not lost.
    auto fail = [&](int32_t r) {
        grp_.SeparateGrpT_Chg2DelAdd(buf, 0, 255, 255);
        return r;
    };
    bool groupsChanged = false;
    if (const int32_t r = applyGroupsAll(groupsChanged, counts, loading); r != 1)
        return fail(r);
    int32_t pos = 0;
    if (groupsChanged) {
        // inApplying matters here: the numbers edited by the operator have not been sent yet, and
        // a plain read would let the units' values replace them before sendAllForced() sees them.
        if (const int r = rn_.RdAllRtNoAndGrp(RtNoReadAll{.inApplying = true}); r != 1)
            return fail(r);
        if (!rn_.offLine())
            grp_.RestructRtGrpUserList(GroupListRebuild{}, pos);
    }
    bool sent = false, grpChanged = false;
    if (const int32_t r = sendAllForced(sent, grpChanged); r != 1)
        return fail(r);
    // One execute covers whatever was sent above, and it is left out when no number differed.
    if (sent)
        if (const int32_t r = rn_.executeRoutings(true); r != 1)
            return fail(r);
    if (groupsChanged || sent || grpChanged) {
        if (const int r = rn_.RdAllRtNoAndGrp(RtNoReadAll{.inApplying = true}); r != 1)
            return fail(r);
        rn_.RestructRoutingList();
        grp_.RestructRtGrpUserList(GroupListRebuild{}, pos);
    }
    // From here on failures return directly instead of through fail(), because the held-back
    // groups are already in the model again.
    grp_.SeparateGrpT_Chg2DelAdd(buf, 0, 255, 255);
    bool added = false;
    if (const int32_t r = applyGroupsAll(added, counts, loading); r != 1)
        return r;
    if (added) {
        if (const int r = rn_.RdAllRtNoAndGrp(RtNoReadAll{.inApplying = true}); r != 1)
            return r;
        rn_.RestructRoutingList();
        if (!rn_.offLine())
            grp_.RestructRtGrpUserList(GroupListRebuild{}, pos);
    }
    // Done even when nothing changed, so that tentative sources left by drag and drop are replaced
    // by what the model holds.
    rn_.RestructRoutingList();
    rn_.feed().publish(ChangeKind::Routing);
    if (sent || groupsChanged || added)
        rn_.feed().publish(ChangeKind::Routing);
    if (groupsChanged || added)
        rn_.feed().publish(ChangeKind::Groups);
    return 1;
}

// Clears the model alone, without the units. Current and pending values are zeroed together, so
// nothing is left looking like an unapplied edit. The options add up: 5 keeps both the intercom
// and the GPI numbers.
void RoutingEdits::cmdDelAllRoutingsOFL(uint8_t option)
{
    const bool keepIntercom = option & 1;
    const bool keepGpi = option & 4;
    const bool fs96 = rn_.model().isFs96();
    for (VxbUnit& u : rn_.model().vxbs.units) {
        for (int s = 0; s < u.nos; ++s) {
            Module* m = u.VxbMod(s);
            if (!m)
                continue;
            const uint8_t cls = m->ioType();
            if (cls >= IoClass::Input && cls <= IoClass::Both) {
                std::fill(m->rtno.begin(), m->rtno.end(), 0);
                std::fill(m->rtnoT.begin(), m->rtnoT.end(), 0);
                // The numbers of outputs are cleared as well, but group bytes only for inputs,
                // since an output's byte has another use.
                const size_t inputs = size_t(moduleInputCount(*m, fs96));
                for (size_t c = 0; c < inputs && c < m->grp_exslt_dir.size(); ++c)
                    m->grp_exslt_dir[c] = m->grp_exslt_dirT[c] = 0;
            } else if (cls == IoClass::Intercom && !keepIntercom) {
                std::fill(m->intcmRtno.begin(), m->intcmRtno.end(), 0);
                std::fill(m->intcmRtnoT.begin(), m->intcmRtnoT.end(), 0);
                std::fill(m->grp_exslt_dir.begin(), m->grp_exslt_dir.end(), 0);
                std::fill(m->grp_exslt_dirT.begin(), m->grp_exslt_dirT.end(), 0);
            } else if (cls == IoClass::Gpi && !keepGpi) {
                std::fill(m->rtno.begin(), m->rtno.end(), 0);
                std::fill(m->rtnoT.begin(), m->rtnoT.end(), 0);
            }
        }
        for (CcsBox& b : u.boxes) {
            // Audio boxes are cleared whatever the options say, as neither kept kind of number
            // applies to them.
            if (b.type == BoxType::Audio44 || b.type == BoxType::Audio8) {
                b.rtno.fill(0);
                b.rtnoT.fill(0);
                b.grp.fill(0);
                b.grpT.fill(0);
                continue;
            }
            // Only the two microphones. The entries behind them must not be cleared here, because
            // in a commentary box entries 2..5 of rtno hold the GPI numbers, which have their own
            // option.
            for (size_t c = 0; c < 2; ++c)
                b.rtno[c] = b.rtnoT[c] = b.grp[c] = b.grpT[c] = 0;
            if (!keepIntercom) {
                b.intcmRtno.fill(0);
                b.intcmRtnoT.fill(0);
                // Group bytes from 2 on belong to the intercom channels, so they are kept or
                // cleared together with the intercom numbers.
                for (size_t c = 2; c < b.grp.size(); ++c)
                    b.grp[c] = b.grpT[c] = 0;
            }
            if (!keepGpi && b.type == BoxType::Commentary)
                for (size_t c = 2; c < 6; ++c)
                    b.rtno[c] = b.rtnoT[c] = 0;
        }
    }
}

// OFF-LINE the model is cleared directly; connected, the units delete and the model learns the
// result from the read that follows.
int32_t RoutingEdits::CmdDelAllRoutings(uint8_t option)
{
    const MessageTables& texts = rn_.texts();
    logLine(rn_.ui(), texts.text(MsgTable::CurrStsStrs, StatusText::DeletingRoutings), LogColour::WhiteSmoke);
    int32_t r = 1;
    if (rn_.offLine())
        cmdDelAllRoutingsOFL(option);
    else
        r = rn_.link().delAllRoutings(option);
    // Unlike the applies, this read does not set inApplying, so pending numbers are not kept as
    // unsent edits.
    if (r == 1)
        r = rn_.RdAllRtNoAndGrp(RtNoReadAll{});
    // The lists are rebuilt only after both the deletion and the read succeeded; otherwise they
    // stay as they were and the failing result is returned.
    if (r == 1) {
        int32_t pos = 0;
        grp_.RestructRtGrpUserList(GroupListRebuild{}, pos);
        rn_.RestructRoutingList();
        gpi_.RestructGpiRtngList(GpiListRebuild{});
        rn_.feed().publish(ChangeKind::Routing);
        rn_.feed().publish(ChangeKind::Groups);
        logLine(rn_.ui(), texts.text(MsgTable::CurrStsStrs, StatusText::RoutingsDeleted), LogColour::WhiteSmoke);
    } else {
        logLine(rn_.ui(), texts.text(MsgTable::CurrStsStrs, StatusText::DeletingRoutingsFailed), LogColour::OrangeRed);
    }
    return r;
}

// Takes the current numbers and groups of the loaded file as pending ones of the live model;
// nothing is sent until an apply. Both kinds together are sections 4 + 1024 = 1028. Units are
// matched by ID, and a unit that the live model does not have is skipped.
void RoutingEdits::CopyTmpRtAndGrpNo2Temp(int sections)
{
    SystemModel& model = rn_.model();
    const bool numbers = (sections & 4) != 0;
    const bool groups = (sections & 1024) != 0;
    // A value out of range in the file becomes 0, no number or no group, so it cannot reach the
    // model.
    auto number = [](int32_t v) { return v < 0 || v > kMaxRtNo ? 0 : v; };
    auto group = [](uint8_t g) { return g > kMaxGroups ? uint8_t(0) : g; };
    for (const VxbUnit& fu : model.vxbs_tmp.units) {
        VxbUnit* lu = model.unitById(fu.id);
        if (!lu)
            continue;
        for (int s = 0; s < lu->nos; ++s) {
            Module* lm = lu->VxbMod(s);
            const Module* fm = fu.VxbMod(s);
            if (!lm || !fm)
                continue;
            // The live module's type decides; every index is bounded by both modules' arrays, so a file
            // module of another type or size never reaches past either.
            if (numbers) {
                if (lm->isIntercom()) {
                    for (size_t i = 0; i < lm->intcmRtnoT.size() && i < fm->intcmRtno.size(); ++i)
                        lm->intcmRtnoT[i] = number(fm->intcmRtno[i]);
                } else if (lm->ioType() >= IoClass::Input && lm->ioType() <= IoClass::Both) {
                    for (size_t c = 0; c < lm->rtnoT.size() && c < fm->rtno.size(); ++c)
                        lm->rtnoT[c] = number(fm->rtno[c]);
                }
            }
            if (groups && lm->ioType() != IoClass::Gpi) {
                const size_t inputs = size_t(moduleInputCount(*lm, model.isFs96()));
                for (size_t c = 0; c < inputs && c < lm->grp_exslt_dirT.size() && c < fm->grp_exslt_dir.size(); ++c)
                    lm->grp_exslt_dirT[c] = group(fm->grp_exslt_dir[c]);
            }
        }
        for (const CcsBox& fb : fu.boxes) {
            // Boxes are matched by ID, so their order in the file does not matter. A different
            // type or channel count skips the whole box, because its entries would mean other
            // channels.
            CcsBox* lb = lu->box(lu->idxOfBox(fb.id));
            if (!lb || lb->type != fb.type || lb->chnum != fb.chnum)
                continue;
            if (numbers) {
                // For commentary and remote boxes just the microphone numbers are taken; copying
                // further would overwrite the pending GPI numbers of a commentary box.
                const size_t n = lb->type == BoxType::Commentary || lb->type == BoxType::Remote ? 2 : CcsBox::kRtnos;
                for (size_t c = 0; c < n; ++c)
                    lb->rtnoT[c] = number(fb.rtno[c]);
                for (size_t i = 0; i < lb->intcmRtnoT.size(); ++i)
                    lb->intcmRtnoT[i] = number(fb.intcmRtno[i]);
            }
            if (groups) {
                // Channels that are not inputs keep their pending group byte untouched.
                for (int c = 0; c < CcsBox::kChannels; ++c)
                    if (isBoxInputCh(*lb, c))
                        lb->grpT[size_t(c)] = group(fb.grp[size_t(c)]);
            }
        }
    }
}

} // namespace cvm
