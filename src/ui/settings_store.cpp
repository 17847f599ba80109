/*
 * Reads and writes the console's preferences through QSettings, one group per topic, and fits
 * stored window positions to the screens present. LoadRegistryKeys starts from a default
 * ConsoleSettings, and a missing or malformed number, flag or position yields its default.
 * SaveRegistryKeys writes the values back, some of them only when the context is on line. Each
 * group has to be closed before the next is opened, because QSettings nests groups and later keys
 * would land under the wrong path.
 */
#include "ui/settings_store.h"
#include "link/name_codec.h"

#include "base/message_loader.h"
#include "model/vxb_unit.h"

#include <QSettings>
#include <algorithm>
#include <cstdlib>

namespace cvm::ui {

namespace {

const QString kInit = QStringLiteral("InitValue");
const QString kWindow = QStringLiteral("Window");
const QString kRecent = QStringLiteral("RecentFile");
const QString kUnitPosi = QStringLiteral("UnitPosi");
const QString kCulture = QStringLiteral("Culture");

QString boxOdrGroup(int id)
{
    return QStringLiteral("BoxOdr/Unit%1").arg(id);
}

QString boolText(bool v)
{
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

// Takes True or False in any case, as boolText writes them; other text, such as "1", or a missing
// key gives def.
bool readBool(const QSettings& s, const QString& key, bool def)
{
    const QString t = s.value(key).toString().trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return def;
}

// A value outside lo to hi is replaced by def, not pulled to the nearest limit: mode 3 with the
// range 0 to 2 loads as 0. Going through text accepts numbers stored as integers and as strings
// alike.
int readInt(const QSettings& s, const QString& key, int def, int lo, int hi)
{
    const QVariant v = s.value(key);
    if (!v.isValid())
        return def;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok && n >= lo && n <= hi ? n : def;
}

// Screen coordinates far beyond any desktop are taken as a damaged value.
constexpr int kCoordLimit = 100000;

// Each of the four values falls back on its own, so a damaged X takes the default x while the
// stored Y, W and H still count. Sizes start at 1, which rules out an empty stored rectangle.
QRect readRect(const QSettings& s, const QString& prefix, QRect def)
{
    const int x = readInt(s, prefix + QLatin1Char('X'), def.x(), -kCoordLimit, kCoordLimit);
    const int y = readInt(s, prefix + QLatin1Char('Y'), def.y(), -kCoordLimit, kCoordLimit);
    const int w = readInt(s, prefix + QLatin1Char('W'), def.width(), 1, kCoordLimit);
    const int h = readInt(s, prefix + QLatin1Char('H'), def.height(), 1, kCoordLimit);
    return QRect(x, y, w, h);
}

QPoint readPoint(const QSettings& s, const QString& prefix, QPoint def)
{
    return QPoint(readInt(s, prefix + QLatin1Char('X'), def.x(), -kCoordLimit, kCoordLimit),
                  readInt(s, prefix + QLatin1Char('Y'), def.y(), -kCoordLimit, kCoordLimit));
}

void writeRect(QSettings& s, const QString& prefix, QRect r)
{
    s.setValue(prefix + QLatin1Char('X'), r.x());
    s.setValue(prefix + QLatin1Char('Y'), r.y());
    s.setValue(prefix + QLatin1Char('W'), r.width());
    s.setValue(prefix + QLatin1Char('H'), r.height());
}

void writePoint(QSettings& s, const QString& prefix, QPoint p)
{
    s.setValue(prefix + QLatin1Char('X'), p.x());
    s.setValue(prefix + QLatin1Char('Y'), p.y());
}

// A stored order value names a communication slot (0..10) and a display position (0..3).
bool validBoxOrder(int v)
{
    // The slot is in the upper bits and the position in the lower four: 0x32 is slot 3, position
    // 2, while 0x34 fails because position 4 is out of range.
    return v == kNoBoxOrder || ((v >> 4) < 11 && (v & 15) < 4);
}

} // namespace

ConsoleSettings::ConsoleSettings()
{
    unitPosi.fill(QPoint(-1, 0));
    for (BoxOrder& o : boxOdr)
        o.fill(kNoBoxOrder);
}

ConsoleSettings SettingsStore::LoadRegistryKeys(QSettings& s)
{
    ConsoleSettings v;
    s.beginGroup(kInit);
    v.mode = readInt(s, QStringLiteral("mode"), 0, 0, 2);
    v.padAdded = readBool(s, QStringLiteral("padadd"), false);
    // Gain in bits 0-7, phantom 0x100, pad 0x200, limiter 0x400: nothing else may be set.
    v.usrSet[0] = readInt(s, QStringLiteral("usrset"), 17, 0, 0x7FF);
    // 0x7FF is exactly 0xFF + 0x100 + 0x200 + 0x400, so the range check alone rejects higher bits:
    // 0x800 loads as 17.
    v.usrSet[1] = readInt(s, QStringLiteral("usrset1"), 17, 0, 0x7FF);
    v.usrSet[2] = readInt(s, QStringLiteral("usrset2"), 17, 0, 0x7FF);
    v.keyLock = readBool(s, QStringLiteral("keylock"), false);
    v.e2mask = readBool(s, QStringLiteral("e2mask"), false);
    v.clip = readBool(s, QStringLiteral("clip"), true);
    v.firmwareUpdateMenu = readBool(s, QStringLiteral("frmupdate"), false);
    v.aaNo = readInt(s, QStringLiteral("aaNo"), 0, 0, 255);
    v.optMeter = readBool(s, QStringLiteral("optmeter"), false);
    v.micRmt = readBool(s, QStringLiteral("mic_rmt"), false);
    v.autoBackup = readBool(s, QStringLiteral("autobkup"), true);
    s.endGroup();

    s.beginGroup(kWindow);
    v.mainWindowRect = readRect(s, QStringLiteral("frm1"), v.mainWindowRect);
    v.splDstc = readInt(s, QStringLiteral("splDstc"), 263, 0, kCoordLimit);
    v.routingWindowRect = readRect(s, QStringLiteral("frm7"), v.routingWindowRect);
    v.groupWindowPos = readPoint(s, QStringLiteral("frmGrp"), v.groupWindowPos);
    v.preferencesPos = readPoint(s, QStringLiteral("frmPrf"), v.preferencesPos);
    v.haControlPos = readPoint(s, QStringLiteral("frmMic"), v.haControlPos);
    // Needs mainWindowRect read first, since the default lies 100 pixels right of and below its
    // corner: a main window at 50, 40 gives 150, 140.
    v.errorDialogPos = readPoint(s, QStringLiteral("frm5"), v.mainWindowRect.topLeft() + QPoint(100, 100));
    s.endGroup();

    s.beginGroup(kRecent);
    for (int n = 0; n < kRecentFiles; ++n)
        v.recent[size_t(n)] = s.value(QStringLiteral("recent_file%1").arg(n + 1)).toString();
    s.endGroup();

    s.beginGroup(kUnitPosi);
    for (int id = 0; id < kUnitIds; ++id) {
        const QString t = s.value(QStringLiteral("unit_posi%1").arg(id)).toString();
        const qsizetype colon = t.indexOf(QLatin1Char(':'));
        bool okX = false;
        bool okY = false;
        // The form is "x:y", so "120:-40" becomes 120, -40. A missing or leading colon leaves both
        // flags false, and one bad half drops the whole point, so the constructor's value stays.
        const int x = colon > 0 ? t.left(colon).trimmed().toInt(&okX) : 0;
        const int y = colon > 0 ? t.mid(colon + 1).trimmed().toInt(&okY) : 0;
        if (okX && okY && std::abs(x) <= kCoordLimit && std::abs(y) <= kCoordLimit)
            v.unitPosi[size_t(id)] = QPoint(x, y);
    }
    s.endGroup();

    for (int id = 0; id < kUnitIds; ++id) {
        s.beginGroup(boxOdrGroup(id));
        for (int b = 0; b < kBoxIds; ++b) {
            // The 0 to 255 range makes the uint8_t cast below lossless; validBoxOrder then drops
            // values whose slot or position is out of range.
            const int n = readInt(s, QStringLiteral("box%1").arg(b), kNoBoxOrder, 0, 255);
            v.boxOdr[size_t(id)][size_t(b)] = uint8_t(validBoxOrder(n) ? n : kNoBoxOrder);
        }
        s.endGroup();
    }

    // Called with no group open, because it opens the culture group itself.
    v.culture = LdCultRegistryKeys(s);
    s.beginGroup(kCulture);
    const QString cp = s.value(QStringLiteral("namecodepage")).toString().trimmed();
    s.endGroup();
    v.nameCodePage = !cp.isEmpty() && NameCodec(cp).isValid() ? cp : QString();
    return v;
}

QString SettingsStore::LdCultRegistryKeys(QSettings& s)
{
    s.beginGroup(kCulture);
    const QString name = s.value(QStringLiteral("name")).toString().trimmed();
    s.endGroup();
    // The name becomes part of a resource file name: only a culture name may get there.
    return MessageLoader::isValidCultureName(name) ? name : QString();
}

void SettingsStore::SaveRegistryKeys(QSettings& s, const ConsoleSettings& v, const SaveContext& ctx)
{
    s.beginGroup(kInit);
    s.setValue(QStringLiteral("mode"), v.mode);
    // Off line these five entries keep what the store already holds, as do the box orders further
    // down.
    if (ctx.onLine) {
        s.setValue(QStringLiteral("keylock"), boolText(v.keyLock));
        s.setValue(QStringLiteral("e2mask"), boolText(v.e2mask));
        s.setValue(QStringLiteral("clip"), boolText(v.clip));
        s.setValue(QStringLiteral("frmupdate"), boolText(v.firmwareUpdateMenu));
        s.setValue(QStringLiteral("optmeter"), boolText(v.optMeter));
    }
    s.setValue(QStringLiteral("padadd"), boolText(v.padAdded));
    s.setValue(QStringLiteral("usrset"), v.usrSet[0]);
    s.setValue(QStringLiteral("usrset1"), v.usrSet[1]);
    s.setValue(QStringLiteral("usrset2"), v.usrSet[2]);
    s.setValue(QStringLiteral("aaNo"), v.aaNo);
    s.setValue(QStringLiteral("mic_rmt"), boolText(v.micRmt));
    s.setValue(QStringLiteral("autobkup"), boolText(v.autoBackup));
    s.endGroup();

    s.beginGroup(kRecent);
    for (int n = 0; n < kRecentFiles; ++n)
        s.setValue(QStringLiteral("recent_file%1").arg(n + 1), v.recent[size_t(n)]);
    s.endGroup();

    s.beginGroup(kWindow);
    writeRect(s, QStringLiteral("frm1"), v.mainWindowRect);
    s.setValue(QStringLiteral("splDstc"), v.splDstc);
    writeRect(s, QStringLiteral("frm7"), v.routingWindowRect);
    writePoint(s, QStringLiteral("frmGrp"), v.groupWindowPos);
    writePoint(s, QStringLiteral("frmPrf"), v.preferencesPos);
    writePoint(s, QStringLiteral("frmMic"), v.haControlPos);
    writePoint(s, QStringLiteral("frm5"), v.errorDialogPos);
    s.endGroup();

    s.beginGroup(kUnitPosi);
    for (int id = 0; id < kUnitIds; ++id) {
        const QPoint p = v.unitPosi[size_t(id)];
        s.setValue(QStringLiteral("unit_posi%1").arg(id), QStringLiteral("%1:%2").arg(p.x()).arg(p.y()));
    }
    s.endGroup();

    s.beginGroup(kCulture);
    s.setValue(QStringLiteral("name"), v.culture);
    // With an empty code page an entry already in the store stays, including one that
    // LoadRegistryKeys refused and turned into an empty string.
    if (!v.nameCodePage.isEmpty())
        s.setValue(QStringLiteral("namecodepage"), v.nameCodePage);
    s.endGroup();

    if (ctx.onLine) {
        for (const auto& [id, order] : ctx.boxOrders) {
            // Unit ids past the range that LoadRegistryKeys reads are skipped, and the test comes
            // before beginGroup so that continue cannot leave a group open.
            if (id >= kUnitIds)
                continue;
            s.beginGroup(boxOdrGroup(id));
            for (int b = 0; b < kBoxIds; ++b)
                s.setValue(QStringLiteral("box%1").arg(b), int(order[size_t(b)]));
            s.endGroup();
        }
    }
    // Writes the changes out now instead of leaving that to the event loop or the destructor.
    s.sync();
}

BoxOrder SettingsStore::boxOrderOf(const VxbUnit& unit)
{
    // The cvm:: is needed: a plain boxOrderOf would find this member and call itself without end.
    return cvm::boxOrderOf(unit);
}

// A stored point is kept only if it lies on one of the screens and clear of the last 10 pixels at
// its right and bottom: on 1920 x 1080 at 0, 0 it passes up to 1909, 1069. With no screens the
// fallback is returned.
QPoint SettingsStore::keepOnScreens(QPoint stored, const std::vector<QRect>& screens, QPoint fallback)
{
    for (const QRect& r : screens)
        if (r.adjusted(0, 0, -10, -10).contains(stored))
            return stored;
    return fallback;
}

// Leaves 520 pixels to the right of the point and 200 below it: a 1920 x 1080 primary at 0, 0
// allows x up to 1400 and y up to 880. std::max covers a smaller screen, where the upper limit
// would fall below the lower one and std::clamp would be undefined.
QPoint SettingsStore::clampErrorDialog(QPoint p, QRect primary)
{
    const int maxX = std::max(primary.left(), primary.left() + primary.width() - 520);
    const int maxY = std::max(primary.top(), primary.top() + primary.height() - 200);
    return QPoint(std::clamp(p.x(), primary.left(), maxX), std::clamp(p.y(), primary.top(), maxY));
}

} // namespace cvm::ui
