/*
 * Checks the pending routing numbers of one module or box, sends those that differ from the
 * current ones, has them executed and reads the result back. The Chk, Preset and Apply methods
 * flatten their module or box into a list of entries pointing at the model's numbers, so one
 * check(), preset() and apply() serve the different layouts. apply() lets preset() record what it
 * sent and goes on only if something was. Callers run the check first, because preset() does not
 * look for duplicates. The entries are raw pointers, so the model's arrays must not be resized
 * while a list is in use.
 */
#include "routing/routing_edits.h"
#include "base/log_line.h"
#include "base/status_texts.h"

#include "base/message_tables.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "model/type_text.h"
#include "routing/routing_channel.h"
#include "routing/routing_numbers.h"
#include "routing/routing_text.h"

#include <algorithm>

namespace cvm {

// Must be called with the length of the entry list before mark(), since positions in the record
// are positions in that list, not channel numbers.
void RtChangeRecord::reset(size_t n)
{
    sent.assign(n, false);
    oldNo.assign(n, 0);
    newNo.assign(n, 0);
}

// A position beyond the last reset() is ignored, so a record that was never reset stays empty.
void RtChangeRecord::mark(size_t i, int32_t o, int32_t n)
{
    if (i >= sent.size())
        return;
    sent[i] = true;
    oldNo[i] = o;
    newNo[i] = n;
}

bool RtChangeRecord::any() const
{
    return std::find(sent.begin(), sent.end(), true) != sent.end();
}

RoutingEdits::RoutingEdits(RoutingNumbers& numbers, GroupRouting& groups, GpiRouting& gpi)
    : rn_(numbers), grp_(groups), gpi_(gpi)
{
}

// Classes outside Input..Both give an empty list, for which check() returns 0 and preset() sends
// nothing.
std::vector<RoutingEdits::Entry> RoutingEdits::stdModEntries(Module& m)
{
    std::vector<Entry> e;
    const uint8_t cls = m.ioType();
    if (cls < IoClass::Input || cls > IoClass::Both)
        return e;
    const bool fs96 = rn_.model().isFs96();
    // Inputs come first in a module that has both directions, so a channel is an input when its
    // number is below this count.
    const int inputs = cls == IoClass::Output ? 0 : moduleInputCount(m, fs96);
    for (int c = 0; c < m.chnum && size_t(c) < m.rtno.size(); ++c) {
        // Skipped channels make list position and channel number differ. With 32..63 missing at 96
        // kHz, channel 64 sits at position 32, which is why the entry carries its own index.
        if (madiChannelMissing(m, fs96, c))
            continue;
        e.push_back({&m.rtno[size_t(c)], &m.rtnoT[size_t(c)], c < inputs, c, c, c});
    }
    return e;
}

std::vector<RoutingEdits::Entry> RoutingEdits::intcmModEntries(Module& m)
{
    std::vector<Entry> e;
    if (!m.isIntercom())
        return e;
    const bool four = m.type == ModType::Intcm4W;
    for (int p = 0; p < std::min<int>(m.chnum, 2); ++p)
        for (int k = 0; k <= 8; ++k) {
            const size_t i = size_t(9 * p + k);
            if (i >= m.intcmRtno.size())
                break;
            // The index runs on through both ports: port 1, listen input 4 is 13. A four-wire
            // module has two names per port, so port 1 uses name 2 for its talk source and name 3
            // for its listen inputs; other types have one name per port.
            e.push_back({&m.intcmRtno[i], &m.intcmRtnoT[i], k == 0, int(i), p, four ? 2 * p + (k == 0 ? 0 : 1) : p});
        }
    return e;
}

// A remote box gets an empty list, as its numbers are handled by intcmBoxEntries(). A commentary
// box has its second microphone only with a revision.
std::vector<RoutingEdits::Entry> RoutingEdits::stdBoxEntries(CcsBox& b)
{
    std::vector<Entry> e;
    int n = 0;
    if (b.type == BoxType::Commentary)
        n = b.rev != 0 ? 2 : 1;
    else if (b.type == BoxType::Audio44)
        n = std::min<int>(b.BoxChMax(), CcsBox::kRtnos);
    else if (b.type == BoxType::Audio8)
        n = 8;
    for (int c = 0; c < n; ++c)
        e.push_back({&b.rtno[size_t(c)], &b.rtnoT[size_t(c)], isBoxInputCh(b, c), c, c, c});
    return e;
}

std::vector<RoutingEdits::Entry> RoutingEdits::intcmBoxEntries(CcsBox& b)
{
    std::vector<Entry> e;
    if (b.type != BoxType::Commentary && b.type != BoxType::Remote)
        return e;
    for (int c = 2; c < boxIntercomEnd(b); ++c)
        for (int k = 0; k <= 8; ++k) {
            const size_t i = size_t(9 * (c - 2) + k);
            // The offset of 100 tells an intercom entry from a plain box channel in the same send
            // call: channel 3, listen input 2 is entry 9 * 1 + 2 = 11 and goes out as 111.
            e.push_back({&b.intcmRtno[i], &b.intcmRtnoT[i], k == 0, 100 + int(i), c, c});
        }
    return e;
}

// Looks at inputs alone, since outputs may share a number. The list is a copy but its pointers
// lead into the model, so setting a number back changes the model. It stops at the first refusal;
// further conflicts show up on the next call.
int32_t RoutingEdits::check(std::vector<Entry> all, int unitId, int slotOrBox)
{
    std::vector<Entry> in;
    for (const Entry& e : all)
        if (e.input)
            in.push_back(e);
    if (in.empty())
        return 0;
    const MessageTables& texts = rn_.texts();
    auto refuse = [&](int msg, int32_t n, int32_t result) {
        rn_.publishFor(ChangeKind::Pending, unitId, slotOrBox, ParamRoutingNumber | ParamGroup);
        logLine(rn_.ui(), texts.text(MsgTable::CurrStsStrs, msg) + QStringLiteral(": ") + InSqar(QString::number(n)),
                LogColour::Yellow);
        return result;
    };
    for (size_t i = 0; i < in.size(); ++i) {
        const int32_t p = *in[i].pend;
        if (p < 0 || p > kMaxRtNo) {
            logLine(rn_.ui(), texts.text(MsgTable::CurrStsStrs, StatusText::NumberRange), LogColour::Yellow);
            return -29;
        }
        // An unchanged number needs no test, and 0 disconnects, so several inputs may ask for it
        // at once.
        if (p == *in[i].cur || p == 0)
            continue;
        // Two changed inputs must not ask for the same number. With input 0 going 5 to 7 and input
        // 1 going 6 to 7, input 1 is set back to 6 and the result is -30.
        for (size_t j = 0; j < in.size(); ++j) {
            if (j != i && *in[j].pend == p && *in[j].pend != *in[j].cur) {
                *in[j].pend = *in[j].cur;
                return refuse(28, p, -30);
            }
        }
    }
    for (size_t i = 0; i < in.size(); ++i) {
        const int32_t n = *in[i].pend;
        if (n == *in[i].cur || n < 1 || n > kMaxRtNo || SystemModel::isNoFree(rn_.model().AvailableLrn, n))
            continue;
        // A used number is still acceptable when another input in the list gives it up. Inputs
        // going 4 to 5 and 5 to 4 both pass; if the second stays on 5, the first returns to 4 with
        // -31.
        bool swap = false;
        for (size_t j = 0; j < in.size() && !swap; ++j)
            swap = j != i && *in[j].cur == n && *in[j].pend != n;
        if (!swap) {
            *in[i].pend = *in[i].cur;
            return refuse(29, n, -31);
        }
    }
    return 1;
}

// Sends the entries whose pending number differs, without executing them. A failed send ends the
// loop at once, and entries sent before it stay marked in `rec`. `grpChanged` is only ever raised
// here, so callers start it at false and may collect it over several calls.
int32_t RoutingEdits::preset(std::vector<Entry>& entries, int unitId, int slotOrBox, int boxIdx, RtChangeRecord& rec,
                             bool force, bool& grpChanged)
{
    SystemModel& model = rn_.model();
    const MessageTables& texts = rn_.texts();
    rec.reset(entries.size());
    VxbUnit* u = model.unitById(unitId);
    // boxIdx is -1 for a module. For a box two numberings are in play: boxIdx is its position in
    // the unit, slotOrBox is 20 + its ID.
    Module* m = slotOrBox < kBoxSlotBase && u ? u->VxbMod(slotOrBox) : nullptr;
    CcsBox* b = boxIdx >= 0 && u ? u->box(boxIdx) : nullptr;
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        const int32_t n = *e.pend;
        const int32_t old = *e.cur;
        if (n == old)
            continue;
        const bool inUse = e.input && n >= 1 && n <= kMaxRtNo && !SystemModel::isNoFree(model.AvailableLrn, n);
        // Unlike a failed send, a number out of range is set back and skipped, and the loop goes
        // on with the next entry.
        if (n < 0 || n > kMaxRtNo) {
            *e.pend = old;
            rn_.publishFor(ChangeKind::Pending, unitId, slotOrBox, ParamRoutingNumber | ParamGroup);
            logLine(rn_.ui(), texts.text(MsgTable::CurrStsStrs, StatusText::NumberRange), LogColour::Yellow);
            continue;
        }
        // The first half of an exchange is sent while the other input still holds the number, so
        // it needs the force flag even if the caller did not ask for it. Outputs are never forced.
        bool swap = false;
        if (inUse)
            for (const Entry& o : entries)
                swap = swap || (&o != &e && o.input && *o.cur == n && *o.pend != n);
        const bool f = e.input && (force || swap);
        const int r = b ? rn_.CmdPresetLrnBox(unitId, boxIdx, e.index, f, n, old)
                        : rn_.CmdPresetLrn(unitId, slotOrBox, e.index, f, n, old);
        if (r != 1)
            return r;
        // Names follow the number: an input takes its number's name, an output its source's name.
        if (e.input && n != 0) {
            const Routing* rt = model.rtlst.byNumber(n);
            if (rt && !rt->name.isEmpty()) {
                if (m && e.nameIdx < m->name.size() && e.nameIdx < m->nameT.size()) {
                    m->name[e.nameIdx] = m->nameT[e.nameIdx] = rt->name;
                } else if (b) {
                    QString nm = rt->name;
                    b->RenameBox(e.ch, nm, 1);
                }
                rn_.publishFor(ChangeKind::Names, unitId, slotOrBox, ParamName, e.ch);
            }
        } else if (!e.input && n != 0 && (m ? rn_.watch().copyNamesMod : rn_.watch().copyNamesBox)) {
            QString src;
            if (rn_.GetSrcChName(n, src) == 1) {
                // The pending name follows in either case; the current name changes at once only
                // while the routing list is being edited.
                const bool current = rn_.watch().routingListEditing;
                if (m && e.nameIdx < m->name.size() && e.nameIdx < m->nameT.size()) {
                    m->nameT[e.nameIdx] = src;
                    if (current)
                        m->name[e.nameIdx] = src;
                } else if (b) {
                    b->RenameBox(e.ch, src, current ? 1 : 0);
                }
                rn_.publishFor(ChangeKind::Names, unitId, slotOrBox, ParamName, e.ch);
            }
        }
        // Members of a group are tied to each other's numbers, so a changed number of a grouped
        // input has to reach the other members. The flag is raised even when that step is skipped,
        // so that the caller reads the numbers again.
        if (e.input) {
            const RtChannel rc = findRtChannel(model, unitId, slotOrBox, e.ch);
            const uint8_t* g = rc.valid() ? rc.group(false) : nullptr;
            if (g && *g != 0) {
                grpChanged = true;
                if (rn_.offLine() || rn_.connectedFwNew())
                    if (const int32_t gr = grp_.ChgAllOtherGrpMemsRcvRtNo(unitId, slotOrBox, e.ch, n, old); gr != 1)
                        return gr;
            }
        }
        if (!grpChanged)
            rn_.feed().publish(Change::of(ChangeKind::Routing).aboutNumber(n));
        // Marked last, so an entry that failed on the way does not count as sent.
        rec.mark(i, old, n);
    }
    return 1;
}

