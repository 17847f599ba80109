/*
 * Serves a responder on a pseudo-terminal and talks to it through the slave side, as a program
 * opening a serial port would. ServerRun runs the server away from the test thread, so each test
 * that uses it waits for the "ready" event before it opens the slave or the link. Requests go from
 * Console through the terminal to the responder and the answers come back the same way, with
 * faults, pacing and cable pulls applied by the server in between. The test of stale and foreign
 * links calls open() on the server directly and exchanges no bytes.
 */
#include "sim/pty_server.h"

#include "transport_stubs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <condition_variable>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using simtest::Bytes;
using simtest::StubResponder;
using namespace std::chrono_literals;

using ServerRun = simtest::ServerRun<sim::PtyServer, sim::PtyOptions>;

// The console's end: the slave opened as a serial port would be.
class Console {
public:
    // Raw mode keeps the terminal from echoing, translating CR and LF or acting on control bytes,
    // which would corrupt binary frames. O_NOCTTY stops the slave from becoming the test's
    // controlling terminal. A failed open leaves fd at -1 and is reported in no other way.
    explicit Console(const QString& path)
    {
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            termios t{};
            ::tcgetattr(fd, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(fd, TCSANOW, &t);
        }
    }
    ~Console()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool write(const Bytes& b) { return ::write(fd, b.data(), b.size()) == ssize_t(b.size()); }
    // Reads until n bytes arrived or the (generous) limit passed.
    Bytes read(size_t n, int limitMs = 5000)
    {
        Bytes got;
        // One deadline covers the whole call: each poll gets only the time left, so bytes
        // trickling in cannot extend it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (got.size() < n) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, int(left.count())) <= 0)
                break;
            // A hang-up ends the read only when no input is pending, so bytes sent before it are
            // still collected.
            if (p.revents & (POLLHUP | POLLERR) && !(p.revents & POLLIN))
                break;
            uint8_t buf[256];
            const ssize_t k = ::read(fd, buf, sizeof buf);
            if (k <= 0)
                break;
            // A whole chunk is kept, so the result can exceed n and a surplus byte then fails the
            // caller's comparison.
            got.insert(got.end(), buf, buf + k);
        }
        return got;
    }
    int fd = -1;
};

TEST(PtyServer, AnswersAFrameWrittenToTheSlaveAndLinksThePath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    StubResponder unit;
    sim::PtyOptions o;
    o.linkPath = dir.filePath(QStringLiteral("cvm0"));
    o.link.logPath = dir.filePath(QStringLiteral("x.jsonl"));
    ServerRun run(unit, o);
    QString error;
    ASSERT_TRUE(run.start(&error)) << error.toStdString();
    ASSERT_TRUE(run.waitEvent(QStringLiteral("ready")));
    const QString slave = run.server.slaveName();
    EXPECT_TRUE(slave.startsWith(QStringLiteral("/dev/")));
    // The order matters: "ready" comes after the link exists, so a console may open either path
    // from then on.
    EXPECT_EQ(run.eventsSoFar(), (QStringList{QStringLiteral("device ") + slave, QStringLiteral("link ") + o.linkPath,
                                              QStringLiteral("ready")}));
    EXPECT_EQ(QFileInfo(o.linkPath).symLinkTarget(), slave);

    {
        Console console(o.linkPath); // through the link, as the console opens it
        ASSERT_GE(console.fd, 0);
        ASSERT_TRUE(console.write({0x00, 0x02, 0x02}));
        EXPECT_EQ(console.read(3), (Bytes{0x00, 0x80, 0x80}));
        // Bytes with a meaning to a terminal (CR, LF, ^C, ^S) pass unchanged both ways.
        ASSERT_TRUE(console.write({0x03, 0x07, 0x0D, 0x0A, 0x13, 0x3F}));
        // 0x03 announces 3 + 3 = 6 bytes; had the terminal swallowed one, the frame would stay
        // incomplete and no answer would come.
        EXPECT_EQ(console.read(4), (Bytes{0x01, 0x87, 0x42, 0xCA}));
    }
    // The console closed its end; another opens it later and is served as well.
    {
        Console console(slave);
        ASSERT_GE(console.fd, 0);
        ASSERT_TRUE(console.write({'g', 'u', 'i', 'o', 'n', 13}));
        EXPECT_EQ(console.read(4), (Bytes{'o', 'k', 13, 10}));
    }
    run.stop();
    EXPECT_EQ(run.rc, 0) << run.serveError.toStdString();
    EXPECT_TRUE(run.eventsSoFar().endsWith(QStringLiteral("stopped")));
    // exists() follows links and is false for a dangling one, so this check is needed to prove the
    // link itself is gone.
    EXPECT_FALSE(QFileInfo(o.linkPath).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(o.linkPath));

    QFile log(o.link.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // trimmed() drops the final newline, so split() yields the three exchanges with no empty rest.
    const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(R"("request":"000202","answer":"008080")")) << lines[0].toStdString();
    EXPECT_TRUE(lines[2].contains(R"("request":"6775696f6e0d","answer":"6f6b0d0a")")) << lines[2].toStdString();
}

