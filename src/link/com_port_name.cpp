/*
 * Accepts a COM port name and rebuilds it as a Windows device path from the parsed number, so no
 * caller text is copied into the result.
 */
#include "link/com_port_name.h"

namespace cvm {

namespace {

constexpr std::string_view kDevicePrefix = "\\\\.\\";
constexpr int kHighestComPort = 255;

// Only a is folded to upper case, so b must already be upper case.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'a' && a[i] <= 'z') ? char(a[i] - 'a' + 'A') : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> comDevicePath(std::string_view name)
{
    if (name.substr(0, kDevicePrefix.size()) == kDevicePrefix)
        name.remove_prefix(kDevicePrefix.size());
    // Leaves one to three digits, so digits is not empty and n cannot exceed 999.
    if (name.size() < 4 || name.size() > 6 || !equalsNoCase(name.substr(0, 3), "COM"))
        return std::nullopt;
    const std::string_view digits = name.substr(3);
    if (digits.front() == '0')
        return std::nullopt; // "COM01" names no port
    int n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    // "com12" gives 12 and passes; "COM256" is refused here.
    if (n < 1 || n > kHighestComPort)
        return std::nullopt;
    return std::string(kDevicePrefix) + "COM" + std::to_string(n);
}

} // namespace cvm
