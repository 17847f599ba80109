#pragma once
// Response frames written out by hand for the decoder tests. The rest of the 120-byte buffer is
// filled with 0xEE, standing for the stale bytes of an earlier answer that a decoder must not read.

#include "link/frame.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>

namespace cvm::test {

inline constexpr uint8_t kStale = 0xEE;

// `frame` is DBC, code and data; the checksum is appended.
inline ResponseBuffer response(std::initializer_list<uint8_t> frame)
{
    if (frame.size() < 1 || size_t(*frame.begin()) + 2 != frame.size())
        ADD_FAILURE() << "hand-written frame: DBC does not match its data bytes";
    ResponseBuffer b;
    b.fill(kStale);
    size_t i = 0;
    unsigned sum = 0;
    for (uint8_t v : frame) {
        b[i++] = v;
        sum += v;
    }
    b[i] = static_cast<uint8_t>(sum);
    return b;
}

// A frame of `dbc` data bytes, all zero except the ones given (index -> value).
inline ResponseBuffer response(uint8_t dbc, uint8_t code, const std::map<size_t, uint8_t>& bytes)
{
    ResponseBuffer b;
    b.fill(kStale);
    b[0] = dbc;
    b[1] = code;
    for (size_t i = 2; i < size_t(dbc) + 2 && i < b.size(); ++i)
        b[i] = 0;
    for (const auto& [i, v] : bytes)
        b[i] = v;
    return b;
}

} // namespace cvm::test
