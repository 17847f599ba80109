// What the units measure: levels, GPI states and optical readings, and the system's thread safety.

#include "system_fixture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace simtest;

namespace {

Bytes peakBlock0(Harness& h, int unit)
{
    return h.ask(withSum({0x02, 0x04, unit, 0x00}));
}

} // namespace

TEST(SystemMeters, LevelCodesFollowTheThresholds)
{
    Harness h;
    // Red at -1.2 dB and above, yellow from -10.2 dB, green from -40.2 dB (the default thresholds).
    ASSERT_TRUE(h.sys.setLevel(3, 0, 0, 0.5));
    ASSERT_TRUE(h.sys.setLevel(3, 0, 1, -5.0));
    ASSERT_TRUE(h.sys.setLevel(3, 0, 2, -20.0));
    ASSERT_TRUE(h.sys.setLevel(3, 0, 3, -60.0));
    const Bytes p = peakBlock0(h, 3);
    EXPECT_EQ(p[3], 0x01 | (3 << 2) | (2 << 4) | (0 << 6));
    // The line output shows the sources of its numbers 1 (mic 0) and 2 (mic 1): red on 0, yellow on 3.
    EXPECT_EQ(p[5], 0x01 | (3 << 6));
    EXPECT_FALSE(h.sys.setLevel(3, 6, 0, -10.0));
    EXPECT_FALSE(h.sys.setLevel(4, 0, 0, -10.0));
}

TEST(SystemMeters, BoxLevelsThroughTheVirtualSlots)
{
    Harness h;
    ASSERT_TRUE(h.sys.setBoxLevel(3, 5, 0, -5.0));  // microphone 1 at vch 2 of virtual slot 0
    ASSERT_TRUE(h.sys.setBoxLevel(3, 5, 9, -20.0)); // monitor level of intercom channel 0 (virtual slot 1)
    const Bytes p = h.ask(withSum({0x02, 0x04, 3, 0x01}));
    EXPECT_EQ(p[3], 3 << 4);
    EXPECT_EQ(p[5], 2 << 2);
    EXPECT_FALSE(h.sys.setBoxLevel(3, 6, 0, -5.0));
}

TEST(SystemMeters, MetersMoveDeterministicallyWithTheSeed)
{
    auto run = [](uint32_t seed) {
        Harness h(sim::demoTopology(), seed);
        h.sys.setMetersFrozen(false);
        std::vector<Bytes> samples;
        for (int i = 0; i < 20; ++i) {
            h.sys.advance(500);
            samples.push_back(peakBlock0(h, 0));
        }
        return samples;
    };
    const auto a = run(11);
    EXPECT_EQ(a, run(11));
    EXPECT_NE(a, run(12));
    bool lit = false;
    bool changed = false;
    for (size_t i = 0; i < a.size(); ++i) {
        for (size_t k = 3; k < 25; ++k)
            lit = lit || a[i][k] != 0;
        changed = changed || (i > 0 && a[i] != a[i - 1]);
    }
    EXPECT_TRUE(lit) << "some channel carries signal";
    EXPECT_TRUE(changed) << "levels move over time";
}

TEST(SystemMeters, AnInputClipsNowAndThen)
{
    Harness h(sim::demoTopology(), 3);
    h.sys.setMetersFrozen(false);
    int clips = 0;
    // Twenty simulated minutes, sampled as the console does (every 2 s).
    for (int i = 0; i < 600; ++i) {
        h.sys.advance(2000);
        for (int unit = 0; unit < 3; ++unit) {
            const Bytes p = peakBlock0(h, unit);
            for (size_t k = 3; k < 25; ++k)
                for (int c = 0; c < 4; ++c)
                    clips += ((p[k] >> (2 * c)) & 3) == 1;
        }
    }
    EXPECT_GT(clips, 0);
    EXPECT_LT(clips, 600) << "clipping is the exception";
}

