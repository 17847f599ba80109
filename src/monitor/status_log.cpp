/*
 * Turns each logged text into coloured runs grouped in lines, and hands it on to a sink and a line
 * writer. AddStatusComment builds the prefix, cuts the text at its breaks and stores the pieces
 * through appendRunLocked, all under one mutex; the callbacks run after it is released. The
 * getters take the same mutex and return copies, so a result stays unchanged while other threads
 * go on logging.
 */
#include "monitor/status_log.h"
#include "base/log_line.h"

#include <QStringList>

#include <QDateTime>
#include <QLocale>

namespace cvm {

QString StatusLine::plainText() const
{
    QString s;
    for (const StatusRun& r : runs)
        s += r.text;
    return s;
}

StatusLog::StatusLog(StampSource stamp) : stamp_(std::move(stamp)) {}

QString StatusLog::systemStamp()
{
    // The system's long time format carries the time-zone name ("t"); the log line has no use for it.
    const QLocale loc = QLocale::system();
    QString timeFmt = loc.timeFormat(QLocale::LongFormat);
    timeFmt.remove(QLatin1Char('t'));
    // Removing the zone letter can leave its separating space behind: "HH:mm:ss t" becomes
    // "HH:mm:ss " and then "HH:mm:ss".
    timeFmt = timeFmt.trimmed();
    const QDateTime now = QDateTime::currentDateTime();
    return loc.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') + loc.toString(now.time(), timeFmt);
}

QString StatusLog::AddStatusComment(const QString& text, int mode, const QString& colour, bool /*repeat*/)
{
    QString appended;
    Sink sink;
    LineWriter writer;
    QStringList endedLines;
    QString usedColour;
    {
        std::lock_guard g(m_);
        QString prefix = (mode & LogMode::Tab) ? QStringLiteral("\t") : QString();
        if (mode & LogMode::NewLine) {
            // A fresh log is at the start of a line already: no empty first line.
            const bool atLineStart = lines_.isEmpty() || lastStr_.endsWith(QLatin1Char('\r'));
            if (!atLineStart)
                prefix = QStringLiteral("\r");
            // The stamp source runs with the mutex held, so it must not call back into this log.
            prefix += QLatin1Char('(') + (stamp_ ? stamp_() : systemStamp()) + QStringLiteral(") ");
        }
        QString body = text;
        // Done before the closing CR is added, so a CR LF inside the text becomes a space and does
        // not split the line.
        body.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        if (mode & LogMode::EndLine)
            body += QLatin1Char('\r');
        appended = prefix + body;

        if (!colour.isEmpty())
            colour_ = colour;
        usedColour = colour_;

        // A lone CR or LF left in the text breaks the line as the window would show it.
        qsizetype start = 0;
        for (qsizetype i = 0; i < appended.size(); ++i) {
            const QChar ch = appended.at(i);
            if (ch != QLatin1Char('\r') && ch != QLatin1Char('\n'))
                continue;
            // "a\rb" stores "a", ends that line, and leaves "b" to open the next one after the
            // loop. A CR in front gives an empty piece, which just ends the line still open.
            appendRunLocked(appended.mid(start, i - start), usedColour);
            lines_.last().ended = true;
            endedLines << lines_.last().plainText();
            start = i + 1;
        }
        if (start < appended.size())
            appendRunLocked(appended.mid(start), usedColour);
        lastStr_ = appended;
        // Copied so that both can be called unlocked; a callback may then use the log without
        // deadlock.
        sink = sink_;
        writer = lineWriter_;
    }
    if (sink)
        sink(appended, usedColour);
    if (writer) {
        for (const QString& line : endedLines)
            writer(line);
    }
    return appended;
}

void StatusLog::appendRunLocked(const QString& piece, const QString& colour)
{
    // Comes before the empty-piece return because the caller marks lines_.last() as ended even
    // when nothing was added.
    if (lines_.isEmpty() || lines_.last().ended)
        lines_.append(StatusLine{});
    if (piece.isEmpty())
        return;
    StatusLine& line = lines_.last();
    if (!line.runs.isEmpty() && line.runs.last().colour == colour)
        line.runs.last().text += piece;
    else
        line.runs.append(StatusRun{piece, colour});
}

QString StatusLog::lastStr() const
{
    std::lock_guard g(m_);
    return lastStr_;
}

QList<StatusLine> StatusLog::lines() const
{
    std::lock_guard g(m_);
    return lines_;
}

QString StatusLog::plainText(const QString& lineEnd) const
{
    std::lock_guard g(m_);
    QString s;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        s += lines_.at(i).plainText();
        // A last line still open gets no line end: ended "a" and open "b" give "a\r\nb".
        if (lines_.at(i).ended)
            s += lineEnd;
    }
    return s;
}

void StatusLog::setLineWriter(LineWriter writer)
{
    std::lock_guard g(m_);
    lineWriter_ = std::move(writer);
}

void StatusLog::setSink(Sink sink)
{
    std::lock_guard g(m_);
    sink_ = std::move(sink);
}

} // namespace cvm
