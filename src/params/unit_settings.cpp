/*
 * Applies changes of clock, serial protocol, key lock, E2 mask and channel defaults, with
 * confirmation boxes for the clock and the System tab's protocol. On-line, a change goes out as a
 * link command and the reader then fetches the units' answer into the model. Off-line the commands
 * are skipped, and the clock values and channel defaults are written straight into the model. A
 * new clock is staged in sysParams_tmp and compared with sysParams to find what differs.
 * Publishing on the change feed lets the windows show the new state, or the old one again after a
 * refusal.
 */
#include "params/unit_settings.h"
#include "base/log_line.h"
#include "base/status_texts.h"
#include "base/warning_texts.h"

#include "base/change_feed.h"
#include "base/clock.h"
#include "base/message_tables.h"
#include "base/ui_port.h"
#include "link/commands.h"
#include "model/gain_rule.h"
#include "model/module_views.h"
#include "model/system_model.h"
#include "model/type_text.h"
#include "monitor/console_state.h"
#include "params/names.h"
#include "params/param_reader.h"

#include <bit>

namespace cvm {

using namespace params;
using namespace status;

namespace {

QString war(const MessageTables& t, int i)
{
    return t.text(MsgTable::WarMsgs, i);
}

// Ties the wait cursor to a scope, so that an early return from a command sequence still switches
// it off.
struct WaitCursor {
    explicit WaitCursor(UiPort& ui) : ui_(ui) { ui_.SetWaitCursor(true); }
    ~WaitCursor() { ui_.SetWaitCursor(false); }
    UiPort& ui_;
};

// Code 2 reads as unknown and 1 as 96 kHz; 0 and every remaining code read as 48 kHz.
QString rateFrom(uint8_t fs)
{
    return fs == 2 ? QStringLiteral("unknown") : fs == 1 ? QStringLiteral("96kHz") : QStringLiteral("48kHz");
}

} // namespace

// The range check comes before the cast to size_t, where a negative source would turn into a huge
// index.
QString UnitSettings::clockSourceText(int src)
{
    static const std::array<const char*, 4> kText{"INT", "WORD", "AES3", "BB"};
    return src >= 0 && src < 4 ? QString::fromLatin1(kText[size_t(src)]) : QStringLiteral("unknown");
}

// Takes the editor's index, not the code held by a unit: code 5 sits at index 2 of kFormatCodes
// and is shown as ARCNET (5.0M). Index 6, which serialFormat can return, gives "unknown".
QString UnitSettings::formatText(int formatIndex)
{
    static const std::array<const char*, 6> kText{"RS422",          "ARCNET (2.5M)", "ARCNET (5.0M)",
                                                  "ARCNET (10.0M)", "SBUS",          "Bypass"};
    return formatIndex >= 0 && formatIndex < 6 ? QString::fromLatin1(kText[size_t(formatIndex)])
                                               : QStringLiteral("unknown");
}

// A unit id is not a list position: listIdxOf searches the list for the id, and a negative answer
// means that no unit has it.
bool UnitSettings::inSystem(uint8_t unitId) const
{
    return listIdxOf(p_.model, unitId) >= 0;
}

// Ids count from 0 but users see numbers from 1, so id 2 becomes "Unit 3". An id that is not in
// the list gives "no master".
QString UnitSettings::masterText(uint8_t id) const
{
    return inSystem(id) ? QStringLiteral("Unit ") + QString::number(id + 1) : QStringLiteral("no master");
}

// --- clock -----------------------------------------------------------------------------------------------

namespace {

bool hasCommIf(const SystemModel& model)
{
    for (const VxbUnit& u : model.vxbs.units)
        for (int s = 0; s < u.nos; ++s)
            if (u.modType(s) == mod::CommIf)
                return true;
    return false;
}

} // namespace

// Stages the wanted clock and leaves comparing, confirming and applying to
// SetTmpClkSettingsActually. It passes ovwr as true, so choosing the values already in force is
// not a no-op: the user is asked whether to send them again. A result of 0 means refused,
// cancelled or put off because a step is running.
int UnitSettings::changeClockSetting(int masterListIdx, int source, int fs)
{
    // A missing master or a value out of range ends in a warning and kOk, with sysParams, the
    // staged copy and changed_ untouched.
    const VxbUnit* master = p_.model.vxbs.unitAt(masterListIdx);
    if (!master || source < 0 || source > 3 || fs < 0 || fs > 1) {
        p_.ui.ShowWarningDialog(war(p_.texts, WarningText::SelectClockSettings), DialogButtons::Ok, DialogIcon::Warning,
                                true);
        return kOk;
    }
    // A polling step must not run in the middle of this; the console is single-threaded, so a step that is
    // still running (under a modal dialog) means this change has to wait for another time.
    if (p_.state.stepRunning)
        return 0;
    // A communication interface does not run at 96 kHz: the change is refused before anything is sent.
    if (fs == 1 && p_.model.sysParams.Fs != 1 && hasCommIf(p_.model)) {
        p_.ui.ShowWarningDialog(war(p_.texts, WarningText::NoCommModuleAt96k), DialogButtons::Ok, DialogIcon::Warning,
                                true);
        // Nothing has changed here; publishing lets the windows drop the refused selection and
        // show the model's rate again.
        p_.feed.publish(ChangeKind::SystemSettings);
        return 0;
    }
    // The whole structure is copied first, so that the staged settings differ from the current
    // ones in the three clock fields at most.
    p_.model.sysParams_tmp = p_.model.sysParams;
    p_.model.sysParams_tmp.ClkMstrUnit = master->id;
    p_.model.sysParams_tmp.ClkSrc = uint8_t(source);
    p_.model.sysParams_tmp.Fs = uint8_t(fs);
    const uint8_t oldFs = p_.model.sysParams.Fs;
    // Set before any dialog opens and cleared after the single call below. A return added in
    // between would leave the flag set, and later clock changes would stop at the check above.
    p_.state.stepRunning = true;
    int chg = 0;
    const int rc = SetTmpClkSettingsActually(p_.model.sysParams.LoopConnection, true, chg);
    // Off-line, the change to 96 kHz can take routing numbers out of the model, so the routing
    // views are told as well. The old rate had to be saved beforehand because the call overwrites
    // sysParams.
    if (p_.state.offLine() && p_.model.sysParams.Fs != oldFs) {
        p_.feed.publish(ChangeKind::SystemSettings);
        p_.feed.publish(ChangeKind::Routing);
    }
    p_.state.stepRunning = false;
    if (rc == kOk)
        changed_ = true;
    return rc;
}

// Prepares the step from 48 to 96 kHz: counts the routing numbers in use, warns about those that
// will be lost and, off-line, removes the MADI ones from the model. A refusal by the user still
// returns kOk and shows only in `cancelled`, so the caller must test both.
int UnitSettings::changeTo96(bool& cancelled)
{
    cancelled = false;
    SystemModel& model = p_.model;
    // The reread has to precede the counting, or the warning would rest on old lists. If it fails,
    // the change ends before the user is asked anything.
    if (rereadRoutings_) {
        const int rc = rereadRoutings_();
        if (rc != kOk)
            return rc;
    }
    // A set bit in AvailableLrn is a free number, so the zero bits are counted. A word of
    // 0xFFFFFFF0 has 28 ones and adds 32 - 28 = 4 numbers in use.
    int inUse = 0;
    for (int32_t w : model.AvailableLrn)
        inUse += 32 - std::popcount(static_cast<uint32_t>(w));
    // Indices 32 to 63 of a MADI module are its channels 33 to 64. Their numbers are counted
    // separately because they are given up at 96 kHz.
    int madiInUse = 0;
    for (const VxbUnit& u : model.vxbs.units) {
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m || m->type != mod::Madi)
                continue;
            for (size_t i = 32; i < 64 && i < m->rtno.size(); ++i)
                madiInUse += m->rtno[i] != 0 ? 1 : 0;
        }
    }
    // The MADI numbers are subtracted before the second test because they go anyway. With 150 in
    // use, 20 of them MADI, both points appear, as 130 is still above 128; with 140 in use, 120
    // remain and only the MADI point is shown.
    if (inUse > 128 || madiInUse > 0) {
        QString q = war(p_.texts, WarningText::FewerChannelsAt96k) + QStringLiteral("\r");
        if (madiInUse > 0)
            q += QStringLiteral("\r\n1) ") + war(p_.texts, WarningText::MadiLoses33To64);
        if (inUse - madiInUse > 128)
            q += QStringLiteral("\r\n") + (madiInUse > 0 ? QStringLiteral("2) ") : QStringLiteral("1) ")) +
                 war(p_.texts, WarningText::OnlyNumbersTo128);
        if (p_.ui.ShowWarningDialog(q, DialogButtons::OkCancel, DialogIcon::Warning, true) != DialogResult::Ok) {
            p_.feed.publish(ChangeKind::SystemSettings);
            cancelled = true;
            return kOk;
        }
    }
    if (!p_.state.offLine())
        return kOk;
    // Off-line the model is the system: MADI channels 33-64 (and their outputs) lose their numbers now.
    for (VxbUnit& u : model.vxbs.units) {
        for (int s = 0; s < u.nos; ++s) {
            Module* m = u.VxbMod(s);
            if (!m || m->type != mod::Madi)
                continue;
            // Clears indices 32 to 63 and 96 to 127. The range 64 to 95 is skipped, so the outputs
            // of channels 1 to 32 keep their numbers.
            for (size_t i = 32; i < m->rtno.size() && i < 128; ++i) {
                if (i >= 64 && i < 96)
                    continue;
                // The number goes back to the free list before the entry is zeroed, since it is
                // read from that entry. Entries from 96 up are cleared without freeing anything.
                if (i < 64 && m->rtno[i] != 0)
                    SystemModel::setNoFree(model.AvailableLrn, m->rtno[i]);
                m->rtno[i] = 0;
                if (i < m->rtnoT.size())
                    m->rtnoT[i] = 0;
            }
        }
    }
    // Counted anew because the loop above has freed numbers. An excess is only reported: with 135
    // left the warning ends in ": 7", and the result is still kOk.
    int remaining = 0;
    for (int32_t w : model.AvailableLrn)
        remaining += 32 - std::popcount(static_cast<uint32_t>(w));
    if (remaining > 128)
        p_.ui.ShowWarningDialog(war(p_.texts, WarningText::TooManyNumbersAt96k) + QStringLiteral(": ") +
                                    QString::number(remaining - 128),
                                DialogButtons::Ok, DialogIcon::Warning, true);
    return kOk;
}

