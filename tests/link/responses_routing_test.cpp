// Routing-number decoders (every request form) against hand-written bytes.

#include "base/link_result.h"
#include "link/responses_routing.h"
#include "responses_test_util.h"

#include <gtest/gtest.h>

using namespace cvm;
using cvm::test::response;

// Feeds hand-made 0xAD responses to the routing-number decoders and checks the values and the
// length limits. Byte 0 is the count, and the last data byte sits at index count + 1. Most
// decoders are therefore tried with a count that just reaches their last byte and with one less,
// which must give Malformed. Module, virtual-slot, MADI and intercom numbers take two bytes, high
// byte first, while GPI numbers take one. Success is returned as 1.
TEST(RoutingNumbersResponse, OrdinaryModuleNumbersAndGroupBytes)
{
    // Mic In, 4 channels: numbers 1, 0x0102, 0, 256 at 4 + 3c; groups at 16..19.
    const auto r = response({18, 0xAD, 0, 0, 0x00, 0x01, 0, 0x01, 0x02, 0, 0x00, 0x00, 0, 0x01, 0x00, 0, 3, 0, 12, 1});
    ModuleRoutingNumbers m;
    ASSERT_EQ(decodeModuleRoutingNumbers(r, 4, routingGroupInputs(1, 4), m), 1);
    EXPECT_EQ(m.channels, 4);
    EXPECT_EQ((std::array<uint16_t, 4>{m.numbers[0], m.numbers[1], m.numbers[2], m.numbers[3]}),
              (std::array<uint16_t, 4>{1, 0x0102, 0, 256}));
    EXPECT_EQ(m.groupInputs, 4);
    EXPECT_EQ((std::array<uint8_t, 4>{m.groups[0], m.groups[1], m.groups[2], m.groups[3]}),
              (std::array<uint8_t, 4>{3, 0, 12, 1}));
    // The fourth group is in byte 19, which needs a count of 18; 17 ends at byte 18.
    EXPECT_EQ(decodeModuleRoutingNumbers(response(17, 0xAD, {}), 4, 4, m), int(LinkResult::Malformed));

    // AES3 Bid, 4 channels: groups for the two inputs only, at 16 and 17.
    ASSERT_EQ(decodeModuleRoutingNumbers(response(16, 0xAD, {{16, 5}, {17, 6}}), 4, routingGroupInputs(3, 4), m), 1);
    // Four channels of this type give two group inputs, so the result follows the helper's answer
    // and not the channel count.
    EXPECT_EQ(m.groupInputs, 2);
    EXPECT_EQ(m.groups[1], 6);
    // An output module has no group bytes: the frame may end after the last number.
    EXPECT_EQ(routingGroupInputs(2, 8), 0);
    EXPECT_EQ(routingGroupInputs(4, 2), 0);
    ASSERT_EQ(decodeModuleRoutingNumbers(response(13, 0xAD, {{13, 0x02}, {14, 0x03}}), 4, 0, m), 1);
    EXPECT_EQ(m.numbers[3], 0x0203);
    // Ends at byte 13, so the low byte of the fourth number is missing.
    EXPECT_EQ(decodeModuleRoutingNumbers(response(12, 0xAD, {}), 4, 0, m), int(LinkResult::Malformed));
    // Counts beyond the layout are limited, and then fail for want of bytes.
    EXPECT_EQ(decodeModuleRoutingNumbers(response(117, 0xAD, {}), 1000, 1000, m), int(LinkResult::Malformed));
    // With 28 channels the groups start at 4 + 3 * 28 = 88. Limited to 28 they end at byte 115,
    // inside a frame whose data runs to 118.
    EXPECT_EQ(decodeModuleRoutingNumbers(response(117, 0xAD, {}), 28, 1000, m), 1);
    EXPECT_EQ(m.groupInputs, 28);
}

