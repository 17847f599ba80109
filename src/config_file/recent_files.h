#pragma once
// The ten most recently saved or opened configuration files, newest first, as the File menu shows them
// and the settings store keeps them ("RecentFile/recent_file1..10").

#include <QString>
#include <QStringList>
#include <array>

class QSettings;

namespace cvm {

class RecentFiles {
public:
    static constexpr int kCount = 10;

    // Puts `filename` at the top (`add`) or removes it.
    void UpdateRecentFileName(const QString& filename, bool add);
    const std::array<QString, kCount>& names() const { return recentFileName; }
    // "&1 path" ... "&9 path", "&0 path"; an item is shown exactly when its text is longer than its prefix.
    QString itemText(int i) const;
    bool itemVisible(int i) const { return itemText(i).size() > 3; }
    // The path an item stands for (its text without the 3-character prefix).
    QString itemPath(int i) const { return itemText(i).mid(3); }

    void load(QSettings& settings);
    void save(QSettings& settings) const;

    std::array<QString, kCount> recentFileName;
};

} // namespace cvm
