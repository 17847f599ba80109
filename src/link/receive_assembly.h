#pragma once
// The pure part of receive assembly: where the last whole frame lies in the bytes received so far.
// Frames may arrive back to back (an echoed request followed by the answer); the last one counts.

#include "link/frame.h"

#include <cstddef>
#include <cstdint>

namespace cvm {

struct FrameScan {
    enum Status {
        Complete,   // the bytes end exactly with a whole frame starting at `start`
        Incomplete, // the last frame needs more bytes, and they still fit in the buffer
        Overflow,   // the last frame would end past the 120-byte buffer: it can never complete
    };
    Status status = Incomplete;
    size_t start = 0;  // first byte of the last frame
    size_t length = 0; // its length (DBC + 3) when Complete
};

// `len` bytes at `buf` (len <= kMaxResponseBytes). No byte at or past `len` is ever read.
FrameScan scanFrames(const uint8_t* buf, size_t len);

} // namespace cvm
