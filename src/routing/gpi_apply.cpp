// GPI contacts of modules and commentary boxes: checks, sends and applies, the whole-system GPI apply
// and taking the GPI numbers of a loaded file.

#include "base/log_line.h"
#include "base/message_tables.h"
#include "base/status_texts.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "model/type_text.h"
#include "routing/gpi_routing.h"
#include "routing/routing_numbers.h"
#include "routing/routing_text.h"

namespace cvm {

namespace {

// The same test filters the boxes that RestructGpiRtngList enters in the GPI list. Change both
// together, or a box could be sent numbers that the list never shows.
bool isGpiBox(const CcsBox& b)
{
    return b.type == BoxType::Commentary && b.rev != 0;
}

} // namespace

// Changes one contact's number: offline by writing the current number in the model, online by a
// preset to the unit. Online the model stays as it was, so callers must execute the presets and
// read the numbers back. Returns 1, kRtNoModule for an address that does not exist, or the link's
// own result when that is not 1.
int32_t GpiRouting::CmdPresetGpiNo(int unitId, int slot, int contact, int boxId, bool force, int32_t number,
                                   int32_t oldNumber)
{
    VxbUnit* u = rn_.model().unitById(unitId);
    if (!u || contact < 0)
        return kRtNoModule;
    Module* m = boxId == 31 ? u->VxbMod(slot) : nullptr;
    CcsBox* b = boxId == 31 ? nullptr : u->box(u->idxOfBox(static_cast<uint8_t>(boxId)));
    // A module contact is bounded by the length of rtno. A box contact must be 0..3, because those
    // four are kept in entries 2..5 of the box's rtno.
    if ((boxId == 31 && (!m || size_t(contact) >= m->rtno.size())) || (boxId != 31 && (!b || contact > 3)))
        return kRtNoModule;
    if (rn_.offLine()) {
        if (m)
            m->rtno[size_t(contact)] = number;
        else
            b->rtno[size_t(contact + 2)] = number;
    } else {
        const uint8_t slotByte = m ? static_cast<uint8_t>(slot) : b->comm_slt;
        // Bit 0 is the force flag and the box ID sits above it. Box 3 with force gives 3 * 2 + 1 =
        // 7; a module, with boxId 31, gives 62 or 63.
        const auto option = static_cast<uint8_t>(boxId * 2 + (force ? 1 : 0));
        const int r = rn_.link().presetGpiNo(static_cast<uint8_t>(unitId), slotByte, static_cast<uint8_t>(contact),
                                             option, wireGpiNo(number), wireGpiNo(oldNumber));
        if (r != 1)
            return r;
    }
    const MessageTables& texts = rn_.texts();
    QString head = texts.text(MsgTable::CurrStsStrs, StatusText::RoutingNumberSet);
    // The message for routing numbers is reused, with one word of it exchanged for another from
    // the text tables.
    head.replace(texts.text(MsgTable::RoutingListTexts, 4), texts.text(MsgTable::KeywordTexts, 15));
    const QString no = number == 255 ? InSqar(QStringLiteral("No: Err")) : noItem(texts, number);
    logLine(rn_.ui(),
            head + QStringLiteral(": ") + unitItem(unitId) + slotItem(m ? slot : b->comm_slt) +
                InSqar(QStringLiteral("Ch: ") + QString::number(contact + 1)) + no,
            LogColour::WhiteSmoke);
    return 1;
}

// Gathers the module's contacts and leaves the decision to check(). A non-zero direction byte
// makes an output; a channel beyond the end of the direction bytes counts as an input.
int32_t GpiRouting::ChkRoutingChgGpiMod(int unitId, int slot)
{
    VxbUnit* u = rn_.model().unitById(unitId);
    Module* m = u ? u->VxbMod(slot) : nullptr;
    if (!m || m->type != ModType::Gpi)
        return kRtNoModule;
    std::vector<Contact> cs;
    for (int c = 0; c < m->chnum && size_t(c) < m->rtno.size(); ++c) {
        const bool output = size_t(c) < m->grp_exslt_dir.size() && m->grp_exslt_dir[size_t(c)] != 0;
        cs.push_back({&m->rtno[size_t(c)], &m->rtnoT[size_t(c)], !output, c});
    }
    return check(cs, unitId, slot, false);
}

// Passes only the inputs 1..3. Output contact 0 is left to the range test in preset(), since an
// output may share its number with others and cannot collide.
int32_t GpiRouting::ChkRoutingChgGpiBox(int unitId, int boxIdx)
{
    VxbUnit* u = rn_.model().unitById(unitId);
    CcsBox* b = u ? u->box(boxIdx) : nullptr;
    if (!b || !isGpiBox(*b))
        return kRtNoModule;
    std::vector<Contact> cs;
    for (int i = 1; i <= 3; ++i)
        cs.push_back({&b->rtno[size_t(2 + i)], &b->rtnoT[size_t(2 + i)], true, i});
    return check(cs, unitId, kBoxSlotBase + b->id, true);
}

// Sends the pending numbers of one module without checking them first. The contacts point into
// rtno and rtnoT of the model, so neither vector may be resized while preset() runs.
int32_t GpiRouting::PresetRoutingNoGpiMod(int unitId, int slot, GpiChangeRecord& rec, bool force)
{
    VxbUnit* u = rn_.model().unitById(unitId);
    Module* m = u ? u->VxbMod(slot) : nullptr;
    if (!m || m->type != ModType::Gpi)
        return kRtNoModule;
    std::vector<Contact> cs;
    for (int c = 0; c < m->chnum && size_t(c) < m->rtno.size(); ++c) {
        const bool output = size_t(c) < m->grp_exslt_dir.size() && m->grp_exslt_dir[size_t(c)] != 0;
        cs.push_back({&m->rtno[size_t(c)], &m->rtnoT[size_t(c)], !output, c});
    }
    return preset(cs, unitId, slot, 31, rec, force);
}

// Unlike the check, this includes output contact 0. The slot passed on is the box's comm_slt,
// which the link needs; preset() forms the box's own address from the box ID when it publishes.
int32_t GpiRouting::PresetRoutingNoGpiBox(int unitId, int boxIdx, GpiChangeRecord& rec, bool force)
{
    VxbUnit* u = rn_.model().unitById(unitId);
    CcsBox* b = u ? u->box(boxIdx) : nullptr;
    if (!b || !isGpiBox(*b))
        return kRtNoModule;
    std::vector<Contact> cs;
    for (int i = 0; i <= 3; ++i)
        cs.push_back({&b->rtno[size_t(2 + i)], &b->rtnoT[size_t(2 + i)], i != 0, i});
    return preset(cs, unitId, b->comm_slt, b->id, rec, force);
}

// Brings the free-number map up to date after a successful apply. Only inputs matter, as outputs
// do not occupy a number. It reads the record rather than the contact pointers, because the
// current numbers have been refreshed by then.
void GpiRouting::updateAvailable(const std::vector<Contact>& contacts, const GpiChangeRecord& rec)
{
    auto& map = rn_.model().AvailableGpiNo;
    for (size_t i = 0; i < contacts.size(); ++i)
        if (rec.sent[i] && contacts[i].input)
            SystemModel::setNoUsed(map, rec.newNo[i]);
    // Old numbers are freed in a second pass, and only if no other sent input has just taken them.
    // With inputs changing 5 to 7 and 7 to 5, both numbers stay used; with a single change from 5
    // to 9, 9 becomes used and 5 free.
    for (size_t i = 0; i < contacts.size(); ++i) {
        if (!rec.sent[i] || !contacts[i].input)
            continue;
        bool taken = false;
        for (size_t j = 0; j < contacts.size(); ++j)
            taken = taken || (rec.sent[j] && contacts[j].input && rec.newNo[j] == rec.oldNo[i]);
        if (!taken)
            SystemModel::setNoFree(map, rec.oldNo[i]);
    }
}

// Runs the whole change for one module: check, preset, execute, refresh the current numbers, then
// adjust the free map. Each step runs only if the one before it succeeded, so a failure leaves the
// map unchanged.
int32_t GpiRouting::ApplyRoutingChgGpiMod(int unitId, int slot)
{
    if (const int32_t c = ChkRoutingChgGpiMod(unitId, slot); c < 0)
        return c;
    VxbUnit* u = rn_.model().unitById(unitId);
    Module* m = u ? u->VxbMod(slot) : nullptr;
    std::vector<Contact> cs;
    for (int c = 0; m && c < m->chnum && size_t(c) < m->rtno.size(); ++c) {
        const bool output = size_t(c) < m->grp_exslt_dir.size() && m->grp_exslt_dir[size_t(c)] != 0;
        cs.push_back({&m->rtno[size_t(c)], &m->rtnoT[size_t(c)], !output, c});
    }
    GpiChangeRecord rec;
    int32_t r = preset(cs, unitId, slot, 31, rec, false);
    // With nothing sent there is nothing to execute, and the result stays 1.
    if (r == 1 && rec.any()) {
        r = rn_.executeRoutings(true);
        if (r == 1)
            r = rn_.UpdateRtNosMod(unitId, slot, RtNoRead{.manual = true, .inApplying = true});
        if (r == 1)
            updateAvailable(cs, rec);
    }
    // Published on failure too, because preset() may have put pending numbers back.
    rn_.publishFor(ChangeKind::Pending, unitId, slot, ParamRoutingNumber | ParamGroup);
    return r;
}

int32_t GpiRouting::ApplyRoutingChgGpiBox(int unitId, int boxIdx)
{
    if (const int32_t c = ChkRoutingChgGpiBox(unitId, boxIdx); c < 0)
        return c;
    // The lookup is not tested again because the check above returns for a missing unit or box.
    // This relies on kRtNoModule being negative.
    CcsBox* b = rn_.model().unitById(unitId)->box(boxIdx);
    std::vector<Contact> cs;
    for (int i = 0; i <= 3; ++i)
        cs.push_back({&b->rtno[size_t(2 + i)], &b->rtnoT[size_t(2 + i)], i != 0, i});
    GpiChangeRecord rec;
    int32_t r = preset(cs, unitId, b->comm_slt, b->id, rec, false);
    if (r == 1 && rec.any()) {
        r = rn_.executeRoutings(true);
        if (r == 1)
            r = rn_.UpdateRtNosBox(unitId, boxIdx, 4, RtNoRead{.manual = true, .inApplying = true});
        if (r == 1)
            updateAvailable(cs, rec);
    }
    rn_.publishFor(ChangeKind::Pending, unitId, kBoxSlotBase + b->id, ParamRoutingNumber | ParamGroup);
    return r;
}

// Presets the pending numbers of all units first and executes them once at the end, so numbers can
// move between modules in one step. The first failing preset returns at once, before anything is
// executed.
int32_t GpiRouting::ExecuteGpiRoutings(bool /*loading*/, bool modulesOnly)
{
    SystemModel& model = rn_.model();
    bool sent = false;
    for (VxbUnit& u : model.vxbs.units) {
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m || m->type != ModType::Gpi)
                continue;
            GpiChangeRecord rec;
            // Force is needed here because preset() recognises an exchange of numbers only within
            // one module or box, not between two of them.
            if (const int32_t r = PresetRoutingNoGpiMod(u.id, s, rec, true); r != 1)
                return r;
            sent = sent || rec.any();
        }
        if (modulesOnly)
            continue;
        for (int bi = 0; bi < u.bNum(); ++bi) {
            if (!isGpiBox(u.boxes[size_t(bi)]))
                continue;
            GpiChangeRecord rec;
            if (const int32_t r = PresetRoutingNoGpiBox(u.id, bi, rec, true); r != 1)
                return r;
            sent = sent || rec.any();
        }
    }
    if (!sent)
        return 1;
    if (const int32_t r = rn_.executeRoutings(true, QStringLiteral("GPI ")); r != 1)
        return r;
    if (const int32_t r = rn_.RdAllRtNoAndGrp(RtNoReadAll{.onlyGpi = true}); r != 1)
        return r;
    // The rebuild fills the free map from the numbers just read, so updateAvailable() is not
    // needed on this path.
    return RestructGpiRtngList(GpiListRebuild{});
}