// Compares the staged clock with the current one, describes the differences, asks, and then sends
// the new clock or, off-line, writes it into the model. When nothing differs, `ovwr` decides
// whether the current clock may be sent again. `chgBm` stays 0 on every early return and gets the
// bits only at the end.
int UnitSettings::SetTmpClkSettingsActually(bool loop, bool ovwr, int& chgBm)
{
    chgBm = 0;
    SystemModel& model = p_.model;
    // These are references: `cur` follows sysParams once new values are written or read back. The
    // bits and descriptions must therefore be made before anything is applied.
    const SystemInfo& cur = model.sysParams;
    const SystemInfo& tmp = model.sysParams_tmp;
    const bool offLine = p_.state.offLine();
    // A stored master that is not in the system counts as kNone. A staged id that is just as
    // absent then still sets bit 1 and is turned down below, instead of passing as unchanged.
    const uint8_t curMaster = inSystem(cur.ClkMstrUnit) ? cur.ClkMstrUnit : kNone;

    int bits = 0;
    QString masterDesc = QStringLiteral("Clock Master: ") + masterText(curMaster);
    if (tmp.ClkMstrUnit != curMaster) {
        bits |= 1;
        masterDesc += QStringLiteral(" -> Unit ") + QString::number(tmp.ClkMstrUnit + 1);
    }
    QString sourceDesc, rateDesc;
    if (tmp.ClkSrc != cur.ClkSrc) {
        bits |= 2;
        sourceDesc = QStringLiteral("Clock Source: ") + clockSourceText(cur.ClkSrc) + QStringLiteral(" -> ") +
                     clockSourceText(tmp.ClkSrc);
    }
    if (tmp.Fs != cur.Fs) {
        bits |= 4;
        // The new rate is worded as the opposite of the current one; the staged value is consulted
        // only when the current code is neither 0 nor 1.
        const QString to = cur.Fs == 1   ? QStringLiteral("48kHz")
                           : cur.Fs == 0 ? QStringLiteral("96kHz")
                                         : (tmp.Fs != 0 ? QStringLiteral("96kHz") : QStringLiteral("48kHz"));
        rateDesc = QStringLiteral("Sampling Rate: ") + rateFrom(cur.Fs) + QStringLiteral(" -> ") + to;
    }
    // Off-line the loop connection is no obstacle, as no command goes out. On-line even a plain
    // resend is refused.
    if ((bits || ovwr) && loop && !offLine) {
        p_.ui.ShowWarningDialog(war(p_.texts, WarningText::NoClockChangeInLoop), DialogButtons::Ok, DialogIcon::Warning,
                                true);
        if (bits)
            p_.feed.publish(ChangeKind::SystemSettings);
        return 0;
    }
    const bool warnAudio = p_.state.control() && !model.isMrx72System();
    // Sends the clock and then reads it back, stopping at the first failure. The wait cursor lives
    // inside the lambda, so it is gone before the caller logs or opens another dialog.
    const auto send = [&](const SystemInfo& s) {
        WaitCursor wait(p_.ui);
        int rc = p_.cmd.cmdSetMasterClk(s.ClkMstrUnit, s.ClkSrc, s.Fs);
        // The units' own answer becomes the model's clock state.
        if (rc == kOk)
            rc = p_.reader.RdExtraSts();
        if (rc == kOk)
            rc = p_.reader.RdClkSts();
        return rc;
    };
    if (bits) {
        // Reached only when the master itself is to change. The warning ends the call with kOk and
        // `chgBm` at 0, so a caller has to look at the bits to learn that nothing was applied.
        if ((bits & 1) && !inSystem(tmp.ClkMstrUnit)) {
            const QString w = tmp.ClkMstrUnit == kNone
                                  ? war(p_.texts, WarningText::NoClockMaster)
                                  : war(p_.texts, WarningText::ClockMasterNotInSystem) + QStringLiteral(": Unit ") +
                                        QString::number(tmp.ClkMstrUnit + 1);
            p_.ui.ShowWarningDialog(w, DialogButtons::Ok, DialogIcon::Warning, true);
            return kOk;
        }
        QStringList descs;
        if (bits & 1)
            descs << masterDesc;
        if (bits & 2)
            descs << sourceDesc;
        if (bits & 4)
            descs << rateDesc;
        QString q = war(p_.texts, WarningText::AskClockChange);
        if (warnAudio)
            q += QStringLiteral("\r\n") + war(p_.texts, WarningText::AudioMayDrop);
        q += QStringLiteral("\r\r") + descs.join(QStringLiteral("\r"));
        if (p_.ui.ShowWarningDialog(q, DialogButtons::OkCancel, DialogIcon::Question, true) != DialogResult::Ok) {
            p_.feed.publish(ChangeKind::SystemSettings);
            return 0;
        }
        // Must run before the new clock is sent or stored: a cancelled or failed preparation then
        // leaves the old clock in force.
        if ((bits & 4) && cur.Fs == 0) {
            bool cancelled = false;
            const int rc = changeTo96(cancelled);
            if (rc != kOk)
                return rc;
            if (cancelled)
                return 0;
        }
        QString line = p_.texts.text(MsgTable::CurrStsStrs, StatusText::ClockChanged) + QStringLiteral(": ");
        for (const QString& d : descs)
            line += InSqar(d);
        logLine(p_.ui, line, LogColour::WhiteSmoke);
        // Off-line only the three clock fields are taken over, and the remaining system settings
        // in sysParams stay as they are.
        if (offLine) {
            model.sysParams.ClkMstrUnit = tmp.ClkMstrUnit;
            model.sysParams.ClkSrc = tmp.ClkSrc;
            model.sysParams.Fs = tmp.Fs;
            if (bits & 4)
                p_.feed.publish(ChangeKind::SystemSettings);
        } else if (const int rc = send(tmp); rc != kOk) {
            return rc;
        }
    } else if (ovwr) {
        QString q = war(p_.texts, WarningText::AskClockResend);
        if (warnAudio)
            q += QStringLiteral("\r\n") + war(p_.texts, WarningText::AudioMayDrop);
        q += QStringLiteral("\r\r") + InSqar(masterDesc);
        if (p_.ui.ShowWarningDialog(q, DialogButtons::OkCancel, DialogIcon::Question, true) != DialogResult::Ok)
            return 0;
        logLine(p_.ui,
                p_.texts.text(MsgTable::CurrStsStrs, StatusText::ClockChanged) + QStringLiteral(": ") +
                    InSqar(masterDesc),
                LogColour::WhiteSmoke);
        if (!offLine) {
            // Works on a copy, because the master may have to be replaced: if the stored one is
            // not in the system, kNone is sent instead of its id.
            SystemInfo again = cur;
            again.ClkMstrUnit = curMaster;
            if (const int rc = send(again); rc != kOk)
                return rc;
        }
    }
    // These systems get a pause of three seconds before completion is logged and the caller
    // continues. It applies after a change, after a resend and off-line too.
    if (model.isMrx72System()) {
        p_.clock.sleepMs(3000);
        logLine(p_.ui, p_.texts.text(MsgTable::CurrStsStrs, StatusText::Completed), LogColour::Lightgreen);
    }
    chgBm = bits;
    return kOk;
}

