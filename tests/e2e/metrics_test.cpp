// Figures for monitoring systems: the text format, `cvmctl serve --metrics` against the demo system, and a
// server that bad clients cannot hold.

#include "app/metrics.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#ifdef CVM_HAVE_METRICS_HTTP
#include "cli/metrics_server.h"
#endif

namespace {

using namespace std::chrono_literals;

// Compares the complete text, so order, spacing and number format all count: a power of -3.0, for
// instance, is written as -3.
TEST(MetricsText, ASnapshotInTheExpositionFormat)
{
    cvm::MetricsSnapshot s;
    s.up = true;
    s.units = 2;
    s.optics.push_back({1, "up", -8.5, -2.25, 39.5, true});
    // The division yields minus infinity, which is written as -Inf. The false flag at the end
    // leaves out only the temperature line of this side; both power lines stay.
    s.optics.push_back({1, "down", -1.0 / 0.0, -3.0, 250.0, false}); // no light; temperature out of range
    // Keyed by unit and code. Unit 2 is entered before unit 0, yet the text lists unit 0 first.
    s.unitErrors[{2, 7}] = 3;
    s.unitErrors[{0, 14}] = 1;
    s.linkCounters = true;
    s.exchanges = 1200;
    s.timeouts = 4;
    s.checksumErrors = 1;
    const QByteArray expected =
        "# HELP cvm_up 1 while the console polls the system steadily, else 0.\n"
        "# TYPE cvm_up gauge\n"
        "cvm_up 1\n"
        "# HELP cvm_units Units in the system (0 while it is not read).\n"
        "# TYPE cvm_units gauge\n"
        "cvm_units 2\n"
        "# HELP cvm_optical_rx_dbm Received optical power of a unit's transceiver, dBm.\n"
        "# TYPE cvm_optical_rx_dbm gauge\n"
        "cvm_optical_rx_dbm{unit=\"1\",side=\"up\"} -8.5\n"
        "cvm_optical_rx_dbm{unit=\"1\",side=\"down\"} -Inf\n"
        "# HELP cvm_optical_tx_dbm Transmitted optical power of a unit's transceiver, dBm.\n"
        "# TYPE cvm_optical_tx_dbm gauge\n"
        "cvm_optical_tx_dbm{unit=\"1\",side=\"up\"} -2.25\n"
        "cvm_optical_tx_dbm{unit=\"1\",side=\"down\"} -3\n"
        "# HELP cvm_temperature_celsius Temperature of a unit's transceiver, degrees Celsius.\n"
        "# TYPE cvm_temperature_celsius gauge\n"
        "cvm_temperature_celsius{unit=\"1\",side=\"up\"} 39.5\n"
        "# HELP cvm_unit_errors_total Error entries the units reported since the program started, by unit (0: "
        "none named) and code.\n"
        "# TYPE cvm_unit_errors_total counter\n"
        "cvm_unit_errors_total{unit=\"0\",code=\"14\"} 1\n"
        "cvm_unit_errors_total{unit=\"2\",code=\"7\"} 3\n"
        "# HELP cvm_link_exchanges_total Frames and text commands sent to the units.\n"
        "# TYPE cvm_link_exchanges_total counter\n"
        "cvm_link_exchanges_total 1200\n"
        "# HELP cvm_link_timeouts_total Exchanges that got no complete answer in time.\n"
        "# TYPE cvm_link_timeouts_total counter\n"
        "cvm_link_timeouts_total 4\n"
        "# HELP cvm_link_checksum_errors_total Answers with a wrong checksum or a byte with a parity error.\n"
        "# TYPE cvm_link_checksum_errors_total counter\n"
        "cvm_link_checksum_errors_total 1\n";
    EXPECT_EQ(cvm::metricsText(s).toStdString(), expected.toStdString());
    // Nothing read yet: only the two gauges, at zero.
    EXPECT_TRUE(cvm::metricsText({}).contains("cvm_up 0\n"));
    // The brace limits the search to samples, so a HELP or TYPE line with the same name would not
    // count.
    EXPECT_FALSE(cvm::metricsText({}).contains("cvm_optical_rx_dbm{"));
}

// One HTTP exchange over a plain socket: what came back, and whether the server closed the connection.
struct HttpRun {
    bool connected = false;
    // Set when recv reports the end or an error such as a reset. It stays false when the reading
    // stops at a complete answer or at the time limit.
    bool closed = false;
    QByteArray response;
};

// Sends the request, then reads until the answer is complete, the server closes or waitMs has
// passed; that time starts after sending. An empty request sends nothing and just holds the
// connection open, which makes a silent client.
HttpRun exchange(quint16 port, const QByteArray& request, int waitMs = 5000)
{
    HttpRun r;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return r;
    }
    r.connected = true;
    size_t off = 0;
    while (off < size_t(request.size())) {
        // send may take only part of the data, hence the offset. MSG_NOSIGNAL makes a connection
        // closed by the server an error return instead of a SIGPIPE that would end the test
        // process.
        const ssize_t n = ::send(fd, request.constData() + off, size_t(request.size()) - off, MSG_NOSIGNAL);
        if (n <= 0)
            break; // the server may cut an oversized request off while it is sent
        off += size_t(n);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        // Waiting in slices of 100 ms lets the loop check its deadline even if no byte ever
        // arrives.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            r.closed = true;
            break;
        }
        r.response.append(buf, int(n));
        // A whole answer is there: no need to wait for the close.
        const int head = int(r.response.indexOf("\r\n\r\n"));
        static const QRegularExpression length(QStringLiteral("(?i)content-length: *(\\d+)"));
        const auto m = length.match(QString::fromLatin1(r.response.left(head)));
        // The answer is complete at header end plus 4 plus the announced length: with the blank
        // line found at 100 and a body of 9 bytes, that is 113. An answer without a length is read
        // until the close or the deadline.
        if (head >= 0 && m.hasMatch() && r.response.size() >= head + 4 + m.captured(1).toInt())
            break;
    }
    ::close(fd);
    return r;
}

