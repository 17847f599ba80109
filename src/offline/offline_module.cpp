// The off-line editor: changing a slot's module and copying module parameters between units.

#include "model/checked.h"
#include "model/const_data.h"
#include "model/gain_rule.h"
#include "model/module_views.h"
#include "model/type_text.h"
#include "offline/default_names.h"
#include "offline/offline_editor.h"

namespace cvm {

namespace {

// Gives a slot another module, or fills it from the same slot of another unit, working on the
// unit's module records. For a change, the request is checked, the boxes of a COMM. module are
// taken off, and the record is set up afresh; what fits is then carried over from a snapshot of
// the old one. The unit-to-unit copy also starts from a fresh record, then takes settings, numbers
// and names from the source. Both paths write default names where none are taken over. Most values
// are stored twice, in a plain array and in its twin ending in T, and the helpers treat the two
// together.
constexpr uint8_t kDefaultGain = gain::kMicDefaultCode;
constexpr uint8_t kCrossPointGain = gain::kIntcmCpZeroDbCode;
constexpr uint8_t kIntercomInGain = gain::kIntcmInZeroDbCode; // 4-wire input
constexpr int kIntercomStride = 9;                            // own number, then eight listen inputs

// Only these two types have the line-power and termination bytes carried over in
// InitModuleParamsOFL, and only they get their packed bytes copied between units.
bool isTwoWireIntercom(uint8_t t)
{
    return t == ModType::IntcmSngl || t == ModType::Intcm2W;
}
bool isIntercomType(uint8_t t)
{
    return isTwoWireIntercom(t) || t == ModType::Intcm4W;
}

// Copies entry i of both arrays when both hold it.
template <class A, class B> void copyEntry(const A& from, B& to, int i)
{
    setAt(to, i, valueAt(from, i));
}

// Moves entry i: the target takes it and the source loses it.
template <class A, class B> void moveEntry(A& from, B& to, int i)
{
    if (!inRange(from, i))
        return;
    setAt(to, i, from[static_cast<typename A::size_type>(i)]);
    setAt(from, i, typename A::value_type{});
}

void copyRtno(const Module& s, Module& t, int ch)
{
    copyEntry(s.rtno, t.rtno, ch);
    copyEntry(s.rtnoT, t.rtnoT, ch);
}

// Used where a number may stand on one unit only: after the call the source channel holds 0 in
// both arrays. copyRtno leaves the source as it was.
void moveRtno(Module& s, Module& t, int ch)
{
    moveEntry(s.rtno, t.rtno, ch);
    moveEntry(s.rtnoT, t.rtnoT, ch);
}

void moveGroup(Module& s, Module& t, int ch)
{
    moveEntry(s.grp_exslt_dir, t.grp_exslt_dir, ch);
    moveEntry(s.grp_exslt_dirT, t.grp_exslt_dirT, ch);
}

// The same array has two meanings: on inputs it holds group numbers, on GPI modules the direction
// of each contact.
void keepGroup(const Module& old, Module& m, int ch)
{
    copyEntry(old.grp_exslt_dir, m.grp_exslt_dir, ch);
    copyEntry(old.grp_exslt_dirT, m.grp_exslt_dirT, ch);
}

// When either side has no such entry nothing is written, so a default name set beforehand stays.
// Callers therefore write the defaults first and call this afterwards.
void keepName(const Module& old, int from, Module& m, int to)
{
    if (!inRange(old.name, from) || !inRange(m.name, to))
        return;
    m.name[to] = old.name[from];
    m.nameT[to] = valueAt(old.nameT, from);
}

} // namespace

// Judges only the code and the slot. The sampling rate and the "already that module" case are left
// to ChgModule.
int32_t OfflineEditor::chkModuleChange(const VxbUnit& unit, int slot, int code) const
{
    const std::optional<ModuleChoice> choice = ConstData::menuModule(code);
    if (!choice)
        return OflResult::BadCode;
    // With 11 slots, indices 9 and 10 are refused below; with 6 slots, index 5 is.
    if (slot < 0 || slot >= unit.nos)
        return OflResult::NoSelection;
    // The main and power slots take no modules; the rear 8-channel modules do not fit a VXB-16.
    if ((unit.nos == 11 && slot >= 9) || (unit.nos == 6 && slot == 5))
        return OflResult::SlotNotOffered;
    if (unit.nos == 6 && code >= 25 && code <= 29)
        return OflResult::SlotNotOffered;
    return OflResult::Ok;
}

int32_t OfflineEditor::setModuleAt(int id, int slot, int code)
{
    const VxbUnit* u = model_.unitById(id);
    if (!u)
        return OflResult::NoSelection;
    const int32_t r = chkModuleChange(*u, slot, code);
    if (r != OflResult::Ok)
        return r;
    // The operation works on the selection, so the target is made the selection first. This comes
    // after the checks, so a request refused by them leaves the operator's selection alone. 255
    // stands for no box.
    model_.seldUnit = static_cast<uint8_t>(id);
    model_.seldSlot = static_cast<uint8_t>(slot);
    model_.seldBoxIdx = 255;
    return addOrDeleteNode(code);
}

// Changes the module in the selected slot. All refusals come before the first write, so a negative
// result or Unchanged leaves the model untouched.
int32_t OfflineEditor::ChgModule(int cntxtId)
{
    const std::optional<ModuleChoice> choice = ConstData::menuModule(cntxtId);
    if (!choice)
        return OflResult::BadCode;
    const int uidx = idxOf(model_.seldUnit);
    VxbUnit* u = unitAt(uidx);
    const int slot = model_.seldSlot;
    if (!u || slot < 0 || slot >= u->nos)
        return OflResult::NoSelection;
    if (choice->type == ModType::CommIf && model_.sysParams.Fs != 0)
        return OflResult::CommAt96k;

    // Type and count are taken out as values because the record is rewritten further down, while
    // the old type is still needed for the log line.
    const Module* cur = u->VxbMod(slot);
    const uint8_t oldType = cur ? cur->type : ModType::None;
    const uint8_t oldCount = cur ? cur->chnum : 0;
    // A COMM. module always has four box positions, whatever count the table gives.
    const uint8_t newCount = choice->type == ModType::CommIf ? 4 : choice->chnum;
    if (oldType == choice->type && oldCount == newCount)
        return OflResult::Unchanged;

    // The boxes must go while the slot still holds the COMM. module they hang on. The loop runs
    // from the end because a removal shifts the later entries; going forward would skip boxes.
    if (oldType == ModType::CommIf) {
        for (int b = static_cast<int>(u->boxes.size()) - 1; b >= 0; --b)
            if (u->boxes[static_cast<size_t>(b)].comm_slt == slot)
                RemoveOneBox(uidx, b);
    }
    InitModuleParamsOFL(uidx, slot, oldType, oldCount, choice->type, newCount);

    publish(ChangeKind::Units);
    // The box list may have shrunk, so an old box index could point at another box or past the
    // end.
    model_.seldBoxIdx = 255;
    publish(ChangeKind::Selection);
    configChanged();
    log(cs(35) + QStringLiteral(": ") + InSqar(QStringLiteral("Unit Id: ") + QString::number(u->id + 1)) +
        InSqar(QStringLiteral("Slot: ") + ConstData::slotLetter(slot)) +
        InSqar(ConstData::modStr(oldType) + QStringLiteral(" -> ") + ConstData::modStr(choice->type)));
    return OflResult::Ok;
}

// Sets the slot up as the new module and carries over what both modules can hold. Type-specific
// settings come first, then numbers and names, by one of three routes: intercom, mixed
// input/output, or one direction only.
void OfflineEditor::InitModuleParamsOFL(int trg_unit, int s, uint8_t olMid, uint8_t olChNum, uint8_t mid, uint8_t chNum)
{
    VxbUnit* u = unitAt(trg_unit);
    if (!u || s < 0 || s >= u->nos)
        return;
    // This has to be a full copy taken before InitUnitConfig, which sets up the very record `cur`
    // points to.
    const Module* cur = u->VxbMod(s);
    // What the old module held; an empty slot (or a stale record) is an empty module of the stated kind.
    const Module old = cur && cur->type == olMid ? *cur : Module(olMid, olChNum);
    if (!u->InitUnitConfig(s, mid, chNum))
        return;
    Module& m = *u->VxbMod(s);
    const int n = m.chnum;
    const int on = old.chnum;

    switch (mid) {
    // Gains and switches start from their defaults even when the old module was a microphone
    // module too; only numbers and names can survive, further down.
    case ModType::MicIn:
        clearPendingBytes(m);
        for (int c = 0; c < n; ++c) {
            setAt(m.gain_bxi, c, kDefaultGain);
            setAt(m.gain_bxiT, c, kDefaultGain);
        }
        break;
    case ModType::Aes3In:
    case ModType::Aes3Bid: {
        // One SRC bit per channel pair of the inputs; the pairs the old module had keep their setting.
        const int oldInputs = old.type == ModType::Aes3Bid ? on / 2 : on;
        // Example: an old 8-channel Aes3Bid has 4 inputs, so 2 pairs and mask 3. The limit of 8
        // pairs keeps the mask within one byte. Coming from a different type, all bits are
        // cleared.
        const int pairs = std::min(oldInputs / 2, 8);
        const uint8_t mask = static_cast<uint8_t>((1u << pairs) - 1u);
        Aes3View(m).src().setPendingBits(
            old.type == mid ? static_cast<uint8_t>(Aes3View(old).src().pendingBits() & mask) : 0);
        break;
    }
    case ModType::IntcmSngl:
    case ModType::Intcm2W: {
        // The termination comes from the old power byte, as it always has (only the pending value).
        const IntercomView ic(m);
        const uint8_t oldPower = IntercomView(old).linePower().pendingBits();
        // Line power is kept between the two two-wire types, whereas the termination is derived
        // only when the old module was an IntcmSngl.
        ic.linePower().setPendingBits(isTwoWireIntercom(old.type) ? oldPower : 0);
        ic.termination().setPendingBits(old.type == ModType::IntcmSngl ? oldPower : 0);
        break;
    }
    case ModType::CommIf: {
        const CommIfView comm(m);
        comm.setBoxCount(0);
        comm.setBoxType(0);
        std::fill(m.gain_bxi.begin(), m.gain_bxi.end(), kUnset);
        std::fill(m.gain_bxiT.begin(), m.gain_bxiT.end(), kUnset);
        break;
    }
    case ModType::Madi:
        clearPendingBytes(m);
        break;
    default:
        break;
    }
    // An emptied slot has no channels to name or number.
    if (mid == ModType::None)
        return;

    // Entries run in blocks of nine per channel. Entry 9 is channel 1's own entry, and entry 13
    // (13 % 9 = 4) is its fourth listen input. Listen gains survive a change between intercom
    // types; own gains do not.
    if (isIntercomType(mid)) {
        const bool was = isIntercomType(old.type);
        for (int e = 0; e < static_cast<int>(m.intcmGain.size()); ++e) {
            const bool own = e % kIntercomStride == 0;
            if (own) {
                if (mid == ModType::Intcm4W) {
                    m.intcmGain[static_cast<size_t>(e)] = m.intcmGainT[static_cast<size_t>(e)] = kIntercomInGain;
                }
            } else if (was) {
                copyEntry(old.intcmGain, m.intcmGain, e);
                copyEntry(old.intcmGainT, m.intcmGainT, e);
            } else {
                m.intcmGain[static_cast<size_t>(e)] = m.intcmGainT[static_cast<size_t>(e)] = kCrossPointGain;
            }
            if (was) {
                copyEntry(old.intcmRtno, m.intcmRtno, e);
                copyEntry(old.intcmRtnoT, m.intcmRtnoT, e);
            }
        }
        setDefaultModuleNames(*u, s, m);
        if (was) {
            for (int c = 0; c < std::min(n, on); ++c)
                keepGroup(old, m, c);
            // A 4-wire module has two names where the others have one. Going to 4-wire, names 4
            // and 5 both take old name 2; coming from it, name 2 takes old name 4, the first of
            // its pair.
            for (int k = 0; k < m.name.size(); ++k) {
                int from = k;
                if (mid == ModType::Intcm4W && old.type != ModType::Intcm4W)
                    from = k / 2;
                else if (old.type == ModType::Intcm4W && mid != ModType::Intcm4W)
                    from = 2 * k;
                keepName(old, from, m, k);
            }
        }
        return;
    }

    setDefaultModuleNames(*u, s, m);
    // An empty old slot is tested by itself, so it counts as fresh whatever class its type
    // reports.
    if (ConstData::ioType(old.type) != m.ioType() || old.type == ModType::None)
        return; // fresh: routing and group numbers 0, default names

    // The first half of the channels are inputs and the second half outputs, so with a changed
    // count the halves must be matched separately. Channels the old module lacked keep their
    // defaults.
    if (m.ioType() == IoClass::Both) {
        const int half = n / 2;
        const int oldHalf = on / 2;
        for (int c = 0; c < half; ++c) {
            if (c >= oldHalf)
                continue;
            copyRtno(old, m, c);
            keepGroup(old, m, c);
            keepName(old, c, m, c);
        }
        for (int c = half; c < n; ++c) {
            // Example: from 16 to 8 channels, output 4 takes old channel 8, not old channel 4,
            // which was an input. From 8 to 16, outputs 8 to 11 take old 4 to 7, and 12 to 15 stay
            // fresh.
            const int from = oldHalf + (c - half);
            if (c - half >= on - oldHalf)
                continue;
            setAt(m.rtno, c, valueAt(old.rtno, from));
            setAt(m.rtnoT, c, valueAt(old.rtnoT, from));
            // The pending name is the one the operator sees; it becomes the name too.
            if (inRange(old.nameT, from) && inRange(m.name, c)) {
                m.name[c] = old.nameT[from];
                m.nameT[c] = old.nameT[from];
            }
        }
        return;
    }

    const bool withGroups = m.ioType() == IoClass::Input || m.ioType() == IoClass::Gpi;
    for (int c = 0; c < std::min(n, on); ++c) {
        copyRtno(old, m, c);
        keepName(old, c, m, c);
        if (withGroups)
            keepGroup(old, m, c); // GPI: the directions
    }
}

// Only the low three bits of `paramBM` count, each selecting packed bytes to copy; 7 takes them
// all. The target slot must already be set up, as nothing happens when either module is missing.
void OfflineEditor::CopyOnOffParamOFL(int trg_unit, int cpd_unit, int s, uint8_t paramBM)
{
    VxbUnit* t = unitAt(trg_unit);
    const VxbUnit* c = unitAt(cpd_unit);
    Module* tm = t ? t->VxbMod(s) : nullptr;
    const Module* cm = c ? c->VxbMod(s) : nullptr;
    if (!tm || !cm)
        return;
    copyPackedBytes(*cm, *tm, paramBM & 7u);
}

// Copies one slot between units. The source is not const: with `routingNumbers` set, its input
// numbers are moved away. An output's number is copied in either case, so both units then hold it.
// `params` and `boxes` are not looked at here.
void OfflineEditor::CopyModuleParamsOFL(int trg_unit, int src_unit, int s, uint8_t mid, uint8_t chNum, CopyParts parts)
{
    VxbUnit* t = unitAt(trg_unit);
    VxbUnit* src = unitAt(src_unit);
    // The source slot is tested before InitUnitConfig runs, so a missing source does not reset the
    // target.
    if (!t || !src || !src->VxbMod(s) || !t->InitUnitConfig(s, mid, chNum))
        return;
    Module& m = *t->VxbMod(s);
    Module& sm = *src->VxbMod(s);
    const int n = m.chnum;
    // Input channels take the source's routing and group numbers along (the source keeps none), or
    // start without any.
    auto inputNumbers = [&](int c) {
        if (parts.routingNumbers) {
            moveRtno(sm, m, c);
            moveGroup(sm, m, c);
        }
    };

    switch (mid) {
    case ModType::MicIn:
        CopyOnOffParamOFL(trg_unit, src_unit, s, 7);
        for (int c = 0; c < n; ++c) {
            copyEntry(sm.gain_bxi, m.gain_bxi, c);
            copyEntry(sm.gain_bxiT, m.gain_bxiT, c);
        }
        [[fallthrough]];
    case ModType::LineIn:
        for (int c = 0; c < n; ++c)
            inputNumbers(c);
        break;
    case ModType::LineOut:
    case ModType::Aes3Out:
        for (int c = 0; c < n; ++c)
            copyRtno(sm, m, c);
        break;
    case ModType::Aes3In:
    case ModType::Aes3Bid:
    case ModType::Madi: {
        CopyOnOffParamOFL(trg_unit, src_unit, s, mid == ModType::Madi ? 7 : 2);
        // Aes3In consists of inputs only; the other two split in half. With 16 channels, 0 to 7
        // are inputs and 8 to 15 outputs.
        const int inputs = mid == ModType::Aes3In ? n : n / 2;
        for (int c = 0; c < n; ++c) {
            if (c < inputs)
                inputNumbers(c);
            else
                copyRtno(sm, m, c);
        }
        break;
    }
    case ModType::Gpi:
        for (int c = 0; c < n; ++c) {
            copyEntry(sm.grp_exslt_dir, m.grp_exslt_dir, c);
            copyEntry(sm.grp_exslt_dirT, m.grp_exslt_dirT, c);
            // The direction is copied, never moved, so the source still has it for this test. It
            // decides whether the contact's number is treated as an output's or an input's.
            if (valueAt(sm.grp_exslt_dir, c) != 0) { // an output
                copyRtno(sm, m, c);
            } else if (parts.routingNumbers) {
                moveRtno(sm, m, c);
            }
        }
        break;
    // Intercom types also pass through here; they are handled after the switch.
    default:
        break;
    }

    if (isIntercomType(mid)) {
        if (isTwoWireIntercom(mid))
            CopyOnOffParamOFL(trg_unit, src_unit, s, 7);
        const int entries = std::min<int>(n * kIntercomStride, static_cast<int>(m.intcmRtno.size()));
        for (int e = 0; e < entries; ++e) {
            // Listen entries are copied like output numbers, while a channel's own number is moved
            // like an input's, and only on request.
            if (e % kIntercomStride != 0) {
                copyEntry(sm.intcmRtno, m.intcmRtno, e);
                copyEntry(sm.intcmRtnoT, m.intcmRtnoT, e);
            } else if (parts.routingNumbers) {
                moveEntry(sm.intcmRtno, m.intcmRtno, e);
                moveEntry(sm.intcmRtnoT, m.intcmRtnoT, e);
            }
        }
        if (parts.routingNumbers)
            for (int c = 0; c < n; ++c)
                moveGroup(sm, m, c);
        m.intcmGain = sm.intcmGain;
        m.intcmGainT = sm.intcmGainT;
        // Gains and routing entries share one index, so both lists must have the same length.
        m.intcmGain.resize(m.intcmRtno.size());
        m.intcmGainT.resize(m.intcmRtno.size());
    }

    if (parts.names) {
        for (int k = 0; k < m.name.size(); ++k)
            keepName(sm, k, m, k);
    } else {
        setDefaultModuleNames(*t, s, m);
    }
}

} // namespace cvm
