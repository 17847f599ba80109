/*
 * Brings the live system to the values held in vxbs_tmp and sysParams_tmp. SetTmpParamActually is
 * the entry for a load: it runs the per-unit steps unit by unit, then handles routing, GPI and
 * clock once for the whole system. The steps share a pattern: compare the file's value with the
 * live one, toggle what differs or fill the pending fields (those ending in T), then call the
 * operation that applies or reads back. A nonzero step result ends the unit loop. Once the
 * routings have been deleted, failures go through restoreAfterFailure. SetTmpClkSettingsActually
 * has its own return codes, which SetTmpParamActually translates into ApplyResult values.
 */
#include "config_file/config_apply.h"
#include "base/log_line.h"
#include "base/status_texts.h"
#include "base/warning_texts.h"

#include "base/clock.h"
#include "base/message_tables.h"
#include "base/ui_port.h"
#include "config_file/config_compare.h"
#include "config_file/csv_cells.h"
#include "model/checked.h"
#include "model/const_data.h"
#include "model/module_views.h"
#include "model/type_text.h"
#include "monitor/console_state.h"

#include <QStringList>

#include <optional>

namespace cvm {

namespace {

// Every apply event is a complete time-stamped line of its own.

constexpr int kPhantom = 8;
// The selectors also serve the 2-wire intercoms: SetTmpPowTrmActually sends kPhantom for line
// power and kPad for termination.
constexpr int kPad = 4;
constexpr int kLimiter = 2;
// Used for the read-back alone. Gains are not toggled; they are written to the pending list and
// applied in one call per module.
constexpr int kGain = 1;

// The head-amp switches in the order they are applied, with their toggle selectors.
constexpr std::pair<int, MicSwitch> kMicSwitches[] = {
    {kPhantom, MicSwitch::Phantom}, {kPad, MicSwitch::Pad}, {kLimiter, MicSwitch::Limiter}};

// The slots a file module and a connected module share and that the apply may touch.
template <class F> int forSharedModules(const VxbUnit& tmp, VxbUnit& trg, F f)
{
    // The shorter unit sets the limit: 16 slots in the file against 64 live visits slots 0 to 15.
    for (int s = 0; s < std::min<int>(tmp.nos, trg.nos); ++s) {
        const Module* tm = tmp.VxbMod(s);
        Module* lm = trg.VxbMod(s);
        // A file slot of type None is passed over, which is how the comparison step keeps a
        // mismatched module from being applied. The live type is not tested here, so each callback
        // checks it itself.
        if (!tm || !lm || tm->type == ModType::None)
            continue;
        // The first nonzero result ends the walk and becomes the result of the whole step, so the
        // later slots are not touched.
        if (const int r = f(s, *tm, *lm); r != 0)
            return r;
    }
    return 0;
}

QString srcText(uint8_t src)
{
    // Code 4 gets its own word here and is not passed to clockSourceToken.
    return src == 4 ? QStringLiteral("unknown") : clockSourceToken(src);
}

} // namespace

ConfigApply::ConfigApply(SystemModel& model, ConsoleState& state, UiPort& ui, const MessageTables& texts,
                         ConfigApplyTargets& targets, Clock& clock)
    : model_(model), state_(state), ui_(ui), texts_(texts), t_(targets), clock_(clock)
{
}

bool ConfigApply::online() const
{
    // Not used as the opposite of state_.offLine(): the clock change asks both, this one for the
    // loop and read-back checks, offLine() to choose between writing the model and sending the
    // command.
    return state_.mode == 1 || state_.mode == 2;
}

int ConfigApply::SetTmpNameActually(const VxbUnit& tmp, VxbUnit& trg)
{
    // ExecuteChangeUnitName receives the unit id alone, so the new name has to be in the pending
    // field nameT before the call.
    trg.nameT = tmp.name;
    // The unit name is the one result that decides this step. The channel names below are sent
    // without looking at their results, so a refused channel name does not end the load.
    if (t_.ExecuteChangeUnitName(trg.id) != 1)
        return ApplyResult::ParameterFailed;
    for (int s = 0; s < std::min<int>(tmp.nos, trg.nos); ++s) {
        const Module* tm = tmp.VxbMod(s);
        const Module* lm = trg.VxbMod(s);
        if (!tm || !lm)
            break;
        // A communication interface has no audio channels of its own (its boxes carry the names).
        if (tm->type == ModType::None || tm->type == ModType::CommIf || lm->type == ModType::CommIf)
            continue;
        // The two name lists may differ in length; the shorter one limits the loop so that neither
        // is read past its end.
        const int names = std::min<int>(tm->name.size(), lm->name.size());
        for (int i = 0; i < names; ++i) {
            // At 96 kHz the second and fourth quarter of a MADI module's channels do not exist.
            if (tm->type == ModType::Madi && model_.isFs96()) {
                // Integer division gives the quarter: with chnum 64, names 16 to 31 give 1 and 48
                // to 63 give 3 and are skipped, while 0 to 15 and 32 to 47 are sent. The test on
                // chnum prevents a division by zero.
                const int q = tm->chnum > 0 ? i * 4 / tm->chnum : 0;
                if (q == 1 || q == 3)
                    continue;
            }
            t_.ExecSetChNmMod(trg.id, s, i, tm->name[i]);
        }
    }
    for (const CcsBox& tb : tmp.boxes) {
        // A box is matched by its id and then addressed by its index in the live unit, because the
        // two units may hold their boxes in a different order. A box the live unit lacks is
        // skipped.
        const uint8_t idx = trg.idxOfBox(tb.id);
        const CcsBox* lb = trg.box(idx);
        if (!lb)
            continue;
        // The first two names of a remote box are left out, so sending starts at channel 2 there
        // and at 0 for the other box types.
        for (int ch = lb->type == BoxType::Remote ? 2 : 0; ch < tb.BoxChMax(); ++ch)
            t_.ExecSetChNmBox(trg.id, idx, ch, tb.ReadBoxName(ch));
    }
    return 0;
}

int ConfigApply::SetTmpMicParamActually(const VxbUnit& tmp, VxbUnit& trg)
{
    return forSharedModules(tmp, trg, [&](int s, const Module& tm, Module& lm) {
        if (tm.type != ModType::MicIn || lm.type != ModType::MicIn)
            return 0;
        // The smaller channel count counts, and never more than eight.
        const int chs = std::min<int>({tm.chnum, lm.chnum, 8});
        const MicInView want(tm);
        const MicInView have(lm);
        for (const auto& [param, sw] : kMicSwitches) {
            for (int c = 0; c < chs; ++c) {
                // ContMicParamMod toggles, so it may be called only where the file and the live
                // switch differ. If both are on already, a call would turn the switch off.
                if (want.switches(sw).on(c) != have.switches(sw).on(c) && t_.ContMicParamMod(param, trg.id, s, c) != 1)
                    return ApplyResult::ParameterFailed;
            }
        }
        // Gains are values, not toggles: all are placed in the pending list gain_bxiT first, and
        // one ApplyMicGainChgMod call then handles the module.
        for (int c = 0; c < chs; ++c)
            setAt(lm.gain_bxiT, c, valueAt(tm.gain_bxi, c));
        if (t_.ApplyMicGainChgMod(trg.id, s) != 1)
            return ApplyResult::ParameterFailed;
        // All four parameters are read back, whether or not a switch was toggled, and a failed
        // read-back counts as a failed parameter.
        for (int p : {kPhantom, kPad, kLimiter, kGain})
            if (t_.UpdateMicParamMod(trg.id, s, p) != 1)
                return ApplyResult::ParameterFailed;
        return 0;
    });
}

int ConfigApply::SetTmpSrcActually(const VxbUnit& tmp, VxbUnit& trg)
{
    return forSharedModules(tmp, trg, [&](int s, const Module& tm, Module& lm) {
        // Both sides must be the same one of the two AES3 kinds; an input module in the file does
        // not match a bidirectional one in the live unit.
        if ((tm.type != ModType::Aes3In && tm.type != ModType::Aes3Bid) || lm.type != tm.type)
            return 0;
        const Aes3View want(tm);
        const Aes3View have(lm);
        const int pairs = std::min(want.pairs(), 8);
        // The SRC setting is also a toggle, one per channel pair, so equal pairs must be left
        // alone. The read-back after the loop covers the whole module and runs even when no pair
        // changed.
        for (int k = 0; k < pairs; ++k)
            if (want.src().on(k) != have.src().on(k) && t_.ExecuteChgSrcMod(trg.id, s, k) != 1)
                return ApplyResult::ParameterFailed;
        return t_.UpdateSrcMod(trg.id, s) == 1 ? 0 : ApplyResult::ParameterFailed;
    });
}

int ConfigApply::SetTmpPowTrmActually(const VxbUnit& tmp, VxbUnit& trg)
{
    return forSharedModules(tmp, trg, [&](int s, const Module& tm, Module& lm) {
        // Termination is handled only when the live module is the Intcm2W kind. The two kinds are
        // otherwise interchangeable here, so a file module of one kind can supply line power
        // settings to the other.
        const bool dual = lm.type == ModType::Intcm2W;
        if ((tm.type != ModType::Intcm2W && tm.type != ModType::IntcmSngl) ||
            (lm.type != ModType::Intcm2W && lm.type != ModType::IntcmSngl))
            return 0;
        const int chs = std::min<int>({tm.chnum, lm.chnum, 2});
        const IntercomView want(tm);
        const IntercomView have(lm);
        for (int c = 0; c < chs; ++c)
            if (want.linePower().on(c) != have.linePower().on(c) && t_.ContMicParamMod(kPhantom, trg.id, s, c) != 1)
                return ApplyResult::ParameterFailed;
        if (dual) {
            for (int c = 0; c < chs; ++c)
                if (want.termination().on(c) != have.termination().on(c) && t_.ContMicParamMod(kPad, trg.id, s, c) != 1)
                    return ApplyResult::ParameterFailed;
        }
        // Line power is read back on both kinds; termination only if the live module is dual.
        if (t_.UpdateMicParamMod(trg.id, s, kPhantom) != 1 || (dual && t_.UpdateMicParamMod(trg.id, s, kPad) != 1))
            return ApplyResult::ParameterFailed;
        return 0;
    });
}

int ConfigApply::SetTmpMadiActually(const VxbUnit& tmp, VxbUnit& trg)
{
    return forSharedModules(tmp, trg, [&](int s, const Module& tm, Module& lm) {
        if (tm.type != ModType::Madi || lm.type != ModType::Madi)
            return 0;
        int changed = 0;
        const MadiView want(tm);
        const MadiView have(lm);
        // Each entry pairs a selector bit with whether that setting differs. The array order is
        // the sending order: legacy, then SRC, then optical.
        const std::pair<int, bool> fields[] = {{1, want.legacy().on() != have.legacy().on()},
                                               {8, want.src().on() != have.src().on()},
                                               {4, want.optical().on() != have.optical().on()}};
        for (const auto& [sel, differs] : fields) {
            if (!differs)
                continue;
            if (t_.ExecuteChgMADI_Params(trg.id, s, sel) != 1)
                return ApplyResult::ParameterFailed;
            // Collects the selectors sent, for a single read-back. If legacy and optical differ, 1
            // and 4 are sent one by one and UpdateMADI_Params gets 5. With nothing changed there
            // is no read-back.
            changed |= sel;
        }
        if (changed && t_.UpdateMADI_Params(trg.id, s, changed) != 1)
            return ApplyResult::ParameterFailed;
        return 0;
    });
}

int ConfigApply::SetTmpCpGainActually(const VxbUnit& tmp, VxbUnit& trg, uint16_t keybm)
{
    return forSharedModules(tmp, trg, [&](int s, const Module& tm, Module& lm) {
        if (!tm.isIntercom() || !lm.isIntercom())
            return 0;
        // The file module's kind picks the section bit. The caller enters this step if either IC4
        // or IC2 is set, so the test below must sort the modules by section again.
        const bool fourWire = tm.type == ModType::Intcm4W;
        // 4-wire modules are the IC4 section, single and 2-wire ones the IC2 section.
        if (!(keybm & (fourWire ? Section::IC4 : Section::IC2)))
            return 0;
        // Pending gains beyond the shorter list keep the value they had.
        for (size_t i = 0; i < std::min(tm.intcmGain.size(), lm.intcmGainT.size()); ++i)
            lm.intcmGainT[i] = tm.intcmGain[i];
        return t_.ApplyIntcmGainChgMod(trg.id, s) == 1 ? 0 : ApplyResult::ParameterFailed;
    });
}

int ConfigApply::SetTmpBxMicParamActually(const VxbUnit& tmp, VxbUnit& trg, uint16_t keybm)
{
    for (const CcsBox& tb : tmp.boxes) {
        const uint8_t idx = trg.idxOfBox(tb.id);
        CcsBox* lb = trg.box(idx);
        if (!lb || lb->type != tb.type)
            continue;
        const bool audio = tb.type == BoxType::Audio44 || tb.type == BoxType::Audio8;
        // The caller comes here when either box section is chosen, so each box is checked against
        // its own: ABX for the two audio types, CBX for the others.
        if ((audio && !(keybm & Section::ABX)) || (!audio && !(keybm & Section::CBX)))
            continue;
        // The channel count comes from the live box and is capped by the size of the gain array.
        // Box types without audio inputs use element 0 only.
        const int chs = audio ? std::min(BoxChannels(*lb).inputs(), CcsBox::kGains) : 1;
        const BoxMicView from(tb);
        const BoxMicView to(*lb);
        for (const auto& [param, sw] : kMicSwitches) {
            for (int c = 0; c < chs; ++c) {
                // A commentary or remote box's one head amplifier is on when its byte holds any bit.
                const bool want = audio ? from.switches(sw).on(c) : from.switches(sw).bits() != 0;
                const bool have = audio ? to.switches(sw).on(c) : to.switches(sw).bits() != 0;
                if (want != have && t_.ContMicParamBox(trg.id, idx, c, param) != 1)
                    return ApplyResult::ParameterFailed;
            }
        }
        // The pending gains must be complete before ApplyMicGainChgBox, which is told only the
        // unit and the box.
        for (int c = 0; c < chs; ++c)
            lb->gainT[static_cast<size_t>(c)] = tb.gain[static_cast<size_t>(c)];
        if (t_.ApplyMicGainChgBox(trg.id, idx) != 1)
            return ApplyResult::ParameterFailed;
    }
    return 0;
}

int ConfigApply::SetTmpBxCpGainActually(const VxbUnit& tmp, VxbUnit& trg)
{
    for (const CcsBox& tb : tmp.boxes) {
        const uint8_t idx = trg.idxOfBox(tb.id);
        CcsBox* lb = trg.box(idx);
        if (!lb || lb->type != tb.type || (tb.type != BoxType::Commentary && tb.type != BoxType::Remote))
            continue;
        // Each intercom channel has eight gains: two channels give 16 values, unless the array
        // limit kIntercomGains is lower.
        const int n = std::min(BoxChannels(*lb).intercomChannels() * 8, CcsBox::kIntercomGains);
        for (int i = 0; i < n; ++i)
            lb->intcmGainT[static_cast<size_t>(i)] = tb.intcmGain[static_cast<size_t>(i)];
        if (t_.ApplyIntcmGainChgBox(trg.id, idx) != 1)
            return ApplyResult::ParameterFailed;
    }
    return 0;
}

int ConfigApply::SetTmpParamActually(uint16_t keys)
{
    ui_.SetWaitCursor(true);
    // The destructor resets the wait cursor on every way out, including the early returns on
    // failure.
    struct CursorBack {
        UiPort& ui;
        ~CursorBack() { ui.SetWaitCursor(false); }
    } cursorBack{ui_};

    // Each unit is finished before the next one starts. A file unit with no live unit of the same
    // id is skipped, and the first failing step returns at once, leaving the units done so far
    // with their new values.
    for (const VxbUnit& tmp : model_.vxbs_tmp.units) {
        t_.refreshWindows();
        VxbUnit* trg = model_.unitById(tmp.id);
        if (!trg)
            continue;
        int r = 0;
        if (keys & Section::CFG)
            r = SetTmpNameActually(tmp, *trg);
        if (r == 0 && (keys & Section::MIC))
            r = SetTmpMicParamActually(tmp, *trg);
        if (r == 0 && (keys & Section::AIN))
            r = SetTmpSrcActually(tmp, *trg);
        if (r == 0 && (keys & Section::IC2))
            r = SetTmpPowTrmActually(tmp, *trg);
        if (r == 0 && (keys & Section::MAD))
            r = SetTmpMadiActually(tmp, *trg);
        // Entered for either intercom section; the key mask goes along so that the step can pick
        // its modules.
        if (r == 0 && (keys & (Section::IC4 | Section::IC2)))
            r = SetTmpCpGainActually(tmp, *trg, keys);
        if (r == 0 && (keys & (Section::CBX | Section::ABX)))
            r = SetTmpBxMicParamActually(tmp, *trg, keys);
        if (r == 0 && (keys & Section::CBX))
            r = SetTmpBxCpGainActually(tmp, *trg);
        if (r != 0)
            return r;
    }
    // The routings are deleted only now, just before the file's are sent: a failure up to here leaves the
    // system's routing alone, and one after the delete sends the previous routing back.
    std::optional<VxbList> before;
    if (keys & (Section::ART | Section::GRP)) {
        // A full copy of the live model, which must be taken before the delete because it is what
        // restoreRoutings sends back. It also marks that a delete was attempted.
        before = model_.vxbs;
        if (t_.CmdDelAllRoutings(2) != 1)
            return restoreAfterFailure(*before, ApplyResult::RoutingFailed);
        t_.CopyTmpRtAndGrpNo2Temp();
        if (t_.ExecuteWholeRoutings(true) != 1)
            return restoreAfterFailure(*before, ApplyResult::RoutingFailed);
    }
    // For the steps after the routing: if no routing section was chosen, before is empty, nothing
    // was deleted, and the code is returned as it is.
    auto failed = [&](int result) { return before ? restoreAfterFailure(*before, result) : result; };
    // GPI numbers first go out as zero, then the units take the file's directions, then the
    // numbers are read back. The next block also runs for GPD, so it replaces those zeros with the
    // file's numbers; without it the zeros would stay.
    if (keys & Section::GPD) {
        t_.CopyTmpOrZeroGpiNo2Temp(true);
        if (t_.ExecuteGpiRoutings(true, true) != 1)
            return failed(ApplyResult::RoutingFailed);
        for (const VxbUnit& tmp : model_.vxbs_tmp.units) {
            if (model_.unitById(tmp.id) && t_.SetTmpGpiDirActually(tmp) != 1)
                break;
        }
        if (t_.RdAllRtNoAndGrp(RtNoReadAll{.onlyGpi = true, .log = true}) != 1)
            return failed(ApplyResult::RoutingFailed);
    }
    if (keys & (Section::GPN | Section::GPD)) {
        t_.CopyTmpOrZeroGpiNo2Temp(false);
        // The second argument limits the sending to modules. It is true when only GPD was chosen
        // and false as soon as GPN is among the keys.
        if (t_.ExecuteGpiRoutings(true, !(keys & Section::GPN)) != 1)
            return failed(ApplyResult::RoutingFailed);
    }
    if (keys & Section::NRN)
        t_.SetRtNoName2Channel();
    // The clock comes last. Result 1 with changed bits gives ClockChanged; 0, a refusal or a
    // cancel, still ends as Done, because everything before it has been applied; other codes count
    // as a failure and restore the routing.
    if (keys & Section::CLK) {
        uint8_t chg = 0;
        const int r = SetTmpClkSettingsActually(model_.sysParams.LoopConnection, false, chg);
        if (r == 1 && chg != 0)
            return ApplyResult::ClockChanged;
        if (r != 1 && r != 0)
            return failed(ApplyResult::ClockFailed);
    }
    return ApplyResult::Done;
}

int ConfigApply::restoreAfterFailure(const VxbList& previous, int result)
{
    // The outcome of the restore changes only the log line and its colour. The caller still gets
    // the code of the failure that led here.
    const bool ok = t_.restoreRoutings(previous) == 1;
    ui_.AddStatusComment(texts_.text(MsgTable::CurrStsStrs, ok ? StatusText::LoadFailedRoutingRestored
                                                               : StatusText::LoadFailedRoutingInBackup),
                         LogMode::FullLine, ok ? LogColour::Yellow : LogColour::OrangeRed);
    return result;
}

int ConfigApply::SetTmpClkSettingsActually(bool loop, bool ovwr, uint8_t& chg_bm)
{
    const SystemInfo& cur = model_.sysParams;
    const SystemInfo& tmp = model_.sysParams_tmp;
    uint8_t bits = 0;
    // Built even when the master stays the same, because the resend question and its log line show
    // it too. Ids start at 0 and are shown from 1; an id of kMaxUnits or more reads as "no
    // master".
    QString master = QStringLiteral("Clock Master: ") +
                     (cur.ClkMstrUnit < kMaxUnits ? QStringLiteral("Unit ") + QString::number(cur.ClkMstrUnit + 1)
                                                  : QStringLiteral("no master"));
    if (tmp.ClkMstrUnit != cur.ClkMstrUnit) {
        bits |= 1;
        master += QStringLiteral(" -> Unit ") + QString::number(tmp.ClkMstrUnit + 1);
    }
    QStringList items{master};
    if (tmp.ClkSrc != cur.ClkSrc) {
        bits |= 2;
        items << QStringLiteral("Clock Source: ") + srcText(cur.ClkSrc) + QStringLiteral(" -> ") + srcText(tmp.ClkSrc);
    }
    bool to96 = false;
    if (tmp.Fs != cur.Fs) {
        bits |= 4;
        QString from, to;
        // Rate codes are 0 for 48 kHz, 1 for 96 kHz and 2 for unknown. From unknown, the file's
        // code names the target: 2 to 0 reads "unknown -> 48kHz". From a known rate the target
        // shown is the other one.
        if (cur.Fs == 2) {
            from = QStringLiteral("unknown");
            to = tmp.Fs != 0 ? QStringLiteral("96kHz") : QStringLiteral("48kHz");
        } else if (cur.Fs == 1) {
            from = QStringLiteral("96kHz");
            to = QStringLiteral("48kHz");
        } else {
            from = QStringLiteral("48kHz");
            to = QStringLiteral("96kHz");
        }
        to96 = to == QStringLiteral("96kHz");
        items << QStringLiteral("Sampling Rate: ") + from + QStringLiteral(" -> ") + to;
    }
    // Cleared before the first return, so that a caller sees no change bits on a refusal, a cancel
    // or a failed command.
    chg_bm = 0;
    // While the loop connection is on, neither a change nor a resend is sent to an online system.
    // The page is refreshed only if values differed.
    if ((bits || ovwr) && loop && online()) {
        ui_.ShowWarningDialog(texts_.text(MsgTable::WarMsgs, WarningText::NoClockChangeInLoop), DialogButtons::Ok,
                              DialogIcon::Warning, true);
        if (bits)
            t_.refreshSystemPage();
        return 0;
    }
    const bool controlNonMrx = state_.mode == 2 && !model_.isMrx72System();
    const QString note =
        controlNonMrx ? QStringLiteral("\r\n") + texts_.text(MsgTable::WarMsgs, WarningText::AudioMayDrop) : QString();
    if (bits) {
        // The new master must be a unit of the live model. If not, a warning is shown and nothing
        // is sent; the result is 1 with chg_bm still 0, so a load ends as Done and not as
        // ClockChanged.
        if ((bits & 1) && !model_.unitById(tmp.ClkMstrUnit)) {
            if (tmp.ClkMstrUnit >= kMaxUnits)
                ui_.ShowWarningDialog(texts_.text(MsgTable::WarMsgs, WarningText::NoClockMaster), DialogButtons::Ok,
                                      DialogIcon::Warning, true);
            else
                ui_.ShowWarningDialog(texts_.text(MsgTable::WarMsgs, WarningText::ClockMasterNotInSystem) +
                                          QStringLiteral(": Unit ") + QString::number(tmp.ClkMstrUnit + 1),
                                      DialogButtons::Ok, DialogIcon::Warning, true);
            return 1;
        }
        const QString q = texts_.text(MsgTable::WarMsgs, WarningText::AskClockChange) + note + QStringLiteral("\r\r") +
                          items.join(QStringLiteral("\r"));
        if (ui_.ShowWarningDialog(q, DialogButtons::OkCancel, DialogIcon::Warning, true) != DialogResult::Ok) {
            t_.refreshSystemPage();
            return 0;
        }
        if (to96) {
            // Before a change to 96 kHz the routing and group numbers are read again. A failed
            // read stops the change only while online.
            if (const int r = t_.RdAllRtNoAndGrp(RtNoReadAll{.log = true}); r != 1 && online())
                return r;
        }
        QString logLine = texts_.text(MsgTable::CurrStsStrs, StatusText::ClockChanged) + QStringLiteral(": ");
        for (const QString& i : items)
            logLine += InSqar(i);
        ui_.AddStatusComment(logLine, LogMode::FullLine, LogColour::WhiteSmoke);
        // Off-line the three values go straight into the live model. Otherwise they are handed to
        // cmdSetMasterClk, and this method does not write sysParams itself.
        if (state_.offLine()) {
            model_.sysParams.ClkMstrUnit = tmp.ClkMstrUnit;
            model_.sysParams.ClkSrc = tmp.ClkSrc;
            model_.sysParams.Fs = tmp.Fs;
        } else {
            ui_.SetWaitCursor(true);
            const int r = t_.cmdSetMasterClk(tmp.ClkMstrUnit, tmp.ClkSrc, tmp.Fs);
            ui_.SetWaitCursor(false);
            if (r != 1)
                return r;
        }
    } else if (ovwr) {
        // Nothing differs but a resend was asked for: after confirmation the current values are
        // sent once more. The bits stay 0, so the caller gets 1 with no change reported.
        const QString q = texts_.text(MsgTable::WarMsgs, WarningText::AskClockResend) + note + QStringLiteral("\r\r") +
                          InSqar(master);
        if (ui_.ShowWarningDialog(q, DialogButtons::OkCancel, DialogIcon::Warning, true) != DialogResult::Ok)
            return 0;
        ui_.AddStatusComment(texts_.text(MsgTable::CurrStsStrs, StatusText::ClockChanged) + QStringLiteral(": ") +
                                 InSqar(master),
                             LogMode::FullLine, LogColour::WhiteSmoke);
        if (!state_.offLine()) {
            if (const int r = t_.cmdSetMasterClk(cur.ClkMstrUnit, cur.ClkSrc, cur.Fs); r != 1)
                return r;
        }
    }
    if (model_.isMrx72System()) {
        clock_.sleepMs(3000);
        ui_.AddStatusComment(texts_.text(MsgTable::CurrStsStrs, StatusText::Completed), LogMode::FullLine,
                             LogColour::Lightgreen);
    }
    chg_bm = bits;
    return 1;
}

} // namespace cvm
