// The console against a faulty wire: dropped answers, bad checksums, echoed requests and one pulled and
// reconnected cable. It must come back to steady polling after every fault, never hang in a transaction
// and never crash.

#include "app/console.h"
#include "support/recording_ui_port.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

const QString kSim = QStringLiteral(CVM_BINARY_DIR "/cvm-sim");

bool waitForBanner(QProcess& p, const char* word, int ms)
{
    QByteArray seen;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        p.waitForReadyRead(50);
        seen += p.readAllStandardOutput();
        if (seen.contains(word))
            return true;
    }
    return false;
}

TEST(Soak, FaultyWireAndPulledCableAlwaysReturnToSteadyPolling)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath("corvane");
    QProcess simProc;
    simProc.start(kSim, {"--demo", "--link", link, "--faults", "drop=0.002,badsum=0.02,echo=0.01,seed=3",
                         "--pull-cable-after", "40", "--reconnect-after", "46"});
    ASSERT_TRUE(simProc.waitForStarted());
    ASSERT_TRUE(waitForBanner(simProc, "ready", 5000));

    cvm::test::RecordingUiPort ui;
    cvm::ConsoleConfig cfg;
    cfg.extraPorts = {link};
    cfg.systemPorts = false;
    cfg.iniMode = 1;
    cfg.opticalLog = false;
    cfg.resourceFolder = QStringLiteral(CVM_BINARY_DIR);
    cvm::Console console(ui, cfg);
    ASSERT_EQ(console.loadTexts(nullptr), 1);

    QElapsedTimer total;
    total.start();
    qint64 longestTickMs = 0;
    qint64 steadySince = -1;
    int steadySpells = 0; // times the console (re)entered steady polling
    bool lostAfterSteady = false;
    // A dropped answer is a time-out, which is not retried: it ends the read under way and the whole system
    // is read again. With a read of a few hundred exchanges the drop rate must stay well below 1 % for a
    // read to get through at all, while bad checksums and echoes are retried inside the exchange. The run
    // ends once the console is back after the reconnect.
    while (total.elapsed() < 150000 && !(lostAfterSteady && console.steady())) {
        QElapsedTimer tick;
        tick.start();
        console.tick();
        longestTickMs = std::max(longestTickMs, tick.elapsed());
        if (console.steady()) {
            if (steadySince < 0) {
                steadySince = total.elapsed();
                ++steadySpells;
            }
        } else if (steadySince >= 0) {
            steadySince = -1;
            lostAfterSteady = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(console.timerInterval(), 100)));
    }
    simProc.terminate();
    simProc.waitForFinished(5000);

    // A transaction never hangs: the longest tick is bounded by the retries of one command (3 attempts with
    // 1 s pauses and 2 s waits), with room for a slow machine.
    EXPECT_LT(longestTickMs, 20000);
    // The cable pull took the console out of steady polling and it came back afterwards.
    EXPECT_TRUE(lostAfterSteady);
    EXPECT_GE(steadySpells, 2);
    EXPECT_TRUE(console.steady()) << "state " << int(console.state().sysSts);
}

} // namespace
