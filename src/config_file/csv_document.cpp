/*
 * Turns the raw bytes of a configuration file into lines of text and runs quick scans over them
 * before the rows are interpreted. Reading and decoding come first; the scans then walk the
 * finished document in order without changing it. The keyword scan and the unit scan both carry
 * the open section from line to line through KeyDetect, one collecting the sections present, the
 * other following those selected. Line numbers are 1-based positions in the line list, so blank
 * lines are kept.
 */
#include "config_file/csv_document.h"

#include "config_file/csv_cells.h"

#include "base/safe_file.h"

#include <QStringDecoder>

namespace cvm {

namespace {

// The decoder of the file's text: UTF-8 after a byte-order mark, else the legacy code page.
QStringDecoder textDecoder(bool utf8, const QString& legacyCodec)
{
    if (utf8)
        return QStringDecoder(QStringDecoder::Utf8);
    const QString name = legacyCodec.isEmpty() ? QStringLiteral("windows-1252") : legacyCodec;
    QStringDecoder dec(name.toLatin1().constData());
    // An unknown code page name falls back to Latin-1, which maps every byte to a character, so
    // the text still decodes.
    if (!dec.isValid())
        dec = QStringDecoder(QStringDecoder::Latin1);
    return dec;
}

// True when the bytes decode to text without replacement: UTF-8 must survive the round trip (a genuine
// U+FFFD in the file does); a legacy code page has no U+FFFD of its own.
bool decodesCleanly(QByteArrayView bytes, bool utf8, const QString& legacyCodec)
{
    // Invalid bytes decode to U+FFFD, which encodes back as EF BF BD and so differs from the
    // input.
    if (utf8)
        return QString::fromUtf8(bytes).toUtf8() == bytes;
    QStringDecoder dec = textDecoder(false, legacyCodec);
    const QString text = dec.decode(bytes);
    return !dec.hasError() && !text.contains(QChar::ReplacementCharacter);
}

// The 1-based line holding the first byte sequence the code page cannot decode. Line breaks are single
// bytes below 0x40 in UTF-8 and in every code page used here, so the bytes split into lines as the text does.
int firstUndecodableLine(QByteArrayView bytes, bool utf8, const QString& legacyCodec)
{
    int line = 1;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i <= n; ++i) {
        const bool end = i == n;
        if (!end && bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        if (!decodesCleanly(bytes.sliced(start, i - start), utf8, legacyCodec))
            return line;
        if (!end && bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
        ++line;
    }
    // Reached when each line passes by itself, as with a genuine U+FFFD in a UTF-8 file that set
    // off the search.
    return 0;
}

} // namespace

CsvDocument CsvDocument::fromBytes(const QByteArray& bytes, const QString& legacyCodec)
{
    CsvDocument doc;
    doc.bom_ = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArrayView body = doc.bom_ ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    QStringDecoder dec = textDecoder(doc.bom_, legacyCodec);
    const QString text = dec.decode(body);
    if (dec.hasError() || text.contains(QChar::ReplacementCharacter))
        doc.undecodableLine_ = firstUndecodableLine(body, doc.bom_, legacyCodec);
    // The splitting has to match firstUndecodableLine, or the number found there would point at a
    // different entry of lines_.
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            doc.lines_.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    // Text after the last break is a line of its own; a file ending in a break gets no extra empty
    // one.
    if (start < n)
        doc.lines_.append(text.mid(start));
    return doc;
}

CsvDocument CsvDocument::fromFile(const QString& path, OpenError& error, QString& message, const QString& legacyCodec)
{
    error = OpenError::None;
    QByteArray bytes;
    const FileReadResult r = readFileSafely(path, kMaxFileBytes, bytes);
    if (!r.ok) {
        error = r.notFound ? OpenError::NotFound : r.tooLarge ? OpenError::TooLarge : OpenError::Unreadable;
        message = r.tooLarge ? QStringLiteral("The file is too large to be a configuration file: ") + path : r.error;
        // An empty file gives an empty document as well, so the caller has to look at `error` to
        // tell the two apart.
        return CsvDocument();
    }
    return fromBytes(bytes, legacyCodec);
}

int CheckVerOfFileAndMRX(const CsvDocument& doc, bool& mrx)
{
    mrx = false;
    int version = 255;
    bool verSeen = false;
    bool mrxSeen = false;
    for (const QString& l : doc.lines()) {
        const QStringList cells = splitCsvLine(l);
        if (cells.isEmpty())
            continue;
        // The first VER line decides even when its number is unusable, so a later one is not
        // consulted. 255 is kept for "no version": 0 to 254 are accepted and a cell of 300 gives
        // 255.
        if (!verSeen && cells[0] == QLatin1String("VER")) {
            verSeen = true;
            const auto v = cells.size() > 1 ? cellInt(cells[1]) : std::nullopt;
            version = v && *v >= 0 && *v < 255 ? *v : 255;
        } else if (!mrxSeen && cells[0] == QLatin1String("MRX")) {
            mrxSeen = true;
            mrx = cells.size() > 1 && !cells[1].isEmpty();
        }
        if (verSeen && mrxSeen)
            break;
    }
    return version;
}

QString KeyDetect(const QString& d0, const QString& keyCurr, uint16_t& mask, int& rows, bool detect)
{
    const uint16_t bit = sectionBit(d0);
    if (bit != 0) {
        // The same keyword opens and closes a section. The mask bit is set at the close, so an
        // empty or unclosed section is not recorded: MIC, two rows, MIC arrives here with rows at
        // 2 and sets the bit, while MIC, MIC arrives with 0.
        if (d0 == keyCurr) {
            if (detect && rows != 0)
                mask |= bit;
            return QString();
        }
        // Outside detect mode only keywords in `mask` open a section; others leave the current key
        // as it is.
        if (detect || (mask & bit)) {
            rows = 0;
            return d0;
        }
        return keyCurr;
    }
    if (d0 != QLatin1String("//"))
        ++rows;
    return keyCurr;
}

uint16_t CheckKeyWord(const CsvDocument& doc)
{
    uint16_t mask = 0;
    int rows = 0;
    QString key;
    for (const QString& l : doc.lines()) {
        const QStringList cells = splitCsvLine(l);
        if (cells.isEmpty())
            continue;
        key = KeyDetect(cells[0], key, mask, rows, true);
    }
    return mask & Section::All;
}

UnitScan DetectUnitsInFile(const CsvDocument& doc, uint16_t selection)
{
    UnitScan scan;
    uint16_t mask = selection;
    int rows = 0;
    QString key;
    int lineNo = 0;
    // false ends the scan with the error recorded.
    auto unitCell = [&](const QStringList& cells, int i, bool cfgUnitRow) {
        // A missing or empty cell names no unit and is no error, which lets the CFG module and box
        // rows below a unit row pass.
        if (i >= cells.size() || cells[i].isEmpty())
            return true;
        const auto n = cellInt(cells[i]);
        if (!n) {
            scan.error = 11;
            scan.line = lineNo;
            return false;
        }
        if (*n < 1 || *n > 16) {
            scan.error = 1;
            scan.line = lineNo;
            return false;
        }
        scan.units |= static_cast<uint16_t>(1u << (*n - 1));
        if (cfgUnitRow)
            scan.cfgUnits |= static_cast<uint16_t>(1u << (*n - 1));
        return true;
    };
    for (const QString& l : doc.lines()) {
        ++lineNo;
        const QStringList cells = splitCsvLine(l);
        if (cells.isEmpty() || cells[0].startsWith(QLatin1String("//")))
            continue;
        if (!cells[0].isEmpty()) {
            key = KeyDetect(cells[0], key, mask, rows, false);
            continue;
        }
        const uint16_t bit = sectionBit(key);
        if (!(bit & selection))
            continue;
        bool ok = true;
        switch (bit) {
        case Section::CFG:
            ok = unitCell(cells, 1, true);
            break;
        case Section::MIC:
        case Section::AIN:
        case Section::IC4:
        case Section::IC2:
        case Section::CBX:
        case Section::ABX:
        case Section::MAD:
        case Section::GPD:
            ok = unitCell(cells, 1, false);
            break;
        case Section::ART:
            // One unit in cell 2, then more at cells 5, 9, 13 and so on up to the first empty one.
            ok = unitCell(cells, 2, false);
            for (int i = 5; ok && i < cells.size() && !cells[i].isEmpty(); i += 4)
                ok = unitCell(cells, i, false);
            break;
        case Section::GPN:
            ok = unitCell(cells, 2, false);
            // Unlike in ART and GRP, an empty cell does not end the list: cells 5, 8, 11 and so on
            // are visited to the end of the row.
            for (int i = 5; ok && i < cells.size(); i += 3)
                ok = unitCell(cells, i, false);
            break;
        case Section::GRP:
            for (int i = 2; ok && i < cells.size() && !cells[i].isEmpty(); i += 3)
                ok = unitCell(cells, i, false);
            break;
        default:
            break;
        }
        // Units found before the faulty row stay in the result next to the error.
        if (!ok)
            return scan;
    }
    return scan;
}

} // namespace cvm
