/*
 * Translates between the model's numeric codes and text: module types, box types, slots, box IDs
 * and sub-channels. The parsers reject bad text with a special value or with false, and the bool
 * ones write their output only on success. Cells that may hold either a number or a letter are
 * tried as decimal first, then as a letter. The formatting functions go the other way and build
 * names and locations from the ConstData tables and, for some box channels, from the message
 * tables.
 */
#include "model/type_text.h"

#include "base/message_tables.h"
#include "model/const_data.h"

namespace cvm {

namespace {

// Non-negative decimal digits only: file cells must not be taken as numbers because they happen to
// start with a sign or a space.
bool parseDecimal(const QString& text, int& value)
{
    // Nine digits at most keep the sum within an int: 999999999 still fits, while ten digits could
    // overflow.
    if (text.isEmpty() || text.size() > 9)
        return false;
    int v = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    value = v;
    return true;
}

} // namespace

// Turns one letter, in either case, into a 0-based slot. The two failures stay distinct: 255 means
// the text is not a letter from a to k, 254 that the letter is valid but the unit has too few
// slots. With slotCount 2, "B" gives 1 and "C" gives 254.
uint8_t abc2dec(const QString& text, uint8_t slotCount)
{
    if (text.size() != 1)
        return 255;
    const char16_t c = text.at(0).toLower().unicode();
    if (c < u'a' || c > u'k')
        return 255;
    const uint8_t slot = static_cast<uint8_t>(c - u'a');
    return slot < slotCount ? slot : 254;
}

uint8_t ModStr2MID(const QString& text)
{
    // Only the types listed here can be parsed; text naming another one gives 255. The comparison
    // is exact, including case.
    static constexpr uint8_t kParsed[] = {ModType::MicIn,   ModType::LineIn,    ModType::LineOut, ModType::Aes3In,
                                          ModType::Aes3Out, ModType::IntcmSngl, ModType::Intcm2W, ModType::Aes3Bid,
                                          ModType::Intcm4W, ModType::CommIf,    ModType::Madi,    ModType::Gpi};
    for (uint8_t type : kParsed) {
        if (text == QLatin1String(ConstData::MOD_STRf[type]))
            return type;
    }
    return 255;
}

// Accepts two spellings for most boxes. For an 8-channel audio box, io8 tells input (1) from
// output (2).
uint8_t BoxStr2BxType(const QString& text, uint8_t& io8)
{
    // Reset first, so every other result, including the plain "AU8 BOX", leaves io8 at 0.
    io8 = 0;
    if (text == QLatin1String("CMT BOX") || text == QLatin1String("ComBox"))
        return BoxType::Commentary;
    if (text == QLatin1String("RMT BOX") || text == QLatin1String("RmtBox"))
        return BoxType::Remote;
    if (text == QLatin1String("AUD BOX") || text == QLatin1String("Aud_44"))
        return BoxType::Audio44;
    if (text == QLatin1String("AU8 IN") || text == QLatin1String("Aud_8i")) {
        io8 = 1;
        return BoxType::Audio8;
    }
    if (text == QLatin1String("AU8 OUT") || text == QLatin1String("Aud_8o")) {
        io8 = 2;
        return BoxType::Audio8;
    }
    if (text == QLatin1String("AU8 BOX"))
        return BoxType::Audio8;
    // An explicit "No Box" is a valid answer and differs from 255, which stands for unrecognised
    // text.
    if (text == QLatin1String("No Box"))
        return BoxType::None;
    return 255;
}

int32_t BxSltIDStr2UChar(const QString& text, uint8_t count)
{
    int value = 0;
    if (parseDecimal(text, value))
        return value;
    const uint8_t slot = abc2dec(text, count);
    // The error codes must be passed through before 10 is added, or they would look like slot
    // values.
    if (slot == 254 || slot == 255)
        return slot;
    // Letters continue after the digits: "c" gives 10 + 2 = 12, the same as the text "12".
    return 10 + slot;
}

// Reads a box ID as decimal or as one hexadecimal-style letter, so "12" and "C" both give 12. On
// failure `id` keeps its old value.
bool Text2BoxID(const QString& text, uint8_t& id)
{
    int value = 0;
    if (parseDecimal(text, value)) {
        if (value >= kMaxBoxesPerUnit)
            return false;
        id = static_cast<uint8_t>(value);
        return true;
    }
    if (text.size() != 1)
        return false;
    const char16_t c = text.at(0).toLower().unicode();
    if (c < u'a' || c > u'f')
        return false;
    id = static_cast<uint8_t>(10 + (c - u'a'));
    return true;
}

// The text counts from 1 and the stored value from 0: "1" gives 0 and "8" gives 7, the range DsnCh
// uses for listen inputs.
bool Text2SubCh(const QString& text, uint8_t& sub)
{
    int value = 0;
    if (!parseDecimal(text, value) || value < 1 || value > 8)
        return false;
    sub = static_cast<uint8_t>(value - 1);
    return true;
}

QString BoxIdStr(int id)
{
    if (id >= 0 && id <= 9)
        return QString::number(id);
    // IDs from 10 up are shown as letters, starting with letter index 0 for 10; an ID without a
    // letter shows as "?".
    const QString letter = ConstData::slotLetterF(id - 10);
    return letter.isEmpty() ? QStringLiteral("?") : letter;
}

QString SlotOrBoxStr(int slotOrBox, bool prefix)
{
    // One number covers both cases: values below kBoxSlotBase are module slots, the others are the
    // base plus a box ID. The base plus 3 gives "BX3" with the prefix and "3" without.
    if (slotOrBox < kBoxSlotBase) {
        const QString letter = ConstData::slotLetterF(slotOrBox);
        return letter.isEmpty() ? QStringLiteral("?") : letter;
    }
    return (prefix ? QStringLiteral("BX") : QString()) + BoxIdStr(slotOrBox - kBoxSlotBase);
}

QString InSqar(const QString& text)
{
    return QStringLiteral("[ ") + text + QStringLiteral(" ]");
}

// Builds the location as bracketed parts; unit and channel are passed 0-based and shown from 1. A
// box of any type not tested below gets no channel part.
QString StrUidSltCh(const MessageTables& msgs, int unitId, int slotOrBox, int ch, int boxType)
{
    QString s = InSqar(QStringLiteral("Unit Id: ") + QString::number(unitId + 1));
    if (slotOrBox < kBoxSlotBase) {
        s += InSqar(QStringLiteral("Slot: ") + ConstData::slotLetter(slotOrBox));
        s += InSqar(QStringLiteral("Ch: ") + QString::number(ch + 1));
        return s;
    }
    s += InSqar(QStringLiteral("Box: ") + BoxIdStr(slotOrBox - kBoxSlotBase));
    if (boxType == BoxType::Audio44 || boxType == BoxType::Audio8) {
        s += InSqar(QStringLiteral("Ch: ") + QString::number(ch + 1));
    } else if (boxType == BoxType::Commentary || boxType == BoxType::Remote) {
        QString chText;
        // Channels 0 and 1 of these boxes have names from the message table, so the numbered ones
        // start at 2: ch 2 is shown as 1.
        if (ch == 0)
            chText = msgs.text(MsgTable::VxbStdText, 4);
        else if (ch == 1)
            chText = msgs.text(MsgTable::VxbStdText, 11);
        else
            chText = QString::number(ch - 1);
        s += InSqar(QStringLiteral("Ch: ") + chText);
    }
    return s;
}

QString BtId2BtName(uint8_t boxType, uint8_t chnum, int purpose)
{
    switch (boxType) {
    case BoxType::None:
        return ConstData::text(ConstData::BOX_STR, 0);
    case BoxType::Commentary:
    case BoxType::Remote:
    case BoxType::Audio44:
        // The box type itself serves as the table index here, so the type values and the order of
        // these tables must stay in step.
        if (purpose == 1)
            return ConstData::text(ConstData::BOX_STRfw1, boxType);
        if (purpose == 2)
            return ConstData::text(ConstData::BOX_STRfw2, boxType);
        return ConstData::text(ConstData::BOX_STR, boxType);
    case BoxType::Audio8: {
        // The 8-channel audio box has two table entries, 8 for a channel count of 8 and 7 for any
        // other count. Purposes 3 and 4 use entry 9 and ignore the count.
        const int idx = chnum == 8 ? 8 : 7;
        switch (purpose) {
        case 1:
            return ConstData::text(ConstData::BOX_STRfw1, idx);
        case 2:
            return ConstData::text(ConstData::BOX_STRfw2, idx);
        case 3:
            return ConstData::text(ConstData::BOX_STR, 9);
        case 4:
            return ConstData::text(ConstData::BOX_STRfw2, 9);
        default:
            return ConstData::text(ConstData::BOX_STR, idx);
        }
    }
    default:
        return ConstData::text(ConstData::BOX_STR, 3);
    }
}

QString BoxType2Str(uint8_t boxType, uint8_t chnum, bool shortForm)
{
    // Index 0 stays in use for no box and for unknown types, unlike BtId2BtName, which uses entry
    // 3 for unknown types.
    int idx = 0;
    if (boxType == BoxType::Commentary || boxType == BoxType::Remote || boxType == BoxType::Audio44)
        idx = boxType;
    else if (boxType == BoxType::Audio8)
        idx = chnum == 8 ? 8 : 7;
    return shortForm ? ConstData::text(ConstData::BOX_STRs, idx) : ConstData::text(ConstData::BOX_STR, idx);
}

uint8_t storedModuleType(int reportedType)
{
    // The range check must come first, as the type is used as a table index next.
    if (reportedType < 0 || reportedType >= ModType::Count)
        return ModType::None;
    // Codes whose table entry reads "Unknown" are stored as no module, so this text in MOD_STR
    // affects behaviour as well as display.
    if (QLatin1String(ConstData::MOD_STR[static_cast<size_t>(reportedType)]) == QLatin1String("Unknown"))
        return ModType::None;
    return static_cast<uint8_t>(reportedType);
}

} // namespace cvm
