#pragma once
// The link frame: DBC, code, DBC data bytes, checksum (low 8 bits of the sum of every byte before it,
// the DBC byte included). Requests and responses share the layout; a response fits in 120 bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cvm {

inline constexpr size_t kMaxResponseBytes = 120;
using Frame = std::vector<uint8_t>;
using ResponseBuffer = std::array<uint8_t, kMaxResponseBytes>;

// Sum of bytes 0 .. DBC+1, modulo 256. `frame` must hold at least DBC + 2 bytes.
inline uint8_t frameChecksum(const uint8_t* frame, size_t dbc)
{
    unsigned sum = 0;
    for (size_t i = 0; i < dbc + 2; ++i)
        sum += frame[i];
    return static_cast<uint8_t>(sum & 0xFF);
}

// A request frame: DBC, code, data, checksum byte 0 (the engine fills it in before sending).
inline Frame makeFrame(uint8_t code, std::initializer_list<uint8_t> data = {})
{
    Frame f;
    f.reserve(data.size() + 3);
    f.push_back(static_cast<uint8_t>(data.size()));
    f.push_back(code);
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(0);
    return f;
}

// Writes the checksum into the last byte; false when the frame is shorter than its DBC says.
inline bool sealFrame(Frame& f)
{
    if (f.size() < 3 || f.size() != size_t(f[0]) + 3)
        return false;
    f[f.size() - 1] = frameChecksum(f.data(), f[0]);
    return true;
}

} // namespace cvm
