#pragma once
// The version file on the download server, "latest_ver_nums.txt": exactly 14 bytes, three lines
// "V" + three decimal digits separated by single line feeds, no final line feed. Line 1 is the newest
// unit firmware (F), line 2 the newest MRX-72 firmware (A), line 3 the newest console (G); V330 means 3.30.
// Only the first 14 bytes of a longer file count.

#include <QByteArray>
#include <QString>

namespace cvm {

inline constexpr const char* kVersionFileName = "latest_ver_nums.txt";
inline constexpr int kVersionFileBytes = 14;

struct LatestVersions {
    bool ok = false;
    QString error; // why the file does not have the form (English)
    int unitFirmware = 0;
    int mrxFirmware = 0;
    int console = 0;
};

LatestVersions parseVersionFile(const QByteArray& data);

} // namespace cvm