// --- serial-data protocol ----------------------------------------------------------------------------------

int UnitSettings::serialFormat(int listIdx) const
{
    // Returns -1 when the list has no unit at this position.
    const VxbUnit* u = p_.model.vxbs.unitAt(listIdx);
    if (!u)
        return -1;
    // The format is the high nibble of `serial`: 0x51 gives code 5, which is index 2. The low
    // nibble plays no part here; its bit 0 is the host flag tested elsewhere.
    const uint8_t code = u->serial >> 4;
    for (int i = 0; i < static_cast<int>(kFormatCodes.size()); ++i) {
        // Code 8, "Bypass", is accepted only from units whose FPGA version is at least
        // kFpgaBypass.
        if (kFormatCodes[size_t(i)] == code && (code != 8 || u->fver >= kFpgaBypass))
            return i;
    }
    return u->fver < kFpgaBypass ? 5 : 6;
}

int UnitSettings::SetSerialProtocol(int formatIndex)
{
    const QString q = war(p_.texts, WarningText::SerialProtocolHead) + war(p_.texts, WarningText::LineBreak) +
                      war(p_.texts, WarningText::AskProtocolAfterRestart);
    // Anything but Yes reads the setting again and publishes, so that the display returns to what
    // is in force. The caller then gets the code of that read, not a sign of the refusal.
    if (p_.ui.ShowWarningDialog(q, DialogButtons::YesNo, DialogIcon::Question, true) != DialogResult::Yes) {
        const int rc = p_.reader.ReadSerialSetting();
        p_.feed.publish(ChangeKind::SystemSettings);
        return rc;
    }
    return changeSerialFormat(formatIndex, 0);
}