// Writes only pending numbers; nothing is sent until an apply or ExecuteGpiRoutings. Units are
// matched by ID, and a unit of the file that the live model lacks is skipped.
void GpiRouting::CopyTmpOrZeroGpiNo2Temp(bool setZero, int sections)
{
    SystemModel& model = rn_.model();
    const bool gpiSection = (sections & 8) != 0;
    for (const VxbUnit& fu : model.vxbs_tmp.units) {
        VxbUnit* lu = model.unitById(fu.id);
        if (!lu)
            continue;
        for (int s = 0; s < lu->nos; ++s) {
            Module* lm = lu->VxbMod(s);
            const Module* fm = fu.VxbMod(s);
            if (!lm || lm->type != ModType::Gpi || (!setZero && (!fm || fm->type != ModType::Gpi)))
                continue;
            for (size_t c = 0; c < lm->rtnoT.size(); ++c) {
                if (setZero) {
                    lm->rtnoT[c] = 0;
                    continue;
                }
                // A file module with fewer channels leaves the pending numbers of the remaining
                // channels as they are.
                if (c >= fm->rtno.size())
                    break;
                int32_t v = fm->rtno[c];
                // With the section bit set, a number outside the range becomes 0, but 255 is kept
                // as the marker an output may carry: 200 turns into 0, 255 stays 255.
                if (gpiSection && (v < 0 || v > kMaxGpiNo) && v != 255)
                    v = 0;
                lm->rtnoT[c] = v;
            }
        }
        if (setZero || !gpiSection)
            continue;
        for (const CcsBox& fb : fu.boxes) {
            const uint8_t bi = lu->idxOfBox(fb.id);
            CcsBox* lb = lu->box(bi);
            // A box takes the file's numbers only if type and channel count agree, since the ID
            // alone may belong to a different kind of box.
            if (!lb || lb->type != fb.type || lb->chnum != fb.chnum || !isGpiBox(*lb))
                continue;
            for (size_t c = 2; c < 6; ++c) {
                const int32_t v = fb.rtno[c];
                // Here 255 becomes 0 as well, because preset() accepts that marker only for module
                // outputs.
                lb->rtnoT[c] = v < 0 || v > kMaxGpiNo ? 0 : v;
            }
        }
    }
}

} // namespace cvm
