#include "base/safe_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace cvm {

FileWriteResult writeFileSafely(const QString& path, const QByteArray& bytes)
{
    FileWriteResult r;
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        r.error = QStringLiteral("%1 is not a regular file").arg(path);
        return r;
    }
    QSaveFile f(path);
    // Unbuffered: a buffered write reports success and the failure of the final flush on a full disk
    // is lost, so commit() would rename an empty file over the previous one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        r.permission = f.error() == QFileDevice::PermissionsError;
        r.error = f.errorString();
        return r;
    }
    if (f.write(bytes) != bytes.size()) {
        r.permission = f.error() == QFileDevice::PermissionsError;
        r.error = f.errorString();
        f.cancelWriting();
        return r;
    }
    // commit() flushes, syncs and renames; it fails (and removes the temporary file) when the disk is full.
    if (!f.commit()) {
        r.permission = f.error() == QFileDevice::PermissionsError;
        r.error = f.errorString();
        return r;
    }
    r.ok = true;
    return r;
}

FileReadResult readFileSafely(const QString& path, qint64 maxBytes, QByteArray& out)
{
    FileReadResult r;
    out.clear();
    const QFileInfo info(path);
    if (!info.exists()) {
        r.notFound = true;
        r.error = QStringLiteral("The file was not found: ") + path;
        return r;
    }
    if (!info.isFile()) {
        r.error = QStringLiteral("%1 is not a regular file").arg(path);
        return r;
    }
    if (info.size() > maxBytes) {
        r.tooLarge = true;
        r.error = QStringLiteral("The file is too large: ") + path;
        return r;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = f.errorString();
        return r;
    }
    // Bounded even if the file grows between the check and the read.
    out = f.read(maxBytes + 1);
    if (f.error() != QFileDevice::NoError) {
        r.error = f.errorString();
        out.clear();
        return r;
    }
    if (out.size() > maxBytes) {
        r.tooLarge = true;
        r.error = QStringLiteral("The file is too large: ") + path;
        out.clear();
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace cvm