int UnitSettings::changeSerialFormat(int formatIndex, uint16_t unitMask)
{
    // Checked before the cast to uint8_t below, which would turn -1 into 255.
    if (formatIndex < 0 || formatIndex > 5)
        return kNotInModel;
    int rc = kOk;
    {
        // The block ends the wait cursor before the result is logged and published.
        WaitCursor wait(p_.ui);
        const bool perUnit = p_.model.FirmwareVersion(kNone, p_.model.sysParams.PcConnectedUnit) < kFwSerialPerUnit;
        if (!p_.state.offLine())
            rc = p_.cmd.cmdSetSerialFormat(uint8_t(formatIndex), kNone, perUnit ? unitMask : 0);
        // The read also runs off-line, where no command precedes it. If it fails, the failure text
        // is logged even though the command itself succeeded.
        if (rc == kOk)
            rc = p_.reader.ReadSerialSetting();
    }
    if (rc == kOk)
        logLine(p_.ui,
                p_.texts.text(MsgTable::CurrStsStrs, StatusText::SerialProtocolSet) + QStringLiteral(": ") +
                    formatText(formatIndex),
                LogColour::WhiteSmoke);
    else
        logLine(p_.ui, p_.texts.text(MsgTable::CurrStsStrs, StatusText::SerialProtocolFailed), LogColour::OrangeRed);
    // Published after a failure as well, so the windows fall back to the model's setting.
    p_.feed.publish(ChangeKind::SystemSettings);
    return rc;
}

