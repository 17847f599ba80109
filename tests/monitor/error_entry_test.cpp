/*
 * Checks how the raw bytes of one device error entry become an ErrorReport: location text, tag,
 * message index, log line and dialog text. The first byte is the error code, and the bytes after
 * it are unit, slot, channel, box or state depending on that code. A table of entries covers the
 * normal forms and values outside the tables; separate tests cover texts, code 14, firmware
 * differences and short entries. The texts come from test tables whose entries, such as Err5 and
 * Adv5, show which index was used.
 */
#include "monitor/error_entry.h"

#include "monitor/error_test_texts.h"

#include <gtest/gtest.h>

using namespace cvm;
using cvm::test::bytes;

namespace {

// An entry with its expected decoding. k is the index of the message text, which differs from the
// code for some entries: code 21 uses 17, code 48 uses 21, and code 32 uses 18, 19 or 20 depending
// on its slot byte.
struct EntryCase {
    const char* name;
    QByteArray entry;
    int firmware; // of every unit
    QString location;
    QString tag;
    int k;
    // True here only for a code 32 entry whose slot byte is 255, that is, a box reported without a
    // slot.
    bool passOn;
};

class ErrorEntryTable : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ErrorEntryTable, LocationTagAndIndex)
{
    const EntryCase& c = GetParam();
    const MessageTables texts = test::errorTestTexts();
    const int fw = c.firmware;
    // The lookup ignores the unit number and gives the same firmware for all of them.
    const ErrorReport r = decodeErrorEntry(c.entry, texts, false, [fw](int) { return fw; });
    EXPECT_EQ(r.location, c.location);
    EXPECT_EQ(r.tag, c.tag);
    EXPECT_EQ(r.k, c.k);
    EXPECT_EQ(r.passOn, c.passOn);
    // Complete means that no byte was missing. Unknown codes and values too high for a table still
    // count as complete.
    EXPECT_TRUE(r.complete);
}

