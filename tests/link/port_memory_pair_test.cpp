// The in-memory port pair: both directions, ordering, threads, the closed state, and the engine over it.

#include "base/clock.h"
#include "base/message_tables.h"
#include "link/link_engine.h"
#include "link/memory_port_pair.h"
#include "support/recording_ui_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace cvm::test {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// Collects what the console side receives, on whatever thread the port calls it.
struct Collector {
    // Guards bytes and thread, which the handler writes while the test thread reads them.
    std::mutex m;
    std::condition_variable cv;
    Bytes bytes;
    std::thread::id thread;

    // The handler keeps references to this collector and to the port, so both must outlive it. It
    // asks for the waiting count first and sizes the buffer from that, so one call may pick up
    // several sends at once.
    void attach(SerialPort& port)
    {
        port.setDataReceivedHandler([this, &port] {
            size_t n = 0;
            port.bytesToRead(n);
            Bytes chunk(n);
            size_t got = 0;
            port.read(chunk.data(), n, got);
            // Taken only after the read, so the port is not called with m held.
            std::lock_guard g(m);
            // Only the bytes actually read are kept; the buffer may be longer than got.
            bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
            thread = std::this_thread::get_id();
            cv.notify_all();
        });
    }
    bool waitFor(size_t n)
    {
        std::unique_lock lk(m);
        // The size is tested before sleeping, so bytes that came before this call count too. False
        // means that ten seconds passed without enough of them.
        return cv.wait_for(lk, 10s, [&] { return bytes.size() >= n; });
    }
};

