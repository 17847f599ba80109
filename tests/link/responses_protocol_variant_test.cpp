// The protocol variant chosen from the connected unit's configuration response.

#include "base/link_result.h"
#include "link/protocol_variant.h"
#include "responses_test_util.h"

#include <gtest/gtest.h>

using namespace cvm;
using cvm::test::response;

TEST(ProtocolVariant, FirmwareNumbersMapToVariants)
{
    const std::vector<std::pair<int, int>> cases = {{0, 0},   {222, 0}, {223, 1}, {225, 1}, {226, 0},
                                                    {227, 1}, {299, 1}, {300, 2}, {362, 2}};
    for (const auto& [v, variant] : cases)
        EXPECT_EQ(protocolVariantForFirmware(v), variant) << v;
    EXPECT_EQ(firmwareNumber(3, 2, 4), 324);
}

TEST(ProtocolVariant, BytesAreReadInTheLayoutOfTheVariantAsked)
{
    struct Case {
        int asked;
        uint8_t b27, b28, b29;
        int variant;
        bool reread;
    };
    const std::vector<Case> cases = {
        {0, 2, 2, 2, 0, false}, // 2.2.2
        {0, 2, 2, 6, 0, false}, // 2.2.6 is old protocol
        {0, 2, 5, 0, 1, true},  // 2.5.0
        {0, 3, 6, 2, 2, true},  // 3.6.2
        {2, 3, 0x62, 1, 2, false},
        {1, 3, 0x10, 0, 2, true},
        {2, 2, 0x50, 0, 1, true},
        // Read as variant 0, 0x62 would be middle 98.
        {0, 3, 0x62, 1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked << " " << int(c.b27) << "." << int(c.b28) << "." << int(c.b29));
        VariantChoice v;
        ASSERT_EQ(
            chooseProtocolVariant(response(28, 0x83, {{3, 11}, {27, c.b27}, {28, c.b28}, {29, c.b29}}), c.asked, v), 1);
        EXPECT_EQ(v.variant, c.variant);
        EXPECT_EQ(v.reread, c.reread);
    }
    const VersionBytes v1 = decodeFirmwareBytes(3, 0x62, 1, 1);
    EXPECT_EQ(v1.middle, 6);
    EXPECT_EQ(v1.minor, 2);
    EXPECT_EQ(v1.derivative, 1);
    EXPECT_EQ(decodeFirmwareBytes(3, 2, 4, 0).derivative, 255);
}

TEST(ProtocolVariant, ShortResponseKeepsTheAskedVariant)
{
    VariantChoice v;
    EXPECT_EQ(chooseProtocolVariant(response(27, 0x83, {}), 1, v), int(LinkResult::Malformed));
    EXPECT_EQ(v.variant, 1);
    EXPECT_FALSE(v.reread);
}

TEST(ProtocolVariant, LayoutSwitches)
{
    EXPECT_FALSE(clockStatusWideLayout(323));
    EXPECT_TRUE(clockStatusWideLayout(324));
    EXPECT_TRUE(opticalExtraValid(362, 362, false));
    EXPECT_FALSE(opticalExtraValid(361, 362, false));
    EXPECT_FALSE(opticalExtraValid(362, 361, false));
    EXPECT_FALSE(opticalExtraValid(400, 400, true));
}
