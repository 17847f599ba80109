// Steady polling: the CPU time of `cvmctl monitor` divided by its wall time, and its peak resident memory,
// against cvm-sim's demo system on a pseudo-terminal. Nothing may busy-wait: waits wake when the answer is
// complete. Targets: at most 1 % of one core, under 60 MB.
// Run: build-bench/bench_polling_cpu [SECONDS] (default 60).

#include "support/sim_process.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    cvm::test::SimProcess sim;
    QString error;
    if (!sim.start({"--demo"}, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString link = sim.port();
    const QByteArray prog = QByteArrayLiteral(CVM_BINARY_DIR "/cvmctl");
    const QByteArray port = link.toLocal8Bit();
    const QByteArray secs = QByteArray::number(seconds);
    timeval start{};
    gettimeofday(&start, nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        execl(prog.constData(), "cvmctl", "--port", port.constData(), "monitor", "--seconds", secs.constData(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    timeval end{};
    gettimeofday(&end, nullptr);
    sim.stop();
    const double wall = (end.tv_sec - start.tv_sec) + (end.tv_usec - start.tv_usec) / 1e6;
    const double cpu = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
    std::printf("cvmctl monitor for %d s: cpu %.3f s over %.1f s wall = %.2f %% of one core (target <= 1 %%); "
                "peak resident %.1f MB (target < 60 MB); exit %d\n",
                seconds, cpu, wall, 100.0 * cpu / wall, ru.ru_maxrss / 1024.0, WEXITSTATUS(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
