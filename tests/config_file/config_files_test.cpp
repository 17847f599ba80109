// Saving, loading off-line, backups and the recent-file list, on files in a temporary folder.

#include "config_file/config_files.h"
#include "config_fixture.h"
#include "monitor/polling_fixture.h"
#include "support/recording_ui_port.h"

#include "base/clock.h"
#include "base/message_tables.h"
#include "model/const_data.h"
#include "monitor/console_state.h"
#include "monitor/status_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace cvm::test {
namespace {

class Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        backups = std::make_unique<Backups>(dir.filePath(QStringLiteral("csv")));
        files = std::make_unique<ConfigFiles>(model, state, ui, texts, *backups, recent, clock);
        files->setPollingCycle(&polling);
        files->now = [this] { return stamp; };
        state.mode = 0; // OFF-LINE
        texts.set(MsgTable::WarMsgs, 30, QStringLiteral("Too many"));
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QByteArray bytesOf(const QString& p) const
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Loads a fixture off-line and takes it over as the live model, as the next polling step does.
    int loadAndTakeOver(const QString& p)
    {
        const int r = files->OpenCsvFile(false, p, false, LoadRequest{Section::All});
        if (r == LoadResult::Loaded)
            files->takeOverLoadedModel();
        return r;
    }

    QTemporaryDir dir;
    SystemModel model;
    ConsoleState state;
    RecordingUiPort ui;
    MessageTables texts;
    ManualClock clock;
    RecentFiles recent;
    std::unique_ptr<Backups> backups;
    FakeSteps steps;
    FakeModeSystem modeSystem;
    PollingCycle polling{state, ui, texts, steps, modeSystem};
    std::unique_ptr<ConfigFiles> files;
    QDateTime stamp{QDate(2024, 3, 7), QTime(15, 30, 12)};
};

TEST_F(Files, OffLineLoadTakeOverAndSaveGiveTheFileBack)
{
    backups->autoBackup = false;
    // Loaded, saved under a new name, a new file: each is told (the console publishes it).
    QStringList told;
    files->onFileChanged = [&] { told << files->filename; };
    const QString src = path(QStringLiteral("show.csv"));
    ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("config_v4.csv")), src));
    ASSERT_EQ(loadAndTakeOver(src), LoadResult::Loaded);
    EXPECT_EQ(state.sysSts, PollState::TakeOverFile);
    EXPECT_EQ(files->filename, src);
    EXPECT_EQ(recent.names()[0], src);
    EXPECT_EQ(model.vxbs.uNum(), 2);
    EXPECT_EQ(state.boxTotal, 3);

    const QString out = path(QStringLiteral("again.csv"));
    ASSERT_EQ(files->saveAs(out, 4), 1);
    EXPECT_EQ(withoutStamp(bytesOf(out)), withoutStamp(bytesOf(src)));
    EXPECT_FALSE(files->set_changed);
    EXPECT_EQ(files->filename, out);
    EXPECT_EQ(recent.names()[0], out);
    EXPECT_EQ(recent.names()[1], src);
    files->ResetFileNameAndChanged();
    ASSERT_GE(told.size(), 3);
    EXPECT_TRUE(told.contains(src));
    EXPECT_EQ(told[told.size() - 2], out);
    EXPECT_EQ(told.back(), QString());
}

TEST_F(Files, EveryFileEventIsATimeStampedLineOfItsOwn)
{
    // A line left open ran into the next one ("...csv ]Loading the configuration file").
    backups->autoBackup = false;
    ASSERT_EQ(loadAndTakeOver(fixturePath(QStringLiteral("config_v4.csv"))), LoadResult::Loaded);
    ASSERT_EQ(files->saveAs(path(QStringLiteral("a.csv")), 4), 1);
    state.sysSts = PollState::Searching; // the take-over tick is done
    ASSERT_EQ(loadAndTakeOver(fixturePath(QStringLiteral("config_v3.csv"))), LoadResult::Loaded);
    ASSERT_EQ(files->saveAs(path(QStringLiteral("b.csv")), 3), 1);
    ASSERT_GE(ui.log.size(), 4);

    StatusLog log([] { return QStringLiteral("T"); });
    for (const LogLine& l : ui.log)
        log.AddStatusComment(l.text, l.mode, l.colour);
    for (const StatusLine& line : log.lines()) {
        EXPECT_TRUE(line.ended) << line.plainText().toStdString();
        EXPECT_TRUE(line.plainText().startsWith(QStringLiteral("(T) "))) << line.plainText().toStdString();
    }
}

