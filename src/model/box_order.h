#pragma once
// The display order of the boxes on a unit's communication interfaces, as it is remembered between runs:
// one value per box ID, (communication slot x 16) + display position 0..3, 255 = none.

#include <array>
#include <cstdint>

namespace cvm {

class VxbUnit;
struct Module;

inline constexpr int kBoxOrderIds = 16;
inline constexpr uint8_t kNoBoxOrder = 255;
using BoxOrder = std::array<uint8_t, kBoxOrderIds>;

// The box positions (0..3) of a communication interface in the order they are shown: the interface's
// own order where it holds one, then the other occupied positions in ascending order. 255 pads the end.
std::array<uint8_t, 4> shownBoxPositions(const Module& commIf);

// The remembered value of every box of the unit, from the order in which its interfaces show them.
BoxOrder boxOrderOf(const VxbUnit& unit);

// Puts a remembered order back on the unit's interfaces: an interface takes it only when the remembered
// boxes on its slot are exactly the boxes it holds; otherwise its order is left as it is.
void RestoreBoxOdr(VxbUnit& unit, const BoxOrder& remembered);

} // namespace cvm
