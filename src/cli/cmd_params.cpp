// cvmctl get / set: every parameter of one channel, and changing one of them.

#include "base/link_result.h"
#include "base/status_texts.h"
#include "cli/cli_ui_port.h"
#include "cli/param_session.h"
#include "model/const_data.h"
#include "model/gain_rule.h"
#include "model/module_views.h"
#include "model/type_text.h"
#include "params/param_keys.h"
#include "routing/routing_channel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace cvm::cli {

namespace {

using namespace params;
using namespace status;

// A MADI channel's address is its place in the module at every rate, as the routing list shows it:
// outputs from channel 65 on; at 96 kHz channels 33-64 and 97-128 do not exist.
int madiOutputIndex(const Module& m, int ch)
{
    // A MADI channel below kMadiOutputRtIndex gives a negative index, so a caller that uses the
    // result for a mask or an array must check its range.
    return m.type == mod::Madi ? ch - kMadiOutputRtIndex : ch;
}

QString boxType(const CcsBox& b)
{
    return BtId2BtName(b.type, b.chnum, 2);
}

// Reads the channel's module or box again and describes every parameter it has.
int describe(ParamSession& s, const ChannelAddress& a, QJsonObject& o, QTextStream& err)
{
    // unitIndex is handed the error stream, so a negative index ends the command here without a
    // further message.
    const int idx = s.unitIndex(a, err);
    if (idx < 0)
        return kExitFailure;
    SystemModel& model = s.console.model();
    VxbUnit& u = model.vxbs.units[size_t(idx)];
    o[QStringLiteral("address")] = a.text();
    if (a.box) {
        // Addresses carry the box's ID, while the model and the parameter classes work with its
        // index in the unit; the conversion is needed before each of those calls.
        const uint8_t bi = u.idxOfBox(uint8_t(a.boxId));
        CcsBox* b = u.box(bi);
        // The channel is checked against the model before the read, so an address outside the
        // system costs no traffic.
        if (!b || a.ch >= b->BoxChMax()) {
            err << "cvmctl: " << a.text() << " is not a channel of this system\n";
            return kExitFailure;
        }
        // The box is read in full first, so the values below come from the unit and not from an
        // earlier state of the model. runSet depends on this when it reads a channel back.
        if (const int rc = s.adapter.UpdateBoxChParams(idx, bi, ReadOccasion::FullRead); rc != kOk) {
            err << "cvmctl: reading the box failed (" << rc << ")\n";
            return kExitFailure;
        }
        o[QStringLiteral("type")] = boxType(*b);
        o[QStringLiteral("name")] = b->ReadBoxName(a.ch);
        // Without a mic target the four head amplifier keys are absent from the object; they are
        // not reported as off.
        if (const auto t = s.mic.boxMicTarget(a.unitId, bi, a.ch)) {
            o[QStringLiteral("phantom")] = s.mic.micBit(*t, kSelPhantom);
            o[QStringLiteral("pad")] = s.mic.micBit(*t, kSelPad);
            o[QStringLiteral("limiter")] = s.mic.micBit(*t, kSelLimiter);
            o[QStringLiteral("gain")] = gain::micDb(*s.mic.currentGain(*t));
        }
        const int c = a.ch - 2; // commentary / remote intercom channels follow the two mics
        // Each such channel owns eight consecutive gains. Channel index 3 gives c = 1 and entries
        // 8 to 15; the test on (c + 1) * 8 makes sure that the whole group of eight exists in this
        // box.
        if ((b->type == box::Commentary || b->type == box::Remote) && c >= 0 &&
            (c + 1) * 8 <= IntercomParams::boxCpGainCount(*b)) {
            QJsonArray cp;
            for (int k = 0; k < 8; ++k)
                cp.append(gain::cpGainText(b->intcmGain[size_t(c * 8 + k)]));
            o[QStringLiteral("cpgain")] = cp;
        }
        return kExitOk;
    }
    Module* m = u.VxbMod(a.slot);
    // A module may hold more names than chnum, so the larger of the two bounds the channel. MADI
    // channels that do not exist at 96 kHz are turned away as well.
    if (!m || a.ch >= std::max<int>(m->chnum, m->name.size()) || madiChannelMissing(*m, model.isFs96(), a.ch)) {
        err << "cvmctl: " << a.text() << " is not a channel of this system\n";
        return kExitFailure;
    }
    if (const int rc = s.adapter.UpdateChParams(idx, a.slot, ReadOccasion::FullRead); rc != kOk) {
        err << "cvmctl: reading the module failed (" << rc << ")\n";
        return kExitFailure;
    }
    const int ch = a.ch;
    // A type code past the end of the table is shown as UNDEFINED instead of being used as an
    // index.
    o[QStringLiteral("type")] = m->type < ConstData::MOD_STRf.size() ? QString::fromLatin1(ConstData::MOD_STRf[m->type])
                                                                     : QStringLiteral("UNDEFINED");
    if (ch < m->name.size())
        o[QStringLiteral("name")] = m->name[ch];
    switch (m->type) {
    case mod::IntcmSngl:
    case mod::Intcm2W:
    case mod::Intcm4W: {
        // The 4-wire module has neither line power nor termination, so these keys are left out for
        // it.
        if (m->type != mod::Intcm4W) {
            o[QStringLiteral("power")] = IntercomView(*m).linePower().on(ch);
            o[QStringLiteral("termination")] = IntercomView(*m).termination().on(ch);
        }
        // Only the first two channels have gains, stored nine to a channel: entry ch * 9 is the
        // input gain and the next eight are the cross-points. For channel index 1 that is entry 9,
        // then 10 to 17.
        if (ch < 2) {
            if (m->type == mod::Intcm4W)
                o[QStringLiteral("gain")] = gain::intcmInDb(m->intcmGain[size_t(ch * 9)]);
            QJsonArray cp;
            for (int k = 1; k <= 8; ++k)
                cp.append(gain::cpGainText(m->intcmGain[size_t(ch * 9 + k)]));
            o[QStringLiteral("cpgain")] = cp;
        }
        // An intercom is complete here and must not go on to the head amplifier lookup below.
        return kExitOk;
    }
    case mod::Aes3In:
    case mod::Aes3Bid: {
        const Aes3View aes(*m);
        // The flags are kept per channel pair, so channel indexes 4 and 5 both read flag 2.
        o[QStringLiteral("src")] = aes.src().on(ch / 2);
        o[QStringLiteral("error")] = aes.errors().on(ch / 2);
        o[QStringLiteral("emphasis")] = aes.emphasis().on(ch / 2);
        break;
    }
    case mod::Madi: {
        // These settings belong to the whole module, so every channel of it reports the same three
        // values. The break leads on to the mic that may feed the channel.
        const MadiView madi(*m);
        o[QStringLiteral("madi-src")] = madi.src().on();
        o[QStringLiteral("madi-legacy")] = madi.legacy().on();
        o[QStringLiteral("madi-optical")] = madi.optical().on();
        break;
    }
    case mod::Gpi:
        // A GPI channel beyond the direction list is still described, just without a direction.
        if (ch < int(m->grp_exslt_dir.size()))
            o[QStringLiteral("direction")] =
                m->grp_exslt_dir[size_t(ch)] ? QStringLiteral("out") : QStringLiteral("in");
        return kExitOk;
    default:
        break;
    }
    // A mic input, or the mic that feeds an output through its routing number.
    const int remoteCh = madiOutputIndex(*m, ch);
    if (const auto t = s.mic.micTarget(a.unitId, a.slot, remoteCh)) {
        QJsonObject h;
        h[QStringLiteral("phantom")] = s.mic.micBit(*t, kSelPhantom);
        h[QStringLiteral("pad")] = s.mic.micBit(*t, kSelPad);
        h[QStringLiteral("limiter")] = s.mic.micBit(*t, kSelLimiter);
        h[QStringLiteral("gain")] = gain::micDb(*s.mic.currentGain(*t));
        // A mic input reports the values as its own, at the top level. Another channel gets them
        // under "source", together with the address of the mic that feeds it, so that they are not
        // taken for its own settings.
        if (m->type == mod::MicIn) {
            for (auto it = h.begin(); it != h.end(); ++it)
                o[it.key()] = it.value();
        } else {
            ChannelAddress src;
            src.unitId = t->unitId;
            src.box = t->where.box;
            src.slot = t->where.slot;
            // The target holds the box's position in the unit, while an address needs its ID; -1
            // marks a source that is a module channel.
            src.boxId = t->where.box ? model.vxbs.units[size_t(t->listIdx)].boxes[size_t(t->where.boxIdx)].id : -1;
            src.ch = t->where.ch;
            h[QStringLiteral("address")] = src.text();
            o[QStringLiteral("source")] = h;
        }
    }
    return kExitOk;
}

// Turns the object into one "key: value" line per entry, calling itself with two more spaces of
// indent for a nested object. QJsonObject keeps its keys sorted, so the lines come alphabetically
// and not in the order in which describe set them.
QString plain(const QJsonObject& o, const QString& indent = QString())
{
    QString out;
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QJsonValue v = it.value();
        out += indent + it.key() + QStringLiteral(": ");
        if (v.isObject())
            out += QStringLiteral("\n") + plain(v.toObject(), indent + QStringLiteral("  "));
        else if (v.isArray()) {
            QStringList l;
            for (const QJsonValue& e : v.toArray())
                l << e.toVariant().toString();
            // An array stays on one line, its entries separated by blanks, so the position of a
            // cpgain value gives its cross-point.
            out += l.join(QStringLiteral(" ")) + QStringLiteral("\n");
        } else if (v.isBool())
            out += (v.toBool() ? QStringLiteral("on") : QStringLiteral("off")) + QStringLiteral("\n");
        else
            out += v.toVariant().toString() + QStringLiteral("\n");
    }
    return out;
}

