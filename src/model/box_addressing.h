#pragma once
// Virtual addressing of box channels. A communication interface reports the type of its boxes, the box
// ID at each of its four positions and nine virtual slots of its unit; from these (and the channel-count
// byte of each position) every box learns the virtual slot and channel of each of its channels.

#include <array>
#include <cstdint>

namespace cvm {

class VxbUnit;

using BoxIdArray = std::array<uint8_t, 4>;
using VirtualSlotArray = std::array<uint8_t, 9>;
using BoxChCountArray = std::array<uint8_t, 4>;

// Appends, in position order, a box of `boxType` for every position whose ID is not 255 (comm_slt =
// slot, bcch = position) and sets vslt/vch of commentary, remote and audio 4-in/4-out boxes. Positions
// with an ID outside 0..15, and boxes beyond the unit's 16, are skipped. Returns the boxes added.
int AddCommIfBoxes(VxbUnit& unit, uint8_t slot, uint8_t boxType, const BoxIdArray& boxIds,
                   const VirtualSlotArray& vslots);

// Gives every box on the interface in `slot` the channel-count byte of its position and sets vslt/vch of
// the audio 8-channel boxes (which need the counts to tell the 8-in box from the 8-out box).
void ApplyBoxChNums(VxbUnit& unit, uint8_t slot, const VirtualSlotArray& vslots, const BoxChCountArray& counts);

// Both steps at once.
int AttachCommIfBoxes(VxbUnit& unit, uint8_t slot, uint8_t boxType, const BoxIdArray& boxIds,
                      const VirtualSlotArray& vslots, const BoxChCountArray& counts);

} // namespace cvm
