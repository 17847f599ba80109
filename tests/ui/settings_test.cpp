// Settings written and read back through a temporary INI file (never the user's own settings).

#include "editor_demo_fixture.h"
#include "model/vxb_unit.h"
#include "ui/settings_store.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace cvm;
using namespace cvm::ui;

namespace {

// Saves and loads ConsoleSettings through an INI file in a temporary folder that each test gets
// afresh, and checks defaults, round trips, the OFF-LINE save and the refusal of bad values. The
// plain tests after the fixture need no file: they check how stored window points are kept on the
// screens and how the display order of boxes is packed into one number per box id. The last test
// closes the circle by giving a stored order to a demo console and computing it again from the
// model that console has read.
class SettingsTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("s.ini")); }
    // Each call opens the same file anew. Used as a temporary, the store lives to the end of the
    // statement and is flushed by its destructor, so the next store() reads what was really
    // written.
    std::unique_ptr<QSettings> store() { return std::make_unique<QSettings>(path(), QSettings::IniFormat); }
    QTemporaryDir dir;
};

TEST_F(SettingsTest, FirstRunGivesTheDefaults)
{
    const ConsoleSettings v = SettingsStore::LoadRegistryKeys(*store());
    EXPECT_EQ(v.mode, 0);
    EXPECT_TRUE(v.clip);
    EXPECT_TRUE(v.autoBackup);
    EXPECT_FALSE(v.e2mask || v.firmwareUpdateMenu || v.optMeter || v.micRmt || v.keyLock || v.padAdded);
    EXPECT_EQ(v.usrSet, (std::array<int, 3>{17, 17, 17}));
    EXPECT_EQ(v.mainWindowRect, QRect(25, 6, 973, 730));
    EXPECT_EQ(v.splDstc, 263);
    EXPECT_EQ(v.routingWindowRect, QRect(45, 26, 973, 700));
    EXPECT_EQ(v.groupWindowPos, QPoint(65, 46));
    EXPECT_EQ(v.preferencesPos, QPoint(65, 100));
    EXPECT_EQ(v.haControlPos, QPoint(520, 46));
    EXPECT_EQ(v.errorDialogPos, QPoint(125, 106));
    // An x of -1 stands for a unit without a stored position, so callers have to test x before
    // using the point.
    EXPECT_EQ(v.unitPosi[0].x(), -1);
    EXPECT_EQ(v.boxOdr[15][15], kNoBoxOrder);
    EXPECT_TRUE(v.culture.isEmpty());
}

TEST_F(SettingsTest, WrittenOnLineAndReadBack)
{
    ConsoleSettings v;
    v.mode = 2;
    v.padAdded = true;
    // The values are 286, 517 and 1084: a flag above the low byte together with a number in it.
    // Both parts have to survive as one integer.
    v.usrSet = {0x100 | 30, 0x200 | 5, 0x400 | 60};
    v.keyLock = v.e2mask = v.firmwareUpdateMenu = v.optMeter = v.micRmt = true;
    v.clip = v.autoBackup = false;
    v.aaNo = 99;
    v.mainWindowRect = QRect(40, 50, 1000, 800);
    v.errorDialogPos = QPoint(300, 200);
    v.recent[0] = QStringLiteral("/a/b.csv");
    // The blank and the accented letter check that a path comes back unchanged through the INI
    // file's escaping.
    v.recent[9] = QStringLiteral("/c d/é.csv");
    v.unitPosi[3] = QPoint(120, -4);
    v.culture = QStringLiteral("ja-JP");
    SaveContext ctx;
    // Needed for the checks below: an OFF-LINE save would leave out the box orders and the on-line
    // values such as keylock and clip.
    ctx.onLine = true;
    BoxOrder order;
    order.fill(kNoBoxOrder);
    // 0x31 is 3 * 16 + 1, slot 3 and display position 1. It is filed under unit id 4 and box id 2,
    // hence boxOdr[4][2] after the load.
    order[2] = 0x31;
    ctx.boxOrders.emplace_back(uint8_t(4), order);
    SettingsStore::SaveRegistryKeys(*store(), v, ctx);

    const ConsoleSettings r = SettingsStore::LoadRegistryKeys(*store());
    EXPECT_EQ(r.mode, 2);
    EXPECT_TRUE(r.padAdded && r.keyLock && r.e2mask && r.firmwareUpdateMenu && r.optMeter && r.micRmt);
    EXPECT_FALSE(r.clip || r.autoBackup);
    EXPECT_EQ(r.usrSet, v.usrSet);
    EXPECT_EQ(r.aaNo, 99);
    EXPECT_EQ(r.mainWindowRect, v.mainWindowRect);
    EXPECT_EQ(r.errorDialogPos, v.errorDialogPos);
    EXPECT_EQ(r.recent, v.recent);
    EXPECT_EQ(r.unitPosi[3], QPoint(120, -4));
    EXPECT_EQ(r.boxOdr[4][2], 0x31);
    EXPECT_EQ(r.boxOdr[4][3], kNoBoxOrder);
    EXPECT_EQ(r.culture, QStringLiteral("ja-JP"));

    // Booleans are kept as the texts True and False, positions as "x:y".
    QSettings raw(path(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("InitValue/clip")).toString(), QStringLiteral("False"));
    EXPECT_EQ(raw.value(QStringLiteral("InitValue/padadd")).toString(), QStringLiteral("True"));
    EXPECT_EQ(raw.value(QStringLiteral("UnitPosi/unit_posi3")).toString(), QStringLiteral("120:-4"));
}

