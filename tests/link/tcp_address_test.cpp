/*
 * Runs port names through parseTcpAddress and compares the host and port it yields, or checks that
 * a refusal comes with an error text. The table covers the accepted spellings and the ways a name
 * can fail. After it, one address is turned back into text and isTcpPortName is tried on both
 * kinds of name.
 */
#include "link/tcp_address.h"

#include <gtest/gtest.h>

namespace {

TEST(TcpAddress, NamesOfSerialDeviceServers)
{
    struct Case {
        const char* name;
        bool ok;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"tcp://127.0.0.1:4001", true, "127.0.0.1", 4001},
        {"TCP://rack-3.studio.example:950", true, "rack-3.studio.example", 950},
        {"tcp://[fe80::1%eth0]:4001", true, "fe80::1%eth0", 4001},
        {"tcp://host:4001/", true, "host", 4001},
        {"tcp://host", false, "", 0},   // no port
        {"tcp://:4001", false, "", 0},  // no host
        {"tcp://host:0", false, "", 0}, // port out of range
        {"tcp://host:70000", false, "", 0},
        {"tcp://host:40x1", false, "", 0},
        {"tcp://a b:4001", false, "", 0},    // not a name
        {"tcp://h/../x:4001", false, "", 0}, // a path is no host
        {"tcp://[::1:4001", false, "", 0},   // unclosed bracket
        {"/dev/ttyUSB0", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto a = cvm::parseTcpAddress(QString::fromLatin1(c.name), &error);
        ASSERT_EQ(a.has_value(), c.ok) << error.toStdString();
        // A refused name yields no address, so the loop moves on before a is dereferenced.
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_EQ(a->host, QString::fromLatin1(c.host));
        EXPECT_EQ(a->port, c.port);
    }
    // The host is stored without its brackets, so toString has to add them again for an IPv6
    // address.
    EXPECT_EQ(cvm::parseTcpAddress(QStringLiteral("tcp://[::1]:23"))->toString(), QStringLiteral("tcp://[::1]:23"));
    EXPECT_TRUE(cvm::isTcpPortName(QStringLiteral("tcp://x:1")));
    EXPECT_FALSE(cvm::isTcpPortName(QStringLiteral("/dev/tcp")));
}

} // namespace
