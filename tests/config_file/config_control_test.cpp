// CONTROL mode: the comparison with the connected units, the question, and the order in which the apply
// reaches the engines (recorded by a fake of the engines' operations).

#include "config_file/config_apply.h"
#include "config_file/config_files.h"
#include "config_fixture.h"
#include "support/recording_ui_port.h"

#include "base/clock.h"
#include "base/message_tables.h"
#include "model/const_data.h"
#include "monitor/console_state.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace cvm::test {
namespace {

// Stands in for the engines: operations are noted as text with their arguments, in the order of
// the calls, so a test can check by comparing strings what was sent and when. The overrides that
// just return a fixed value or do nothing leave no entry, so they do not show up in those checks.
class FakeTargets : public ConfigApplyTargets {
public:
    QStringList calls;
    int fail = 1;   // result of every operation
    QString failOn; // ... except this one, which fails
    // The call is noted even when it is made to fail. failOn has to match the whole text with its
    // arguments, "deleteRoutings 2" and not "deleteRoutings". A result of 0 means failure.
    int rec(const QString& c)
    {
        calls << c;
        return c == failOn ? 0 : fail;
    }
    int ExecuteChangeUnitName(int u) override { return rec(QStringLiteral("unitName %1").arg(u)); }
    int ExecSetChNmMod(int u, int s, int i, const QString& n) override
    {
        return rec(QStringLiteral("chName %1 %2 %3 %4").arg(u).arg(s).arg(i).arg(n));
    }
    int ExecSetChNmBox(int u, int b, int c, const QString& n) override
    {
        return rec(QStringLiteral("boxName %1 %2 %3 %4").arg(u).arg(b).arg(c).arg(n));
    }
    int ContMicParamMod(int p, int u, int s, int c) override
    {
        return rec(QStringLiteral("mic %1 %2 %3 %4").arg(p).arg(u).arg(s).arg(c));
    }
    int ApplyMicGainChgMod(int u, int s) override { return rec(QStringLiteral("gains %1 %2").arg(u).arg(s)); }
    int UpdateMicParamMod(int, int, int) override { return 1; }
    int ContMicParamBox(int u, int b, int c, int p) override
    {
        return rec(QStringLiteral("boxMic %1 %2 %3 %4").arg(u).arg(b).arg(c).arg(p));
    }
    int ApplyMicGainChgBox(int u, int b) override { return rec(QStringLiteral("boxGains %1 %2").arg(u).arg(b)); }
    int ExecuteChgSrcMod(int u, int s, int k) override
    {
        return rec(QStringLiteral("src %1 %2 %3").arg(u).arg(s).arg(k));
    }
    int UpdateSrcMod(int, int) override { return 1; }
    int ExecuteChgMADI_Params(int u, int s, int k) override
    {
        return rec(QStringLiteral("madi %1 %2 %3").arg(u).arg(s).arg(k));
    }
    int UpdateMADI_Params(int, int, int) override { return 1; }
    int ApplyIntcmGainChgMod(int u, int s) override { return rec(QStringLiteral("xp %1 %2").arg(u).arg(s)); }
    int ApplyIntcmGainChgBox(int u, int b) override { return rec(QStringLiteral("boxXp %1 %2").arg(u).arg(b)); }
    int CmdDelAllRoutings(int o) override { return rec(QStringLiteral("deleteRoutings %1").arg(o)); }
    int restoreRoutings(const VxbList& previous) override
    {
        restored = previous;
        return rec(QStringLiteral("restoreRouting"));
    }
    // Stays empty until a restore is asked for, which tells "never called" apart from "called with
    // an empty list".
    std::optional<VxbList> restored;
    // The copy steps return nothing, so failOn has no effect on them; they are noted for their
    // order.
    void CopyTmpRtAndGrpNo2Temp() override { calls << QStringLiteral("copyRouting"); }
    int ExecuteWholeRoutings(bool) override { return rec(QStringLiteral("executeRouting")); }
    void CopyTmpOrZeroGpiNo2Temp(bool z) override { calls << QStringLiteral("copyGpi %1").arg(z); }
    // A bool is written as 0 or 1, so "executeGpi 0" is the call with false as its second
    // argument. The first argument is not noted.
    int ExecuteGpiRoutings(bool, bool m) override { return rec(QStringLiteral("executeGpi %1").arg(m)); }
    int SetTmpGpiDirActually(const VxbUnit& u) override { return rec(QStringLiteral("gpiDir %1").arg(u.id)); }
    int RdAllRtNoAndGrp(RtNoReadAll how) override { return rec(QStringLiteral("readRouting %1").arg(how.onlyGpi)); }
    bool DtctAndDelGrpNoHasNoRtNo() override { return false; }
    void SetRtNoName2Channel() override { calls << QStringLiteral("names2channels"); }
    void CopyAllInChNameWithNRN2OutCh() override {}
    int RdAllChannelParameters() override { return rec(QStringLiteral("readParams")); }
    int cmdSetMasterClk(uint8_t u, uint8_t s, uint8_t f) override
    {
        return rec(QStringLiteral("clock %1 %2 %3").arg(u).arg(s).arg(f));
    }
    void rebuildListsAfterOffLineLoad() override {}
    void RestructRoutingList() override {}
};

// The v4 fixture read off-line becomes the "connected" system.
class Control : public ::testing::Test {
protected:
    // The fixture file itself becomes the live system, so loading the same file again finds no
    // differences, and each test gets exactly the differences it edits into the bytes.
    void SetUp() override
    {
        SystemModel fileModel;
        ASSERT_EQ(readOffLine(fileModel, readFixture(QStringLiteral("config_v4.csv"))).pass.code, 0);
        model.vxbs = fileModel.vxbs_tmp;
        // The unit list was replaced as a whole, so the index by unit id has to be built again to
        // match it.
        model.RebuildIdxOfUid();
        model.sysParams.ClkMstrUnit = 0;
        // Mode 2 is CONTROL, in which a load is sent to the units.
        state.mode = 2;
        state.sysSts = PollState::Steady;
        // Without this a load could try to write a backup, and the folder given to the backups is
        // not meant to exist.
        backups.autoBackup = false;
        files = std::make_unique<ConfigFiles>(model, state, ui, texts, backups, recent, clock, &targets);
    }
    // Reuses one file name, and opening for writing empties the old content. The file is closed on
    // return, before the load opens it.
    QString write(QByteArray bytes)
    {
        const QString p = dir.filePath(QStringLiteral("f.csv"));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    }

