/*
 * Turns the model's unit list and system parameters into list entries, button positions and flags.
 * Nothing is kept between calls, so a caller has to ask again after the model changes. A row from
 * clockMasterRow fits the list from clockMasterEntries because both walk the units in the same
 * order.
 */
#include "ui/editor/system_page_model.h"

#include "model/const_data.h"
#include "model/system_model.h"

namespace cvm::ui {

namespace {

constexpr int kFpgaBypass = 21;
constexpr int kFwSerialPerUnit = 330;
constexpr int kFw96k = 320;

} // namespace

QStringList clockMasterEntries(const SystemModel& m)
{
    QStringList out;
    for (const VxbUnit& u : m.vxbs.units)
        out << QStringLiteral("ID%1: %2").arg(int(u.id) + 1).arg(u.name);
    return out;
}

int clockMasterRow(const SystemModel& m)
{
    for (size_t i = 0; i < m.vxbs.units.size(); ++i)
        if (m.vxbs.units[i].id == m.sysParams.ClkMstrUnit)
            return int(i);
    return -1;
}

int tickedProtocol(const SystemModel& m)
{
    if (m.vxbs.units.empty())
        return -1;
    // The format code sits above the low four bits, so units may differ in those and still agree:
    // serial 0x51 and 0x50 both give code 5, which returns 2.
    const int code = m.vxbs.units.front().serial >> 4;
    for (const VxbUnit& u : m.vxbs.units)
        if ((u.serial >> 4) != code)
            return -1;
    if (code == 0)
        return 0;
    if (code >= 4 && code <= 7)
        return code - 3;
    return -1;
}

ProtocolChoices protocolChoices(const SystemModel& m, bool onLine)
{
    bool oldFpga = false, newFpga = false;
    for (const VxbUnit& u : m.vxbs.units) {
        oldFpga = oldFpga || u.fver < kFpgaBypass;
        newFpga = newFpga || u.fver >= kFpgaBypass;
    }
    const bool mrx = m.isMrx72System();
    const int pcVer = m.FirmwareVersion(255, m.sysParams.PcConnectedUnit);
    ProtocolChoices c;
    // Newer connected units set the format per unit on the Unit page instead.
    c.shown = onLine && !mrx && !(pcVer >= kFwSerialPerUnit && !oldFpga);
    c.arcnetEnabled = !(oldFpga && newFpga);
    // An MRX72 system gets neither the choices nor a note, so noteWarning keeps -1 there.
    if (!c.shown && !mrx)
        c.noteWarning = onLine ? 35 : 34;
    return c;
}

bool fs96Allowed(const SystemModel& m, bool onLine)
{
    for (const VxbUnit& u : m.vxbs.units) {
        if (onLine && u.firmwareNumber() < kFw96k)
            return false;
        for (int s = 0; s < u.nos; ++s)
            if (const Module* mod = u.VxbMod(s); mod && mod->type == ModType::CommIf)
                return false;
    }
    return true;
}

} // namespace cvm::ui
