/*
 * Keeps a fixed array of paths ordered newest first by shifting entries in place, and copies it to
 * and from one QSettings group. There is no separate length: an unused slot is an empty string,
 * also what loading gives for a key that is not stored.
 */
#include "config_file/recent_files.h"

#include <QSettings>

namespace cvm {

void RecentFiles::UpdateRecentFileName(const QString& filename, bool add)
{
    int i = 0;
    while (i < kCount && recentFileName[static_cast<size_t>(i)] != filename)
        ++i;
    if (add) {
        // A new name leaves i at kCount, so the shift starts at the last slot and the oldest entry
        // drops out. A name found at 3 moves only slots 0..2 down, which overwrites its old place
        // and avoids a duplicate.
        for (int k = std::min(i, kCount - 1); k > 0; --k)
            recentFileName[static_cast<size_t>(k)] = recentFileName[static_cast<size_t>(k - 1)];
        recentFileName[0] = filename;
        return;
    }
    if (i == kCount)
        return;
    for (int k = i; k < kCount - 1; ++k)
        recentFileName[static_cast<size_t>(k)] = recentFileName[static_cast<size_t>(k + 1)];
    recentFileName[kCount - 1].clear();
}

QString RecentFiles::itemText(int i) const
{
    if (i < 0 || i >= kCount)
        return QString();
    // Index 0 gives digit 1 and index 9 gives 10 % 10 = 0, so the prefix keeps the three
    // characters that itemVisible and itemPath count on.
    return QLatin1Char('&') + QString::number((i + 1) % 10) + QLatin1Char(' ') + recentFileName[static_cast<size_t>(i)];
}

void RecentFiles::load(QSettings& settings)
{
    settings.beginGroup(QStringLiteral("RecentFile"));
    for (int i = 0; i < kCount; ++i)
        recentFileName[static_cast<size_t>(i)] =
            settings.value(QStringLiteral("recent_file") + QString::number(i + 1)).toString();
    settings.endGroup();
}

void RecentFiles::save(QSettings& settings) const
{
    settings.beginGroup(QStringLiteral("RecentFile"));
    for (int i = 0; i < kCount; ++i)
        settings.setValue(QStringLiteral("recent_file") + QString::number(i + 1),
                          recentFileName[static_cast<size_t>(i)]);
    settings.endGroup();
}

} // namespace cvm
