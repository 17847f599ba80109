// Slot-status decoders (every module layout and the box layouts) against hand-written bytes.

#include "base/link_result.h"
#include "link/responses_slot.h"
#include "responses_test_util.h"

#include <gtest/gtest.h>

using namespace cvm;
using cvm::test::response;

// Decodes 0xA3 status responses, for module slots first and then for boxes. For a slot, byte 4
// names the module type, which is checked against the type the caller expects and then decides how
// the following bytes are read. The box decoders take their fields from fixed places in the same
// kind of response. Data ends at index count + 1, so many layouts are tried once at their exact
// length and once a byte short, which must give Malformed.
TEST(SlotStatusResponse, MicIn)
{
    const auto r = response({11, 0xA3, 0, 0, 1, 0, 0x05, 0x02, 0x08, 101, 120, 156, 84});
    SlotStatus s;
    // Bytes 6, 7 and 8 are the phantom, limiter and pad masks, and the gains follow from byte 9,
    // one per channel.
    ASSERT_EQ(decodeSlotStatus(r, 1, 4, s), 1);
    EXPECT_EQ(s.phantom, 0x05);
    EXPECT_EQ(s.limiter, 0x02);
    EXPECT_EQ(s.pad, 0x08);
    EXPECT_EQ(s.gainCount, 4);
    EXPECT_EQ((std::array<uint8_t, 4>{s.gain[0], s.gain[1], s.gain[2], s.gain[3]}),
              (std::array<uint8_t, 4>{101, 120, 156, 84}));
    // Eight gains would run to byte 16, but a count of 11 ends the data at byte 12.
    EXPECT_EQ(decodeSlotStatus(r, 1, 8, s), int(LinkResult::Malformed)) << "eight gains do not fit";
}

TEST(SlotStatusResponse, Aes3MadiGpiAndPlainModules)
{
    SlotStatus s;
    ASSERT_EQ(decodeSlotStatus(response({6, 0xA3, 0, 0, 7, 0x03, 0x01, 0x02}), 7, 8, s), 1);
    EXPECT_EQ(s.src, 0x03);
    EXPECT_EQ(s.errors, 0x01);
    EXPECT_EQ(s.emphasis, 0x02);

    ASSERT_EQ(decodeSlotStatus(response({7, 0xA3, 0, 0, 23, 0, 0, 0, 0x21}), 23, 128, s), 1);
    EXPECT_TRUE(s.legacy);
    EXPECT_FALSE(s.optical);
    EXPECT_TRUE(s.madiSrc);
    // Byte 8 carries the flags: 0x10 sets optical alone, 0x21 the other two. The same s is decoded
    // again, so flags from the previous response must be cleared.
    ASSERT_EQ(decodeSlotStatus(response({7, 0xA3, 0, 0, 23, 0, 0, 0, 0x10}), 23, 128, s), 1);
    EXPECT_FALSE(s.legacy);
    EXPECT_TRUE(s.optical);
    EXPECT_FALSE(s.madiSrc);

    // GPI with 10 channels: channels 1, 8 and 9 are outputs.
    ASSERT_EQ(decodeSlotStatus(response({5, 0xA3, 0, 0, 24, 0x02, 0x03}), 24, 10, s), 1);
    EXPECT_EQ(s.gpiChannels, 10);
    // One bit per channel, lowest bit first: 0x02 in byte 5 is channel 1, and 0x03 in byte 6 is
    // channels 8 and 9.
    const std::array<uint8_t, 10> out{0, 1, 0, 0, 0, 0, 0, 0, 1, 1};
    for (size_t c = 0; c < out.size(); ++c)
        EXPECT_EQ(s.gpiOutput[c], out[c]) << c;
    // Ten channels need two mask bytes, and this frame ends after the first.
    EXPECT_EQ(decodeSlotStatus(response({4, 0xA3, 0, 0, 24, 0x02}), 24, 10, s), int(LinkResult::Malformed));

    // Line Out uses only byte 4.
    ASSERT_EQ(decodeSlotStatus(response({3, 0xA3, 0, 0, 3}), 3, 8, s), 1);
    EXPECT_EQ(s.type, 3);
}

