// The system behind a serial device server: cvmctl and the console reach cvm-sim over TCP, and a dropped
// connection is recovered as an unplugged adapter is.

#include "sim/topology.h"
#include "support/console_rig.h"
#include "support/cvmctl_rig.h"
#include "support/recording_ui_port.h"
#include "support/sim_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Run as a separate process, cvmctl gets nothing but the simulator's port, so the parsed JSON can
// only describe what it read over the connection.
TEST(TcpLink, CvmctlReadsTheSystemOverTcp)
{
    cvm::test::SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.listen({"--demo"}, &error)) << error.toStdString();
    cvm::test::CvmctlRig cli;
    cli.port = sim.port();
    const cvm::test::ProgramRun r = cli.onPort({"status", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject printed = QJsonDocument::fromJson(r.out).object();
    // The expected count is taken from demoTopology() instead of being written out, so a change in
    // the number of demo units needs no edit here.
    EXPECT_EQ(printed["units"].toArray().size(), qsizetype(sim::demoTopology().units.size()));
}

TEST(TcpLink, ADroppedConnectionIsALostDeviceAndTheConsoleComesBack)
{
    cvm::test::SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.listen({"--demo", "--pull-cable-after", "12", "--reconnect-after", "3"}, &error))
        << error.toStdString();

    cvm::test::RecordingUiPort ui;
    cvm::test::ConsoleOnPort rig(ui, sim.port());
    ASSERT_TRUE(rig.start());
    cvm::Console& console = rig.console();

    // The console is not steady while it starts up, so a non-steady tick counts as a loss only
    // once wasSteady is set.
    bool wasSteady = false, lostAfterSteady = false;
    rig.tickUntil(
        [&] {
            if (console.steady())
                wasSteady = true;
            else if (wasSteady)
                lostAfterSteady = true;
            // Stops at the first steady tick after a loss. If tickUntil gives up before that, the
            // checks below tell whether the first read, the loss or the return was missing.
            return lostAfterSteady && console.steady();
        },
        90000, 100);
    EXPECT_TRUE(wasSteady);
    EXPECT_TRUE(lostAfterSteady);
    EXPECT_TRUE(console.steady()) << "state " << int(console.state().sysSts);
}

} // namespace
