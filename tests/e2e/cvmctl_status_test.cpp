// cvmctl as a user runs it: against the in-process demo system and against cvm-sim on a pseudo-terminal.

#include "sim/topology.h"
#include "support/cvmctl_rig.h"
#include "support/sim_process.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

// Module words of the configuration file, by type code, written out here so that the test does not
// lean on the console's own table.
QString moduleWord(int type)
{
    // The codes are the slot types of sim::SimUnit. A code without a word gives "?", so a new
    // module type used in a topology needs a case here before its slot can be compared.
    switch (type) {
    case 1:
        return "MIC IN";
    case 2:
        return "LINE IN";
    case 3:
        return "LINE OUT";
    case 4:
        return "AES3 IN";
    case 5:
        return "AES3 OUT";
    case 6:
        return "INTCM 2W";
    case 7:
        return "AES3 I/O";
    case 12:
        return "INTCM 2Wd";
    case 13:
        return "INTCM 4W";
    case 22:
        return "COMM.";
    case 23:
        return "MADI";
    case 24:
        return "GPI";
    default:
        return "?";
    }
}

using cvm::test::CvmctlRig;
using cvm::test::ProgramRun;

ProgramRun runCvmctl(const QStringList& args)
{
    // A new rig for each call, with no port set: the arguments go in as written, so a test states
    // --demo or --port itself, or leaves both out.
    return CvmctlRig().run(args);
}

// The printed system equals the topology: units, slot by slot, boxes, clock.
void expectMatches(const QJsonObject& printed, const sim::SimTopology& topo)
{
    const QJsonArray units = printed["units"].toArray();
    // The count is asserted before the loop, since the index of a printed unit is also used on
    // byId. ASSERT leaves this helper only, not the calling test.
    ASSERT_EQ(units.size(), qsizetype(topo.units.size()));
    // The printed units are expected in order of ID, whatever their order in the topology, so
    // pointers into topo are sorted instead of copying the units. They stay valid because topo
    // outlives the call.
    std::vector<const sim::SimUnit*> byId;
    for (const auto& u : topo.units)
        byId.push_back(&u);
    std::sort(byId.begin(), byId.end(), [](auto a, auto b) { return a->id < b->id; });
    for (qsizetype i = 0; i < units.size(); ++i) {
        const QJsonObject u = units[i].toObject();
        const sim::SimUnit& t = *byId[size_t(i)];
        SCOPED_TRACE(QString("unit %1").arg(t.id + 1).toStdString());
        // IDs count from 0 in the topology and from 1 in the output: ID 0 is printed as unit 1.
        EXPECT_EQ(u["unit"].toInt(), t.id + 1);
        EXPECT_EQ(u["firmware"].toString().section('.', 0, 2),
                  QString("%1.%2.%3").arg(t.firmware.major).arg(t.firmware.middle).arg(t.firmware.minor));
        // Each used slot becomes a text such as "A MIC IN 4", so one list comparison covers
        // letter, type, channel count and order. Index 0 gives the letter A, slots of type 0 are
        // left out, and type 22 is expected with 4 channels whatever the topology says.
        QStringList expectSlots, gotSlots;
        for (size_t s = 0; s < t.slots.size(); ++s)
            if (t.slots[s].type != 0)
                expectSlots << QString("%1 %2 %3")
                                   .arg(QChar('A' + int(s)))
                                   .arg(moduleWord(t.slots[s].type))
                                   .arg(t.slots[s].type == 22 ? 4 : t.slots[s].channels);
        for (const QJsonValue& m : u["modules"].toArray())
            gotSlots << QString("%1 %2 %3").arg(m["slot"].toString(), m["type"].toString()).arg(m["channels"].toInt());
        EXPECT_EQ(gotSlots, expectSlots);
        EXPECT_EQ(u["boxes"].toArray().size(), qsizetype(t.boxes.size()));
    }
    const QJsonObject clock = printed["clock"].toObject();
    // clockMaster counts from 0 like the unit IDs, so master 0 is printed as 1.
    EXPECT_EQ(clock["master"].toInt(), topo.system.clockMaster + 1);
    EXPECT_EQ(clock["rate"].toString(), topo.system.fs == 0 ? "48 kHz" : "96 kHz");
}

