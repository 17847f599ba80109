#pragma once
// The unit's side of an in-memory link (MemoryPortPair): what a simulated system attaches to.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace cvm {

class DeviceEnd {
public:
    using Receiver = std::function<void(const uint8_t* data, size_t n)>;
    virtual ~DeviceEnd() = default;
    // Bytes from the unit to the console; they arrive at the console side's data-received handler.
    virtual void send(const uint8_t* data, size_t n) = 0;
    // Bytes the console wrote are handed to `r` on the console's writing thread, in write order.
    // The receiver must return quickly (queue the bytes, do the work elsewhere).
    virtual void setReceiver(Receiver r) = 0;
    // Whether the console side has the port open.
    virtual bool consoleOpen() const = 0;
};

} // namespace cvm