int runGet(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    const bool json = takeFlag(args, QStringLiteral("--json"));
    ChannelAddress a;
    QString error;
    // The address is parsed before connecting, so a typing error is reported at once. With a wrong
    // number of arguments the parser never runs, error stays empty and the usage text is shown
    // instead.
    if (args.size() != 1 || !parseChannelAddress(args[0], a, &error)) {
        ctx.err << "cvmctl get: " << (error.isEmpty() ? QStringLiteral("usage: get ADDR [--json]") : error) << "\n";
        return kExitUsage;
    }
    Console* c = ctx.connect();
    if (!c)
        return kExitFailure;
    ParamSession s(*c);
    QJsonObject o;
    // describe has reported its own failure by now; nothing goes to stdout unless the whole
    // description succeeded.
    const int rc = describe(s, a, o, ctx.err);
    if (rc != kExitOk)
        return rc;
    ctx.out << (json ? QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)) : plain(o));
    return kExitOk;
}

// --- set ---------------------------------------------------------------------------------------------------

struct SetRequest {
    ChannelAddress a;
    // Points to an entry it does not own; runSet refuses a null result of findParamKey before any
    // of the set functions uses it.
    const ParamKey* key = nullptr;
    QString value;
    // Counted from 0: cpgain/3 gives 2. -1 means that no cross-point was named, which setLevel
    // refuses for cpgain.
    int cross = -1; // cpgain/k
};