// --- key lock and E2 mask ---------------------------------------------------------------------------------

int UnitSettings::SetKeyLock(uint16_t lockMask, uint16_t unlockMask)
{
    if (p_.state.offLine())
        return kOk;
    int rc = kOk;
    // An empty mask sends nothing. Locking goes first, and if it fails the unlock command is not
    // sent and the flags are not read again.
    if (lockMask && (rc = p_.cmd.cmdWrKeyLock(true, lockMask)) != kOk)
        return rc;
    if (unlockMask && (rc = p_.cmd.cmdWrKeyLock(false, unlockMask)) != kOk)
        return rc;
    uint8_t flags = 0;
    uint16_t presence = 0;
    // Option 0 reads the lock flags back into the units.
    return p_.reader.RdSysSts(0, flags, presence);
}

int UnitSettings::SetE2Mask(int unitId, uint8_t mask)
{
    // Only ids from the unit list pass, which also keeps a negative id away from the cast below.
    if (listIdxOf(p_.model, unitId) < 0)
        return kNotInModel;
    if (p_.state.offLine())
        return kOk;
    // The model's mask is not set here; it is read back from the units, and only after the command
    // succeeded.
    const int rc = p_.cmd.cmdWrE2Mask(uint8_t(unitId), mask);
    return rc == kOk ? p_.reader.ReadE2MaskSetting() : rc;
}

