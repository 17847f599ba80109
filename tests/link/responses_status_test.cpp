// Status decoders against response bytes written out by hand.

#include "base/link_result.h"
#include "link/responses.h"
#include "responses_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace cvm;
using cvm::test::response;

// Data starts at byte 2, so a DBC of 9 ends at byte 10. Both masks have their low byte first:
// bytes 3 and 4 give presence 0x8005, bits 0, 2 and 15, and bytes 9 and 10 lock units 0 and 9.
TEST(SystemStatusResponse, FlagsPresenceAndKeyLock)
{
    const auto r = response({9, 0x82, 0x28, 0x05, 0x80, 0, 0, 0, 0, 0x01, 0x02});
    SystemStatus s;
    ASSERT_EQ(decodeSystemStatus(r, s), 1);
    EXPECT_EQ(s.errorFlags(), 0x28);
    EXPECT_EQ(s.presence, 0x8005);
    EXPECT_TRUE(s.present(0));
    EXPECT_TRUE(s.present(2));
    EXPECT_TRUE(s.present(15));
    EXPECT_FALSE(s.present(1));
    EXPECT_FALSE(s.present(16));
    ASSERT_TRUE(s.hasKeyLock);
    EXPECT_TRUE(s.locked(0));
    EXPECT_TRUE(s.locked(9));
    EXPECT_FALSE(s.locked(1));
}

TEST(SystemStatusResponse, ShortAnswerHasNoKeyLockAndTooShortFails)
{
    SystemStatus s;
    // Bytes 9 and 10 of the buffer hold stale 0xEE: they must not become lock bits.
    ASSERT_EQ(decodeSystemStatus(response({3, 0x82, 0x00, 0x03, 0x00}), s), 1);
    EXPECT_EQ(s.presence, 0x0003);
    EXPECT_FALSE(s.hasKeyLock);
    EXPECT_EQ(s.keyLock, 0);
    // A DBC of 2 ends at byte 3, before the high presence byte. Byte 4 holds the checksum 0x87
    // here and must not turn into presence bits.
    EXPECT_EQ(decodeSystemStatus(response({2, 0x82, 0x00, 0x03}), s), int(LinkResult::Malformed));
    EXPECT_EQ(decodeSystemStatus(std::span<const uint8_t>(), s), int(LinkResult::Malformed));
}

// Byte 3 is the slot count; slot s has its type at byte 5 + 2s and its channel count at byte 6 +
// 2s, so slot F ends at byte 16.
TEST(UnitConfigurationResponse, SixSlotUnitReadsOnlyItsSixModulePairs)
{
    // Slots A..F: Mic In 4, Comm. (reports 9), none, MADI 128, type 14 "Unknown", type 40.
    // Bytes 17..26 hold pairs that belong to no slot of a 6-slot unit.
    const auto r = response(28, 0x83,
                            {{3, 6},
                             {5, 1},
                             {6, 4},
                             {7, 22},
                             {8, 9},
                             {11, 23},
                             {12, 128},
                             {13, 14},
                             {14, 8},
                             {15, 40},
                             {16, 4},
                             {17, 1},
                             {18, 4},
                             {25, 2},
                             {26, 8},
                             {27, 3},
                             {28, 2},
                             {29, 4}});
    UnitConfiguration c;
    ASSERT_EQ(decodeUnitConfiguration(r, ProtocolVariant::Legacy, c), 1);
    EXPECT_EQ(c.slots, 6);
    EXPECT_FALSE(c.isVxb64());
    // Slot B comes out with 4 channels instead of the 9 reported, and types 14 and 40 lose their
    // channel counts along with the type.
    const std::array<std::pair<int, int>, 6> expected{{{1, 4}, {22, 4}, {0, 0}, {23, 128}, {0, 0}, {0, 0}}};
    for (size_t s = 0; s < 6; ++s) {
        EXPECT_EQ(c.modules[s].type, expected[s].first) << s;
        EXPECT_EQ(c.modules[s].chnum, expected[s].second) << s;
    }
    for (size_t s = 6; s < 11; ++s)
        EXPECT_EQ(c.modules[s].type, 0) << s;
    // The Legacy layout has one byte per firmware digit, 27 to 29, and leaves the derivative at
    // 255. number() joins the digits: 3, 2, 4 become 324.
    EXPECT_EQ(c.firmware.major, 3);
    EXPECT_EQ(c.firmware.middle, 2);
    EXPECT_EQ(c.firmware.minor, 4);
    EXPECT_EQ(c.firmware.derivative, 255);
    EXPECT_EQ(c.firmware.number(), 324);
    EXPECT_FALSE(c.hasMrx72);
}

