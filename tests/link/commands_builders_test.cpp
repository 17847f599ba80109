// Request frames against bytes written out from the command table, checksums included.

#include "link/commands_builders.h"
#include "link/name_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cvm;

namespace {

// Compares the request frames of the builders with bytes written out by hand. A frame is the count
// of data bytes, the command code, the data and a checksum, which is the low byte of the sum of
// everything before it. Builders leave the checksum as 0, and sealed has sealFrame fill it in on a
// copy, so one frame can be checked in both states. Unit names get a test of their own, because
// their text is encoded and then cut or padded to 32 bytes.
Frame sealed(Frame f)
{
    // EXPECT is needed here: the ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(sealFrame(f));
    return f;
}

struct BuilderCase {
    const char* what;
    Frame built;
    std::vector<uint8_t> expected; // DBC, code, data, checksum
};

} // namespace

// A wrong byte order or a swapped argument still gives a frame with a valid checksum, so only the
// literal bytes reveal it. Many rows therefore use values such as 0x0102, whose two bytes differ.
TEST(CommandBuilders, FramesMatchTheCommandTable)
{
    // Byte order depends on the command: the key lock bitmap 0x0102 goes out as 01 02, the bitmaps
    // of codes 0x1A and 0x1D as 02 01. In the master clock row 0x0B is 1 << 3 | 3, so the source
    // is the second argument and fs the third. Code 0x19 serves three builders that differ in
    // option bit 0x20: option 1 becomes 0x21 for a routing number, and 0 becomes 0x20 for a group
    // alone but stays 0 for a group with routing. Clock status takes the version as a number, 324
    // for 3.2.4.
    const std::vector<BuilderCase> cases = {
        {"system status, variant 0", buildRdSystemStatus(ProtocolVariant::Legacy), {0x00, 0x02, 0x02}},
        {"system status, variant 1", buildRdSystemStatus(ProtocolVariant::Firmware2), {0x01, 0x02, 0xAA, 0xAD}},
        {"system status, variant 2", buildRdSystemStatus(ProtocolVariant::Firmware3), {0x01, 0x02, 0xAA, 0xAD}},
        {"unit configuration, variant 0 drops the extra byte",
         buildRdUnitConfiguration(5, ProtocolVariant::Legacy, 0xBB),
         {0x01, 0x03, 0x05, 0x09}},
        {"unit configuration, variant 2",
         buildRdUnitConfiguration(5, ProtocolVariant::Firmware3, 0xBB),
         {0x02, 0x03, 0x05, 0xBB, 0xC5}},
        {"audio peak, MADI block", buildRdAudioPeak(3, 14), {0x02, 0x04, 0x03, 0x0E, 0x17}},
        {"error status has no data", buildRdErrSts(), {0x00, 0x05, 0x05}},
        {"key lock bitmap high byte first", buildWrKeyLock(true, 0x0102), {0x03, 0x06, 0x01, 0x01, 0x02, 0x0D}},
        {"key unlock", buildWrKeyLock(false, 0xFFFF), {0x03, 0x06, 0x00, 0xFF, 0xFF, 0x07}},
        {"optical status", buildRdOptTempStatus(3), {0x01, 0x07, 0x03, 0x0B}},
        {"master clock packs fs << 3 | source", buildSetMasterClk(2, 3, 1), {0x02, 0x08, 0x02, 0x0B, 0x17}},
        {"clock status below 3.2.4", buildRdMasterClk(4, 323), {0x01, 0x09, 0x04, 0x0E}},
        {"clock status from 3.2.4", buildRdMasterClk(4, 324), {0x02, 0x09, 0x04, 0xAA, 0xB9}},
        {"extra status", buildRdExtraStatus(), {0x00, 0x0B, 0x0B}},
        {"serial setting", buildRdSerialSetting(1), {0x01, 0x0C, 0x01, 0x0E}},
        {"GPI status", buildRdGpiStatus(1, 7), {0x02, 0x0D, 0x01, 0x07, 0x17}},
        {"program versions", buildRdFpgaVersions(15), {0x01, 0x0F, 0x0F, 0x1F}},
        {"delete all routings", buildDelAllRoutings(5), {0x01, 0x10, 0x05, 0x16}},
        {"LED thresholds big-endian",
         buildSetLvlColThr(0x0102, 0x0304, 0xA0B0),
         {0x06, 0x14, 0x01, 0x02, 0x03, 0x04, 0xA0, 0xB0, 0x74}},
        {"execute routings", buildExecuteRoutings(), {0x00, 0x17, 0x17}},
        {"GPI number, one byte each",
         buildPresetGpiNo(1, 2, 3, 0x3E, 9, 0xFF),
         {0x06, 0x18, 0x01, 0x02, 0x03, 0x3E, 0x09, 0xFF, 0x6A}},
        {"routing number sets option bit 0x20",
         buildPresetLrn(3, 2, 5, 1, 0x0102, 0xFFFF),
         {0x08, 0x19, 0x03, 0x02, 0x05, 0x21, 0x01, 0x02, 0xFF, 0xFF, 0x4D}},
        {"group with unit routing keeps the option",
         buildSetRtGrp(1, 2, 3, 0, 5, 0),
         {0x06, 0x19, 0x01, 0x02, 0x03, 0x00, 0x05, 0x00, 0x2A}},
        {"group only sets option bit 0x20",
         buildSetGrpOnly(1, 2, 3, 0, 0, 7),
         {0x06, 0x19, 0x01, 0x02, 0x03, 0x20, 0x00, 0x07, 0x4C}},
        {"first automatic number, bitmap low byte first",
         buildSet1stRtNoByGrpRtng(99, 0x0102),
         {0x03, 0x1A, 0x63, 0x02, 0x01, 0x83}},
        {"register read", buildReadModRegs(2, 4, 129, 4), {0x04, 0x1B, 0x02, 0x04, 0x81, 0x04, 0xAA}},
        {"fader-on threshold", buildSetFdrOnThr(0x40), {0x03, 0x1C, 0x00, 0x00, 0x40, 0x5F}},
        {"monitor-call threshold 16-bit", buildSetMonCallThr(0x1234), {0x03, 0x1C, 0x01, 0x12, 0x34, 0x66}},
        {"serial: release host is one byte 0xFF", buildSetSerialFormat(0, 238, 0xFFFF), {0x01, 0x1D, 0xFF, 0x1D}},
        {"serial: host unit 5 is 0x0F without bitmap", buildSetSerialFormat(0, 5, 0x0102), {0x01, 0x1D, 0x0F, 0x2D}},
        {"serial: format 2 with bitmap low byte first",
         buildSetSerialFormat(2, 255, 0x0102),
         {0x03, 0x1D, 0x05, 0x02, 0x01, 0x28}},
        {"serial: format 0 is value 0, no bitmap when zero", buildSetSerialFormat(0, 255, 0), {0x01, 0x1D, 0x00, 0x1E}},
        {"serial: format 4", buildSetSerialFormat(4, 255, 0), {0x01, 0x1D, 0x07, 0x25}},
        {"E2 mask", buildWrE2Mask(3, 0x85), {0x02, 0x1E, 0x03, 0x85, 0xA8}},
        {"read E2 mask", buildRdE2Mask(3), {0x01, 0x1F, 0x03, 0x23}},
        {"initialise parameters", buildInitAllChParams(0x11), {0x01, 0x20, 0x11, 0x32}},
        {"error control, variant 0 has no data", buildErrorControl(ProtocolVariant::Legacy, 4, 23), {0x00, 0x21, 0x21}},
        {"error control, variant 2",
         buildErrorControl(ProtocolVariant::Firmware3, 4, 23),
         {0x02, 0x21, 0x04, 0x17, 0x3E}},
        {"monitor channel", buildSetMonChannel(1, 2, 3, true), {0x04, 0x22, 0x01, 0x02, 0x03, 0x01, 0x2D}},
        {"slot status carries 0xAA", buildRdSlotStatus(1, 14), {0x03, 0x23, 0x01, 0x0E, 0xAA, 0xDF}},
        {"phantom on", buildSetPhantom(0, 1, 2, true), {0x04, 0x24, 0x00, 0x01, 0x02, 0x01, 0x2C}},
        {"limiter off", buildSetLimiter(0, 1, 2, false), {0x04, 0x25, 0x00, 0x01, 0x02, 0x00, 0x2C}},
        {"pad on", buildSetPad(0, 1, 2, true), {0x04, 0x26, 0x00, 0x01, 0x02, 0x01, 0x2E}},
        {"gain code", buildChangeGain(2, 3, 10, 156), {0x04, 0x27, 0x02, 0x03, 0x0A, 0x9C, 0xD6}},
        {"SRC pair", buildSetSrc(1, 4, 1, true), {0x04, 0x28, 0x01, 0x04, 0x01, 0x01, 0x33}},
        {"MADI switch", buildMadiParamCont(0, 5, 2, true), {0x04, 0x29, 0x00, 0x05, 0x02, 0x01, 0x35}},
        {"GPI direction",
         buildGpiParamCont(1, 6, 255, 3, 1, true),
         {0x06, 0x2A, 0x01, 0x06, 0xFF, 0x03, 0x01, 0x01, 0x3B}},
        {"routing numbers, (unit, slot)", buildRdRoutingNo(2, 3), {0x02, 0x2D, 0x02, 0x03, 0x34}},
        {"routing numbers, commentary GPI", buildRdRoutingNo(2, 103, 0xAA), {0x03, 0x2D, 0x02, 0x67, 0xAA, 0x43}},
        {"2-wire power on (17)",
         buildSet2wParams(1, 2, 0, 0x11),
         {0x06, 0x2E, 0x01, 0x02, 0x00, 0x01, 0x01, 0x00, 0x39}},
        {"2-wire termination on (34)",
         buildSet2wParams(1, 2, 0, 0x22),
         {0x06, 0x2E, 0x01, 0x02, 0x00, 0x02, 0x00, 0x01, 0x3A}},
        {"read unit name", buildRdUnitName(7), {0x01, 0x33, 0x07, 0x3B}},
    };
    for (const BuilderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before back(), which is undefined on an empty frame. As an ASSERT it also ends
        // the test, so later rows are not run.
        ASSERT_EQ(c.built.size(), c.expected.size());
        EXPECT_EQ(c.built.back(), 0) << "builders leave the checksum to the engine";
        // sealed works on a copy, so the frame in the table keeps its 0.
        EXPECT_EQ(sealed(c.built), c.expected);
    }
}

