#pragma once
// A configuration file read once into memory and decoded into lines, and the three scans that run over
// it before the rows are read: the version and MRX lines, the section keywords, the unit numbers.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace cvm {

class CsvDocument {
public:
    // Files larger than this are refused rather than read: a full 16-unit system is far below 1 MiB.
    static constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;

    enum class OpenError { None, NotFound, TooLarge, Unreadable };

    // With a UTF-8 byte-order mark the bytes are UTF-8, otherwise the legacy code page `legacyCodec`
    // (an ICU name, "windows-1252" when empty). Lines end at CR LF, LF or a lone CR.
    static CsvDocument fromBytes(const QByteArray& bytes, const QString& legacyCodec = QString());
    // Reads the whole file; `error` and the system's text in `message` when it cannot.
    static CsvDocument fromFile(const QString& path, OpenError& error, QString& message,
                                const QString& legacyCodec = QString());

    const QStringList& lines() const { return lines_; }
    bool hadBom() const { return bom_; }
    // The first line (1-based) with bytes that are not valid text in the file's encoding; 0 when none.
    int undecodableLine() const { return undecodableLine_; }

private:
    QStringList lines_;
    bool bom_ = false;
    int undecodableLine_ = 0;
};

// The number on the "VER" line (255 when there is none or it cannot be read); `mrx` is true when an
// "MRX" line with a non-empty second cell is present.
int CheckVerOfFileAndMRX(const CsvDocument& doc, bool& mrx);

// The section state machine. Returns the section open after a line whose first cell is `d0`;
// `rows` counts the lines inside a section, `mask` collects present sections in detect mode.
QString KeyDetect(const QString& d0, const QString& keyCurr, uint16_t& mask, int& rows, bool detect);

// The sections present with at least one row between their opening and closing keywords.
uint16_t CheckKeyWord(const CsvDocument& doc);

struct UnitScan {
    uint16_t units = 0;    // unit IDs named in the selected sections
    uint16_t cfgUnits = 0; // those named by CFG unit rows
    // 0, or the row error: 1 a unit number outside 1..16, 11 a unit cell that is not a number.
    int error = 0;
    int line = 0;
};
UnitScan DetectUnitsInFile(const CsvDocument& doc, uint16_t selection);

} // namespace cvm
