// Configuration files end to end: cvmctl saves cvm-sim's system over a pseudo-terminal, compares it with
// the file, and reads files OFF-LINE (show, convert), refusing a file with an error by its line.

#include "sim/topology.h"
#include "support/cvmctl_rig.h"
#include "support/sim_process.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using CliRun = cvm::test::ProgramRun;

// Fixture for the configuration file tests. The simulator does not run by default: a test that
// needs a live system calls startSim() first and then passes link after --port, while show and
// convert work from a path alone.
class ConfigE2e : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void startSim()
    {
        QString error;
        ASSERT_TRUE(sim.start(
            {QStringLiteral("--topology"), QStringLiteral(CVM_SOURCE_DIR "/sim/topologies/small.json")}, &error))
            << error.toStdString();
        link = sim.port();
    }
    // Per-user data of the programs stays inside the test's folder.
    CliRun cvmctl(const QStringList& args) { return cli.run(args); }
    // A file that cannot be opened reads as empty, so a caller needs a check for expected content
    // to tell it from a real file.
    QByteArray read(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString& p, const QByteArray& b)
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }

    // Declared before cli, whose initialiser uses dir.path(): members are built in this order.
    // They are destroyed in reverse, so the folder outlives the simulator and the rig.
    QTemporaryDir dir;
    cvm::test::SimProcess sim;
    cvm::test::CvmctlRig cli{dir.path()};
    QString link;
};

TEST_F(ConfigE2e, SaveCompareAndReadBackOffLine)
{
    startSim();
    const QString file = dir.filePath(QStringLiteral("show.csv"));
    CliRun r = cvmctl({QStringLiteral("--port"), link, QStringLiteral("save"), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray saved = read(file);
    ASSERT_TRUE(saved.startsWith("\xEF\xBB\xBF//,Saved: "));
    EXPECT_TRUE(saved.contains("\r\nVER,4\r\nCFG\r\n"));

    r = cvmctl({QStringLiteral("--port"), link, QStringLiteral("compare"), file});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(r.out, QByteArray("no differences\n"));

    // The file changed by hand: another unit name.
    QByteArray changed = saved;
    // Finds the name cell in the row of unit 1. In \r\n,1,VXB-16,Name the match starts at the \r,
    // at + 3 is the digit, the inner indexOf gives the comma after it and the outer one the comma
    // after the type. The name then runs from nameAt + 1 to the end of the row.
    const qsizetype at = changed.indexOf("\r\n,1,VXB-");
    ASSERT_GE(at, 0);
    const qsizetype nameAt = changed.indexOf(',', changed.indexOf(',', at + 3) + 1);
    const qsizetype end = changed.indexOf("\r\n", nameAt);
    changed.replace(nameAt + 1, end - nameAt - 1, "Renamed");
    const QString other = dir.filePath(QStringLiteral("changed.csv"));
    write(other, changed);
    r = cvmctl({QStringLiteral("--port"), link, QStringLiteral("compare"), other});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains("Unit 1 name:")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("-> \"Renamed\"")) << r.out.toStdString();

    // OFF-LINE: the same system as status shows it.
    const CliRun live = cvmctl({QStringLiteral("--port"), link, QStringLiteral("status"), QStringLiteral("--json")});
    const CliRun shown = cvmctl({QStringLiteral("show"), file, QStringLiteral("--json")});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    const QJsonArray liveUnits = QJsonDocument::fromJson(live.out).object()[QStringLiteral("units")].toArray();
    const QJsonArray fileUnits = QJsonDocument::fromJson(shown.out).object()[QStringLiteral("units")].toArray();
    ASSERT_EQ(fileUnits.size(), liveUnits.size());
    // Units are paired by position, so this also requires show and status to list them in the same
    // order.
    for (qsizetype i = 0; i < fileUnits.size(); ++i) {
        const QJsonObject a = fileUnits[i].toObject(), b = liveUnits[i].toObject();
        EXPECT_EQ(a[QStringLiteral("unit")], b[QStringLiteral("unit")]);
        EXPECT_EQ(a[QStringLiteral("name")], b[QStringLiteral("name")]);
        EXPECT_EQ(a[QStringLiteral("slots")], b[QStringLiteral("slots")]);
    }

    // Converting to version 3 and back keeps what version 3 holds.
    const QString v3 = dir.filePath(QStringLiteral("v3.csv"));
    r = cvmctl({QStringLiteral("convert"), file, v3, QStringLiteral("--format"), QStringLiteral("3")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Guards the check below as well: an unwritten file would read as empty and hold no GPN row
    // either.
    EXPECT_TRUE(read(v3).contains("\r\nVER,3\r\n"));
    EXPECT_FALSE(read(v3).contains("\r\nGPN\r\n"));
}

TEST_F(ConfigE2e, AFileWithAnErrorIsRefusedWithItsLine)
{
    const QString file = dir.filePath(QStringLiteral("bad.csv"));
    write(file, "VER,4\r\nCFG\r\n,1,VXB-16,U\r\n,,a,MIC IN,300\r\nCFG\r\n");
    const CliRun r = cvmctl({QStringLiteral("show"), file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("line 4")) << r.err.toStdString();
    // No part of the system may be printed before the error is found; the message goes to the
    // error output alone.
    EXPECT_TRUE(r.out.isEmpty());
}

} // namespace

#include "sim/topology_from_config.h"

namespace {

TEST(TopologyFromConfig, TheSimulatorTakesAConfigurationFile)
{
    QString why;
    const auto t =
        sim::loadTopologyConfig(QStringLiteral(CVM_SOURCE_DIR "/tests/config_file/fixtures/config_v4.csv"), &why);
    ASSERT_TRUE(t) << why.toStdString();
    // The sizes are asserted because the lines below index into the vectors.
    ASSERT_EQ(t->units.size(), 2u);
    const sim::SimUnit& u1 = t->units[0];
    EXPECT_EQ(u1.type, QStringLiteral("VXB-16"));
    EXPECT_EQ(u1.name, QStringLiteral("Stage"));
    EXPECT_EQ(u1.slots[0].type, sim::mod::MicIn);
    EXPECT_EQ(u1.slots[0].mic[0].gain, 124);
    EXPECT_TRUE(u1.slots[0].mic[0].phantom);
    ASSERT_EQ(u1.boxes.size(), 2u);
    EXPECT_EQ(u1.boxes[0].slot, 3);
    EXPECT_EQ(u1.boxes[1].position, 1);
    EXPECT_EQ(t->units[1].slots[4].type, sim::mod::Madi);

    // A missing file gives an empty result, not an exception.
    EXPECT_FALSE(sim::loadTopologyConfig(QStringLiteral("/nonexistent.csv"), &why));
}

} // namespace
