/*
 * Turns slot-status frames into channel parameters. For an ordinary module, the type in byte 4
 * selects both the minimum frame length and the fields that are filled, so lastByteOfLayout and
 * the switch in decodeSlotStatus must be changed together. The box decoders instead rely on the
 * caller knowing which box it asked about. In all three decoders the output is reset only after
 * the checks pass, so a failure leaves it as it was.
 */
#include "link/responses_slot.h"

#include <algorithm>

namespace cvm {

namespace {

// Last byte index the layout of `type` needs, given the channel count.
size_t lastByteOfLayout(uint8_t type, size_t channels)
{
    switch (type) {
    case 1: // Mic In
        // Gains start at byte 9, so 16 channels need byte 24; the three flag bytes before them are
        // needed even without channels.
        return channels > 0 ? 8 + channels : 8;
    case 4: // AES3 In
    case 7: // AES3 Bid
        return 7;
    case 6:  // Intcm Sngl
    case 12: // Intcm 2W
        return 8 + 17;
    case 13: // Intcm 4W
        return 5 + 17;
    case kModuleTypeCommIf:
        return 18;
    case 23: // MADI
        return 8;
    case 24: // GPI
        // Eight direction bits share a byte: 8 channels end at byte 5, while 9 need byte 6.
        return channels > 0 ? 5 + (channels - 1) / 8 : 4;
    default:
        return 4;
    }
}

} // namespace

int decodeSlotStatus(std::span<const uint8_t> response, int expectedType, int channels, SlotStatus& out)
{
    const ResponseView r(response);
    if (!r.holds(4))
        return kRespMalformed;
    const uint8_t rawType = r.at(4);
    const uint8_t type = normaliseModuleType(rawType);
    // The comparison uses the normalised type, so an unknown code matches an expected 0. It comes
    // before the layout check, so a changed module is reported as refused even if the frame is too
    // short for its new type.
    if (expectedType != kAnyModuleType && int(type) != expectedType)
        return kRespRefused;
    size_t n = size_t(std::clamp(channels, 0, kMaxModuleChannels));
    // The gain array holds 16 entries; limiting n here keeps both the length check and the copy
    // loop within it.
    if (type == 1)
        n = std::min<size_t>(n, SlotStatus{}.gain.size());
    if (!r.holds(lastByteOfLayout(type, n)))
        return kRespMalformed;

    out = SlotStatus{};
    out.rawType = rawType;
    out.type = type;
    switch (type) {
    case 1:
        out.phantom = r.at(6);
        out.limiter = r.at(7);
        out.pad = r.at(8);
        out.gainCount = static_cast<uint8_t>(n);
        for (size_t c = 0; c < n; ++c)
            out.gain[c] = r.at(9 + c);
        break;
    case 4:
    case 7:
        out.src = r.at(5);
        out.errors = r.at(6);
        out.emphasis = r.at(7);
        break;
    case 6:
    case 12:
        out.twoWireType = r.at(5);
        out.linePower = r.at(6);
        out.termination = r.at(7);
        for (size_t i = 0; i < out.intcmGain.size(); ++i)
            out.intcmGain[i] = r.at(8 + i);
        break;
    case 13:
        for (size_t i = 0; i < out.intcmGain.size(); ++i)
            out.intcmGain[i] = r.at(5 + i);
        break;
    case kModuleTypeCommIf:
        out.boxType = r.at(5);
        for (size_t p = 0; p < out.boxIds.size(); ++p)
            out.boxIds[p] = r.at(6 + p);
        for (size_t v = 0; v < out.virtualSlots.size(); ++v)
            out.virtualSlots[v] = r.at(10 + v);
        break;
    case 23:
        out.legacy = (r.at(8) & 0x20) != 0;
        out.optical = (r.at(8) & 0x10) != 0;
        out.madiSrc = (r.at(8) & 0x01) != 0;
        break;
    case 24:
        out.gpiChannels = static_cast<uint8_t>(n);
        // Bit c counts from byte 5, so channel 9 is bit 1 of byte 6.
        for (size_t c = 0; c < n; ++c)
            out.gpiOutput[c] = r.bit(5, c) ? 1 : 0;
        break;
    default:
        break;
    }
    return kRespOk;
}

int decodeBoxMicStatus(std::span<const uint8_t> response, uint8_t boxType, bool secondBox, int inputs,
                       BoxMicStatus& out)
{
    const ResponseView r(response);
    size_t n = 0;
    size_t firstGain = 9;
    int shift = 0;
    uint8_t mask = 0xFF;
    switch (boxType) {
    // These boxes have one microphone whatever inputs says, and keep the full mask, so their flag
    // bytes pass through unshifted.
    case 1:
    case 2:
        n = 1;
        break;
    case 4:
        n = size_t(std::clamp(inputs, 0, 4));
        mask = 0x0F;
        // For example, a phantom byte of 0x52 gives 5 for the second box and 2 for the first; the
        // second box's gains start at byte 13 instead of 9.
        if (secondBox) {
            shift = 4;
            firstGain += 4;
        }
        break;
    case 8:
        n = size_t(std::clamp(inputs, 0, 8));
        break;
    default:
        return kRespMalformed;
    }
    // The three flag bytes are required even with no inputs; the n > 0 test also keeps n - 1 from
    // wrapping round.
    if (!r.holds(8) || (n > 0 && !r.holds(firstGain + n - 1)))
        return kRespMalformed;
    out = BoxMicStatus{};
    out.inputs = static_cast<uint8_t>(n);
    out.rawPhantom = r.at(6);
    out.rawLimiter = r.at(7);
    out.rawPad = r.at(8);
    out.phantom = static_cast<uint8_t>((r.at(6) >> shift) & mask);
    out.limiter = static_cast<uint8_t>((r.at(7) >> shift) & mask);
    out.pad = static_cast<uint8_t>((r.at(8) >> shift) & mask);
    for (size_t i = 0; i < n; ++i)
        out.gain[i] = r.at(firstGain + i);
    return kRespOk;
}

int decodeBoxIntercomStatus(std::span<const uint8_t> response, BoxIntercomStatus& out)
{
    const ResponseView r(response);
    if (!r.holds(22))
        return kRespMalformed;
    out = BoxIntercomStatus{};
    size_t k = 0;
    for (size_t j = 0; j < 18; ++j) {
        // Skipping two of the 18 entries leaves exactly 16, so k stays inside gain. Byte 6 becomes
        // gain[0] and byte 15 becomes gain[8].
        if (j == 0 || j == 9)
            continue;
        out.gain[k++] = r.at(5 + j);
    }
    return kRespOk;
}

} // namespace cvm
