// The registry keys and values the settings are written under. On Windows QSettings' native store for
// ("Belmara", "CvmV2") is HKEY_CURRENT_USER\Software\Belmara\CvmV2 and a group "A/B" is the subkey "A\B";
// here the same writes go to an INI file, whose keys are mapped to registry paths the same way and
// compared with the key table written out by hand.

#include "ui/settings_store.h"

#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace cvm::ui;

namespace {

// Runs the settings writer on an INI file, once OFF-LINE and once on-line, and compares the keys
// it left with a table built by hand. registryPath brings the written keys into the table's form
// and specifiedKeys builds the table. Both put kRoot in front and " : " before the value name, so
// the two sets can be subtracted directly. The last test checks which store the organisation and
// application names select on the running platform.
const QString kRoot = QStringLiteral("HKEY_CURRENT_USER\\Software\\Belmara\\CvmV2\\");

// "Group/Sub/value" -> "HKEY_CURRENT_USER\Software\Belmara\CvmV2\Group\Sub : value"
QString registryPath(const QString& iniKey)
{
    // The last slash parts the value name from its subkey; earlier ones become backslashes.
    // "BoxOdr/Unit3/box7" ends as "BoxOdr\Unit3 : box7".
    const qsizetype slash = iniKey.lastIndexOf(QLatin1Char('/'));
    QString key = iniKey.left(slash);
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return kRoot + key + QStringLiteral(" : ") + iniKey.mid(slash + 1);
}

QSet<QString> specifiedKeys(bool onLine, int boxOrderUnits)
{
    QSet<QString> keys;
    const auto add = [&keys](const QString& key, const QStringList& values) {
        for (const QString& v : values)
            keys.insert(kRoot + key + QStringLiteral(" : ") + v);
    };
    add(QStringLiteral("InitValue"), {"mode", "padadd", "usrset", "usrset1", "usrset2", "aaNo", "mic_rmt", "autobkup"});
    // These five belong to the on-line save. If an OFF-LINE save wrote one of them, it would show
    // up as "written, not specified".
    if (onLine)
        add(QStringLiteral("InitValue"), {"keylock", "e2mask", "clip", "frmupdate", "optmeter"});
    add(QStringLiteral("Window"), {"frm1X", "frm1Y", "frm1W", "frm1H", "splDstc", "frm7X", "frm7Y", "frm7W", "frm7H",
                                   "frmGrpX", "frmGrpY", "frmPrfX", "frmPrfY", "frmMicX", "frmMicY", "frm5X", "frm5Y"});
    for (int n = 1; n <= 10; ++n)
        add(QStringLiteral("RecentFile"), {QStringLiteral("recent_file%1").arg(n)});
    for (int id = 0; id <= 15; ++id)
        add(QStringLiteral("UnitPosi"), {QStringLiteral("unit_posi%1").arg(id)});
    // Sixteen boxes for each unit: 16 units give 256 keys, 0 units give none. The subkey is
    // spelled with a backslash here because the table is already in registry form.
    for (int id = 0; id < boxOrderUnits; ++id)
        for (int b = 0; b <= 15; ++b)
            add(QStringLiteral("BoxOdr\\Unit%1").arg(id), {QStringLiteral("box%1").arg(b)});
    add(QStringLiteral("Culture"), {"name"});
    return keys;
}

QSet<QString> writtenKeys(const QString& file)
{
    QSettings s(file, QSettings::IniFormat);
    QSet<QString> keys;
    for (const QString& k : s.allKeys())
        keys.insert(registryPath(k));
    return keys;
}

TEST(SettingsKeys, WrittenUnderTheSpecifiedRegistryKeys)
{
    for (const bool onLine : {false, true}) {
        SCOPED_TRACE(onLine ? "on-line" : "OFF-LINE");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("CvmV2.ini"));
        SaveContext ctx;
        ctx.onLine = onLine;
        BoxOrder order;
        // The orders hold no position at all, yet the on-line table still expects their box keys:
        // an empty order is written too, not skipped.
        order.fill(kNoBoxOrder);
        for (uint8_t id = 0; id < 16; ++id)
            ctx.boxOrders.emplace_back(id, order);
        {
            // The inner scope destroys the writer, and its destructor flushes the pending values
            // to the file before writtenKeys opens it.
            QSettings s(file, QSettings::IniFormat);
            SettingsStore::SaveRegistryKeys(s, ConsoleSettings(), ctx);
        }
        const QSet<QString> written = writtenKeys(file);
        // ctx carries 16 orders in both passes, so the 0 for OFF-LINE checks that the save itself
        // leaves them out.
        const QSet<QString> expected = specifiedKeys(onLine, onLine ? 16 : 0);
        EXPECT_EQ(written - expected, QSet<QString>()) << "written, not specified";
        EXPECT_EQ(expected - written, QSet<QString>()) << "specified, not written";
    }
}

TEST(SettingsKeys, TheUsersStoreIsBelmaraCvmV2)
{
    const QSettings native(QStringLiteral("Belmara"), QStringLiteral("CvmV2"));
#ifdef Q_OS_WIN
    EXPECT_EQ(native.fileName(), QStringLiteral("\\HKEY_CURRENT_USER\\Software\\Belmara\\CvmV2"));
#else
    EXPECT_EQ(native.scope(), QSettings::UserScope);
    EXPECT_TRUE(native.fileName().endsWith(QStringLiteral("/Belmara/CvmV2.conf"))) << native.fileName().toStdString();
#endif
}

} // namespace
