/*
 * Finds the last frame in the received bytes by hopping from one length byte to the next.
 */
#include "link/receive_assembly.h"

namespace cvm {

FrameScan scanFrames(const uint8_t* buf, size_t len)
{
    FrameScan scan;
    if (buf == nullptr || len == 0)
        return scan;
    size_t start = 0;
    for (;;) {
        const size_t end = start + size_t(buf[start]) + 3;
        // Tested before the incomplete case, so a frame that cannot fit is reported at once
        // instead of being waited for.
        if (end > kMaxResponseBytes) {
            scan.status = FrameScan::Overflow;
            scan.start = start;
            return scan;
        }
        if (end == len) {
            scan.status = FrameScan::Complete;
            scan.start = start;
            scan.length = end - start;
            return scan;
        }
        if (end > len) {
            scan.status = FrameScan::Incomplete;
            scan.start = start;
            return scan;
        }
        start = end; // another frame follows; start < len, so buf[start] is a received byte
    }
}

} // namespace cvm
