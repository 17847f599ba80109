/*
 * Reads three version numbers from fixed byte positions and accepts all of them or none. The
 * result is filled only after the third line has passed, so a failure leaves the numbers at 0 with
 * a reason in error.
 */
#include "update/version_file.h"

namespace cvm {

LatestVersions parseVersionFile(const QByteArray& data)
{
    LatestVersions v;
    if (data.size() < kVersionFileBytes) {
        v.error = QStringLiteral("the version file has %1 bytes, not %2").arg(data.size()).arg(kVersionFileBytes);
        return v;
    }
    const QByteArray head = data.left(kVersionFileBytes);
    int numbers[3] = {0, 0, 0};
    for (int line = 0; line < 3; ++line) {
        const int at = line * 5;
        // Lines start at bytes 0, 5 and 10. The third ends at byte 13, so testing it for a line
        // feed would read past the 14 bytes.
        if (head[at] != 'V' || (line < 2 && head[at + 4] != '\n')) {
            v.error = QStringLiteral("line %1 of the version file is not V and three digits").arg(line + 1);
            return v;
        }
        for (int d = 1; d <= 3; ++d) {
            const char c = head[at + d];
            if (c < '0' || c > '9') {
                v.error = QStringLiteral("line %1 of the version file is not V and three digits").arg(line + 1);
                return v;
            }
            numbers[line] = numbers[line] * 10 + (c - '0');
        }
    }
    v.ok = true;
    v.unitFirmware = numbers[0];
    v.mrxFirmware = numbers[1];
    v.console = numbers[2];
    return v;
}

} // namespace cvm
