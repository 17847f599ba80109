// The level table, LED colour letters, the 20-dot meter images and the meter caption.

#include "model/const_data.h"
#include "monitor/meters_display.h"

#include <gtest/gtest.h>

using namespace cvm;

TEST(LvlTbl, EntriesAreTenthsOfADecibelBelowFullScaleRoundedDown)
{
    const LevelTable& t = LvlTbl();
    const std::pair<int, int32_t> cases[] = {{0, 32768}, {1, 32022}, {2, 28539}, {3, 25436},
                                             {4, 22669}, {59, 40},   {60, 35},   {61, 32}};
    for (const auto& [k, v] : cases) {
        SCOPED_TRACE(k);
        EXPECT_EQ(t[size_t(k)], v);
    }
    for (int k = 1; k < kLvlTblSize; ++k)
        EXPECT_LT(t[size_t(k)], t[size_t(k - 1)]) << k;
}

TEST(LvlMeter, LedColourOfEachPeakCode)
{
    const std::pair<int, const char*> cases[] = {{0, "w"}, {1, "r"}, {2, "g"},  {3, "y"},
                                                 {4, "b"}, {5, "w"}, {-1, "w"}, {255, "w"}};
    for (const auto& [code, letter] : cases)
        EXPECT_EQ(SetLevelLedColor(code), letter) << code;
}

TEST(LvlMeter, ValueLightsThatManyImagesGreenYellowThenRed)
{
    struct Case {
        int value;
        int green, yellow, red; // lit images of each colour, in order from image 0
    };
    const Case cases[] = {{0, 0, 0, 0}, {7, 7, 0, 0}, {8, 7, 1, 0}, {19, 7, 12, 0}, {20, 7, 12, 1}, {255, 7, 12, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const LvlMeterImages img = lvlMeterImages(c.value);
        for (int i = 0; i < kLvlMeterDots; ++i) {
            const QString expected = i < c.green                      ? kLvlImgGreen
                                     : i < c.green + c.yellow         ? kLvlImgYellow
                                     : i < c.green + c.yellow + c.red ? kLvlImgRed
                                                                      : kLvlImgWhite;
            EXPECT_EQ(img[size_t(i)], expected) << i;
        }
    }
    EXPECT_EQ(lvlMeterImages(7)[6], "optgLvl.gif");
    EXPECT_EQ(lvlMeterImages(7)[7], "optwLvl.gif");
    EXPECT_EQ(lvlMeterImages(20)[19], "optrLvl.gif");
}

TEST(LvlMeter, CaptionNamesIntercomChannelsByPairAndSide)
{
    struct Case {
        uint8_t unit, slot, ch, type;
        const char* caption;
    };
    const Case cases[] = {
        {0, 0, 3, ModType::MicIn, "Unit1: SlotA: CH4"},    {1, 2, 3, ModType::Intcm4W, "Unit2: SlotC: CH2T"},
        {1, 2, 2, ModType::Intcm4W, "Unit2: SlotC: CH2R"}, {15, 10, 0, ModType::IntcmSngl, "Unit16: SlotK: CH1R"},
        {4, 5, 1, ModType::Intcm2W, "Unit5: SlotF: CH2R"}, {2, 4, 127, ModType::Madi, "Unit3: SlotE: CH128"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lvlMeterCaption(c.unit, c.slot, c.ch, c.type), c.caption);
}
