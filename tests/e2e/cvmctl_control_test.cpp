// cvmctl changing a system: routing and parameters sent to cvm-sim on a pseudo-terminal, each change seen
// by the next, separate run (the simulated units keep what they were sent, as real ones do).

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

// Fixture that gives each test a simulator of its own, so changes made by one test do not reach
// the next. State is checked by reading it back through new cvmctl runs, not from anything kept in
// the test.
class CvmctlControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is checked first because a derived simArgs() may write its topology into it.
        ASSERT_TRUE(dir_.isValid());
        QString error;
        ASSERT_TRUE(sim_.start(simArgs(), &error)) << error.toStdString();
        cli_.port = sim_.port();
        cli_.timeoutMs = 90000;
    }

    // Called from SetUp(), after construction, so an override in a derived fixture takes effect.
    virtual QStringList simArgs() { return {"--demo"}; }

    // The automatic backups go to a folder of this test, never to the user's.
    CliRun cvmctl(const QStringList& args, bool control = false)
    {
        // Without control the run goes through onPort(), which the refusal test uses to send a
        // change outside control mode.
        return control ? cli_.control(args) : cli_.onPort(args);
    }

    // The routing entry with that number, or an empty object.
    QJsonObject routingEntry(int number)
    {
        const CliRun r = cvmctl({"routing", "--json"});
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        for (const QJsonValue& v : QJsonDocument::fromJson(r.out).object()["routing"].toArray())
            if (v["number"].toInt() == number)
                return v.toObject();
        return {};
    }

    QJsonObject channel(const QString& addr)
    {
        const CliRun r = cvmctl({"get", addr, "--json"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out).object();
    }

    // Must stay before cli_, which is initialised from dir_.path().
    QTemporaryDir dir_;
    cvm::test::SimProcess sim_;
    cvm::test::CvmctlRig cli_{dir_.path()};
};

TEST_F(CvmctlControl, RouteAndUnrouteAreReadBackByTheNextRun)
{
    // Number 200 has to be unused at the start, or the entry read below would not prove that route
    // made it.
    ASSERT_TRUE(routingEntry(200).isEmpty());
    CliRun r = cvmctl({"route", "200", "--from", "1.B.1", "--to", "1.C.1"}, true);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject e = routingEntry(200);
    EXPECT_EQ(e["source"].toString(), "1.B.1");
    EXPECT_EQ(e["destinations"].toArray(), QJsonArray{"1.C.1"});

    r = cvmctl({"unroute", "200"}, true);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(routingEntry(200).isEmpty());
}

TEST_F(CvmctlControl, TakingANumberFromAnotherSourceNeedsForceAndDryRunSendsNothing)
{
    // Number 5 is carried by 1.B.1 in the demo system.
    ASSERT_EQ(routingEntry(5)["source"].toString(), "1.B.1");
    CliRun r = cvmctl({"route", "5", "--from", "1.B.6"}, true);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("already has the source 1.B.1")) << r.err.toStdString();
    EXPECT_EQ(routingEntry(5)["source"].toString(), "1.B.1");

    // Moving number 5 touches three places: 1.B.1 loses it, 1.B.6 gives up 10 for it, and 1.C.5
    // stops hearing 34 and hears 5. The dry run lists all three and exits with 0.
    r = cvmctl({"route", "5", "--from", "1.B.6", "--to", "1.C.5", "--force", "--dry-run"}, true);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("1.B.1 (source): 5 -> none")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("1.B.6 (source): 10 -> 5")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("1.C.5 (output): 34 -> 5")) << r.out.toStdString();
    // Still the old source, so the lines printed above were a preview.
    EXPECT_EQ(routingEntry(5)["source"].toString(), "1.B.1");

    r = cvmctl({"route", "5", "--from", "1.B.6", "--force"}, true);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Changed:")) << r.out.toStdString();
    EXPECT_EQ(routingEntry(5)["source"].toString(), "1.B.6");

    // GPI number 1 is carried by the GPI input 1.I.1.
    r = cvmctl({"gpi", "1", "--from", "1.I.3"}, true);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("GPI number 1 already has the source 1.I.1")) << r.err.toStdString();
    r = cvmctl({"gpi", "1", "--from", "1.I.3", "--force"}, true);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("1.I.1 (source): 1 -> none")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("1.I.3 (source): 3 -> 1")) << r.out.toStdString();
}