// Runs preset(), execute and read-back, each only if the step before returned 1. `changed` is set
// just when the read-back succeeded. With nothing to send the result is still 1, and the pending
// notice goes out on failure too.
int32_t RoutingEdits::apply(std::vector<Entry> entries, int unitId, int slotOrBox, int boxIdx, int boxParts,
                            bool& changed, bool& grpChanged)
{
    changed = false;
    RtChangeRecord rec;
    int32_t r = preset(entries, unitId, slotOrBox, boxIdx, rec, false, grpChanged);
    if (r == 1 && rec.any()) {
        r = rn_.executeRoutings(true);
        // The standard part is read back in either case: the intercom apply passes 2 and reads
        // parts 3, the standard apply passes 1 and reads 1.
        if (r == 1)
            r = boxIdx >= 0
                    ? rn_.UpdateRtNosBox(unitId, boxIdx, boxParts | 1, RtNoRead{.manual = true, .inApplying = true})
                    : rn_.UpdateRtNosMod(unitId, slotOrBox, RtNoRead{.manual = true, .inApplying = true});
        if (r == 1) {
            // Numbers taken by inputs are used now; those given up are free unless another changed input
            // of the same module or box took them.
            auto& map = rn_.model().AvailableLrn;
            // Used numbers are marked before any are freed. With input 0 going 4 to 5 and input 1
            // going 5 to 9, numbers 5 and 9 become used, 4 becomes free, and 5 stays used because
            // input 0 took it.
            for (size_t i = 0; i < entries.size(); ++i)
                if (rec.sent[i] && entries[i].input)
                    SystemModel::setNoUsed(map, rec.newNo[i]);
            for (size_t i = 0; i < entries.size(); ++i) {
                if (!rec.sent[i] || !entries[i].input)
                    continue;
                bool taken = false;
                for (size_t j = 0; j < entries.size(); ++j)
                    taken = taken || (rec.sent[j] && entries[j].input && rec.newNo[j] == rec.oldNo[i]);
                if (!taken)
                    SystemModel::setNoFree(map, rec.oldNo[i]);
            }
            changed = true;
        }
    }
    rn_.publishFor(ChangeKind::Pending, unitId, slotOrBox, ParamRoutingNumber | ParamGroup);
    return r;
}

