// The full read of a 16-unit system from cvm-sim over a real pseudo-terminal.
//  paced:   the simulator sends at 38400 baud 8O1 (11 bits a byte); the figure is the time of one full read
//           divided by the wire time of every byte exchanged in it (both directions, from the simulator's
//           log): 1.00 would mean the console adds nothing to the wire. Target: at most 1.15.
//  unpaced: the same read at the speed of the pseudo-terminal: exchanges per second.
// Run: ./run bench (or build-bench/bench_full_read [topology.json]).

#include "monitor/status_reader.h"
#include "support/console_rig.h"
#include "support/quiet_ui_port.h"
#include "support/sim_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

using cvm::test::QuietUiPort;

struct LogCount {
    qint64 exchanges = 0;
    qint64 bytes = 0;       // both directions
    qint64 answerBytes = 0; // the unit's side only
};

// Exchanges and bytes (request + answer) logged from `offset` on.
LogCount countFrom(const QString& path, qint64 offset)
{
    LogCount c;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset))
        return c;
    while (!f.atEnd()) {
        const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
        if (o.isEmpty())
            continue;
        ++c.exchanges;
        const qint64 answer = o.value("answer").toString().size() / 2;
        c.bytes += o.value("request").toString().size() / 2 + answer;
        c.answerBytes += answer;
    }
    return c;
}

struct Result {
    bool ok = false;
    double seconds = 0;
    LogCount count;
};

enum class Pace { None, Answers, Both };

Result measure(const QString& topology, Pace pace)
{
    Result res;
    cvm::test::SimProcess sim;
    const QString log = sim.filePath("exchanges.jsonl");
    QStringList args{"--topology", topology, "--log", log};
    if (pace == Pace::Answers)
        args << "--pace";
    else if (pace == Pace::Both)
        args << "--pace-requests";
    QString error;
    if (!sim.start(args, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return res;
    }
    QuietUiPort ui;
    cvm::test::ConsoleOnPort rig(ui, sim.port());
    rig.start();
    cvm::Console& console = rig.console();
    if (!rig.tickUntilSteady(120000, 100)) {
        std::fprintf(stderr, "the system was not read within 120 s\n");
        return res;
    }
    const qint64 before = QFile(log).size();
    QElapsedTimer t;
    t.start();
    uint8_t flags = 0;
    const int r = console.status().ReadWholeSystem(flags);
    res.seconds = t.nsecsElapsed() / 1e9;
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the log line of the last exchange
    res.count = countFrom(log, before);
    res.ok = r == 1;
    return res;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString topology =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(CVM_SOURCE_DIR "/sim/topologies/full16.json");
    const Result paced = measure(topology, Pace::Answers);
    if (!paced.ok)
        return 1;
    const double wire = paced.count.bytes * 11.0 / 38400.0;
    const double answerWire = paced.count.answerBytes * 11.0 / 38400.0;
    std::printf("full read, paced:   %.3f s for %lld exchanges, %lld bytes; wire time %.3f s; ratio %.3f "
                "(target <= 1.15)\n",
                paced.seconds, static_cast<long long>(paced.count.exchanges), static_cast<long long>(paced.count.bytes),
                wire, paced.seconds / wire);
    // Only the simulator paces its bytes; the console's requests cross the pseudo-terminal at once, so the
    // figure against the paced direction alone shows what the console adds on top of the unit's answers.
    std::printf("                    against the paced answers alone (%lld bytes, %.3f s): ratio %.3f\n",
                static_cast<long long>(paced.count.answerBytes), answerWire, paced.seconds / answerWire);
    // As a real line is: the unit hears a request only after its last byte, so both directions take time.
    const Result both = measure(topology, Pace::Both);
    if (!both.ok)
        return 1;
    const double bothWire = both.count.bytes * 11.0 / 38400.0;
    std::printf("full read, both directions paced: %.3f s for %lld exchanges, %lld bytes; wire time %.3f s; "
                "ratio %.3f (aim <= 1.03)\n",
                both.seconds, static_cast<long long>(both.count.exchanges), static_cast<long long>(both.count.bytes),
                bothWire, both.seconds / bothWire);
    const Result fast = measure(topology, Pace::None);
    if (!fast.ok)
        return 1;
    std::printf("full read, unpaced: %.3f s for %lld exchanges: %.0f exchanges/s\n", fast.seconds,
                static_cast<long long>(fast.count.exchanges), fast.count.exchanges / fast.seconds);
    return 0;
}
