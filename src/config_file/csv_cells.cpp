/*
 * Converts between single cells of the configuration file and the values of the model, in pairs:
 * one function writes a token and its partner parses it. A line is first cut into cells, then each
 * cell goes to the parser its column needs. Parsers report unreadable text through an empty
 * optional, or 0 for a section keyword, and leave the reaction to the caller. Nothing here keeps
 * state between calls.
 */
#include "config_file/csv_cells.h"

#include "model/const_data.h"
#include "model/module_views.h"
#include "model/type_text.h"

#include <algorithm>

namespace cvm {

// The match is exact and case-sensitive, and the keyword's position gives the bit: NRN at index 12
// yields 0x1000.
uint16_t sectionBit(QStringView keyword)
{
    if (keyword.size() != 3)
        return 0;
    for (size_t i = 0; i < kSectionKeywords.size(); ++i) {
        if (keyword == QLatin1String(kSectionKeywords[i]))
            return static_cast<uint16_t>(1u << i);
    }
    return 0;
}

QString sectionKeyword(uint16_t bit)
{
    for (size_t i = 0; i < kSectionKeywords.size(); ++i) {
        if (bit == (1u << i))
            return QLatin1String(kSectionKeywords[i]);
    }
    return QString();
}

std::optional<uint16_t> parseSectionList(const QString& text)
{
    uint16_t mask = 0;
    // Empty parts are skipped, so "CFG,,CLK" is accepted and an empty text gives mask 0. A part of
    // blanks only is not empty before trimming and fails the whole list. Lower case is accepted
    // here, unlike in sectionBit, and duplicates merge.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const uint16_t bit = sectionBit(part.trimmed().toUpper());
        if (bit == 0)
            return std::nullopt;
        mask |= bit;
    }
    return mask;
}

QString sectionListText(uint16_t mask)
{
    QStringList names;
    for (size_t i = 0; i < kSectionKeywords.size(); ++i) {
        if (mask & (1u << i))
            names.append(QLatin1String(kSectionKeywords[i]));
    }
    return names.join(QLatin1Char(','));
}

namespace {

qsizetype contentEnd(QStringView line)
{
    qsizetype end = line.size();
    while (end > 0 && line[end - 1] == QLatin1Char(','))
        --end;
    return end;
}

} // namespace

QStringList splitCsvLine(QStringView line, qsizetype maxCells)
{
    // Empty cells inside the line survive, so columns keep their positions: "a,,b,," gives "a", ""
    // and "b". A line of commas alone gives no cells at all.
    const qsizetype end = contentEnd(line);
    QStringList cells;
    if (end == 0)
        return cells;
    qsizetype start = 0;
    // Running to i == end closes the last cell, which has no comma after it.
    for (qsizetype i = 0; i <= end && cells.size() < maxCells; ++i) {
        if (i == end || line[i] == QLatin1Char(',')) {
            cells.append(line.mid(start, i - start).toString());
            start = i + 1;
        }
    }
    return cells;
}

bool hasTooManyCells(QStringView line)
{
    // n commas separate n + 1 cells, so 16384 commas already mean one cell too many. splitCsvLine
    // drops the excess silently; only this test reveals it.
    return line.left(contentEnd(line)).count(QLatin1Char(',')) >= kMaxCellsPerLine;
}

std::optional<int> cellInt(QStringView cell)
{
    bool negative = false;
    if (!cell.isEmpty() && cell[0] == QLatin1Char('-')) {
        negative = true;
        cell = cell.mid(1);
    }
    // The limit applies after the sign is removed: the largest value, 999999999, fits in an int. A
    // lone "-" is empty by now and is refused.
    if (cell.isEmpty() || cell.size() > 9)
        return std::nullopt;
    int v = 0;
    for (QChar c : cell) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    return negative ? -v : v;
}

namespace {

// Commas, line breaks and other control characters would split, end or spoil the row (the reader
// refuses control characters).
bool unsafeInCell(QChar c)
{
    // The second range covers DEL and the C1 control characters, 0x7F to 0x9F.
    const char16_t u = c.unicode();
    return c == QLatin1Char(',') || u < 0x20 || (u >= 0x7F && u < 0xA0);
}

} // namespace

