// The console against a faulty wire: dropped answers, bad checksums, echoed requests and one pulled and
// reconnected cable. It must come back to steady polling after every fault, never hang in a transaction
// and never crash.

#include "support/console_rig.h"
#include "support/recording_ui_port.h"
#include "support/sim_process.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(Soak, FaultyWireAndPulledCableAlwaysReturnToSteadyPolling)
{
    cvm::test::SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start({"--demo", "--faults", "drop=0.002,badsum=0.02,echo=0.01,seed=3", "--pull-cable-after", "40",
                           "--reconnect-after", "46"},
                          &error))
        << error.toStdString();

    cvm::test::RecordingUiPort ui;
    cvm::test::ConsoleOnPort rig(ui, sim.port());
    ASSERT_TRUE(rig.start());
    cvm::Console& console = rig.console();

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
    sim.stop();

    // A transaction never hangs: the longest tick is bounded by the retries of one command (3 attempts with
    // 1 s pauses and 2 s waits), with room for a slow machine.
    EXPECT_LT(longestTickMs, 20000);
    // The cable pull took the console out of steady polling and it came back afterwards.
    EXPECT_TRUE(lostAfterSteady);
    EXPECT_GE(steadySpells, 2);
    EXPECT_TRUE(console.steady()) << "state " << int(console.state().sysSts);
}

} // namespace
