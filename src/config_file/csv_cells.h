#pragma once
// The cell-level rules of the configuration file: splitting a line into cells, numbers, switches, the
// section keywords and their selection bits, slot and box tokens, and the box channel-count byte. Pure
// functions; every text taken from a file is checked here before anything is indexed with it.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

namespace cvm {

// Section keywords in the order of their selection bits (CFG = bit 0 ... GPD = bit 13).
inline constexpr std::array<const char*, 14> kSectionKeywords{"CFG", "CLK", "ART", "GPN", "MIC", "AIN", "IC4",
                                                              "IC2", "CBX", "ABX", "GRP", "MAD", "NRN", "GPD"};
namespace Section {
inline constexpr uint16_t CFG = 0x0001;
inline constexpr uint16_t CLK = 0x0002;
inline constexpr uint16_t ART = 0x0004;
inline constexpr uint16_t GPN = 0x0008;
inline constexpr uint16_t MIC = 0x0010;
inline constexpr uint16_t AIN = 0x0020;
inline constexpr uint16_t IC4 = 0x0040;
inline constexpr uint16_t IC2 = 0x0080;
inline constexpr uint16_t CBX = 0x0100;
inline constexpr uint16_t ABX = 0x0200;
inline constexpr uint16_t GRP = 0x0400;
inline constexpr uint16_t MAD = 0x0800;
inline constexpr uint16_t NRN = 0x1000;
inline constexpr uint16_t GPD = 0x2000;
inline constexpr uint16_t All = 0x3FFF;
} // namespace Section

// The bit of a keyword; 0 for any other text.
uint16_t sectionBit(QStringView keyword);
// The keyword of a single bit; "" for anything else.
QString sectionKeyword(uint16_t bit);
// "CFG,CLK,..." -> mask; nullopt when a name is not a keyword.
std::optional<uint16_t> parseSectionList(const QString& text);
QString sectionListText(uint16_t mask);

// More cells than any row of a full system holds (an ART row of a routing number sent to every output
// of 16 units stays far below): a line with more is refused, and no line costs more than this many cells.
inline constexpr qsizetype kMaxCellsPerLine = 16384;

// Removes every trailing comma and splits at commas (no quoting: a cell runs to the next comma). At most
// `maxCells` cells are returned; the rest of the line is dropped.
QStringList splitCsvLine(QStringView line, qsizetype maxCells = kMaxCellsPerLine);
// True when the line holds more than kMaxCellsPerLine cells (trailing commas not counted).
bool hasTooManyCells(QStringView line);

// A decimal integer with an optional leading "-", at most 9 digits (so it never overflows); nullopt for
// anything else, including blanks and a "+".
std::optional<int> cellInt(QStringView cell);
// Exactly "ON" is on; any other text is off.
inline bool cellOn(QStringView cell)
{
    return cell == QLatin1String("ON");
}
inline QString onOff(bool on)
{
    return on ? QStringLiteral("ON") : QStringLiteral("OFF");
}

// A name as it may stand in a cell: commas, carriage returns and line feeds would split or end the row,
// so they are replaced by blanks.
QString sanitizeCell(const QString& text);
// True when the text can stand in a cell unchanged.
bool isCellSafe(const QString& text);

// A slot letter for slot 0..10 ("a"...); "" outside.
QString slotToken(int slot);
// "BX" + box ID text (0..9, a..f).
QString boxToken(uint8_t id);
// The cell after "BX" or a COMM. row id cell: decimal 0..15 or one letter a..f / A..F.
std::optional<uint8_t> parseBoxId(QStringView text);
// A cell naming a box ("BX..."): the box ID; nullopt when the cell starts with "BX" but the ID is bad.
// `isBox` tells whether the cell is a box reference at all.
std::optional<uint8_t> parseBoxRef(QStringView cell, bool& isBox);

// The channel-count byte as high nibble, separator, low nibble (and "f" for a commentary box with a
// fader in version 4).
QString boxByteText(uint8_t chnum, bool audioSeparator, bool faderSuffix);
// Parses "2.1", "8|8", "2.1f"; nullopt for anything unreadable or a byte of 256 and more.
struct BoxByte {
    uint8_t chnum = 0;
    bool fader = false;
};
std::optional<BoxByte> parseBoxByte(QStringView cell);

// Clock source and rate tokens.
QString clockSourceToken(uint8_t src);
std::optional<uint8_t> parseClockSource(QStringView cell);
QString rateToken(uint8_t fs);
std::optional<uint8_t> parseRate(QStringView cell);

} // namespace cvm
