#pragma once
// COM port names on Windows. Only "COMn" (n = 1..255, any letter case, optionally already written as
// "\\.\COMn") is ever turned into a device path, so that a name from the command line or a setting can
// never open a file, a pipe or another device. Free of Qt and of Windows headers, so it is tested everywhere.

#include <optional>
#include <string>
#include <string_view>

namespace cvm {

// "\\.\COMn" for a valid COM port name, nothing for anything else.
std::optional<std::string> comDevicePath(std::string_view name);

} // namespace cvm
