// How long the console takes from start to steady polling of the demo system when the line loses
// answers: cvm-sim --pace --faults drop=P for P = 0.02 and 0.05, five seeds each; the median is the figure.
// Targets: within 30 s at drop=0.02, within 90 s at drop=0.05.
// Run: ./run bench (or build-bench/bench_lossy_read [SEEDS]).

#include "app/console.h"
#include "link/link_engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

class QuietUi : public cvm::UiPort {
public:
    void AddStatusComment(const QString&, int, const QString&) override {}
    void ShowErrorDialog(const QString&, const QString&, const QString&) override {}
    cvm::DialogResult ShowWarningDialog(const QString&, cvm::DialogButtons, cvm::DialogIcon, bool) override
    {
        return cvm::DialogResult::No;
    }
};

// Seconds from the console's first tick to steady polling; negative when it never got there.
double timeToSteady(double drop, int seed, int limitS, cvm::LinkStats& stats)
{
    QTemporaryDir dir;
    const QString link = dir.filePath("corvane");
    QProcess sim;
    sim.start(QStringLiteral(CVM_BINARY_DIR "/cvm-sim"),
              {"--demo", "--pace", "--link", link, "--faults", QStringLiteral("drop=%1,seed=%2").arg(drop).arg(seed)});
    QByteArray banner;
    for (int i = 0; i < 100 && !banner.contains("ready"); ++i) {
        sim.waitForReadyRead(100);
        banner += sim.readAllStandardOutput();
    }
    if (!banner.contains("ready"))
        return -1;
    QuietUi ui;
    cvm::ConsoleConfig cfg;
    cfg.extraPorts = {link};
    cfg.systemPorts = false;
    cfg.opticalLog = false;
    cvm::Console console(ui, cfg);
    console.loadTexts(nullptr);
    QElapsedTimer t;
    t.start();
    while (!console.steady() && t.elapsed() < limitS * 1000LL) {
        console.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(console.timerInterval(), 100)));
    }
    const double s = console.steady() ? t.elapsed() / 1000.0 : -1;
    stats = console.engine().linkStats();
    sim.terminate();
    sim.waitForFinished(5000);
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
