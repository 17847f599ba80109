#pragma once
// The pure parts of the level display: the level table behind the LED thresholds, the LED colour of a
// peak code, the images of the 20-dot meter for a meter value and the meter's channel caption.

#include "monitor/meter_hooks.h"

#include <QString>
#include <array>
#include <cstdint>

namespace cvm {

inline constexpr int kLvlTblSize = 62;
using LevelTable = std::array<int32_t, kLvlTblSize>;

// Entry 0 is full scale (32768); entry k is (k - 0.8) dB below it, rounded down.
const LevelTable& LvlTbl();
LevelTable makeLvlTbl();

// LED colour letter of a peak code: "w" white, "r" red, "g" green, "y" yellow, "b" blue (a GPI channel
// that is on); white for anything else.
QString SetLevelLedColor(int code);

inline const QString kLvlImgWhite = QStringLiteral("optwLvl.gif");
inline const QString kLvlImgGreen = QStringLiteral("optgLvl.gif");
inline const QString kLvlImgYellow = QStringLiteral("optyLvl.gif");
inline const QString kLvlImgRed = QStringLiteral("optrLvl.gif");

// Image i is lit when i < value: green below 7, yellow from 7 to 18, red for the last. Values above 20
// light the whole meter.
LvlMeterImages lvlMeterImages(int value);
LvlMeterImages lvlMeterImagesOff();

// "Unit" + (ID + 1) + ": Slot" + letter + ": CH" + the channel as the module type names it: intercom 4W
// channels come in pairs (n + "T" for the odd, n + "R" for the even one), single and 2W intercom
// channels are receive channels ("R").
QString lvlMeterCaption(uint8_t unitId, uint8_t slot, uint8_t ch, uint8_t moduleType);
inline const QString kLvlMeterNotSelected = QStringLiteral("CH: Not selected");

// Slot letter "A".."K" (and beyond, up to "T"); the number for anything outside the letters.
QString meterSlotLetter(int slot);

} // namespace cvm
