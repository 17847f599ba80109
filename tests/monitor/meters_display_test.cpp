// The level table and the meter caption.

#include "model/const_data.h"
#include "monitor/meters_display.h"

#include <gtest/gtest.h>

using namespace cvm;

TEST(LvlTbl, EntriesAreTenthsOfADecibelBelowFullScaleRoundedDown)
{
    const LevelTable& t = LvlTbl();
    // From entry 1 on, entry k lies k - 0.8 dB below 32768: entry 2 is 1.2 dB down, 28539. Entry
    // 60 computes to about 35.9 and is cut to 35.
    const std::pair<int, int32_t> cases[] = {{0, 32768}, {1, 32022}, {2, 28539}, {3, 25436},
                                             {4, 22669}, {59, 40},   {60, 35},   {61, 32}};
    for (const auto& [k, v] : cases) {
        SCOPED_TRACE(k);
        EXPECT_EQ(t[size_t(k)], v);
    }
    for (int k = 1; k < kLvlTblSize; ++k)
        EXPECT_LT(t[size_t(k)], t[size_t(k - 1)]) << k;
}

TEST(LvlMeter, CaptionNamesIntercomChannelsByPairAndSide)
{
    struct Case {
        uint8_t unit, slot, ch, type;
        const char* caption;
    };
    // Unit, slot and channel count from 0. Intcm4W channels share a number in pairs, so 2 and 3
    // become CH2R and CH2T, while Intcm2W channel 1 is CH2R by itself.
    const Case cases[] = {
        {0, 0, 3, ModType::MicIn, "Unit1: SlotA: CH4"},    {1, 2, 3, ModType::Intcm4W, "Unit2: SlotC: CH2T"},
        {1, 2, 2, ModType::Intcm4W, "Unit2: SlotC: CH2R"}, {15, 10, 0, ModType::IntcmSngl, "Unit16: SlotK: CH1R"},
        {4, 5, 1, ModType::Intcm2W, "Unit5: SlotF: CH2R"}, {2, 4, 127, ModType::Madi, "Unit3: SlotE: CH128"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lvlMeterCaption(c.unit, c.slot, c.ch, c.type), c.caption);
}
