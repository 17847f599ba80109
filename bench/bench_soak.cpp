// The long soak: the console against cvm-sim's faulty wire for 10 minutes (or SECONDS), with a cable pulled
// and reconnected every few minutes. Prints how often it fell out of steady polling and came back, the
// share of the time it spent in steady polling and the longest tick (no transaction may hang).
// Run: build-bench/bench_soak [SECONDS] [FAULTS]

#include "app/console.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <thread>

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
    const QString faults =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("drop=0.02,badsum=0.02,echo=0.01");
    QTemporaryDir dir;
    const QString link = dir.filePath("corvane");
    int pulls = 0;
    qint64 longestTick = 0, steadyMs = 0;
    int spells = 0;
    QElapsedTimer total;
    total.start();
    // One simulator per cable: pulled after 150 s, reconnected 10 s later, replaced after 170 s.
    while (total.elapsed() < qint64(seconds) * 1000) {
        QProcess sim;
        sim.start(QStringLiteral(CVM_BINARY_DIR "/cvm-sim"),
                  {"--demo", "--link", link, "--faults", faults + QStringLiteral(",seed=%1").arg(pulls + 1),
                   "--pull-cable-after", "150", "--reconnect-after", "160"});
        QByteArray banner;
        for (int i = 0; i < 100 && !banner.contains("ready"); ++i) {
            sim.waitForReadyRead(100);
            banner += sim.readAllStandardOutput();
        }
        QuietUi ui;
        cvm::ConsoleConfig cfg;
        cfg.extraPorts = {link};
        cfg.systemPorts = false;
        cfg.opticalLog = false;
        cvm::Console console(ui, cfg);
        console.loadTexts(nullptr);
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
        sim.terminate();
        sim.waitForFinished(5000);
    }
    std::printf("soak %d s (%s): %d cables, %d times into steady polling, steady %.0f %% of the time, "
                "longest tick %lld ms\n",
                seconds, faults.toLocal8Bit().constData(), pulls, spells, 100.0 * steadyMs / total.elapsed(),
                static_cast<long long>(longestTick));
    return 0;
}
