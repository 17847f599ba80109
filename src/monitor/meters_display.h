#pragma once
// The pure parts of the level display: the level table behind the LED thresholds and the meter's channel
// caption. Colours are the windows' own.

#include <QString>
#include <array>
#include <cstdint>

namespace cvm {

inline constexpr int kLvlTblSize = 62;
using LevelTable = std::array<int32_t, kLvlTblSize>;

// Entry 0 is full scale (32768); entry k is (k - 0.8) dB below it, rounded down.
const LevelTable& LvlTbl();
LevelTable makeLvlTbl();

// "Unit" + (ID + 1) + ": Slot" + letter + ": CH" + the channel as the module type names it: intercom 4W
// channels come in pairs (n + "T" for the odd, n + "R" for the even one), single and 2W intercom
// channels are receive channels ("R").
QString lvlMeterCaption(uint8_t unitId, uint8_t slot, uint8_t ch, uint8_t moduleType);
inline const QString kLvlMeterNotSelected = QStringLiteral("CH: Not selected");

// Slot letter "A".."K" (and beyond, up to "T"); the number for anything outside the letters.
QString meterSlotLetter(int slot);

} // namespace cvm
