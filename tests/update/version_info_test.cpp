/*
 * Checks how the version codes of a system are turned into text, grid rows, CSV and JSON. Most
 * tests start from the same small fixture, so the four forms can be compared: they share the codes
 * but differ in detail, such as the dash after a firmware number or the way a missing slot is
 * shown. The expected values follow from the numbers set in versionFixture, so a change there has
 * to be carried over to the strings here.
 */
#include "update/version_fixture.h"
#include "update/version_info.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace cvm {
namespace {

// Letters start at 17 for A, so 18 is B and 36 = 17 + 19 is T, the last one. The neighbours 15 and
// 37 are tested because a shifted bound would show there first.
TEST(VersionText, CodesAndTheEdgesOfTheLetterTable)
{
    const std::pair<int, const char*> cases[] = {{255, ""}, {254, "xx"}, {16, "-"},  {0, "?"}, {17, "A"}, {18, "B"},
                                                 {36, "T"}, {37, "?"},   {253, "?"}, {1, "?"}, {15, "?"}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(versionText(uint8_t(code)), QString::fromLatin1(text)) << code;
}

// Each decimal digit becomes one part of the number, so 105 reads 1.0.5. Zero is shown as a single
// digit.
TEST(VersionText, FirmwareNumbers)
{
    EXPECT_EQ(firmwareNumberText(330), QStringLiteral("3.3.0-"));
    EXPECT_EQ(firmwareNumberText(105), QStringLiteral("1.0.5-"));
    EXPECT_EQ(firmwareNumberText(0), QStringLiteral("0-"));
}

// The fixture inserts ID 5 before ID 0, so the row order shows sorting by ID. The number in a
// title is the ID plus one.
TEST(VersionRows, OneRowPerUnitByIdWithTheCodesOfEveryPart)
{
    const SystemModel m = test::versionFixture();
    const QVector<VersionRow> rows = versionRows(m);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].title, QStringLiteral("1: Stage, \"left\""));
    EXPECT_EQ(rows[1].title, QStringLiteral("6: Truck"));
    const QStringList cells = versionGridCells(rows[0]);
    // Title, firmware, three unit parts, 11 slots from A to K and 16 boxes: 1 + 1 + 3 + 11 + 16 =
    // 32.
    ASSERT_EQ(cells.size(), 32);
    ASSERT_EQ(versionGridHeaders().size(), 32);
    // Codes 18, 16 and 0 of the unit give B, - and ?. Slots begin at index 5, where 17 gives A,
    // and slot C with 19 gives C. From index 11, slot G, the unit has no slots, hence xx.
    EXPECT_EQ(cells.mid(0, 14), (QStringList{"1: Stage, \"left\"", "3.3.0-", "B", "-", "?", "A", "-", "C", "-", "-",
                                             "-", "xx", "xx", "xx"}));
    // Box 2: revision 1; box b (11): revision unknown; no other box.
    EXPECT_EQ(cells[16 + 2], QStringLiteral("A"));
    // Boxes begin at index 16. Their revisions follow another rule than versionText: revision 1
    // reads A and 255 reads ?, where versionText gives ? and an empty string.
    EXPECT_EQ(cells[16 + 11], QStringLiteral("?"));
    EXPECT_EQ(cells[16 + 3], QString());
}

TEST(VersionRows, AnMrxSystemShowsTheMrxFirmwareButTheCsvTheUnitsOwn)
{
    SystemModel m = test::versionFixture();
    m.mrx.SverMaj = 1;
    m.mrx.SverMid = 0;
    m.mrx.SverMin = 4;
    const QVector<VersionRow> rows = versionRows(m);
    EXPECT_EQ(versionGridCells(rows[0])[1], QStringLiteral("1.0.4-"));
    // The CSV keeps the unit's own 3.3.0 and leaves out the dash of the grid. The title is quoted
    // because of its comma and quotes, and the inner quotes are doubled.
    EXPECT_TRUE(versionsCsv(m).contains(QStringLiteral("\"1: Stage, \"\"left\"\"\",3.3.0,")));
}

