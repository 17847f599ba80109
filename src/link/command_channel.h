#pragma once
// What the command builders need from the transaction engine: one call that sends a frame with retries
// and the last response. The engine implements it; unit tests of the catalogue use a recording fake.

#include "link/frame.h"

namespace cvm {

class CommandChannel {
public:
    virtual ~CommandChannel() = default;
    // Sends `frame` (checksum byte still 0) with `retry` attempts; 1 = success, else a negative code.
    virtual int HandleSendCommand(Frame& frame, uint8_t retry) = 0;
    // The last complete response; meaningful only after HandleSendCommand returned 1.
    virtual const ResponseBuffer& rcvCmd() const = 0;
};

} // namespace cvm
