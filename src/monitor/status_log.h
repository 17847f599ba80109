#pragma once
// The status and messages log as data: every line the console writes, as coloured runs, so that the desktop
// window, `cvmctl --log` and the log files all render the same thing.
//
// Representation: the log is a list of lines; a line is a list of runs (text + colour name). A call of
// AddStatusComment appends its text to the last line while that line is open (as a new run, or merged into
// the last run when the colour is the same), and closes the line where its text holds a carriage return. So a line
// started with mode 16 and continued with mode 0 is ONE line with several runs (the time-stamped start first); it stays
// open (`ended == false`) until a call with bit 1 ends it or the next mode-16 call breaks it (the carriage return that
// call puts in front).

#include "base/log_line.h"

#include <QList>
#include <QString>
#include <functional>
#include <mutex>

namespace cvm {

struct StatusRun {
    QString text;   // never holds a line break
    QString colour; // a named colour ("WhiteSmoke", "OrangeRed", ...)
    bool operator==(const StatusRun&) const = default;
};

struct StatusLine {
    QList<StatusRun> runs;
    bool ended = false; // a carriage return closed it
    QString plainText() const;
};

class StatusLog {
public:
    // `mode` holds LogMode bits (base/log_line.h).
    // `stamp` gives the time-stamp text; empty = the local date and time in the system's format.
    using StampSource = std::function<QString()>;
    explicit StatusLog(StampSource stamp = {});

    // Appends one text; returns the text as appended (prefix, stamp, line end), which also becomes lastStr.
    // An empty colour keeps the colour of the previous run. `repeat` has no effect; callers pass it on.
    QString AddStatusComment(const QString& text, int mode, const QString& colour, bool repeat = false);

    QString lastStr() const;
    QList<StatusLine> lines() const;
    // The whole log as plain text, lines joined by `lineEnd` (the log files use CR LF).
    QString plainText(const QString& lineEnd = QStringLiteral("\r\n")) const;

    // Receives every appended text with its colour (the desktop window appends it to its view).
    using Sink = std::function<void(const QString& appended, const QString& colour)>;
    void setSink(Sink sink);
    // Receives the plain text of every line as it ends (the session journal writes it to its file).
    using LineWriter = std::function<void(const QString& line)>;
    void setLineWriter(LineWriter writer);

    // "yyyy/MM/dd HH:mm:ss"-like: the system locale's short date and its time with seconds.
    static QString systemStamp();

private:
    void appendRunLocked(const QString& piece, const QString& colour);

    mutable std::mutex m_;
    StampSource stamp_;
    Sink sink_;
    LineWriter lineWriter_;
    QList<StatusLine> lines_;
    QString lastStr_;
    QString colour_ = LogColour::WhiteSmoke;
};

} // namespace cvm
