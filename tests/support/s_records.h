#pragma once
// A firmware file for the update tests: a header record, `records` data records of 16 bytes each and the
// end record, in Motorola S-record form with correct checksums.

#include <QByteArray>

namespace cvm::test {

inline QByteArray sRecordImage(int records)
{
    QByteArray out = "S00600004844521B\r\n";
    for (int r = 0; r < records; ++r) {
        const int a = (r * 16) & 0xFFFF;
        unsigned sum = 0x13 + unsigned(a >> 8) + unsigned(a & 0xFF);
        QByteArray rec = "S113" + QByteArray::number(a, 16).rightJustified(4, '0').toUpper();
        for (int i = 0; i < 16; ++i) {
            rec += QByteArray::number((r + i) & 0xFF, 16).rightJustified(2, '0').toUpper();
            sum += unsigned((r + i) & 0xFF);
        }
        out += rec + QByteArray::number(~sum & 0xFF, 16).rightJustified(2, '0').toUpper() + "\r\n";
    }
    return out + "S9030000FC\r\n";
}

} // namespace cvm::test