// Commands that change the whole system need --yes and save the live system as a backup first.
TEST_F(CvmctlControl, WholeSystemChangesNeedYesAndTakeABackupFirst)
{
    // Route 200 is the marker for this test: it must survive the refused commands, appear in the
    // backup and be gone after the clear.
    ASSERT_EQ(cvmctl({"route", "200", "--from", "1.B.1", "--to", "1.C.1"}, true).exitCode, 0);
    for (const char* cmd : {"clear-routing", "init-params", "init-names"}) {
        const CliRun refused = cvmctl({QString::fromLatin1(cmd)}, true);
        EXPECT_EQ(refused.exitCode, 2) << cmd;
        EXPECT_TRUE(refused.err.contains("--yes")) << cmd << refused.err.toStdString();
    }
    EXPECT_FALSE(routingEntry(200).isEmpty()); // nothing was cleared
    const CliRun r = cvmctl({"clear-routing", "--yes"}, true);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Cuts the path out of the output: the 7 skips the length of "backup ", and the text up to the
    // next line break is the file name. For "backup /tmp/a.csv" the result is /tmp/a.csv.
    const QByteArray line = r.out.mid(r.out.indexOf("backup ") + 7).split('\n').value(0);
    ASSERT_FALSE(line.isEmpty()) << r.out.toStdString();
    QFile backup(QString::fromUtf8(line));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly)) << line.toStdString();
    // The source 1.B.1 is written in the file as unit 1, slot b in lower case, channel 1, after
    // the number 200.
    EXPECT_TRUE(backup.readAll().contains("\r\n,200,1,b,1,")); // the routing as it was before the clear
    EXPECT_TRUE(routingEntry(200).isEmpty());
}

TEST_F(CvmctlControl, ClearingOnlyGroupsAndClearingIntercomRouting)
{
    // Returns two counts from one run: entries with a group number above 0, and entries that have
    // a source. The first must fall to 0 while the second stays the same.
    auto groupsInUse = [&] {
        const CliRun r = cvmctl({"routing", "--json"});
        int n = 0, routed = 0;
        for (const QJsonValue& v : QJsonDocument::fromJson(r.out).object()["routing"].toArray()) {
            n += v["group"].toInt() > 0 ? 1 : 0;
            routed += v["source"].isString() ? 1 : 0;
        }
        return std::pair{n, routed};
    };
    const auto before = groupsInUse();
    ASSERT_GT(before.first, 0) << "the demo system has inputs in groups";
    // --groups-only together with --gpi is expected to be refused as a whole, so the counts in
    // before still serve for the run that follows.
    CliRun r = cvmctl({"clear-routing", "--groups-only", "--gpi", "--yes"}, true);
    EXPECT_EQ(r.exitCode, 2) << "group numbers alone exclude the other options";
    r = cvmctl({"clear-routing", "--groups-only", "--yes"}, true);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const auto after = groupsInUse();
    EXPECT_EQ(after.first, 0);
    EXPECT_EQ(after.second, before.second) << "the routing stays";

    // cpgain/1 in the command counts from 1 and is element 0 of the printed array. The start value
    // is read rather than written here, and the ASSERT_NE shows that the set changed it, so the
    // final comparison cannot pass by itself.
    const QString initial = channel("1.G.1")["cpgain"].toArray()[0].toString();
    ASSERT_EQ(cvmctl({"set", "1.G.1", "cpgain/1", "-20"}, true).exitCode, 0);
    ASSERT_NE(channel("1.G.1")["cpgain"].toArray()[0].toString(), initial);
    r = cvmctl({"clear-routing", "--intercom", "--yes"}, true);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(channel("1.G.1")["cpgain"].toArray()[0].toString(), initial) << "cross-points start again";
}