TEST(SlotStatusResponse, IntercomLayouts)
{
    // The two-wire layout has three setting bytes, 5 to 7, before its 18 gains, which therefore
    // fill bytes 8 to 25.
    std::map<size_t, uint8_t> twoWire{{4, 12}, {5, 1}, {6, 0x02}, {7, 0x01}};
    for (size_t i = 0; i < 18; ++i)
        twoWire[8 + i] = uint8_t(30 + i);
    SlotStatus s;
    ASSERT_EQ(decodeSlotStatus(response(24, 0xA3, twoWire), 12, 2, s), 1);
    EXPECT_EQ(s.twoWireType, 1);
    EXPECT_EQ(s.linePower, 0x02);
    EXPECT_EQ(s.termination, 0x01);
    EXPECT_EQ(s.intcmGain[0], 30);
    EXPECT_EQ(s.intcmGain[17], 47);
    EXPECT_EQ(decodeSlotStatus(response(23, 0xA3, twoWire), 12, 2, s), int(LinkResult::Malformed));

    // The four-wire layout has no setting bytes, so the gains start right at byte 5 and end at 22.
    std::map<size_t, uint8_t> fourWire{{4, 13}};
    for (size_t i = 0; i < 18; ++i)
        fourWire[5 + i] = uint8_t(i);
    ASSERT_EQ(decodeSlotStatus(response(21, 0xA3, fourWire), 13, 2, s), 1);
    // The 18 gains are nine per port, so port 1 begins at index 9, read from byte 14.
    EXPECT_EQ(s.intcmGain[9], 9) << "port 1's input gain";
    EXPECT_EQ(s.intcmGain[17], 17);
    EXPECT_EQ(decodeSlotStatus(response(20, 0xA3, fourWire), 13, 2, s), int(LinkResult::Malformed));
}

