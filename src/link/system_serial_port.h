#pragma once
// The real serial port of the system the console runs on.

#include "link/serial_port.h"

#include <memory>

namespace cvm {

std::unique_ptr<SerialPort> makeSystemSerialPort();

} // namespace cvm
