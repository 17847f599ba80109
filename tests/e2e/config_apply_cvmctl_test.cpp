// cvmctl apply end to end: cvm-sim's demo system over a pseudo-terminal is saved, changed with cvmctl's
// own commands, compared with the file, and applied again, by section and whole; saving the system
// afterwards gives the same file. A file whose make-up differs is applied only with --yes.

#include "support/cvmctl_rig.h"
#include "support/sim_process.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using CliRun = cvm::test::ProgramRun;

class ApplyCvmctl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(sim.start(QStringList{QStringLiteral("--demo")} + simArgs, &error)) << error.toStdString();
        cli.port = sim.port();
    }
    // Per-user data of the programs stays inside the test's folder.
    CliRun cvmctl(const QStringList& args, bool control = false)
    {
        return control ? cli.control(args) : cli.onPort(args);
    }
    // Saves the connected system; the file without its time-stamp line.
    QByteArray saveSystem(const QString& name)
    {
        const QString path = dir.filePath(name);
        const CliRun r = cvmctl({QStringLiteral("save"), path});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray b = f.readAll();
        return b.mid(b.indexOf("\r\n") + 2);
    }
    void run(const QStringList& args)
    {
        const CliRun r = cvmctl(args, true);
        EXPECT_EQ(r.exitCode, 0) << args.join(QLatin1Char(' ')).toStdString() << ": " << r.err.toStdString();
    }

    QStringList simArgs; // more options of the simulator (its faults)
    QTemporaryDir dir;
    cvm::test::SimProcess sim;
    cvm::test::CvmctlRig cli{dir.path()};
};

TEST_F(ApplyCvmctl, CompareListsTheChangesAndApplyUndoesThemSectionBySection)
{
    const QByteArray original = saveSystem(QStringLiteral("demo.csv"));
    ASSERT_FALSE(original.isEmpty());
    const QString file = dir.filePath(QStringLiteral("demo.csv"));

    run({QStringLiteral("unit-name"), QStringLiteral("1"), QStringLiteral("Changed")});
    run({QStringLiteral("set"), QStringLiteral("1.A.1"), QStringLiteral("gain"), QStringLiteral("30")});
    run({QStringLiteral("set"), QStringLiteral("1.D.1"), QStringLiteral("src"), QStringLiteral("off")});
    run({QStringLiteral("set"), QStringLiteral("2.C.1"), QStringLiteral("power"), QStringLiteral("off")});
    run({QStringLiteral("route"), QStringLiteral("50"), QStringLiteral("--from"), QStringLiteral("1.B.8"),
         QStringLiteral("--to"), QStringLiteral("3.C.8"), QStringLiteral("--force")});
    run({QStringLiteral("unroute"), QStringLiteral("2")});

    // One line per difference: the connected value, then the file's.
    const QList<QByteArray> changes = {
        "Unit 1 name: \"Changed\" -> \"Stage\"",
        "Unit 1 slot A: ch 1 gain code",
        "Unit 1 slot D: switches",
        "Unit 2 slot C: switches",
        "Unit 1 slot B: ch 8 number 50 -> 12",
        "Unit 1 slot A: ch 2 number 0 -> 2",
    };
    CliRun r = cvmctl({QStringLiteral("compare"), file});
    EXPECT_EQ(r.exitCode, 1);
    for (const QByteArray& c : changes)
        EXPECT_TRUE(r.out.contains(c)) << c.toStdString() << "\n" << r.out.toStdString();

    // The head amplifiers alone: the rest stays as changed.
    r = cvmctl({QStringLiteral("apply"), file, QStringLiteral("--sections"), QStringLiteral("MIC")}, true);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = cvmctl({QStringLiteral("compare"), file});
    EXPECT_FALSE(r.out.contains("Unit 1 slot A: ch 1 gain code")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(changes[0])) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Unit 1 slot B: ch 8 number 50 -> 12")) << r.out.toStdString();

    // Everything: the system saves to the very same file again.
    r = cvmctl({QStringLiteral("apply"), file, QStringLiteral("--yes")}, true);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("applied ")) << r.out.toStdString();
    r = cvmctl({QStringLiteral("compare"), file});
    for (const QByteArray& c : changes)
        EXPECT_FALSE(r.out.contains(c)) << c.toStdString();
    EXPECT_EQ(saveSystem(QStringLiteral("again.csv")), original);
}

TEST_F(ApplyCvmctl, AnotherMakeUpIsAppliedOnlyWithYes)
{
    const QByteArray original = saveSystem(QStringLiteral("demo.csv"));
    ASSERT_FALSE(original.isEmpty());
    // The file says unit 3 holds a line output where the unit has an AES3 output, and names unit 1
    // differently.
    QByteArray other = original;
    ASSERT_TRUE(other.contains("\r\n,,f,AES3 OUT,8,"));
    other.replace("\r\n,,f,AES3 OUT,8,", "\r\n,,f,LINE OUT,8,");
    other.replace("\r\n,1,VXB-64,Stage\r\n", "\r\n,1,VXB-64,Other\r\n");
    const QString file = dir.filePath(QStringLiteral("other.csv"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("//,hand-made\r\n" + other);
    }

    CliRun r = cvmctl({QStringLiteral("apply"), file}, true);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("--yes")) << r.err.toStdString();
    EXPECT_EQ(saveSystem(QStringLiteral("unchanged.csv")), original) << "declined: nothing was sent";

    r = cvmctl({QStringLiteral("apply"), file, QStringLiteral("--yes")}, true);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The matching parts were sent (the unit name); the mismatched slot was left alone.
    const QByteArray after = saveSystem(QStringLiteral("after.csv"));
    EXPECT_TRUE(after.contains("\r\n,1,VXB-64,Other\r\n"));
    EXPECT_TRUE(after.contains("\r\n,,f,AES3 OUT,8,"));
}

// The simulator refuses the second execute command it gets: the first is the operator's own routing
// change, the second the apply's, right after it deleted the routings.
class ApplyCvmctlFailingAfterTheDelete : public ApplyCvmctl {
protected:
    void SetUp() override
    {
        simArgs = {QStringLiteral("--faults"), QStringLiteral("fail-cmd=0x17:after=1")};
        ApplyCvmctl::SetUp();
    }
};

TEST_F(ApplyCvmctlFailingAfterTheDelete, TheUnitsKeepTheRoutingTheyHadBeforeTheApply)
{
    const QByteArray original = saveSystem(QStringLiteral("demo.csv"));
    ASSERT_FALSE(original.isEmpty());
    run({QStringLiteral("route"), QStringLiteral("50"), QStringLiteral("--from"), QStringLiteral("1.B.8"),
         QStringLiteral("--to"), QStringLiteral("3.C.8"), QStringLiteral("--force")});
    const QByteArray routed = saveSystem(QStringLiteral("routed.csv"));
    ASSERT_NE(routed, original);

    const CliRun r =
        cvmctl({QStringLiteral("apply"), dir.filePath(QStringLiteral("demo.csv")), QStringLiteral("--yes")}, true);
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("applied")) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("the routing of the system before the load was sent again")) << r.err.toStdString();
    EXPECT_EQ(saveSystem(QStringLiteral("after.csv")), routed) << "neither the file's routing nor none";
}

} // namespace
