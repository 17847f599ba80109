#pragma once
// The program versions of one unit as the version window and its CSV file show them: one code per
// programmable part, then the text of a code.

#include <QString>
#include <array>
#include <cstdint>

namespace cvm {

class VxbUnit;

// [0] main FPGA, [1] external sync, [2] power supply, [3 + s] the module in slot s (A..K; 254 where the
// unit has no such slot), [14 + b] the box with ID b: 255 when the unit has none, 0 when its revision is
// unknown, otherwise revision + 16. Room for all eleven slots: a VXB-64's J and K are real modules too.
inline constexpr int kVersionSlots = 11;
inline constexpr int kVersionFirstSlot = 3;
inline constexpr int kVersionFirstBox = kVersionFirstSlot + kVersionSlots;
using VersionCodes = std::array<uint8_t, kVersionFirstBox + 16>;
inline constexpr uint8_t kVersionNoSlot = 254;
inline constexpr uint8_t kVersionNone = 255;

VersionCodes versionCodesOf(const VxbUnit& unit);

// 255 -> "", 254 -> "xx", 16 -> "-", 0 -> "?", 17.. -> "A".. . A code past the letters (or between 1 and
// 15) is a unit's answer we cannot read: "?" rather than a letter from beyond the table.
QString versionText(uint8_t code);

} // namespace cvm
