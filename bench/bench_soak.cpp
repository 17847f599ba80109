// The long soak: the console against cvm-sim's faulty wire for 10 minutes (or SECONDS), with a cable pulled
// and reconnected every few minutes. Prints how often it fell out of steady polling and came back, the
// share of the time it spent in steady polling and the longest tick (no transaction may hang).
// Run: build-bench/bench_soak [SECONDS] [FAULTS]

#include "support/console_rig.h"
#include "support/quiet_ui_port.h"
#include "support/sim_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
    const QString faults =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("drop=0.02,badsum=0.02,echo=0.01");
    cvm::test::SimProcess sim; // the same link for every cable
    int pulls = 0;
    qint64 longestTick = 0, steadyMs = 0;
    int spells = 0;
    QElapsedTimer total;
    total.start();
    // One simulator per cable: pulled after 150 s, reconnected 10 s later, replaced after 170 s.
    while (total.elapsed() < qint64(seconds) * 1000) {
        if (!sim.start({"--demo", "--faults", faults + QStringLiteral(",seed=%1").arg(pulls + 1), "--pull-cable-after",
                        "150", "--reconnect-after", "160"}))
            std::fprintf(stderr, "cvm-sim did not get ready\n");
        cvm::test::QuietUiPort ui;
        cvm::test::ConsoleOnPort rig(ui, sim.port());
        rig.start();
        cvm::Console& console = rig.console();
        QElapsedTimer phase;
        phase.start();
        bool wasSteady = false;
        while (phase.elapsed() < 170000 && total.elapsed() < qint64(seconds) * 1000) {
            QElapsedTimer t;
            t.start();
            console.tick();
            longestTick = std::max(longestTick, t.elapsed());
            const int sleep = std::min(console.timerInterval(), 100);
            std::this_thread::sleep_for(std::chrono::milliseconds(sleep));
            if (console.steady()) {
                steadyMs += t.elapsed();
                if (!wasSteady)
                    ++spells;
            }
            wasSteady = console.steady();
        }
        ++pulls;
        sim.stop();
    }
    std::printf("soak %d s (%s): %d cables, %d times into steady polling, steady %.0f %% of the time, "
                "longest tick %lld ms\n",
                seconds, faults.toLocal8Bit().constData(), pulls, spells, 100.0 * steadyMs / total.elapsed(),
                static_cast<long long>(longestTick));
    return 0;
}
