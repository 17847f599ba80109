#pragma once
// The numbered log files in the console's log folder: "vxblog<n>.txt" for the status log and
// "optpow<n>.csv" for the optical power and temperature log, n = 1..100. A new log takes the first free
// number, or when all are taken the oldest file (ties to the lowest number). The optical log is appended
// to, so the file it takes over is deleted first.
//
// Threads: user-interface thread only.

#include <QString>
#include <functional>
#include <memory>

class QFile;

namespace cvm {

class MessageTables;
class UiPort;

class LogFiles {
public:
    static constexpr int kMaxLogFiles = 100;
    // A file that cannot be deleted is tried this often (each failure is reported) before the log goes on
    // without deleting it.
    static constexpr int kDeleteAttempts = 3;

    // Deletes a file; false with the system's error text.
    using Remover = std::function<bool(const QString& path, QString& error)>;

    // An empty folder means the default one.
    LogFiles(UiPort& ui, const MessageTables& texts, QString folder = QString());

    // The per-user application data folder + "/logs".
    static QString defaultFolder();
    const QString& folder() const { return folder_; }
    void setRemover(Remover remover) { remover_ = std::move(remover); }

    // The path for a new log file (the folder is created when needed).
    QString GetNextLogFileName(bool optical);
    // The same for the session journal, "vxbjournal<n>.txt": the status log appended line by line while
    // the console runs, so a crash or a power cut loses nothing of it. Taken over files are deleted first.
    QString nextJournalFileName();

    // The optical log file chosen at start; empty while none.
    QString OptLogFile;
    // Chooses the optical log file and writes its header line. False (reported) when it cannot be written.
    bool StartOptTempLog();
    // Opens OptLogFile for appending (UTF-8); nullptr after a warning when it cannot be opened, or
    // silently when no file was chosen.
    std::unique_ptr<QFile> OpenOptTempLogFile();
    // Appends one line (CR LF); false after a warning when the write fails.
    bool writeLogLine(QFile& file, const QString& line);

    static QString optLogHeader();

private:
    void warn(const QString& error);
    QString nextNumbered(const QString& base, const QString& ext, bool appendsToIt);

    UiPort& ui_;
    const MessageTables& texts_;
    QString folder_;
    Remover remover_;
};

} // namespace cvm
