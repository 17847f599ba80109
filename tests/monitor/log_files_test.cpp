// Choice of the numbered log file in a temporary folder, the bounded deletion of the file an optical log
// takes over, and opening the optical log.

#include "monitor/log_files.h"
#include "monitor/status_journal.h"
#include "monitor/status_log.h"

#include "meters_fixture.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace cvm;
using namespace cvm::test;

namespace {

class LogFilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingUiPort ui;
    MessageTables texts = meterTestTexts();
    // Members are initialised in declaration order, so dir, ui and texts must stay above logs,
    // whose constructor takes them.
    LogFiles logs{ui, texts, dir.path()};

    QString path(const QString& name) const { return dir.filePath(name); }
    // Creates base<n>ext with a last-write time `minutes` after a fixed moment.
    void touch(const QString& base, int n, const QString& ext, int minutes)
    {
        QFile f(path(base + QString::number(n) + ext));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush(); // a write after setting the time would move it again
        // A larger minutes value means a newer file, so the smallest value in a series marks its
        // oldest file.
        const QDateTime t = QDateTime(QDate(2024, 3, 7), QTime(12, 0)).addSecs(60 * minutes);
        ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    }
};

} // namespace

TEST_F(LogFilesTest, FirstMissingNumberIsTakenAsTheOldest)
{
    EXPECT_EQ(logs.GetNextLogFileName(true), path("optpow1.csv"));
    // Numbers 1, 2 and 4 exist, so 3 is the first gap. The gap wins although the existing files
    // have times of their own.
    for (int n : {1, 2, 4})
        touch("optpow", n, ".csv", 100 + n);
    touch("vxblog", 1, ".txt", 0);
    EXPECT_EQ(logs.GetNextLogFileName(true), path("optpow3.csv"));
    EXPECT_EQ(logs.GetNextLogFileName(false), path("vxblog2.txt"));
    EXPECT_TRUE(ui.warnings.isEmpty());
}

TEST_F(LogFilesTest, WhenAllHundredExistTheOldestIsChosenAndOnlyTheOpticalLogDeletesIt)
{
    for (int n = 1; n <= 100; ++n) {
        // File 37 is stamped at minute 1 and the others at 400 to 499, falling as n rises. The
        // choice of 37 therefore has to come from the time, not from the first or last number.
        touch("optpow", n, ".csv", n == 37 ? 1 : 500 - n);
        touch("vxblog", n, ".txt", n == 37 ? 1 : 500 - n);
    }
    EXPECT_EQ(logs.GetNextLogFileName(false), path("vxblog37.txt"));
    EXPECT_TRUE(QFileInfo::exists(path("vxblog37.txt"))); // the status log is written over it
    EXPECT_EQ(logs.GetNextLogFileName(true), path("optpow37.csv"));
    EXPECT_FALSE(QFileInfo::exists(path("optpow37.csv"))); // the optical log appends, so it starts afresh
}

TEST_F(LogFilesTest, EquallyOldFilesGoToTheLowestNumber)
{
    // Files 1 to 4 are newer, at minute 50, and 5 to 100 tie at minute 10, so the lowest number
    // among the oldest is 5, not 1.
    for (int n = 1; n <= 100; ++n)
        touch("vxblog", n, ".txt", n < 5 ? 50 : 10);
    EXPECT_EQ(logs.GetNextLogFileName(false), path("vxblog5.txt"));
}

TEST_F(LogFilesTest, AFailingDeletionIsReportedAndTriedOnlyAFewTimes)
{
    for (int n = 1; n <= 100; ++n)
        touch("optpow", n, ".csv", n);
    int calls = 0;
    // The replacement remover signals failure by returning false and passes the reason through
    // error, which ends up in the warning text.
    logs.setRemover([&](const QString&, QString& error) {
        ++calls;
        error = QStringLiteral("Access denied");
        return false;
    });
    // The name is returned even though the file could not be deleted.
    EXPECT_EQ(logs.GetNextLogFileName(true), path("optpow1.csv"));
    EXPECT_EQ(calls, LogFiles::kDeleteAttempts);
    ASSERT_EQ(ui.warnings.size(), LogFiles::kDeleteAttempts);
    EXPECT_EQ(ui.warnings[0].message, "Log file error\rAccess denied");
    EXPECT_EQ(ui.warnings[0].buttons, DialogButtons::Ok);
    EXPECT_EQ(ui.warnings[0].icon, DialogIcon::Warning);

    ui.warnings.clear();
    calls = 0;
    logs.setRemover([&](const QString& p, QString& error) {
        // The first call fails and the second really deletes, which gives two calls but one
        // warning: a success ends the attempts.
        if (++calls == 1) {
            error = QStringLiteral("Busy");
            return false;
        }
        return QFile::remove(p);
    });
    EXPECT_EQ(logs.GetNextLogFileName(true), path("optpow1.csv"));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ui.warnings.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(path("optpow1.csv")));
}

