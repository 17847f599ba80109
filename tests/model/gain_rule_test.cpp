/*
 * Checks the arithmetic that links gain codes to decibels, file cells and typed numbers. Tables of
 * cases run through a conversion and its inverse, so a change to one side of a pair shows up here.
 * Typed values are clamped before they become a code, and whether that code is allowed is a
 * separate question.
 */
#include "model/gain_rule.h"

#include <gtest/gtest.h>

using namespace cvm::gain;

TEST(GainRule, MicCodesAndDecibels)
{
    struct Case {
        int code;
        bool valid;
        int dB;
        int fileCell;
    };
    // A code is the decibel value plus 84, and the file cell is the negated decibel value: 124
    // gives 40 dB and cell -40. Conversion also works outside the valid codes 101 to 156.
    const Case cases[] = {
        {100, false, 16, -16}, {101, true, 17, -17}, {124, true, 40, -40},    {156, true, 72, -72},
        {157, false, 73, -73}, {0, false, -84, 84},  {255, false, 171, -171},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValidMicCode(c.code), c.valid) << c.code;
        EXPECT_EQ(micDb(c.code), c.dB) << c.code;
        EXPECT_EQ(micCode(c.dB), c.code) << c.code;
        EXPECT_EQ(micFileCell(c.code), c.fileCell) << c.code;
        EXPECT_EQ(micCodeOfFileCell(c.fileCell), c.code) << c.code;
    }
    EXPECT_EQ(kMicMinDb, 17);
    EXPECT_EQ(kMicMaxDb, 72);
    EXPECT_EQ(kMicDefaultCode, 101);
    EXPECT_FALSE(isValidMicCode(-1));
    EXPECT_FALSE(isValidMicCode(256 + 101)); // never taken through 8 bits
}

TEST(GainRule, TypedMicGainBecomesThePendingCode)
{
    struct Case {
        int typed;
        bool padAddedView;
        int code;
        int shown; // what the editor then shows
    };
    // In the padded view 25 is added on the way in and taken off when shown: 15 + 25 + 84 = 124,
    // shown again as 15.
    const Case cases[] = {
        {40, false, 124, 40},   {15, true, 124, 15}, // "Pad Added" on a padded channel: typed 25 lower
        {17, false, 101, 17},   {72, false, 156, 72},
        {100, false, 184, 100}, // an empty or unreadable box: kept, refused at Apply
        {-50, false, 72, -12},  // clamped to -12 first
        {300, false, 255, 171}, // clamped to 243, then to a byte
        {300, true, 255, 146},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typedMicCode(c.typed, c.padAddedView), c.code) << c.typed;
        EXPECT_EQ(shownMicDb(c.code, c.padAddedView), c.shown) << c.typed;
    }
    EXPECT_EQ(presetMicCode(40), 124);
    EXPECT_EQ(presetMicCode(0x100 | 40), 124); // only the low byte carries the gain
}

TEST(GainRule, IntercomGainsAndSteps)
{
    struct Case {
        int typed;
        int inCode, cpCode;
    };
    // The codes are the typed value plus 12 and plus 48, held within 0 to 255, so -12 gives 0 and
    // 36.
    const Case cases[] = {
        {0, 12, 48}, {12, 24, 60}, {-12, 0, 36}, {-48, 0, 0}, {-60, 0, 0}, {13, 25, 61}, {300, 255, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typedIntcmInCode(c.typed), c.inCode) << c.typed;
        EXPECT_EQ(typedCpCode(c.typed), c.cpCode) << c.typed;
    }
    EXPECT_TRUE(isValidIntcmInCode(24));
    EXPECT_FALSE(isValidIntcmInCode(25));
    EXPECT_TRUE(isValidCpCode(60));
    EXPECT_FALSE(isValidCpCode(61));
    EXPECT_EQ(intcmInDb(0), -12);
    // High codes do not follow code minus 48: 245 reads as -55.
    EXPECT_EQ(cpGainText(255), QStringLiteral("-\u221E"));
    EXPECT_EQ(cpGainText(245), QStringLiteral("-55"));
    EXPECT_EQ(cpGainText(60), QStringLiteral("12"));

    // A step at either limit leaves the code where it is.
    EXPECT_EQ(stepCode(156, Step::Up, kMicMinCode, kMicMaxCode), 156);
    EXPECT_EQ(stepCode(155, Step::Up, kMicMinCode, kMicMaxCode), 156);
    EXPECT_EQ(stepCode(101, Step::Down, kMicMinCode, kMicMaxCode), 101);
    EXPECT_EQ(stepCode(0, Step::Down, 0, kIntcmCpMaxCode), 0);
    EXPECT_EQ(stepOfIndex(6), Step::Up);
    EXPECT_EQ(stepOfIndex(7), Step::Down);
}