TEST(VersionsCsv, HeaderTwoLineCellsAndQuotedNames)
{
    const SystemModel m = test::versionFixture();
    // A slot or box cell holds the name and the version on two lines. The line break inside the
    // cell is why it has to be quoted.
    const QString nm = QStringLiteral("\"No Module\r\n-\"");
    const QString expected =
        QStringLiteral(
            "CvmV2,2.4.6\r\n"
            "Unit,Firm Ware,Main FPGA,Ext Sync,Power,Slot A,Slot B,Slot C,Slot D,Slot E,Slot F,Slot G,Slot "
            "H,Slot I,Slot J,Slot K,Box 0,Box 1,Box 2,Box 3,Box 4,Box 5,Box 6,Box 7,Box 8,Box 9,Box A,Box B,Box C,Box "
            "D,Box E,Box F\r\n") +
        QStringLiteral("\"1: Stage, \"\"left\"\"\",3.3.0,B,-,?,\"Mic In\r\nA\",") + nm +
        QStringLiteral(",\"Comm.\r\nC\",") + nm + QLatin1Char(',') + nm + QLatin1Char(',') + nm +
        QStringLiteral(",xx,xx,xx,xx,xx,,,\"ComBox\r\nslot-C: A\",,,,,,,,,\"RmtBox\r\nslot-C: ?\",,,,\r\n") +
        // Unit 6 has read nothing: every slot without a module and no box.
        QStringLiteral("6: Truck,3.2.0,?,?,?,\"No Module\r\n?\",\"No Module\r\n?\",\"No Module\r\n?\",\"No "
                       "Module\r\n?\",\"No Module\r\n?\",\"No "
                       "Module\r\n?\",\"No Module\r\n?\",\"No Module\r\n?\",\"No Module\r\n?\",\"No Module\r\n?\",\"No "
                       "Module\r\n?\",,,,,,,,,,,,,,,,\r\n");
    EXPECT_EQ(versionsCsv(m), expected);
}

TEST(VersionsCsv, SavingTwiceAppendsASecondBlockInUtf8)
{
    SystemModel m = test::versionFixture();
    // A letter outside ASCII shows the encoding: ü has to arrive as the two bytes C3 BC.
    m.unitById(5)->name = QStringLiteral("Bühne");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("versions.csv"));
    QString why;
    ASSERT_TRUE(appendVersionsCsv(path, m, &why)) << why.toStdString();
    ASSERT_TRUE(appendVersionsCsv(path, m, &why)) << why.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QByteArray block = versionsCsv(m).toUtf8();
    // The second save leaves the first block as it was and repeats everything, the header lines
    // included.
    EXPECT_EQ(bytes, block + block);
    EXPECT_TRUE(bytes.contains("6: B\xC3\xBChne,"));
    // No byte order mark is written; when appending, one would otherwise end up in the middle of
    // the file.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));

    // A folder that does not exist makes the save fail with a reason in why.
    EXPECT_FALSE(appendVersionsCsv(dir.filePath(QStringLiteral("no/such/folder.csv")), m, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(VersionsJson, TheSameTable)
{
    const QJsonObject o = versionsJson(test::versionFixture());
    EXPECT_EQ(o[QStringLiteral("console")].toString(), QStringLiteral("2.4.6"));
    const QJsonArray units = o[QStringLiteral("units")].toArray();
    ASSERT_EQ(units.size(), 2);
    const QJsonObject u = units[0].toObject();
    EXPECT_EQ(u[QStringLiteral("firmware")].toString(), QStringLiteral("3.3.0"));
    EXPECT_EQ(
        u[QStringLiteral("slots")].toObject()[QStringLiteral("C")].toObject()[QStringLiteral("module")].toString(),
        QStringLiteral("Comm."));
    // Slots the unit does not have are left out here, whereas the grid and the CSV show them as
    // xx.
    EXPECT_FALSE(u[QStringLiteral("slots")].toObject().contains(QStringLiteral("G")));
    const QJsonObject box2 = u[QStringLiteral("boxes")].toObject()[QStringLiteral("2")].toObject();
    EXPECT_EQ(box2[QStringLiteral("type")].toString(), QStringLiteral("ComBox"));
    EXPECT_EQ(box2[QStringLiteral("slot")].toString(), QStringLiteral("C"));
    EXPECT_EQ(box2[QStringLiteral("version")].toString(), QStringLiteral("A"));
}

} // namespace
} // namespace cvm
