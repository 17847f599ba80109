/*
 * Validates program files record by record, stopping at the first fault. readProgramFile loads the
 * file under a size limit and passes it to checkProgramFile, which cuts it into lines and hands
 * each to the S-record or the Intel HEX checker. Those return the fault as text, empty for a good
 * record, and report through flags whether the record carried data or ended the file. The decoded
 * bytes serve only the check; the caller keeps the file as it was read.
 */
#include "firmware/firmware_file.h"

#include "base/safe_file.h"

namespace cvm {

namespace {

int hexNibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The bytes of a hex text; false when a character is not a hex digit or the count is odd.
bool hexBytes(QByteArrayView text, QByteArray& out)
{
    if (text.size() % 2 != 0)
        return false;
    out.resize(text.size() / 2);
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const int hi = hexNibble(text[i]);
        const int lo = hexNibble(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i / 2] = char(hi * 16 + lo);
    }
    return true;
}

// Sums the half-open range from..to and keeps the low 8 bits, which is the width of both formats'
// checksums.
unsigned byteSum(const QByteArray& b, qsizetype from, qsizetype to)
{
    unsigned s = 0;
    for (qsizetype i = from; i < to; ++i)
        s += uint8_t(b[i]);
    return s & 0xFF;
}

// Starts from a fresh result, so ok is false and the record and byte counts gathered before the
// fault are dropped.
ProgramFileCheck fail(int line, const QString& reason)
{
    ProgramFileCheck c;
    c.line = line;
    c.reason = reason;
    return c;
}

// Address length of each S-record type; 0 for the reserved S4.
constexpr int kSAddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

QString checkSRecord(QByteArrayView rec, bool& data, bool& end, int& dataBytes)
{
    // Four characters are the type and one full byte, so b[0] exists once the hex is decoded.
    if (rec.size() < 4 || rec[0] != 'S' || rec[1] < '0' || rec[1] > '9')
        return QStringLiteral("not an S-record");
    const int type = rec[1] - '0';
    if (type == 4)
        return QStringLiteral("reserved record type S4");
    QByteArray b;
    if (!hexBytes(rec.sliced(2), b))
        return QStringLiteral("a character that is not a hexadecimal digit");
    // Without the cast a count of 0x80 or more would become negative where char is signed.
    const int count = uint8_t(b[0]);
    // The count covers address, data and checksum but not itself, hence the extra one.
    if (b.size() != count + 1)
        return QStringLiteral("the byte count %1 does not match the record length").arg(count);
    if (count < kSAddressBytes[type] + 1)
        return QStringLiteral("the record is too short for its address");
    // The checksum is the ones' complement of the bytes before it, so the sum with it included is
    // FF. For S9030000FC: 03 + 00 + 00 + FC = FF.
    if ((byteSum(b, 0, b.size()) & 0xFF) != 0xFF)
        return QStringLiteral("checksum error");
    // S0, S5 and S6 set neither flag: they count as records but cannot stand in for program data
    // or the end record.
    data = type >= 1 && type <= 3;
    end = type >= 7;
    // An S1 record with count 13 hex has 19 - 2 - 1 = 16 data bytes.
    if (data)
        dataBytes += count - kSAddressBytes[type] - 1;
    return QString();
}

QString checkHexRecord(QByteArrayView rec, bool& data, bool& end, int& dataBytes)
{
    // The colon and five bytes in hex make 11 characters, the shortest record, so b[0] and b[3]
    // can be read below.
    if (rec.size() < 11 || rec[0] != ':')
        return QStringLiteral("not an Intel HEX record");
    QByteArray b;
    if (!hexBytes(rec.sliced(1), b))
        return QStringLiteral("a character that is not a hexadecimal digit");
    const int count = uint8_t(b[0]);
    // The count here covers the data alone; length, two address bytes, type and checksum are the
    // other five.
    if (b.size() != count + 5)
        return QStringLiteral("the byte count %1 does not match the record length").arg(count);
    // The checksum is the two's complement of the rest, so the whole record sums to 0 modulo 256.
    // For :00000001FF, 01 + FF = 100 hex, whose low byte is 0.
    if (byteSum(b, 0, b.size()) != 0)
        return QStringLiteral("checksum error");
    const int type = uint8_t(b[3]);
    switch (type) {
    case 0:
        break;
    case 1:
        if (count != 0)
            return QStringLiteral("an end-of-file record with data");
        break;
    case 2:
    case 4:
        if (count != 2)
            return QStringLiteral("an address record of the wrong length");
        break;
    case 3:
    case 5:
        if (count != 4)
            return QStringLiteral("a start-address record of the wrong length");
        break;
    default:
        return QStringLiteral("unknown record type %1").arg(type);
    }
    // A data record with count 0 is valid, but does not satisfy the demand for program data.
    data = type == 0 && count > 0;
    end = type == 1;
    if (data)
        dataBytes += count;
    return QString();
}

} // namespace

ProgramFileCheck checkProgramFile(const QByteArray& file, ProgramFileKind kind)
{
    if (file.size() > kMaxProgramFileBytes)
        return fail(0, QStringLiteral("the file is larger than any program"));
    ProgramFileCheck result;
    bool sawData = false;
    bool sawEnd = false;
    int lineNo = 0;
    qsizetype pos = 0;
    while (pos < file.size()) {
        qsizetype eol = pos;
        while (eol < file.size() && file[eol] != '\n' && file[eol] != '\r')
            ++eol;
        ++lineNo;
        QByteArrayView line = QByteArrayView(file).sliced(pos, eol - pos);
        // A CR LF pair counts as one line end.
        pos = eol + ((eol + 1 < file.size() && file[eol] == '\r' && file[eol + 1] == '\n') ? 2 : 1);
        while (!line.isEmpty() && (line.back() == ' ' || line.back() == '\t'))
            line.chop(1);
        // A DOS end-of-file mark may close the file.
        if (line.size() == 1 && line[0] == '\x1A')
            line = QByteArrayView();
        // Blank lines are skipped after lineNo was raised, so reported numbers match a text
        // editor's. A lone end-of-file mark was emptied above and may therefore follow the end
        // record.
        if (line.isEmpty())
            continue;
        if (sawEnd)
            return fail(lineNo, QStringLiteral("a record after the end record"));
        bool data = false;
        bool end = false;
        const QString why = kind == ProgramFileKind::SRecord ? checkSRecord(line, data, end, result.dataBytes)
                                                             : checkHexRecord(line, data, end, result.dataBytes);
        if (!why.isEmpty())
            return fail(lineNo, why);
        ++result.records;
        sawData = sawData || data;
        // Plain assignment is enough, because any further record after the end record has already
        // returned above.
        sawEnd = end;
    }
    if (!sawData)
        return fail(0, QStringLiteral("the file holds no program data"));
    if (!sawEnd)
        return fail(0, QStringLiteral("the end record is missing"));
    result.ok = true;
    return result;
}

ProgramFileCheck readProgramFile(const QString& path, ProgramFileKind kind, QByteArray& data)
{
    const FileReadResult r = readFileSafely(path, kMaxProgramFileBytes, data);
    if (r.tooLarge)
        return fail(0, QStringLiteral("the file is larger than any program"));
    if (!r.ok) {
        ProgramFileCheck c = fail(0, QStringLiteral("the file cannot be read: %1").arg(r.error));
        c.unreadable = true;
        return c;
    }
    return checkProgramFile(data, kind);
}

} // namespace cvm