TEST_F(LogFilesTest, StartWritesTheHeaderAndLinesAreAppended)
{
    ASSERT_TRUE(logs.StartOptTempLog());
    EXPECT_EQ(logs.OptLogFile, path("optpow1.csv"));
    {
        // The inner scope destroys the writer before the file is read back below, so the check
        // doesn't depend on data still held in a buffer.
        auto f = logs.OpenOptTempLogFile();
        ASSERT_TRUE(f);
        EXPECT_TRUE(logs.writeLogLine(*f, QStringLiteral("2024/03/07 12:00:00,1,0.00")));
    }
    QFile f(logs.OptLogFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The header comes from StartOptTempLog. The data line was passed without an ending, so
    // writeLogLine adds the CR LF.
    EXPECT_EQ(f.readAll(), QByteArray("Date,Unit ID,RxOptPowUp,RxOptPowDwn,TxOptPowUp,TxOptPowDwn,TempUp,TempDwn\r\n"
                                      "2024/03/07 12:00:00,1,0.00\r\n"));
}

TEST_F(LogFilesTest, ALogThatCannotBeOpenedIsReportedAndGivesNoWriter)
{
    EXPECT_EQ(logs.OpenOptTempLogFile(), nullptr); // none chosen yet: nothing to report
    EXPECT_TRUE(ui.warnings.isEmpty());

    // The parent folder doesn't exist, so opening for writing must fail.
    logs.OptLogFile = path("missing-folder/optpow1.csv");
    EXPECT_EQ(logs.OpenOptTempLogFile(), nullptr);
    ASSERT_EQ(ui.warnings.size(), 1);
    EXPECT_TRUE(ui.warnings[0].message.startsWith("Log file error\r"));
    // Only the presence of a reason after the prefix is checked, because its wording comes from
    // the system.
    EXPECT_GT(ui.warnings[0].message.size(), QString("Log file error\r").size());
}

TEST_F(LogFilesTest, TheJournalHoldsEveryEndedLineAsSoonAsItEndsAndRotatesLikeTheLogs)
{
    for (int n = 1; n <= 100; ++n)
        touch("vxbjournal", n, ".txt", n == 5 ? 1 : 500 - n);
    const QString file = logs.nextJournalFileName();
    EXPECT_EQ(file, path("vxbjournal5.txt"));
    EXPECT_FALSE(QFileInfo::exists(file)); // taken over: it starts afresh

    // The line writer keeps a reference to journal, so journal is declared before log and outlives
    // it.
    StatusJournal journal;
    ASSERT_TRUE(journal.open(file));
    StatusLog log([] { return QStringLiteral("12:00:00"); });
    log.setLineWriter([&](const QString& line) { journal.write(line); });
    auto onDisk = [&] {
        QFile f(file);
        // A failed open yields a marker text, so it can't pass for the empty file expected below.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
    };
    // In the second argument, 0x10 starts a time-stamped line and leaves it open, 0x01 continues
    // and ends it, and 0x11 does both at once.
    log.AddStatusComment("Searching", 0x10, "WhiteSmoke");
    EXPECT_EQ(onDisk(), QByteArray()); // an open line is not written yet
    log.AddStatusComment(" found", 0x01, "WhiteSmoke");
    log.AddStatusComment("Read the system", 0x11, "Lightgreen");
    // Both lines are on disk while the journal is still open: nothing waits for the close.
    EXPECT_EQ(onDisk(), QByteArray("(12:00:00) Searching found\r\n(12:00:00) Read the system\r\n"));
}
