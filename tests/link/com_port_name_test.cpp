// Which names the Windows port turns into a device path: COM1 .. COM255 and nothing else.

#include "link/com_port_name.h"

#include <gtest/gtest.h>

namespace cvm {
namespace {

// Checks comDevicePath against a table of names. Accepted names come back in capitals behind the
// device prefix, whether or not they had it already; leading zeros, signs, spaces and other
// devices are refused.
TEST(ComPortName, OnlyComPortsBecomeDevicePaths)
{
    const struct {
        const char* name;
        const char* path; // nullptr: refused
    } cases[] = {
        {"COM1", "\\\\.\\COM1"},
        {"com3", "\\\\.\\COM3"},
        {"Com10", "\\\\.\\COM10"},
        {"COM255", "\\\\.\\COM255"},
        {"\\\\.\\COM7", "\\\\.\\COM7"},
        {"COM0", nullptr},
        {"COM256", nullptr},
        {"COM01", nullptr},
        {"COM", nullptr},
        {"COM1:", nullptr},
        {"COM1 ", nullptr},
        {" COM1", nullptr},
        {"COM1\\..\\x", nullptr},
        {"..\\COM1", nullptr},
        {"\\\\.\\pipe\\cvm", nullptr},
        {"\\\\.\\C:", nullptr},
        {"\\\\?\\COM1", nullptr},
        {"C:\\Windows\\win.ini", nullptr},
        {"NUL", nullptr},
        {"/dev/ttyS0", nullptr},
        {"COM-1", nullptr},
        {"COM+1", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = comDevicePath(c.name);
        if (c.path) {
            ASSERT_TRUE(path.has_value());
            EXPECT_EQ(*path, c.path);
        } else {
            // The message is built only on failure, when path does hold a value.
            EXPECT_FALSE(path.has_value()) << *path;
        }
    }
    // The length of 6 keeps the null byte and the x in the view; read as a C string it would be
    // plain COM1 and pass.
    EXPECT_FALSE(comDevicePath(std::string_view("COM1\0x", 6)).has_value());
}

} // namespace
} // namespace cvm