// Units, slots and channels are counted from 0 in the entry and from 1 or A in the text, so 5, 0,
// 2 reads as unit 1 to unit 3. For supplies each bit names a voltage: 0x05 has bits 0 and 2,
// giving +5V and -5V. In code 32 a slot of 14 is virtual and shown as D, 11 above the real slot 3.
// The AES3 byte counts channel pairs, so 1 is Ch 3/4. From firmware 350 a MADI state lists its
// causes one by one; at 349 the same byte 0x2D gives one text joined by "or".
const EntryCase kEntries[] = {
    {"link", bytes({5, 0, 2}), 0, "Transmitting Unit 1 -> Receiving Unit 3", "E5-0-2-", 5, false},
    {"supply", bytes({16, 3, 0x05}), 0, "Unit 4 : +5V -5V ", "E16-3-5-", 16, false},
    {"supplyAll", bytes({16, 0, 0x1F}), 0, "Unit 1 : +5V -15V -5V +15V +5DV", "E16-0-31-", 16, false},
    {"boxNoSlot", bytes({32, 1, 255, 12}), 0, "Unit 2 - Box C", "E32-1-255-12-", 20, true},
    {"boxInSlot", bytes({32, 1, 3, 12}), 0, "Unit 2 - Slot D - Box C", "E32-1-3-12-", 18, false},
    {"boxVirtualSlot", bytes({32, 1, 14, 5}), 0, "Unit 2 - Slot D - Box 5", "E32-1-14-5-", 19, false},
    {"intercomListen", bytes({15, 0, 1, 0x8A}), 0, "Unit 1 - Slot B - Ch 2 - o1", "E15-0-1-138-", 15, false},
    {"intercomTalk", bytes({15, 0, 1, 0x89}), 0, "Unit 1 - Slot B - Ch 2 - in", "E15-0-1-137-", 15, false},
    {"plainChannel", bytes({15, 2, 0, 0x05}), 0, "Unit 3 - Slot A - Ch 6", "E15-2-0-5-", 15, false},
    {"madiNewFirmware", bytes({48, 0, 0, 0x2D}), 350, "Unit 1 - Slot A: Rx-FIFO Empty, Slip", "E48-0-0-45-", 21, false},
    {"madiNewAllBits", bytes({48, 0, 4, 0xFD}), 351,
     "Unit 1 - Slot E: Rx-FIFO Empty, Signal Violation, Slip, SRC Un-Lock, SRC FIFO Overflow", "E48-0-4-253-", 21,
     false},
    {"madiOldRx", bytes({48, 0, 0, 0x2D}), 349, "Unit 1 - Slot A: Rx-FIFO Empty or Signal Violation or Slip",
     "E48-0-0-45-", 21, false},
    {"madiOldSrc", bytes({48, 0, 0, 0x25}), 300, "Unit 1 - Slot A: SRC Un-Lock or SRC FIFO Overflow", "E48-0-0-37-", 21,
     false},
    {"madiFpga", bytes({48, 0, 0, 0x2B}), 350, "Unit 1 - Slot A: FPGA Error", "E48-0-0-43-", 21, false},
    {"aes3Pair", bytes({2, 0, 1, 1, 0x81}), 0, "Unit 1 - Slot B - Ch 3/4: SLIP PAR ", "E2-0-1-1-129-", 2, false},
    {"aes3NoPair", bytes({2, 0, 1, 7, 0x14}), 0, "Unit 1 - Slot BUNLOCK CONF ", "E2-0-1-7-20-", 2, false},
    {"slotExt", bytes({6, 2, 27}), 0, "Unit 3 - Slot EXT", "E6-2-27-", 6, false},
    {"slotMain", bytes({6, 2, 29}), 0, "Unit 3 - Slot MAIN", "E6-2-29-", 6, false},
    {"slotUnknown", bytes({6, 2, 21}), 0, "Unit 3 - Slot unknown", "E6-2-21-", 6, false},
    {"slotLetter", bytes({6, 2, 3}), 0, "Unit 3 - Slot D", "E6-2-3-", 6, false},
    {"output", bytes({11, 0, 2, 5}), 0, "Unit 1 - Slot C - Ch 6 (output)", "E11-0-2-5-", 11, false},
    {"transceiver", bytes({13, 0, 5}), 0, "Unit 1 : Transceiver Up Headphone Amplifier", "E13-0-5-", 13, false},
    {"moduleSwap", bytes({21, 0, 3}), 0, "Unit 1 - Slot D", "E21-0-3-", 17, false},
    {"unitOnly", bytes({12, 15}), 0, "Unit 16", "E12-15-", 12, false},
    {"noLocation", bytes({7}), 0, "", "E7-", 7, false},
    {"unknownCode", bytes({99, 1, 2}), 0, "", "E99-", 22, false},
    // Device bytes that would index past a table show as "?".
    {"slotTooHigh", bytes({21, 0, 25}), 0, "Unit 1 - Slot ?", "E21-0-25-", 17, false},
    {"boxTooHigh", bytes({32, 0, 255, 40}), 0, "Unit 1 - Box ?", "E32-0-255-40-", 20, true},
    {"virtualSlotTooHigh", bytes({32, 0, 200, 1}), 0, "Unit 1 - Slot ? - Box 1", "E32-0-200-1-", 19, false},
    {"aes3SlotTooHigh", bytes({2, 0, 99, 0, 0}), 0, "Unit 1 - Slot ? - Ch 1/2: ", "E2-0-99-0-0-", 2, false},
    {"code14BoxTooHigh", bytes({14, 10, 0, 200}), 0, "Unit 1 - Box ?", "E14-10-0-200-", 14, false},
};

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Entries, ErrorEntryTable, ::testing::ValuesIn(kEntries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorEntry, LogLineAndDialogText)
{
    const MessageTables texts = test::errorTestTexts();
    ErrorReport r = decodeErrorEntry(bytes({5, 0, 2}), texts, false, {});
    // The character after E is a mark, not always the code: code 5 shows 5, but code 21 shows t
    // and an unknown code x. The location goes into the log line only; the dialog text carries the
    // advice instead.
    EXPECT_EQ(r.logLine, "E5: Err5: Transmitting Unit 1 -> Receiving Unit 3");
    EXPECT_EQ(r.dialogText, "E5: Err5\r\nAction: Adv5");

    // Codes 8, 9 and 10 share one advice.
    r = decodeErrorEntry(bytes({9, 4}), texts, false, {});
    EXPECT_EQ(r.logLine, "E9: Err9: Unit 5");
    EXPECT_EQ(r.dialogText, "E9: Err9\r\nAction: Adv3");

    // A box in a slot (k 18 and 19) has no advice.
    r = decodeErrorEntry(bytes({32, 1, 3, 12}), texts, false, {});
    EXPECT_EQ(r.logLine, "Er: Err18: Unit 2 - Slot D - Box C");
    EXPECT_EQ(r.dialogText, "Er: Err18");

    r = decodeErrorEntry(bytes({21, 0, 3}), texts, false, {});
    EXPECT_EQ(r.logLine, "Et: Err17: Unit 1 - Slot D");

    r = decodeErrorEntry(bytes({99}), texts, false, {});
    // Without a location the log line ends after the message, with no trailing colon.
    EXPECT_EQ(r.logLine, "Ex: Err22");
    EXPECT_EQ(r.dialogText, "Ex: Err22\r\nAction: Adv22");
}

TEST(ErrorEntry, MrxSystemRenamesVxbInLogAndDialog)
{
    const MessageTables texts = test::errorTestTexts();
    const ErrorReport vxb = decodeErrorEntry(bytes({7}), texts, false, {});
    EXPECT_EQ(vxb.logLine, "E7: VXB link lost");
    // The same entry is decoded again with the MRX flag set. The replacement must reach the advice
    // too, not just the message.
    const ErrorReport mrx = decodeErrorEntry(bytes({7}), texts, true, {});
    EXPECT_EQ(mrx.logLine, "E7: MRX link lost");
    EXPECT_EQ(mrx.dialogText, "E7: MRX link lost\r\nAction: Check the MRX cables");
}

