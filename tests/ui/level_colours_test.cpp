// The colours of the level LEDs by peak code and of the chosen channel's 20-dot meter by value, and the
// meter widget drawing them.

#include "ui/level_colours.h"
#include "ui/level_meter.h"
#include "ui_test_env.h"

#include <gtest/gtest.h>

using namespace cvm::ui;

// Pins down the mapping from peak codes to LED colours and from a level to lit meter dots, then
// checks that the widget counts its dots by the same limits. The tables put values on both sides
// of each boundary, and out-of-range input must give white or a clamped count.
TEST(LevelColours, LedColourOfEachPeakCode)
{
    const std::pair<int, LedColour> cases[] = {{0, LedColour::White},  {1, LedColour::Red},    {2, LedColour::Green},
                                               {3, LedColour::Yellow}, {4, LedColour::Blue},   {5, LedColour::White},
                                               {-1, LedColour::White}, {255, LedColour::White}};
    for (const auto& [code, colour] : cases)
        EXPECT_EQ(ledColourOfPeak(code), colour) << code;
}

TEST(LevelColours, MeterValueLightsThatManyDotsGreenYellowThenRed)
{
    struct Case {
        int value;
        int green, yellow, red; // lit dots of each colour, in order from dot 0
    };
    // The boundaries are 7 and 19: value 8 lights 7 green and 1 yellow, and 20 adds the single red
    // dot. Since 7 + 12 + 1 is 20, a value of 255 can light no more.
    const Case cases[] = {{0, 0, 0, 0},   {7, 7, 0, 0},    {8, 7, 1, 0}, {19, 7, 12, 0},
                          {20, 7, 12, 1}, {255, 7, 12, 1}, {-3, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        for (int i = 0; i < kMeterDots; ++i) {
            const LedColour expected = i < c.green                      ? LedColour::Green
                                       : i < c.green + c.yellow         ? LedColour::Yellow
                                       : i < c.green + c.yellow + c.red ? LedColour::Red
                                                                        : LedColour::White;
            EXPECT_EQ(meterDotColour(i, c.value), expected) << i;
        }
    }
}

TEST(LevelColours, EveryColourIsDistinctAndTheMeterCountsItsLitDots)
{
    const LedColour all[] = {LedColour::White, LedColour::Red, LedColour::Green, LedColour::Yellow, LedColour::Blue};
    // Each colour is also compared with itself, so the test needs equal inputs to match as well as
    // different ones to differ.
    for (LedColour a : all)
        for (LedColour b : all)
            EXPECT_EQ(ledColour(a) == ledColour(b), a == b);

    // Qt needs an application object before any widget is created, so this must come before the
    // meter.
    cvm::test::uiApp();
    LevelMeter meter;
    EXPECT_EQ(meter.litDots(), 0);
    meter.setValue(9);
    EXPECT_EQ(meter.litDots(), 9);
    meter.setValue(300);
    EXPECT_EQ(meter.litDots(), kMeterDots);
    meter.setValue(-1);
    EXPECT_EQ(meter.litDots(), 0);
}
