// cvm-sim: a simulated Corvane system served on a pseudo-terminal (or over TCP).

#include "sim/pty_server.h"
#include "sim/sim_options.h"
#include "sim/sim_system.h"
#include "sim/topology.h"
#include "sim/topology_from_config.h"

#include <QCoreApplication>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

// Set just before serve() and cleared right after it. Atomic because a signal handler reads them
// at any moment.
std::atomic<sim::PtyServer*> g_server{nullptr};
std::atomic<sim::TcpServer*> g_tcpServer{nullptr};

// Must stay limited to what a signal handler may do: it loads two pointers and passes the request
// on. For the pseudo-terminal that is one write() to a non-blocking pipe.
extern "C" void onStopSignal(int)
{
    if (sim::PtyServer* s = g_server.load())
        s->requestStop();
    if (sim::TcpServer* s = g_tcpServer.load())
        s->requestStop();
}

// SA_RESTART is not set, so a signal can end a system call with EINTR; PtyServer's loop retries
// and then finds the stop byte in its pipe.
void catchStopSignals()
{
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

void printLine(std::FILE* f, const QString& line)
{
    const QByteArray b = line.toLocal8Bit();
    std::fprintf(f, "%s\n", b.constData());
    // Flushed line by line: stdout into a pipe or file is block-buffered, and a script waiting for
    // "ready" would not see it in time.
    std::fflush(f);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cvm-sim"));

    const sim::SimCommandLine cl = sim::parseSimCommandLine(QCoreApplication::arguments());
    if (cl.outcome == sim::SimCommandLine::Help) {
        std::fputs(cl.text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (cl.outcome == sim::SimCommandLine::Error) {
        printLine(stderr, QStringLiteral("cvm-sim: ") + cl.text);
        printLine(stderr, QStringLiteral("Try 'cvm-sim --help'."));
        return cl.exitCode();
    }
    const sim::SimOptions& o = cl.options;

    sim::SimTopology topology;
    if (o.topologyPath.isEmpty()) {
        topology = sim::demoTopology();
    } else {
        QString error;
        // A saved configuration file (.csv) serves as well as a JSON topology.
        auto loaded = o.topologyPath.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)
                          ? sim::loadTopologyConfig(o.topologyPath, &error)
                          : sim::loadTopologyJson(o.topologyPath, &error);
        if (!loaded) {
            printLine(stderr, QStringLiteral("cvm-sim: ") + error);
            return 1;
        }
        topology = std::move(*loaded);
    }

    // One seed for the whole run: the same `seed=` repeats the faults and the meters' movements alike.
    sim::SimSystem system(std::move(topology), uint32_t(o.pty.link.faults.seed));
    if (o.bootloader)
        system.enterBootLoader();
    // The aimed fault goes to the system, not to the line's FaultInjector, which handles only the
    // four random faults: the unit itself must leave the request undone.
    system.setAimedFault(o.pty.link.faults.aimed);
    if (o.listen) {
        sim::TcpServer server(system, o.tcp);
        server.setEventSink([](const QString& line) { printLine(stdout, line); });
        QString error;
        if (!server.open(&error)) {
            printLine(stderr, QStringLiteral("cvm-sim: ") + error);
            return 1;
        }
        if (o.tcp.link.faults.any())
            printLine(stderr, QStringLiteral("cvm-sim: faults ") + o.tcp.link.faults.toString());
        g_tcpServer.store(&server);
        catchStopSignals();
        const int rc = server.serve(&error);
        // Cleared while the server still exists, so that a later signal finds null instead of a
        // dangling pointer.
        g_tcpServer.store(nullptr);
        if (rc != 0)
            printLine(stderr, QStringLiteral("cvm-sim: ") + error);
        return rc;
    }
    // Declared after `system` and therefore destroyed first; its destructor still calls the
    // responder to take the answer sink away.
    sim::PtyServer server(system, o.pty);
    // Events go to stdout and diagnostics to stderr, so a script can read the device name without
    // filtering.
    server.setEventSink([](const QString& line) { printLine(stdout, line); });
    QString error;
    if (!server.open(&error)) {
        printLine(stderr, QStringLiteral("cvm-sim: ") + error);
        return 1;
    }
    if (o.pty.link.faults.any())
        printLine(stderr, QStringLiteral("cvm-sim: faults ") + o.pty.link.faults.toString());

    // Stored before the handlers are installed. The other way round, a signal caught in between
    // would find no server and be swallowed.
    g_server.store(&server);
    catchStopSignals();
    const int rc = server.serve(&error);
    g_server.store(nullptr);
    if (rc != 0)
        printLine(stderr, QStringLiteral("cvm-sim: ") + error);
    return rc;
}
