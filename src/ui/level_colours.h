#pragma once
// The colours of the level LEDs and of the chosen channel's meter. The units report coarse peak codes and
// the meter's value; which colour each one is drawn in is decided here, not in the core.

#include <QColor>
#include <cstdint>

namespace cvm::ui {

enum class LedColour : uint8_t { White, Red, Green, Yellow, Blue };

// Peak code of a channel: 0 white (no signal), 1 red, 2 green, 3 yellow, 4 blue (a GPI channel that is
// on); anything else white.
LedColour ledColourOfPeak(int code);

// The chosen channel's meter has 20 dots; dot i is lit when i < value: green below 7, yellow from 7 to 18,
// red for the last. Values above 20 light the whole meter.
inline constexpr int kMeterDots = 20;
LedColour meterDotColour(int dot, int value);

// The shade each colour is drawn in.
QColor ledColour(LedColour c);

} // namespace cvm::ui
