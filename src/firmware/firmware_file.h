#pragma once
// Checks a program file before any of it goes to a unit: a firmware file is Motorola S-records, a main
// FPGA program file Intel HEX. Every record must be well formed with a correct checksum, there must be
// data and an end record, and nothing but blank lines may follow the end record. A unit that receives a
// damaged file may be left without a working program, so a file that fails here is never sent.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace cvm {

enum class ProgramFileKind { SRecord, IntelHex };

struct ProgramFileCheck {
    bool ok = false;
    bool unreadable = false; // the file could not be read at all
    int line = 0;            // 1-based line of the first fault; 0 for a fault of the file as a whole
    QString reason;          // English, for the log and cvmctl
    int records = 0;
    int dataBytes = 0;
};

// Larger than any program a unit holds; a bigger file is refused unread.
inline constexpr qint64 kMaxProgramFileBytes = 32 * 1024 * 1024;

ProgramFileCheck checkProgramFile(const QByteArray& data, ProgramFileKind kind);

// Reads and checks a file. `data` holds the file on success.
ProgramFileCheck readProgramFile(const QString& path, ProgramFileKind kind, QByteArray& data);

} // namespace cvm
