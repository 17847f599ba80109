// How long the console takes from start to steady polling of the demo system when the line loses
// answers: cvm-sim --pace --faults drop=P for P = 0.02 and 0.05, five seeds each; the median is the figure.
// Targets: within 30 s at drop=0.02, within 90 s at drop=0.05.
// Run: ./run bench (or build-bench/bench_lossy_read [SEEDS]).

#include "link/link_engine.h"
#include "support/console_rig.h"
#include "support/quiet_ui_port.h"
#include "support/sim_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using cvm::test::QuietUiPort;

// Seconds from the console's first tick to steady polling; negative when it never got there.
double timeToSteady(double drop, int seed, int limitS, cvm::LinkStats& stats)
{
    cvm::test::SimProcess sim;
    if (!sim.start({"--demo", "--pace", "--faults", QStringLiteral("drop=%1,seed=%2").arg(drop).arg(seed)}))
        return -1;
    QuietUiPort ui;
    cvm::test::ConsoleOnPort rig(ui, sim.port());
    rig.start();
    cvm::Console& console = rig.console();
    QElapsedTimer t;
    t.start();
    const double s = rig.tickUntilSteady(limitS * 1000, 100) ? t.elapsed() / 1000.0 : -1;
    stats = console.engine().linkStats();
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seeds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    const struct {
        double drop;
        int targetS;
    } runs[] = {{0.02, 30}, {0.05, 90}};
    int rc = 0;
    for (const auto& r : runs) {
        std::vector<double> times;
        QStringList shown;
        for (int seed = 1; seed <= seeds; ++seed) {
            cvm::LinkStats st;
            const double s = timeToSteady(r.drop, seed, 3 * r.targetS, st);
            times.push_back(s < 0 ? 1e9 : s);
            shown << (s < 0 ? QStringLiteral("never") : QString::number(s, 'f', 1));
            std::printf("  drop=%.2f seed %d: %s s; %s\n", r.drop, seed, qPrintable(shown.back()),
                        qPrintable(st.summary()));
            std::fflush(stdout);
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::printf("drop=%.2f: to steady polling in %s s (median %.1f s of %d seeds; target <= %d s)\n", r.drop,
                    qPrintable(shown.join(QStringLiteral(", "))), median, seeds, r.targetS);
        if (median > r.targetS)
            rc = 1;
    }
    return rc;
}
