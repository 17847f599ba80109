/*
 * Keeps the GPI connection list and the map of free input numbers in line with the model, and
 * holds the two steps that the module and box changes share. Both steps work on contacts that
 * point at the current and pending numbers in the model, so a refused number is put back in place.
 * The usual order is check, preset, execute, refresh, then an update of the map. The map follows
 * inputs only: a number belongs to one input but may be carried by many outputs.
 */
#include "routing/gpi_routing.h"
#include "base/log_line.h"
#include "base/status_texts.h"

#include "base/message_tables.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "model/type_text.h"
#include "routing/routing_numbers.h"
#include "routing/routing_text.h"

#include <algorithm>

namespace cvm {

namespace {

// Lies outside 1..kMaxGpiNo, so it never occupies a number in the free map. The log shows it as
// Err.
constexpr int32_t kFaulty = 255;

bool isGpiBox(const CcsBox& b)
{
    return b.type == BoxType::Commentary && b.rev != 0;
}

} // namespace

// False for an empty record as well, so a module without contacts causes no execute.
bool GpiChangeRecord::any() const
{
    return std::find(sent.begin(), sent.end(), true) != sent.end();
}

GpiRouting::GpiRouting(RoutingNumbers& numbers) : rn_(numbers) {}

// Rebuilds from the current numbers, not the pending ones. With onlyClear it stops before the free
// map is touched; if the re-read fails, both the list and the map have already been cleared.
int32_t GpiRouting::RestructGpiRtngList(GpiListRebuild how)
{
    SystemModel& model = rn_.model();
    // The list only grows, so that at() finds an entry for each valid number.
    if (model.gpilst.rtgs.size() < size_t(kGpiListSize))
        model.gpilst.rtgs.resize(size_t(kGpiListSize));
    model.gpilst.clearConnections();
    if (how.onlyClear)
        return -1;
    model.ClearAvailableGpiNo();
    if (how.reread)
        if (const int r = rn_.RdAllRtNoAndGrp(RtNoReadAll{.onlyGpi = true}); r != 1)
            return r;
    auto enter = [&](int32_t n, uint8_t unit, int slot, int ch, bool input) {
        Routing* r = model.gpilst.at(gpiListIndex(n));
        if (!r)
            return; // 0, or a value no GPI contact can carry
        // An input with a real number becomes the source and occupies that number. An output
        // becomes a destination, and so does an input that reads 255, which occupies nothing.
        if (input && n != kFaulty) {
            r->AddSrc(unit, static_cast<uint8_t>(slot), static_cast<uint8_t>(ch));
            SystemModel::setNoUsed(model.AvailableGpiNo, n);
        } else {
            r->AddDsn(unit, static_cast<uint8_t>(slot), static_cast<uint8_t>(ch), 255);
        }
    };
    for (const VxbUnit& u : model.vxbs.units) {
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m || m->type != ModType::Gpi)
                continue;
            for (int c = 0; c < m->chnum && size_t(c) < m->rtno.size(); ++c) {
                const bool output = size_t(c) < m->grp_exslt_dir.size() && m->grp_exslt_dir[size_t(c)] != 0;
                enter(m->rtno[size_t(c)], u.id, s, c, !output);
            }
        }
        for (const CcsBox& b : u.boxes) {
            if (!isGpiBox(b))
                continue;
            // Entry 2 holds the output, contact 0; entries 3..5 hold inputs 1..3.
            enter(b.rtno[2], u.id, kBoxSlotBase + b.id, 0, false);
            for (int i = 1; i <= 3; ++i)
                enter(b.rtno[size_t(2 + i)], u.id, kBoxSlotBase + b.id, i, true);
        }
    }
    return 1;
}

