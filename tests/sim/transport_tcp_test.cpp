// The simulator served over TCP, and the console's TCP port talking to it over real loopback sockets.

#include "link/tcp_serial_port.h"
#include "sim/tcp_server.h"

#include "transport_stubs.h"

#include <QStringList>
#include <arpa/inet.h>
#include <condition_variable>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using simtest::Bytes;
using simtest::StubResponder;
using namespace std::chrono_literals;

// The server on its own thread, and the address a console connects to.
class TcpRun : public simtest::ServerRun<sim::TcpServer, sim::TcpOptions> {
public:
    using ServerRun::ServerRun;
    QString address() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(server.port()); }
};

// Reads what the port receives until `n` bytes came or the (generous) limit passed, as the engine's
// receive handler would.
Bytes readFrom(cvm::TcpSerialPort& port, size_t n)
{
    Bytes got;
    cvm::SystemClock& clock = cvm::SystemClock::instance();
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (got.size() < n && std::chrono::steady_clock::now() < end) {
        if (!port.waitForData(200, clock))
            continue;
        uint8_t buf[64];
        size_t k = 0;
        if (!port.read(buf, sizeof buf, k).ok())
            break;
        got.insert(got.end(), buf, buf + k);
    }
    return got;
}

TEST(TcpServer, ServesOneConnectionAtATimeToTheConsolesPort)
{
    StubResponder unit;
    TcpRun run(unit, sim::TcpOptions{});
    QString error;
    ASSERT_TRUE(run.start(&error)) << error.toStdString();
    ASSERT_TRUE(run.waitEvent(QStringLiteral("ready")));
    ASSERT_GT(run.server.port(), 0);

    cvm::TcpSerialPort port;
    ASSERT_TRUE(port.open(run.address()).ok());
    ASSERT_TRUE(run.waitEvent(QStringLiteral("client connected")));
    const Bytes request{0x00, 0x02, 0x02};
    ASSERT_TRUE(port.write(request.data(), request.size()).ok());
    EXPECT_EQ(readFrom(port, 3), (Bytes{0x00, 0x80, 0x80}));

    // The line is in use: a second connection is closed at once.
    cvm::TcpSerialPort second;
    ASSERT_TRUE(second.open(run.address()).ok()); // the server accepts, then closes
    EXPECT_FALSE(second.waitForData(3000, cvm::SystemClock::instance()));
    EXPECT_FALSE(second.write(request.data(), request.size()).ok() && second.discardInput().ok());
    second.close();

    // The first client leaves; the next one is served.
    port.close();
    ASSERT_TRUE(run.waitEvent(QStringLiteral("client gone")));
    cvm::TcpSerialPort third;
    ASSERT_TRUE(third.open(run.address()).ok());
    const Bytes text{'g', 'u', 'i', 'o', 'n', 13};
    ASSERT_TRUE(third.write(text.data(), text.size()).ok());
    EXPECT_EQ(readFrom(third, 4), (Bytes{'o', 'k', 13, 10}));
    run.stop();
    EXPECT_EQ(run.rc, 0) << run.serveError.toStdString();
}

TEST(TcpServer, APulledCableIsALostLineAndTheSameAddressServesAgain)
{
    StubResponder unit;
    sim::TcpOptions o;
    o.pullCableAfterMs = 300;
    o.reconnectAfterMs = 300;
    TcpRun run(unit, o);
    QString error;
    ASSERT_TRUE(run.start(&error)) << error.toStdString();
    ASSERT_TRUE(run.waitEvent(QStringLiteral("ready")));
    const QString address = run.address();
    cvm::TcpSerialPort port;
    ASSERT_TRUE(port.open(address).ok());
    ASSERT_TRUE(run.waitEvent(QStringLiteral("cable pulled")));

    // The far end closed: no data ever comes, and the port says so instead of waiting for ever.
    EXPECT_FALSE(port.waitForData(2000, cvm::SystemClock::instance()));
    const Bytes request{0x00, 0x02, 0x02};
    const cvm::PortResult w = port.write(request.data(), request.size());
    EXPECT_EQ(w.error, cvm::PortError::Io) << w.text.toStdString();
    EXPECT_EQ(port.discardInput().error, cvm::PortError::Io);
    port.close();

    ASSERT_TRUE(run.waitEvent(QStringLiteral("ready"), 2));
    EXPECT_EQ(run.address(), address);
    ASSERT_TRUE(port.open(address).ok());
    ASSERT_TRUE(port.write(request.data(), request.size()).ok());
    EXPECT_EQ(readFrom(port, 3), (Bytes{0x00, 0x80, 0x80}));
}

TEST(TcpServer, ConnectingWhereNobodyListensFailsAtOnce)
{
    // A port that was just free: bind, note it, close.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    cvm::TcpSerialPort port;
    const cvm::PortResult r = port.open(QStringLiteral("tcp://127.0.0.1:%1").arg(ntohs(a.sin_port)));
    EXPECT_EQ(r.error, cvm::PortError::Io);
    EXPECT_TRUE(r.text.contains(QStringLiteral("127.0.0.1"))) << r.text.toStdString();
    EXPECT_FALSE(port.isOpen());
}

TEST(TcpServer, ListenAddresses)
{
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"127.0.0.1:4001", true, "127.0.0.1", 4001},
        {":4001", true, "127.0.0.1", 4001},
        {"4001", true, "127.0.0.1", 4001},
        {"0.0.0.0:0", true, "0.0.0.0", 0},
        {"[::1]:23", true, "::1", 23},
        {"host:65536", false, "", 0},
        {"host:x", false, "", 0},
        {"[::1]23", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        sim::TcpOptions o;
        QString error;
        ASSERT_EQ(sim::parseListenAddress(QString::fromLatin1(c.text), &o, &error), c.ok);
        if (c.ok) {
            EXPECT_EQ(o.host, QString::fromLatin1(c.host));
            EXPECT_EQ(o.port, c.port);
        } else {
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

} // namespace