// Firmware3 packs two digits into byte 28: 0x62 is middle 6 and minor 2, which leaves byte 29 for
// the derivative. Byte 4 = 1 on an 11-slot unit announces the MRX-72, whose byte 32 is packed the
// same way: 0x15 is middle 1, minor 5.
TEST(UnitConfigurationResponse, ElevenSlotUnitWithMrx72AndNewerVariant)
{
    const auto r = response(
        32, 0x83, {{2, 2}, {3, 11}, {4, 1}, {25, 3}, {26, 200}, {27, 3}, {28, 0x62}, {29, 7}, {32, 0x15}, {33, 9}});
    UnitConfiguration c;
    ASSERT_EQ(decodeUnitConfiguration(r, ProtocolVariant::Firmware3, c), 1);
    EXPECT_TRUE(c.isVxb64());
    EXPECT_EQ(c.modules[10].type, 3);
    EXPECT_EQ(c.modules[10].chnum, 128) << "a channel count is limited to 128";
    EXPECT_EQ(c.firmware.number(), 362);
    EXPECT_EQ(c.firmware.derivative, 7);
    ASSERT_TRUE(c.hasMrx72);
    EXPECT_EQ(c.mrx72.major, 2);
    EXPECT_EQ(c.mrx72.middle, 1);
    EXPECT_EQ(c.mrx72.minor, 5);
    EXPECT_EQ(c.mrx72.derivative, 9);

    // Byte 4 = 1 on a 6-slot unit is no MRX-72.
    UnitConfiguration six;
    // DBC 28 ends at byte 29, so this decodes only because a 6-slot unit is not required to send
    // the MRX-72 bytes up to 33.
    ASSERT_EQ(decodeUnitConfiguration(response(28, 0x83, {{3, 6}, {4, 1}}), ProtocolVariant::Firmware3, six), 1);
    EXPECT_FALSE(six.hasMrx72);
}

TEST(UnitConfigurationResponse, BadSlotCountAndShortFrames)
{
    UnitConfiguration c;
    EXPECT_EQ(decodeUnitConfiguration(response(28, 0x83, {{3, 7}}), ProtocolVariant::Legacy, c), -100);
    EXPECT_EQ(decodeUnitConfiguration(response(27, 0x83, {{3, 6}}), ProtocolVariant::Legacy, c),
              int(LinkResult::Malformed))
        << "no byte 29";
    EXPECT_EQ(decodeUnitConfiguration(response(31, 0x83, {{3, 11}, {4, 1}}), ProtocolVariant::Firmware3, c),
              int(LinkResult::Malformed))
        << "no MRX-72 byte 33";
    // Byte 3 is the checksum 0x84 here. The length has to be checked before it is read as a slot
    // count, or the result would be that of a bad count.
    EXPECT_EQ(decodeUnitConfiguration(response({1, 0x83, 0}), ProtocolVariant::Legacy, c), int(LinkResult::Malformed));
}

