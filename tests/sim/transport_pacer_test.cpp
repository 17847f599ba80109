/*
 * Drives Pacer with made-up time points, so the tests never sleep and can check due times to the
 * nanosecond. push() queues bytes, nextDue() tells when the next one may leave, and takeDue()
 * removes and returns what is due at the given moment, so each call sees only what earlier calls
 * left.
 */
#include "sim/pacer.h"

#include <gtest/gtest.h>

namespace {

using sim::Pacer;
using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

const Pacer::TimePoint t0 = Pacer::TimePoint{} + 1h;

TEST(Pacer, OneByteTakesElevenBitTimesAt38400Baud)
{
    // 11 / 38400 s = 286.458 us; 120 bytes = 34.375 ms.
    EXPECT_EQ(Pacer::wireTime(1), 286458ns);
    // The total is rounded once: 120 times the rounded 286458 ns would give 34374960 ns, 40 ns
    // short.
    EXPECT_EQ(Pacer::wireTime(120), 34375000ns);
}

TEST(Pacer, UnpacedBytesLeaveTogetherAfterTheThinkTime)
{
    Pacer p(false, 5);
    p.push(t0, Bytes{1, 2, 3});
    ASSERT_TRUE(p.nextDue().has_value());
    EXPECT_EQ(*p.nextDue(), t0 + 5ms);
    EXPECT_TRUE(p.takeDue(t0 + 4ms).empty());
    EXPECT_EQ(p.takeDue(t0 + 5ms), (Bytes{1, 2, 3}));
    EXPECT_TRUE(p.empty());
    EXPECT_FALSE(p.nextDue().has_value());

    Pacer noThink(false, 0);
    noThink.push(t0, Bytes{9});
    EXPECT_EQ(noThink.takeDue(t0), Bytes{9});
}

TEST(Pacer, PacedBytesLeaveOneByOneAtLineSpeed)
{
    Pacer p(true, 2);
    p.push(t0, Bytes{10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
    const auto start = t0 + 2ms;
    EXPECT_EQ(*p.nextDue(), start + Pacer::wireTime(1));
    EXPECT_TRUE(p.takeDue(start).empty());
    // Bytes 1..3 have left 1 ms after the start (0.286, 0.573, 0.859 ms).
    EXPECT_EQ(p.takeDue(start + 1ms), (Bytes{10, 11, 12}));
    EXPECT_EQ(*p.nextDue(), start + Pacer::wireTime(4));
    // Three bytes are already taken, and 1 ns before the tenth is complete only bytes 4 to 9 are
    // due.
    EXPECT_EQ(p.takeDue(start + Pacer::wireTime(10) - 1ns), (Bytes{13, 14, 15, 16, 17, 18}));
    EXPECT_EQ(p.takeDue(start + Pacer::wireTime(10)), Bytes{19});
    EXPECT_TRUE(p.empty());
}

TEST(Pacer, ALaterAnswerWaitsForTheLineAndKeepsItsOrder)
{
    Pacer p(true, 0);
    p.push(t0, Bytes(100, 0xAA));
    // Arrives while the first answer is still on the line: it starts when the line is free.
    p.push(t0 + 1ms, Bytes{0x01, 0x02});
    const auto all = p.takeDue(t0 + Pacer::wireTime(102));
    ASSERT_EQ(all.size(), 102u);
    EXPECT_EQ(all[99], 0xAA);
    EXPECT_EQ(all[100], 0x01);
    EXPECT_EQ(all[101], 0x02);

    Pacer q(true, 0);
    q.push(t0, Bytes(100, 0xAA));
    q.push(t0 + 1ms, Bytes{0x01, 0x02});
    // Started at t0 + 1 ms, the second answer would be out by now; queued behind 100 bytes, its
    // first byte is still 1 ns away.
    EXPECT_EQ(q.takeDue(t0 + Pacer::wireTime(101) - 1ns).size(), 100u);
}

TEST(Pacer, UnsolicitedBytesSkipTheThinkTimeAndClearLosesEverything)
{
    Pacer p(false, 50);
    p.push(t0, Bytes{'5', '0', '%'}, false);
    // The false passed to push() drops the 50 ms think time, so the text is due at t0 itself.
    EXPECT_EQ(p.takeDue(t0).size(), 3u);

    p.push(t0, Bytes{1, 2});
    p.push(t0, {});
    p.clear();
    EXPECT_TRUE(p.empty());
    EXPECT_TRUE(p.takeDue(t0 + 1h).empty());
    // After a clear the line is free at once.
    p.push(t0 + 1s, Bytes{3});
    EXPECT_EQ(*p.nextDue(), t0 + 1s + 50ms);
}

} // namespace
