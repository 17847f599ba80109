// cvmctl edit as a user runs it: a system built and changed in a file, with no hardware at all.

#include "support/cvmctl_rig.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using CliRun = cvm::test::ProgramRun;

CliRun cvmctl(const QStringList& args)
{
    return cvm::test::CvmctlRig().run(args);
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(CvmctlEdit, BuildsAndChangesASystemInAFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("studio.csv");
    const QList<QStringList> steps = {
        {"add-unit", "2", "VXB-64", "--name", "Stage"},
        {"add-unit", "1", "VXB-16"},
        {"set-module", "2", "A", "MIC IN"},
        {"set-module", "2", "B", "LINE OUT", "8"},
        {"set-module", "2", "C", "COMM."},
        {"add-box", "2", "C", "CMT BOX", "--monitor", "2", "--fader"},
        {"add-box", "2", "C", "CMT BOX", "--id", "A"},
        {"copy-unit", "2", "3", "--params", "--boxes"},
        {"renumber-unit", "2", "9"},
        {"renumber-box", "9", "A", "5"},
        {"remove-box", "3", "0"},
        {"remove-unit", "1"},
    };
    for (const QStringList& s : steps) {
        const CliRun r = cvmctl(QStringList{"edit", file} + s);
        ASSERT_EQ(r.exitCode, 0) << s.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    const QString csv = QString::fromUtf8(contents(file));
    EXPECT_TRUE(csv.contains(",9,VXB-64,Stage\r\n")) << csv.toStdString();
    EXPECT_TRUE(csv.contains(",3,VXB-64,Stage (Copy)\r\n"));
    EXPECT_FALSE(csv.contains(",1,VXB-16,")) << "unit 1 was removed";
    EXPECT_FALSE(csv.contains(",2,VXB-64,")) << "unit 2 became unit 9";
    EXPECT_TRUE(csv.contains(",,a,MIC IN,4,Stage A: ch-1"));
    EXPECT_TRUE(csv.contains(",,b,LINE OUT,8,"));
    EXPECT_TRUE(csv.contains(",,BX5,CMT BOX,")) << "box A of unit 9 is box 5 now";
    EXPECT_TRUE(csv.contains(",,BX0,CMT BOX,2.1")) << "two monitor channels";
}

TEST(CvmctlEdit, RefusedEditsChangeNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("small.csv");
    ASSERT_EQ(cvmctl({"edit", file, "add-unit", "1", "VXB-16"}).exitCode, 0);
    ASSERT_EQ(cvmctl({"edit", file, "set-module", "1", "A", "COMM."}).exitCode, 0);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(cvmctl({"edit", file, "add-box", "1", "A", "RMT BOX"}).exitCode, 0);
    const QByteArray before = contents(file);

    struct Case {
        QStringList args;
        const char* says;
    };
    const Case cases[] = {
        {{"add-box", "1", "A", "RMT BOX"}, "no free position"},
        {{"add-box", "1", "B", "CMT BOX"}, "COMM. module only"},
        {{"add-unit", "1", "VXB-64"}, "taken"},
        {{"set-module", "1", "B", "LINE IN", "8"}, "takes no such module"},
        {{"set-module", "1", "F", "MIC IN"}, "takes no such module"},
        {{"remove-unit", "4"}, "no such unit"},
        {{"renumber-box", "1", "0", "1"}, "taken"},
    };
    for (const Case& c : cases) {
        const CliRun r = cvmctl(QStringList{"edit", file} + c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_EQ(contents(file), before) << c.args.join(' ').toStdString();
    }
    const CliRun usage = cvmctl({"edit", file, "add-unit", "1", "VXB-99"});
    EXPECT_EQ(usage.exitCode, 2);
    const CliRun missing = cvmctl({"edit", dir.filePath("none.csv"), "remove-unit", "1"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("does not exist"));
}

// Channel names live in configuration files, never in the units: `edit FILE name` writes one there, where it
// lasts (the next edit loads and saves it again); `set ADDR name` would have changed a model that is gone
// when cvmctl ends, so it is refused, pointing to the lasting way, before anything is connected.
TEST(CvmctlEdit, AChannelNameIsWrittenIntoTheFileAndSetPointsThere)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("names.csv");
    ASSERT_EQ(cvmctl({"edit", file, "add-unit", "1", "VXB-64", "--name", "Stage"}).exitCode, 0);
    ASSERT_EQ(cvmctl({"edit", file, "set-module", "1", "A", "MIC IN"}).exitCode, 0);
    CliRun r = cvmctl({"edit", file, "name", "1.A.2", "Bühne 日本"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_EQ(cvmctl({"edit", file, "set-module", "1", "B", "LINE IN"}).exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(contents(file)).contains(",,a,MIC IN,4,Stage A: ch-1,Bühne 日本,Stage A: ch-3,"))
        << contents(file).toStdString();

    const QByteArray before = contents(file);
    const struct {
        QStringList args;
        int exit;
        const char* says;
    } refused[] = {
        {{"1.A.9", "x"}, 1, "has no name"},
        {{"1.C.1", "x"}, 1, "has no name"},
        {{"2.A.1", "x"}, 1, "no unit 2"},
        {{"1.A.1", QString(33, QLatin1Char('n'))}, 1, "at most 32"},
        {{"1.Q.1", "x"}, 2, ""},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        r = cvmctl(QStringList{"edit", file, "name"} + c.args);
        EXPECT_EQ(r.exitCode, c.exit);
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_EQ(contents(file), before);
    }

    r = cvmctl({"--mode", "control", "--port", dir.filePath("no-such-port"), "set", "1.A.2", "name", "Talk"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("kept in configuration files, not in the units")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("cvmctl edit FILE name 1.A.2 TEXT")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("no-such-port")) << "refused before connecting: " << r.err.toStdString();
}

// Every edit runs its follow-up: the routing list and the free-number maps follow the units, so a 96 kHz
// system that had too many routing numbers can be saved once a unit holding some of them is removed.
TEST(CvmctlEdit, AnEditRebuildsTheRoutingNumbersInUse)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("full96.csv");
    QByteArray text = "VER,4\r\nCFG\r\n";
    for (int u = 1; u <= 2; ++u) {
        text += "," + QByteArray::number(u) + ",VXB-64,U" + QByteArray::number(u) + "\r\n";
        for (char slot = 'a'; slot <= 'j'; ++slot)
            text += QByteArray(",,") + slot + ",MIC IN,8\r\n";
    }
    text += "CFG\r\nCLK\r\n,1,INT,96\r\nCLK\r\nART\r\n";
    int n = 0;
    for (int u = 1; u <= 2 && n < 140; ++u)
        for (char slot = 'a'; slot <= 'j' && n < 140; ++slot)
            for (int ch = 1; ch <= 8 && n < 140; ++ch)
                text += "," + QByteArray::number(++n) + "," + QByteArray::number(u) + "," + slot + "," +
                        QByteArray::number(ch) + "\r\n";
    text += "ART\r\n";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    // 140 numbers at 96 kHz: 12 too many, so a save is refused.
    const CliRun refused = cvmctl({"edit", file, "renumber-unit", "1", "3"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("12")) << refused.err.toStdString();
    // Unit 2 holds 60 of them: 80 remain and the file is written.
    const CliRun r = cvmctl({"edit", file, "remove-unit", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(contents(file).contains(",2,VXB-64,"));
}

} // namespace