// --- Unit tab ------------------------------------------------------------------------------------------------

int UnitSettings::updateUnitStatus()
{
    int rc = p_.reader.ReadSerialSetting();
    if (rc == kOk)
        rc = p_.reader.ReadE2MaskSetting();
    if (rc != kOk)
        return rc;
    // Sorts the units into three groups: ARCNET on an FPGA older than kFpgaBypass, ARCNET on a
    // newer one, and hosts that use another format. Slaves with another format belong to none.
    bool oldArcnet = false, newArcnet = false, otherHost = false;
    for (int i = 0; i < p_.model.vxbs.uNum(); ++i) {
        const VxbUnit& u = p_.model.vxbs.units[size_t(i)];
        const int f = serialFormat(i);
        const bool arcnet = f >= 1 && f <= 3;
        oldArcnet = oldArcnet || (arcnet && u.fver < kFpgaBypass);
        newArcnet = newArcnet || (arcnet && u.fver >= kFpgaBypass);
        otherHost = otherHost || (!arcnet && (u.serial & 1));
    }
    p_.feed.publish(ChangeKind::UnitSettings);
    // One old and one new ARCNET unit give 1 + 1 + 0 = 2 and bring up the warning; a system whose
    // units all fall into one group gives 1 and stays quiet.
    if (int(oldArcnet) + int(newArcnet) + int(otherHost) == 2) {
        p_.ui.ShowWarningDialog(war(p_.texts, WarningText::MixedSerialProtocols) + QStringLiteral("\r\r") +
                                    war(p_.texts, WarningText::SerialProtocolHead) +
                                    war(p_.texts, WarningText::ProtocolAfterRestart),
                                DialogButtons::Ok, DialogIcon::Warning, true);
        // A value of its own, so that executeChangeUnitStatus can tell "warning shown" from a
        // failing read.
        return 0x81;
    }
    return kOk;
}