TEST_F(SettingsTest, EndingOffLineKeepsTheOnLineOnlyValuesAndWritesNoBoxOrder)
{
    {
        // The three stored values are the opposite of the defaults saved below, so a save that
        // wrote them anyway would flip them and be noticed.
        auto s = store();
        s->setValue(QStringLiteral("InitValue/keylock"), QStringLiteral("True"));
        s->setValue(QStringLiteral("InitValue/clip"), QStringLiteral("False"));
        s->setValue(QStringLiteral("InitValue/optmeter"), QStringLiteral("True"));
    }
    ConsoleSettings v; // keylock off, clip on, optmeter off
    SaveContext ctx;
    ctx.onLine = false;
    BoxOrder order;
    // A filled order, so that its absence afterwards comes from being OFF-LINE and not from there
    // being nothing to store.
    order.fill(0x10);
    ctx.boxOrders.emplace_back(uint8_t(0), order);
    SettingsStore::SaveRegistryKeys(*store(), v, ctx);
    const ConsoleSettings r = SettingsStore::LoadRegistryKeys(*store());
    EXPECT_TRUE(r.keyLock);
    EXPECT_FALSE(r.clip);
    EXPECT_TRUE(r.optMeter);
    EXPECT_EQ(r.boxOdr[0][0], kNoBoxOrder);
    // The loader gives kNoBoxOrder for a missing key, so the load alone can't prove that nothing
    // was written; the group list of the file can.
    EXPECT_FALSE(QSettings(path(), QSettings::IniFormat).childGroups().contains(QStringLiteral("BoxOdr")));
}

TEST_F(SettingsTest, UnreadableOrOutOfRangeValuesTakeTheirDefaults)
{
    struct Case {
        const char* key;
        const char* value;
    };
    // Each case spoils one key: a number out of range, a word for a number, a position without its
    // colon or with letters, a culture name shaped like a path. For the box order, 191 is 11 * 16
    // + 15 and 12 is 0 * 16 + 12; both are refused, while 49 was accepted in the round trip above.
    const Case cases[] = {
        {"InitValue/mode", "7"},      {"InitValue/mode", "monitor"}, {"InitValue/clip", "yes"},
        {"InitValue/usrset", "4096"}, {"InitValue/aaNo", "-1"},      {"Window/frm1W", "0"},
        {"Window/frm1X", "abc"},      {"UnitPosi/unit_posi0", "12"}, {"UnitPosi/unit_posi0", "a:b"},
        {"BoxOdr/Unit0/box0", "191"}, {"BoxOdr/Unit0/box0", "12"},   {"Culture/name", "../../etc"},
    };
    const ConsoleSettings def;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + std::string("=") + c.value);
        // Without this the bad value of the previous case would still be in the file and the cases
        // would no longer be independent.
        QFile::remove(path());
        store()->setValue(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        const ConsoleSettings r = SettingsStore::LoadRegistryKeys(*store());
        // The same full set of checks runs for each case, so a bad value that disturbed one of the
        // other settings would be caught as well.
        EXPECT_EQ(r.mode, def.mode);
        EXPECT_EQ(r.clip, def.clip);
        EXPECT_EQ(r.usrSet, def.usrSet);
        EXPECT_EQ(r.aaNo, def.aaNo);
        EXPECT_EQ(r.mainWindowRect, def.mainWindowRect);
        EXPECT_EQ(r.unitPosi[0].x(), -1);
        EXPECT_EQ(r.boxOdr[0][0], kNoBoxOrder);
        EXPECT_TRUE(r.culture.isEmpty());
    }
}

