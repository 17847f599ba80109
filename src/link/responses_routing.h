#pragma once
// Decoders of the routing-number read (response 0xAD), one per request form. Numbers are passed on
// as the unit sent them (16-bit, 0 = none); checking them against 1..256 is the routing list's job.

#include "link/responses_common.h"

#include <array>
#include <cstdint>
#include <span>

namespace cvm {

// (unit, slot) form, ordinary modules: channel c's number in bytes 4 + 3c, 5 + 3c, then one group
// byte per input channel.
inline constexpr int kMaxOrdinaryRoutingChannels = 32;
struct ModuleRoutingNumbers {
    uint8_t channels = 0;
    uint8_t groupInputs = 0;
    std::array<uint16_t, kMaxOrdinaryRoutingChannels> numbers{};
    std::array<uint8_t, kMaxOrdinaryRoutingChannels> groups{};
};
// Inputs carrying group bytes for a module of direction class `ioClass` with `chnum` channels:
// all for class 1, half for class 3, none otherwise (outputs, intercom, GPI, none).
int routingGroupInputs(int ioClass, int chnum);
// `channels` and `groupInputs` are limited to 32 and to `channels`; Malformed when the frame is shorter.
int decodeModuleRoutingNumbers(std::span<const uint8_t> response, int channels, int groupInputs,
                               ModuleRoutingNumbers& out);

// (unit, 12 + v) form, a virtual slot: entry c belongs to the box channel whose `vch` is c.
struct VirtualSlotRoutingNumbers {
    std::array<uint16_t, 8> numbers{};
    std::array<uint8_t, 8> groups{};
};
int decodeVirtualSlotRoutingNumbers(std::span<const uint8_t> response, VirtualSlotRoutingNumbers& out);

// (unit, slot, port) form, intercom modules and box intercom channels.
struct IntercomPortRoutingNumbers {
    uint16_t own = 0; // the port's own number (its talk source)
    uint8_t group = 0;
    std::array<uint16_t, 8> listen{}; // listen input k (1..8) at index k - 1
};
int decodeIntercomPortRoutingNumbers(std::span<const uint8_t> response, IntercomPortRoutingNumbers& out);

// (unit, slot, block) form, MADI: block b covers channels 8b .. 8b + 7; group bytes only for the
// input half (`inputBlock`, b < 8).
struct MadiRoutingBlock {
    std::array<uint16_t, 8> numbers{};
    bool hasGroups = false;
    std::array<uint8_t, 8> groups{};
};
int decodeMadiRoutingBlock(std::span<const uint8_t> response, bool inputBlock, MadiRoutingBlock& out);

// (unit, slot, block) form, GPI modules: one byte per channel, channel 21b + i at byte 5 + i.
inline constexpr int kGpiChannelsPerBlock = 21;
struct GpiRoutingBlock {
    uint8_t count = 0;
    std::array<uint8_t, kGpiChannelsPerBlock> numbers{}; // 255 = the unit reports a faulty output
};
// `count` is the number of channels the block covers (at most 21).
int decodeGpiRoutingBlock(std::span<const uint8_t> response, int count, GpiRoutingBlock& out);

// (unit, 100 + box ID, 0xAA) form: the four GPI numbers of a commentary box.
struct CommentaryGpiNumbers {
    std::array<uint8_t, 4> numbers{};
};
int decodeCommentaryGpiNumbers(std::span<const uint8_t> response, CommentaryGpiNumbers& out);

} // namespace cvm