TEST(CvmctlStatus, DemoSystemIsPrintedAsItsTopology)
{
    const ProgramRun r = runCvmctl({"--demo", "status", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QJsonParseError pe;
    // fromJson parses the whole output, so stray text around the JSON makes this fail too.
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &pe);
    ASSERT_EQ(pe.error, QJsonParseError::NoError) << r.out.toStdString();
    expectMatches(doc.object(), sim::demoTopology());
}

TEST(CvmctlStatus, SixteenUnitsOverAPseudoTerminal)
{
    const QString topoFile = QStringLiteral(CVM_SOURCE_DIR "/sim/topologies/full16.json");
    QString why;
    const auto topo = sim::loadTopologyJson(topoFile, &why);
    ASSERT_TRUE(topo) << why.toStdString();
    cvm::test::SimProcess sim;
    ASSERT_TRUE(sim.start({"--topology", topoFile}, &why)) << why.toStdString();

    CvmctlRig cvmctl;
    cvmctl.port = sim.port();
    const ProgramRun r = cvmctl.onPort({"status", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    expectMatches(QJsonDocument::fromJson(r.out).object(), *topo);
}

TEST(CvmctlStatus, UsageErrorsExitWithTwo)
{
    struct Case {
        QStringList args;
        const char* says;
    };
    // Each case is wrong in the command line itself, so none needs a system to answer. The text is
    // only a part of the message, looked for in the error output.
    const Case cases[] = {
        {{"bogus"}, "unknown command"},
        {{"--mode", "loud", "status"}, "--mode"},
        {{"--demo", "--port", "/dev/null", "status"}, "exclude"},
        {{"--demo", "status", "--frobnicate"}, "unexpected argument"},
        {{"--demo", "monitor", "--seconds", "x"}, "--seconds"},
        {{}, "Usage"},
        {{"--frobnicate", "status"}, "unknown option --frobnicate"},
        {{"--demo", "--timeout"}, "--timeout needs a value"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = runCvmctl(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
}

TEST(CvmctlStatus, NoSystemBehindThePortIsAFailureWithAMessage)
{
    QTemporaryDir dir;
    // The path lies in a new, empty folder, so no port exists there. The command line is valid,
    // hence 1 and not the 2 of a usage error.
    const ProgramRun r = runCvmctl({"--port", dir.filePath("nothing-here"), "--timeout", "2", "status"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("no system could be read")) << r.err.toStdString();
}

TEST(CvmctlStatus, FirmwareTheConsoleCannotServeEndsAtOnceWithItsOwnMessage)
{
    struct Case {
        const char* firmware;
        const char* message;
    };
    const Case cases[] = {
        {"2.9.0", "older than 3.00"},
        {"3.0.5", "firmware 3.0x cannot be served (unit ID 1)"},
    };
    QFile small(QStringLiteral(CVM_SOURCE_DIR "/sim/topologies/small.json"));
    ASSERT_TRUE(small.open(QIODevice::ReadOnly));
    const QByteArray topology = small.readAll();
    // replace() does nothing when the text is absent, so without this check a changed small.json
    // would let the cases run with its own firmware.
    ASSERT_TRUE(topology.contains("\"3.6.2.1\""));
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        const QString path = dir.filePath(QStringLiteral("fw-%1.json").arg(c.firmware));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Works on a copy because replace() edits in place: the second case must still find
        // 3.6.2.1.
        f.write(QByteArray(topology).replace("\"3.6.2.1\"", QByteArray("\"") + c.firmware + "\""));
        f.close();
        // The time-out is far beyond the test's own limit: only an exit at once passes.
        CvmctlRig cli;
        cli.timeoutMs = 40000;
        const ProgramRun r = cli.run({"--demo", "--topology", path, "--timeout", "600", "status"});
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("no system could be read"));
    }
}

} // namespace

namespace {

TEST(CvmctlMonitor, BoxSwitchStatesAreThoseTheBoxesReport)
{
    // The switch states of the topology, set before the start (nothing else changes them).
    QFile mixed(QStringLiteral(CVM_SOURCE_DIR "/sim/topologies/mixed.json"));
    ASSERT_TRUE(mixed.open(QIODevice::ReadOnly));
    QByteArray topology = mixed.readAll();
    const QByteArray cmt = R"("switches": { "cutFader": 16 })";
    const QByteArray rmt = R"("routing": [40],)";
    ASSERT_TRUE(topology.contains(cmt) && topology.contains(rmt));
    topology.replace(cmt, R"("switches": { "monitor": 5, "talk": 3, "cutFader": 17 })");
    topology.replace(rmt, R"("routing": [40], "switches": { "monitor": 2, "talk": 1 },)");
    QTemporaryDir dir;
    const QString path = dir.filePath("switches.json");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(topology);
    f.close();

    const ProgramRun r = runCvmctl({"--demo", "--topology", path, "monitor", "--seconds", "6", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Keeps the latest report for each pair of unit and box: a later line overwrites an earlier
    // one, so only the final states are compared.
    std::map<std::pair<int, int>, QJsonObject> last;
    // One JSON object to a line. The empty piece after the last line break parses to an empty
    // object, has no kind and is skipped.
    for (const QByteArray& line : r.out.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value("kind") == "switches")
            last[{o.value("unit").toInt(), o.value("box").toInt()}] = o;
    }
    const std::pair<int, int> commentary{1, 0}, remote{2, 0};
    // Checked before the lookups because operator[] on a map inserts an empty object for a missing
    // key, whose values would all read as 0.
    ASSERT_TRUE(last.count(commentary)) << r.out.toStdString();
    EXPECT_EQ(last[commentary].value("talk").toInt(), 3);
    EXPECT_EQ(last[commentary].value("monitor").toInt(), 5);
    EXPECT_EQ(last[commentary].value("cutFader").toInt(), 17);
    ASSERT_TRUE(last.count(remote));
    EXPECT_EQ(last[remote].value("talk").toInt(), 1);
    EXPECT_EQ(last[remote].value("monitor").toInt(), 2);
}

} // namespace
