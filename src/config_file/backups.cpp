/*
 * Names, lists and thins out the automatic CSV backups in one folder and keeps the short list of
 * recent ones for a menu. Saving takes several steps: GetAutoSavedCsvFN() plans the path and the
 * files to drop, without writing or deleting a backup itself, then removeFiles() and
 * UpdateRecentAutoSavedFN() carry out the rest. The menu list is held in memory and
 * SetAutoBackupedFiles() rebuilds it from the folder.
 */
#include "config_file/backups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

namespace cvm {

Backups::Backups(QString folder) : bkDirPath(folder.isEmpty() ? defaultFolder() : std::move(folder)) {}

QString Backups::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/csv");
}

// Guards the clean-up: other files in the folder are never listed, so they are never planned for
// deletion. Only the digit count is checked, not whether the digits form a real time.
bool Backups::isBackupName(const QString& fileName)
{
    static const QRegularExpression re(QStringLiteral("^backup\\d{6}_\\d{6}\\.csv$"));
    return re.match(fileName).hasMatch();
}

// The name is exact to the second, so two backups within one second get the same name.
QString Backups::backupName(const QDateTime& at)
{
    return QStringLiteral("backup") + at.toString(QStringLiteral("yyMMdd_HHmmss")) + QStringLiteral(".csv");
}

QStringList Backups::list() const
{
    QDir dir(bkDirPath);
    QFileInfoList infos = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    infos.erase(
        std::remove_if(infos.begin(), infos.end(), [](const QFileInfo& i) { return !isBackupName(i.fileName()); }),
        infos.end());
    // Newest first by modification time. Equal times fall back to the name, whose digits run from
    // year to second, so the later name comes first.
    std::sort(infos.begin(), infos.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = a.lastModified(), tb = b.lastModified();
        return ta != tb ? ta > tb : a.fileName() > b.fileName();
    });
    QStringList out;
    for (const QFileInfo& i : infos)
        out << i.absoluteFilePath();
    return out;
}

Backups::Plan Backups::GetAutoSavedCsvFN(const QDateTime& now) const
{
    Plan p;
    if (!QDir().mkpath(bkDirPath))
        return p;
    p.path = QDir(bkDirPath).filePath(backupName(now));
    // An existing file is not planned over: ok stays unset, though path is filled in. If the
    // folder cannot be made, path stays empty as well.
    if (QFileInfo::exists(p.path))
        return p;
    const QStringList existing = list();
    // Keep the ten newest once the new one is there: the rest are the oldest.
    for (int i = kKeep - 1; i < existing.size(); ++i)
        p.toDelete << existing[i];
    p.ok = true;
    return p;
}

void Backups::removeFiles(const QStringList& paths)
{
    // A file that cannot be removed is passed over, and the others are still tried.
    for (const QString& f : paths)
        QFile::remove(f);
}

void Backups::UpdateRecentAutoSavedFN(const QString& path)
{
    menuNames.prepend(QFileInfo(path).fileName());
    while (menuNames.size() > kKeep)
        menuNames.removeLast();
}

void Backups::SetAutoBackupedFiles()
{
    menuNames.clear();
    for (const QString& p : list()) {
        if (menuNames.size() == kKeep)
            break;
        menuNames << QFileInfo(p).fileName();
    }
}

QString Backups::menuItemText(int i) const
{
    if (i < 0 || i >= kKeep)
        return QString();
    // The shortcut digit is the position from 1, with the tenth entry using 0: i = 0 gives "&1"
    // and i = 9 gives "&0". An unused position has its digit and no name.
    return QLatin1Char('&') + QString::number((i + 1) % 10) + QLatin1Char(' ') + menuNames.value(i);
}

QString Backups::menuItemPath(int i) const
{
    // value() gives an empty string for an index outside the list, so an unused entry yields an
    // empty path instead of the folder itself.
    const QString name = menuNames.value(i);
    return name.isEmpty() ? QString() : QDir(bkDirPath).filePath(name);
}

} // namespace cvm
