#pragma once
// Decoders of the slot status (response 0xA3): the channel parameters of one module, chosen by the
// module type in byte 4, and the two box layouts returned for a virtual slot.

#include "link/responses.h"

#include <array>
#include <cstdint>
#include <span>

namespace cvm {

inline constexpr int kAnyModuleType = -1;

struct SlotStatus {
    uint8_t rawType = 0; // byte 4 as sent
    uint8_t type = 0;    // normalised: unknown codes are 0
    // Mic In (1): bit n = channel n.
    uint8_t phantom = 0;
    uint8_t limiter = 0;
    uint8_t pad = 0;
    uint8_t gainCount = 0;
    std::array<uint8_t, 16> gain{};
    // AES3 In (4), AES3 Bid (7): one bit per channel pair.
    uint8_t src = 0;
    uint8_t errors = 0;
    uint8_t emphasis = 0;
    // Intcm Sngl (6), Intcm 2W (12): byte 5..7; all intercom types: 2 ports x 9 cross-point codes
    // (index p * 9 + k). For the single/2-wire types entries p * 9 are the bytes the unit sends there.
    uint8_t twoWireType = 0;
    uint8_t linePower = 0;
    uint8_t termination = 0;
    std::array<uint8_t, 18> intcmGain{};
    // Communication interface (22).
    uint8_t boxType = 0;
    std::array<uint8_t, 4> boxIds{}; // 255 = empty position
    std::array<uint8_t, 9> virtualSlots{};
    // MADI (23).
    bool legacy = false;
    bool optical = false;
    bool madiSrc = false;
    // GPI (24): 1 = the channel is an output.
    uint8_t gpiChannels = 0;
    std::array<uint8_t, kMaxModuleChannels> gpiOutput{};
};

// `expectedType` is the module type the model holds for the slot (kAnyModuleType to accept any);
// a different reported type gives AnswerRefused, since the system has changed under the console. `channels`
// is the module's channel count: the number of gain codes (Mic In) or direction bits (GPI) to
// read. Malformed when the frame is too short for the reported type's layout.
int decodeSlotStatus(std::span<const uint8_t> response, int expectedType, int channels, SlotStatus& out);

// Box microphones, read through the box's virtual slot.
struct BoxMicStatus {
    uint8_t inputs = 0;
    // Bytes 6, 7, 8 as sent.
    uint8_t rawPhantom = 0;
    uint8_t rawLimiter = 0;
    uint8_t rawPad = 0;
    // The box's own bits. Audio boxes: bit i = input i (for the second audio 4-in/4-out box of an
    // interface the unit sends them in the high nibble; they are shifted down here). Commentary and
    // remote boxes: the bytes as sent, the microphone's bit being the one its `vch` names.
    uint8_t phantom = 0;
    uint8_t limiter = 0;
    uint8_t pad = 0;
    std::array<uint8_t, 8> gain{};
};
// `boxType` 1 or 2 (one microphone, gain in byte 9), 4 (`inputs` up to 4; `secondBox` for a box at
// a position other than 0, whose bits are in the high nibble and gains 4 bytes further) or 8
// (`inputs` up to 8). Malformed for other box types or a frame too short.
int decodeBoxMicStatus(std::span<const uint8_t> response, uint8_t boxType, bool secondBox, int inputs,
                       BoxMicStatus& out);

// Box intercom group (commentary and remote boxes): 16 cross-point codes from bytes 5..22,
// skipping the unused entries 0 and 9.
struct BoxIntercomStatus {
    std::array<uint8_t, 16> gain{};
};
int decodeBoxIntercomStatus(std::span<const uint8_t> response, BoxIntercomStatus& out);

} // namespace cvm