TEST(MemoryPortPair, DeviceBytesReachTheHandlerOnThePortThreadInOrder)
{
    MemoryPortPair pair;
    SerialPort& console = pair.consoleSide();
    ASSERT_TRUE(console.open("MEM").ok());
    Collector c;
    c.attach(console);
    const Bytes a = {1, 2, 3}, b = {4, 5}, d = {6};
    pair.deviceSide().send(a.data(), a.size());
    pair.deviceSide().send(b.data(), b.size());
    pair.deviceSide().send(d.data(), d.size());
    ASSERT_TRUE(c.waitFor(6));
    std::lock_guard g(c.m);
    EXPECT_EQ(c.bytes, (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_NE(c.thread, std::this_thread::get_id());
    // c is destroyed before pair, so the handler that refers to it is removed while it still
    // exists.
    console.setDataReceivedHandler(nullptr);
}

TEST(MemoryPortPair, ConsoleWritesReachTheDeviceInOrderOnTheWritingThread)
{
    MemoryPortPair pair;
    Bytes seen;
    std::thread::id thread;
    // No lock guards seen and thread, because the receiver is expected to run inside write() on
    // the test's own thread.
    pair.deviceSide().setReceiver([&](const uint8_t* d, size_t n) {
        seen.insert(seen.end(), d, d + n);
        thread = std::this_thread::get_id();
    });
    SerialPort& console = pair.consoleSide();
    ASSERT_TRUE(console.open("MEM").ok());
    for (uint8_t i = 0; i < 50; ++i)
        ASSERT_TRUE(console.write(&i, 1).ok());
    // Checked without any wait, so delivery must be complete when write() returns. It is an ASSERT
    // because the loop below indexes up to seen[49].
    ASSERT_EQ(seen.size(), 50u);
    for (uint8_t i = 0; i < 50; ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST(MemoryPortPair, ClosedConsoleSideDropsDeviceBytesAndRefusesWrites)
{
    MemoryPortPair pair;
    SerialPort& console = pair.consoleSide();
    EXPECT_FALSE(pair.deviceSide().consoleOpen());
    const uint8_t b = 7;
    EXPECT_EQ(console.write(&b, 1).error, PortError::InvalidOperation);
    pair.deviceSide().send(&b, 1); // lost, as on a closed port
    ASSERT_TRUE(console.open("MEM").ok());
    EXPECT_TRUE(pair.deviceSide().consoleOpen());
    // A second open on an open port is refused.
    EXPECT_EQ(console.open("MEM").error, PortError::InvalidOperation);
    // Starts at 99 so that a zero proves the call stored a result, and that the byte sent while
    // closed was not kept for later.
    size_t n = 99;
    EXPECT_TRUE(console.bytesToRead(n).ok());
    EXPECT_EQ(n, 0u);
    console.close();
    EXPECT_FALSE(pair.deviceSide().consoleOpen());
    EXPECT_EQ(console.discardInput().error, PortError::InvalidOperation);
    EXPECT_EQ(console.name(), "MEM");
}

// Once the clearing call returns, the handler must no longer be running, since it uses locals of
// this test by reference. The test waits until the handler is inside its call, clears it, and
// expects the handler's last statement to have run.
TEST(MemoryPortPair, ClearingTheHandlerWaitsForARunningCall)
{
    MemoryPortPair pair;
    SerialPort& console = pair.consoleSide();
    ASSERT_TRUE(console.open("MEM").ok());
    std::mutex m;
    std::condition_variable cv;
    bool entered = false;
    // Atomic because it is set and read without holding m.
    std::atomic<bool> finished{false};
    console.setDataReceivedHandler([&] {
        {
            std::lock_guard g(m);
            entered = true;
        }
        cv.notify_all();
        // Keeps the call running while the test thread goes on to clear the handler. Without the
        // pause the handler could be done already, and the check would pass without any waiting.
        std::this_thread::sleep_for(30ms);
        size_t got = 0;
        uint8_t buf[8];
        console.read(buf, sizeof buf, got);
        finished = true;
    });
    const uint8_t b = 1;
    pair.deviceSide().send(&b, 1);
    {
        std::unique_lock lk(m);
        ASSERT_TRUE(cv.wait_for(lk, 10s, [&] { return entered; }));
    }
    console.setDataReceivedHandler(nullptr);
    EXPECT_TRUE(finished.load());
}

// A unit behind the device side: answers every complete request frame from a worker thread of its own,
// the answer split in two pieces.
class EchoUnit {
public:
    // The receiver only queues bytes and wakes the worker, so answers are sent from the worker and
    // not from within the console's write(). The device end must outlive this object.
    explicit EchoUnit(DeviceEnd& end) : end_(end)
    {
        end_.setReceiver([this](const uint8_t* d, size_t n) {
            std::lock_guard g(m_);
            in_.insert(in_.end(), d, d + n);
            cv_.notify_all();
        });
        worker_ = std::thread([this] { run(); });
    }
    // New input is cut off first, then the worker is told to stop and joined. The join must come
    // before the members go, because run() uses them and a std::thread destroyed while joinable
    // terminates the program.
    ~EchoUnit()
    {
        end_.setReceiver(nullptr);
        {
            std::lock_guard g(m_);
            // Set under the lock, so the worker cannot test the condition, miss the change and
            // then sleep through the notification.
            stop_ = true;
        }
        cv_.notify_all();
        worker_.join();
    }

private:
    void run()
    {
        std::unique_lock lk(m_);
        for (;;) {
            // Byte 0 counts the data bytes; the count, code and checksum add three, so a count of
            // 1 means 4 bytes. The empty test must come first because in_[0] needs an element. A
            // partial frame keeps waiting, and a second queued frame is taken without a new
            // wake-up.
            cv_.wait(lk, [&] { return stop_ || (!in_.empty() && in_.size() >= size_t(in_[0]) + 3); });
            if (stop_)
                return;
            const size_t len = size_t(in_[0]) + 3;
            Bytes req(in_.begin(), in_.begin() + len);
            in_.erase(in_.begin(), in_.begin() + len);
            // Sending and sleeping are done unlocked, so the receiver can queue more bytes
            // meanwhile.
            lk.unlock();
            // Data response: the request's data byte plus one, as code + 0x80.
            const uint8_t v = uint8_t(req.size() > 3 ? req[2] + 1 : 0);
            // Request code 0x07 with data 4 is answered with code 0x87 and data 5.
            Bytes ans = {0x01, uint8_t(req[1] + 0x80), v, 0};
            ans[3] = frameChecksum(ans.data(), 1);
            // The count and code go first, the data and checksum a moment later, so the engine has
            // to join two arrivals into one frame.
            end_.send(ans.data(), 2);
            std::this_thread::sleep_for(1ms);
            end_.send(ans.data() + 2, 2);
            lk.lock();
        }
    }

    DeviceEnd& end_;
    std::mutex m_;
    std::condition_variable cv_;
    // Guarded by m_, as is stop_. Whole frames are removed at a time, so the front is the count
    // byte of the next one.
    std::deque<uint8_t> in_;
    bool stop_ = false;
    std::thread worker_;
};

TEST(MemoryPortPair, EngineExchangesOverThePair)
{
    MemoryPortPair pair;
    RecordingUiPort ui;
    MessageTables texts;
    ASSERT_TRUE(pair.consoleSide().open("MEM").ok());
    EchoUnit unit(pair.deviceSide());
    // Declared last and so destroyed first, while the unit and the port pair it talks to still
    // exist.
    LinkEngine engine(pair.consoleSide(), ui, SystemClock::instance(), texts);
    for (uint8_t i = 0; i < 30; ++i) {
        Frame f = makeFrame(0x07, {i});
        ASSERT_EQ(engine.HandleSendCommand(f, 3), 1) << int(i);
        EXPECT_EQ(engine.rcvCmd()[1], 0x87);
        EXPECT_EQ(engine.rcvCmd()[2], uint8_t(i + 1));
    }
    EXPECT_TRUE(ui.errorDialogs.isEmpty());
}

} // namespace
} // namespace cvm::test
