// The real port and the engine over a pseudo-terminal; the test plays the unit on the master side.

#include "base/clock.h"
#include "base/message_tables.h"
#include "link/link_engine.h"
#include "link/posix_serial_port.h"
#include "support/recording_ui_port.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace cvm::test {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// The unit: reads requests from the master side and answers them with `answer` (empty: no answer).
// Binary frames are complete by their byte count, text lines by their CR.
class PtyUnit {
public:
    using Answer = std::function<std::vector<Bytes>(const Bytes& request)>;

    PtyUnit()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            slavePath_ = QString::fromLocal8Bit(::ptsname(master_));
    }
    ~PtyUnit()
    {
        stop();
        closeMaster();
    }

    QString slavePath() const { return slavePath_; }
    void start(Answer a)
    {
        answer_ = std::move(a);
        thread_ = std::thread([this] { run(); });
    }
    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    void closeMaster()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }
    int requests() const { return requests_.load(); }
    // The pause after each piece of an answer (default 3 ms).
    void setGap(std::function<std::chrono::microseconds()> g) { gap_ = std::move(g); }

private:
    void run()
    {
        Bytes in;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            uint8_t buf[256];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0)
                continue;
            in.insert(in.end(), buf, buf + n);
            for (;;) {
                size_t len = 0;
                if (!in.empty() && in[0] <= 47 && in[0] != 13) {
                    if (in.size() >= size_t(in[0]) + 3)
                        len = size_t(in[0]) + 3;
                } else {
                    auto cr = std::find(in.begin(), in.end(), uint8_t(13));
                    if (cr != in.end())
                        len = size_t(cr - in.begin()) + 1;
                }
                if (len == 0)
                    break;
                const Bytes req(in.begin(), in.begin() + len);
                in.erase(in.begin(), in.begin() + len);
                ++requests_;
                for (const Bytes& piece : answer_(req)) {
                    [[maybe_unused]] ssize_t w = ::write(master_, piece.data(), piece.size());
                    std::this_thread::sleep_for(gap_ ? gap_() : 3000us); // the pieces arrive apart
                }
            }
        }
    }

    int master_ = -1;
    QString slavePath_;
    Answer answer_;
    std::function<std::chrono::microseconds()> gap_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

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
