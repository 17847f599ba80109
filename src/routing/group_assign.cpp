// The console-driven side of group routing: joining and leaving a group, the party-line assignment of
// own numbers and listen inputs, following a member's number change, members without a number and
// deleting every group number.

#include "base/log_line.h"
#include "base/message_tables.h"
#include "base/status_texts.h"
#include "base/ui_port.h"
#include "base/warning_texts.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "model/type_text.h"
#include "routing/group_routing.h"
#include "routing/routing_channel.h"
#include "routing/routing_numbers.h"
#include "routing/routing_text.h"

namespace cvm {

namespace {

// The index CmdPresetLrn / CmdPresetLrnBox take for entry k of a channel.
int presetIndex(const RtChannel& rc, int k)
{
    // An intercom port takes nine indices: entry 0 for its own number and 1..8 for the listen
    // inputs. Port 2, listen input 3 gives 9 * 2 + 3 = 21. Other module channels have one number,
    // so k is ignored.
    if (rc.mod)
        return rc.mod->isIntercom() ? 9 * rc.ch + k : rc.ch;
    // Box intercom channels start at ch 2 and are counted from 100, clear of the plain channels:
    // ch 3 with listen input 4 gives 100 + 9 + 4 = 113.
    return rc.isIntercom() ? 100 + 9 * (rc.ch - 2) + k : rc.ch;
}

// Sends one number of a channel by the module or the box command, whichever fits. The box command
// wants the index within the unit, so the box ID is converted first.
int presetVia(RoutingNumbers& rn, const RtChannel& rc, int k, int32_t number, int32_t oldNumber)
{
    if (rc.mod)
        return rn.CmdPresetLrn(rc.unit->id, rc.slotOrBox, presetIndex(rc, k), false, number, oldNumber);
    return rn.CmdPresetLrnBox(rc.unit->id, rc.unit->idxOfBox(rc.box->id), presetIndex(rc, k), false, number, oldNumber);
}

// Only intercom channels have listen inputs, so a count of 0 means that nobody in the group can
// hear the others.
int intercomMembers(SystemModel& model, const RtGroup& g)
{
    int n = 0;
    for (int i = 0; i < g.numOfmem; ++i)
        if (memberChannel(model, g.grpmem[size_t(i)]).isIntercom())
            ++n;
    return n;
}

} // namespace

// Sends a listen number too when k is 1..8. Offline it returns 1 without touching the model, so
// callers must store the number themselves.
int32_t GroupRouting::sendOwnNumber(const RtChannel& rc, int k, int32_t number, int32_t oldNumber, uint8_t option)
{
    if (rn_.offLine())
        return 1;
    uint8_t slot = 0, ch = 0;
    if (!rc.linkAddress(slot, ch))
        return kRtNoModule;
    // The entry number sits above bit 0, which is left to the caller's option: k = 3 with option 1
    // gives 7. A channel that is not an intercom has no entries, so its k is dropped.
    const auto opt = static_cast<uint8_t>(option | (rc.isIntercom() ? k * 2 : 0));
    return rn_.link().presetLrn(rc.unit->id, slot, ch, opt, wireRtNo(number), wireRtNo(oldNumber));
}

QString GroupRouting::memberChText(const RtChannel& rc) const
{
    return QString::number(rc.box ? rc.memberCh() + 1 : rc.ch + 1);
}

// Moves a channel out of oldGrp and into newGrp, where 0 means no group, and repairs the listen
// inputs on both sides. Returns 1, 0 if the new group cannot take it, kRtNoModule, or a link
// error. needsExecute is only ever raised here; the caller must start it as false and execute
// afterwards.
int32_t GroupRouting::cmdSetRtGrpOneByOne(int unitId, int slotOrBox, int ch, int newGrp, int oldGrp, bool& needsExecute,
                                          bool loading)
{
    SystemModel& model = rn_.model();
    const RtChannel rc = findRtChannel(model, unitId, slotOrBox, ch);
    uint8_t* grp = rc.valid() ? rc.group(false) : nullptr;
    if (!grp)
        return kRtNoModule;
    // Refused before the channel leaves its old group, so a move to a full group keeps it where it was.
    if (newGrp != 0 && model.grplst.NumOfMemberOfTheGroup(newGrp) >= kMaxGroupMembers)
        return 0;
    const int32_t* ownP = rc.own(false);
    // A channel without a number of its own counts as 0, which skips the step that stops the
    // others listening to it.
    const int32_t r = ownP ? *ownP : 0;
    uint8_t slotByte = 0, chByte = 0;
    const bool addressed = rc.linkAddress(slotByte, chByte);
    const bool online = !rn_.offLine();
    // Tested before any change, so an online channel that cannot be addressed leaves the model
    // untouched.
    if (online && !addressed)
        return kRtNoModule;

    if (oldGrp != 0) {
        *grp = 0;
        model.grplst.DelGrpMember(oldGrp, static_cast<uint8_t>(unitId), rc.slotOrBox, rc.memberCh());
        if (online) {
            const int res = rn_.link().setGrpOnly(static_cast<uint8_t>(unitId), slotByte, chByte, 0, 0,
                                                  static_cast<uint8_t>(oldGrp));
            if (res != 1)
                return res;
        }
        const RtGroup* g = model.grplst.group(oldGrp);
        // Copied after the removal, so it holds only the members that stay behind.
        const std::vector<GrpMem> rest =
            g ? std::vector<GrpMem>(g->grpmem.begin(), g->grpmem.begin() + g->numOfmem) : std::vector<GrpMem>();
        for (const GrpMem& m : rest) {
            // The first half of leaving: members stop listening to this channel's number. The loop
            // below does the reverse and clears this channel's inputs that carry a member's
            // number.
            if (r != 0)
                if (const int32_t res = ChgRcvRtNoOfAGrpMem(m, 0, r); res != 1)
                    return res;
            if (m.rtno == 0 || !rc.isIntercom())
                continue;
            for (int k = 1; k <= 8; ++k) {
                int32_t* cur = rc.listen(k, false);
                int32_t* pend = rc.listen(k, true);
                if (!cur || *cur != m.rtno)
                    continue;
                // The pending number follows only if it was not edited, and must be compared
                // before the current one is cleared. While loading, it holds the file's value and
                // stays.
                if (!loading && *pend == *cur)
                    *pend = 0;
                if (online) {
                    if (const int res = presetVia(rn_, rc, k, 0, m.rtno); res != 1)
                        return res;
                    needsExecute = true;
                }
                *cur = 0;
            }
        }
    }
    if (newGrp != 0) {
        *grp = static_cast<uint8_t>(newGrp);
        // The member entry stores the channel's own number, which is how the others find what to
        // listen to.
        if (model.grplst.AddGrpMember(newGrp, static_cast<uint8_t>(unitId), rc.slotOrBox, rc.memberCh(), r) != 1)
            return 0;
        if (online) {
            const int res = rn_.link().setGrpOnly(static_cast<uint8_t>(unitId), slotByte, chByte, 0,
                                                  static_cast<uint8_t>(newGrp), 0);
            if (res != 1)
                return res;
        }
        // The new member was appended, so its index is the count minus 1. Only pairs that include
        // it are linked.
        return AssignRtNo2GrpMember(newGrp, model.grplst.NumOfMemberOfTheGroup(newGrp) - 1, needsExecute);
    }
    return 1;
}

// Builds the party line: members without an own number get one, and each number is put on a free
// listen input of the other intercom members. A member of 255 means all pairs, any other value
// only the pairs with that member. Fewer than two members, or no intercom among them, needs no
// work and returns 1.
int32_t GroupRouting::AssignRtNo2GrpMember(int grp, int member, bool& needsExecute)
{
    SystemModel& model = rn_.model();
    RtGroup* g = model.grplst.group(grp);
    if (!g || g->numOfmem < 2)
        return 1;
    const int icCount = intercomMembers(model, *g);
    if (icCount == 0)
        return 1;
    const MessageTables& texts = rn_.texts();
    const bool online = !rn_.offLine();
    // Remembers a failed listen preset while the remaining members are still served. A failed
    // preset of an own number returns at once instead.
    int32_t failure = 1;
    for (int i = 0; i < g->numOfmem; ++i) {
        const RtChannel rc = memberChannel(model, g->grpmem[size_t(i)]);
        int32_t* own = rc.valid() ? rc.own(false) : nullptr;
        int32_t* ownT = rc.valid() ? rc.own(true) : nullptr;
        if (!own || rc.listenOnly())
            continue;
        int32_t r = *own;
        if (r == 0) {
            // A lone intercom has no other intercom to hear it, so it gets no number. In a group
            // of one microphone and one intercom, only the microphone needs one.
            if (icCount == 1 && rc.isIntercom())
                continue;
            r = rn_.NextUnusedRtNo();
            // When the numbers have run out this member is passed over, but members that already
            // have a number are still linked.
            if (r == kNoFreeRtNo)
                continue;
            // Stored in the member list at once, even where the channel's own current number is
            // not yet updated.
            g->grpmem[size_t(i)].rtno = r;
            // Compared before the current number changes, so that an edit the user has not applied
            // is kept.
            if (*ownT == *own)
                *ownT = r;
            if (!online)
                *own = r;
            else {
                if (const int32_t res = sendOwnNumber(rc, 0, r, 0, 1); res != 1)
                    return res;
                // Without UpdtRtNoImmed the current number stays 0 here, and the links below use r
                // instead.
                if (UpdtRtNoImmed)
                    *own = r;
                needsExecute = true;
            }
            QString line = texts.text(MsgTable::CurrStsStrs, StatusText::RoutingNumberSet) + QStringLiteral(": ") +
                           unitItem(rc.unit->id);
            if (rc.mod) {
                line += slotItem(rc.slotOrBox) + QStringLiteral("[ Ch: ") + QString::number(rc.ch + 1) +
                        (rc.isIntercom() ? QStringLiteral("-in") : QString()) + QStringLiteral(" ]");
            } else {
                line += QStringLiteral("[ Box: ") + BoxIdStr(rc.box->id) + QStringLiteral(" ][ Ch: ");
                if (rc.isIntercom())
                    line += memberChText(rc) + QStringLiteral("-in ]");
                else if (rc.box->type == BoxType::Commentary || rc.box->type == BoxType::Remote)
                    line += texts.text(MsgTable::VxbStdText, rc.ch == 0 ? 4 : 11) + QStringLiteral(" ]");
                else
                    line += QString::number(rc.ch + 1) + QStringLiteral(" ]");
            }
            logLine(rn_.ui(), line + QStringLiteral("[ No: ") + QString::number(r) + QStringLiteral(" ]"),
                    LogColour::SkyBlue);
        }
        // Every other intercom member listens to member i.
        for (int j = 0; j < g->numOfmem; ++j) {
            // With member = 2 in a group of four, this keeps the pairs in which 2 speaks or
            // listens and leaves the links among 0, 1 and 3 alone.
            if (j == i || (member != 255 && i != member && j != member))
                continue;
            const RtChannel lc = memberChannel(model, g->grpmem[size_t(j)]);
            if (!lc.valid() || !lc.isIntercom())
                continue;
            int freeK = 0;
            bool has = false;
            // Looks for r and notes the lowest free input on the way. With inputs 12, 0, 0 and so
            // on, r = 12 is already heard, while r = 20 goes to input 2.
            for (int k = 1; k <= 8 && !has; ++k) {
                const int32_t* cur = lc.listen(k, false);
                has = cur && *cur == r;
                if (cur && *cur == 0 && freeK == 0)
                    freeK = k;
            }
            if (has)
                continue;
            const QString unitText = unitItem(lc.unit->id);
            // All eight inputs are taken: the user is told, but the result is not counted as a
            // failure.
            if (freeK == 0) {
                const QString where =
                    lc.mod ? slotItem(lc.slotOrBox) + InSqar(QStringLiteral("Ch: ") + QString::number(lc.ch + 1))
                           : QStringLiteral("[ Box: ") + BoxIdStr(lc.box->id) + QStringLiteral(" ]") +
                                 QStringLiteral("[ Ch: ") + memberChText(lc) + QStringLiteral(" ]");
                logLine(rn_.ui(),
                        texts.text(MsgTable::CurrStsStrs, StatusText::NoFreeListenInput) + QStringLiteral(": ") +
                            unitText + where,
                        LogColour::Yellow);
                continue;
            }
            int32_t* cur = lc.listen(freeK, false);
            int32_t* pend = lc.listen(freeK, true);
            if (*pend == *cur)
                *pend = r;
            if (online) {
                if (const int32_t res = sendOwnNumber(lc, freeK, r, 0, 0); res != 1) {
                    failure = res;
                    // Ends the listeners of this speaker only; the outer loop continues with the
                    // next member.
                    break;
                }
                needsExecute = true;
            }
            *cur = r;
            const QString where = lc.mod ? slotItem(lc.slotOrBox)
                                         : QStringLiteral("[ Box: ") + BoxIdStr(lc.box->id) + QStringLiteral(" ]");
            const QString no = lc.mod ? InSqar(QStringLiteral("No: ") + QString::number(r))
                                      : QStringLiteral("[ No: ") + QString::number(r) + QStringLiteral(" ]");
            logLine(rn_.ui(),
                    texts.text(MsgTable::CurrStsStrs, StatusText::RoutingNumberSet) + QStringLiteral(": ") + unitText +
                        where + QStringLiteral("[ Ch: ") + memberChText(lc) + QStringLiteral("-o") +
                        QString::number(freeK) + QStringLiteral(" ]") + no,
                    LogColour::WhiteSmoke);
        }
    }
    return failure;
}

// Lets a group follow when one of its channels changes its own number. The channel's entry in the
// member list is updated first, then the listen inputs of the others. A channel without a group
// returns 1, and the first failure stops the rest.
int32_t GroupRouting::ChgAllOtherGrpMemsRcvRtNo(int unitId, int slotOrBox, int ch, int32_t newNo, int32_t oldNo)
{
    SystemModel& model = rn_.model();
    const RtChannel rc = findRtChannel(model, unitId, slotOrBox, ch);
    const uint8_t* gp = rc.valid() ? rc.group(false) : nullptr;
    RtGroup* g = gp ? model.grplst.group(*gp) : nullptr;
    if (!g)
        return 1;
    const uint8_t mch = rc.memberCh();
    for (int i = 0; i < g->numOfmem; ++i) {
        GrpMem& m = g->grpmem[size_t(i)];
        if (m.uid == unitId && m.slot == slotOrBox && m.ch == mch) {
            // An entry that no longer holds the old number is left as it is.
            if (m.rtno == oldNo)
                m.rtno = newNo;
            continue;
        }
    }
    const std::vector<GrpMem> members(g->grpmem.begin(), g->grpmem.begin() + g->numOfmem);
    for (const GrpMem& m : members) {
        if (m.uid == unitId && m.slot == slotOrBox && m.ch == mch)
            continue;
        if (const int32_t r = ChgRcvRtNoOfAGrpMem(m, newNo, oldNo); r != 1)
            return r;
    }
    return 1;
}

// Replaces oldNo by newNo on one member's listen inputs. A newNo of 0 stops the member listening,
// and an oldNo of 0 makes it take a free input. Members that are not intercoms return 1 unchanged.
int32_t GroupRouting::ChgRcvRtNoOfAGrpMem(const GrpMem& member, int32_t newNo, int32_t oldNo)
{
    const RtChannel rc = memberChannel(rn_.model(), member);
    if (!rc.valid() || !rc.isIntercom())
        return 1;
    // Counts the other inputs whose pending number is already newNo, so that a member does not end
    // up hearing the same channel twice.
    auto pendingNewCount = [&](int except) {
        int n = 0;
        for (int k = 1; k <= 8; ++k)
            if (k != except && *rc.listen(k, true) == newNo)
                ++n;
        return n;
    };
    for (int k = 1; k <= 8; ++k) {
        int32_t* cur = rc.listen(k, false);
        int32_t* pend = rc.listen(k, true);
        // An input with an edit not yet applied is passed over, so the user's choice is not
        // overwritten.
        if (!cur || *cur != oldNo || *pend != *cur)
            continue;
        int32_t v = newNo;
        if (newNo != 0) {
            const bool here = *pend == newNo;
            // For 12 to 30 with 12 on input 1, input 1 becomes 30 if no other input has it. If
            // input 5 already carries 30, input 1 is left at 12.
            const int elsewhere = pendingNewCount(k);
            if (here && elsewhere > 0)
                v = 0;
            else if (here || elsewhere > 0)
                continue; // the member already listens to the new number
        }
        if (!rn_.offLine()) {
            if (const int r = presetVia(rn_, rc, k, newNo, oldNo); r != 1)
                return r;
        }
        *cur = v;
        *pend = v;
        // An oldNo of 0 matches every free input, so the search ends after the first one is
        // filled.
        if (oldNo == 0)
            break;
    }
    return 1;
}

// Finds group members that have no own number and so cannot be heard. Without del it returns a
// warning text, empty if there are none; with del it takes them out of their groups and returns
// "ok" or "ng". oldFirmware is set if a found member sits on a unit for which unitFwNew is false.
QString GroupRouting::DtctDelGrpNoHasNoRtNo(bool del, bool& oldFirmware)
{
    SystemModel& model = rn_.model();
    const MessageTables& texts = rn_.texts();
    oldFirmware = false;
    struct Found {
        int grp;
        GrpMem m;
    };
    // Collected before anything is removed, because removing members changes the lists being
    // walked.
    std::vector<Found> found;
    for (int g = 1; g <= kMaxGroups; ++g) {
        const RtGroup* grp = model.grplst.group(g);
        if (!grp)
            continue;
        const int ic = intercomMembers(model, *grp);
        for (int i = 0; i < grp->numOfmem; ++i) {
            const GrpMem& m = grp->grpmem[size_t(i)];
            const RtChannel rc = memberChannel(model, m);
            if (m.rtno != 0 || !rc.valid() || rc.listenOnly())
                continue;
            // The only intercom among several members has no number by design, as
            // AssignRtNo2GrpMember gives it none. Reporting it would remove a valid member.
            if (rc.isIntercom() && ic == 1 && grp->numOfmem > 1)
                continue;
            found.push_back({g, m});
            if (!rn_.unitFwNew(m.uid))
                oldFirmware = true;
        }
    }
    if (!del) {
        if (found.empty())
            return {};
        QString text = texts.text(MsgTable::WarMsgs, WarningText::MembersWithoutNumber) + QLatin1Char('\r');
        int lastGrp = 0;
        for (const Found& f : found) {
            // The members were collected in group order, so a change of number starts a new group.
            // Two members in group 2 and one in group 5 give one line with " / " between the two,
            // then a second line.
            if (f.grp != lastGrp) {
                if (lastGrp != 0)
                    text += QLatin1Char('\r');
                text += QStringLiteral("\rL(Grp): ") + QString::number(f.grp) + QLatin1Char(' ');
                lastGrp = f.grp;
            } else {
                text += QStringLiteral(" / ");
            }
            const RtChannel rc = memberChannel(model, f.m);
            text += StrUidSltCh(texts, f.m.uid, f.m.slot, rc.ch, rc.boxType());
        }
        return text + QLatin1Char('\r');
    }
    logLine(rn_.ui(), texts.text(MsgTable::CurrStsStrs, StatusText::RemovingMembersWithoutNumber),
            LogColour::WhiteSmoke);
    GroupCounts counts{};
    // The counts are set up once and passed to each removal below.
    model.InitTempGrpmemNum(counts);
    bool ok = true;
    bool needsExecute = false;
    std::vector<bool> changed;
    for (const Found& f : found) {
        const RtChannel rc = memberChannel(model, f.m);
        if (!rc.valid())
            continue;
        // The first failure ends the loop and also prevents the execute below; removals already
        // made are not undone.
        if (SetGrpRoutingCh(f.m.uid, f.m.slot, rc.ch, counts, changed, true, needsExecute, false) != 1) {
            ok = false;
            break;
        }
        if (!rn_.offLine() && sendOwnNumber(rc, 0, 0, 256, 1) != 1) {
            ok = false;
            break;
        }
    }
    // One execute covers all removals. With nothing found it is skipped and the result is still
    // "ok".
    if (ok && !found.empty() && rn_.executeRoutings(false) != 1)
        ok = false;
    return ok ? QStringLiteral("ok") : QStringLiteral("ng");
}

// Clears the group number of each member and keeps the routing numbers. The group lists are not
// edited on the way but rebuilt after a full read. A failed command stops both loops and skips the
// rebuild, so the lists then still name members already cleared.
int32_t GroupRouting::CmdDelOnlyAllGrpNos()
{
    SystemModel& model = rn_.model();
    const MessageTables& texts = rn_.texts();
    logLine(rn_.ui(), texts.text(MsgTable::CurrStsStrs, StatusText::DeletingGroups), LogColour::WhiteSmoke);
    int32_t result = 1;
    for (int g = 1; g <= kMaxGroups && result == 1; ++g) {
        const RtGroup* grp = model.grplst.group(g);
        if (!grp)
            continue;
        const std::vector<GrpMem> members(grp->grpmem.begin(), grp->grpmem.begin() + grp->numOfmem);
        for (const GrpMem& m : members) {
            const RtChannel rc = memberChannel(model, m);
            if (!rc.valid())
                continue;
            if (uint8_t* c = rc.group(false))
                *c = 0;
            // The pending group goes to 0 as well; otherwise it would differ from the current one
            // and look like a change still to be applied.
            if (uint8_t* p = rc.group(true))
                *p = 0;
            if (rn_.offLine())
                continue;
            uint8_t slot = 0, ch = 0;
            // A channel without a link address is cleared in the model only, and the others
            // continue.
            if (!rc.linkAddress(slot, ch))
                continue;
            result = rn_.link().setGrpOnly(m.uid, slot, ch, 0, 0, static_cast<uint8_t>(g));
            if (result != 1)
                break;
        }
    }
    // The lists are rebuilt only after a successful read, so they reflect what was read rather
    // than what was sent.
    if (result == 1)
        result = rn_.RdAllRtNoAndGrp(RtNoReadAll{});
    if (result == 1) {
        int32_t pos = 0;
        RestructRtGrpUserList(GroupListRebuild{}, pos);
        rn_.RestructRoutingList();
        logLine(rn_.ui(), texts.text(MsgTable::CurrStsStrs, StatusText::GroupsDeleted), LogColour::WhiteSmoke);
    } else {
        logLine(rn_.ui(), texts.text(MsgTable::CurrStsStrs, StatusText::DeletingGroupsFailed), LogColour::OrangeRed);
    }
    return result;
}

// Gives the display texts of one group member. Returns false, with the four strings untouched, if
// the group, the member or its channel does not exist.
bool GroupRouting::GetGrpChStrings(int grp, int member, QString& unit, QString& slot, QString& ch, QString& name) const
{
    SystemModel& model = rn_.model();
    const RtGroup* g = model.grplst.group(grp);
    const GrpMem* m = g ? g->Member(member) : nullptr;
    if (!m)
        return false;
    const RtChannel rc = memberChannel(model, *m);
    if (!rc.valid())
        return false;
    // Unit IDs count from 0 but are shown from 1, so ID 0 appears as 1.
    unit = QString::number(m->uid + 1);
    if (rc.mod) {
        slot = ConstData::slotLetter(m->slot) + QStringLiteral(": ") + ConstData::modStr(rc.mod->type);
        ch = QString::number(rc.ch + 1);
        name = rn_.channelName(m->uid, m->slot, rc.ch);
        return true;
    }
    // The box ID is shown in hexadecimal, so box 10 appears as a.
    slot = QString::number(rc.box->id, 16) + QStringLiteral(": ") + BoxType2Str(rc.box->type, rc.box->chnum, true);
    if (rc.box->type == BoxType::Audio44 || rc.box->type == BoxType::Audio8)
        ch = QString::number(rc.ch + 1);
    else if (rc.ch < 2)
        ch = rn_.texts().text(MsgTable::VxbStdText, rc.ch == 0 ? 4 : 11);
    else
        ch = QString::number(rc.ch - 1);
    name = rc.box->ReadBoxName(rc.ch);
    return true;
}

// Empty unless the number display is set to 2. A group that does not exist also gives an empty
// text, because the loop never starts.
QString GroupRouting::strGrpLst4Tip(int grp) const
{
    if (grp == 0 || rn_.watch().numberDisplay != 2)
        return {};
    const RtGroup* g = rn_.model().grplst.group(grp);
    QStringList lines;
    for (int i = 0; g && i < g->numOfmem; ++i) {
        QString u, s, c, n;
        // A member whose channel can no longer be found is left out instead of giving an
        // incomplete line.
        if (GetGrpChStrings(grp, i, u, s, c, n))
            lines << u + QLatin1Char('-') + s + QLatin1Char('-') + c + QStringLiteral(" [") + n + QLatin1Char(']');
    }
    return lines.join(QLatin1Char('\r'));
}

} // namespace cvm

