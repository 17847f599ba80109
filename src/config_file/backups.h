#pragma once
// The automatic backups: "backup" + yyMMdd_HHmmss + ".csv" in the backup folder, the ten newest kept,
// listed newest first for the backup menu. Only files of exactly that form are ever listed or deleted,
// and the oldest is deleted only after the new backup has been written.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace cvm {

class Backups {
public:
    static constexpr int kKeep = 10;

    // An empty folder means the default one.
    explicit Backups(QString folder = QString());
    // The per-user application data folder + "/csv".
    static QString defaultFolder();
    const QString& folder() const { return bkDirPath; }
    static bool isBackupName(const QString& fileName);
    static QString backupName(const QDateTime& at);

    // Our backups, newest first (by last-write time, then name), as full paths.
    QStringList list() const;

    struct Plan {
        bool ok = false;      // false: no backup this time (the folder cannot be made, same second)
        QString path;         // the new backup
        QStringList toDelete; // the oldest, to be deleted once the new backup is written
    };
    // GetAutoSavedCsvFN: the next backup's name and what it will replace.
    Plan GetAutoSavedCsvFN(const QDateTime& now) const;
    // Deletes what a plan named (each file once; a file that cannot be deleted is given up).
    static void removeFiles(const QStringList& paths);

    // The backup menu: item i is "&" + (i + 1) + " " + name ("&0 " for the tenth); names from "backup" on.
    QStringList menuNames;
    void UpdateRecentAutoSavedFN(const QString& path);
    void SetAutoBackupedFiles();
    QString menuItemText(int i) const;
    QString menuItemPath(int i) const;
    void hideMenu() { menuNames.clear(); }

    bool autoBackup = true; // the preference "autobkup"

private:
    QString bkDirPath;
};

} // namespace cvm