TEST(WindowPlacement, StoredPointsStayOnAVisibleScreen)
{
    const std::vector<QRect> one{QRect(0, 0, 1920, 1080)};
    const std::vector<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const QPoint fb(25, 6);
    // A point inside a screen is returned as it is. On one screen 1920 wide the 10 px margin ends
    // at 1910, so x = 1911 already gives the fallback.
    EXPECT_EQ(SettingsStore::keepOnScreens(QPoint(100, 100), one, fb), QPoint(100, 100));
    EXPECT_EQ(SettingsStore::keepOnScreens(QPoint(1911, 100), one, fb), fb); // within 10 px of the edge
    EXPECT_EQ(SettingsStore::keepOnScreens(QPoint(2500, 100), one, fb), fb);
    EXPECT_EQ(SettingsStore::keepOnScreens(QPoint(-300, 100), one, fb), fb);
    EXPECT_EQ(SettingsStore::keepOnScreens(QPoint(2500, 100), two, fb), QPoint(2500, 100));
    // x = 2500 lies on the second screen, which is 1024 high, so y = 1050 is below it. The first
    // screen is high enough but ends at x = 1920: a point must fit one screen in both directions.
    EXPECT_EQ(SettingsStore::keepOnScreens(QPoint(2500, 1050), two, fb), fb);

    const QRect primary(0, 0, 1280, 800);
    // The largest corner allowed is 1280 - 520 = 760 and 800 - 200 = 600. Unlike keepOnScreens,
    // each coordinate is limited on its own, so a good y of 30 is kept beside a bad x.
    EXPECT_EQ(SettingsStore::clampErrorDialog(QPoint(2000, 2000), primary), QPoint(760, 600));
    EXPECT_EQ(SettingsStore::clampErrorDialog(QPoint(-50, 30), primary), QPoint(0, 30));
}

TEST(BoxOrder, DisplayPositionsOfTheBoxesOnTheirInterfaces)
{
    VxbUnit u(QStringLiteral("VXB-64"), 2);
    u.SetNos(11);
    ASSERT_TRUE(u.InitUnitConfig(3, 22, 4));
    Module* m = u.VxbMod(3);
    ASSERT_NE(m, nullptr);
    // Ids 5 and 9 in positions 0 and 2; shown in the order position 2, then position 0.
    m->gain_bxi = {5, 255, 9, 255};
    // bxodr is indexed by display place and holds the position in gain_bxi; 255 marks a free
    // entry. The stored order is the inverse, indexed by box id.
    m->bxodr = {2, 0, 255, 255};
    u.Add(1, 5, 3, 0);
    u.Add(1, 9, 3, 2);
    u.Add(1, 12, 3, 1); // its id is not in the module's list
    const BoxOrder o = SettingsStore::boxOrderOf(u);
    // Box 5 sits in position 0, which bxodr lists second: 3 * 16 + 1 = 49. Box 9 sits in position
    // 2, listed first: 48.
    EXPECT_EQ(o[5], 3 * 16 + 1);
    EXPECT_EQ(o[9], 3 * 16 + 0);
    EXPECT_EQ(o[12], kNoBoxOrder);
    EXPECT_EQ(o[0], kNoBoxOrder);
}

// What is stored at the end of one run is put back by the next run's full read (the read's restore step
// was not connected, so the order was lost).
TEST(BoxOrder, TheStoredOrderComesBackWithTheNextRunsFullRead)
{
    std::array<BoxOrder, kUnitIds> stored;
    for (BoxOrder& o : stored)
        o.fill(kNoBoxOrder);
    stored[0][0] = 9 * 16 + 1; // the demo's commentary boxes 0 and 1 on unit 1's slot J, shown swapped
    stored[0][1] = 9 * 16 + 0;
    // The stored orders go into the configuration before the console starts, so they are there
    // when its first full read ends and steady() holds.
    test::DemoConsole demo(1, [&](ConsoleConfig& cfg) { cfg.boxOrders = stored; });
    ASSERT_TRUE(demo.steady());
    const VxbUnit& u = demo.console->model().vxbs.units[size_t(demo.unitIdx(0))];
    // Position 1 is shown first and position 0 second, as 145 and 144 ask; the two free places
    // stay 255.
    EXPECT_EQ(u.VxbMod(9)->bxodr, (std::vector<uint8_t>{1, 0, 255, 255}));
    // Comparing the whole array also shows that no other box id was given an order.
    EXPECT_EQ(SettingsStore::boxOrderOf(u), stored[0]);
}

} // namespace
