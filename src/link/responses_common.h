#pragma once
// Bounded access to one response frame, shared by every decoder: a decoder may read byte i only
// when the frame holds it (i <= DBC + 1, inside the bytes given and inside the 120-byte buffer).

#include "base/link_result.h"
#include "link/frame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace cvm {

// Result codes of the decoders (the link's codes: 1 success, Malformed, -10 mismatch / none; AnswerRefused
// when the answer is well formed but contradicts what the console asked about).
inline constexpr int kRespOk = 1;
inline constexpr int kRespMalformed = int(LinkResult::Malformed);
inline constexpr int kRespRefused = int(LinkResult::AnswerRefused);
inline constexpr int kRespMismatch = -10;
inline constexpr int kRespBadSlotCount = -100;

class ResponseView {
public:
    explicit ResponseView(std::span<const uint8_t> bytes) : bytes_(bytes.data()), end_(0)
    {
        const size_t avail = std::min(bytes.size(), kMaxResponseBytes);
        if (avail == 0)
            return;
        // Data bytes end before the checksum at DBC + 2.
        end_ = std::min(avail, size_t(bytes[0]) + 2);
    }

    uint8_t dbc() const { return end_ > 0 ? bytes_[0] : 0; }
    // Whether byte `index` is part of the frame (DBC, code or data).
    bool holds(size_t index) const { return index < end_; }
    // Byte `index`, or 0 when the frame does not hold it.
    uint8_t at(size_t index) const { return holds(index) ? bytes_[index] : 0; }
    uint16_t be16(size_t index) const { return static_cast<uint16_t>(at(index) << 8 | at(index + 1)); }
    uint16_t le16(size_t index) const { return static_cast<uint16_t>(at(index + 1) << 8 | at(index)); }
    // Bit `bit` of the bitmap starting at `first` (bit n in byte first + n / 8, bit n mod 8).
    bool bit(size_t first, size_t bit) const { return (at(first + bit / 8) >> (bit % 8)) & 1; }

private:
    const uint8_t* bytes_;
    size_t end_;
};

} // namespace cvm
