/*
 * Picks the port class at compile time, by _WIN32, so callers hold just a SerialPort and need no
 * platform header themselves.
 */
#include "link/system_serial_port.h"

#ifdef _WIN32
#include "link/win32_serial_port.h"
#else
#include "link/posix_serial_port.h"
#endif

namespace cvm {

std::unique_ptr<SerialPort> makeSystemSerialPort()
{
#ifdef _WIN32
    return std::make_unique<Win32SerialPort>();
#else
    return std::make_unique<PosixSerialPort>();
#endif
}

} // namespace cvm