TEST(RoutingNumbersResponse, VirtualSlotAndMadiBlocks)
{
    // Serves both decoders, as they share a layout: number c at 4 + 3c, high byte first, and the
    // eight groups from byte 28 to 35. Number 7 is thus in bytes 25 and 26.
    const std::map<size_t, uint8_t> bytes{{4, 0x00}, {5, 0x07}, {25, 0x01}, {26, 0x00}, {28, 2}, {35, 9}};
    VirtualSlotRoutingNumbers v;
    ASSERT_EQ(decodeVirtualSlotRoutingNumbers(response(34, 0xAD, bytes), v), 1);
    EXPECT_EQ(v.numbers[0], 7);
    EXPECT_EQ(v.numbers[7], 256);
    EXPECT_EQ(v.groups[0], 2);
    EXPECT_EQ(v.groups[7], 9);
    // A count of 33 ends at byte 34 and cuts off the last group.
    EXPECT_EQ(decodeVirtualSlotRoutingNumbers(response(33, 0xAD, bytes), v), int(LinkResult::Malformed));

    MadiRoutingBlock b;
    ASSERT_EQ(decodeMadiRoutingBlock(response(34, 0xAD, bytes), true, b), 1);
    EXPECT_TRUE(b.hasGroups);
    EXPECT_EQ(b.numbers[7], 256);
    EXPECT_EQ(b.groups[7], 9);
    // An output block needs no group bytes.
    ASSERT_EQ(decodeMadiRoutingBlock(response(25, 0xAD, bytes), false, b), 1);
    EXPECT_FALSE(b.hasGroups);
    // b still held group 2 from the decoding above, so a zero shows that old groups are cleared.
    EXPECT_EQ(b.groups[0], 0);
    EXPECT_EQ(decodeMadiRoutingBlock(response(33, 0xAD, bytes), true, b), int(LinkResult::Malformed));
    // Number 7 ends in byte 26, and a count of 24 stops at 25.
    EXPECT_EQ(decodeMadiRoutingBlock(response(24, 0xAD, bytes), false, b), int(LinkResult::Malformed));
}

// Here k runs from 1 to 8, so the first listen number is in bytes 9 and 10 and the last in 23 and
// 24. The 0xEE in byte 7 belongs to no field and must not show up in the own number or the group.
TEST(RoutingNumbersResponse, IntercomPort)
{
    // Own number 0x0105 in bytes 5, 6; group byte 8; listen k at 7 + 2k, 8 + 2k.
    const auto r =
        response({23, 0xAD, 0, 0, 0, 0x01, 0x05, 0xEE, 4, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0x01, 0x00});
    IntercomPortRoutingNumbers p;
    ASSERT_EQ(decodeIntercomPortRoutingNumbers(r, p), 1);
    EXPECT_EQ(p.own, 0x0105);
    EXPECT_EQ(p.group, 4);
    EXPECT_EQ(p.listen, (std::array<uint16_t, 8>{1, 2, 3, 4, 5, 6, 7, 256}));
    EXPECT_EQ(decodeIntercomPortRoutingNumbers(response(22, 0xAD, {}), p), int(LinkResult::Malformed));
}

TEST(RoutingNumbersResponse, GpiBlocksAndCommentaryGpi)
{
    GpiRoutingBlock g;
    // Channel c is the single byte 5 + c, so four channels need data up to byte 8, a count of 7.
    ASSERT_EQ(decodeGpiRoutingBlock(response({7, 0xAD, 0, 0, 0, 1, 128, 255, 0}), 4, g), 1);
    EXPECT_EQ(g.count, 4);
    EXPECT_EQ((std::array<uint8_t, 4>{g.numbers[0], g.numbers[1], g.numbers[2], g.numbers[3]}),
              (std::array<uint8_t, 4>{1, 128, 255, 0}));
    EXPECT_EQ(decodeGpiRoutingBlock(response({6, 0xAD, 0, 0, 0, 1, 128, 255}), 4, g), int(LinkResult::Malformed));
    // A block never covers more than 21 channels.
    ASSERT_EQ(decodeGpiRoutingBlock(response(25, 0xAD, {{25, 21}}), 40, g), 1);
    EXPECT_EQ(g.count, 21);
    // The last channel of a full block is in byte 5 + 20 = 25.
    EXPECT_EQ(g.numbers[20], 21);

    CommentaryGpiNumbers c;
    ASSERT_EQ(decodeCommentaryGpiNumbers(response({7, 0xAD, 0, 0, 0, 10, 11, 12, 13}), c), 1);
    EXPECT_EQ(c.numbers, (std::array<uint8_t, 4>{10, 11, 12, 13}));
    EXPECT_EQ(decodeCommentaryGpiNumbers(response({6, 0xAD, 0, 0, 0, 10, 11, 12}), c), int(LinkResult::Malformed));
}