// d1 selects two texts: i3 the message and i4 the advice, where 255 means that there is no advice.
struct Code14Case {
    int d1;
    int i3;
    int i4;
    QString location; // for d2 = 1, d3 = 2
};

TEST(ErrorEntry, Code14IndexesAndLocation)
{
    // d1 also decides what d3 means: a box for 10, 15 and 200, nothing for 13, and a slot in the
    // other rows. With d1 = 12 the dialog combines Loc6 with Fix4. The value 200 gives the same
    // result as 15.
    const Code14Case cases[] = {
        {0, 5, 5, "Unit 2 - Slot C"},  {1, 0, 0, "Unit 2 - Slot C"},   {6, 1, 1, "Unit 2 - Slot C"},
        {8, 3, 3, "Unit 2 - Slot C"},  {16, 4, 4, "Unit 2 - Slot C"},  {10, 10, 0, "Unit 2 - Box 2"},
        {11, 5, 5, "Unit 2 - Slot C"}, {12, 6, 4, "Unit 2 - Slot C"},  {13, 7, 5, "Unit 2"},
        {14, 8, 8, "Unit 2 - Slot C"}, {15, 9, 255, "Unit 2 - Box 2"}, {200, 9, 255, "Unit 2 - Box 2"},
    };
    const MessageTables texts = test::errorTestTexts();
    for (const Code14Case& c : cases) {
        SCOPED_TRACE(c.d1);
        EXPECT_EQ(code14Indexes(c.d1), std::make_pair(c.i3, c.i4));
        const ErrorReport r = decodeErrorEntry(bytes({14, c.d1, 1, 2}), texts, false, {});
        EXPECT_EQ(r.location, c.location);
        EXPECT_EQ(r.tag, QStringLiteral("E14-%1-1-2-").arg(c.d1));
        QString dialog = QStringLiteral("Ee: Err14: Loc%1").arg(c.i3);
        if (c.i4 != 255)
            dialog += QStringLiteral("\r\nAction: Fix%1").arg(c.i4);
        EXPECT_EQ(r.dialogText, dialog);
    }
}

TEST(ErrorEntry, MadiStateUsesTheFirmwareOfTheReportingUnit)
{
    const MessageTables texts = test::errorTestTexts();
    // Unit 2 has new firmware, unit 0 old; unit 9 is not in the system at all.
    const FirmwareLookup fw = [](int uid) { return uid == 2 ? 352 : (uid == 0 ? 341 : -1); };
    // All four calls use the same state byte, so the wording depends on the firmware alone. An
    // unknown unit (-1) and an empty lookup both fall back to the old wording.
    EXPECT_TRUE(
        decodeErrorEntry(bytes({48, 2, 0, 0x3D}), texts, false, fw).location.endsWith("Signal Violation, Slip"));
    EXPECT_TRUE(decodeErrorEntry(bytes({48, 0, 0, 0x3D}), texts, false, fw).location.endsWith("or Slip"));
    EXPECT_TRUE(decodeErrorEntry(bytes({48, 9, 0, 0x3D}), texts, false, fw).location.endsWith("or Slip"));
    EXPECT_TRUE(decodeErrorEntry(bytes({48, 9, 0, 0x3D}), texts, false, {}).location.endsWith("or Slip"));
}

TEST(ErrorEntry, ShortEntriesAreMarkedAndShowUnknownParts)
{
    const MessageTables texts = test::errorTestTexts();
    // The tag holds just the bytes that arrived, while the location shows a question mark for the
    // missing one.
    ErrorReport r = decodeErrorEntry(bytes({21, 0}), texts, false, {});
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.location, "Unit 1 - Slot ?");
    EXPECT_EQ(r.tag, "E21-0-");

    r = decodeErrorEntry(bytes({32, 4}), texts, false, {});
    EXPECT_FALSE(r.complete);
    // A missing slot byte must not be taken for 255, or the entry would be passed on as a box
    // without a slot.
    EXPECT_FALSE(r.passOn);
    EXPECT_EQ(r.location, "Unit 5 - Slot ? - Box ?");

    r = decodeErrorEntry(bytes({2}), texts, false, {});
    EXPECT_EQ(r.location, "Unit ? - Slot ???");

    // An empty entry has no code at all, so code is -1 and the texts are those of an unknown code.
    r = decodeErrorEntry(QByteArray(), texts, false, {});
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.logLine, "Ex: Err22");
}

TEST(ErrorEntry, BoxIdTextsAndSlotLetters)
{
    // Box IDs use digits up to 9 and then letters, so 10 is A and 29 is T. Slots start at A
    // directly, which puts T at 19.
    EXPECT_EQ(errorBoxIdText(0), "0");
    EXPECT_EQ(errorBoxIdText(9), "9");
    EXPECT_EQ(errorBoxIdText(10), "A");
    EXPECT_EQ(errorBoxIdText(29), "T");
    EXPECT_EQ(errorBoxIdText(30), "?");
    EXPECT_EQ(errorBoxIdText(-1), "?");
    EXPECT_EQ(errorSlotLetter(19), "T");
    EXPECT_EQ(errorSlotLetter(20), "?");
}

} // namespace
