/*
 * Decodes routing-number frames into plain structs. Each decoder wraps the frame in a
 * ResponseView, tests the highest byte its layout needs, and only then resets and fills the
 * output. That single test covers the lower bytes too, so a frame that is too short is rejected
 * with the caller's struct unchanged.
 */
#include "link/responses_routing.h"

#include <algorithm>

namespace cvm {

int routingGroupInputs(int ioClass, int chnum)
{
    if (chnum <= 0)
        return 0;
    if (ioClass == 1)
        return chnum;
    // Integer division rounds down, so an odd count such as 5 gives 2 inputs.
    if (ioClass == 3)
        return chnum / 2;
    return 0;
}

int decodeModuleRoutingNumbers(std::span<const uint8_t> response, int channels, int groupInputs,
                               ModuleRoutingNumbers& out)
{
    const ResponseView r(response);
    const size_t n = size_t(std::clamp(channels, 0, kMaxOrdinaryRoutingChannels));
    const size_t g = size_t(std::clamp(groupInputs, 0, int(n)));
    // Last byte: the last group byte, or the low byte of the last number.
    const size_t last = g > 0 ? 4 + 3 * n + g - 1 : (n > 0 ? 5 + 3 * (n - 1) : 1);
    // With 4 channels and 2 group inputs, the numbers fill bytes 4 to 15 and the groups bytes 16
    // and 17, so last is 17. Without groups it is 14, because the byte after the last number is
    // not needed. With no channels the code byte is enough.
    if (!r.holds(last))
        return kRespMalformed;
    out = ModuleRoutingNumbers{};
    out.channels = static_cast<uint8_t>(n);
    out.groupInputs = static_cast<uint8_t>(g);
    for (size_t c = 0; c < n; ++c)
        out.numbers[c] = r.be16(4 + 3 * c);
    for (size_t i = 0; i < g; ++i)
        out.groups[i] = r.at(4 + 3 * n + i);
    return kRespOk;
}

int decodeVirtualSlotRoutingNumbers(std::span<const uint8_t> response, VirtualSlotRoutingNumbers& out)
{
    const ResponseView r(response);
    // Eight three-byte entries from byte 4 end at byte 27, so the eight group bytes are 28 to 35.
    if (!r.holds(28 + 7))
        return kRespMalformed;
    out = VirtualSlotRoutingNumbers{};
    for (size_t c = 0; c < 8; ++c) {
        out.numbers[c] = r.be16(4 + 3 * c);
        out.groups[c] = r.at(28 + c);
    }
    return kRespOk;
}

int decodeIntercomPortRoutingNumbers(std::span<const uint8_t> response, IntercomPortRoutingNumbers& out)
{
    const ResponseView r(response);
    // Listen input 8 is read from bytes 23 and 24, the highest ones used here.
    if (!r.holds(8 + 2 * 8))
        return kRespMalformed;
    out = IntercomPortRoutingNumbers{};
    out.own = r.be16(5);
    out.group = r.at(8);
    for (size_t k = 1; k <= 8; ++k)
        out.listen[k - 1] = r.be16(7 + 2 * k);
    return kRespOk;
}

int decodeMadiRoutingBlock(std::span<const uint8_t> response, bool inputBlock, MadiRoutingBlock& out)
{
    const ResponseView r(response);
    // An output block may end with the low byte of its eighth number, byte 26; an input block must
    // reach its last group byte, 35.
    if (!r.holds(inputBlock ? 28 + 7 : 5 + 3 * 7))
        return kRespMalformed;
    out = MadiRoutingBlock{};
    out.hasGroups = inputBlock;
    for (size_t i = 0; i < 8; ++i) {
        out.numbers[i] = r.be16(4 + 3 * i);
        if (inputBlock)
            out.groups[i] = r.at(28 + i);
    }
    return kRespOk;
}

int decodeGpiRoutingBlock(std::span<const uint8_t> response, int count, GpiRoutingBlock& out)
{
    const ResponseView r(response);
    const size_t n = size_t(std::clamp(count, 0, kGpiChannelsPerBlock));
    // A count of 21 needs bytes up to 25; a count of 0 needs just the code byte and gives an empty
    // block.
    if (!r.holds(n > 0 ? 5 + n - 1 : 1))
        return kRespMalformed;
    out = GpiRoutingBlock{};
    out.count = static_cast<uint8_t>(n);
    for (size_t i = 0; i < n; ++i)
        out.numbers[i] = r.at(5 + i);
    return kRespOk;
}

int decodeCommentaryGpiNumbers(std::span<const uint8_t> response, CommentaryGpiNumbers& out)
{
    const ResponseView r(response);
    if (!r.holds(8))
        return kRespMalformed;
    out = CommentaryGpiNumbers{};
    for (size_t i = 0; i < 4; ++i)
        out.numbers[i] = r.at(5 + i);
    return kRespOk;
}

} // namespace cvm