// For a request turned down without a link failure. It leaves lastLinkFailure alone, so runSet
// takes the refusal as final and does not read the channel back.
int refusedValue(CliContext& ctx, const QString& message)
{
    ctx.err << "cvmctl set: " << message << "\n";
    return kExitFailure;
}

// The link failure of the change being made, if any: set() reads the channel back after it.
int lastLinkFailure = kOk;

// Whether the unit may have carried out a change whose answer failed: the answer was lost, garbled or
// incomplete, rather than the unit refusing (-13..-19) or the port being gone (-9, -22).
bool outcomeUnknown(int rc)
{
    return writeOutcomeUnknown(rc);
}

// Turns the result of a change into an exit code and remembers a failure for runSet. When the
// outcome is unknown it prints nothing, because runSet first reads the channel back and then
// reports what it found; a message here would announce a failure that may not be one.
int linkResult(CliContext& ctx, int rc)
{
    if (rc == kOk)
        return kExitOk;
    lastLinkFailure = rc;
    if (!outcomeUnknown(rc))
        ctx.err << "cvmctl set: the change failed (" << rc << ")\n";
    return kExitFailure;
}

// The calls that make the change are given no wanted state: they flip the present one. Each branch
// therefore compares the model's state with want first and returns success when they agree, since
// sending the command then would switch the setting the wrong way.
int setToggle(CliContext& ctx, ParamSession& s, const SetRequest& r, int listIdx, bool want)
{
    const ChannelAddress& a = r.a;
    const QString key = QString::fromLatin1(r.key->key);
    SystemModel& model = s.console.model();
    VxbUnit& u = model.vxbs.units[size_t(listIdx)];
    // Falls through to kSelLimiter for every other key, so sel means something only after the key
    // has been checked to be phantom, pad or limiter.
    const int sel = key == u"phantom" ? kSelPhantom : key == u"pad" ? kSelPad : kSelLimiter;
    if (a.box) {
        const uint8_t bi = u.idxOfBox(uint8_t(a.boxId));
        const auto t = s.mic.boxMicTarget(a.unitId, bi, a.ch);
        if (!t || !(key == u"phantom" || key == u"pad" || key == u"limiter"))
            return refusedValue(ctx, a.text() + QStringLiteral(" has no ") + key);
        return s.mic.micBit(*t, sel) == want ? kExitOk
                                             : linkResult(ctx, s.mic.ContMicParamBox(a.unitId, bi, a.ch, sel));
    }
    Module* m = u.VxbMod(a.slot);
    if (!m)
        return refusedValue(ctx, a.text() + QStringLiteral(" is not a channel of this system"));
    bool state = false;
    if (key == u"phantom" || key == u"pad" || key == u"limiter") {
        // The same index as in describe, so an output address acts on the head amplifier of the
        // mic that feeds it.
        const int ch = madiOutputIndex(*m, a.ch);
        const auto t = s.mic.micTarget(a.unitId, a.slot, ch);
        if (!t)
            return refusedValue(ctx, a.text() + QStringLiteral(" has no controllable head amplifier"));
        return s.mic.micBit(*t, sel) == want ? kExitOk
                                             : linkResult(ctx, s.mic.ContMicParamMod(sel, a.unitId, a.slot, ch));
    }
    if (key == u"power" || key == u"termination") {
        // Matches the module types for which describe shows these two keys.
        if (m->type != mod::IntcmSngl && m->type != mod::Intcm2W)
            return refusedValue(ctx, a.text() + QStringLiteral(" has no ") + key);
        const bool power = key == u"power";
        const IntercomView intercom(*m);
        if ((power ? intercom.linePower() : intercom.termination()).on(a.ch) == want)
            return kExitOk;
        return linkResult(ctx, power ? s.intercom.ReversePow(a.unitId, a.slot, a.ch, state)
                                     : s.intercom.ReverseTrm(a.unitId, a.slot, a.ch, state));
    }
    if (key == u"src") {
        // On a MADI module src is the same setting as madi-src and covers the whole module.
        if (m->type == mod::Madi)
            return MadiView(*m).src().on() == want
                       ? kExitOk
                       : linkResult(ctx, s.intercom.ExecuteChgMADI_Params(a.unitId, a.slot, IntercomParams::kMadiSrc));
        if (m->type != mod::Aes3In && m->type != mod::Aes3Bid)
            return refusedValue(ctx, a.text() + QStringLiteral(" has no SRC"));
        // The converter is switched per pair: setting channel index 2 changes index 3 with it.
        return Aes3View(*m).src().on(a.ch / 2) == want
                   ? kExitOk
                   : linkResult(ctx, s.intercom.ExecuteChgSrcMod(a.unitId, a.slot, a.ch / 2));
    }
    if (m->type != mod::Madi)
        return refusedValue(ctx, a.text() + QStringLiteral(" is not a MADI channel"));
    // Any key that was not handled above and is neither madi-src nor madi-legacy ends up as
    // kMadiOptical, so a new toggle key needs its own branch before this point.
    const int id = key == u"madi-src"      ? IntercomParams::kMadiSrc
                   : key == u"madi-legacy" ? IntercomParams::kMadiLegacy
                                           : IntercomParams::kMadiOptical;
    const MadiView madi(*m);
    const bool now = id == IntercomParams::kMadiSrc      ? madi.src().on()
                     : id == IntercomParams::kMadiLegacy ? madi.legacy().on()
                                                         : madi.optical().on();
    return now == want ? kExitOk : linkResult(ctx, s.intercom.ExecuteChgMADI_Params(a.unitId, a.slot, id));
}

