#pragma once
// What the "System" page shows, decided from the model: the clock-master list, which serial protocol is
// ticked, whether the protocol choices are shown at all, and whether 96 kHz may be chosen. Pure.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace cvm {
class SystemModel;
}

namespace cvm::ui {

// "ID" + (id + 1) + ": " + name, in unit order.
QStringList clockMasterEntries(const SystemModel& m);
// Position of the clock master in that list; -1 when the master is not in the system.
int clockMasterRow(const SystemModel& m);

// The protocol ticked when every unit uses the same format code: 0 for RS422, code - 3 for the others;
// -1 for mixed codes, "Bypass" (8), unknown codes or no units.
int tickedProtocol(const SystemModel& m);

struct ProtocolChoices {
    bool shown = false;        // the radio buttons
    bool arcnetEnabled = true; // false when units below and at FPGA version 21 are mixed
    int noteWarning = -1;      // WarMsgs index of the note shown instead, -1 none
};
ProtocolChoices protocolChoices(const SystemModel& m, bool onLine);

// 96 kHz may be chosen: no unit holds a communication interface (on-line, a unit below firmware 320
// disables it too).
bool fs96Allowed(const SystemModel& m, bool onLine);

} // namespace cvm::ui