QByteArray get(const char* path)
{
    return QByteArray("GET ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

TEST(Metrics, TheDemoSystemServedByCvmctl)
{
    QProcess ctl;
    // Port 0 lets the system choose a free port, so parallel runs do not collide; the real number
    // is then taken from the banner.
    ctl.start(QStringLiteral(CVM_BINARY_DIR "/cvmctl"), {"--demo", "serve", "--metrics", "127.0.0.1:0"});
    ASSERT_TRUE(ctl.waitForStarted());
    QByteArray banner;
    static const QRegularExpression where(QStringLiteral("metrics on http://127\\.0\\.0\\.1:(\\d+)/metrics"));
    QRegularExpressionMatch m;
    // The banner can arrive in pieces, so the output is collected and matched again in each round.
    // 200 rounds of at most 50 ms give the program about 10 seconds.
    for (int i = 0; i < 200 && !(m = where.match(QString::fromLatin1(banner))).hasMatch(); ++i) {
        ctl.waitForReadyRead(50);
        banner += ctl.readAllStandardOutput();
    }
    ASSERT_TRUE(m.hasMatch()) << banner.toStdString();
    const quint16 port = quint16(m.captured(1).toUInt());

    QByteArray body;
    QElapsedTimer t;
    t.start();
    // The server answers before the system has been read, so the test asks again until the gauge
    // is 1, for up to a minute.
    while (t.elapsed() < 60000) {
        const HttpRun r = exchange(port, get("/metrics"));
        ASSERT_TRUE(r.connected);
        // The line breaks matter: the HELP line also contains "cvm_up 1", followed by more words.
        if (r.response.contains("\ncvm_up 1\n")) {
            body = r.response;
            break;
        }
        std::this_thread::sleep_for(200ms);
    }
    ASSERT_FALSE(body.isEmpty()) << "never up";
    EXPECT_TRUE(body.startsWith("HTTP/1.1 200")) << body.left(200).toStdString();
    EXPECT_TRUE(body.contains("text/plain; version=0.0.4"));
    const QByteArray text = body.mid(body.indexOf("\r\n\r\n") + 4);

    // Every sample parses as name{labels} number.
    static const QRegularExpression sample(QStringLiteral("^([a-z_]+)(\\{(?:[a-z_]+=\"[^\"]*\",?)*\\})? (\\S+)$"));
    QStringList names;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const auto s = sample.match(QString::fromUtf8(line));
        ASSERT_TRUE(s.hasMatch()) << line.toStdString();
        bool ok = false;
        s.captured(3).toDouble(&ok);
        EXPECT_TRUE(ok || s.captured(3) == "+Inf" || s.captured(3) == "-Inf" || s.captured(3) == "NaN")
            << line.toStdString();
        // Name and labels are kept together, so the checks below find one particular unit and
        // side.
        names << s.captured(1) + s.captured(2);
    }
    EXPECT_TRUE(names.contains("cvm_units")) << names.join(' ').toStdString();
    // The demo system has three units; a 0 here would mean that it had not been read.
    EXPECT_TRUE(text.contains("\ncvm_units 3\n"));
    for (const char* n : {"cvm_optical_rx_dbm{unit=\"1\",side=\"up\"}", "cvm_optical_tx_dbm{unit=\"3\",side=\"down\"}",
                          "cvm_temperature_celsius{unit=\"2\",side=\"up\"}"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(n))) << n;
    EXPECT_TRUE(text.contains("# TYPE cvm_unit_errors_total counter"));
    for (const char* n : {"cvm_link_exchanges_total", "cvm_link_timeouts_total", "cvm_link_checksum_errors_total"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(n))) << n;
    EXPECT_FALSE(text.contains("\ncvm_link_exchanges_total 0\n")) << "the full read made exchanges";

    // Anything but GET /metrics is not found; a request that is no HTTP gets no metrics.
    EXPECT_TRUE(exchange(port, get("/")).response.startsWith("HTTP/1.1 404"));
    EXPECT_TRUE(exchange(port, "POST /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n")
                    .response.startsWith("HTTP/1.1 404"));
    // The literal contains a zero byte, so its length is passed explicitly, less the terminator.
    // Built from the pointer alone, the request would end after four bytes.
    static const char notHttp[] = "\x16\x03\x01\x02\x00 not http at all\r\n\r\n";
    const HttpRun garbage = exchange(port, QByteArray(notHttp, sizeof notHttp - 1), 3000);
    EXPECT_FALSE(garbage.response.contains("cvm_up"));

    // The server runs until it is told to stop, and it must then end within 10 seconds.
    ctl.terminate();
    ASSERT_TRUE(ctl.waitForFinished(10000));
}

#ifdef CVM_HAVE_METRICS_HTTP
TEST(Metrics, SilentAndOversizedClientsDoNotHoldTheServer)
{
    // QCoreApplication keeps references to these arguments, so they are declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    cvm::cli::MetricsServerLimits limits;
    // Much shorter than the 5 seconds the silent client waits, so that client sees the close long
    // before its own limit.
    limits.connectionLifetimeMs = 500;
    // The oversized request carries a header of 64 KiB, sixteen times this limit.
    limits.maxRequestBytes = 4096;
    cvm::cli::MetricsServer server([] { return QByteArray("cvm_up 1\n"); }, limits);
    QString why;
    const quint16 port = server.listen(QHostAddress::LocalHost, 0, &why);
    ASSERT_NE(port, 0) << why.toStdString();

    // The clients run on a thread of their own; this one runs the server's event loop meanwhile.
    std::atomic<bool> done{false};
    HttpRun silent, served, oversized;
    // The clients use blocking sockets. On the thread of the event loop they would wait for a
    // server that never gets to run.
    std::thread clients([&] {
        std::thread quiet([&] { silent = exchange(port, {}, 5000); });
        // Gives the silent client time to connect first, so the normal request is made while that
        // connection is still open: 100 ms have passed of its 500.
        std::this_thread::sleep_for(100ms);
        served = exchange(port, get("/metrics"), 3000);
        oversized = exchange(
            port, get("/metrics").replace("\r\n\r\n", "\r\nX: " + QByteArray(64 * 1024, 'a') + "\r\n\r\n"), 3000);
        quiet.join();
        // Set only after the quiet thread has ended, so the event loop keeps running until all
        // three exchanges are over.
        done = true;
    });
    QElapsedTimer t;
    t.start();
    // Runs the event loop in turns of 20 ms and looks at the flag between them. The limit of 20
    // seconds keeps a lost client from holding this loop forever.
    while (!done && t.elapsed() < 20000) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The results are plain variables written by the other threads, so they may be read only after
    // this join.
    clients.join();
    EXPECT_TRUE(served.response.startsWith("HTTP/1.1 200")) << served.response.toStdString();
    EXPECT_TRUE(served.response.endsWith("cvm_up 1\n"));
    EXPECT_TRUE(silent.connected);
    // The silent client sent no byte, so only the server's time limit can have ended its
    // connection early.
    EXPECT_TRUE(silent.closed) << "a client that sends nothing is cut off";
    EXPECT_TRUE(oversized.closed);
    EXPECT_FALSE(oversized.response.contains("cvm_up"));
}
#endif

} // namespace
