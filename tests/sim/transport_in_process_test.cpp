/*
 * Runs a responder behind a stubbed device end inside one process and checks what the console side
 * gets back. Bytes given to consoleWrite pass through the receiver that start() installs, reach
 * the responder, and return through send() into the stub's buffer. Nothing empties that buffer, so
 * waitFor(n) waits for a total since the test began and returns all of it, not just the latest
 * answer. A console write before start() or after stop() finds no receiver and goes nowhere.
 */
#include "sim/in_process.h"
#include "sim/sim_system.h"

#include "transport_stubs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

using simtest::Bytes;
using simtest::StubDeviceEnd;
using simtest::StubResponder;
using namespace std::chrono_literals;

TEST(InProcessSystem, AnswersFramesInAnyChunkingThroughTheDeviceEnd)
{
    StubDeviceEnd end;
    StubResponder unit;
    sim::InProcessSystem sys(end, unit);
    ASSERT_TRUE(sys.start());
    EXPECT_TRUE(sys.running());
    EXPECT_TRUE(end.hasReceiver());

    end.consoleWrite({0x00, 0x02, 0x02});
    EXPECT_EQ(end.waitFor(3), (Bytes{0x00, 0x80, 0x80}));
    // A frame split across writes, then two frames in one write.
    end.consoleWrite({0x01, 0x07});
    // 0x01 announces 1 + 3 = 4 bytes, so 01 07 stays buffered in the responder until 03 0B
    // completes the frame.
    end.consoleWrite({0x03, 0x0B});
    end.consoleWrite({0x00, 0x02, 0x02, 0x01, 0x07, 0x03, 0x0B});
    EXPECT_EQ(end.waitFor(14),
              (Bytes{0x00, 0x80, 0x80, 0x01, 0x87, 0x42, 0xCA, 0x00, 0x80, 0x80, 0x01, 0x87, 0x42, 0xCA}));
    EXPECT_EQ(unit.requests.load(), 4);
}

TEST(InProcessSystem, SimulatedTimeAdvancesAndUnsolicitedTextsArrive)
{
    StubDeviceEnd end;
    StubResponder unit;
    unit.progressAfterMs = 60;
    sim::LinkOptions o;
    o.tickMs = 10;
    o.delayMs = 1000; // think time is for answers only, not for progress texts
    sim::InProcessSystem sys(end, unit, o);
    ASSERT_TRUE(sys.start());
    const auto t = std::chrono::steady_clock::now();
    EXPECT_EQ(end.waitFor(5), (Bytes{'5', '0', '%', 13, 10}));
    // A text held back by the 1000 ms delay could not arrive this early, while 60 ms of simulated
    // time leaves ample room.
    EXPECT_LT(std::chrono::steady_clock::now() - t, 900ms);
    sys.stop();
    EXPECT_GE(unit.advanced.load(), 60);
}

TEST(InProcessSystem, ThinkTimeFaultsAndLogApply)
{
    QTemporaryDir dir;
    StubDeviceEnd end;
    StubResponder unit;
    sim::LinkOptions o;
    o.delayMs = 80;
    o.faults.echo = 1;
    o.logPath = dir.filePath(QStringLiteral("in.jsonl"));
    sim::InProcessSystem sys(end, unit, o);
    ASSERT_TRUE(sys.start());
    const auto t = std::chrono::steady_clock::now();
    end.consoleWrite({0x00, 0x02, 0x02});
    EXPECT_EQ(end.waitFor(3), (Bytes{0x00, 0x02, 0x02}));
    EXPECT_GE(std::chrono::steady_clock::now() - t, 80ms);
    sys.stop();
    EXPECT_EQ(sys.faultStats().echoed, 1u);

    QFile f(o.logPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray line = f.readLine();
    // The answer field holds what was sent and unfaulted what the responder gave; the time is left
    // out of the match because it varies.
    EXPECT_TRUE(line.contains(R"("request":"000202","answer":"000202","faults":["echo"],"unfaulted":"008080")"))
        << line.toStdString();
}

TEST(InProcessSystem, StopsCleanlyAndIgnoresTheConsoleAfterwards)
{
    StubDeviceEnd end;
    cvm::DeviceEnd::Receiver stale;
    {
        auto sys = std::make_unique<sim::InProcessSystem>(end, std::make_unique<StubResponder>());
        ASSERT_TRUE(sys->start());
        ASSERT_TRUE(sys->start()); // already running: nothing happens
        // consoleWrite copies the receiver under the lock but calls it after unlocking, so a copy
        // can outlive stop(); this one stands for that case.
        stale = end.receiver();
        ASSERT_TRUE(bool(stale));
        sys->stop();
        EXPECT_FALSE(sys->running());
        EXPECT_FALSE(end.hasReceiver());
        sys->stop(); // twice is harmless
        // And it can start again.
        ASSERT_TRUE(sys->start());
        end.consoleWrite({0x00, 0x02, 0x02});
        EXPECT_EQ(end.waitFor(3).size(), 3u);
    } // destroyed while running
    EXPECT_FALSE(end.hasReceiver());
    // A console thread that still held the old receiver calls it late: nothing happens, nothing crashes.
    const Bytes frame{0x00, 0x02, 0x02};
    stale(frame.data(), frame.size());
    // A wrong late answer gets 20 ms to show up; checking at once could miss it.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(end.received().size(), 3u);
}

TEST(InProcessSystem, RefusesToStartWhenTheLogCannotBeWritten)
{
    StubDeviceEnd end;
    StubResponder unit;
    sim::LinkOptions o;
    o.logPath = QStringLiteral("/nonexistent-dir/for/sure/x.jsonl");
    sim::InProcessSystem sys(end, unit, o);
    QString error;
    EXPECT_FALSE(sys.start(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(sys.running());
    EXPECT_FALSE(end.hasReceiver());
}

} // namespace

namespace {

TEST(InProcessSystem, CarriesTheSimulatedSystem)
{
    simtest::StubDeviceEnd end;
    sim::InProcessSystem sys(end, std::make_unique<sim::SimSystem>(sim::demoTopology()));
    ASSERT_TRUE(sys.start());
    // System status: a data answer 0x82 whose checksum is right.
    end.consoleWrite({0x00, 0x02, 0x02});
    const Bytes a = end.waitFor(3);
    ASSERT_GE(a.size(), 3u);
    // The first byte counts only the data: with length, code and checksum the frame has a[0] + 3
    // bytes, so three bytes suffice to learn how long to wait.
    ASSERT_EQ(end.waitFor(size_t(a[0]) + 3).size(), size_t(a[0]) + 3);
    const Bytes frame = end.received();
    EXPECT_EQ(frame[1], 0x82);
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < frame.size(); ++i)
        sum += frame[i];
    // The checksum is the low byte of the sum of the bytes before it, as in 01 + 87 + 42 = CA; the
    // cast drops the carries.
    EXPECT_EQ(frame.back(), uint8_t(sum));
    EXPECT_EQ(static_cast<sim::SimSystem&>(sys.responder()).unitCount(), 3);
}

} // namespace
