/*
 * Finds out what a unit holds after a write with an unknown outcome. resolve() picks a read-back
 * by the command code; the read-back refreshes the model, publishes the change and fills an
 * Outcome, which report() turns into a log line. Only an Outcome held as Yes turns the failure
 * into success. Routing numbers and clock settings are re-read but not compared, so their failure
 * code stands.
 */
#include "app/write_read_back.h"
#include "base/log_line.h"

#include "base/change_feed.h"
#include "base/link_result.h"
#include "base/log_line.h"
#include "base/ui_port.h"
#include "link/commands.h"
#include "model/system_model.h"
#include "model/type_text.h"
#include "monitor/status_reader.h"
#include "params/mic_params.h"
#include "params/param_parts.h"
#include "routing/routing_numbers.h"

namespace cvm {

namespace {

constexpr int kBoxLinkSlotBase = 12; // a box channel is addressed through its virtual slot + 12
// Slots 0 to 10 are modules; a higher slot number in a write belongs to a box.
constexpr int kModuleSlots = 11;

// Byte i of the write's data (after the byte count and the code); 0 past its end.
uint8_t dataByte(const Frame& w, size_t i)
{
    return w.size() > i + 2 ? w[i + 2] : 0;
}

// A bit number outside 0 to 7 counts as clear, which also keeps the shift within the byte.
bool bitOf(uint8_t v, int bit)
{
    return bit >= 0 && bit < 8 && ((v >> bit) & 1u);
}

} // namespace

int WriteReadBack::resolve(const Frame& write, int rc)
{
    // The code goes back untouched for a call made during a read-back, for a frame without a data
    // byte after the count and the code, and for a result that leaves no doubt about the outcome.
    if (busy_ || write.size() < 3 || !writeOutcomeUnknown(rc))
        return rc;
    busy_ = true;
    Outcome o;
    switch (write[1]) {
    case cmd::SetPhantom:
    case cmd::SetLimiter:
    case cmd::SetPad:
    case cmd::ChangeGain:
    case cmd::SetSrc:
    case cmd::MadiParamCont:
    case cmd::Set2wParams:
        o = channelParam(write);
        break;
    case cmd::WrUnitName:
        o = unitName(write);
        break;
    case cmd::PresetLrn:
    case cmd::PresetGpiNo:
        o = routingNumbers(write);
        break;
    case cmd::SetMasterClk:
        o = clock(write);
        break;
    // Other codes keep the empty Outcome: nothing is read, the log says the change may or may not
    // have been made, and rc stands.
    default:
        break;
    }
    busy_ = false;
    report(o, rc);
    return o.held == Held::Yes ? int(LinkResult::Ok) : rc;
}

// Takes unit, slot, channel and value from the first four data bytes. A module is compared through
// its own fields, a box through MicParams, because a box write carries a link address that must
// first be traced back to a box and channel.
WriteReadBack::Outcome WriteReadBack::channelParam(const Frame& w)
{
    Outcome o;
    const uint8_t code = w[1];
    const int unitId = dataByte(w, 0);
    const int slot = dataByte(w, 1);
    const int ch = dataByte(w, 2);
    const uint8_t value = dataByte(w, 3);
    const int listIdx = params::listIdxOf(p_.model, unitId);
    VxbUnit* u = p_.model.vxbs.unitAt(listIdx);
    if (!u)
        return o;
    // The bit micBit is asked for, used for boxes only. 0 means the code is not one of the three
    // switches, so gain is tried instead.
    const int selector = code == cmd::SetPhantom ? 8 : code == cmd::SetPad ? 4 : code == cmd::SetLimiter ? 2 : 0;

    if (slot < kModuleSlots) {
        if (!u->VxbMod(slot))
            return o;
        o.where = StrUidSltCh(p_.texts, unitId, slot, code == cmd::MadiParamCont ? 0 : ch, 0);
        o.read = p_.status.UpdateChParams(listIdx, slot, ReadOccasion::Polling) == int(LinkResult::Ok);
        if (!o.read)
            return o;
        p_.feed.publish(Change::of(ChangeKind::ModuleParams, listIdx, slot));
        // Looked up again, since the read has just updated the model and the module may no longer
        // be there.
        const Module* m = u->VxbMod(slot);
        if (!m)
            return o;
        // Switch values are compared as on or off, so any non-zero byte in the write means on.
        auto is = [&](bool b) { return b ? Held::Yes : Held::No; };
        switch (code) {
        case cmd::SetPhantom:
            o.held = is(bitOf(m->ptm_emp_pow_bxt, ch) == (value != 0));
            break;
        case cmd::SetPad:
            o.held = is(bitOf(m->pad_src_trm_nob, ch) == (value != 0));
            break;
        case cmd::SetLimiter:
            o.held = is(bitOf(m->lmt_err_typ_rmt, ch) == (value != 0));
            break;
        case cmd::SetSrc:
            o.held = is(bitOf(m->pad_src_trm_nob, ch) == (value != 0));
            break;
        case cmd::ChangeGain:
            // A channel past the gain list leaves the result Unknown, not No.
            if (size_t(ch) < m->gain_bxi.size())
                o.held = is(m->gain_bxi[size_t(ch)] == value);
            break;
        // Here the value byte is a mask of what was written: bit 0 goes with data byte 4, bit 1
        // with data byte 5. With mask 3 and bytes 1 and 0 for channel 2, bit 2 must be set in the
        // first field and clear in the second; one mismatch makes the result No.
        case cmd::Set2wParams: {
            const uint8_t which = value;
            bool same = which != 0;
            if (which & 1)
                same = same && bitOf(m->ptm_emp_pow_bxt, ch) == (dataByte(w, 4) != 0);
            if (which & 2)
                same = same && bitOf(m->pad_src_trm_nob, ch) == (dataByte(w, 5) != 0);
            o.held = is(same);
            break;
        }
        default:
            break; // a MADI setting: what the unit holds is shown, whether it took the change is not told
        }
        return o;
    }

    // A box channel: the box and channel whose link address the write used.
    for (int bi = 0; bi < int(u->bNum()); ++bi) {
        const CcsBox* b = u->box(bi);
        for (int c = 0; b && c < int(b->gain.size()); ++c) {
            uint8_t s = 0, v = 0;
            // The address is worked out for each box channel in turn until one equals the slot and
            // channel of the write. That match ends the search on every path below; without a
            // match nothing is read and the place stays empty.
            if (!params::boxLinkAddress(*b, c, s, v) || s != slot || v != ch)
                continue;
            const int boxSlot = 20 + b->id;
            o.where = StrUidSltCh(p_.texts, unitId, boxSlot, c, b->type);
            o.read = p_.status.UpdateBoxChParams(listIdx, bi, ReadOccasion::Polling) == int(LinkResult::Ok);
            if (!o.read)
                return o;
            // Names the box's own channel c, not the link channel ch from the frame.
            p_.feed.publish(Change::of(ChangeKind::BoxParams, listIdx, boxSlot).onChannel(c));
            // Without a target the values have been read but cannot be compared, so the result
            // stays Unknown and rc stands.
            const auto t = p_.mic.boxMicTarget(unitId, bi, c);
            if (!t)
                return o;
            if (selector != 0) {
                o.held = p_.mic.micBit(*t, selector) == (value != 0) ? Held::Yes : Held::No;
            } else if (code == cmd::ChangeGain) {
                if (const uint8_t* g = p_.mic.currentGain(*t))
                    o.held = *g == value ? Held::Yes : Held::No;
            }
            return o;
        }
    }
    return o;
}

WriteReadBack::Outcome WriteReadBack::unitName(const Frame& w)
{
    Outcome o;
    const int unitId = dataByte(w, 0);
    VxbUnit* u = p_.model.vxbs.unitAt(params::listIdxOf(p_.model, unitId));
    // The 32 name bytes start at w[3], after count, code and unit, and end at w[34]. A frame under
    // 36 bytes is not looked into, which keeps the decode below within its data.
    if (!u || w.size() < 3 + 1 + 32)
        return o;
    o.where = InSqar(QStringLiteral("Unit Id: ") + QString::number(unitId + 1));
    QString name;
    o.read = p_.cmd.cmdRdUnitName(uint8_t(unitId), name) == int(LinkResult::Ok);
    if (!o.read)
        return o;
    const QString written = p_.cmd.nameCodec().decode(w.data() + 3, 32);
    // The unit's name is what it holds; a name typed and not taken stays pending.
    u->name = name;
    p_.feed.publish(Change::of(ChangeKind::Names, params::listIdxOf(p_.model, unitId)).withParams(ParamName));
    o.held = name == written ? Held::Yes : Held::No;
    return o;
}

WriteReadBack::Outcome WriteReadBack::routingNumbers(const Frame& w)
{
    Outcome o;
    const int unitId = dataByte(w, 0);
    const int slot = dataByte(w, 1);
    if (slot >= kModuleSlots || !params::moduleAt(p_.model, unitId, slot))
        return o; // a box's numbers: the next full read brings them
    o.where = InSqar(QStringLiteral("Unit Id: ") + QString::number(unitId + 1)) +
              InSqar(QStringLiteral("Slot: ") + params::slotLetter(slot));
    o.read = p_.routing.UpdateRtNosMod(unitId, slot, RtNoRead{}) == int(LinkResult::Ok);
    if (o.read)
        p_.feed.publish(Change::of(ChangeKind::Routing, params::listIdxOf(p_.model, unitId), slot));
    // held stays Unknown even after a good read: the numbers are now in the model, but nothing
    // here compares them with the write.
    return o;
}

WriteReadBack::Outcome WriteReadBack::clock(const Frame& w)
{
    Outcome o;
    o.where = InSqar(QStringLiteral("Unit Id: ") + QString::number(dataByte(w, 0) + 1));
    o.read = p_.status.RdClkSts() == int(LinkResult::Ok);
    if (o.read)
        p_.feed.publish(ChangeKind::SystemSettings);
    return o;
}

void WriteReadBack::report(const Outcome& o, int rc)
{
    QString text = QStringLiteral("The unit's answer to the change was lost (%1); ").arg(linkResultName(rc));
    QString colour = LogColour::Yellow;
    // read is tested first because held says something only after a successful read. An empty
    // place means that no read-back was tried, hence the shorter text. No and Unknown keep the
    // yellow set above.
    if (!o.read) {
        text += o.where.isEmpty() ? QStringLiteral("the change may or may not have been made")
                                  : QStringLiteral("it could not be read back: the change may or may not have "
                                                   "been made");
        colour = LogColour::OrangeRed;
    } else if (o.held == Held::Yes) {
        text += QStringLiteral("read back, the change was made");
        colour = LogColour::Lightgreen;
    } else if (o.held == Held::No) {
        text += QStringLiteral("read back, the change was not made; the unit's value is shown");
    } else {
        text += QStringLiteral("read back, the unit's values are shown");
    }
    p_.ui.AddStatusComment(text + (o.where.isEmpty() ? QString() : QStringLiteral(": ") + o.where), LogMode::FullLine,
                           colour);
}

} // namespace cvm
