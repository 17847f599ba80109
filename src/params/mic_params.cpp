/*
 * Switches phantom, pad and limiter and sets head-amplifier gains, on a mic's own module or box
 * or, while micRemote_ is set, through the output it feeds. Addresses are first resolved to a
 * Target, which names the unit, the module or box and the channel; toggles and gains then work on
 * that alone. A toggle takes effect at once, whereas a gain is typed or stepped into a pending
 * byte and becomes current in applyOne. Read-backs refresh the model before the change is
 * published, and the remote read-back collects the state of the feeding mics as an image of the
 * output module. A preset goes through a unit's mic channels module by module, toggles first, then
 * gains, then a refresh.
 */
#include "params/mic_params.h"
#include "base/log_line.h"
#include "base/status_texts.h"

#include "base/change_feed.h"
#include "base/message_tables.h"
#include "link/commands.h"
#include "model/system_model.h"
#include "model/type_text.h"
#include "monitor/console_state.h"
#include "params/intercom_params.h"
#include "params/param_keys.h"
#include "params/param_reader.h"

#include <algorithm>

namespace cvm {

using namespace params;
using namespace status;

namespace {

constexpr int kIoOutput = 2;
constexpr int kIoBoth = 3;
constexpr int kMaxMicBits = 8; // the mic bit maps are one byte

// A channel below this count can index both gain arrays and has a bit in the one-byte maps,
// whatever channel count the module holds.
int moduleMicChannels(const Module& m)
{
    return std::min({int(m.chnum), int(m.gain_bxi.size()), int(m.gain_bxiT.size()), kMaxMicBits});
}

// Anything but phantom and pad is named as the limiter; toggleTarget lets just the three switch
// selectors get this far.
QString paramWord(int param)
{
    switch (param) {
    case kSelPhantom:
        return QStringLiteral("Phantom: ");
    case kSelPad:
        return QStringLiteral("Pad: ");
    default:
        return QStringLiteral("Limiter: ");
    }
}

// Modules carry boxIdx -1 and boxes carry slot -1, so comparing the full set of fields suits both
// kinds.
bool sameTarget(const MicParams::Target& a, const MicParams::Target& b)
{
    return a.unitId == b.unitId && a.where.box == b.where.box && a.where.slot == b.where.slot &&
           a.where.boxIdx == b.where.boxIdx && a.where.ch == b.where.ch;
}

} // namespace

bool MicParams::offLine() const
{
    return p_.state.offLine();
}

bool MicParams::isRemoteModule(const Module& m) const
{
    const int io = m.ioType();
    return io == kIoOutput || io == kIoBoth;
}

// Counts the outputs that can lead to a mic. A module with both directions has its outputs in the
// upper half, so 8 channels give 4 outputs. For MADI the result can be negative when rtno is
// shorter than the output offset; the loops over it then do not run.
int MicParams::outputCount(const Module& m) const
{
    if (m.type == mod::Madi)
        return std::min<int>(p_.model.NumOfMADI_Ch() / 2, int(m.rtno.size()) - kMadiOutputRtIndex);
    if (m.ioType() == kIoBoth)
        return m.chnum / 2;
    return m.ioType() == kIoOutput ? m.chnum : 0;
}

// Turns an output number into a channel number. MADI group 2 with i = 3 gives 19, and a negative
// group counts as group 0; on an 8-channel module with both directions, i = 1 gives channel 5.
int MicParams::outputChannel(const Module& m, int i, int madiGroup) const
{
    if (m.type == mod::Madi)
        return std::max(madiGroup, 0) * 8 + i;
    if (m.ioType() == kIoBoth)
        return m.chnum / 2 + i;
    return i;
}

// --- targets -----------------------------------------------------------------------------------------

std::optional<MicParams::Target> MicParams::sourceTarget(const VxbUnit& unit, int slot, int ch) const
{
    // Follows the routing back from the output to its source. The source may belong to another
    // unit, so its unit ID is translated to a list index before the lookup.
    const auto src = sourceOfOutput(p_.model, unit, slot, ch);
    if (!src)
        return std::nullopt;
    const int listIdx = listIdxOf(p_.model, src->unit);
    const VxbUnit* su = p_.model.vxbs.unitAt(listIdx);
    if (!su)
        return std::nullopt;
    if (src->slot < 20) {
        // Only a mic input has a head amplifier: any other source counts as none.
        const Module* m = su->VxbMod(src->slot);
        if (!m || m->type != mod::MicIn || src->ch >= moduleMicChannels(*m))
            return std::nullopt;
        return Target{src->unit, listIdx, MicChannel{false, src->slot, -1, src->ch}};
    }
    // Source slots from 20 up stand for boxes: 23 is box ID 3, which idxOfBox turns into the box's
    // place in the unit.
    const uint8_t bi = su->idxOfBox(static_cast<uint8_t>(src->slot - 20));
    const CcsBox* b = su->box(bi);
    if (!b)
        return std::nullopt;
    // A commentary box counts with its channel 0 alone, the audio boxes with as many channels as
    // their view reports as mics.
    const bool ok = (b->type == box::Commentary && src->ch == 0) ||
                    ((b->type == box::Audio44 || b->type == box::Audio8) && src->ch < BoxMicView(*b).micChannels());
    if (!ok)
        return std::nullopt;
    return Target{src->unit, listIdx, MicChannel{true, -1, int(bi), src->ch}};
}

// Resolves a mic module's channel to itself and an output channel to the mic that feeds it. An
// empty result covers both an address outside the model and an output without a mic, so callers
// that must tell them apart check the module first.
std::optional<MicParams::Target> MicParams::micTarget(int unitId, int slot, int ch) const
{
    const int listIdx = listIdxOf(p_.model, unitId);
    const VxbUnit* u = p_.model.vxbs.unitAt(listIdx);
    const Module* m = u ? u->VxbMod(slot) : nullptr;
    if (!m || ch < 0)
        return std::nullopt;
    if (m->type == mod::MicIn) {
        if (ch >= moduleMicChannels(*m))
            return std::nullopt;
        return Target{unitId, listIdx, MicChannel{false, slot, -1, ch}};
    }
    if (!micRemote_ || !isRemoteModule(*m))
        return std::nullopt;
    // With 8 channels and both directions, 0..3 are inputs and are turned away here, while 4..7 go
    // on to the source lookup.
    if (m->type != mod::Madi && (ch >= m->chnum || (m->ioType() == kIoBoth && ch < m->chnum / 2)))
        return std::nullopt; // not an output channel
    return sourceTarget(*u, slot, ch);
}

std::optional<MicParams::Target> MicParams::boxMicTarget(int unitId, int boxIdx, int ch) const
{
    const int listIdx = listIdxOf(p_.model, unitId);
    const VxbUnit* u = p_.model.vxbs.unitAt(listIdx);
    const CcsBox* b = u ? u->box(boxIdx) : nullptr;
    if (!b || ch < 0 || ch >= BoxMicView(*b).micChannels())
        return std::nullopt;
    return Target{unitId, listIdx, MicChannel{true, -1, boxIdx, ch}};
}

// Returns a pointer into the model, so a write through it changes the model directly. It is null
// when the unit, the module or box, or the gain entry does not exist, and callers test for that.
uint8_t* MicParams::currentGain(const Target& t) const
{
    VxbUnit* u = p_.model.vxbs.unitAt(t.listIdx);
    if (!u)
        return nullptr;
    if (t.where.box) {
        CcsBox* b = u->box(t.where.boxIdx);
        return b && t.where.ch < CcsBox::kGains ? &b->gain[size_t(t.where.ch)] : nullptr;
    }
    Module* m = u->VxbMod(t.where.slot);
    return m && t.where.ch < int(m->gain_bxi.size()) ? &m->gain_bxi[size_t(t.where.ch)] : nullptr;
}

uint8_t* MicParams::pendingGain(const Target& t) const
{
    VxbUnit* u = p_.model.vxbs.unitAt(t.listIdx);
    if (!u)
        return nullptr;
    if (t.where.box) {
        CcsBox* b = u->box(t.where.boxIdx);
        return b && t.where.ch < CcsBox::kGains ? &b->gainT[size_t(t.where.ch)] : nullptr;
    }
    Module* m = u->VxbMod(t.where.slot);
    return m && t.where.ch < int(m->gain_bxiT.size()) ? &m->gain_bxiT[size_t(t.where.ch)] : nullptr;
}

// A missing unit, module or box reads as off. For a box the view translates the channel to its
// bit, since the two numbers need not be equal.
bool MicParams::micBit(const Target& t, int param) const
{
    const VxbUnit* u = p_.model.vxbs.unitAt(t.listIdx);
    if (!u)
        return false;
    if (t.where.box) {
        const CcsBox* b = u->box(t.where.boxIdx);
        if (!b)
            return false;
        const BoxMicView v(*b);
        return v.switches(micSwitchOf(param)).on(v.micBit(t.where.ch));
    }
    const Module* m = u->VxbMod(t.where.slot);
    return m && MicInView(*m).switches(micSwitchOf(param)).on(t.where.ch);
}

// --- toggles -----------------------------------------------------------------------------------------

int MicParams::toggleTarget(const Target& t, int param, bool readBack, bool& on)
{
    // Other selectors count as success with nothing done, and `on` keeps the value the caller gave
    // it.
    if (param != kSelPhantom && param != kSelPad && param != kSelLimiter)
        return kOk;
    VxbUnit* u = p_.model.vxbs.unitAt(t.listIdx);
    if (!u)
        return kNotInModel;
    // The new state is the inverse of the one in the model; the command carries this state itself,
    // not a request to flip.
    on = !micBit(t, param);
    QString address;
    if (t.where.box) {
        CcsBox* b = u->box(t.where.boxIdx);
        if (!b)
            return kNotInModel;
        // A box is reached on the link by a slot and channel that boxLinkAddress fills in. This is
        // needed on-line only, so a box without such an address can still be changed off-line.
        if (!offLine()) {
            uint8_t slot = 0, vch = 0;
            if (!boxLinkAddress(*b, t.where.ch, slot, vch))
                return kNotInModel;
            const uint8_t id = uint8_t(t.unitId);
            const int rc = param == kSelPhantom ? p_.cmd.cmdSetPhantom(id, slot, vch, on)
                           : param == kSelPad   ? p_.cmd.cmdSetPad(id, slot, vch, on)
                                                : p_.cmd.cmdSetLimiter(id, slot, vch, on);
            if (rc != kOk)
                return rc;
        }
        const BoxMicView v(*b);
        // The model is set here and not left to the read-back, because some callers ask for none
        // or do one later for several toggles. It comes after the command, so a failure leaves the
        // bit as it was.
        v.switches(micSwitchOf(param)).set(v.micBit(t.where.ch), on);
        address = StrUidSltCh(p_.texts, t.unitId, 20 + b->id, t.where.ch, b->type);
    } else {
        Module* m = u->VxbMod(t.where.slot);
        if (!m)
            return kNotInModel;
        const int slot = t.where.slot, ch = t.where.ch;
        if (!offLine()) {
            const uint8_t id = uint8_t(t.unitId);
            const int rc = param == kSelPhantom ? p_.cmd.cmdSetPhantom(id, uint8_t(slot), uint8_t(ch), on)
                           : param == kSelPad   ? p_.cmd.cmdSetPad(id, uint8_t(slot), uint8_t(ch), on)
                                                : p_.cmd.cmdSetLimiter(id, uint8_t(slot), uint8_t(ch), on);
            if (rc != kOk)
                return rc;
        }
        // Off-line the bit lands on the pending byte without disturbing other channels' pending bits, and
        // the current byte follows at once, so a run of toggles (a preset) sees each one.
        MicInView(*m).switches(micSwitchOf(param)).set(ch, on);
        address = StrUidSltCh(p_.texts, t.unitId, slot, ch, 0);
    }
    changed_ = true;
    logLine(p_.ui, paramChangedLine(p_.texts, address + InSqar(paramWord(param) + onOff(on))), LogColour::WhiteSmoke);
    // Callers that pass false, such as the presets and the remote path, do their own refresh
    // afterwards.
    return readBack ? readBackTarget(t, param) : kOk;
}

int MicParams::readBackTarget(const Target& t, int param)
{
    // A toggle changes no gain: the read-back keeps the gains typed on the other channels pending.
    if (t.where.box) {
        const int rc = p_.reader.UpdateBoxChParams(t.listIdx, t.where.boxIdx, ReadOccasion::Polling);
        if (rc == kOk)
            p_.feed.publish(
                Change::of(ChangeKind::BoxParams, t.listIdx, boxAddress(p_.model, t.listIdx, t.where.boxIdx))
                    .onChannels(1u << t.where.ch)
                    .withParams(paramBitsOfSelector(param)));
        return rc;
    }
    const int rc = p_.reader.UpdateChParams(t.listIdx, t.where.slot, ReadOccasion::Polling);
    if (rc != kOk)
        return rc;
    // The slot has just been read, so `rd` is false; true would read it again as a full read,
    // which the polling occasion above is there to avoid.
    return UpdateMicParamMod(t.listIdx, t.where.slot, param, false, 1u << t.where.ch);
}

// Accepts mic modules only, so micTarget never follows an output to its source here. Nothing is
// read back or published; that is left to the caller.
int MicParams::reverseMic(int unitId, int slot, int ch, int param, bool& on)
{
    const auto r = moduleAt(p_.model, unitId, slot);
    if (!r || r->module->type != mod::MicIn)
        return kNotInModel;
    const auto t = micTarget(unitId, slot, ch);
    return t ? toggleTarget(*t, param, false, on) : kNotInModel;
}

// Gives the same selectors a meaning that depends on the module type: on intercom modules phantom
// stands for line power and pad for termination, and on a GPI module the limiter selector reverses
// the direction. Selectors without a meaning for the type return kOk.
int MicParams::ContMicParamMod(int param, int unitId, int slot, int ch)
{
    const auto r = moduleAt(p_.model, unitId, slot);
    if (!r)
        return kNotInModel;
    const Module& m = *r->module;
    bool state = false;
    switch (m.type) {
    case mod::MicIn: {
        const auto t = micTarget(unitId, slot, ch);
        return t ? toggleTarget(*t, param, true, state) : kNotInModel;
    }
    case mod::IntcmSngl:
    case mod::Intcm2W:
        if (param == kSelPhantom)
            return intercom_.ReversePow(unitId, slot, ch, state);
        if (param == kSelPad)
            return intercom_.ReverseTrm(unitId, slot, ch, state);
        return kOk;
    case mod::Gpi:
        return param == kSelLimiter ? intercom_.ReverseGpi(unitId, slot, ch, state) : kOk;
    default:
        break;
    }
    if (!isRemoteModule(m))
        return kOk;
    // Remote control: the toggle goes to the mic that feeds this output; none means nothing to change.
    const auto t = micTarget(unitId, slot, ch);
    if (!t)
        return kOk;
    int rc = toggleTarget(*t, param, false, state);
    if (rc != kOk)
        return rc;
    // The image counts outputs from 0 within the module or MADI group: MADI channel 19 is bit 3 of
    // group 2, and channel 6 of an 8-channel module with both directions is bit 2. micTarget has
    // already refused the input half, so the difference is not negative.
    const int out = m.type == mod::Madi ? ch % 8 : (m.ioType() == kIoBoth ? ch - m.chnum / 2 : ch);
    RemoteMicImage img;
    uint32_t none = 0;
    // Reads the module or box that owns the mic, then publishes the result under the output
    // module's address.
    return RdMicParamsOfSrcChs(unitId, slot, 1u << out, img, none, m.type == mod::Madi ? ch / 8 : -1,
                               ReadOccasion::FullRead);
}

int MicParams::ContMicParamBox(int unitId, int boxIdx, int ch, int param)
{
    const auto t = boxMicTarget(unitId, boxIdx, ch);
    bool on = false;
    return t ? toggleTarget(*t, param, true, on) : kNotInModel;
}

// The arguments are ordered differently from ContMicParamBox. All four are plain int, so the
// compiler does not notice a swap.
int MicParams::ExecuteChgMicParamBox(int param, int boxIdx, int unitId, int ch, bool& on)
{
    const auto t = boxMicTarget(unitId, boxIdx, ch);
    return t ? toggleTarget(*t, param, false, on) : kNotInModel;
}

// --- gains -------------------------------------------------------------------------------------------

int MicParams::ChangingModGain(int unitId, int slot, int ch, int typedDb)
{
    return storeTypedGain(micTarget(unitId, slot, ch), typedDb);
}

int MicParams::changeBoxGain(int unitId, int boxIdx, int ch, int typedDb)
{
    return storeTypedGain(boxMicTarget(unitId, boxIdx, ch), typedDb);
}

// Takes the optional target as it comes from the lookup, so an unresolved address ends here as
// kNotInModel.
int MicParams::storeTypedGain(const std::optional<Target>& t, int typedDb)
{
    // The pad is looked up at the moment of typing, and only when padAdded_ is set. Toggling the
    // pad afterwards does not convert the stored code again.
    uint8_t* pend = t ? pendingGain(*t) : nullptr;
    uint8_t* cur = t ? currentGain(*t) : nullptr;
    if (!pend || !cur)
        return kNotInModel;
    *pend = static_cast<uint8_t>(gain::typedMicCode(typedDb, padAdded_ && micBit(*t, kSelPad)));
    p_.feed.publish(Change::of(ChangeKind::Pending, t->listIdx,
                               t->where.box ? boxAddress(p_.model, t->listIdx, t->where.boxIdx) : t->where.slot)
                        .onChannel(t->where.ch));
    return kOk;
}

int MicParams::Chg1dBModGain(int unitId, int slot, int idx)
{
    const auto r = moduleAt(p_.model, unitId, slot);
    if (!r || idx < 0)
        return kNotInModel;
    const Module& m = *r->module;
    // Intercom modules keep their input gains in other arrays, so the index is passed on
    // unchanged.
    if (m.isIntercom())
        return intercom_.Chg1dBModInGain(unitId, slot, idx);
    const int ch = idx / 2;
    if (!stepPendingGain(micTarget(unitId, slot, ch), idx))
        return kOk; // no head amplifier answers for this channel
    // This bit must match the numbering in applyModGains. MADI outputs are counted through from 0
    // there, not by group, so the channel serves as it is; with both directions and 8 channels,
    // channel 6 becomes bit 2.
    const int bit = m.type == mod::MicIn || m.type == mod::Madi ? ch : (m.ioType() == kIoBoth ? ch - m.chnum / 2 : ch);
    return applyModGains(unitId, slot, true, [bit](int b) { return b != bit; });
}

int MicParams::stepBoxGain1dB(int unitId, int boxIdx, int idx)
{
    if (idx < 0 || !stepPendingGain(boxMicTarget(unitId, boxIdx, idx / 2), idx))
        return kNotInModel;
    // An idx of 5 means channel 2, so the mask is 0xFB and just that channel is applied.
    return ApplyMicGainChgBox(unitId, boxIdx, true, static_cast<uint8_t>(~(1u << (idx / 2))));
}

// Steps the pending code, not the current one, so repeated steps add up even before they are
// applied. The mic code limits are passed on to stepCode.
bool MicParams::stepPendingGain(const std::optional<Target>& t, int idx)
{
    uint8_t* pend = t ? pendingGain(*t) : nullptr;
    if (!pend)
        return false;
    *pend = static_cast<uint8_t>(gain::stepCode(*pend, gain::stepOfIndex(idx), gain::kMicMinCode, gain::kMicMaxCode));
    return true;
}

// Settles one mic's pending gain. `sent` is cleared on entry, so a loop can pass the same variable
// again. It reports that the code was taken, which includes the off-line case where nothing goes
// over the link.
int MicParams::applyOne(const Target& t, bool& sent)
{
    sent = false;
    uint8_t* cur = currentGain(t);
    uint8_t* pend = pendingGain(t);
    if (!cur || !pend)
        return kNotInModel;
    // Equal codes end here without a command or log line, which lets callers run over a whole
    // module and touch just the entries that differ.
    if (*pend == *cur)
        return kOk;
    VxbUnit* u = p_.model.vxbs.unitAt(t.listIdx);
    const CcsBox* b = t.where.box ? u->box(t.where.boxIdx) : nullptr;
    // The test relies on the order of the box type values: commentary and the types from Audio44
    // up go on. For the rest the pending code stays as it is.
    if (t.where.box && (!b || (b->type != box::Commentary && b->type < box::Audio44)))
        return kOk; // this box takes no gain command
    // The invalid code is replaced by the current one before the publish, so a listener finds the
    // restored value.
    if (!gain::isValidMicCode(*pend)) {
        *pend = *cur;
        p_.feed.publish(Change::of(ChangeKind::Pending, t.listIdx, t.where.box ? 20 + b->id : t.where.slot)
                            .onChannel(t.where.ch)
                            .withParams(ParamGain));
        logLine(p_.ui, p_.texts.text(MsgTable::CurrStsStrs, StatusText::InvalidGain), LogColour::Yellow);
        return kOk;
    }
    if (!offLine()) {
        // These values suit a module. For a box they are placeholders, slot being -1, and
        // boxLinkAddress has to replace them before the command.
        uint8_t slot = uint8_t(t.where.slot), ch = uint8_t(t.where.ch);
        if (b && !boxLinkAddress(*b, t.where.ch, slot, ch))
            return kNotInModel;
        // The current code follows only after the command succeeds; otherwise the codes still
        // differ and the next apply sends it again.
        const int rc = p_.cmd.cmdChangeGain(uint8_t(t.unitId), slot, ch, *pend);
        if (rc != kOk)
            return rc;
    }
    *cur = *pend;
    sent = true;
    changed_ = true;
    const QString address = b ? StrUidSltCh(p_.texts, t.unitId, 20 + b->id, t.where.ch, b->type)
                              : StrUidSltCh(p_.texts, t.unitId, t.where.slot, t.where.ch, 0);
    logLine(
        p_.ui,
        paramChangedLine(p_.texts, address + InSqar(QStringLiteral("Gain: ") + QString::number(gain::micDb(*pend)))),
        LogColour::WhiteSmoke);
    return kOk;
}

// `excluded` is asked with a channel number on a mic module, but with an output number on a remote
// one. The first error ends the loop. Without `update` nothing is read back, and the caller has to
// refresh.
int MicParams::applyModGains(int unitId, int slot, bool update, const std::function<bool(int)>& excluded)
{
    const auto r = moduleAt(p_.model, unitId, slot);
    if (!r)
        return kNotInModel;
    const Module& m = *r->module;
    // 64 bits wide because a MADI module can have that many outputs; the loop below is cut at 64
    // to match.
    uint64_t changedBits = 0;
    bool sent = false;
    if (m.type == mod::MicIn) {
        for (int c = 0; c < moduleMicChannels(m); ++c) {
            if (excluded(c))
                continue;
            const int rc = applyOne(Target{unitId, r->listIdx, MicChannel{false, slot, -1, c}}, sent);
            if (rc != kOk)
                return rc;
            if (sent)
                changedBits |= uint64_t(1) << c;
        }
        // The module is read once after the loop, not after each channel, and not at all when no
        // gain was taken.
        if (update && changedBits) {
            const int rc = UpdateMicParamMod(r->listIdx, slot, kSelGain, true, uint32_t(changedBits));
            if (rc != kOk)
                return rc;
            p_.feed.publish(ChangeKind::ModuleParams, r->listIdx);
        }
        return kOk;
    }
    if (!micRemote_ || !isRemoteModule(m))
        return kOk;
    const int outputs = std::min(outputCount(m), 64);
    for (int i = 0; i < outputs; ++i) {
        if (excluded(i))
            continue;
        // Group 0 is right even for MADI, since i runs across the groups here. If one mic feeds
        // two outputs, the first pass makes its code current, and the second finds no difference
        // and leaves its bit clear.
        const auto t = sourceTarget(*r->unit, slot, outputChannel(m, i, 0));
        if (!t)
            continue;
        const int rc = applyOne(*t, sent);
        if (rc != kOk)
            return rc;
        if (sent)
            changedBits |= uint64_t(1) << i;
    }
    if (!update || !changedBits)
        return kOk;
    RemoteMicImage img;
    uint32_t none = 0;
    if (m.type == mod::Madi) {
        // The remote read-back handles MADI in groups of eight. A change on output 19 is read as
        // group 2 with bits 0x08, and groups without a change are skipped.
        for (int g = 0; g * 8 < outputs; ++g) {
            const uint32_t bits = uint32_t((changedBits >> (8 * g)) & 0xFF);
            if (!bits)
                continue;
            const int rc = RdMicParamsOfSrcChs(unitId, slot, bits, img, none, g, ReadOccasion::FullRead);
            if (rc != kOk)
                return rc;
        }
    } else {
        const int rc = RdMicParamsOfSrcChs(unitId, slot, uint32_t(changedBits), img, none, -1, ReadOccasion::FullRead);
        if (rc != kOk)
            return rc;
    }
    p_.feed.publish(ChangeKind::ModuleParams, r->listIdx);
    return kOk;
}

int MicParams::ApplyMicGainChgMod(int unitId, int slot, Refresh update, bool /*aply*/,
                                  const std::vector<uint8_t>& mskbm)
{
    // Off-line the pending code becomes current whatever `aply` says: the off-line path never uses the link.
    return applyModGains(unitId, slot, update == Refresh::Yes, [&mskbm](int b) {
        // Mask bit 10 lies in byte 1 at bit 2. Channels beyond the end of the vector are not
        // excluded, so an empty mask applies them all.
        const size_t byte = size_t(b / 8);
        return byte < mskbm.size() && ((mskbm[byte] >> (b % 8)) & 1u);
    });
}

// Applies the pending gains of a box whose mask bits are clear, then reads the box back once.
int MicParams::ApplyMicGainChgBox(int unitId, int boxIdx, bool /*aply*/, uint8_t mskbm)
{
    const auto r = boxAt(p_.model, unitId, boxIdx);
    if (!r)
        return kNotInModel;
    const int inputs = BoxMicView(*r->box).micChannels();
    uint32_t changedBits = 0;
    bool refused = false;
    for (int ch = 0; ch < inputs; ++ch) {
        if ((mskbm >> ch) & 1u)
            continue;
        const Target t{unitId, r->listIdx, MicChannel{true, -1, boxIdx, ch}};
        const uint8_t* pend = pendingGain(t);
        // Has to be noted before applyOne, which replaces an invalid code and still returns kOk;
        // afterwards the refusal could no longer be seen.
        refused = refused || (pend && !gain::isValidMicCode(*pend));
        bool sent = false;
        const int rc = applyOne(t, sent);
        if (rc != kOk)
            return rc;
        if (sent)
            changedBits |= 1u << ch;
    }
    // A refusal alone also leads to the read-back, though the published channel mask is then
    // empty.
    if (!changedBits && !refused)
        return kOk;
    const int rc = p_.reader.UpdateBoxChParams(r->listIdx, boxIdx, ReadOccasion::FullRead);
    if (rc == kOk)
        p_.feed.publish(Change::of(ChangeKind::BoxParams, r->listIdx, boxAddress(p_.model, r->listIdx, boxIdx))
                            .onChannels(uint32_t(changedBits))
                            .withParams(paramBitsOfSelector(kSelGain)));
    return rc;
}

// --- read-backs ----------------------------------------------------------------------------------------

int MicParams::UpdateMicParamMod(int listIdx, int slot, int param, bool rd, uint32_t chbm)
{
    VxbUnit* u = p_.model.vxbs.unitAt(listIdx);
    Module* m = u ? u->VxbMod(slot) : nullptr;
    if (!m)
        return kNotInModel;
    // With `rd` false the caller has already refreshed the model and wants the publish alone.
    if (rd) {
        const int rc = p_.reader.UpdateChParams(listIdx, slot, ReadOccasion::FullRead);
        if (rc != kOk)
            return rc;
    }
    p_.feed.publish(
        Change::of(ChangeKind::ModuleParams, listIdx, slot).onChannels(chbm).withParams(paramBitsOfSelector(param)));
    return kOk;
}

// A channel outside 0..31, such as the -1 passed by the presets, publishes the change for all 32
// channel bits.
int MicParams::UpdateMicParamBox(int unitId, int boxIdx, int ch)
{
    const auto r = boxAt(p_.model, unitId, boxIdx);
    if (!r)
        return kNotInModel;
    const int rc = p_.reader.UpdateBoxChParams(r->listIdx, boxIdx, ReadOccasion::FullRead);
    if (rc == kOk)
        p_.feed.publish(Change::of(ChangeKind::BoxParams, r->listIdx, boxAddress(p_.model, r->listIdx, boxIdx))
                            .onChannels(ch >= 0 && ch < 32 ? 1u << ch : 0xFFFFFFFFu)
                            .withParams(paramBitsOfSelector(kSelPhantom | kSelPad | kSelLimiter | kSelGain)));
    return rc;
}

int MicParams::RefreshMicRemoteDisp()
{
    const SystemModel& model = p_.model;
    // The selection may name no module, so values beyond 16 units or 11 slots end here as nothing
    // to do.
    if (!micRemote_ || model.seldUnit >= 16 || model.seldSlot >= 11)
        return kOk;
    const int listIdx = listIdxOf(model, model.seldUnit);
    const VxbUnit* u = model.vxbs.unitAt(listIdx);
    const Module* m = u ? u->VxbMod(model.seldSlot) : nullptr;
    if (!m || !isRemoteModule(*m))
        return kOk;
    return ReadRemoteSources(listIdx, model.seldSlot, -1, ReadOccasion::Selected);
}

// Refreshes the sources behind an output module. A MADI module without a given group is walked
// group by group; other modules take one call. The image is dropped here, so the results reach
// others through the model and the feed.
int MicParams::ReadRemoteSources(int listIdx, int slot, int madiGroup, ReadOccasion occasion)
{
    const VxbUnit* u = p_.model.vxbs.unitAt(listIdx);
    const Module* m = u ? u->VxbMod(slot) : nullptr;
    if (!m || !isRemoteModule(*m))
        return kOk;
    RemoteMicImage img;
    uint32_t none = 0;
    // 0xFFFF asks for 16 outputs, the limit in RdMicParamsOfSrcChs for modules other than MADI; a
    // MADI group uses the lower eight bits.
    if (m->type != mod::Madi || madiGroup >= 0)
        return RdMicParamsOfSrcChs(u->id, slot, 0xFFFF, img, none, madiGroup, occasion);
    for (int g = 0; g * 8 < outputCount(*m); ++g) {
        const int rc = RdMicParamsOfSrcChs(u->id, slot, 0xFF, img, none, g, occasion);
        if (rc != kOk)
            return rc;
    }
    return kOk;
}

// Builds the image of the mics behind a module's outputs. Bits in updChBm, rcvd and noSource count
// from the first output of the group, so bit 3 of MADI group 2 is output 19. The feeding modules
// and boxes are read first, then the image is filled from the model.
int MicParams::RdMicParamsOfSrcChs(int unitId, int slot, uint32_t updChBm, RemoteMicImage& rcvd, uint32_t& noSource,
                                   int madiGroup, ReadOccasion occasion)
{
    rcvd = RemoteMicImage{};
    noSource = 0;
    const auto r = moduleAt(p_.model, unitId, slot);
    if (!r)
        return kNotInModel;
    const Module& m = *r->module;
    if (!isRemoteModule(m))
        return kOk;
    const int total = outputCount(m);
    int first = 0, count = std::min(total, 16);
    if (m.type == mod::Madi) {
        // MADI needs a real group: a negative one, or one that starts past the last output, is an
        // error and not an empty result.
        if (madiGroup < 0 || madiGroup * 8 >= total)
            return kNotInModel;
        first = madiGroup * 8;
        count = std::min(8, total - first);
    }
    // One mic is controlled from one output only: the lowest one (for MADI, of the lowest group).
    std::vector<Target> earlier;
    // Gathers the mics of the lower groups, so that one already controlled there is recognised as
    // taken in this group.
    for (int j = 0; j < first; ++j) {
        if (const auto t = sourceTarget(*r->unit, slot, outputChannel(m, j, 0)))
            earlier.push_back(*t);
    }
    std::vector<Target> read;
    for (int i = 0; i < count; ++i) {
        const bool asked = (updChBm >> i) & 1u;
        const auto t = sourceTarget(*r->unit, slot, outputChannel(m, first + i, 0));
        if (!t) {
            noSource |= asked ? 1u << i : 0;
            continue;
        }
        const bool dup =
            std::any_of(earlier.begin(), earlier.end(), [&](const Target& e) { return sameTarget(e, *t); });
        if (dup) {
            // A mic that belongs to a lower output is reported like a missing source.
            noSource |= asked ? 1u << i : 0;
            continue;
        }
        // Must stand before the test for `asked`: an output nobody asked about still claims its
        // mic, or a higher output would appear to control it.
        earlier.push_back(*t);
        if (!asked)
            continue;
        // One read covers the whole module or box, so the channel is left out of this comparison.
        // Four outputs fed from one mic module cause one read.
        const bool done = std::any_of(read.begin(), read.end(), [&](const Target& e) {
            return e.listIdx == t->listIdx && e.where.box == t->where.box && e.where.slot == t->where.slot &&
                   e.where.boxIdx == t->where.boxIdx;
        });
        if (!done) {
            const int rc = t->where.box ? p_.reader.UpdateBoxChParams(t->listIdx, t->where.boxIdx, occasion)
                                        : p_.reader.UpdateChParams(t->listIdx, t->where.slot, occasion);
            if (rc != kOk)
                return rc;
            read.push_back(*t);
        }
        using ImageBits = SwitchBits<uint8_t>;
        rcvd.phantom = ImageBits::withBit(rcvd.phantom, i, micBit(*t, kSelPhantom));
        rcvd.limiter = ImageBits::withBit(rcvd.limiter, i, micBit(*t, kSelLimiter));
        rcvd.pad = ImageBits::withBit(rcvd.pad, i, micBit(*t, kSelPad));
        // An output without a mic keeps the default values that the image got at the start.
        if (const uint8_t* g = currentGain(*t))
            rcvd.gain[size_t(i)] = *g;
    }
    // Published even if no source was found, so a listener can clear what it showed before. The
    // number is the MADI group, or -1 for other modules.
    p_.feed.publish(Change::of(ChangeKind::ModuleParams, r->listIdx, slot)
                        .withParams(ParamRemoteMic)
                        .aboutNumber(m.type == mod::Madi ? madiGroup : -1));
    return kOk;
}

// --- presets -----------------------------------------------------------------------------------------

std::vector<MicChannel> MicParams::micChannelsOfUnit(int listIdx) const
{
    // The order of this list is a contract: the `checked` flags of a preset refer to positions in
    // it. Modules come first by slot, then boxes by ID, and a change of order would move the flags
    // to other mics.
    std::vector<MicChannel> out;
    const VxbUnit* u = p_.model.vxbs.unitAt(listIdx);
    if (!u)
        return out;
    for (int s = 0; s < u->nos; ++s) {
        const Module* m = u->VxbMod(s);
        if (m && m->type == mod::MicIn) {
            for (int c = 0; c < moduleMicChannels(*m); ++c)
                out.push_back(MicChannel{false, s, -1, c});
        }
    }
    // Walks the box IDs and not the list places, so the order does not depend on where a box sits
    // in the unit.
    for (int id = 0; id < kMaxBoxes; ++id) {
        const uint8_t bi = u->idxOfBox(uint8_t(id));
        const CcsBox* b = u->box(bi);
        if (!b || (b->type != box::Audio44 && b->type != box::Audio8))
            continue;
        for (int c = 0; c < BoxMicView(*b).micChannels(); ++c)
            out.push_back(MicChannel{true, -1, int(bi), c});
    }
    return out;
}

// Applies a preset to the ticked mics of a unit. Errors are reported as -1, not as the link's
// code, and work done before the error stays done.
int MicParams::CmdSetUsrMicParams(int usrSet, int unitId, const std::vector<bool>& checked, bool only48)
{
    const int listIdx = listIdxOf(p_.model, unitId);
    if (listIdx < 0)
        return -1;
    const std::vector<MicChannel> chans = micChannelsOfUnit(listIdx);
    // Bits 8, 9 and 10 of usrSet are the wanted switch states: 0x300 asks for phantom and pad on
    // and the limiter off. presetMicCode takes the gain from the same number.
    const bool wantPhantom = usrSet & 0x100, wantPad = usrSet & 0x200, wantLimiter = usrSet & 0x400;
    const int code = gain::presetMicCode(usrSet);
    size_t k = 0;
    while (k < chans.size()) {
        // One module or box at a time: its toggles, then its gains, then one refresh.
        const MicChannel head = chans[k];
        size_t end = k;
        uint32_t touched = 0;
        // Channels of one module or box stand next to each other in the list, so the run ends
        // where the slot, the box index or the kind changes.
        while (end < chans.size() && chans[end].box == head.box && chans[end].slot == head.slot &&
               chans[end].boxIdx == head.boxIdx) {
            const MicChannel& c = chans[end];
            // Positions beyond the end of `checked` count as not ticked.
            if (end < checked.size() && checked[end]) {
                const Target t{unitId, listIdx, c};
                bool on = false;
                // toggleTarget can only invert, so it is called just where the state differs; a
                // preset that is already in force sends no switch commands.
                const auto toggleIfDiffers = [&](int param, bool want) {
                    return micBit(t, param) != want ? toggleTarget(t, param, false, on) : kOk;
                };
                if (toggleIfDiffers(kSelPhantom, wantPhantom) != kOk)
                    return -1;
                if (!only48) {
                    if (toggleIfDiffers(kSelPad, wantPad) != kOk || toggleIfDiffers(kSelLimiter, wantLimiter) != kOk)
                        return -1;
                    // Only stored here; the apply call after the run sends the gains of the module
                    // or box together.
                    if (uint8_t* pend = pendingGain(t))
                        *pend = static_cast<uint8_t>(code);
                }
                // Marks the channel even if nothing differed, so the refresh below runs for each
                // module or box with a ticked mic.
                touched |= 1u << (c.ch % 32);
            }
            ++end;
        }
        if (touched) {
            int rc = kOk;
            if (!only48)
                rc = head.box ? ApplyMicGainChgBox(unitId, head.boxIdx, true, 0)
                              : applyModGains(unitId, head.slot, false, [](int) { return false; });
            if (rc == kOk)
                rc = head.box ? UpdateMicParamBox(unitId, head.boxIdx, -1)
                              : UpdateMicParamMod(listIdx, head.slot, kSelPhantom | kSelPad | kSelLimiter | kSelGain,
                                                  true, touched);
            if (rc != kOk)
                return -1;
        }
        // Continues with the first channel after the run; `end` has moved at least one place, so
        // the loop ends.
        k = end;
    }
    return kOk;
}

} // namespace cvm
