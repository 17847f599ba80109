/*
 * Changes intercom line switches and gains, AES3 converters, MADI switches and GPI directions,
 * with the model as the source of the present state. A toggle looks up its module, inverts the
 * present state, sends it or stores it as pending, and then reads the slot back and publishes the
 * change. Gains take two steps: a code is first stored in the pending array, and an apply call
 * later compares it with the current array and handles the entries that differ. The apply loops
 * for modules and boxes share applyGainCode and differ in how they address the link. A command
 * that fails ends the call with its code before that change is marked or logged.
 */
#include "params/intercom_params.h"
#include "base/log_line.h"
#include "base/status_texts.h"

#include "base/change_feed.h"
#include "base/message_tables.h"
#include "link/commands.h"
#include "model/system_model.h"
#include "model/type_text.h"
#include "monitor/console_state.h"
#include "params/param_keys.h"
#include "params/param_reader.h"

namespace cvm {

using namespace params;
using namespace status;

namespace {

QString unitSlotParts(int unitId, int slot)
{
    return InSqar(QStringLiteral("Unit Id: ") + QString::number(unitId + 1)) +
           InSqar(QStringLiteral("Slot: ") + slotLetter(slot));
}

} // namespace

bool IntercomParams::offLine() const
{
    return p_.state.offLine();
}

int IntercomParams::readBack(const ModuleRef& r)
{
    return p_.reader.UpdateChParams(r.listIdx, r.slot, ReadOccasion::FullRead);
}

int IntercomParams::readBackBox(const BoxRef& r)
{
    return p_.reader.UpdateBoxChParams(r.listIdx, r.boxIdx, ReadOccasion::FullRead);
}

// Inverts one line switch. `on` receives the wanted state before anything is sent, so after a
// failed command it holds the state that was asked for, not the one in force. The channel must lie
// below 8 and below the module's own channel count.
int IntercomParams::reversePowTrm(int unitId, int slot, int ch, LineSwitch which, bool& on)
{
    auto r = moduleAt(p_.model, unitId, slot);
    if (!r || (r->module->type != mod::IntcmSngl && r->module->type != mod::Intcm2W) || ch < 0 || ch >= 8 ||
        ch >= r->module->chnum)
        return kNotInModel;
    const bool power = which == LineSwitch::Power;
    const IntercomView view(*r->module);
    const auto bits = power ? view.linePower() : view.termination();
    on = !bits.on(ch);
    if (offLine()) {
        bits.setPending(ch, on);
    } else {
        // Bits 0-1 select what changes, bit 4 carries the power state, bit 5 the termination state.
        const uint8_t packed = power ? uint8_t(on ? 0x11 : 0x01) : uint8_t(on ? 0x22 : 0x02);
        // Switching termination off sends 0x02: bit 1 still names the switch, while the clear bit
        // 5 carries the new state. Switching it on sends 0x22.
        const int rc = p_.cmd.cmdSet2wParams(uint8_t(unitId), uint8_t(slot), uint8_t(ch), packed);
        if (rc != kOk)
            return rc;
    }
    // Set before the read-back, since the change has already been made by then; a failing
    // read-back changes the return value but not this mark.
    changed_ = true;
    logLine(
        p_.ui,
        paramChangedLine(p_.texts,
                         StrUidSltCh(p_.texts, unitId, slot, ch, 0) +
                             InSqar((power ? QStringLiteral("Power: ") : QStringLiteral("Termination: ")) + onOff(on))),
        LogColour::WhiteSmoke);
    // A switch changes no gain: cross-point gains typed but not applied stay pending.
    const int rc = p_.reader.UpdateChParams(r->listIdx, r->slot, ReadOccasion::Polling);
    if (rc == kOk)
        p_.feed.publish(Change::of(ChangeKind::ModuleParams, r->listIdx, slot)
                            .onChannels(1u << ch)
                            .withParams(power ? ParamIntercomPower : ParamTermination));
    return rc;
}

// Stores a code without sending it. The index must fit both arrays, because the apply step
// compares them entry by entry.
int IntercomParams::ChangingModIntcmGain(int unitId, int slot, int index, int code)
{
    auto r = moduleAt(p_.model, unitId, slot);
    if (!r || !r->module->isIntercom() || index < 0 || index >= static_cast<int>(r->module->intcmGainT.size()) ||
        index >= static_cast<int>(r->module->intcmGain.size()))
        return kNotInModel;
    storePendingCode(r->module->intcmGainT[size_t(index)], code,
                     Change::of(ChangeKind::Pending, r->listIdx, slot).onChannel(index));
    return kOk;
}

// Brings the code into a byte without asking whether it is a valid gain; that is decided in
// applyGainCode when the code is applied.
void IntercomParams::storePendingCode(uint8_t& pending, int code, const Change& change)
{
    pending = static_cast<uint8_t>(gain::clampByte(code));
    p_.feed.publish(change);
}

// Settles one pending code. Both bytes are references into the model, so the result is written in
// place. kOk is also returned for an unchanged or refused code, so the caller has to look at
// `step` to learn whether anything was taken.
int IntercomParams::applyGainCode(uint8_t& pend, uint8_t& cur, bool valid, const Change& reset,
                                  const std::function<int(uint8_t)>& send, GainStep& step)
{
    step = GainStep::Unchanged;
    if (pend == cur)
        return kOk;
    if (!valid) {
        // The reset comes before the publish, so that a listener reading the model finds the code
        // in force and not the refused one.
        pend = cur;
        step = GainStep::Refused;
        p_.feed.publish(reset);
        logLine(p_.ui, p_.texts.text(MsgTable::CurrStsStrs, StatusText::InvalidCrosspointGain), LogColour::Yellow);
        return kOk;
    }
    // Never the link off-line, whatever the caller asked: the model is the system.
    if (!offLine()) {
        const int rc = send(pend);
        // On failure the two bytes still differ, so a later apply tries the same code again.
        if (rc != kOk)
            return rc;
    }
    // The unit took it (single and 2-wire modules do not report their input gains back).
    cur = pend;
    changed_ = true;
    step = GainStep::Taken;
    return kOk;
}

// Control numbers skip the two input gains. Control 9 gives 9 % 8 + 1 * 9 + 1 = 11, the second
// cross-point of the second channel.
int IntercomParams::changeModCpGain(int unitId, int slot, int n, int code)
{
    if (n < 0 || n > 15)
        return kNotInModel;
    return ChangingModIntcmGain(unitId, slot, cpControlIndex(n), code);
}

int IntercomParams::stepModCpGain1dB(int unitId, int slot, int idx)
{
    const int n = idx / 2;
    // The sign is tested on idx itself, because -1 / 2 is 0 and would pass as control 0.
    if (idx < 0 || n > 15)
        return kNotInModel;
    const int gi = cpControlIndex(n);
    auto r = moduleAt(p_.model, unitId, slot);
    if (!r || !r->module->isIntercom() || gi >= static_cast<int>(r->module->intcmGainT.size()))
        return kNotInModel;
    uint8_t& pend = r->module->intcmGainT[size_t(gi)];
    // The step starts from the pending code, so it adds to a value that was typed but not yet
    // applied.
    pend = static_cast<uint8_t>(gain::stepCode(pend, gain::stepOfIndex(idx), 0, gain::kIntcmCpMaxCode));
    // The mask has just bit gi clear, so this call applies one gain. With idx 19, n is 9 and gi is
    // 11, and bits other than 11 exclude their entries.
    return ApplyIntcmGainChgMod(unitId, slot, true, ~(1u << gi));
}

int IntercomParams::Chg1dBModInGain(int unitId, int slot, int idx)
{
    const int c = idx / 2;
    if (idx < 0 || c > 1)
        return kNotInModel;
    // Input gains lie at index 0 and 9, ahead of the eight cross-points of their channel. An idx
    // of 3 means channel 1, thus index 9.
    const int gi = c * 9;
    auto r = moduleAt(p_.model, unitId, slot);
    if (!r || !r->module->isIntercom() || gi >= static_cast<int>(r->module->intcmGainT.size()))
        return kNotInModel;
    uint8_t& pend = r->module->intcmGainT[size_t(gi)];
    pend = static_cast<uint8_t>(gain::stepCode(pend, gain::stepOfIndex(idx), 0, gain::kIntcmInMaxCode));
    return ApplyIntcmGainChgMod(unitId, slot, true, ~(1u << gi));
}

// Applies the pending codes whose mask bit is clear. A refused code does not stop the loop, but a
// failing command does, and its code is returned at once.
int IntercomParams::ApplyIntcmGainChgMod(int unitId, int slot, bool /*aply*/, uint32_t mskbm)
{
    auto r = moduleAt(p_.model, unitId, slot);
    if (!r || !r->module->isIntercom())
        return kNotInModel;
    Module& m = *r->module;
    // The shorter of the two arrays sets the limit, as each pass needs the entry in both.
    const int n = static_cast<int>(std::min(m.intcmGain.size(), m.intcmGainT.size()));
    bool sent = false;
    for (int i = 0; i < n && i < Module::kIntercomEntries; ++i) {
        if ((mskbm >> i) & 1u)
            continue;
        // A reference, not a copy: after applyGainCode it shows the code in force, which is what
        // the log line below prints.
        const uint8_t& pend = m.intcmGainT[size_t(i)];
        // Entries 0 and 9 are input gains with their own valid codes and their own dB conversion;
        // the others are cross-points.
        const bool input = i % 9 == 0;
        GainStep step = GainStep::Unchanged;
        const int rc = applyGainCode(
            m.intcmGainT[size_t(i)], m.intcmGain[size_t(i)],
            input ? gain::isValidIntcmInCode(pend) : gain::isValidCpCode(pend),
            Change::of(ChangeKind::Pending, r->listIdx, slot).onChannel(i).withParams(ParamGain),
            [&](uint8_t code) { return p_.cmd.cmdChangeGain(uint8_t(unitId), uint8_t(slot), uint8_t(i), code); }, step);
        if (rc != kOk)
            return rc;
        if (step != GainStep::Taken)
            continue;
        sent = true;
        // Entry 11 gives c = 1 and 11 % 9 = 2, logged as "Ch: 2-o2"; entry 9 is logged as "Ch:
        // 2-in".
        const int c = i / 9;
        const QString chPart =
            input ? QStringLiteral("Ch: %1-in").arg(c + 1) : QStringLiteral("Ch: %1-o%2").arg(c + 1).arg(i % 9);
        logLine(
            p_.ui,
            paramChangedLine(p_.texts, unitSlotParts(unitId, slot) + InSqar(chPart) +
                                           InSqar(QStringLiteral("C.P. Gain: ") +
                                                  QString::number(input ? gain::intcmInDb(pend) : gain::cpDb(pend)))),
            LogColour::WhiteSmoke);
    }
    // Refused codes were already reset and published one by one, so they alone need no read-back
    // here.
    if (!sent)
        return kOk;
    const int rc = readBack(*r);
    if (rc == kOk) {
        // The inverted mask is cut to 18 bits, nine entries for each of two channels. It names the
        // entries that were asked for, including those whose code did not differ.
        p_.feed.publish(Change::of(ChangeKind::ModuleParams, r->listIdx, slot)
                            .onChannels(~mskbm & 0x3FFFFu)
                            .withParams(ParamCrossPointGain));
        p_.feed.publish(ChangeKind::ModuleParams, r->listIdx);
    }
    return rc;
}

// Gives 0 for other box types, so the range checks of the callers reject every index and the apply
// loop does not run.
int IntercomParams::boxCpGainCount(const CcsBox& box)
{
    if (box.type != box::Commentary && box.type != box::Remote)
        return 0;
    return std::min(BoxChannels(box).intercomChannels() * 8, CcsBox::kIntercomGains);
}

int IntercomParams::changeBoxCpGain(int unitId, int boxIdx, int i, int code)
{
    auto r = boxAt(p_.model, unitId, boxIdx);
    if (!r || i < 0 || i >= boxCpGainCount(*r->box))
        return kNotInModel;
    CcsBox& b = *r->box;
    // The feed knows a box as 20 plus its ID, whereas boxIdx is its place in the unit's list; the
    // two must not be mixed up.
    storePendingCode(b.intcmGainT[size_t(i)], code,
                     Change::of(ChangeKind::Pending, r->listIdx, 20 + b.id).onChannel(i));
    return kOk;
}

int IntercomParams::stepBoxCpGain1dB(int unitId, int boxIdx, int idx)
{
    auto r = boxAt(p_.model, unitId, boxIdx);
    const int i = idx / 2;
    // The null test must come first, since the last condition reads the box.
    if (!r || idx < 0 || i >= boxCpGainCount(*r->box))
        return kNotInModel;
    uint8_t& pend = r->box->intcmGainT[size_t(i)];
    pend = static_cast<uint8_t>(gain::stepCode(pend, gain::stepOfIndex(idx), 0, gain::kIntcmCpMaxCode));
    // Starts with everything excluded and then opens one bit. An idx of 42 gives i = 21, which is
    // bit 5 of group 1, so mask[1] becomes 0xFFDF.
    std::array<uint16_t, 4> mask{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    mask[size_t(i / 16)] = static_cast<uint16_t>(~(1u << (i % 16)));
    return ApplyIntcmGainChgBox(unitId, boxIdx, true, mask);
}

// Works like the module version, with the mask in four words of 16 bits and the link address
// looked up for each gain.
int IntercomParams::ApplyIntcmGainChgBox(int unitId, int boxIdx, bool /*aply*/, const std::array<uint16_t, 4>& mskbm)
{
    auto r = boxAt(p_.model, unitId, boxIdx);
    if (!r)
        return kNotInModel;
    CcsBox& b = *r->box;
    const int n = boxCpGainCount(b);
    bool sent = false;
    bool refused = false;
    for (int i = 0; i < n; ++i) {
        if ((mskbm[size_t(i / 16)] >> (i % 16)) & 1u)
            continue;
        const uint8_t& pend = b.intcmGainT[size_t(i)];
        const auto send = [&](uint8_t code) {
            // Two intercom channels share one virtual slot, laid out like a module's two ports.
            const uint8_t vs = b.vslt[size_t(i / 8 + 2)];
            // This test sits inside the send step, so it matters on-line only: off-line a box
            // without a virtual slot still takes its gains. The result passes through
            // applyGainCode and ends the loop.
            if (vs == kNone || vs >= kUnitVirtualSlots)
                return int(kNotInModel);
            // For i = 29 the slot comes from vslt[5] and j is 13, giving entry 5 + 9 + 1 = 15. The
            // + 1 and the factor 9 step over the input gain entries.
            const int j = i % 16;
            return p_.cmd.cmdChangeGain(uint8_t(unitId), uint8_t(vs + 12), uint8_t((j % 8) + (j / 8) * 9 + 1), code);
        };
        GainStep step = GainStep::Unchanged;
        const int rc = applyGainCode(
            b.intcmGainT[size_t(i)], b.intcmGain[size_t(i)], gain::isValidCpCode(pend),
            Change::of(ChangeKind::Pending, r->listIdx, 20 + b.id).onChannel(i).withParams(ParamGain), send, step);
        if (rc != kOk)
            return rc;
        refused = refused || step == GainStep::Refused;
        if (step != GainStep::Taken)
            continue;
        sent = true;
        logLine(
            p_.ui,
            paramChangedLine(p_.texts, InSqar(QStringLiteral("Unit Id: ") + QString::number(unitId + 1)) +
                                           InSqar(QStringLiteral("Box: ") + BoxIdStr(b.id)) +
                                           InSqar(QStringLiteral("Ch: %1-o%2").arg(i / 8 + 1).arg(i % 8 + 1)) +
                                           InSqar(QStringLiteral("C.P. Gain: ") + QString::number(gain::cpDb(pend)))),
            LogColour::WhiteSmoke);
    }
    // Unlike the module version, a refused code is enough to cause the read-back.
    if (!sent && !refused)
        return kOk;
    const int rc = readBackBox(*r);
    if (rc == kOk)
        p_.feed.publish(Change::of(ChangeKind::BoxParams, r->listIdx, boxAddress(p_.model, r->listIdx, boxIdx))
                            .withParams(ParamCrossPointGain));
    return rc;
}

int IntercomParams::ExecuteChgSrcMod(int unitId, int slot, int pch)
{
    auto r = moduleAt(p_.model, unitId, slot);
    if (!r)
        return kNotInModel;
    Module& m = *r->module;
    const Aes3View aes(m);
    // A pair must exist in the module and lie below 8.
    if (pch < 0 || pch >= aes.pairs() || pch >= 8)
        return kNotInModel;
    const bool on = !aes.src().on(pch);
    if (offLine()) {
        aes.src().setPending(pch, on);
    } else {
        const int rc = p_.cmd.cmdSetSrc(uint8_t(unitId), uint8_t(slot), uint8_t(pch), on);
        if (rc != kOk)
            return rc;
    }
    changed_ = true;
    // The log names the two channels of the pair: pch 2 is shown as "Ch: 5-6".
    logLine(p_.ui,
            paramChangedLine(p_.texts, unitSlotParts(unitId, slot) +
                                           InSqar(QStringLiteral("Ch: %1-%2").arg(2 * pch + 1).arg(2 * pch + 2)) +
                                           InSqar(QStringLiteral("SRC: ") + onOff(on))),
            LogColour::WhiteSmoke);
    return UpdateSrcAfter(*r, pch);
}

// The published bit counts pairs, not channels: pch 2 sets bit 2.
int IntercomParams::UpdateSrcAfter(const ModuleRef& r, int pch)
{
    const int rc = readBack(r);
    if (rc == kOk)
        p_.feed.publish(
            Change::of(ChangeKind::ModuleParams, r.listIdx, r.slot).onChannels(1u << pch).withParams(ParamSrc));
    return rc;
}

int IntercomParams::ExecuteChgMADI_Params(int unitId, int slot, int paramId)
{
    auto r = moduleAt(p_.model, unitId, slot);
    if (!r || r->module->type != mod::Madi)
        return kNotInModel;
    const MadiView madi(*r->module);
    // The editor selects SRC with 8, the wire with 2.
    struct Choice {
        Switch<uint8_t> sw;
        uint8_t wireBit;
        QString label;
    };
    std::optional<Choice> choice;
    switch (paramId) {
    case kMadiSrc:
        choice = Choice{madi.src(), 2, QStringLiteral("SRC")};
        break;
    case kMadiLegacy:
        choice = Choice{madi.legacy(), 1, QStringLiteral("LEGACY")};
        break;
    case kMadiOptical:
        choice = Choice{madi.optical(), 4, QStringLiteral("OPTICAL")};
        break;
    default:
        // Returning here also guarantees that `choice` holds a value when it is unpacked below.
        return kOk; // no such switch: nothing to do
    }
    const auto& [sw, wireBit, label] = *choice;
    const bool on = !sw.on();
    if (offLine()) {
        // Off-line the pending value alone is written here; the common path below then logs, reads
        // back and publishes as it does on-line.
        sw.setPending(on);
    } else {
        const int rc = p_.cmd.cmdMadiParamCont(uint8_t(unitId), uint8_t(slot), wireBit, on);
        if (rc != kOk)
            return rc;
    }
    changed_ = true;
    logLine(p_.ui,
            paramChangedLine(p_.texts, unitSlotParts(unitId, slot) + InSqar(label + QStringLiteral(": ") + onOff(on))),
            LogColour::WhiteSmoke);
    const int rc = readBack(*r);
    if (rc == kOk)
        p_.feed.publish(Change::of(ChangeKind::ModuleParams, r->listIdx, slot).withParams(ParamMadi));
    return rc;
}

// Inverts the direction of one contact. `out` first receives the present direction, so that a
// locked contact reports its unchanged state together with kOk.
int IntercomParams::ReverseGpi(int unitId, int slot, int ch, bool& out)
{
    auto r = moduleAt(p_.model, unitId, slot);
    if (!r || r->module->type != mod::Gpi)
        return kNotInModel;
    Module& m = *r->module;
    // Both arrays are checked because the present direction is read from one and the pending
    // direction written to the other.
    if (ch < 0 || ch >= static_cast<int>(m.grp_exslt_dir.size()) || ch >= static_cast<int>(m.grp_exslt_dirT.size()))
        return kNotInModel;
    out = m.grp_exslt_dir[size_t(ch)] != 0;
    if (ch < static_cast<int>(m.rtno.size()) && m.rtno[size_t(ch)] != 0) {
        // A contact with a GPI number keeps its direction; the configuration has not changed.
        logLine(p_.ui, p_.texts.text(MsgTable::CurrStsStrs, StatusText::GpiDirectionLocked), LogColour::WhiteSmoke);
        return kOk;
    }
    out = !out;
    if (offLine()) {
        m.grp_exslt_dirT[size_t(ch)] = out ? 1 : 0;
    } else {
        const int rc = p_.cmd.cmdGpiParamCont(uint8_t(unitId), uint8_t(slot), kNone, uint8_t(ch), 1, out);
        if (rc != kOk)
            return rc;
    }
    changed_ = true;
    logLine(p_.ui,
            paramChangedLine(p_.texts, StrUidSltCh(p_.texts, unitId, slot, ch, 0) +
                                           InSqar(QStringLiteral("Direction: ") +
                                                  (out ? QStringLiteral("Out") : QStringLiteral("In")))),
            LogColour::WhiteSmoke);
    const int rc = readBack(*r);
    // The channel mask has 32 bits, so the number wraps: contact 33 is published as bit 1.
    if (rc == kOk)
        p_.feed.publish(Change::of(ChangeKind::ModuleParams, r->listIdx, slot)
                            .onChannels(1u << (ch % 32))
                            .withParams(ParamGpiDirection));
    return rc;
}

} // namespace cvm