// A gain the engine refused comes back as the current value with the yellow line; nothing was sent.
int gainOutcome(CliContext& ctx, int rc, bool refused, const QString& message)
{
    // The link failure comes first: a refused gain sends nothing and returns kOk, so refused
    // counts only when the link had no error.
    if (rc != kOk)
        return linkResult(ctx, rc);
    return refused ? refusedValue(ctx, message) : kExitOk;
}

// A level is changed in two steps: the change call stores a pending value in the model, and the
// apply call sends the entries whose mask bit is 0. Applying brings a refused value back to the
// current one, so the validity of the pending value has to be determined between the two.
int setLevel(CliContext& ctx, ParamSession& s, const SetRequest& r, int listIdx)
{
    const ChannelAddress& a = r.a;
    const QString key = QString::fromLatin1(r.key->key);
    const int dB = readTypedInt(r.value);
    const MessageTables& texts = s.console.texts();
    SystemModel& model = s.console.model();
    VxbUnit& u = model.vxbs.units[size_t(listIdx)];
    if (a.box) {
        const uint8_t bi = u.idxOfBox(uint8_t(a.boxId));
        CcsBox* b = u.box(bi);
        if (!b)
            return refusedValue(ctx, a.text() + QStringLiteral(" is not a channel of this system"));
        if (key == u"cpgain") {
            // r.cross counts from 0. For channel index 3 and cpgain/2, c is 1, r.cross is 1 and i
            // is 9. A mic channel gives a negative c and is refused.
            const int c = a.ch - 2, i = c * 8 + r.cross;
            if (c < 0 || r.cross < 0 || i >= IntercomParams::boxCpGainCount(*b))
                return refusedValue(ctx,
                                    QStringLiteral("give the cross-point as cpgain/K (1..8) on an intercom channel"));
            s.intercom.changeBoxCpGain(a.unitId, bi, i, gain::typedCpCode(dB));
            // Must stay ahead of the apply call, after which the pending entry no longer shows
            // what was asked for.
            const bool refused = !gain::isValidCpCode(b->intcmGainT[size_t(i)]);
            std::array<uint16_t, 4> mask{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
            // Sixteen gains to a word, with only the chosen bit cleared: i = 17 clears bit 1 of
            // mask[1], giving 0xFFFD, and leaves the other words at 0xFFFF.
            mask[size_t(i / 16)] = uint16_t(~(1u << (i % 16)));
            return gainOutcome(ctx, s.intercom.ApplyIntcmGainChgBox(a.unitId, bi, true, mask), refused,
                               texts.text(MsgTable::CurrStsStrs, StatusText::InvalidCrosspointGain));
        }
        const auto t = s.mic.boxMicTarget(a.unitId, bi, a.ch);
        if (!t)
            return refusedValue(ctx, a.text() + QStringLiteral(" has no head amplifier"));
        s.mic.changeBoxGain(a.unitId, bi, a.ch, dB);
        const bool refused = !gain::isValidMicCode(*s.mic.pendingGain(*t));
        // One bit per box channel, again cleared for the one to send: channel index 1 gives 0xFD.
        return gainOutcome(ctx, s.mic.ApplyMicGainChgBox(a.unitId, bi, true, uint8_t(~(1u << a.ch))), refused,
                           texts.text(MsgTable::CurrStsStrs, StatusText::InvalidGain));
    }
    Module* m = u.VxbMod(a.slot);
    if (!m)
        return refusedValue(ctx, a.text() + QStringLiteral(" is not a channel of this system"));
    if (m->isIntercom()) {
        // Gains exist for the first two channels only; a higher index would lead past their
        // eighteen entries.
        if (a.ch > 1)
            return refusedValue(ctx, a.text() + QStringLiteral(" is not an intercom channel"));
        if (key == u"cpgain" && r.cross < 0)
            return refusedValue(ctx, QStringLiteral("give the cross-point as cpgain/K (1..8)"));
        // The older modules take cross-point gains only while the console is off line.
        if (key == u"cpgain" && m->isOldIntercom() && !s.console.state().offLine())
            return refusedValue(ctx, QStringLiteral("this intercom module has no adjustable cross-point gains"));
        // The same layout of nine entries per channel that describe reads. Channel index 1 with
        // cpgain/3 gives 9 + 2 + 1 = 12; plain gain on that channel gives 9, its input gain.
        const int index = a.ch * 9 + (key == u"cpgain" ? r.cross + 1 : 0);
        const bool cp = key == u"cpgain";
        const int code = cp ? gain::typedCpCode(dB) : gain::typedIntcmInCode(dB);
        s.intercom.ChangingModIntcmGain(a.unitId, a.slot, index, code);
        // The code is judged directly, with the rule that fits its kind, because cross-point and
        // input gains have separate validity checks.
        const bool refused = cp ? !gain::isValidCpCode(code) : !gain::isValidIntcmInCode(code);
        return gainOutcome(ctx, s.intercom.ApplyIntcmGainChgMod(a.unitId, a.slot, true, ~(1u << index)), refused,
                           texts.text(MsgTable::CurrStsStrs, StatusText::InvalidCrosspointGain));
    }
    // Without this check a cpgain request on another module would go on and change the head
    // amplifier gain.
    if (key == u"cpgain")
        return refusedValue(ctx, a.text() + QStringLiteral(" has no cross-point gains"));
    const int ch = madiOutputIndex(*m, a.ch);
    const auto t = s.mic.micTarget(a.unitId, a.slot, ch);
    if (!t)
        return refusedValue(ctx, a.text() + QStringLiteral(" has no controllable head amplifier"));
    s.mic.ChangingModGain(a.unitId, a.slot, ch, dB);
    // Read before applying, for the same reason as on a box.
    const bool refused = !gain::isValidMicCode(*s.mic.pendingGain(*t));
    // The mask counts a module's outputs from 0. Where ioType() is 3 they follow the inputs in the
    // second half, so half of chnum is taken off: with 8 channels, index 5 becomes bit 1. For
    // MADI, ch has already been shifted by madiOutputIndex.
    const int bitIdx = m->type == mod::MicIn || m->type == mod::Madi ? ch : (m->ioType() == 3 ? ch - m->chnum / 2 : ch);
    // Sixteen bytes hold 128 channels. Bit 10 clears bit 2 of mask[1], giving 0xFB; an index out
    // of range leaves every bit set, so no channel is selected.
    std::vector<uint8_t> mask(16, 0xFF);
    if (bitIdx >= 0 && bitIdx < 128)
        mask[size_t(bitIdx / 8)] = uint8_t(~(1u << (bitIdx % 8)));
    return gainOutcome(ctx, s.mic.ApplyMicGainChgMod(a.unitId, a.slot, MicParams::Refresh::Yes, true, mask), refused,
                       texts.text(MsgTable::CurrStsStrs, StatusText::InvalidGain));
}

// Takes the keys that are neither toggle nor level. Only direction can be changed here; any other
// key is answered as one the channel does not have.
int setOther(CliContext& ctx, ParamSession& s, const SetRequest& r, int listIdx)
{
    const ChannelAddress& a = r.a;
    const QString key = QString::fromLatin1(r.key->key);
    VxbUnit& u = s.console.model().vxbs.units[size_t(listIdx)];
    if (key == u"direction") {
        const auto want = parseToggle(*r.key, r.value);
        // A box address gives a null module and so falls into the refusal for channels that are
        // not GPI.
        Module* m = a.box ? nullptr : u.VxbMod(a.slot);
        if (!want)
            return refusedValue(ctx, QStringLiteral("direction is in or out"));
        if (!m || m->type != mod::Gpi || a.ch >= int(m->grp_exslt_dir.size()))
            return refusedValue(ctx, a.text() + QStringLiteral(" is not a GPI channel"));
        // True means out, a nonzero entry in the direction list. As with the toggles, the call
        // below reverses the direction, so one that is already right must not be sent.
        if ((m->grp_exslt_dir[size_t(a.ch)] != 0) == *want)
            return kExitOk;
        bool out = false;
        const int rc = s.intercom.ReverseGpi(a.unitId, a.slot, a.ch, out);
        // The call can succeed without the direction having changed; out then differs from the
        // wanted value, and the console's text for a locked direction is given.
        if (rc == kOk && out != *want)
            return refusedValue(ctx, s.console.texts().text(MsgTable::CurrStsStrs, StatusText::GpiDirectionLocked));
        return linkResult(ctx, rc);
    }
    return refusedValue(ctx, a.text() + QStringLiteral(" has no ") + key);
}

// Checks the whole request before connecting, lets the function for the key's kind make the
// change, and reads the channel back only when the answer to the change was lost.
int runSet(CliContext& ctx, const QStringList& args)
{
    SetRequest r;
    QString error;
    if (args.size() != 3 || !parseChannelAddress(args[0], r.a, &error)) {
        ctx.err << "cvmctl set: " << (error.isEmpty() ? QStringLiteral("usage: set ADDR KEY VALUE") : error) << "\n";
        return kExitUsage;
    }
    QString key = args[1];
    if (key.startsWith(QLatin1String("cpgain/"))) {
        bool ok = false;
        // Skips the seven characters of "cpgain/". The number is typed from 1 and kept from 0.
        const int k = key.mid(7).toInt(&ok);
        if (!ok || k < 1 || k > 8) {
            ctx.err << "cvmctl set: the cross-point is cpgain/1 .. cpgain/8\n";
            return kExitUsage;
        }
        r.cross = k - 1;
        key = QStringLiteral("cpgain");
    } else if (key == u"cpgain" && r.a.sub >= 0) {
        // The cross-point may also come from the address; a number in the key takes precedence,
        // since this branch is then not reached.
        r.cross = r.a.sub;
    }
    r.key = findParamKey(key);
    r.value = args[2];
    if (!r.key) {
        ctx.err << "cvmctl set: unknown key " << key << "\n";
        return kExitUsage;
    }
    // Refusing an unreadable toggle value here is what allows parseToggle's result to be
    // dereferenced below without another check.
    if (r.key->kind == ParamKind::Toggle && !parseToggle(*r.key, r.value)) {
        ctx.err << "cvmctl set: " << key << " is on or off\n";
        return kExitUsage;
    }
    // Channel names live in the console and its configuration files, never in the units: a name set on a
    // connection of this run would be gone when it ends, so it is not taken as if it lasted.
    if (key == u"name") {
        ctx.err << "cvmctl set: channel names are kept in configuration files, not in the units, so a name set\n"
                   "here would be gone when cvmctl ends; nothing was changed. Write it into a configuration file\n"
                   "with `cvmctl edit FILE name "
                << args[0] << " TEXT` (and apply that file), or name a unit with `cvmctl unit-name`.\n";
        return kExitFailure;
    }
    Console* c = ctx.connect();
    if (!c)
        return kExitFailure;
    ParamSession s(*c);
    const int idx = s.unitIndex(r.a, ctx.err);
    if (idx < 0)
        return kExitFailure;
    // Cleared before the change, so the test after the switch sees only a failure of this request.
    lastLinkFailure = kOk;
    int exit = kExitOk;
    switch (r.key->kind) {
    case ParamKind::Toggle:
        exit = setToggle(ctx, s, r, idx, *parseToggle(*r.key, r.value));
        break;
    case ParamKind::Level:
        exit = setLevel(ctx, s, r, idx);
        break;
    default:
        exit = setOther(ctx, s, r, idx);
        break;
    }
    // The outcome is certain, done, refused or failed, so the exit code of the set function stands
    // and its message has already been printed.
    if (!outcomeUnknown(lastLinkFailure))
        return exit;
    // The unit may well have made the change: read the channel back and say what it holds now.
    QJsonObject o;
    QTextStream quiet(stderr);
    if (describe(s, r.a, o, quiet) != kExitOk) {
        ctx.err << "cvmctl set: the unit's answer to the change was lost (" << lastLinkFailure
                << ") and the channel could not be read back: the change may or may not have been made\n";
        return kExitFailure;
    }
    const QJsonValue now = o.value(QString::fromLatin1(r.key->key));
    const bool made = r.key->kind == ParamKind::Toggle ? now.isBool() && now.toBool() == *parseToggle(*r.key, r.value)
                                                       : now.isDouble() && now.toInt() == readTypedInt(r.value);
    ctx.err << "cvmctl set: the unit's answer to the change was lost (" << lastLinkFailure << "); read back, "
            << (made ? "the change was made" : "the change was not made") << "; the unit now holds:\n"
            << plain(o, QStringLiteral("  "));
    // The exit code follows what was read back, not the lost answer, so a script sees success when
    // the change did arrive.
    return made ? kExitOk : kExitFailure;
}

const CommandRegistration regGet({
    QStringLiteral("get"),
    QStringLiteral("get ADDR [--json]"),
    QStringLiteral("Reads one channel's module or box again and prints every parameter it has. ADDR is\n"
                   "UNIT.SLOT.CH: unit 1..16, slot A..K or BX and a box ID, channel from 1 (docs/cvmctl.md).\n"
                   "An output channel shows the head amplifier of the mic that feeds it.\n"
                   "  --json   the JSON form"),
    false,
    runGet,
});

const CommandRegistration regSet({
    QStringLiteral("set"),
    QStringLiteral("set ADDR KEY VALUE"),
    QStringLiteral("Changes one parameter and reads it back. Keys: gain (dB), phantom, pad, limiter, src,\n"
                   "power, termination (on/off), cpgain/K (dB, cross-point K of an intercom channel),\n"
                   "madi-src, madi-legacy, madi-optical (on/off), direction (in/out).\n"
                   "A value out of range is refused with the console's message and nothing is sent.\n"
                   "Channel names are kept in configuration files, not in the units: name a channel with\n"
                   "`cvmctl edit FILE name ADDR TEXT`; unit names (kept in the units) with `cvmctl unit-name`."),
    true,
    runSet,
});

} // namespace