namespace cvm {

// Returns a bit mask of the listen inputs that carry the current own number of another member of
// the group, with bit k - 1 for input k. Inputs 1 and 4 give 1 + 8 = 9. It is 0 for a channel that
// is not an intercom or has no group.
uint8_t GroupRouting::listenInputsOfGroup(const RtChannel& rc) const
{
    if (!rc.valid() || !rc.isIntercom())
        return 0;
    const uint8_t* g = rc.group(false);
    const RtGroup* grp = g ? rn_.model().grplst.group(*g) : nullptr;
    if (!grp)
        return 0;
    uint8_t bits = 0;
    for (int i = 0; i < grp->numOfmem; ++i) {
        const RtChannel other = memberChannel(rn_.model(), grp->grpmem[size_t(i)]);
        const int32_t* own = other.valid() ? other.own(false) : nullptr;
        // A member with number 0 must be skipped, or each unused listen input would match it. The
        // channel itself is skipped so that only other members count.
        if (!own || *own == 0 || (other.unit == rc.unit && other.slotOrBox == rc.slotOrBox && other.ch == rc.ch))
            continue;
        for (int k = 1; k <= 8; ++k) {
            const int32_t* l = rc.listen(k, false);
            if (l && *l == *own)
                bits = static_cast<uint8_t>(bits | (1u << (k - 1)));
        }
    }
    return bits;
}

uint8_t GroupRouting::GetSeldModGrpMemList(int unitId, int slot, int port) const
{
    return listenInputsOfGroup(findRtChannel(rn_.model(), unitId, slot, port));
}

// j counts the box's intercom channels from 0. They follow the first two channels, so j = 0 is
// channel 2.
uint8_t GroupRouting::GetSeldBoxGrpMemList(int unitId, int boxIdx, int j) const
{
    VxbUnit* u = rn_.model().unitById(unitId);
    const CcsBox* b = u ? u->box(boxIdx) : nullptr;
    if (!b)
        return 0;
    return listenInputsOfGroup(findRtChannel(rn_.model(), unitId, kBoxSlotBase + b->id, j + 2));
}

// Works on the module selected in the model. A selected slot of kBoxSlotBase or above means a box,
// which gives 0 here.
uint8_t GroupRouting::GetSeldModGrpMemList(int port) const
{
    const SystemModel& m = rn_.model();
    return m.seldSlot < kBoxSlotBase ? GetSeldModGrpMemList(m.seldUnit, m.seldSlot, port) : 0;
}

// Uses the selected box index; if the unit or box cannot be found, the result is 0.
uint8_t GroupRouting::GetSeldBoxGrpMemList(int j) const
{
    const SystemModel& m = rn_.model();
    return GetSeldBoxGrpMemList(m.seldUnit, m.seldBoxIdx, j);
}

} // namespace cvm