TEST(PtyServer, ReplacesAStaleLinkButNeverAnotherFile)
{
    QTemporaryDir dir;
    StubResponder unit;
    {
        sim::PtyOptions o;
        o.linkPath = dir.filePath(QStringLiteral("stale"));
        // The target does not exist, so the link is there although a check that follows it finds
        // nothing.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/pts/nonexistent-999"), o.linkPath));
        sim::PtyServer server(unit, o);
        QString error;
        ASSERT_TRUE(server.open(&error)) << error.toStdString();
        EXPECT_EQ(QFileInfo(o.linkPath).symLinkTarget(), server.slaveName());
    }
    {
        sim::PtyOptions o;
        o.linkPath = dir.filePath(QStringLiteral("regular"));
        QFile f(o.linkPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        f.close();
        sim::PtyServer server(unit, o);
        QString error;
        EXPECT_FALSE(server.open(&error));
        EXPECT_TRUE(error.contains(QStringLiteral("not a symbolic link"))) << error.toStdString();
        // A refused open() must not have truncated or replaced the file.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    }
    {
        // A link taken over by another simulator is left to it.
        sim::PtyOptions o;
        o.linkPath = dir.filePath(QStringLiteral("shared"));
        auto first = std::make_unique<sim::PtyServer>(unit, o);
        QString error;
        ASSERT_TRUE(first->open(&error));
        StubResponder other;
        sim::PtyServer second(other, o);
        ASSERT_TRUE(second.open(&error));
        // The link now points to the second server's slave, so the first one's destructor must
        // leave it in place.
        first.reset();
        EXPECT_EQ(QFileInfo(o.linkPath).symLinkTarget(), second.slaveName());
    }
}

TEST(PtyServer, FaultsApplyOnThePty)
{
    StubResponder unit;
    sim::PtyOptions o;
    o.link.faults.echo = 1;
    ServerRun run(unit, o);
    QString error;
    ASSERT_TRUE(run.start(&error)) << error.toStdString();
    ASSERT_TRUE(run.waitEvent(QStringLiteral("ready")));
    Console console(run.server.slaveName());
    ASSERT_TRUE(console.write({0x01, 0x07, 0x03, 0x0B}));
    // The normal answer would be 01 87 42 CA, so the returned request shows that the echo took its
    // place.
    EXPECT_EQ(console.read(4), (Bytes{0x01, 0x07, 0x03, 0x0B}));
    run.stop();
    EXPECT_EQ(run.server.faultStats().echoed, 1u);
}

TEST(PtyServer, PulledCableHangsUpAndReconnectsBehindTheSameLink)
{
    QTemporaryDir dir;
    StubResponder unit;
    sim::PtyOptions o;
    o.linkPath = dir.filePath(QStringLiteral("cvm1"));
    // The first exchange below has to finish before the pull, and the missing link has to be seen
    // before the reconnect.
    o.pullCableAfterMs = 300;
    o.reconnectAfterMs = 300;
    ServerRun run(unit, o);
    QString error;
    ASSERT_TRUE(run.start(&error)) << error.toStdString();
    ASSERT_TRUE(run.waitEvent(QStringLiteral("ready")));
    Console before(o.linkPath);
    ASSERT_GE(before.fd, 0);
    ASSERT_TRUE(before.write({0x00, 0x02, 0x02}));
    EXPECT_EQ(before.read(3), (Bytes{0x00, 0x80, 0x80}));

    ASSERT_TRUE(run.waitEvent(QStringLiteral("cable pulled")));
    EXPECT_FALSE(QFileInfo(o.linkPath).isSymLink());
    // The open port is dead: it reports a hang-up instead of answers.
    pollfd p{before.fd, POLLIN, 0};
    // POLLHUP is reported without being asked for in events, so poll returns 1 even though no data
    // comes.
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    EXPECT_TRUE(p.revents & POLLHUP);

    // The 2 asks for the second "ready"; the first one came before the pull.
    ASSERT_TRUE(run.waitEvent(QStringLiteral("ready"), 2));
    EXPECT_TRUE(QFileInfo(o.linkPath).isSymLink());
    Console after(o.linkPath);
    ASSERT_GE(after.fd, 0);
    ASSERT_TRUE(after.write({0x01, 0x07, 0x03, 0x0B}));
    EXPECT_EQ(after.read(4), (Bytes{0x01, 0x87, 0x42, 0xCA}));
    run.stop();
    EXPECT_EQ(run.rc, 0) << run.serveError.toStdString();
    const QStringList ev = run.eventsSoFar();
    EXPECT_EQ(ev.count(QStringLiteral("cable pulled")), 1);
    EXPECT_EQ(ev.filter(QStringLiteral("link ")).size(), 2);
}

TEST(PtyServer, PacedOutputAndThinkTimeStillDeliverEverything)
{
    StubResponder unit;
    sim::PtyOptions o;
    o.link.pace = true;
    o.link.delayMs = 50;
    ServerRun run(unit, o);
    QString error;
    ASSERT_TRUE(run.start(&error)) << error.toStdString();
    ASSERT_TRUE(run.waitEvent(QStringLiteral("ready")));
    Console console(run.server.slaveName());
    const auto t = std::chrono::steady_clock::now();
    Bytes frames;
    Bytes expected;
    for (int i = 0; i < 10; ++i) {
        frames.insert(frames.end(), {0x01, 0x07, 0x03, 0x0B});
        expected.insert(expected.end(), {0x01, 0x87, 0x42, 0xCA});
    }
    // All ten requests go out in one write, so the lower bound counts one think time, not ten: 50
    // ms + 40 * 0.286 ms = 61.5 ms, just above the 60 ms checked.
    ASSERT_TRUE(console.write(frames));
    EXPECT_EQ(console.read(expected.size()), expected);
    // At least one think time and 40 bytes of line time (11.5 ms).
    EXPECT_GE(std::chrono::steady_clock::now() - t, 60ms);
}

} // namespace