// Applies the Unit tab's rows in a fixed order: names, host, formats, E2 masks, key locks, then a
// final reread. The first failing command ends the sequence, and the steps already carried out are
// not undone.
int UnitSettings::executeChangeUnitStatus(const std::vector<UnitRow>& rows, bool& unChg)
{
    unChg = false;
    SystemModel& model = p_.model;
    // Rows beyond the number of units are ignored, as are units without a row.
    const int n = std::min<int>(int(rows.size()), model.vxbs.uNum());
    // If several rows are marked as host, the first one wins.
    int hostRow = -1;
    for (int i = 0; i < n && hostRow < 0; ++i)
        hostRow = rows[size_t(i)].host ? i : -1;
    // The host logic releases the host instead of asking for one when a slave row selects ARCNET in a
    // system of fewer than three units.
    bool arcnet = false;
    for (int i = 0; i < n; ++i)
        arcnet = arcnet || (i != hostRow && rows[size_t(i)].formatIndex >= 1 && rows[size_t(i)].formatIndex <= 3);
    arcnet = arcnet && model.vxbs.uNum() < 3;

    int rc = names_.ExecuteChangeUnitName(0xFFFFFFFFu, unChg);
    if (rc != kOk)
        return rc;
    bool someHost = false;
    for (const VxbUnit& u : model.vxbs.units)
        someHost = someHost || (u.serial & 1);
    // The host command goes out whatever the mode (the units hold the role, not the model), but never
    // without a port: off-line it is skipped.
    if (hostRow >= 0 || someHost) {
        if (!arcnet) {
            if (hostRow < 0)
                p_.ui.ShowWarningDialog(war(p_.texts, WarningText::SelectHostUnit), DialogButtons::Ok,
                                        DialogIcon::Warning, true);
            else if (!p_.state.offLine() &&
                     (rc = p_.cmd.cmdSetSerialFormat(0, model.vxbs.units[size_t(hostRow)].id, 0)) != kOk)
                return rc;
        }
    }
    // Releases the host role only when no row claims it and the small-system ARCNET case above
    // applies.
    if (hostRow < 0 && arcnet && !p_.state.offLine() &&
        (rc = p_.cmd.cmdSetSerialFormat(0, kSerialHostRelease, 0)) != kOk)
        return rc;
    bool formatsChanged = false;
    if (!p_.state.offLine()) {
        if (p_.model.FirmwareVersion(kNone, model.sysParams.PcConnectedUnit) >= kFwSerialPerUnit) {
            // Holds one unit mask per format index, so units that get the same format share a
            // command. If units with ids 0 and 2 both change to index 1, byIndex[1] becomes 1 | 4
            // = 5.
            std::array<uint16_t, 6> byIndex{};
            for (int i = 0; i < n; ++i) {
                const int f = rows[size_t(i)].formatIndex;
                // serialFormat still gives the old format because the model has not been reread
                // yet, so only units whose format really differs are addressed.
                if (f >= 0 && f < 6 && f != serialFormat(i))
                    byIndex[size_t(f)] |= uint16_t(1u << model.vxbs.units[size_t(i)].id);
            }
            for (int f = 0; f < 6; ++f) {
                if (!byIndex[size_t(f)])
                    continue;
                if ((rc = p_.cmd.cmdSetSerialFormat(uint8_t(f), kNone, byIndex[size_t(f)])) != kOk)
                    return rc;
                formatsChanged = true;
            }
        }
        for (int i = 0; i < n; ++i) {
            // Ticked boxes are cleared bits: ticks of 0x41 give the mask 0xBE. Bit 0x80 is not a
            // tick and stays set.
            const uint8_t mask = e2MaskFromTicks(rows[size_t(i)].e2Ticked);
            if (mask != model.vxbs.units[size_t(i)].e2mask &&
                (rc = SetE2Mask(model.vxbs.units[size_t(i)].id, mask)) != kOk)
                return rc;
        }
        uint16_t lock = 0, unlock = 0;
        for (int i = 0; i < n; ++i) {
            const VxbUnit& u = model.vxbs.units[size_t(i)];
            // The row's wish picks the mask: units to be locked go into one, units to be released
            // into the other, and unchanged units into neither.
            if (rows[size_t(i)].lock != u.lock)
                (rows[size_t(i)].lock ? lock : unlock) |= uint16_t(1u << u.id);
        }
        if ((lock || unlock) && (rc = SetKeyLock(lock, unlock)) != kOk)
            return rc;
    }
    // The mixed-protocol warning already contains the restart notice, so the notice is shown
    // separately only when that warning did not appear.
    const int shown = updateUnitStatus();
    if (shown != 0x81 && formatsChanged)
        p_.ui.ShowWarningDialog(war(p_.texts, WarningText::SerialProtocolHead) +
                                    war(p_.texts, WarningText::ProtocolAfterRestart),
                                DialogButtons::Ok, DialogIcon::Warning, true);
    // Of all the settings handled here, only a changed unit name sets changed_.
    changed_ = changed_ || unChg;
    return shown == 0x81 ? kOk : shown;
}

// --- initialising channel parameters -------------------------------------------------------------------------

void UnitSettings::initialiseOffLine(int option)
{
    // Writes the defaults into both the current fields and their pending counterparts (the T
    // fields), so that no old pending value survives the initialisation.
    for (VxbUnit& u : p_.model.vxbs.units) {
        for (int s = 0; s < u.nos; ++s) {
            Module* m = u.VxbMod(s);
            if (!m)
                continue;
            if ((option & 1) && m->type == mod::MicIn) {
                clearPendingBytes(*m);
                for (size_t c = 0; c < 4 && c < m->gain_bxi.size() && c < m->gain_bxiT.size(); ++c)
                    m->gain_bxi[c] = m->gain_bxiT[c] = gain::kMicDefaultCode;
            } else if ((option & 1) && (m->type == mod::Aes3In || m->type == mod::Aes3Bid)) {
                Aes3View(*m).src().setPendingBits(0);
            } else if ((option & 0x10) && m->isIntercom()) {
                // Entries 0 and 9 get the intercom input's 0 dB code and the others the
                // cross-point code. Bounding by both arrays keeps the paired write inside each.
                for (size_t i = 0; i < m->intcmGain.size() && i < m->intcmGainT.size(); ++i)
                    m->intcmGain[i] = m->intcmGainT[i] =
                        (i == 0 || i == 9) ? gain::kIntcmInZeroDbCode : gain::kIntcmCpZeroDbCode;
            }
        }
        for (CcsBox& b : u.boxes) {
            // The comparison relies on the order of the box type constants: Audio44 and every type
            // numbered above it are treated as having microphone inputs.
            if ((option & 1) && b.type >= box::Audio44) {
                const BoxMicView v(b);
                v.phantom().setBits(0);
                v.pad().setBits(0);
                v.limiter().setBits(0);
                for (int c = 0; c < v.micChannels(); ++c)
                    b.gain[size_t(c)] = b.gainT[size_t(c)] = gain::kMicDefaultCode;
            } else if ((option & 0x10) && (b.type == box::Commentary || b.type == box::Remote)) {
                // Eight gains per intercom channel, capped at the size of the box's gain array.
                const int n = std::min(BoxChannels(b).intercomChannels() * 8, CcsBox::kIntercomGains);
                for (int i = 0; i < n; ++i)
                    b.intcmGain[size_t(i)] = b.intcmGainT[size_t(i)] = 48;
            }
        }
    }
}

