/*
 * Resolves the device to its real path, then walks the numbered directories of /proc and compares
 * each descriptor link with it; the first match ends the search.
 */
#include "link/port_holder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cvm {

QString portHolder(const QString& devicePath)
{
    // Descriptor links show the resolved path, so a symlink to the device must be followed first;
    // a path that does not exist gives an empty string.
    const QString target = QFileInfo(devicePath).canonicalFilePath();
    if (target.isEmpty() || !QFileInfo::exists(QStringLiteral("/proc/self/fd")))
        return {};
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        // Entries such as "meminfo" or "self" are no process numbers.
        if (!numeric || pid == self)
            continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        // Processes of other users are not readable: they are passed over, not guessed at.
        for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            if (fd.symLinkTarget() != target)
                continue;
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            QString name;
            // The process may have exited since the match; its name then shows as "?".
            if (comm.open(QIODevice::ReadOnly))
                name = QString::fromLocal8Bit(comm.readAll()).trimmed();
            return QStringLiteral("%1 (pid %2)").arg(name.isEmpty() ? QStringLiteral("?") : name, pid);
        }
    }
    return {};
}

} // namespace cvm
