/*
 * Fills the system model from the units' answers, in a full read of twelve numbered steps or
 * through single readers. ReadWholeSystem decides where to start and readWholeSystemFrom runs the
 * steps in order, remembering a failed one in state_. The order carries data: the status read
 * builds the unit list, the extra status names the connected unit and the clock master, and the
 * configuration read uses both the list and the connected unit to settle the protocol variant.
 * Change notices that concern the whole system are published only after the last step.
 */
#include "monitor/status_reader.h"
#include "base/log_line.h"
#include "base/status_texts.h"
#include "base/warning_texts.h"

#include "base/change_feed.h"
#include "base/message_tables.h"
#include "base/ui_port.h"
#include "link/commands.h"
#include "model/system_model.h"
#include "monitor/console_state.h"

#include <QStringList>
#include <span>

namespace cvm {

using namespace status;

namespace {

constexpr uint8_t kFlagNotReady = 0x08;

// A view without ownership, spanning the whole buffer and not just the bytes of the current frame.
std::span<const uint8_t> bytesOf(const ResponseBuffer& b)
{
    return std::span<const uint8_t>(b.data(), b.size());
}

// Runs a step supplied by another subsystem; a missing one succeeds.
int runStep(const std::function<int()>& step)
{
    // An empty std::function would throw when called, so it has to be tested first.
    return step ? step() : kOk;
}

} // namespace

// The collaborators are kept as references, so they must outlive the reader.
StatusReader::StatusReader(SystemModel& model, ConsoleState& state, Commands& commands, UiPort& ui,
                           const MessageTables& texts, ChangeFeed& feed)
    : model_(model), state_(state), cmd_(commands), ui_(ui), texts_(texts), feed_(feed)
{
}

bool StatusReader::offLine() const
{
    return state_.offLine();
}

void StatusReader::logLine(const QString& text, const QString& colour)
{
    ui_.AddStatusComment(text, LogMode::FullLine, colour);
}

int StatusReader::refuse(const QString& why, int unitId, int slot)
{
    // Units are shown counting from 1 and slots below 20 as letters: slot 0 is A, slot 12 is M.
    // Higher slots appear as numbers, and a negative slot is left out. The fixed result lets a
    // caller return refuse() directly.
    QString line = why + QStringLiteral(" [ Unit Id: %1 ]").arg(unitId + 1);
    if (slot >= 0)
        line += QStringLiteral(" [ Slot: %1 ]").arg(slot < 20 ? QString(QChar('A' + slot)) : QString::number(slot));
    logLine(line, LogColour::OrangeRed);
    return kAnswerRefused;
}

// --- the full read ------------------------------------------------------------------------------------

void StatusReader::stopPolling()
{
    if (steps_.stopPolling)
        steps_.stopPolling();
}

int StatusReader::ReadWholeSystem(uint8_t& flags)
{
    flags = 0;
    // A read that failed on the link goes on at the step that failed, as long as the same units are
    // there: starting again would cost hundreds of exchanges on a line that loses one answer in fifty.
    uint8_t from = state_.fullReadResume;
    // Taken and cleared at once, so a resume step survives only if this read fails again and
    // stores one.
    state_.fullReadResume = 0;
    if (from > 0 && !offLine()) {
        uint16_t presence = 0;
        // Option 3 fetches flags and presence without rebuilding the unit list, which would
        // discard what the finished steps had read.
        int rc = RdSysSts(3, flags, presence);
        if (rc != kOk) {
            // Only the check failed, so the step is put back for the next attempt.
            state_.fullReadResume = from;
            return rc;
        }
        // The result is kOk here and the flag tells the caller to wait. The resume step is already
        // cleared, so the next read starts from step 0.
        if (flags & kFlagNotReady)
            return rc;
        // Units 0 and 3 give 0x0009, to be compared with the presence bitmap. If they match, the
        // variant in use at the failure is restored, because the step that detects it may be
        // skipped.
        uint16_t known = 0;
        for (const VxbUnit& u : model_.vxbs.units)
            known = static_cast<uint16_t>(known | (1u << (u.id & 0x0F)));
        if (known != presence || model_.vxbs.uNum() == 0)
            from = 0;
        else
            state_.fV = state_.fullReadResumeFv;
    }
    const int rc = readWholeSystemFrom(from, flags);
    return rc;
}

int StatusReader::readWholeSystemFrom(uint8_t from, uint8_t& flags)
{
    uint8_t step = 0;
    // A failed step is remembered, so the next read goes on there (and reads that step again).
    auto failedAt = [&](int rc) {
        // A failure in step 8 makes the next read skip 0..7. kConsoleClosing is not stored, since
        // the console is about to stop and there is nothing to resume.
        if (rc != kOk && rc != kConsoleClosing) {
            state_.fullReadResume = step;
            state_.fullReadResumeFv = state_.fV;
        }
        return rc;
    };
    auto due = [&](uint8_t n) {
        // Records the step even when it is then skipped, so failedAt knows the current one. It has
        // to be evaluated before the reader in each condition; a skipped step then causes no
        // exchange.
        step = n;
        return from <= n;
    };

    uint16_t presence = 0;
    int rc = kOk;
    if (due(0)) {
        // A system that is not ready also leaves here, with rc equal to kOk; failedAt stores
        // nothing and the caller must look at `flags`.
        if ((rc = RdSysSts(1, flags, presence)) != kOk || (flags & kFlagNotReady))
            return failedAt(rc);
    }
    if (due(1) && (rc = RdExtraSts()) != kOk)
        return failedAt(rc);
    if (due(2)) {
        rc = RdUnitConfig();
        if (rc == kConsoleClosing) {
            stopPolling();
            feed_.publish(ChangeKind::CannotContinue);
            return rc;
        }
        if (rc != kOk)
            return failedAt(rc);
        // Can be judged only after RdUnitConfig, which may have changed fV from the connected
        // unit's answer.
        if (state_.fV != ProtocolVariant::Firmware3) {
            // Firmware older than 3.00: the console cannot work with this system.
            // No tick may run while the warning shows; the programs close (or stop) once it is answered.
            stopPolling();
            ui_.ShowWarningDialog(texts_.text(MsgTable::WarMsgs, WarningText::FirmwareTooOld), DialogButtons::Ok,
                                  DialogIcon::Warning, true);
            feed_.publish(ChangeKind::CannotContinue);
            return kConsoleClosing;
        }
    }
    if (due(3) && (rc = RdCommIfInfo(true)) != kOk)
        return failedAt(rc);
    if (due(4)) {
        // The lock goes out to all sixteen unit bits before the status read below, so the lock
        // states stored there already reflect it.
        if (state_.firstConnection && model_.sysParams.prefKeyLk) {
            if ((rc = cmd_.cmdWrKeyLock(true, 0xFFFF)) != kOk)
                return failedAt(rc);
        }
        if ((rc = RdSysSts(2, flags, presence)) != kOk || (flags & kFlagNotReady))
            return failedAt(rc);
    }
    if (due(5)) {
        if ((rc = GetLvlLedColorThr(model_.sysParams.lvlThrVariBM, model_.sysParams.LvlThr)) != kOk)
            return failedAt(rc);
        // Cleared only once the thresholds have been read, so a failure in step 4 leaves the key
        // lock due again.
        state_.firstConnection = false;
        if (steps_.restoreBoxOrder)
            steps_.restoreBoxOrder();
    }
    if (due(6)) {
        if ((rc = UpdateFPGAver_SeriFmtInfo()) != kOk)
            return failedAt(rc);
    }
    if (due(7) && (rc = RdClkSts()) != kOk)
        return failedAt(rc);
    if (due(8) && (rc = RdAllChannelParameters()) != kOk)
        return failedAt(rc);
    if (due(9) && (rc = runStep(steps_.readRoutingAndGroups)) != kOk)
        return failedAt(rc);
    if (due(10) && (rc = runStep(steps_.readUnitNames)) != kOk)
        return failedAt(rc);
    if (due(11) && (rc = runStep(steps_.readOptical)) != kOk)
        return failedAt(rc);

    feed_.publish(ChangeKind::Routing);
    feed_.publish(ChangeKind::Groups);
    feed_.publish(ChangeKind::Gpi);
    feed_.publish(ChangeKind::WholeSystem);
    // Outside the numbered steps: a failure here does not pass through failedAt, so the next full
    // read starts from step 0. The Firmware notice and the completion line are then left out.
    if (state_.control() && runStep(steps_.checkGroupMembers) != kOk)
        return -1;
    feed_.publish(ChangeKind::Firmware); // the update menus follow the system just read
    logLine(texts_.text(MsgTable::CurrStsStrs, StatusText::Completed), LogColour::Lightgreen);
    return kOk;
}

// --- system status and unit configuration --------------------------------------------------------------

int StatusReader::RdSysSts(int option, uint8_t& flags, uint16_t& presence)
{
    // Zeroed before the off-line exit, so a caller there sees no flags and no units instead of old
    // values.
    flags = 0;
    presence = 0;
    if (offLine())
        return kOk;
    const bool cursor = option >= 1 && option <= 3;
    if (cursor)
        ui_.SetWaitCursor(true);
    SystemStatus st;
    int rc = cmd_.cmdRdSystemStatus(state_.fV, false, st);
    if (rc == kOk) {
        flags = st.errorFlags();
        presence = st.presence;
        if (option == 1 || option == 4) {
            // Unit list and index table change together: IdxOfUid holds positions in the list and
            // is stale until rebuilt. Listeners are told only after both are in place.
            model_.vxbs.Clear();
            for (int id = 0; id < 16; ++id) {
                if (st.present(id))
                    model_.vxbs.Add(QString(), static_cast<uint8_t>(id));
            }
            model_.RebuildIdxOfUid();
            model_.InitSelectSet();
            feed_.publish(ChangeKind::Units);
        } else if (option == 0 || option == 2) {
            // Without the key-lock bytes the lock states are unknown, so the answer is refused and
            // not read as "all unlocked".
            if (!st.hasKeyLock) {
                rc = refuse(QStringLiteral("System status without key-lock bytes"), model_.sysParams.PcConnectedUnit);
            } else {
                // One bit per locked unit: units 0 and 2 give 0x0005. Option 0 only stores the
                // states; option 2 also sends the lock again to exactly these units.
                uint16_t locked = 0;
                for (VxbUnit& u : model_.vxbs.units) {
                    u.lock = st.locked(u.id);
                    if (u.lock)
                        locked = static_cast<uint16_t>(locked | (1u << u.id));
                }
                if (option == 2 && locked != 0)
                    rc = cmd_.cmdWrKeyLock(true, locked);
            }
        }
    }
    if (cursor)
        ui_.SetWaitCursor(false);
    return rc;
}

int StatusReader::RdExtraSts()
{
    if (offLine())
        return kOk;
    std::vector<uint8_t> ids;
    // Needs the unit list from RdSysSts, since the request is made for the IDs found there.
    for (const VxbUnit& u : model_.vxbs.units)
        ids.push_back(u.id);
    ExtraStatus ex;
    const int rc = cmd_.cmdRdExtraStatus(ids, ex);
    if (rc != kOk)
        return rc;
    model_.sysParams.PcConnectedUnit = ex.connectedUnit;
    model_.sysParams.ClkMstrUnit = ex.clockMaster;
    return kOk;
}

int StatusReader::readOneUnitConfig(VxbUnit& unit, bool first, bool connected, bool& mrxSeen)
{
    const uint8_t extra = first ? kConfigFirstUnit : kConfigOtherUnit;
    UnitConfiguration cfg;
    int rc = cmd_.cmdRdUnitConfiguration(unit.id, state_.fV, extra, cfg);
    if (rc == kOk && connected && state_.fV == ProtocolVariant::Legacy) {
        // The connected unit tells which variant the system speaks; asked in another one, it is read once
        // more in the right one (and only once, whatever the second answer says).
        VariantChoice choice;
        if (chooseProtocolVariant(bytesOf(cmd_.response()), state_.fV, choice) == kOk && choice.reread) {
            state_.fV = choice.variant;
            rc = cmd_.cmdRdUnitConfiguration(unit.id, state_.fV, extra, cfg);
        }
    }
    if (rc == kBadSlotCount) {
        const ResponseView r(bytesOf(cmd_.response()));
        refuse(QStringLiteral("Unit reports %1 slots").arg(r.at(3)), unit.id);
        return rc;
    }
    // Nothing has been stored in the unit up to here, so a failed read leaves its previous
    // configuration in place.
    if (rc != kOk)
        return rc;

    unit.type = cfg.isVxb64() ? QStringLiteral("VXB-64") : QStringLiteral("VXB-16");
    unit.name = unit.type;
    unit.nameT = unit.type;
    // A unit without an MRX-72 leaves the stored version alone; if several report one, the last
    // unit read decides.
    if (cfg.hasMrx72) {
        model_.mrx.SverMaj = cfg.mrx72.major;
        model_.mrx.SverMid = cfg.mrx72.middle;
        model_.mrx.SverMin = cfg.mrx72.minor;
        model_.mrx.SverDer = cfg.mrx72.derivative;
        mrxSeen = true;
    }
    unit.SetNos(cfg.slots);
    for (int s = 0; s < cfg.slots; ++s)
        unit.InitUnitConfig(s, cfg.modules[size_t(s)].type, cfg.modules[size_t(s)].chnum);
    unit.sver_maj = cfg.firmware.major;
    unit.sver_mid = cfg.firmware.middle;
    unit.sver_min = cfg.firmware.minor;
    unit.sver_der = cfg.firmware.derivative;
    return kOk;
}

int StatusReader::RdUnitConfig()
{
    if (offLine())
        return kOk;
    auto& units = model_.vxbs.units;
    std::vector<size_t> order;
    // The mask keeps the table index within 0..15 when the ID is not a real one. An ID of 255
    // looks up entry 15, and the `< 16` test then rejects the result.
    const uint8_t connectedIdx = model_.IdxOfUid[model_.sysParams.PcConnectedUnit & 0x0F];
    const bool known = model_.sysParams.PcConnectedUnit < 16 && connectedIdx < units.size();
    // The connected unit goes first because its answer may switch the variant in which the others
    // are read. With three units and index 2 connected, the order is 2, 0, 1.
    if (known)
        order.push_back(connectedIdx);
    for (size_t i = 0; i < units.size(); ++i) {
        if (!known || i != connectedIdx)
            order.push_back(i);
    }

    // Any unit carrying an MRX-72 makes the whole system an MRX-72 system, whatever order the units are read in.
    model_.mrx = Mrx72Ver{};
    bool mrxSeen = false;
    QStringList noted;
    int rc = kOk;
    for (size_t n = 0; n < order.size(); ++n) {
        VxbUnit& u = units[order[n]];
        // "First" means position 0 in the list, not the first one read. In the order 2, 0, 1 the
        // connected unit is read with first = false, and unit index 0 follows with first = true.
        rc = readOneUnitConfig(u, order[n] == 0, known && n == 0, mrxSeen);
        if (rc != kOk)
            return rc;
        // The loop goes on after a match, so a single warning can name all units concerned.
        if (u.sver_maj == 3 && u.sver_mid == 0)
            noted << QString::number(u.id + 1);
    }
    if (!noted.isEmpty()) {
        const QString msg = texts_.text(MsgTable::WarMsgs, WarningText::Firmware30x) + QStringLiteral("\r\r") +
                            QStringLiteral("[ Unit Id: ") + noted.join(QStringLiteral(", ")) + QStringLiteral(" ]");
        ui_.ShowWarningDialog(msg, DialogButtons::Ok, DialogIcon::Warning, true);
        return kConsoleClosing;
    }
    return rc;
}

// --- clock, settings, thresholds --------------------------------------------------------------------------

int StatusReader::RdClkSts()
{
    if (offLine())
        return kOk;
    SystemInfo& sys = model_.sysParams;
    // Without a clock master there is no unit to ask, so fixed values stand in for the answer.
    if (sys.ClkMstrUnit == kNone) {
        sys.ClkSrc = 4;
        sys.Fs = 2;
    } else {
        ClockStatus cs;
        const int rc = cmd_.cmdRdMasterClk(sys.ClkMstrUnit, FirmwareVersion(255, sys.PcConnectedUnit), cs);
        if (rc != kOk)
            return rc;
        sys.Fs = cs.fs;
        sys.ClkSrc = cs.source;
    }
    // One rule for the model and the editor: only 96 kHz halves the MADI channels; an unknown rate keeps 128.
    feed_.publish(ChangeKind::SystemSettings); // the rate and what depends on it
    return kOk;
}

int StatusReader::ReadSerialSetting()
{
    for (VxbUnit& u : model_.vxbs.units) {
        if (offLine()) {
            u.serial = 0;
            continue;
        }
        uint8_t v = 0;
        // A failure stops the loop; units already read keep their new value and the rest their old
        // one. ReadE2MaskSetting works the same way.
        const int rc = cmd_.cmdRdSerialSetting(u.id, v);
        if (rc != kOk)
            return rc;
        u.serial = v;
    }
    return kOk;
}

int StatusReader::ReadE2MaskSetting()
{
    for (VxbUnit& u : model_.vxbs.units) {
        if (offLine()) {
            u.e2mask = 0;
            continue;
        }
        uint8_t v = 0;
        const int rc = cmd_.cmdRdE2Mask(u.id, v);
        if (rc != kOk)
            return rc;
        u.e2mask = v;
    }
    return kOk;
}

// Bit i of varianceBits says that threshold i is not the same in all units; 7 marks all three. The
// thresholds stay at 65535 when no unit supplies any.
int StatusReader::GetLvlLedColorThr(uint8_t& varianceBits, std::array<int32_t, 3>& thresholds)
{
    if (offLine())
        return kOk;
    thresholds.fill(65535);
    if (FirmwareVersion(255, model_.sysParams.PcConnectedUnit) < kFwLevelThresholds) {
        varianceBits = 7;
        return kOk;
    }
    varianceBits = 0;
    bool first = true;
    for (const VxbUnit& u : model_.vxbs.units) {
        // This unit's thresholds are not read, so nothing shows that they agree and all three bits
        // are set. The loop goes on, because a newer unit can still supply the values.
        if (u.firmwareNumber() < kFwLevelThresholds) {
            varianceBits = 7;
            continue;
        }
        int slot = -1;
        // Finds the lowest suitable slot to read the registers through. A unit that has none is
        // passed over without setting a variance bit.
        for (int s = 0; s < u.nos && slot < 0; ++s) {
            const Module* m = u.VxbMod(s);
            if (m && ((m->ioType() >= 1 && m->ioType() <= 3) || m->type == mod::CommIf))
                slot = s;
        }
        if (slot < 0)
            continue;
        RegisterRead reg;
        const int rc = cmd_.cmdReadModRegs(u.id, static_cast<uint8_t>(slot), kRegLevelThresholds, 6, reg);
        if (rc != kOk)
            return rc;
        for (size_t i = 0; i < 3; ++i) {
            const int32_t t = reg.le16(2 * i);
            // The first unit read supplies the reference, and later ones are compared with it.
            // With 100, 200, 300 and then 100, 250, 300 only bit 1 is set, giving 2. `first` is
            // cleared after a successful read, so skipped units do not become the reference.
            if (first)
                thresholds[i] = t;
            else if (t != thresholds[i])
                varianceBits = static_cast<uint8_t>(varianceBits | (1u << i));
        }
        first = false;
    }
    return kOk;
}

int32_t StatusReader::FirmwareVersion(int listIdx, int id) const
{
    return model_.FirmwareVersion(listIdx, id);
}

QString StatusReader::VerFpgaStr(uint8_t ver)
{
    if (ver == 16)
        return QStringLiteral("-");
    // 17 gives A and 30 gives N. Values outside 16..30 fall through to the question mark.
    if (ver >= 17 && ver <= 30)
        return QString(QChar('A' + (ver - 17)));
    return QStringLiteral("?");
}

QStringList StatusReader::serialFormatChoices(uint8_t fver)
{
    QStringList c{QStringLiteral("RS422"), QStringLiteral("ARCNET (2.5M)"), QStringLiteral("ARCNET (5M)"),
                  QStringLiteral("ARCNET (10M)"), QStringLiteral("SBUS")};
    // Bypass is added before "unknown", which therefore stays last: at index 5 for version 20 and
    // at index 6 from 21 on.
    if (fver >= 21)
        c << QStringLiteral("Bypass");
    c << QStringLiteral("unknown");
    return c;
}

} // namespace cvm
