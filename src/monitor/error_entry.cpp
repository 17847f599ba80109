/*
 * Decodes an error entry, a code byte followed by detail bytes, into a report with a location, a
 * tag, a log line and a dialog text. decodeErrorEntry drives it: the code and second detail select
 * the message index, locationText picks the layout of the details for that code, and the message
 * tables supply the wording. Short entries are still decoded, with "?" standing in for many of the
 * missing details. The functions keep no state between calls; the firmware lookup is the one
 * outside question asked, and only for code 48.
 */
#include "monitor/error_entry.h"

#include "base/message_tables.h"
#include "link/responses.h"
#include "model/const_data.h"

#include <QStringList>
#include <optional>

namespace cvm {

namespace {

const QString kUnknown = QStringLiteral("?");

// The detail bytes of an entry; a byte the entry lacks reads as absent.
class Details {
public:
    // Keeps a reference, not a copy, so the entry must outlive this object.
    explicit Details(const QByteArray& entry) : entry_(entry) {}
    std::optional<int> d(int i) const
    {
        // Index 0 is the code byte, so details count from 1 and d(i) is the entry's byte i.
        if (i < 1 || i >= entry_.size())
            return std::nullopt;
        return static_cast<quint8>(entry_.at(i));
    }
    int count() const { return entry_.isEmpty() ? 0 : static_cast<int>(entry_.size()) - 1; }

private:
    const QByteArray& entry_;
};

QString unitText(std::optional<int> id)
{
    return QStringLiteral("Unit ") + (id ? QString::number(*id + 1) : kUnknown);
}
QString letter(std::optional<int> slot)
{
    return slot ? errorSlotLetter(*slot) : kUnknown;
}
QString boxText(std::optional<int> box)
{
    return box ? errorBoxIdText(*box) : kUnknown;
}

// The names of the set bits of `flags`, each followed by its blank as the units' manuals print them.
QString flagTexts(std::optional<int> flags, std::initializer_list<std::pair<int, const char*>> names)
{
    // An absent byte gives "?", while a byte with none of the listed bits set gives empty text.
    if (!flags)
        return kUnknown;
    QString s;
    for (const auto& [bit, name] : names)
        if (*flags & bit)
            s += QLatin1String(name);
    return s;
}

QString code2Location(const Details& e)
{
    QString s = unitText(e.d(1)) + QStringLiteral(" - Slot ") + letter(e.d(2));
    // Each value stands for two channels: 2 gives "Ch 5/6". A value above 3 adds no channel text.
    const std::optional<int> pair = e.d(3);
    if (!pair)
        s += kUnknown;
    else if (*pair >= 0 && *pair <= 3)
        s += QStringLiteral(" - Ch %1/%2: ").arg(*pair * 2 + 1).arg(*pair * 2 + 2);
    s += flagTexts(e.d(4), {{0x80, "SLIP "},
                            {0x40, "QCRC "},
                            {0x20, "CCRC "},
                            {0x10, "UNLOCK "},
                            {0x08, "V "},
                            {0x04, "CONF "},
                            {0x02, "BIP "},
                            {0x01, "PAR "}});
    return s;
}

QString code6SlotName(std::optional<int> d2)
{
    if (!d2)
        return kUnknown;
    // 27 and 29 have names of their own and must be tested before the catch-all for 20 and above.
    if (*d2 == 27)
        return QStringLiteral("EXT");
    if (*d2 == 29)
        return QStringLiteral("MAIN");
    if (*d2 >= 20)
        return QStringLiteral("unknown");
    return errorSlotLetter(*d2);
}

QString code15Channel(std::optional<int> d3)
{
    if (!d3)
        return kUnknown;
    if (!(*d3 & 0x80))
        return QString::number(*d3 + 1);
    // An intercom port: nine channels per port, the talk source ("in") first, then the listen outputs.
    const int m = *d3 & 0x7F;
    const QString port = QString::number(m / 9 + 1);
    return (m % 9 != 0) ? port + QStringLiteral(" - o") + QString::number(m % 9) : port + QStringLiteral(" - in");
}

QString code32Location(const Details& e)
{
    QString s = unitText(e.d(1));
    // Values 0..10 are the slot itself and 11..254 the slot plus 11, so 13 means slot 2. 255 means
    // no slot, and the text then goes straight from unit to box.
    const std::optional<int> d2 = e.d(2);
    if (!d2)
        s += QStringLiteral(" - Slot ") + kUnknown;
    else if (*d2 < 11)
        s += QStringLiteral(" - Slot ") + errorSlotLetter(*d2);
    else if (*d2 < 255)
        s += QStringLiteral(" - Slot ") + errorSlotLetter(*d2 - 11);
    return s + QStringLiteral(" - Box ") + boxText(e.d(3));
}

QString code48State(const Details& e, const FirmwareLookup& firmwareOf)
{
    const std::optional<int> d3 = e.d(3);
    if (!d3)
        return kUnknown;
    // The low three bits must equal 5 for the upper five to be read as alarm flags; with any other
    // value they are ignored.
    if ((*d3 & 7) != 5)
        return QStringLiteral("FPGA Error");
    const std::optional<int> unit = e.d(1);
    // Without a unit byte or a lookup function the firmware counts as -1, which takes the path for
    // older firmware below.
    const int firmware = (unit && firmwareOf) ? firmwareOf(*unit) : -1;
    if (firmware >= 350) {
        // Several flags can be set at once: 0x2D gives "Rx-FIFO Empty, Slip".
        QStringList names;
        for (const auto& [bit, name] : {std::pair{0x08, "Rx-FIFO Empty"},
                                        {0x10, "Signal Violation"},
                                        {0x20, "Slip"},
                                        {0x40, "SRC Un-Lock"},
                                        {0x80, "SRC FIFO Overflow"}})
            if (*d3 & bit)
                names << QLatin1String(name);
        return names.join(QStringLiteral(", "));
    }
    // Older firmware reports only which half of the alarm group fired.
    return ((*d3 & 0xF8) == 0x20) ? QStringLiteral("SRC Un-Lock or SRC FIFO Overflow")
                                  : QStringLiteral("Rx-FIFO Empty or Signal Violation or Slip");
}

QString code14Addition(const Details& e)
{
    const std::optional<int> d1 = e.d(1);
    const std::optional<int> d3 = e.d(3);
    if (!d1)
        return QStringLiteral(" - ") + kUnknown;
    // The first detail decides what the third one is: a slot for these values, nothing for 13, and
    // a box ID for the rest, 10 included.
    if (*d1 < 10 || *d1 == 16 || *d1 == 11 || *d1 == 12 || *d1 == 14)
        return QStringLiteral(" - Slot ") + letter(d3);
    if (*d1 == 13)
        return QString();
    return QStringLiteral(" - Box ") + boxText(d3);
}

QString locationText(int code, const Details& e, const FirmwareLookup& firmwareOf)
{
    switch (code) {
    case 1:
    case 3:
    case 8:
    case 9:
    case 12:
        return unitText(e.d(1));
    case 2:
        return code2Location(e);
    case 5:
        return QStringLiteral("Transmitting ") + unitText(e.d(1)) + QStringLiteral(" -> Receiving ") + unitText(e.d(2));
    case 6:
        return unitText(e.d(1)) + QStringLiteral(" - Slot ") + code6SlotName(e.d(2));
    case 11:
        return unitText(e.d(1)) + QStringLiteral(" - Slot ") + letter(e.d(2)) + QStringLiteral(" - Ch ") +
               (e.d(3) ? QString::number(*e.d(3) + 1) : kUnknown) + QStringLiteral(" (output)");
    case 13:
        return unitText(e.d(1)) + QStringLiteral(" : ") +
               flagTexts(e.d(2),
                         {{0x01, "Transceiver Up "}, {0x02, "Transceiver Down "}, {0x04, "Headphone Amplifier"}});
    case 14:
        return unitText(e.d(2)) + code14Addition(e);
    case 15:
        return unitText(e.d(1)) + QStringLiteral(" - Slot ") + letter(e.d(2)) + QStringLiteral(" - Ch ") +
               code15Channel(e.d(3));
    case 16:
        return unitText(e.d(1)) + QStringLiteral(" : ") +
               flagTexts(e.d(2), {{0x01, "+5V "}, {0x02, "-15V "}, {0x04, "-5V "}, {0x08, "+15V "}, {0x10, "+5DV"}});
    case 21:
        return unitText(e.d(1)) + QStringLiteral(" - Slot ") + letter(e.d(2));
    case 32:
        return code32Location(e);
    case 48:
        return unitText(e.d(1)) + QStringLiteral(" - Slot ") + letter(e.d(2)) + QStringLiteral(": ") +
               code48State(e, firmwareOf);
    default:
        return QString();
    }
}

QString mrxText(QString s, bool mrx)
{
    if (mrx)
        s.replace(QStringLiteral("VXB"), QStringLiteral("MRX"));
    return s;
}

} // namespace

int errorEntryUnit(const QByteArray& entry)
{
    if (entry.isEmpty())
        return -1;
    const int code = static_cast<quint8>(entry.at(0));
    // Code 14 carries its kind in byte 1 and the unit in byte 2; the other codes that name a unit
    // have it in byte 1. Code 5 names two, and the transmitting one is returned.
    const int at = code == 14 ? 2 : 1;
    if (errorTagDetails(code) < 1 || entry.size() <= at)
        return -1;
    // Only 0..15 are unit IDs, so a larger byte counts as no unit.
    const int unit = static_cast<quint8>(entry.at(at));
    return unit < 16 ? unit : -1;
}

// Maps the sparse error codes onto consecutive message indexes. 0..16 map to themselves, and code
// 32 splits into three by d2: 18 for a plain slot, 19 for the range from 11 up, 20 for 255. Codes
// not handled, negative ones included, share index 22.
int errorDisplayIndex(int code, int d2)
{
    if (code >= 0 && code <= 16)
        return code;
    if (code == 21)
        return 17;
    if (code == 32)
        return d2 == 255 ? 20 : (d2 < 11 ? 18 : 19);
    if (code == 48)
        return 21;
    return 22;
}

int errorAdviceIndex(int code, int k)
{
    // These three codes share the advice text at index 3; otherwise the advice has the same index
    // as the message.
    return (code == 8 || code == 9 || code == 10) ? 3 : k;
}

int errorTagDetails(int code)
{
    // The tag names every detail byte the entry carries.
    return code >= 0 && code <= 255 ? errorDetailCount(static_cast<uint8_t>(code)) : 0;
}

std::pair<int, int> code14Indexes(int d1)
{
    // The lowest set bit wins when several are set: 6 has bits 1 and 2 and gives {1, 1}, while 16
    // gives {4, 4}. Zero has no bit and falls through to {5, 5}.
    if (d1 < 10 || d1 == 16) {
        for (int bit = 0; bit <= 4; ++bit)
            if (d1 & (1 << bit))
                return {bit, bit};
        return {5, 5};
    }
    switch (d1) {
    case 10:
        return {10, 0};
    case 11:
        return {5, 5};
    case 12:
        return {6, 4};
    case 13:
        return {7, 5};
    case 14:
        return {8, 8};
    // 255 as the second index means there is no advice text; decodeErrorEntry tests for it before
    // using the table.
    default:
        return {9, 255};
    }
}

QString errorSlotLetter(int slot)
{
    const QString s = ConstData::slotLetter(slot);
    return s.isEmpty() ? kUnknown : s;
}

QString errorBoxIdText(int box)
{
    if (box >= 0 && box < 10)
        return QString::number(box);
    // Box IDs from 10 on continue with the slot letters, so 12 takes the letter of slot 2.
    return errorSlotLetter(box - 10);
}

ErrorReport decodeErrorEntry(const QByteArray& entry, const MessageTables& texts, bool mrx,
                             const FirmwareLookup& firmwareOf)
{
    ErrorReport r;
    const Details e(entry);
    if (!entry.isEmpty())
        r.code = static_cast<quint8>(entry.at(0));
    const std::optional<int> d2 = e.d(2);
    // Without its d2 a code-32 entry cannot say which kind it is; it is shown as the box-without-slot kind
    // but never passed on, since nothing says the unit meant it.
    r.k = errorDisplayIndex(r.code, (r.code == 32 && !d2) ? 255 : d2.value_or(0));
    r.k2 = errorAdviceIndex(r.code, r.k);
    r.tagDetails = errorTagDetails(r.code);
    r.complete = r.code >= 0 && e.count() >= r.tagDetails;
    r.passOn = r.code == 32 && d2 && *d2 == 255;
    r.location = locationText(r.code, e, firmwareOf);

    // The tag is the code and its details joined by dashes, so entries differing in one of those
    // details get different tags.
    r.tag = QStringLiteral("E") + (r.code >= 0 ? QString::number(r.code) : kUnknown) + QLatin1Char('-');
    // The second bound stops at the last byte the entry has, which is what makes dereferencing
    // d(i) valid here.
    for (int i = 1; i <= r.tagDetails && i <= e.count(); ++i)
        r.tag += QString::number(*e.d(i)) + QLatin1Char('-');

    const QString head =
        QStringLiteral("E") + ConstData::errCd(r.k) + QStringLiteral(": ") + texts.text(MsgTable::ErrMsgs, r.k);
    // The product name is replaced in the finished text, so the message wording and the location
    // are both covered.
    r.logLine = mrxText(r.location.isEmpty() ? head : head + QStringLiteral(": ") + r.location, mrx);

    QString dialog = head;
    const QString advice = QStringLiteral("\r\n") + texts.text(MsgTable::VxbStdText, 7) + QLatin1Char(' ');
    if (r.code == 14) {
        // A missing first detail is treated as 255, which selects text 9 and no advice.
        const auto [i3, i4] = code14Indexes(e.d(1).value_or(255));
        dialog += QStringLiteral(": ") + texts.text(MsgTable::ErrMsgs3, i3);
        if (i4 != 255)
            dialog += advice + texts.text(MsgTable::ErrMsgs4, i4);
    } else if (r.k != 18 && r.k != 19) {
        dialog += advice + texts.text(MsgTable::ErrMsgs2, r.k2);
    }
    r.dialogText = mrxText(dialog, mrx);
    return r;
}

} // namespace cvm
