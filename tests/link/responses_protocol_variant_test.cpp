// The protocol variant chosen from the connected unit's configuration response.

#include "base/link_result.h"
#include "link/protocol_variant.h"
#include "responses_test_util.h"

#include <gtest/gtest.h>

using namespace cvm;
using cvm::test::response;

// Checks how a unit's firmware version selects the protocol variant and the layouts that depend on
// it. A version is packed into one number, and ranges of that number map to variants. The choice
// from a configuration response reads bytes 27 to 29 in the layout of the variant asked, then
// reports the variant found and whether it differs, which calls for a reread. A response too short
// for those bytes leaves the asked variant in place.
TEST(ProtocolVariant, FirmwareNumbersMapToVariants)
{
    constexpr auto L = ProtocolVariant::Legacy, F2 = ProtocolVariant::Firmware2, F3 = ProtocolVariant::Firmware3;
    // The values sit on both sides of each boundary: Firmware2 begins at 223, 226 alone falls back
    // to Legacy, and Firmware3 begins at 300.
    const std::vector<std::pair<int, ProtocolVariant>> cases = {{0, L},    {222, L},  {223, F2}, {225, F2}, {226, L},
                                                                {227, F2}, {299, F2}, {300, F3}, {362, F3}};
    for (const auto& [v, variant] : cases)
        EXPECT_EQ(protocolVariantForFirmware(v), variant) << v;
    EXPECT_STREQ(protocolVariantName(F3), "Firmware3");
    EXPECT_STREQ(protocolVariantName(ProtocolVariant(7)), "variant ?");
    // Major times 100 plus middle times 10 plus minor: 300 + 20 + 4.
    EXPECT_EQ(firmwareNumber(3, 2, 4), 324);
}

TEST(ProtocolVariant, BytesAreReadInTheLayoutOfTheVariantAsked)
{
    struct Case {
        ProtocolVariant asked;
        uint8_t b27, b28, b29;
        ProtocolVariant variant;
        // True in just the rows where the variant found differs from the one asked.
        bool reread;
    };
    constexpr auto L = ProtocolVariant::Legacy, F2 = ProtocolVariant::Firmware2, F3 = ProtocolVariant::Firmware3;
    const std::vector<Case> cases = {
        {L, 2, 2, 2, L, false}, // 2.2.2
        {L, 2, 2, 6, L, false}, // 2.2.6 is old protocol
        {L, 2, 5, 0, F2, true}, // 2.5.0
        {L, 3, 6, 2, F3, true}, // 3.6.2
        {F3, 3, 0x62, 1, F3, false},
        {F2, 3, 0x10, 0, F3, true},
        {F3, 2, 0x50, 0, F2, true},
        // Read as Legacy, 0x62 would be middle 98.
        {L, 3, 0x62, 1, F3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.asked) << " " << int(c.b27) << "." << int(c.b28) << "." << int(c.b29));
        VariantChoice v;
        ASSERT_EQ(
            chooseProtocolVariant(response(28, 0x83, {{3, 11}, {27, c.b27}, {28, c.b28}, {29, c.b29}}), c.asked, v), 1);
        EXPECT_EQ(v.variant, c.variant);
        EXPECT_EQ(v.reread, c.reread);
    }
    // Outside Legacy, byte 28 holds two digits: 0x62 gives middle 6 and minor 2, which leaves byte
    // 29 for the derivative.
    const VersionBytes v1 = decodeFirmwareBytes(3, 0x62, 1, ProtocolVariant::Firmware2);
    EXPECT_EQ(v1.middle, 6);
    EXPECT_EQ(v1.minor, 2);
    EXPECT_EQ(v1.derivative, 1);
    // Legacy spends byte 29 on the minor number, so the derivative is reported as 255.
    EXPECT_EQ(decodeFirmwareBytes(3, 2, 4, ProtocolVariant::Legacy).derivative, 255);
}

TEST(ProtocolVariant, ShortResponseKeepsTheAskedVariant)
{
    VariantChoice v;
    // A count of 27 ends the data at byte 28, one short of the last version byte.
    EXPECT_EQ(chooseProtocolVariant(response(27, 0x83, {}), ProtocolVariant::Firmware2, v), int(LinkResult::Malformed));
    EXPECT_EQ(v.variant, ProtocolVariant::Firmware2);
    EXPECT_FALSE(v.reread);
}

TEST(ProtocolVariant, LayoutSwitches)
{
    EXPECT_FALSE(clockStatusWideLayout(323));
    EXPECT_TRUE(clockStatusWideLayout(324));
    // Both numbers must reach 362, and a true flag refuses even 400.
    EXPECT_TRUE(opticalExtraValid(362, 362, false));
    EXPECT_FALSE(opticalExtraValid(361, 362, false));
    EXPECT_FALSE(opticalExtraValid(362, 361, false));
    EXPECT_FALSE(opticalExtraValid(400, 400, true));
}
