/*
 * Chooses a value box's background, with read-only ahead of pending and pending ahead of copied,
 * and converts typed full-width digits.
 */
#include "ui/editor/strip_cells.h"

namespace cvm::ui::editor {

QString boxColour(const CellView& v, bool copied)
{
    if (!v.editable)
        return kReadOnlyColour;
    if (v.pending)
        return kPendingColour;
    return copied ? kCopiedColour : kEqualColour;
}

QString asciiDigits(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        // U+FF13 lies 3 above U+FF10, so it becomes '0' + 3, an ASCII 3.
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            s.append(QChar(char16_t(u'0' + (u - 0xFF10))));
        else if (u == 0xFF0D || u == 0x2212)
            s.append(QLatin1Char('-'));
        else
            s.append(c);
    }
    return s;
}

} // namespace cvm::ui::editor