// These macros return from the calling method when the module or box is missing. They rely on
// parameters named unitId and slot or boxIdx, and declare u_, so a method can use just one of
// them, once.
#define CVM_MOD_OR_FAIL(m)                                                                                             \
    VxbUnit* u_ = rn_.model().unitById(unitId);                                                                        \
    Module* m = u_ ? u_->VxbMod(slot) : nullptr;                                                                       \
    if (!m)                                                                                                            \
        return kRtNoModule;
#define CVM_BOX_OR_FAIL(b)                                                                                             \
    VxbUnit* u_ = rn_.model().unitById(unitId);                                                                        \
    CcsBox* b = u_ ? u_->box(boxIdx) : nullptr;                                                                        \
    if (!b)                                                                                                            \
        return kRtNoModule;

int32_t RoutingEdits::ChkRoutingChgStdMod(int unitId, int slot)
{
    CVM_MOD_OR_FAIL(m)
    return check(stdModEntries(*m), unitId, slot);
}

int32_t RoutingEdits::ChkRoutingChgIntcmMod(int unitId, int slot)
{
    CVM_MOD_OR_FAIL(m)
    return check(intcmModEntries(*m), unitId, slot);
}

// Microphones and intercom channels are checked as one list, so that a number asked for by both
// kinds is noticed.
int32_t RoutingEdits::ChkRoutingChgAllBox(int unitId, int boxIdx)
{
    CVM_BOX_OR_FAIL(b)
    std::vector<Entry> all = stdBoxEntries(*b);
    for (const Entry& e : intcmBoxEntries(*b))
        all.push_back(e);
    return check(all, unitId, kBoxSlotBase + b->id);
}

