/*
 * Checks the conversions between codes and the text used for slots, modules, boxes and addresses.
 * Parsers return 254 or 255 for text they cannot use, or report success as a bool and write the
 * value to an output argument. Formatters turn a code outside their range into a question mark,
 * "Unknown" or an empty string. The last test covers the constant tables, where a lookup past the
 * end must give a harmless default.
 */
#include "base/message_tables.h"
#include "model/const_data.h"
#include "model/type_text.h"

#include <gtest/gtest.h>

using namespace cvm;

TEST(TypeText, Abc2decLettersSlotCountAndJunk)
{
    struct Case {
        const char* text;
        uint8_t count;
        uint8_t expected;
    };
    // Letters a to k, in either case, give 0 to 10. One that is a slot letter but lies beyond the
    // given count gives 254, as "k" does with 6 slots. Other text gives 255, including longer
    // strings.
    const Case cases[] = {
        {"a", 6, 0},   {"A", 6, 0},    {"f", 6, 5},    {"k", 11, 10}, {"K", 11, 10},   {"k", 6, 254},
        {"g", 6, 254}, {"z", 11, 255}, {"l", 11, 255}, {"", 11, 255}, {"ab", 11, 255}, {"1", 11, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(abc2dec(QString::fromLatin1(c.text), c.count), c.expected) << c.text << " / " << int(c.count);
}

TEST(TypeText, ModStr2MIDParsesEveryFileNameAndNothingElse)
{
    struct Case {
        const char* text;
        uint8_t expected;
    };
    // The match is exact, including case: "INTCM 2Wd" is 12, but "INTCM 2WD" is unknown and gives
    // 255.
    const Case cases[] = {
        {"MIC IN", 1},     {"LINE IN", 2},     {"LINE OUT", 3},  {"AES3 IN", 4},  {"AES3 OUT", 5},    {"INTCM 2W", 6},
        {"INTCM 2Wd", 12}, {"AES3 I/O", 7},    {"INTCM 4W", 13}, {"COMM.", 22},   {"MADI", 23},       {"GPI", 24},
        {"None", 255},     {"UNDEFINED", 255}, {"Main", 255},    {"mic in", 255}, {"INTCM 2WD", 255}, {"", 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModStr2MID(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(TypeText, BoxStr2BxTypeWithEightChannelDirection)
{
    struct Case {
        const char* text;
        uint8_t type;
        uint8_t io8;
    };
    // Two spellings are accepted for each kind of box. The direction is 1 for inputs, 2 for
    // outputs and 0 where the text gives none.
    const Case cases[] = {
        {"CMT BOX", 1, 0}, {"ComBox", 1, 0}, {"RMT BOX", 2, 0},      {"RmtBox", 2, 0},  {"AUD BOX", 4, 0},
        {"Aud_44", 4, 0},  {"AU8 IN", 8, 1}, {"Aud_8i", 8, 1},       {"AU8 OUT", 8, 2}, {"Aud_8o", 8, 2},
        {"AU8 BOX", 8, 0}, {"No Box", 0, 0}, {"Commentary", 255, 0}, {"", 255, 0},
    };
    for (const Case& c : cases) {
        // Starts at a value that is never expected, which proves that io8 is written even when the
        // text is unknown.
        uint8_t io8 = 77;
        EXPECT_EQ(BoxStr2BxType(QString::fromLatin1(c.text), io8), c.type) << c.text;
        EXPECT_EQ(io8, c.io8) << c.text;
    }
}

TEST(TypeText, SlotAndBoxIdCells)
{
    // Digits are taken as a number without regard to the slot count, so 15 passes with 11 slots.
    // Letters continue after 9, which makes "a" 10 here and not 0 as in abc2dec.
    EXPECT_EQ(BxSltIDStr2UChar("3", 11), 3);
    EXPECT_EQ(BxSltIDStr2UChar("15", 11), 15);
    EXPECT_EQ(BxSltIDStr2UChar("a", 11), 10);
    EXPECT_EQ(BxSltIDStr2UChar("b", 11), 11);
    EXPECT_EQ(BxSltIDStr2UChar("k", 6), 254);
    EXPECT_EQ(BxSltIDStr2UChar("z", 11), 255);
    EXPECT_EQ(BxSltIDStr2UChar("-1", 11), 255);

    struct IdCase {
        const char* text;
        bool ok;
        uint8_t id;
    };
    const IdCase ids[] = {{"0", true, 0},   {"9", true, 9},  {"12", true, 12}, {"a", true, 10},  {"F", true, 15},
                          {"16", false, 0}, {"g", false, 0}, {"", false, 0},   {"-1", false, 0}, {"1a", false, 0}};
    for (const IdCase& c : ids) {
        uint8_t id = 99;
        EXPECT_EQ(Text2BoxID(QString::fromLatin1(c.text), id), c.ok) << c.text;
        // The value is checked only after success, so callers should not use id when the result is
        // false.
        if (c.ok) {
            EXPECT_EQ(id, c.id) << c.text;
        }
    }

    struct SubCase {
        const char* text;
        bool ok;
        uint8_t sub;
    };
    // Sub-channels are typed from 1 and stored from 0, so only 1 to 8 are accepted.
    const SubCase subs[] = {{"1", true, 0},  {"8", true, 7}, {"9", false, 0},
                            {"0", false, 0}, {"", false, 0}, {"x", false, 0}};
    for (const SubCase& c : subs) {
        uint8_t sub = 99;
        EXPECT_EQ(Text2SubCh(QString::fromLatin1(c.text), sub), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(sub, c.sub) << c.text;
        }
    }
    uint8_t sub = 99;
    EXPECT_FALSE(Text2SubCh(QString(), sub));
}

TEST(TypeText, BoxIdAndSlotStrings)
{
    EXPECT_EQ(BoxIdStr(0), "0");
    EXPECT_EQ(BoxIdStr(9), "9");
    // IDs 10 to 15 are written as the letters a to f, which Text2BoxID reads back.
    EXPECT_EQ(BoxIdStr(10), "a");
    EXPECT_EQ(BoxIdStr(11), "b");
    EXPECT_EQ(BoxIdStr(15), "f");
    EXPECT_EQ(BoxIdStr(200), "?");
    EXPECT_EQ(BoxIdStr(-1), "?");
    EXPECT_EQ(SlotOrBoxStr(2, false), "c");
    EXPECT_EQ(SlotOrBoxStr(10, true), "k");
    // Values from 20 up stand for boxes: 31 - 20 = 11, which is written b. The flag only adds the
    // BX prefix, and 15 is neither a slot nor a box here.
    EXPECT_EQ(SlotOrBoxStr(31, true), "BXb");
    EXPECT_EQ(SlotOrBoxStr(31, false), "b");
    EXPECT_EQ(SlotOrBoxStr(20, true), "BX0");
    EXPECT_EQ(SlotOrBoxStr(15, false), "?");
    EXPECT_EQ(InSqar("x"), "[ x ]");
}

TEST(TypeText, StrUidSltChForSlotsAndEveryBoxKind)
{
    MessageTables msgs;
    // The first two channels of commentary and remote boxes take their names from these two table
    // entries.
    msgs.set(MsgTable::VxbStdText, 4, "Mic1");
    msgs.set(MsgTable::VxbStdText, 11, "Mic2");
    // Unit and channel are stored from 0 and shown from 1; slot 2 becomes the letter C.
    EXPECT_EQ(StrUidSltCh(msgs, 0, 2, 3, 0), "[ Unit Id: 1 ][ Slot: C ][ Ch: 4 ]");
    EXPECT_EQ(StrUidSltCh(msgs, 15, 10, 127, 0), "[ Unit Id: 16 ][ Slot: K ][ Ch: 128 ]");
    EXPECT_EQ(StrUidSltCh(msgs, 1, 31, 5, 4), "[ Unit Id: 2 ][ Box: b ][ Ch: 6 ]");
    EXPECT_EQ(StrUidSltCh(msgs, 1, 23, 0, 8), "[ Unit Id: 2 ][ Box: 3 ][ Ch: 1 ]");
    EXPECT_EQ(StrUidSltCh(msgs, 2, 20, 0, 1), "[ Unit Id: 3 ][ Box: 0 ][ Ch: Mic1 ]");
    EXPECT_EQ(StrUidSltCh(msgs, 2, 20, 1, 2), "[ Unit Id: 3 ][ Box: 0 ][ Ch: Mic2 ]");
    // After the two named channels the count starts again, so channel 2 is shown as 1 and channel
    // 5 as 4.
    EXPECT_EQ(StrUidSltCh(msgs, 2, 20, 2, 1), "[ Unit Id: 3 ][ Box: 0 ][ Ch: 1 ]");
    EXPECT_EQ(StrUidSltCh(msgs, 2, 20, 5, 2), "[ Unit Id: 3 ][ Box: 0 ][ Ch: 4 ]");
    // For a box type that is not known the channel part is left out altogether.
    EXPECT_EQ(StrUidSltCh(msgs, 2, 20, 5, 3), "[ Unit Id: 3 ][ Box: 0 ]");
}

TEST(TypeText, BoxTypeNamesByPurpose)
{
    struct Case {
        uint8_t type;
        uint8_t chnum;
        int purpose;
        const char* expected;
    };
    // The purpose selects the wording. For type 8 the nibbles of chnum decide the direction, 8 for
    // inputs and 128 for outputs, but purposes 3 and 4 give a name without direction.
    const Case cases[] = {
        {0, 0, 0, "No Box"},     {0, 0, 2, "No Box"},     {1, 0x44, 0, "Commentary"}, {1, 0x44, 1, "Comm Box"},
        {1, 0x44, 2, "CMT BOX"}, {2, 0x88, 1, "Rmt Box"}, {2, 0x88, 2, "RMT BOX"},    {4, 0x44, 0, "Aud 4i/4o"},
        {4, 0x44, 2, "AUD BOX"}, {8, 8, 0, "Aud 8in"},    {8, 128, 0, "Aud 8out"},    {8, 8, 1, "Aud 8in"},
        {8, 128, 2, "AU8 OUT"},  {8, 8, 2, "AU8 IN"},     {8, 8, 3, "Aud 8ch"},       {8, 128, 4, "AU8 BOX"},
        {3, 0, 0, "Unknown"},    {3, 0, 2, "Unknown"},    {255, 0, 1, "Unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BtId2BtName(c.type, c.chnum, c.purpose), QLatin1String(c.expected))
            << int(c.type) << "/" << int(c.chnum) << "/" << c.purpose;

    // The flag switches to the short spellings that BoxStr2BxType can read back.
    EXPECT_EQ(BoxType2Str(1, 0, true), "ComBox");
    EXPECT_EQ(BoxType2Str(1, 0, false), "Commentary");
    EXPECT_EQ(BoxType2Str(8, 8, true), "Aud_8i");
    EXPECT_EQ(BoxType2Str(8, 0x80, true), "Aud_8o");
    EXPECT_EQ(BoxType2Str(8, 0x80, false), "Aud 8out");
    EXPECT_EQ(BoxType2Str(3, 0, false), "No Box");
    EXPECT_EQ(BoxType2Str(99, 0, true), "");
}

TEST(TypeText, ReportedModuleTypesAndTableLookupsOutsideTheTables)
{
    EXPECT_EQ(storedModuleType(1), 1);
    EXPECT_EQ(storedModuleType(24), 24);
    // Types that are not known are stored as 0, including 14 and 15, which lie inside the range of
    // known numbers.
    EXPECT_EQ(storedModuleType(14), 0);
    EXPECT_EQ(storedModuleType(15), 0);
    EXPECT_EQ(storedModuleType(25), 0);
    EXPECT_EQ(storedModuleType(255), 0);

    EXPECT_EQ(ConstData::modStr(22), "Comm.");
    // One past the last module type gives an empty string and does not read beyond the table.
    EXPECT_EQ(ConstData::modStr(25), "");
    EXPECT_EQ(ConstData::ioType(7), IoClass::Both);
    EXPECT_EQ(ConstData::ioType(24), IoClass::Gpi);
    EXPECT_EQ(ConstData::ioType(200), IoClass::NoAudio);
    EXPECT_EQ(ConstData::clkSrcStr(3), "BB");
    EXPECT_EQ(ConstData::clkSrcStr(4), "");
    EXPECT_EQ(ConstData::errCd(21), "G");
    EXPECT_EQ(ConstData::errCd(23), "");
    EXPECT_EQ(ConstData::slotLetter(19), "T");
    EXPECT_EQ(ConstData::slotLetterF(14), "");

    // The result is optional, so it has to be tested before it is used with an arrow.
    ASSERT_TRUE(ConstData::menuModule(24).has_value());
    EXPECT_EQ(ConstData::menuModule(24)->type, ModType::CommIf);
    EXPECT_EQ(ConstData::menuModule(30)->chnum, 128);
    // Entry 33 exists and stands for no module, unlike 14 and 34, which have no entry at all.
    EXPECT_EQ(ConstData::menuModule(33)->type, ModType::None);
    EXPECT_FALSE(ConstData::menuModule(14).has_value());
    EXPECT_FALSE(ConstData::menuModule(34).has_value());
}
