/*
 * Drives a seeded fault injector with request and answer pairs and checks the bytes, fault flags
 * and counters that come out. Probabilities of 0 and 1 leave nothing to chance, so a single fault
 * can be checked byte by byte; values in between are judged by repeating a seed or by rates over
 * many exchanges. An injector carries its random state and counters from call to call, so results
 * depend on call order.
 */
#include "sim/fault_injector.h"

#include <gtest/gtest.h>

namespace {

using sim::Exchange;
using sim::FaultInjector;
using sim::FaultSpec;
using Bytes = std::vector<uint8_t>;

// Command 0x07 with one data byte, and the unit's data answer, written out by hand.
const Exchange kRead{{0x01, 0x07, 0x03, 0x0B}, {0x01, 0x87, 0x42, 0xCA}};
// Without data bytes the count is 0, so the checksum equals the command byte.
const Exchange kAck{{0x00, 0x02, 0x02}, {0x00, 0x80, 0x80}};

FaultSpec spec(double drop, double badsum, double echo, double garbage, uint64_t seed = 1)
{
    FaultSpec s;
    s.drop = drop;
    s.badsum = badsum;
    s.echo = echo;
    s.garbage = garbage;
    s.seed = seed;
    return s;
}

// One injector serves all n exchanges, so its random sequence runs on through them. Even indexes
// send kAck and odd ones kRead, the same in each run, so two runs compare index by index.
std::vector<FaultInjector::Outcome> run(const FaultSpec& s, int n)
{
    FaultInjector f(s);
    std::vector<FaultInjector::Outcome> out;
    for (int i = 0; i < n; ++i)
        out.push_back(f.apply(i % 2 ? kRead : kAck));
    return out;
}

TEST(FaultInjector, CertainFaultsDoExactlyWhatTheyName)
{
    {
        FaultInjector f(spec(1, 0, 0, 0));
        for (int i = 0; i < 20; ++i) {
            const auto o = f.apply(kRead);
            EXPECT_TRUE(o.bytes.empty());
            EXPECT_EQ(o.faults, sim::FaultDrop);
        }
        EXPECT_EQ(f.stats().dropped, 20u);
    }
    {
        FaultInjector f(spec(0, 0, 1, 0));
        EXPECT_EQ(f.apply(kRead).bytes, kRead.request);
        EXPECT_EQ(f.apply(kAck).bytes, kAck.request);
        // The line echoes a request even where the unit itself stays silent.
        EXPECT_EQ(f.apply(Exchange{kAck.request, {}}).bytes, kAck.request);
    }
    {
        // Only the last byte changes: 0xCA becomes 0xCB and 0x80 becomes 0x81.
        FaultInjector f(spec(0, 1, 0, 0));
        EXPECT_EQ(f.apply(kRead).bytes, (Bytes{0x01, 0x87, 0x42, 0xCB}));
        EXPECT_EQ(f.apply(kAck).bytes, (Bytes{0x00, 0x80, 0x81}));
        // A text answer has no checksum to spoil.
        const Exchange text{{'g', 'u', 'i', 'o', 'n', 13}, {'o', 13, 10}};
        const auto o = f.apply(text);
        EXPECT_EQ(o.bytes, text.answer);
        EXPECT_EQ(o.faults, sim::FaultNone);
    }
    {
        FaultInjector f(spec(0, 0, 0, 1));
        for (int i = 0; i < 50; ++i) {
            const auto o = f.apply(kRead);
            // One to eight bytes come before the intact answer. The lower bound is an ASSERT
            // because the reversed comparison reads as many bytes as the real answer has.
            ASSERT_GE(o.bytes.size(), kRead.answer.size() + 1);
            ASSERT_LE(o.bytes.size(), kRead.answer.size() + 8);
            EXPECT_TRUE(std::equal(kRead.answer.rbegin(), kRead.answer.rend(), o.bytes.rbegin()));
            EXPECT_EQ(o.faults, sim::FaultGarbage);
        }
    }
}

TEST(FaultInjector, UnsolicitedTextsAndZeroProbabilitiesPassUntouched)
{
    FaultInjector all(spec(1, 1, 1, 1));
    // The empty request is what marks a text as unsolicited.
    const Exchange progress{{}, {'5', '0', '%', 13, 10}};
    EXPECT_EQ(all.apply(progress).bytes, progress.answer);
    EXPECT_EQ(all.stats().exchanges, 0u);

    for (const auto& o : run(spec(0, 0, 0, 0), 200))
        EXPECT_EQ(o.faults, sim::FaultNone);
}

TEST(FaultInjector, AFixedSeedGivesTheSameSequenceAndAnotherSeedADifferentOne)
{
    const auto s = spec(0.2, 0.2, 0.2, 0.2, 99);
    const auto a = run(s, 500);
    const auto b = run(s, 500);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].bytes, b[i].bytes) << i;
        EXPECT_EQ(a[i].faults, b[i].faults) << i;
    }
    const auto c = run(spec(0.2, 0.2, 0.2, 0.2, 100), 500);
    size_t differ = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differ += a[i].faults != c[i].faults;
    EXPECT_GT(differ, 50u);
}

TEST(FaultInjector, OneFaultsProbabilityDoesNotShiftTheOthersDraws)
{
    const auto plain = run(spec(0.3, 0, 0, 0, 5), 400);
    // Only garbage differs between the runs, so drops match at each index only if drawing garbage
    // leaves later drop draws where they were.
    const auto noisy = run(spec(0.3, 0, 0, 0.5, 5), 400);
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(plain[i].faults & sim::FaultDrop, noisy[i].faults & sim::FaultDrop) << i;
}

TEST(FaultInjector, RatesFollowTheProbabilities)
{
    FaultInjector f(spec(0.1, 0.2, 0.3, 0.25, 2024));
    const int n = 20000;
    for (int i = 0; i < n; ++i)
        f.apply(kRead);
    const auto& st = f.stats();
    EXPECT_EQ(st.exchanges, uint64_t(n));
    // Drop is drawn first; echo and badsum act only on what is not dropped, badsum only without echo.
    const double kept = 0.9;
    // Expected shares are 0.1 dropped, 0.27 echoed, 0.126 with a bad sum and 0.225 garbled. Over
    // 20000 exchanges the standard deviation is about 0.003, far inside the margins.
    EXPECT_NEAR(double(st.dropped) / n, 0.1, 0.015);
    EXPECT_NEAR(double(st.echoed) / n, kept * 0.3, 0.02);
    EXPECT_NEAR(double(st.badSums) / n, kept * 0.7 * 0.2, 0.02);
    EXPECT_NEAR(double(st.garbled) / n, kept * 0.25, 0.02);
}

} // namespace