// The Preset methods only send. Executing and reading back is left to the caller, which can then
// send many modules and execute once.
int32_t RoutingEdits::PresetRoutingNoStdMod(int unitId, int slot, RtChangeRecord& rec, bool force, bool& grpChanged)
{
    CVM_MOD_OR_FAIL(m)
    auto e = stdModEntries(*m);
    return preset(e, unitId, slot, -1, rec, force, grpChanged);
}

int32_t RoutingEdits::PresetRoutingNoIntcmMod(int unitId, int slot, RtChangeRecord& rec, bool force, bool& grpChanged)
{
    CVM_MOD_OR_FAIL(m)
    auto e = intcmModEntries(*m);
    return preset(e, unitId, slot, -1, rec, force, grpChanged);
}

int32_t RoutingEdits::PresetRoutingNoStdBox(int unitId, int boxIdx, RtChangeRecord& rec, bool force, bool& grpChanged)
{
    CVM_BOX_OR_FAIL(b)
    auto e = stdBoxEntries(*b);
    return preset(e, unitId, kBoxSlotBase + b->id, boxIdx, rec, force, grpChanged);
}

int32_t RoutingEdits::PresetRoutingNoIntcmBox(int unitId, int boxIdx, RtChangeRecord& rec, bool force, bool& grpChanged)
{
    CVM_BOX_OR_FAIL(b)
    auto e = intcmBoxEntries(*b);
    return preset(e, unitId, kBoxSlotBase + b->id, boxIdx, rec, force, grpChanged);
}

int32_t RoutingEdits::ApplyRoutingChgStdMod(int unitId, int slot, bool& changed, bool& grpChanged)
{
    CVM_MOD_OR_FAIL(m)
    return apply(stdModEntries(*m), unitId, slot, -1, 0, changed, grpChanged);
}

int32_t RoutingEdits::ApplyRoutingChgIntcmMod(int unitId, int slot, bool& changed, bool& grpChanged)
{
    CVM_MOD_OR_FAIL(m)
    return apply(intcmModEntries(*m), unitId, slot, -1, 0, changed, grpChanged);
}

int32_t RoutingEdits::ApplyRoutingChgStdBox(int unitId, int boxIdx, bool& changed, bool& grpChanged)
{
    CVM_BOX_OR_FAIL(b)
    return apply(stdBoxEntries(*b), unitId, kBoxSlotBase + b->id, boxIdx, 1, changed, grpChanged);
}

int32_t RoutingEdits::ApplyRoutingChgIntcmBox(int unitId, int boxIdx, bool& changed, bool& grpChanged)
{
    CVM_BOX_OR_FAIL(b)
    return apply(intcmBoxEntries(*b), unitId, kBoxSlotBase + b->id, boxIdx, 2, changed, grpChanged);
}

#undef CVM_MOD_OR_FAIL
#undef CVM_BOX_OR_FAIL

} // namespace cvm
