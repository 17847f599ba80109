/*
 * Turns the status log into bytes, as RTF or as UTF-8 text, and passes them to the safe file
 * writer. The RTF takes two passes over the same lines: the first collects the distinct colours
 * into a table, the second writes the runs and refers to that table by number. Both passes must
 * build the key alike, from the lower-cased colour name.
 */
#include "ui/log_export.h"

#include "base/safe_file.h"

#include "ui/status_window.h"

#include <QMap>

namespace cvm::ui {

namespace {

// RTF is 7-bit: special characters are escaped, everything beyond ASCII goes as \uN? (N signed 16-bit).
QByteArray rtfEscape(const QString& text)
{
    QByteArray out;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x80) {
            out += "\\u" + QByteArray::number(int(int16_t(u))) + '?';
        }
    }
    return out;
}

} // namespace

QByteArray statusLogRtf(const QList<StatusLine>& lines)
{
    QMap<QString, int> index; // colour name (lower case) -> table entry, 1-based
    QList<QColor> table;
    for (const StatusLine& l : lines)
        for (const StatusRun& r : l.runs) {
            const QString key = r.colour.toLower();
            if (!index.contains(key)) {
                table.append(readableColour(r.colour, Qt::white));
                index.insert(key, int(table.size()));
            }
        }
    // The lone ';' is entry 0, the default colour, so the first collected colour is \cf1, as the
    // index counts.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Consolas;}}{\\colortbl ;";
    for (const QColor& c : table)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
               QByteArray::number(c.blue()) + ';';
    out += "}\\f0\\fs18 ";
    for (const StatusLine& l : lines) {
        for (const StatusRun& r : l.runs)
            out += "\\cf" + QByteArray::number(index.value(r.colour.toLower())) + ' ' + rtfEscape(r.text);
        out += "\\par\r\n";
    }
    out += "}";
    return out;
}

bool writeStatusLog(const StatusLog& log, const QString& path, QString* error)
{
    const bool rtf = path.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive);
    const QByteArray bytes = rtf ? statusLogRtf(log.lines()) : log.plainText(QStringLiteral("\r\n")).toUtf8();
    const FileWriteResult w = writeFileSafely(path, bytes);
    // `error` may be null and is left untouched on success.
    if (!w.ok && error)
        *error = w.error;
    return w.ok;
}

} // namespace cvm::ui