// Reads back the modules and boxes that the option bits concern and publishes each one right after
// its read. On a failure the entries read so far stay updated and published, and the rest are left
// out.
int UnitSettings::readBackInitialised(int option)
{
    for (int i = 0; i < p_.model.vxbs.uNum(); ++i) {
        const VxbUnit& u = p_.model.vxbs.units[size_t(i)];
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m)
                continue;
            const bool touched = ((option & 1) && (m->type == mod::MicIn || m->type == mod::Aes3In ||
                                                   m->type == mod::Aes3Bid || m->type == mod::Madi)) ||
                                 ((option & 0x10) && m->isIntercom());
            if (!touched)
                continue;
            if (const int rc = p_.reader.UpdateChParams(i, s, ReadOccasion::FullRead); rc != kOk)
                return rc;
            p_.feed.publish(Change::of(ChangeKind::ModuleParams, i, s).withParams(paramBitsOfSelector(0x0F)));
        }
        for (int b = 0; b < u.bNum(); ++b) {
            const CcsBox& bx = u.boxes[size_t(b)];
            const bool touched =
                ((option & 1) && bx.type >= box::Audio44) || ((option & 0x10) && bx.type == box::Commentary);
            if (!touched)
                continue;
            if (const int rc = p_.reader.UpdateBoxChParams(i, b, ReadOccasion::FullRead); rc != kOk)
                return rc;
            p_.feed.publish(
                Change::of(ChangeKind::BoxParams, i, boxAddress(p_.model, i, b)).withParams(paramBitsOfSelector(0x0F)));
        }
    }
    return kOk;
}

// The two option bits can be combined: 0x11 initialises both groups. No confirmation is asked
// here, so that is up to the caller.
int UnitSettings::CmdInitAllChParams(int option)
{
    WaitCursor wait(p_.ui);
    QStringList what;
    if (option & 1)
        what << QStringLiteral("+48V/Pad/Limiter/Gain(Mic), SRC(AES3 In)");
    if (option & 0x10)
        what << QStringLiteral("C.P. Gain(Intercom)");
    logLine(p_.ui,
            p_.texts.text(MsgTable::CurrStsStrs, StatusText::InitialisingParams) + QStringLiteral(": ") +
                what.join(QStringLiteral(", ")),
            LogColour::WhiteSmoke);
    int rc = kOk;
    if (p_.state.offLine())
        initialiseOffLine(option);
    else
        rc = p_.cmd.cmdInitAllChParams(uint8_t(option));
    // The read-back runs off-line too, after the defaults were written to the model. A failure in
    // it counts as a failed initialisation, and changed_ is then not set.
    if (rc == kOk)
        rc = readBackInitialised(option);
    if (rc != kOk) {
        logLine(p_.ui, p_.texts.text(MsgTable::CurrStsStrs, StatusText::InitialisingParamsFailed),
                LogColour::OrangeRed);
        return rc;
    }
    logLine(p_.ui, p_.texts.text(MsgTable::CurrStsStrs, StatusText::ParamsInitialised), LogColour::WhiteSmoke);
    changed_ = true;
    p_.feed.publish(ChangeKind::File);
    p_.feed.publish(ChangeKind::ModuleParams);
    return kOk;
}

} // namespace cvm