TEST(SystemMeters, GpiOutputsFollowTheirInputs)
{
    Harness h;
    // GPI input 0 carries number 1; output 2 has number 1 as well.
    ASSERT_TRUE(h.sys.setGpiInput(3, 4, 0, true));
    EXPECT_EQ(h.ask(withSum({0x02, 0x0D, 3, 4})), withSum({0x03, 0x8D, 0, 4, 0x05}));
    ASSERT_TRUE(h.sys.setGpiInput(3, 4, 0, false));
    EXPECT_EQ(h.ask(withSum({0x02, 0x0D, 3, 4})), withSum({0x03, 0x8D, 0, 4, 0x00}));
}

TEST(SystemMeters, BoxSwitchRegisters)
{
    Harness h;
    // Commentary box at position 1: monitor and talk in the high nibbles, cut/fader and second flags shifted.
    ASSERT_TRUE(h.sys.setBoxSwitches(3, 5, 0x03, 0x01, 0x11, 0x11));
    EXPECT_EQ(h.ask(withSum({0x04, 0x1B, 3, 3, 80, 13})),
              withSum({0x10, 0x9B, 3, 3, 80, 0x30, 0x00, 0x10, 0x00, 0x22, 0, 0, 0, 0, 0, 0, 0x20, 0x02}));
    EXPECT_FALSE(h.sys.setBoxSwitches(3, 9, 1, 1, 1));
}

TEST(SystemMeters, OpticalNeighboursFollowTheChain)
{
    Harness h(sim::demoTopology());
    // Units 0, 1, 2 in a line: the up side leads to the next unit, the down side to the previous one.
    const uint8_t expected[] = {0x01, 0x02, 0x12};
    for (int unit = 0; unit < 3; ++unit) {
        const Bytes o = h.ask(withSum({0x01, 0x07, unit}));
        ASSERT_EQ(o.size(), 19u);
        EXPECT_EQ(o[15], expected[unit]) << "unit " << unit;
        const int rxDown = o[7] << 8 | o[8];
        const int rxUp = o[13] << 8 | o[14];
        EXPECT_EQ(rxDown > 100, unit > 0) << "received power, down side, unit " << unit;
        EXPECT_EQ(rxUp > 100, unit < 2) << "received power, up side, unit " << unit;
        const int temp = o[3] << 8 | o[4];
        EXPECT_GE(temp, 30 * 256);
        EXPECT_LE(temp, 55 * 256);
    }
    sim::SimTopology loop = sim::demoTopology();
    loop.system.loop = true;
    Harness hl(loop);
    EXPECT_EQ(hl.ask(withSum({0x01, 0x07, 0}))[15], 0x21);
    EXPECT_EQ(hl.ask(withSum({0x01, 0x07, 2}))[15], 0x10);
}

TEST(SystemConcurrency, FeedsFromSeveralThreadsAllGetAnswered)
{
    sim::SimSystem sys(sim::demoTopology(), 5);
    std::atomic<int> answers{0};
    std::atomic<int> bad{0};
    sys.setAnswerSink([&](const sim::Exchange& e) {
        if (e.request.empty())
            return;
        ++answers;
        if (e.answer.size() < 3 || e.answer[1] != 0x8B)
            ++bad;
    });
    const Bytes rq = withSum({0x00, 0x0B});
    std::vector<std::thread> threads;
    // Each thread owns whole frames; the lock keeps one frame's bytes from mixing with another's only if
    // a frame is fed in one call, as the transports do.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                sys.feed(rq.data(), rq.size());
        });
    threads.emplace_back([&] {
        for (int i = 0; i < 200; ++i) {
            sys.advance(10);
            (void)sys.snapshot();
        }
    });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(answers.load(), 800);
    EXPECT_EQ(bad.load(), 0);
}

TEST(SystemConcurrency, SinkMayFeedBackWithoutDeadlock)
{
    sim::SimSystem sys(smallTopology(), 5);
    std::vector<Bytes> answers;
    bool again = true;
    const Bytes rq = withSum({0x00, 0x0B});
    sys.setAnswerSink([&](const sim::Exchange& e) {
        answers.push_back(e.answer);
        if (again) {
            again = false;
            sys.feed(rq.data(), rq.size()); // answered after this exchange, not inside it
            EXPECT_EQ(answers.size(), 1u);
            EXPECT_EQ(sys.unitCount(), 1);
        }
    });
    sys.feed(rq.data(), rq.size());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], answers[1]);
}