TEST(SlotStatusResponse, CommunicationInterface)
{
    // Byte 5 is the box type, 6 to 9 the box ids and 10 to 18 the virtual slots, so a count of 17
    // is the least that fits.
    const auto r = response({17, 0xA3, 0, 0, 22, 4, 0x02, 0xFF, 0x07, 0xFF, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    SlotStatus s;
    ASSERT_EQ(decodeSlotStatus(r, 22, 4, s), 1);
    EXPECT_EQ(s.boxType, 4);
    EXPECT_EQ(s.boxIds, (std::array<uint8_t, 4>{0x02, 0xFF, 0x07, 0xFF}));
    EXPECT_EQ(s.virtualSlots, (std::array<uint8_t, 9>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(decodeSlotStatus(response(16, 0xA3, {{4, 22}}), 22, 4, s), int(LinkResult::Malformed));
}

TEST(SlotStatusResponse, ReportedTypeMustMatchTheModel)
{
    SlotStatus s;
    // The frame is long enough for either type, so the refusal comes from the mismatch between
    // reported type 1 and expected type 2.
    EXPECT_EQ(decodeSlotStatus(response(12, 0xA3, {{4, 1}}), 2, 4, s), int(LinkResult::AnswerRefused));
    EXPECT_EQ(decodeSlotStatus(response(12, 0xA3, {{4, 1}}), kAnyModuleType, 4, s), 1);
    // An "Unknown" or out-of-table code counts as no module.
    for (uint8_t code : {uint8_t(14), uint8_t(15), uint8_t(25), uint8_t(200)}) {
        // Type 0 is expected, and the comparison uses the type after this mapping, so these codes
        // match. rawType keeps the code as received.
        ASSERT_EQ(decodeSlotStatus(response(3, 0xA3, {{4, code}}), 0, 0, s), 1) << int(code);
        EXPECT_EQ(s.type, 0);
        EXPECT_EQ(s.rawType, code);
    }
    // Accepting any type does not lift the length check: the data ends at byte 2, before the type
    // in byte 4.
    EXPECT_EQ(decodeSlotStatus(response({1, 0xA3, 0}), kAnyModuleType, 0, s), int(LinkResult::Malformed));
}

TEST(BoxStatusResponse, Microphones)
{
    // Two audio 4-in/4-out boxes share the bytes: the first in the low nibble and gains 9..12,
    // the second in the high nibble and gains 13..16.
    const auto r = response({15, 0xA3, 0, 0, 0, 0, 0x5A, 0x3C, 0x81, 101, 102, 103, 104, 111, 112, 113, 114});
    BoxMicStatus b;
    // False selects the first box: the low nibbles of 0x5A, 0x3C and 0x81 give 0x0A, 0x0C and
    // 0x01.
    ASSERT_EQ(decodeBoxMicStatus(r, 4, false, 4, b), 1);
    EXPECT_EQ(b.phantom, 0x0A);
    EXPECT_EQ(b.limiter, 0x0C);
    EXPECT_EQ(b.pad, 0x01);
    EXPECT_EQ((std::array<uint8_t, 4>{b.gain[0], b.gain[1], b.gain[2], b.gain[3]}),
              (std::array<uint8_t, 4>{101, 102, 103, 104}));
    ASSERT_EQ(decodeBoxMicStatus(r, 4, true, 4, b), 1);
    EXPECT_EQ(b.phantom, 0x05);
    EXPECT_EQ(b.limiter, 0x03);
    EXPECT_EQ(b.pad, 0x08);
    EXPECT_EQ(b.gain[0], 111);
    EXPECT_EQ(b.gain[3], 114);
    // The raw field keeps the whole shared byte, including the other box's nibble.
    EXPECT_EQ(b.rawPhantom, 0x5A);

    // An 8-in box takes the whole bytes and gains 9..16.
    ASSERT_EQ(decodeBoxMicStatus(r, 8, false, 8, b), 1);
    EXPECT_EQ(b.phantom, 0x5A);
    EXPECT_EQ(b.gain[7], 114);
    // A commentary box has one microphone, gain in byte 9.
    ASSERT_EQ(decodeBoxMicStatus(r, 1, false, 4, b), 1);
    EXPECT_EQ(b.inputs, 1);
    EXPECT_EQ(b.gain[0], 101);
    // Byte 10 holds 102 and b had a second gain before, yet the unused entry must read zero.
    EXPECT_EQ(b.gain[1], 0);

    // The second box's last gain is in byte 16, one past the end of this data.
    EXPECT_EQ(decodeBoxMicStatus(response(14, 0xA3, {}), 4, true, 4, b), int(LinkResult::Malformed));
    // Ends at byte 8, just before the first gain.
    EXPECT_EQ(decodeBoxMicStatus(response(7, 0xA3, {}), 2, false, 1, b), int(LinkResult::Malformed));
    EXPECT_EQ(decodeBoxMicStatus(r, 3, false, 4, b), int(LinkResult::Malformed)) << "no such box type";
}

TEST(BoxStatusResponse, IntercomGroupSkipsEntriesZeroAndNine)
{
    std::map<size_t, uint8_t> bytes;
    // 0xEE marks the two entries to be skipped, so using either would show up among the gains.
    for (size_t j = 0; j < 18; ++j)
        bytes[5 + j] = uint8_t(j == 0 || j == 9 ? 0xEE : 40 + j);
    BoxIntercomStatus b;
    ASSERT_EQ(decodeBoxIntercomStatus(response(21, 0xA3, bytes), b), 1);
    EXPECT_EQ(b.gain[0], 41);
    EXPECT_EQ(b.gain[7], 48);
    // Past the second skipped entry the offset grows by one: gain[7] comes from entry 8, gain[8]
    // from entry 10, whose value is 40 + 10.
    EXPECT_EQ(b.gain[8], 50);
    EXPECT_EQ(b.gain[15], 57);
    // Entry 17 is in byte 22, and a count of 20 ends at byte 21.
    EXPECT_EQ(decodeBoxIntercomStatus(response(20, 0xA3, bytes), b), int(LinkResult::Malformed));
}