TEST_F(Files, AFailedSaveIsAFailureAndKeepsTheChangedFlagAndTheOldFile)
{
    backups->autoBackup = false;
    ASSERT_EQ(loadAndTakeOver(fixturePath(QStringLiteral("config_v3.csv"))), LoadResult::Loaded);
    files->set_changed = true;
    // A folder where the file should be: the write cannot even start.
    const QString blocked = path(QStringLiteral("blocked.csv"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    int told = 0;
    files->onFileChanged = [&] { ++told; };
    EXPECT_EQ(files->saveAs(blocked, 4), kSaveFailed);
    EXPECT_EQ(told, 0) << "nothing changed";
    EXPECT_TRUE(files->set_changed);
    EXPECT_NE(files->filename, blocked);
    EXPECT_FALSE(ui.warnings.isEmpty());
    EXPECT_TRUE(ui.log.isEmpty() || !ui.log.back().text.contains(blocked));
}

TEST_F(Files, OffLineAt96kHzWithMoreThan128NumbersWritesNothing)
{
    model.vxbs.Add(QStringLiteral("VXB-16"), 0)->SetNos(6);
    model.sysParams.Fs = 1;
    for (int n = 1; n <= 129; ++n)
        SystemModel::setNoUsed(model.AvailableLrn, n);
    const QString out = path(QStringLiteral("x.csv"));
    EXPECT_FALSE(files->SaveCsvFile(out, false));
    EXPECT_FALSE(QFileInfo::exists(out));
    ASSERT_EQ(ui.warnings.size(), 1);
    EXPECT_EQ(ui.warnings[0].message, QStringLiteral("Too many: 1"));
}

TEST_F(Files, AFileWithAnErrorChangesNothing)
{
    backups->autoBackup = false;
    ASSERT_EQ(loadAndTakeOver(fixturePath(QStringLiteral("config_v4.csv"))), LoadResult::Loaded);
    state.sysSts = PollState::Searching;
    files->set_changed = false;
    const QByteArray before = files->buildCsv(true, 4);
    QByteArray bad = readFixture(QStringLiteral("config_v4.csv"));
    bad.replace(",7,1,BX0,1,2,a,1,1", ",7,1,BX0,1,2,a,1,9");
    const QString p = path(QStringLiteral("bad.csv"));
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bad);
    f.close();
    const int r = files->OpenCsvFile(false, p, false, LoadRequest{Section::All});
    EXPECT_EQ(r % 256, 10);                        // sub-channel entry
    EXPECT_EQ(r / 256, 36);                        // its line
    EXPECT_EQ(state.sysSts, PollState::Searching); // no take-over
    EXPECT_EQ(model.rtlst.byNumber(1)->name, QStringLiteral("Lead vox"));
    EXPECT_EQ(files->buildCsv(true, 4), before);
}

// A refused load leaves the temporary model of the last good load: its units never reach a later save or
// backup. "New" forgets the last load altogether.
TEST_F(Files, ARefusedLoadAndNewLeaveNothingForLaterSaves)
{
    backups->autoBackup = false;
    const QString good = fixturePath(QStringLiteral("config_v4.csv"));
    ASSERT_EQ(loadAndTakeOver(good), LoadResult::Loaded);
    state.sysSts = PollState::Searching;
    const QByteArray before = files->buildCsv(true, 4);
    const QString p = path(QStringLiteral("ghost.csv"));
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("VER,4\nCFG\n,9,VXB-16,Ghost\n,,a,MIC IN,4\nCFG\nMIC\n,9,a,ON,ON,ON,-900\nMIC\n");
    f.close();
    const int r = files->OpenCsvFile(false, p, false, LoadRequest{Section::All});
    EXPECT_EQ(r, 7 * 256 + RowError::Value + 1); // the gain the units do not take
    EXPECT_EQ(files->buildCsv(true, 4), before);
    EXPECT_FALSE(files->buildCsv(true, 4).contains("Ghost"));

    // The live system loses a unit; the last load would keep it, until "New" forgets that load.
    const VxbUnit& last = model.vxbs.units.back();
    const QByteArray row = "\r\n," + QByteArray::number(last.id + 1) + "," + last.type.toUtf8() + ",";
    ASSERT_TRUE(before.contains(row));
    model.vxbs.Remove(&model.vxbs.units.back());
    EXPECT_TRUE(files->buildCsv(true, 4).contains(row));
    files->forgetLastLoad();
    EXPECT_FALSE(files->buildCsv(true, 4).contains(row));
}

// Saving never replaces what is not a regular file; reading never blocks on a FIFO or reads a device.
TEST_F(Files, OnlyRegularFilesAreWrittenAndRead)
{
    model.vxbs.Add(QStringLiteral("VXB-16"), 0)->SetNos(6);
    const QString fifo = path(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_FALSE(files->SaveCsvFile(fifo, false));
    EXPECT_FALSE(QFileInfo(fifo).isFile()); // still the FIFO
    ASSERT_FALSE(ui.warnings.isEmpty());
    EXPECT_EQ(files->LoadCsvFile(fifo, false, LoadRequest{Section::All}), LoadResult::Nothing);
    EXPECT_EQ(files->LoadCsvFile(QStringLiteral("/dev/zero"), false, LoadRequest{Section::All}), LoadResult::Nothing);
}

// A spreadsheet's file has no byte-order mark: it is read in the unit-name code page, so a Japanese
// spreadsheet's CP932 names load intact; the console writes UTF-8 with a mark again.
TEST_F(Files, ABomLessFileIsReadInTheUnitNameCodePage)
{
    files->nameCodec = [] { return NameCodec(QStringLiteral("cp932")); };
    const QString p = path(QStringLiteral("sheet.csv"));
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 舞台 (stage) and マイク (mic) in CP932.
    f.write("VER,4\r\nCFG\r\n,1,VXB-16,\x95\x91\x91\xe4\r\n,,a,MIC IN,2,\x83\x7d\x83\x43\x83\x4e,\r\nCFG\r\n");
    f.close();
    ASSERT_EQ(loadAndTakeOver(p), LoadResult::Loaded);
    ASSERT_EQ(model.vxbs.uNum(), 1);
    EXPECT_EQ(model.vxbs.units[0].name, QString::fromUtf8("\u821e\u53f0"));
    EXPECT_EQ(model.vxbs.units[0].VxbMod(0)->name[0], QString::fromUtf8("\u30de\u30a4\u30af"));
    const QByteArray out = files->buildCsv(false, 4);
    EXPECT_TRUE(out.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(out.contains(QString::fromUtf8(",\u821e\u53f0").toUtf8()));
}

TEST_F(Files, BackupsRotateKeepingTheTenNewest)
{
    model.vxbs.Add(QStringLiteral("VXB-16"), 0)->SetNos(6);
    const QString folder = backups->folder();
    ASSERT_TRUE(QDir().mkpath(folder));
    // A file of the user's own in the folder is never touched.
    QFile own(QDir(folder).filePath(QStringLiteral("mine.csv")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    QStringList written;
    for (int i = 0; i < 11; ++i) {
        stamp = QDateTime(QDate(2024, 3, 7), QTime(15, 30, i));
        const auto b = files->SaveFileAuto(false, false);
        ASSERT_EQ(b.status, ConfigFiles::AutoBackup::Written);
        QFile bf(b.path);
        ASSERT_TRUE(bf.open(QIODevice::ReadWrite));
        bf.setFileTime(stamp, QFileDevice::FileModificationTime);
        written << b.path;
    }
    EXPECT_EQ(QFileInfo(written[0]).fileName(), QStringLiteral("backup240307_153000.csv"));
    const QStringList now = backups->list();
    ASSERT_EQ(now.size(), 10);
    EXPECT_EQ(now.front(), written.back());
    EXPECT_FALSE(QFileInfo::exists(written[0]));
    EXPECT_TRUE(QFileInfo::exists(own.fileName()));
    EXPECT_EQ(backups->menuItemText(0), QStringLiteral("&1 backup240307_153010.csv"));
    EXPECT_EQ(backups->menuItemText(9), QStringLiteral("&0 backup240307_153001.csv"));

    // The same second again: no backup, nothing deleted.
    EXPECT_EQ(files->SaveFileAuto(false, false).status, ConfigFiles::AutoBackup::Skipped);
    EXPECT_EQ(backups->list().size(), 10);
    // Loading a backup defers the deletion of the oldest until after the load.
    stamp = stamp.addSecs(5);
    const auto deferred = files->SaveFileAuto(false, true);
    ASSERT_EQ(deferred.deferredDelete.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(deferred.deferredDelete[0]));
    backups->autoBackup = false;
    EXPECT_EQ(files->SaveFileAuto(false, false).status, ConfigFiles::AutoBackup::Off);
}

TEST(RecentFileList, OrderAndPersistence)
{
    RecentFiles r;
    for (int i = 1; i <= 11; ++i)
        r.UpdateRecentFileName(QStringLiteral("/f%1.csv").arg(i), true);
    EXPECT_EQ(r.names()[0], QStringLiteral("/f11.csv"));
    EXPECT_EQ(r.names()[9], QStringLiteral("/f2.csv")); // the oldest fell off
    const auto before = r.names();
    r.UpdateRecentFileName(QStringLiteral("/f11.csv"), true); // already on top
    EXPECT_EQ(r.names(), before);
    r.UpdateRecentFileName(QStringLiteral("/f7.csv"), true); // position 5 to the top
    EXPECT_EQ(r.names()[0], QStringLiteral("/f7.csv"));
    EXPECT_EQ(r.names()[1], QStringLiteral("/f11.csv"));
    EXPECT_EQ(r.names()[4], QStringLiteral("/f8.csv"));
    EXPECT_EQ(r.names()[5], QStringLiteral("/f6.csv"));
    r.UpdateRecentFileName(QStringLiteral("/f11.csv"), false);
    EXPECT_EQ(r.names()[1], QStringLiteral("/f10.csv"));
    EXPECT_TRUE(r.names()[9].isEmpty());
    EXPECT_EQ(r.itemText(0), QStringLiteral("&1 /f7.csv"));
    EXPECT_FALSE(r.itemVisible(9));
    EXPECT_EQ(r.itemText(9), QStringLiteral("&0 "));

    QTemporaryDir dir;
    {
        QSettings s(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        r.save(s);
    }
    QSettings s(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    RecentFiles back;
    back.load(s);
    EXPECT_EQ(back.names(), r.names());
}

TEST(CellRules, NamesCannotBreakARow)
{
    EXPECT_EQ(sanitizeCell(QStringLiteral("a,b\r\nc")), QStringLiteral("a b  c"));
    VxbList units;
    VxbUnit* u = units.Add(QStringLiteral("VXB-16"), 0);
    u->SetNos(6);
    u->name = QStringLiteral("Stage, left");
    u->InitUnitConfig(0, ModType::LineIn, 2);
    u->VxbMod(0)->name[0] = QStringLiteral("In\n1");
    CsvWriteInput in;
    in.units = &units;
    const QByteArray bytes = CsvWriter(in).write();
    EXPECT_TRUE(bytes.contains("\r\n,1,VXB-16,Stage  left\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n,,a,LINE IN,2,In 1,\r\n"));
}

} // namespace
} // namespace cvm::test
