/*
 * Picks the file a new log writes to by probing numbers on disk at each call, so no counter has to
 * survive between runs. StartOptTempLog keeps the chosen path in OptLogFile, and
 * OpenOptTempLogFile reopens that path for later lines; while the path is empty it yields no file.
 * Failed deletes, opens and writes are shown to the operator through warn, and the callers get
 * only false or null.
 */
#include "monitor/log_files.h"

#include "base/message_tables.h"
#include "base/ui_port.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace cvm {

namespace {

constexpr int kWarLogFile = 58;

bool removeFile(const QString& path, QString& error)
{
    QFile f(path);
    if (f.remove())
        return true;
    error = f.errorString();
    return false;
}

} // namespace

LogFiles::LogFiles(UiPort& ui, const MessageTables& texts, QString folder)
    : ui_(ui), texts_(texts), folder_(folder.isEmpty() ? defaultFolder() : std::move(folder)), remover_(removeFile)
{
}

QString LogFiles::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/logs");
}

QString LogFiles::optLogHeader()
{
    return QStringLiteral("Date,Unit ID,RxOptPowUp,RxOptPowDwn,TxOptPowUp,TxOptPowDwn,TempUp,TempDwn");
}

void LogFiles::warn(const QString& error)
{
    ui_.ShowWarningDialog(texts_.text(MsgTable::WarMsgs, kWarLogFile) + QStringLiteral("\r") + error, DialogButtons::Ok,
                          DialogIcon::Warning, true);
}

QString LogFiles::GetNextLogFileName(bool optical)
{
    // The false for "vxblog" means that a file taken over stays on disk here: nextNumbered then
    // returns its path without deleting it.
    return optical ? nextNumbered(QStringLiteral("optpow"), QStringLiteral(".csv"), true)
                   : nextNumbered(QStringLiteral("vxblog"), QStringLiteral(".txt"), false);
}

QString LogFiles::nextJournalFileName()
{
    return nextNumbered(QStringLiteral("vxbjournal"), QStringLiteral(".txt"), true);
}

QString LogFiles::nextNumbered(const QString& base, const QString& ext, bool appendsToIt)
{
    QDir().mkpath(folder_);
    auto nameOf = [&](int n) { return QDir(folder_).filePath(base + QString::number(n) + ext); };

    // A missing file is older than any other, so the first free number wins; among equally old files the
    // lowest number does, hence the strict comparison.
    int chosen = 1;
    QDateTime oldest;
    for (int n = 1; n <= kMaxLogFiles; ++n) {
        const QFileInfo info(nameOf(n));
        if (!info.exists()) {
            chosen = n;
            oldest = QDateTime();
            break;
        }
        const QDateTime t = info.lastModified();
        // File 1 seeds `oldest`, which is still a null date at that point. With files 1, 2 and 3
        // last written at 10:00, 09:00 and 09:00, `chosen` goes from 1 to 2 and stays there.
        if (n == 1 || t < oldest) {
            chosen = n;
            oldest = t;
        }
    }
    const QString path = nameOf(chosen);
    if (appendsToIt && QFileInfo::exists(path)) {
        for (int attempt = 0; attempt < kDeleteAttempts; ++attempt) {
            QString error;
            if (remover_(path, error))
                break;
            warn(error);
        }
    }
    return path;
}

bool LogFiles::StartOptTempLog()
{
    OptLogFile = GetNextLogFileName(true);
    const std::unique_ptr<QFile> f = OpenOptTempLogFile();
    // The file closes when `f` goes out of scope, so each later line needs a file from a new
    // OpenOptTempLogFile call.
    return f && writeLogLine(*f, optLogHeader());
}

std::unique_ptr<QFile> LogFiles::OpenOptTempLogFile()
{
    if (OptLogFile.isEmpty())
        return nullptr;
    auto f = std::make_unique<QFile>(OptLogFile);
    if (!f->open(QIODevice::WriteOnly | QIODevice::Append)) {
        warn(f->errorString());
        return nullptr;
    }
    return f;
}

bool LogFiles::writeLogLine(QFile& file, const QString& line)
{
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    // The comparison counts UTF-8 bytes, not characters. The flush hands Qt's buffer to the
    // system, so an error such as a full disk can show up here instead of being lost at close.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        warn(file.errorString());
        return false;
    }
    return true;
}

} // namespace cvm
