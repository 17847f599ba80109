#pragma once
// Two ends of an in-memory serial link: the console side is a SerialPort for the engine, the device side
// is where a simulated system attaches (--demo and the end-to-end tests without a pseudo-terminal).
// Bytes the device sends reach the console's data-received handler on the console side's own port
// thread; bytes the console writes are handed to the device receiver on the writing thread, in order.

#include "link/device_end.h"
#include "link/serial_port.h"

#include <memory>

namespace cvm {

class MemoryPortPair {
public:
    MemoryPortPair();
    ~MemoryPortPair();
    MemoryPortPair(const MemoryPortPair&) = delete;
    MemoryPortPair& operator=(const MemoryPortPair&) = delete;

    SerialPort& consoleSide();
    DeviceEnd& deviceSide();

private:
    class ConsoleSide;
    class DeviceSide;
    std::unique_ptr<ConsoleSide> console_;
    std::unique_ptr<DeviceSide> device_;
};

} // namespace cvm