// A channel takes two bits, lowest first, and slot s uses bytes 3 + 2s and 4 + 2s. 0xE4 is 11 10
// 01 00 in binary, read from the right as 0, 1, 2, 3. Slot K ends at byte 24, where 0x04 puts code
// 1 in bits 2..3, channel 5.
TEST(AudioPeakResponse, BlockZeroLengthAndCodes)
{
    // Slot A: channels 0..3 = 0, 1, 2, 3 (0xE4), channels 4..7 = 3, 2, 1, 0 (0x1B); slot K channel 5 = 1.
    const std::map<size_t, uint8_t> bytes{{2, 0x00}, {3, 0xE4}, {4, 0x1B}, {24, 0x04}, {25, 2}, {26, 3}, {27, 17}};
    AudioPeakModules p;
    ASSERT_EQ(decodeAudioPeakModules(response(26, 0x84, bytes), p), 1);
    EXPECT_EQ(p.codes[0], (std::array<uint8_t, 8>{0, 1, 2, 3, 3, 2, 1, 0}));
    EXPECT_EQ(p.codes[10][5], 1);
    EXPECT_EQ(p.codes[10][4], 0);
    EXPECT_EQ(p.meterSlot, 2);
    EXPECT_EQ(p.meterChannel, 3);
    EXPECT_EQ(p.meterValue, 17);
    EXPECT_FALSE(p.frozen());

    // DBC 26 and 27 are both accepted, 25 and 28 are not. With 25 the map still fills byte 27, the
    // meter value, but it lies past the data, so the length must decide.
    EXPECT_EQ(decodeAudioPeakModules(response(27, 0x84, bytes), p), 1);
    EXPECT_EQ(decodeAudioPeakModules(response(28, 0x84, bytes), p), int(LinkResult::Malformed));
    EXPECT_EQ(decodeAudioPeakModules(response(25, 0x84, bytes), p), int(LinkResult::Malformed));

    ASSERT_EQ(decodeAudioPeakModules(response(26, 0x84, {{2, 0x10}}), p), 1);
    EXPECT_TRUE(p.frozen());
}

// Sixteen virtual slots of two bytes fill bytes 3 to 34, which is exactly DBC 33; one byte less or
// more is refused.
TEST(AudioPeakResponse, VirtualBlocksAndMadi)
{
    AudioPeakVirtual v;
    // Virtual slot 1 (bytes 5, 6): x = 5 is bits 2..3 of byte 6.
    ASSERT_EQ(decodeAudioPeakVirtual(response(33, 0x84, {{5, 0x03}, {6, 0x08}}), v), 1);
    EXPECT_EQ(virtualPeakCode(v.table, 1, 0), 3);
    EXPECT_EQ(virtualPeakCode(v.table, 1, 5), 2);
    EXPECT_EQ(virtualPeakCode(v.table, 1, 8), 0) << "x beyond 7 is not read";
    EXPECT_EQ(virtualPeakCode(v.table, 16, 0), 0) << "outside one block's table";
    std::array<uint8_t, 64> joined{};
    joined[2 * 17 + 1] = 0x40; // virtual slot 17, x = 7
    EXPECT_EQ(virtualPeakCode(joined, 17, 7), 1);
    EXPECT_EQ(decodeAudioPeakVirtual(response(32, 0x84, {}), v), int(LinkResult::Malformed));
    EXPECT_EQ(decodeAudioPeakVirtual(response(34, 0x84, {}), v), int(LinkResult::Malformed));

    AudioPeakMadi m;
    // Channel c sits in byte 3 + c / 4 at bits 2 * (c % 4) and up: channel 5 in byte 4, bits 2..3,
    // channel 127 in byte 34, bits 6..7.
    ASSERT_EQ(decodeAudioPeakMadi(response(33, 0x84, {{4, 0x0C}, {34, 0xC0}}), 128, m), 1);
    EXPECT_EQ(m.channels, 128);
    EXPECT_EQ(m.codes[5], 3);
    EXPECT_EQ(m.codes[4], 0);
    EXPECT_EQ(m.codes[127], 3);
    EXPECT_EQ(decodeAudioPeakMadi(response(20, 0x84, {}), 128, m), int(LinkResult::Malformed));
    // The count is cut to 128 before the length check; 500 channels would need 125 bytes, more
    // than the buffer holds.
    EXPECT_EQ(decodeAudioPeakMadi(response(33, 0x84, {}), 500, m), 1);
    EXPECT_EQ(m.channels, 128);
}

