#pragma once
// Reading and writing the operator's files without harming what is already there: writes go only to
// regular files or new paths, through a temporary file renamed over the target once every byte is on the
// disk (a full disk or a crash leaves the previous file whole); reads take only regular files, bounded in
// size, so a FIFO or a device node can neither block the console nor exhaust its memory.

#include <QByteArray>
#include <QString>

namespace cvm {

struct FileWriteResult {
    bool ok = false;
    // The write was refused or failed because access was denied (else: an input/output error).
    bool permission = false;
    QString error; // the system's text or our own reason
};

// Writes `bytes` to `path` atomically. A path that exists and is not a regular file (a device node, a FIFO,
// a folder, a socket) is refused.
FileWriteResult writeFileSafely(const QString& path, const QByteArray& bytes);

struct FileReadResult {
    bool ok = false;
    bool notFound = false;
    bool tooLarge = false;
    QString error;
};

// Reads the whole of `path` into `out` when it is a regular file of at most `maxBytes` bytes.
FileReadResult readFileSafely(const QString& path, qint64 maxBytes, QByteArray& out);

} // namespace cvm
