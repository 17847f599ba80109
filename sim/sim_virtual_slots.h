#pragma once
// Virtual addressing of box channels. A communication interface reports nine virtual-slot entries; each box
// channel is reached on the link as (virtual slot + 12, virtual channel). The unit hands out its 32 virtual
// slots to the entries its boxes use, interface by interface.

#include "sim/topology.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace sim {

inline constexpr int kBoxChannelSlots = 10; // box channel index 0..9 (mics/audio first, then intercom)

struct VirtualAddress {
    uint8_t vslot = kNoValue; // 0..31
    uint8_t vch = kNoValue;   // channel within the virtual slot
    bool valid() const { return vslot != kNoValue; }
};

// What sits at one channel of a virtual slot.
struct VirtualChannel {
    int box = -1;     // index into SimUnit::boxes, -1 none
    int channel = -1; // box channel index
};

struct UnitVirtualMap {
    // Per slot: the nine entries the interface reports (255 = unused).
    std::array<std::array<uint8_t, kInterfaceVirtualSlots>, kMaxSlots> entries{};
    // Per box (same index as SimUnit::boxes): the address of each box channel.
    std::vector<std::array<VirtualAddress, kBoxChannelSlots>> boxChannels;
    // Per virtual slot: what sits at channels 0..7, and whether it carries intercom channels.
    std::array<std::array<VirtualChannel, 8>, kUnitVirtualSlots> channels{};
    std::array<bool, kUnitVirtualSlots> intercom{};
    std::array<bool, kUnitVirtualSlots> used{};
};

// The interface entry index and virtual channel of each channel of a box, by its type and position
// (255 where the channel does not exist). `order` is the box's rank among the boxes of its interface.
std::array<std::pair<uint8_t, uint8_t>, kBoxChannelSlots> boxChannelEntries(const SimBox& b, int order);

// Builds the map; false (with a message) when boxes overlap or the unit runs out of virtual slots.
bool buildVirtualMap(const SimUnit& u, UnitVirtualMap* out, QString* error);

} // namespace sim
