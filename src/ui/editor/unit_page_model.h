#pragma once
// The "Unit" page's rules: the serial-format list of a unit, whether its Host/Slave list may be used,
// and the colour of a switch whose tick differs from the unit's state. Pure.

#include <QColor>
#include <QStringList>
#include <cstdint>

namespace cvm::ui {

// The E2 mask columns, in order, with their bits.
inline constexpr const char* kE2Captions[7] = {"QC", "CR", "UL", "V", "CF", "BP", "PA"};
inline constexpr uint8_t kE2Bits[7] = {0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

// "RS422" .. "SBUS", then "Bypass" for FPGA version 21 and above, then "unknown".
QStringList unitFormatEntries(uint8_t fver);
// Index of "unknown" in that list.
int unknownFormatIndex(uint8_t fver);
// The Host/Slave list is disabled for ARCNET on a unit with FPGA version 21 or above and for a format
// index of 5 or more.
bool hostListEnabled(int formatIndex, uint8_t fver);
// LightGreen while the tick differs from the unit's state; transparent (invalid colour) when equal.
QColor switchColour(bool ticked, bool current);

} // namespace cvm::ui
