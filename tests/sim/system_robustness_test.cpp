// Bad input never crashes the simulated system and never leaves it deaf.

#include "system_fixture.h"

#include <gtest/gtest.h>
#include <random>

using namespace simtest;

namespace {

const int kCodes[] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0B, 0x0C, 0x0D, 0x0F, 0x10,
                      0x14, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22,
                      0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2D, 0x2E, 0x31, 0x33};

} // namespace

TEST(SystemRobustness, RandomFramesWithGoodChecksumsAreAnsweredOrRefused)
{
    for (auto topology : {sim::demoTopology(), smallTopology()}) {
        Harness h(topology, 99);
        h.sys.setMetersFrozen(false);
        std::mt19937 rng(1234);
        std::uniform_int_distribution<int> code(0, int(std::size(kCodes)) - 1);
        std::uniform_int_distribution<int> dbc(0, 33);
        std::uniform_int_distribution<int> byte(0, 255);
        std::uniform_int_distribution<int> small(0, 47);
        for (int i = 0; i < 20000; ++i) {
            std::vector<int> f{dbc(rng), kCodes[code(rng)]};
            for (int k = 0; k < f[0]; ++k)
                // Mostly plausible addresses, sometimes anything.
                f.push_back(k < 3 && i % 3 ? small(rng) % (k == 0 ? 16 : 48) : byte(rng));
            const Bytes answer = h.ask(withSum(f));
            ASSERT_GE(answer.size(), 3u) << "every complete frame gets an answer";
            EXPECT_EQ(size_t(answer[0]) + 3, answer.size());
            EXPECT_TRUE(answer[1] == 0x80 || answer[1] == 0x81 || answer[1] == (f[1] | 0x80));
            if (i % 100 == 0)
                h.sys.advance(250);
        }
        EXPECT_EQ(h.ask(withSum({0x00, 0x0B}))[1], 0x8B);
    }
}

TEST(SystemRobustness, GarbageInAnyChunkingLeavesTheUnitListening)
{
    Harness h(sim::demoTopology(), 3);
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> len(1, 40);
    for (int i = 0; i < 5000; ++i) {
        Bytes chunk(size_t(len(rng)));
        for (auto& b : chunk)
            b = uint8_t(byte(rng));
        h.sys.feed(chunk.data(), chunk.size());
        if (i % 50 == 0)
            h.sys.advance(100);
    }
    // Whatever state the garbage left behind (a half frame, a half line, a program transfer, an update),
    // the unit answers again once the line has been quiet and an update has run its course.
    h.sys.advance(10000);
    h.sys.advance(10000);
    const Bytes cr{'\r'};
    h.sys.feed(cr.data(), cr.size());
    EXPECT_EQ(h.ask(withSum({0x00, 0x0B}))[1], 0x8B);
}
