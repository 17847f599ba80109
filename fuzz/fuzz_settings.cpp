// Arbitrary bytes as the console's settings file (the INI form of its per-user settings): every value the
// reader keeps lies in its range whatever was stored, and what it keeps is written and read back the same.
// The update-check and recent-file settings are read from the same store.

#include "config_file/recent_files.h"
#include "link/name_codec.h"
#include "ui/settings_store.h"
#include "update/update_settings.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>

using cvm::ui::ConsoleSettings;
using cvm::ui::SettingsStore;

namespace {

constexpr int kLimit = 100000; // the reader's bound on screen coordinates

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void checkPoint(QPoint p)
{
    check(std::abs(p.x()) <= kLimit && std::abs(p.y()) <= kLimit);
}

void checkRect(QRect r)
{
    checkPoint(r.topLeft());
    check(r.width() >= 1 && r.width() <= kLimit && r.height() >= 1 && r.height() <= kLimit);
}

void checkRanges(const ConsoleSettings& v)
{
    check(v.mode >= 0 && v.mode <= 2);
    for (int u : v.usrSet)
        check(u >= 0 && u <= 0x7FF);
    check(v.aaNo >= 0 && v.aaNo <= 255);
    check(v.splDstc >= 0 && v.splDstc <= kLimit);
    checkRect(v.mainWindowRect);
    checkRect(v.routingWindowRect);
    for (QPoint p : {v.groupWindowPos, v.preferencesPos, v.haControlPos})
        checkPoint(p);
    for (QPoint p : v.unitPosi)
        check(p.x() == -1 || (std::abs(p.x()) <= kLimit && std::abs(p.y()) <= kLimit));
    for (const auto& order : v.boxOdr)
        for (uint8_t o : order)
            check(o == cvm::ui::kNoBoxOrder || ((o >> 4) < 11 && (o & 15) < 4));
    check(v.nameCodePage.isEmpty() || cvm::NameCodec(v.nameCodePage).isValid());
    // The culture becomes part of a resource file name: nothing that could leave the folder.
    check(!v.culture.contains(QLatin1Char('/')) && !v.culture.contains(QLatin1Char('\\')) &&
          !v.culture.contains(QLatin1String("..")));
}

bool same(const ConsoleSettings& a, const ConsoleSettings& b)
{
    return a.mode == b.mode && a.padAdded == b.padAdded && a.usrSet == b.usrSet && a.aaNo == b.aaNo &&
           a.micRmt == b.micRmt && a.autoBackup == b.autoBackup && a.keyLock == b.keyLock && a.e2mask == b.e2mask &&
           a.clip == b.clip && a.firmwareUpdateMenu == b.firmwareUpdateMenu && a.optMeter == b.optMeter &&
           a.mainWindowRect == b.mainWindowRect && a.splDstc == b.splDstc &&
           a.routingWindowRect == b.routingWindowRect && a.groupWindowPos == b.groupWindowPos &&
           a.preferencesPos == b.preferencesPos && a.haControlPos == b.haControlPos &&
           a.errorDialogPos == b.errorDialogPos && a.recent == b.recent && a.unitPosi == b.unitPosi &&
           a.boxOdr == b.boxOdr && a.culture == b.culture && a.nameCodePage == b.nameCodePage;
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The file of an input. QSettings keeps what it read of a path until the file's size or time changes: each
// input gets a time of its own, so that it is read afresh (a new path per input would fill that cache).
QString writeInput(const QString& name, const uint8_t* data, size_t size)
{
    static qint64 n = 0;
    const QString path = folder().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(reinterpret_cast<const char*>(data), qsizetype(size));
    f.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000 + ++n), QFileDevice::FileModificationTime);
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = writeInput(QStringLiteral("input.ini"), data, size);
    if (path.isEmpty())
        return 0;
    ConsoleSettings loaded;
    {
        QSettings store(path, QSettings::IniFormat);
        loaded = SettingsStore::LoadRegistryKeys(store);
        (void)cvm::UpdateSettings::load(store);
        cvm::RecentFiles recent;
        recent.load(store);
        for (int i = 0; i < cvm::RecentFiles::kCount; ++i)
            (void)recent.itemText(i);
    }
    checkRanges(loaded);

    // Written as a closing console on-line writes it, then read again: the same values.
    const QString again = writeInput(QStringLiteral("again.ini"), nullptr, 0);
    {
        QSettings store(again, QSettings::IniFormat);
        cvm::ui::SaveContext ctx;
        ctx.onLine = true;
        for (int id = 0; id < cvm::ui::kUnitIds; ++id)
            ctx.boxOrders.emplace_back(uint8_t(id), loaded.boxOdr[size_t(id)]);
        SettingsStore::SaveRegistryKeys(store, loaded, ctx);
    }
    {
        QSettings store(again, QSettings::IniFormat);
        check(same(SettingsStore::LoadRegistryKeys(store), loaded));
    }
    return 0;
}