// Gives a channel a name in the console's model. An empty return means success, anything else is
// the message for the user. A name is entered first and applied second; when entering fails the
// function returns before applying, so nothing half done is taken over.
QString nameChannel(Console& console, const params::ChannelAddress& a, const QString& text)
{
    // The length is that of the QString, in UTF-16 units, so a character outside the basic plane
    // counts as two.
    if (text.size() > kMaxNameChars)
        return QStringLiteral("a name has at most %1 characters").arg(kMaxNameChars);
    SystemModel& model = console.model();
    const int idx = params::listIdxOf(model, a.unitId);
    if (idx < 0)
        return QStringLiteral("there is no unit %1 in the system").arg(a.unitId + 1);
    VxbUnit& u = model.vxbs.units[size_t(idx)];
    Names& names = console.names();
    if (a.box) {
        const uint8_t bi = u.idxOfBox(uint8_t(a.boxId));
        if (names.changeBoxChName(a.unitId, bi, a.ch, text) != kOk)
            return a.text() + QStringLiteral(" has no name");
        names.ApplyChNameChgBox(a.unitId, bi);
        return QString();
    }
    const Module* m = u.VxbMod(a.slot);
    // A 4-wire intercom has two names per channel, side by side: channel index 3 uses entry 6, or
    // 7 when a.sub is 1. For a missing module the plain channel number is passed on, and
    // changeModChName decides.
    const int entry = m && m->type == mod::Intcm4W ? a.ch * 2 + (a.sub == 1 ? 1 : 0) : a.ch;
    if (names.changeModChName(a.unitId, a.slot, entry, text) != kOk)
        return a.text() + QStringLiteral(" has no name");
    names.ApplyChNameChgMod(a.unitId, a.slot);
    return QString();
}

} // namespace cvm::cli