namespace {

// Builds the expected name frame of 36 bytes. The checksum is passed in instead of computed, so
// that it stays independent of sealFrame. Bytes after a short name stay 0.
std::vector<uint8_t> nameFrame(uint8_t unit, const std::vector<uint8_t>& nameBytes, uint8_t checksum)
{
    // Filled by index: gcc 12 at -O2 warns falsely about inserting into a short initialised vector.
    std::vector<uint8_t> f(3 + 32 + 1, 0);
    // 0x21 is 33 data bytes: the unit and the 32 bytes of the name.
    f[0] = 0x21;
    f[1] = 0x31;
    f[2] = unit;
    for (size_t i = 0; i < nameBytes.size() && i < 32; ++i)
        f[3 + i] = nameBytes[i];
    // Index 35 is the last byte; the limit of 32 in the loop keeps a long name from reaching it.
    f[3 + 32] = checksum;
    return f;
}

std::vector<uint8_t> ascii(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

} // namespace

// The name field has a fixed size, so a short name is padded with zeros and a long one is cut. The
// cut must fall between characters, since half of a double-byte character would be read as
// something else.
TEST(CommandBuilders, UnitNameIsThirtyTwoBytesCutAtACharacterBoundary)
{
    const NameCodec cp1252;
    // "Studio A": 0x21 + 0x31 + 7 + the letters (0x2D9) = 0x332.
    EXPECT_EQ(sealed(buildWrUnitName(7, cp1252.encodeName("Studio A"))), nameFrame(7, ascii("Studio A"), 0x32));

    // 36 characters: the first 32 are sent. Letters A..Z (0x7DF) and digits 0..5 (0x12F), DBC 0x21,
    // code 0x31, unit 0 = 0x960.
    EXPECT_EQ(sealed(buildWrUnitName(0, cp1252.encodeName("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))),
              nameFrame(0, ascii("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"), 0x60));

    // A double-byte character that would straddle byte 32 is left out whole, not halved.
    const NameCodec sjis(QStringLiteral("Shift_JIS"));
    // The bytes expected below hold only if the Shift_JIS codec is available, so the test stops
    // here without it.
    ASSERT_TRUE(sjis.isValid());
    // 33 bytes in all, one too many: the character is dropped and the last byte of the field stays
    // 0. The sum is 0xC12, so the checksum is 0x12.
    const QString name = QString(31, QLatin1Char('a')) + QString::fromUtf8("\u65e5"); // 31 + 2 bytes
    EXPECT_EQ(sealed(buildWrUnitName(1, sjis.encodeName(name))),
              nameFrame(1, std::vector<uint8_t>(31, 'a'), uint8_t(0x21 + 0x31 + 1 + 31 * 'a')));
    // 30 + 2 bytes fits exactly: 0x93 0xFA is the Shift_JIS form of that character.
    std::vector<uint8_t> exact(30, 'a');
    // These two bytes fill places 31 and 32 of the field, leaving no padding. The sum is 0xD3E, so
    // the checksum is 0x3E.
    exact.push_back(0x93);
    exact.push_back(0xFA);
    EXPECT_EQ(sealed(buildWrUnitName(1, sjis.encodeName(QString(30, QLatin1Char('a')) + QString::fromUtf8("\u65e5")))),
              nameFrame(1, exact, uint8_t(0x21 + 0x31 + 1 + 30 * 'a' + 0x93 + 0xFA)));
}