QString sanitizeCell(const QString& text)
{
    if (isCellSafe(text))
        return text;
    QString s = text;
    // Replacement is one for one, so the text keeps its length.
    for (QChar& c : s) {
        if (unsafeInCell(c))
            c = QLatin1Char(' ');
    }
    return s;
}

bool isCellSafe(const QString& text)
{
    return std::none_of(text.begin(), text.end(), unsafeInCell);
}

QString slotToken(int slot)
{
    if (slot < 0 || slot >= kMaxSlots)
        return QString();
    return ConstData::slotLetterF(slot);
}

QString boxToken(uint8_t id)
{
    return QStringLiteral("BX") + BoxIdStr(id);
}

std::optional<uint8_t> parseBoxId(QStringView text)
{
    uint8_t id = 0;
    if (!Text2BoxID(text.toString(), id))
        return std::nullopt;
    return id;
}

std::optional<uint8_t> parseBoxRef(QStringView cell, bool& isBox)
{
    // isBox is set before the ID is parsed. An empty result with isBox true is a bad box ID; with
    // isBox false the cell is simply something else.
    isBox = cell.startsWith(QLatin1String("BX"));
    if (!isBox)
        return std::nullopt;
    return parseBoxId(cell.mid(2));
}

QString boxByteText(uint8_t chnum, bool audioSeparator, bool faderSuffix)
{
    // High nibble first: outputs (talk boxes: intercom channels), then inputs (talk sources).
    const BoxChannels counts(chnum);
    // A byte of 0x21 is written as "2.1", or "2|1" with the audio separator.
    QString s = QString::number(counts.outputs()) + (audioSeparator ? QLatin1Char('|') : QLatin1Char('.')) +
                QString::number(counts.inputs());
    if (faderSuffix)
        s += QLatin1Char('f');
    return s;
}

std::optional<BoxByte> parseBoxByte(QStringView cell)
{
    qsizetype sep = cell.indexOf(QLatin1Char('.'));
    if (sep < 0)
        sep = cell.indexOf(QLatin1Char('|'));
    if (sep < 0)
        return std::nullopt;
    QStringView high = cell.left(sep);
    QStringView low = cell.mid(sep + 1);
    BoxByte b;
    if (low.endsWith(QLatin1Char('f'))) {
        b.fader = true;
        low.chop(1);
    }
    const auto h = cellInt(high);
    const auto l = cellInt(low);
    // The bounds are checked before the multiplication, since a nine-digit number times 16 would
    // overflow an int. They still let "15.16" through, which makes 256 and is refused below; "8|8"
    // makes 136.
    if (!h || !l || *h < 0 || *l < 0 || *h > 15 || *l > 255)
        return std::nullopt;
    const int v = *h * 16 + *l;
    if (v >= 256)
        return std::nullopt;
    b.chnum = static_cast<uint8_t>(v);
    return b;
}

QString clockSourceToken(uint8_t src)
{
    // A source without a text is written as source 0, so the cell always names an entry of the
    // table.
    const QString s = ConstData::clkSrcStr(src);
    return s.isEmpty() ? ConstData::clkSrcStr(0) : s;
}

std::optional<uint8_t> parseClockSource(QStringView cell)
{
    for (size_t i = 0; i < ConstData::CLKSRC_STR.size(); ++i) {
        if (cell == QLatin1String(ConstData::CLKSRC_STR[i]))
            return static_cast<uint8_t>(i);
    }
    return std::nullopt;
}

QString rateToken(uint8_t fs)
{
    // Any value other than 1 is written as 48, so the output is always a token parseRate accepts.
    return fs == 1 ? QStringLiteral("96") : QStringLiteral("48");
}

std::optional<uint8_t> parseRate(QStringView cell)
{
    if (cell == QLatin1String("48"))
        return 0;
    if (cell == QLatin1String("96"))
        return 1;
    return std::nullopt;
}

} // namespace cvm