// Tests the pending numbers before anything is sent. Returns 1, -29 for a number out of range, -30
// for two inputs changed to the same number, or -31 for a number in use. The contacts are copied
// but their pointers are not, so the resets for -30 and -31 reach the model; -29 leaves the
// pending number standing.
int32_t GpiRouting::check(std::vector<Contact> contacts, int unitId, int slotOrBox, bool box)
{
    const MessageTables& texts = rn_.texts();
    auto log = [&](const QString& text) { logLine(rn_.ui(), text, LogColour::Yellow); };
    auto withNo = [&](int msg, int32_t n) {
        return texts.text(MsgTable::CurrStsStrs, msg) + QStringLiteral(": ") + InSqar(QString::number(n));
    };
    for (size_t i = 0; i < contacts.size(); ++i) {
        Contact& c = contacts[i];
        const int32_t p = *c.pend;
        if ((!box || c.input) && (p < 0 || p > kMaxGpiNo)) {
            QString t = texts.text(MsgTable::CurrStsStrs, StatusText::NumberRange);
            t.replace(QStringLiteral("256"), c.input ? QStringLiteral("128") : QStringLiteral("128, Err"));
            log(t);
            return -29;
        }
        // Outputs may share a number, and 0 means none and may repeat, so only changed inputs with
        // a number are compared.
        if (!c.input || p == *c.cur || p == 0)
            continue;
        for (size_t j = 0; j < contacts.size(); ++j) {
            Contact& o = contacts[j];
            // If contacts 1 and 2 are both changed to 9, contact 2 goes back to its current number
            // and contact 1 keeps the 9. An unchanged input that already holds 9 is left to the
            // next loop.
            if (j != i && o.input && *o.pend == p && *o.pend != *o.cur) {
                *o.pend = *o.cur;
                rn_.publishFor(ChangeKind::Pending, unitId, slotOrBox, ParamRoutingNumber | ParamGroup);
                log(withNo(box && p > kMaxGpiNo ? 52 : 28, p));
                return -30;
            }
        }
    }
    for (Contact& c : contacts) {
        const int32_t n = *c.pend;
        if (!c.input || n == *c.cur || n < 1 || n > kMaxGpiNo || SystemModel::isNoFree(rn_.model().AvailableGpiNo, n))
            continue;
        bool swap = false;
        // A used number is still allowed if another contact of the same module or box is giving it
        // up. For 5 to 7 and 7 to 5, each finds its new number held by an input that is leaving
        // it. Otherwise the number belongs to an input that keeps it.
        for (const Contact& o : contacts)
            swap = swap || (&o != &c && o.input && *o.cur == n && *o.pend != n);
        if (!swap) {
            *c.pend = *c.cur;
            rn_.publishFor(ChangeKind::Pending, unitId, slotOrBox, ParamRoutingNumber | ParamGroup);
            log(withNo(29, n));
            return -31;
        }
    }
    return 1;
}

// Sends each contact whose pending number differs from the current one. A number that cannot be
// sent is put back and the loop goes on, still returning 1; a failed send returns at once. The
// record runs parallel to the contacts and shows what went out before that.
int32_t GpiRouting::preset(std::vector<Contact>& contacts, int unitId, int slot, int boxId, GpiChangeRecord& rec,
                           bool force)
{
    const MessageTables& texts = rn_.texts();
    rec.sent.assign(contacts.size(), false);
    rec.oldNo.assign(contacts.size(), 0);
    rec.newNo.assign(contacts.size(), 0);
    for (size_t i = 0; i < contacts.size(); ++i) {
        Contact& c = contacts[i];
        const int32_t n = *c.pend;
        // Copied before the send, because offline CmdPresetGpiNo overwrites the current number and
        // the record needs the old one.
        const int32_t old = *c.cur;
        if (n == old)
            continue;
        const bool inUse = c.input && n >= 1 && n <= kMaxGpiNo && !SystemModel::isNoFree(rn_.model().AvailableGpiNo, n);
        // An input cannot be faulty: only an output may be given the marker back.
        const bool sendable = (n >= 0 && n <= kMaxGpiNo) || (n == kFaulty && !c.input && boxId == 31);
        if (!sendable) {
            *c.pend = old;
            rn_.publishFor(ChangeKind::Pending, unitId, boxId == 31 ? slot : kBoxSlotBase + boxId,
                           ParamRoutingNumber | ParamGroup);
            logLine(rn_.ui(),
                    inUse ? texts.text(MsgTable::CurrStsStrs, StatusText::NumberInUse) + QStringLiteral(": ") +
                                InSqar(QString::number(n))
                          : texts.text(MsgTable::CurrStsStrs, StatusText::NumberRange),
                    LogColour::Yellow);
            continue;
        }
        bool swap = false;
        if (inUse)
            for (const Contact& o : contacts)
                swap = swap || (&o != &c && o.input && *o.cur == n && *o.pend != n);
        // Force is set for an exchange within these contacts or when the caller asks for it.
        // Outputs never need it, since sharing a number is normal for them.
        const bool f = c.input && (force || swap);
        if (const int r = CmdPresetGpiNo(unitId, slot, c.contact, boxId, f, n, old); r != 1)
            return r;
        rec.sent[i] = true;
        rec.oldNo[i] = old;
        rec.newNo[i] = n;
    }
    return 1;
}

} // namespace cvm