// Byte 2 is the pending count, byte 3 the code, and details follow. The frames here all carry four
// detail bytes, so a shorter entry shows that the code sets how many are kept: code 5 keeps 0xA1
// and 0xA2, code 7 none.
TEST(ErrorStatusResponse, DetailCountsFollowTheCode)
{
    struct Case {
        uint8_t code;
        std::vector<uint8_t> entry;
    };
    const std::vector<Case> cases = {
        {1, {1, 0xA1}},
        {3, {3, 0xA1}},
        {8, {8, 0xA1}},
        {9, {9, 0xA1}},
        {12, {12, 0xA1}},
        {5, {5, 0xA1, 0xA2}},
        {6, {6, 0xA1, 0xA2}},
        {13, {13, 0xA1, 0xA2}},
        {16, {16, 0xA1, 0xA2}},
        {21, {21, 0xA1, 0xA2}},
        {11, {11, 0xA1, 0xA2, 0xA3}},
        {14, {14, 0xA1, 0xA2, 0xA3}},
        {15, {15, 0xA1, 0xA2, 0xA3}},
        {32, {32, 0xA1, 0xA2, 0xA3}},
        {48, {48, 0xA1, 0xA2, 0xA3}},
        {2, {2, 0xA1, 0xA2, 0xA3, 0xA4}},
        {7, {7}},
        {0, {0}},
        {255, {255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        ErrorStatus e;
        ASSERT_EQ(decodeErrorStatus(response({6, 0x85, 3, c.code, 0xA1, 0xA2, 0xA3, 0xA4}), e), 1);
        EXPECT_EQ(e.pending, 3);
        EXPECT_EQ(e.entry(), c.entry);
    }
}

TEST(ErrorStatusResponse, NoEntryAndShortFrames)
{
    ErrorStatus e;
    EXPECT_EQ(decodeErrorStatus(response({2, 0x85, 0, 0}), e), -10);
    EXPECT_EQ(e.pending, 0);
    // Code 2 has four details: a short entry keeps the two it has, for the text to show "?" for the rest.
    ASSERT_EQ(decodeErrorStatus(response({4, 0x85, 1, 2, 0xA1, 0xA2}), e), 1);
    // Byte 6 is already the checksum and must not be taken as a third detail.
    EXPECT_EQ(e.entry(), (std::vector<uint8_t>{2, 0xA1, 0xA2}));
    EXPECT_EQ(decodeErrorStatus(response({1, 0x85, 1}), e), int(LinkResult::Malformed));
    EXPECT_EQ(decodeErrorStatus(response({2, 0x85, 1, 7}), e), 1);
}

TEST(OpticalResponse, ValuesHighByteFirstAndOptionalExtraBytes)
{
    const auto r =
        response({16, 0x87, 0, 0x1E, 0x00, 0x27, 0x10, 0x03, 0xE8, 0x1F, 0x80, 0x00, 0x64, 0x00, 0x0A, 0x21, 5, 7});
    OpticalStatus o;
    ASSERT_EQ(decodeOpticalStatus(r, o), 1);
    EXPECT_EQ(o.tempDown, 0x1E00);
    // The raw temperature counts in steps of 1/256: 0x1E00 is 7680, and 7680 / 256 = 30.
    EXPECT_DOUBLE_EQ(opticalTemperature(o.tempDown), 30.0);
    EXPECT_EQ(o.txDown, 10000);
    // Raw 10000 stands for 0 dBm and a tenth of it for -10 dBm. Raw 0 has no finite logarithm,
    // hence the infinity below.
    EXPECT_NEAR(opticalPowerDbm(o.txDown), 0.0, 1e-9);
    EXPECT_EQ(o.rxDown, 1000);
    EXPECT_NEAR(opticalPowerDbm(o.rxDown), -10.0, 1e-9);
    EXPECT_EQ(o.tempUp, 0x1F80);
    EXPECT_EQ(o.txUp, 100);
    EXPECT_EQ(o.rxUp, 10);
    EXPECT_EQ(o.neighbours, 0x21);
    ASSERT_TRUE(o.hasExtra);
    EXPECT_EQ(o.extra1, 5);
    EXPECT_EQ(o.extra2, 7);
    EXPECT_TRUE(std::isinf(opticalPowerDbm(0)));

    // The same object still holds the extra bytes of the decode above, so a frame ending at byte
    // 15 has to reset hasExtra.
    ASSERT_EQ(decodeOpticalStatus(response(14, 0x87, {{15, 0x12}}), o), 1);
    EXPECT_FALSE(o.hasExtra);
    EXPECT_EQ(decodeOpticalStatus(response(13, 0x87, {}), o), int(LinkResult::Malformed));
}

// The firmware number picks the layout: at 323 the source is the low 3 bits and the rate the upper
// 5, at 324 they take 6 and 2 bits. 0x0B is thus rate 1, source 3 in the first, but rate 0, source
// 11 in the second. Unknown sources become 4.
TEST(ClockResponse, BothLayoutsAndUnknownValues)
{
    struct Case {
        int firmware;
        uint8_t raw;
        uint8_t fs;
        uint8_t source;
    };
    const std::vector<Case> cases = {
        {323, 0x0B, 1, 3},                                       // 96 kHz, BB
        {323, 0x0D, 1, 4},                                       // source 5 is unknown
        {323, 0x02, 0, 2}, {323, 0x13, 2, 3}, {323, 0xF8, 2, 0}, // rate 31 is no rate
        {324, 0x42, 1, 2}, {324, 0x0B, 0, 4},                    // 11 as a source in the wide layout
        {324, 0x81, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firmware << " " << int(c.raw));
        ClockStatus s;
        ASSERT_EQ(decodeClockStatus(response({2, 0x89, 0, c.raw}), c.firmware, s), 1);
        EXPECT_EQ(s.fs, c.fs);
        EXPECT_EQ(s.source, c.source);
    }
    ClockStatus s;
    EXPECT_EQ(decodeClockStatus(response({1, 0x89, 0}), 324, s), int(LinkResult::Malformed));
}

// Byte 4 is the clock master. Unit 4 is not in the list 1, 3, 5, so the frame still decodes but
// the master becomes 255.
TEST(ExtraStatusResponse, MasterMustBeAPresentUnit)
{
    const std::array<uint8_t, 3> present{1, 3, 5};
    ExtraStatus e;
    ASSERT_EQ(decodeExtraStatus(response({3, 0x8B, 3, 9, 5}), present, e), 1);
    EXPECT_EQ(e.connectedUnit, 3);
    EXPECT_EQ(e.clockMaster, 5);
    ASSERT_EQ(decodeExtraStatus(response({3, 0x8B, 3, 9, 4}), present, e), 1);
    EXPECT_EQ(e.clockMaster, 255);
    EXPECT_EQ(decodeExtraStatus(response({2, 0x8B, 3, 9}), present, e), int(LinkResult::Malformed));
}

TEST(SmallResponses, SerialSettingE2MaskGpiAndProgramVersions)
{
    uint8_t v = 0;
    ASSERT_EQ(decodeSerialSetting(response({2, 0x8C, 0, 0x13}), v), 1);
    EXPECT_EQ(v, 0x13);
    EXPECT_EQ(decodeSerialSetting(response({1, 0x8C, 0}), v), int(LinkResult::Malformed));
    ASSERT_EQ(decodeE2Mask(response({1, 0x9F, 0xC5}), v), 1);
    EXPECT_EQ(v, 0xC5);
    EXPECT_EQ(decodeE2Mask(response({0, 0x9F}), v), int(LinkResult::Malformed));

    GpiStatus g;
    // Byte 3 is not part of the states.
    ASSERT_EQ(decodeGpiStatus(response({4, 0x8D, 0, 0xFF, 0x81, 0x02}), 10, g), 1);
    // Channel c is bit c % 8 of byte 4 + c / 8, so 0x02 in byte 5 is channel 9. Ten channels need
    // both bytes, and DBC 3 ends one short.
    const std::array<uint8_t, 10> on{1, 0, 0, 0, 0, 0, 0, 1, 0, 1};
    for (size_t c = 0; c < on.size(); ++c)
        EXPECT_EQ(g.on[c], on[c]) << c;
    EXPECT_EQ(decodeGpiStatus(response({3, 0x8D, 0, 0, 0xFF}), 10, g), int(LinkResult::Malformed));

    ProgramVersions pv;
    // One version byte per slot follows from byte 4, so DBC has to reach slots + 2: 8 for six
    // slots, and 13 once a count of 200 is limited to 11.
    ASSERT_EQ(decodeProgramVersions(response({8, 0x8F, 6, 21, 1, 2, 3, 4, 5, 6}), pv), 1);
    EXPECT_EQ(pv.slots, 6);
    EXPECT_EQ(pv.fpga, 21);
    EXPECT_EQ(pv.module[5], 6);
    EXPECT_EQ(pv.module[6], 0);
    EXPECT_EQ(decodeProgramVersions(response({7, 0x8F, 6, 21, 1, 2, 3, 4, 5}), pv), int(LinkResult::Malformed));
    // A count above 11 is limited to the slots a unit can have.
    EXPECT_EQ(decodeProgramVersions(response(13, 0x8F, {{2, 200}}), pv), 1);
    EXPECT_EQ(pv.slots, 11);
    EXPECT_EQ(decodeProgramVersions(response(12, 0x8F, {{2, 200}}), pv), int(LinkResult::Malformed));
}

// Bytes 2 to 4 echo the three numbers asked for and data starts at byte 5, so n data bytes need
// DBC n + 3. For 129 a difference in any of the three gives -10; for 134 the echo 9, 9, 9 passes.
TEST(RegisterReadResponse, EchoCheckOnlyForChannelCounts)
{
    RegisterRead rr;
    ASSERT_EQ(decodeRegisterRead(response({7, 0x9B, 2, 4, 129, 8, 0x44, 0x80, 0}), 2, 4, 129, 4, rr), 1);
    EXPECT_EQ(rr.data, (std::vector<uint8_t>{8, 0x44, 0x80, 0}));
    EXPECT_EQ(decodeRegisterRead(response({7, 0x9B, 3, 4, 129, 8, 0, 0, 0}), 2, 4, 129, 4, rr), -10);
    EXPECT_EQ(decodeRegisterRead(response({7, 0x9B, 2, 5, 129, 8, 0, 0, 0}), 2, 4, 129, 4, rr), -10);
    EXPECT_EQ(decodeRegisterRead(response({7, 0x9B, 2, 4, 128, 8, 0, 0, 0}), 2, 4, 129, 4, rr), -10);
    // Other registers are taken as they come.
    ASSERT_EQ(decodeRegisterRead(response({5, 0x9B, 9, 9, 9, 0x34, 0x12}), 2, 4, 134, 2, rr), 1);
    EXPECT_EQ(rr.le16(0), 0x1234);
    EXPECT_EQ(rr.byte(2), 0) << "past the count";
    EXPECT_EQ(decodeRegisterRead(response({6, 0x9B, 2, 4, 129, 8, 0, 0}), 2, 4, 129, 4, rr),
              int(LinkResult::Malformed));
}

// The name occupies bytes 3 to 34. A zero at byte 5 ends the first one before the 'X'; the second
// frame also fills byte 35, which must not become a 33rd character.
TEST(UnitNameResponse, EndsAtTheFirstZeroAndAtByte34)
{
    QByteArray name;
    ASSERT_EQ(decodeUnitNameBytes(response(33, 0x83, {{3, 'S'}, {4, 'B'}, {6, 'X'}}), name), 1);
    EXPECT_EQ(name, QByteArray("SB"));
    std::map<size_t, uint8_t> full;
    for (size_t i = 3; i <= 35; ++i)
        full[i] = 'n';
    ASSERT_EQ(decodeUnitNameBytes(response(34, 0xB3, full), name), 1);
    EXPECT_EQ(name, QByteArray(32, 'n'));
    EXPECT_EQ(decodeUnitNameBytes(response(32, 0xB3, {}), name), int(LinkResult::Malformed));
}