TEST_F(CvmctlControl, ParameterChangesAndRefusals)
{
    // Reads the present state and sets the opposite, so the test holds whichever way the demo
    // system starts.
    const bool phantom = channel("1.A.2")["phantom"].toBool();
    CliRun r = cvmctl({"set", "1.A.2", "phantom", phantom ? "off" : "on"}, true);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(channel("1.A.2")["phantom"].toBool(), !phantom);

    // A value out of range is refused with its message and nothing changes.
    const int gain = channel("1.A.2")["gain"].toInt();
    r = cvmctl({"set", "1.A.2", "gain", "999"}, true);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("gain")) << r.err.toStdString();
    EXPECT_EQ(channel("1.A.2")["gain"].toInt(), gain);
}

TEST_F(CvmctlControl, ChangesNeedControlModeAndAnAddressThatExists)
{
    // The same kind of command as in the tests above, but without control mode: it must stop with
    // 2 and name the missing option.
    CliRun r = cvmctl({"route", "201", "--from", "1.B.1", "--to", "1.C.2"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("--mode control")) << r.err.toStdString();
    r = cvmctl({"route", "201", "--from", "9.A.1", "--to", "1.C.1"}, true);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("no unit 9")) << r.err.toStdString();
    // Only a failure is required for an unknown parameter; neither the exit code nor the text is
    // fixed here.
    r = cvmctl({"set", "1.A.2", "loudness", "3"}, true);
    EXPECT_NE(r.exitCode, 0);
}

// One unit at 96 kHz: a MIC IN in slot A, a MADI in slot B whose first output (channel 65) hears number 1.
class CvmctlMadi96 : public CvmctlControl {
protected:
    // Slot B has 128 channels, of which index 64 is channel 65. It carries number 1, the same as
    // the first mic channel in slot A, so the output hears 1.A.1.
    QStringList simArgs() override
    {
        QJsonArray madiRouting;
        for (int c = 0; c < 128; ++c)
            madiRouting.append(c == 64 ? 1 : 0);
        const QJsonObject topo{
            {"system", QJsonObject{{"rate", 96}}},
            {"units",
             QJsonArray{QJsonObject{
                 {"id", 0},
                 {"type", "VXB-64"},
                 {"name", "Stage"},
                 {"slots",
                  QJsonArray{
                      QJsonObject{
                          {"slot", 0}, {"type", "MIC IN"}, {"channels", 4}, {"routing", QJsonArray{1, 0, 0, 0}}},
                      QJsonObject{{"slot", 1}, {"type", "MADI"}, {"channels", 128}, {"routing", madiRouting}}}}}}}};
        const QString path = dir_.filePath("madi96.json");
        // f closes on return, so the file is complete before SetUp() starts the simulator with it.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(topo).toJson());
        return {"--topology", path};
    }
};

TEST_F(CvmctlMadi96, AMadiOutputHasTheSameAddressInRoutingGetAndSet)
{
    const QJsonArray to = routingEntry(1)["destinations"].toArray();
    ASSERT_EQ(to.size(), 1);
    EXPECT_EQ(to[0].toString(), "1.B.65");
    // get and set reach the output at that address; 1.B.33 does not exist at 96 kHz.
    const QJsonObject heard = channel("1.B.65")["source"].toObject();
    EXPECT_EQ(heard["address"].toString(), "1.A.1") << "the output shows the mic it hears";
    const CliRun missing = cvmctl({"get", "1.B.33"});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_TRUE(missing.err.contains("not a channel")) << missing.err.toStdString();
    // Setting gain on an output acts on the source it hears: 40 sent to 1.B.65 is read back at
    // 1.A.1.
    const CliRun r = cvmctl({"set", "1.B.65", "gain", "40"}, true);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(channel("1.A.1")["gain"].toInt(), 40);
}

} // namespace
