/*
 * Checks the text form of a fault specification in both directions: parseFaultSpec turns
 * comma-separated items into an optional FaultSpec, and toString writes one that parses back.
 * Accepted texts are compared field by field, refused ones must give no value, and one test also
 * looks for a telling fragment in the error message. The error pointer may be null, as several
 * calls here pass it.
 */
#include "sim/fault_spec.h"

#include <gtest/gtest.h>

namespace {

using sim::FaultSpec;
using sim::parseFaultSpec;

// Expected fields for one text. Items missing from the text keep their defaults: 0 for a
// probability, 1 for the seed.
struct GoodCase {
    const char* text;
    double drop, badsum, echo, garbage;
    uint64_t seed;
};

TEST(FaultSpecParse, AcceptsEverySubsetInAnyOrder)
{
    // Spaces around names and values are ignored, and the seed takes the full 64-bit range, up to
    // 2^64 - 1.
    const GoodCase cases[] = {
        {"drop=0.1", 0.1, 0, 0, 0, 1},
        {"drop=0.05,badsum=0.01,echo=0.02,garbage=0.03,seed=42", 0.05, 0.01, 0.02, 0.03, 42},
        {"seed=7,garbage=1,drop=0", 0, 0, 0, 1, 7},
        {" echo = 0.5 , seed = 0 ", 0, 0, 0.5, 0, 0},
        {"badsum=1", 0, 1, 0, 0, 1},
        {"seed=18446744073709551615", 0, 0, 0, 0, 18446744073709551615ULL},
        {"drop=.25", 0.25, 0, 0, 0, 1},
        {"drop=1e-3", 0.001, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const auto spec = parseFaultSpec(QString::fromLatin1(c.text), &error);
        ASSERT_TRUE(spec.has_value()) << error.toStdString();
        EXPECT_DOUBLE_EQ(spec->drop, c.drop);
        EXPECT_DOUBLE_EQ(spec->badsum, c.badsum);
        EXPECT_DOUBLE_EQ(spec->echo, c.echo);
        EXPECT_DOUBLE_EQ(spec->garbage, c.garbage);
        EXPECT_EQ(spec->seed, c.seed);
    }
}

TEST(FaultSpecParse, RejectsMalformedSpecsWithAMessageNamingTheProblem)
{
    // `mentions` is a fragment of the message, so the wording around it may change. A missing "="
    // and a missing value are told apart, nan and inf count as no number rather than out of range,
    // and the 20-digit seed is refused because it exceeds 64 bits.
    const struct {
        const char* text;
        const char* mentions;
    } cases[] = {
        {"", "empty"},
        {"   ", "empty"},
        {"drop", "no value"},
        {"drop=", "empty value"},
        {"drop=abc", "not a number"},
        {"drop=1.5", "from 0 to 1"},
        {"drop=-0.1", "from 0 to 1"},
        {"drop=nan", "not a number"},
        {"drop=inf", "not a number"},
        {"loss=0.1", "unknown fault \"loss\""},
        {"drop=0.1,drop=0.2", "twice"},
        {"drop=0.1,", "empty item"},
        {",drop=0.1", "empty item"},
        {"seed=-1", "non-negative integer"},
        {"seed=1.5", "non-negative integer"},
        {"seed=99999999999999999999", "non-negative integer"},
        {"seed=0x10", "non-negative integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        EXPECT_FALSE(parseFaultSpec(QString::fromLatin1(c.text), &error).has_value());
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.mentions))) << error.toStdString();
    }
}

TEST(FaultSpecParse, TextFormReadsBackAsTheSameSpec)
{
    FaultSpec s;
    s.drop = 0.1;
    // One third has no short decimal form. The exact EXPECT_EQ below passes only if toString
    // writes enough digits, up to 17, to restore the same double.
    s.badsum = 1.0 / 3;
    s.echo = 1;
    s.garbage = 0;
    s.seed = 123456789012345ULL;
    const auto back = parseFaultSpec(s.toString(), nullptr);
    ASSERT_TRUE(back.has_value()) << s.toString().toStdString();
    EXPECT_EQ(back->drop, s.drop);
    EXPECT_EQ(back->badsum, s.badsum);
    EXPECT_EQ(back->echo, s.echo);
    EXPECT_EQ(back->garbage, s.garbage);
    EXPECT_EQ(back->seed, s.seed);
    EXPECT_FALSE(FaultSpec{}.any());
    EXPECT_TRUE(back->any());
}

TEST(FaultSpecParse, AnAimedFault)
{
    // Options follow the command after colons, in any order. Left out, they give after 0, no drop
    // and code 2. Numbers may be decimal or hexadecimal, so 25 and 0x19 name the same command.
    const struct {
        const char* text;
        int command;
        uint64_t after;
        bool drop;
        int code;
    } good[] = {
        {"fail-cmd=0x17", 0x17, 0, false, 2},
        {"fail-cmd=0x10:after=3", 0x10, 3, false, 2},
        {"drop=0.1,fail-cmd=25:after=0:drop", 25, 0, true, 2},
        {"fail-cmd=0x19:code=0x08:after=12", 0x19, 12, false, 8},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.text);
        QString error;
        const auto spec = parseFaultSpec(QString::fromLatin1(c.text), &error);
        ASSERT_TRUE(spec.has_value()) << error.toStdString();
        EXPECT_EQ(spec->aimed.command, c.command);
        EXPECT_EQ(spec->aimed.after, c.after);
        EXPECT_EQ(spec->aimed.drop, c.drop);
        EXPECT_EQ(spec->aimed.code, c.code);
        // An aimed fault alone makes any() true, even with all four probabilities at 0.
        EXPECT_TRUE(spec->any());
        const auto back = parseFaultSpec(spec->toString(), nullptr);
        ASSERT_TRUE(back.has_value()) << spec->toString().toStdString();
        EXPECT_EQ(back->aimed.command, c.command);
        EXPECT_EQ(back->aimed.after, c.after);
        EXPECT_EQ(back->aimed.drop, c.drop);
        EXPECT_EQ(back->aimed.code, c.code);
    }
    // Command and code must fit in one byte, so 0x100 and 300 are refused, as are a negative
    // count, an unknown option and a second fail-cmd.
    const char* const bad[] = {"fail-cmd=",
                               "fail-cmd=0x100",
                               "fail-cmd=x",
                               "fail-cmd=0x17:after=-1",
                               "fail-cmd=0x17:later=2",
                               "fail-cmd=0x17:code=300",
                               "fail-cmd=1,fail-cmd=2"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseFaultSpec(QString::fromLatin1(text), nullptr).has_value());
    }
    // Without an aimed fault the text has no fail-cmd item.
    EXPECT_EQ(FaultSpec{}.toString(), QStringLiteral("drop=0,badsum=0,echo=0,garbage=0,seed=1"));
}

} // namespace
