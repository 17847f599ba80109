// The system behind a serial device server: cvmctl and the console reach cvm-sim over TCP, and a dropped
// connection is recovered as an unplugged adapter is.

#include "app/console.h"
#include "sim/topology.h"
#include "support/recording_ui_port.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>

namespace {

const QString kSim = QStringLiteral(CVM_BINARY_DIR "/cvm-sim");
const QString kCvmctl = QStringLiteral(CVM_BINARY_DIR "/cvmctl");

// Starts cvm-sim --listen on a free loopback port; the address it serves, or empty.
QString startListening(QProcess& sim, const QStringList& extra = {})
{
    sim.start(kSim, QStringList{"--demo", "--listen", "127.0.0.1:0"} + extra);
    if (!sim.waitForStarted())
        return {};
    QByteArray seen;
    QElapsedTimer t;
    t.start();
    static const QRegularExpression listen(QStringLiteral("listen 127\\.0\\.0\\.1:(\\d+)\\n"));
    while (t.elapsed() < 10000) {
        sim.waitForReadyRead(50);
        seen += sim.readAllStandardOutput();
        const auto m = listen.match(QString::fromLatin1(seen));
        if (m.hasMatch() && seen.contains("ready"))
            return QStringLiteral("tcp://127.0.0.1:") + m.captured(1);
    }
    return {};
}

TEST(TcpLink, CvmctlReadsTheSystemOverTcp)
{
    QProcess sim;
    const QString address = startListening(sim);
    ASSERT_FALSE(address.isEmpty());
    QProcess ctl;
    ctl.start(kCvmctl, {"--port", address, "status", "--json"});
    ASSERT_TRUE(ctl.waitForFinished(60000));
    ASSERT_EQ(ctl.exitCode(), 0) << ctl.readAllStandardError().toStdString();
    const QJsonObject printed = QJsonDocument::fromJson(ctl.readAllStandardOutput()).object();
    EXPECT_EQ(printed["units"].toArray().size(), qsizetype(sim::demoTopology().units.size()));
    sim.terminate();
    sim.waitForFinished(5000);
}

TEST(TcpLink, ADroppedConnectionIsALostDeviceAndTheConsoleComesBack)
{
    QProcess sim;
    const QString address = startListening(sim, {"--pull-cable-after", "12", "--reconnect-after", "3"});
    ASSERT_FALSE(address.isEmpty());

    cvm::test::RecordingUiPort ui;
    cvm::ConsoleConfig cfg;
    cfg.extraPorts = {address};
    cfg.systemPorts = false;
    cfg.iniMode = 1;
    cfg.opticalLog = false;
    cfg.resourceFolder = QStringLiteral(CVM_BINARY_DIR);
    cvm::Console console(ui, cfg);
    ASSERT_EQ(console.loadTexts(nullptr), 1);

    QElapsedTimer total;
    total.start();
    bool wasSteady = false, lostAfterSteady = false;
    while (total.elapsed() < 90000 && !(lostAfterSteady && console.steady())) {
        console.tick();
        if (console.steady())
            wasSteady = true;
        else if (wasSteady)
            lostAfterSteady = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(console.timerInterval(), 100)));
    }
    sim.terminate();
    sim.waitForFinished(5000);
    EXPECT_TRUE(wasSteady);
    EXPECT_TRUE(lostAfterSteady);
    EXPECT_TRUE(console.steady()) << "state " << int(console.state().sysSts);
}

} // namespace
