#include "monitor/status_journal.h"

namespace cvm {

bool StatusJournal::open(const QString& path, QString* error)
{
    std::lock_guard g(m_);
    file_.close();
    file_.setFileName(path);
    if (file_.open(QIODevice::WriteOnly | QIODevice::Append))
        return true;
    if (error)
        *error = file_.errorString();
    return false;
}

bool StatusJournal::isOpen() const
{
    std::lock_guard g(m_);
    return file_.isOpen();
}

QString StatusJournal::path() const
{
    std::lock_guard g(m_);
    return file_.fileName();
}

void StatusJournal::write(const QString& line)
{
    std::lock_guard g(m_);
    if (!file_.isOpen())
        return;
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    if (file_.write(bytes) != bytes.size() || !file_.flush())
        file_.close(); // a full disk must not stop the console; the log at close is still tried
}

} // namespace cvm
