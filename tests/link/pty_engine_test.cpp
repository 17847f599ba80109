// The real port and the engine over a pseudo-terminal; the test plays the unit on the master side.

#include "base/clock.h"
#include "base/message_tables.h"
#include "link/link_engine.h"
#include "link/posix_serial_port.h"
#include "support/pty_unit.h"
#include "support/recording_ui_port.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <thread>

namespace cvm::test {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

Bytes withChecksum(Bytes f)
{
    f.back() = frameChecksum(f.data(), f[0]);
    return f;
}

class PtyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(unit.slavePath().isEmpty()) << "no pseudo-terminal"; }

    PtyUnit unit;
    PosixSerialPort port;
    RecordingUiPort ui;
    MessageTables texts;
};

TEST_F(PtyTest, OpensAPseudoTerminalByPathOrSymlink)
{
    ASSERT_TRUE(port.open(unit.slavePath()).ok());
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.open(unit.slavePath()).error, PortError::InvalidOperation);
    port.close();
    EXPECT_FALSE(port.isOpen());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath("cvm-link");
    ASSERT_TRUE(QFile::link(unit.slavePath(), link));
    const PortResult r = port.open(link);
    ASSERT_TRUE(r.ok()) << qPrintable(r.text);
    EXPECT_EQ(port.name(), link);
    port.close();

    EXPECT_FALSE(port.open(dir.filePath("no-such-port")).ok());
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(port.open(plain.fileName()).error, PortError::OtherArgument);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.write(reinterpret_cast<const uint8_t*>("x"), 1).error, PortError::InvalidOperation);
}

TEST_F(PtyTest, BinaryExchangesWithEchoesAndPieces)
{
    unit.start([](const Bytes& req) -> std::vector<Bytes> {
        const uint8_t v = req.size() > 3 ? req[2] : 0;
        const Bytes ans = withChecksum({0x01, uint8_t(req[1] + 0x80), uint8_t(v ^ 0x5A), 0});
        if (v % 3 == 0) {
            Bytes both = req; // the request echoed, the answer right behind it
            both.insert(both.end(), ans.begin(), ans.end());
            return {both};
        }
        if (v % 3 == 1)
            return {{ans[0], ans[1]}, {ans[2], ans[3]}};
        return {ans};
    });
    ASSERT_TRUE(port.open(unit.slavePath()).ok());
    LinkEngine engine(port, ui, SystemClock::instance(), texts);
    for (uint8_t i = 0; i < 12; ++i) {
        Frame f = makeFrame(0x07, {i});
        ASSERT_EQ(engine.HandleSendCommand(f, 3), 1) << int(i);
        EXPECT_EQ(engine.rcvCmd()[2], uint8_t(i ^ 0x5A));
    }
    EXPECT_TRUE(ui.errorDialogs.isEmpty());
}

TEST_F(PtyTest, TextProbeIsWrittenByteByByteAndAnsweredAsText)
{
    unit.start([](const Bytes& req) -> std::vector<Bytes> {
        if (req == Bytes{'g', 'u', 'i', 'o', 'n', 13}) {
            const char* t = "command failed\r\n";
            return {Bytes(t, t + 7), Bytes(t + 7, t + 16)};
        }
        return {};
    });
    ASSERT_TRUE(port.open(unit.slavePath()).ok());
    LinkEngine engine(port, ui, SystemClock::instance(), texts);
    QString err;
    ASSERT_EQ(engine.SendDbgCmd("guion", err), 1) << qPrintable(err);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(engine.rcvCmd().data()), qsizetype(engine.rcvLen())),
              "command failed\r\n");
    EXPECT_EQ(unit.requests(), 1);
}

TEST_F(PtyTest, FarEndHangingUpEndsInAFailureNotAHang)
{
    unit.start([](const Bytes&) -> std::vector<Bytes> { return {}; });
    ASSERT_TRUE(port.open(unit.slavePath()).ok());
    LinkEngine engine(port, ui, SystemClock::instance(), texts);
    unit.stop();
    unit.closeMaster();
    Frame f = makeFrame(0x02);
    // The single-attempt connection test on a line that hung up: the buffers cannot be cleared (the
    // port cannot be opened again either), which is the quiet "device gone" of the port check.
    EXPECT_EQ(engine.HandleSendCommand(f, 1), -21);
    EXPECT_TRUE(engine.rcvCmplt());
    EXPECT_TRUE(ui.errorDialogs.isEmpty());
}

TEST_F(PtyTest, FlushesRacingStrayBytesNeverMakeThePortDeaf)
{
    // Every answer is followed, a moment later, by a stray acknowledgement, so the input flush at the
    // start of the next exchange keeps taking bytes the port thread has just been woken for. Busy threads
    // load the machine. A wake-up without data once made the port stop reading for good.
    std::atomic<unsigned> seed{12345};
    unit.setGap([&seed] {
        unsigned s = seed.load() * 1103515245u + 12345u;
        seed = s;
        return std::chrono::microseconds((s >> 16) % 1500);
    });
    unit.start([](const Bytes& req) -> std::vector<Bytes> {
        const Bytes ans = withChecksum({0x01, uint8_t(req[1] + 0x80), req[2], 0});
        return {ans, {0x00, 0x80, 0x80}};
    });
    ASSERT_TRUE(port.open(unit.slavePath()).ok());
    LinkEngine engine(port, ui, SystemClock::instance(), texts);
    std::atomic<bool> done{false};
    std::vector<std::thread> load;
    for (int i = 0; i < 3; ++i)
        load.emplace_back([&done] {
            volatile unsigned x = 0;
            while (!done)
                x = x + 1;
        });
    // A stray frame that lands after a flush may spoil an exchange (an unexpected code, resent); only a
    // lost answer, a time-out, tells of a port that stopped reading.
    int lost = 0;
    int answered = 0;
    const int total = 1500;
    for (int i = 0; i < total && lost == 0; ++i) {
        Frame f = makeFrame(0x07, {uint8_t(i)});
        QString err;
        const int r = engine.SendVxbCmd(f, err);
        if (r == -12)
            ++lost;
        else if (r == 1)
            ++answered;
    }
    done = true;
    for (std::thread& t : load)
        t.join();
    EXPECT_EQ(lost, 0);
    EXPECT_GT(answered, total * 9 / 10);
}

} // namespace
} // namespace cvm::test
