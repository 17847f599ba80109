#pragma once
// The routing list window shows each module's or box's channels as rows; these map a row number
// ("order") to a channel, a sub-channel and a routing direction. A row beyond the module's or box's
// channels maps to no routing, so a caller never gets a channel outside the model's arrays.

#include <cstdint>

namespace cvm {

struct Module;
struct CcsBox;

namespace RowDir {
inline constexpr int None = 0;
inline constexpr int Input = 1;  // a source
inline constexpr int Output = 2; // a destination
} // namespace RowDir

// `fs96`: the system runs at 96 kHz (only half of a MADI module's channels exist).
int ChkInOutMod(const Module& mod, bool fs96, int order, int& ch, int& sub);
int ChkInOutBox(const CcsBox& box, int order, int& ch, int& sub);

} // namespace cvm
