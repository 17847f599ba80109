#pragma once
// The session journal: every status-log line appended to a numbered file as it ends and flushed at once,
// so that a crash or a power cut loses nothing of the session. The log saved at close is kept as well.
//
// Threads: lines come from whichever thread ends them; writes are serialised here.

#include <QFile>
#include <QString>
#include <mutex>

namespace cvm {

class StatusJournal {
public:
    // Opens `path` for appending; false with the reason when it cannot.
    bool open(const QString& path, QString* error = nullptr);
    bool isOpen() const;
    // One line, CR LF, flushed; a failure closes the journal (the session goes on without it).
    void write(const QString& line);
    QString path() const;

private:
    mutable std::mutex m_;
    QFile file_;
};

} // namespace cvm