    QTemporaryDir dir;
    SystemModel model;
    ConsoleState state;
    RecordingUiPort ui;
    MessageTables texts;
    ManualClock clock;
    RecentFiles recent;
    Backups backups{QStringLiteral("/nonexistent")};
    FakeTargets targets;
    // Declared last, so it is destroyed before the objects that were passed to it.
    std::unique_ptr<ConfigFiles> files;
};

TEST_F(Control, TheSameSystemHasNoDifferencesAndSendsOnlyWhatDiffers)
{
    QByteArray bytes = readFixture(QStringLiteral("config_v4.csv"));
    // Switches one setting of one channel from ON to OFF. If the fixture's row changed and this
    // text were no longer found, replace() would silently do nothing and the check for the "mic"
    // call below would fail.
    bytes.replace(",1,a,ON,OFF,OFF,-40,", ",1,a,OFF,OFF,OFF,-40,");
    const int r = files->LoadCsvFile(write(bytes), false, LoadRequest{Section::All});
    EXPECT_EQ(r, LoadResult::Loaded);
    EXPECT_TRUE(ui.warnings.isEmpty())
        << (ui.warnings.isEmpty() ? QString() : ui.warnings[0].message).toStdString(); // no question
    // differences() covers the make-up of the system, such as unit types and boxes. A changed
    // channel setting does not count, which is why no question was asked.
    EXPECT_FALSE(files->differences().any());
    // Only the phantom bit that differs is toggled; the routings are deleted after the read, before sending.
    EXPECT_TRUE(targets.calls.contains(QStringLiteral("mic 8 0 0 0")));
    EXPECT_FALSE(targets.calls.contains(QStringLiteral("mic 4 0 0 1")));
    const qsizetype del = targets.calls.indexOf(QStringLiteral("deleteRoutings 2"));
    // indexOf() gives -1 for a call that was not made, and the order checks below mean nothing
    // without a real position.
    ASSERT_GE(del, 0);
    EXPECT_GT(del, targets.calls.indexOf(QStringLiteral("unitName 0")));
    EXPECT_EQ(targets.calls.value(del + 1), QStringLiteral("copyRouting"));
    EXPECT_FALSE(targets.calls.contains(QStringLiteral("restoreRouting")));
    EXPECT_LT(targets.calls.indexOf(QStringLiteral("copyRouting")),
              targets.calls.indexOf(QStringLiteral("executeRouting")));
    // Channel names go to channels with audio: none to a communication interface.
    int commIfs = 0, names = 0;
    for (const QString& c : targets.calls) {
        const QStringList f = c.split(QLatin1Char(' '));
        // A recorded name call reads "chName", three numbers and the name. A name with spaces only
        // adds fields at the end, so the numbers keep their places.
        if (f.size() < 4 || f[0] != u"chName")
            continue;
        ++names;
        const VxbUnit* u = model.unitById(uint8_t(f[1].toInt()));
        commIfs += u && u->modType(f[2].toInt()) == ModType::CommIf ? 1 : 0;
    }
    // Without at least one name sent, the zero count for communication interfaces would prove
    // nothing.
    EXPECT_GT(names, 0);
    EXPECT_EQ(commIfs, 0);
}

// A load that fails after the routings were deleted sends the system's previous routing back and says so;
// one that fails before the delete never touches the routing.
TEST_F(Control, AFailureAfterTheDeleteRestoresThePreviousRouting)
{
    // A copy from before the first load, to compare with what the restore is given.
    const VxbList previous = model.vxbs;
    QByteArray bytes = readFixture(QStringLiteral("config_v4.csv"));
    bytes.replace(",1,a,ON,OFF,OFF,-40,", ",1,a,OFF,OFF,OFF,-40,");
    // The failures lie at the delete itself, at sending the new routing and at the GPI routing
    // after it. A delete that reports failure must lead to a restore too.
    for (const char* failing : {"executeRouting", "deleteRoutings 2", "executeGpi 0"}) {
        // The recorders live as long as the test, so each round has to clear them or it would see
        // the calls of the round before.
        targets.calls.clear();
        targets.restored.reset();
        ui.log.clear();
        targets.failOn = QString::fromLatin1(failing);
        EXPECT_EQ(files->LoadCsvFile(write(bytes), false, LoadRequest{Section::All}), LoadResult::ApplyFailed)
            << failing;
        ASSERT_TRUE(targets.restored.has_value()) << failing;
        // The unit count and the last unit's id are enough to recognise the previous system; the
        // routings themselves are not compared.
        EXPECT_EQ(targets.restored->units.size(), previous.units.size());
        EXPECT_EQ(targets.restored->units.back().id, previous.units.back().id);
        // The restore has to be the last call: nothing more of the failed load may be sent after
        // it.
        EXPECT_EQ(targets.calls.back(), QStringLiteral("restoreRouting")) << failing;
        ASSERT_FALSE(ui.log.isEmpty());
        EXPECT_EQ(ui.log.back().colour, QStringLiteral("Yellow"));
    }
    targets.calls.clear();
    targets.restored.reset();
    // This setting is sent before the routings are deleted, so the load ends with the old routing
    // still in place and there is nothing to restore.
    targets.failOn = QStringLiteral("mic 8 0 0 0");
    EXPECT_EQ(files->LoadCsvFile(write(bytes), false, LoadRequest{Section::All}), LoadResult::ApplyFailed);
    EXPECT_FALSE(targets.calls.contains(QStringLiteral("deleteRoutings 2")));
    EXPECT_FALSE(targets.restored.has_value());
}

// The bad row comes after the configuration part, yet no operation is recorded. The file has to be
// read to the end without error before the first change reaches a unit.
TEST_F(Control, ARowErrorAfterTheConfigurationSendsAndDeletesNothing)
{
    QByteArray bytes = readFixture(QStringLiteral("config_v4.csv"));
    bytes.replace(",5,,,,2,a,2,8", ",5,,,,2,a,2,9");
    const int r = files->LoadCsvFile(write(bytes), false, LoadRequest{Section::All});
    // The remainder by 256 holds the kind of error plus one. The part above it is not checked
    // here.
    EXPECT_EQ(r % 256, RowError::SubChannel + 1);
    EXPECT_TRUE(targets.calls.isEmpty());
}

TEST_F(Control, AUnitOfAnotherTypeIsComparedWithinBothUnitsSlots)
{
    // The file's unit 2 is a VXB-16; the connected one a VXB-64 with modules beyond slot f.
    QByteArray bytes = readFixture(QStringLiteral("config_v4.csv"));
    bytes.replace(",2,VXB-64,FOH", ",2,VXB-16,FOH");
    // The second box shrinks to "2|2" and box 1 is renumbered to 5. The renumbering shows up as
    // two differences, one box only in the file and one only in the connected system.
    bytes.replace(",,BX2,AUD BOX,4|4", ",,BX2,AUD BOX,2|2");
    bytes.replace(",,BX1,CMT BOX,4|4", ",,BX5,CMT BOX,4|4");
    // Makes sure that the connected unit has a module at slot 10, adding a line input only if the
    // fixture has none there.
    model.vxbs.units[1].VxbMod(10) ? void() : (void)model.vxbs.units[1].InitUnitConfig(10, ModType::LineIn, 8);
    // The answer has to be queued before the load, which asks its question while it runs.
    ui.answers.push_back(DialogResult::No);
    const int r = files->LoadCsvFile(write(bytes), false, LoadRequest{Section::All});
    EXPECT_EQ(r, LoadResult::Nothing); // declined
    const UnitDifferences& d = files->differences();
    // One bit for each differing unit, by its id from 0: 0x0003 is bits 0 and 1, the units that
    // the user knows as 1 and 2. diffStr is indexed by the same id.
    EXPECT_EQ(d.uidbm[2], 0x0003);
    EXPECT_EQ(d.diffStr[1], QStringLiteral("Unit Type"));
    EXPECT_EQ(d.diffStr[0], QStringLiteral("Box 5: in-only-File, Box 1: in-only-Online"));
    ASSERT_EQ(ui.warnings.size(), 1);
    EXPECT_TRUE(targets.calls.isEmpty());
}

// Runs the comparison alone on two small hand-made systems: unit 3 is in both with a different
// channel number in box 4, and unit 9 is only in the file's list.
TEST(Comparison, BoxWithAnotherByteIsRemovedAndNotReportedTwice)
{
    SystemModel m;
    VxbUnit* live = m.vxbs.Add(QStringLiteral("VXB-16"), 3);
    live->SetNos(6);
    live->InitUnitConfig(0, ModType::IntcmSngl, 2);
    live->Add(BoxType::Commentary, 4, 1, 0)->chnum = 0x21;
    m.RebuildIdxOfUid();
    VxbUnit* tmp = m.vxbs_tmp.Add(QStringLiteral("VXB-16"), 3);
    tmp->SetNos(6);
    tmp->InitUnitConfig(0, ModType::Intcm2W, 2); // the 2-wire kinds count as the same
    tmp->Add(BoxType::Commentary, 4, 255, 255)->chnum = 0x44;
    m.vxbs_tmp.Add(QStringLiteral("VXB-64"), 9);
    // Adding the second unit may have moved the first one in memory, so the pointer is fetched
    // again before the checks below use it.
    tmp = &m.vxbs_tmp.units[0];
    const UnitDifferences d = CompareAndCheckVxbsTmp(m, false);
    EXPECT_EQ(d.uidbm[0], 1u << 9);
    // The box is taken out of the file's unit because of its number, but it must not be reported a
    // second time as missing from the file.
    EXPECT_EQ(d.diffStr[3], QStringLiteral("Box 4: Ch-number"));
    EXPECT_EQ(tmp->bNum(), 0);
    // The other intercom kind is neither reported nor changed: the file's unit keeps its own.
    EXPECT_EQ(tmp->VxbMod(0)->type, ModType::Intcm2W);
    MessageTables t;
    t.set(MsgTable::LCF_StsWarMsg, 0, QStringLiteral("Only in file"));
    t.set(MsgTable::LCF_StsWarMsg, 1, QStringLiteral("Different"));
    t.set(MsgTable::LCF_StsWarMsg, 2, QStringLiteral("Load?"));
    // The question comes first, then the two lists under their headings. Ids are shown counted
    // from 1, so unit 9 appears as 10 and unit 3 as 4.
    EXPECT_EQ(
        differenceQuestion(d, t),
        QStringLiteral("Load?\r\rOnly in file:\r [ Unit Id: 10 ]\r\rDifferent:\r [ Unit Id 4: Box 4: Ch-number ]"));
}

} // namespace
} // namespace cvm::test
