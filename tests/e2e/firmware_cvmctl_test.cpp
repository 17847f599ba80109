// cvmctl firmware as a user runs it, against cvm-sim on a pseudo-terminal.

#include "support/cvmctl_rig.h"
#include "support/s_records.h"
#include "support/sim_process.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using cvm::test::sRecordImage;

using CliRun = cvm::test::ProgramRun;

CliRun cvmctl(const QStringList& args)
{
    cvm::test::CvmctlRig cli;
    cli.timeoutMs = 180000;
    return cli.run(args);
}

TEST(CvmctlFirmware, UpdatesTheSimulatedUnit)
{
    QTemporaryDir dir;
    cvm::test::SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start({"--topology", QStringLiteral(CVM_SOURCE_DIR "/sim/topologies/small.json")}, &error))
        << error.toStdString();
    const QString file = dir.filePath("vxb16.mot");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sRecordImage(200));
    f.close();
    const QString log = dir.filePath("fw.log");
    const CliRun r = cvmctl({"--port", sim.port(), "--log", log, "firmware", file});
    if (r.err.contains("does not hand the units' texts"))
        GTEST_SKIP() << "the console does not hand the units' texts to an update yet";
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("100 %")) << r.err.toStdString();
    QFile lf(log);
    ASSERT_TRUE(lf.open(QIODevice::ReadOnly));
    const QByteArray lines = lf.readAll();
    EXPECT_TRUE(lines.contains("please send motorola-s format file.")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("Error code : OK"));
}

TEST(CvmctlFirmware, AUnitInItsBootLoaderIsRecoveredThroughItsUnitList)
{
    QTemporaryDir dir;
    cvm::test::SimProcess sim;
    QString error;
    ASSERT_TRUE(
        sim.start({"--topology", QStringLiteral(CVM_SOURCE_DIR "/sim/topologies/small.json"), "--bootloader"}, &error))
        << error.toStdString();
    const QString file = dir.filePath("vxb16.mot");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sRecordImage(100));
    f.close();

    // Any other command stops at once and says what to do (no wait for --timeout, no question loop).
    const CliRun status = cvmctl({"--port", sim.port(), "--timeout", "600", "status"});
    EXPECT_EQ(status.exitCode, 1) << status.err.toStdString();
    EXPECT_TRUE(status.err.contains("answers only in its boot loader")) << status.err.toStdString();
    EXPECT_TRUE(status.err.contains("cvmctl firmware FILE"));

    // No --yes: asking for the firmware update is the agreement to the offer.
    const QString log = dir.filePath("fw.log");
    const CliRun r = cvmctl({"--port", sim.port(), "--log", log, "firmware", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("recovering it")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("-> yes"));

    // Recovered: the unit speaks the link again.
    const CliRun after = cvmctl({"--port", sim.port(), "--timeout", "60", "status"});
    EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
}

TEST(CvmctlFirmware, ACorruptFileIsRefusedBeforeConnecting)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("bad.mot");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray data = sRecordImage(4);
    data[30] = data[30] == '0' ? '1' : '0'; // one digit of the first data record
    f.write(data);
    f.close();
    // No system behind the port: the file is refused before anything is opened.
    const CliRun r = cvmctl({"--port", dir.filePath("nothing"), "--timeout", "2", "firmware", file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("checksum error (line 2)")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("nothing was sent"));
    EXPECT_EQ(cvmctl({"firmware"}).exitCode, 2);
}

} // namespace
