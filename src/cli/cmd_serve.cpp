// cvmctl serve --metrics: polls the system as `monitor` does and serves its figures to a monitoring
// system (Prometheus text format at /metrics).

#include "app/console.h"
#include "app/metrics.h"
#include "cli/cli_command.h"
#include "cli/cli_ui_port.h"
#include "cli/metrics_server.h"

namespace cvm::cli {

namespace {

int runServe(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    // Loopback unless another address is asked for: the figures are nobody else's business by default.
    QString addressText = QStringLiteral("127.0.0.1:9105");
    if (const int at = int(args.indexOf(QStringLiteral("--metrics"))); at >= 0) {
        if (at + 1 < args.size() && !args.at(at + 1).startsWith(QLatin1String("--"))) {
            addressText = args.at(at + 1);
            args.remove(at, 2);
        } else {
            args.remove(at);
        }
    }
    if (!args.isEmpty()) {
        ctx.err << "cvmctl serve: unexpected argument " << args.front() << "\n";
        return kExitUsage;
    }
    QHostAddress address;
    quint16 port = 0;
    QString why;
    if (!parseMetricsAddress(addressText, &address, &port, &why)) {
        ctx.err << "cvmctl serve: --metrics: " << why << "\n";
        return kExitUsage;
    }

    Console* console = nullptr; // null until the console exists: cvm_up 0 meanwhile
    MetricsServer server([&] { return console ? metricsText(readMetrics(*console)) : metricsText({}); });
    const quint16 bound = server.listen(address, port, &why);
    if (bound == 0) {
        ctx.err << "cvmctl serve: " << why << "\n";
        return kExitFailure;
    }
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(address.toString())
                             : address.toString();
    ctx.out << "metrics on http://" << host << ":" << bound << "/metrics\n";
    ctx.out.flush();

    // A monitoring daemon waits for its system however long it takes to appear.
    while (!(console = ctx.connect())) {
        if (ctx.interrupted() || ctx.ui.refusedQuestion() || (ctx.hopeless && ctx.hopeless()))
            return kExitFailure;
    }
    Watch watch = console->watch();
    watch.optics = true; // read as the optics page does while it is shown
    console->setWatch(watch);
    while (ctx.run(3600 * 1000)) {
    }
    return kExitOk;
}

const CommandRegistration reg({
    QStringLiteral("serve"),
    QStringLiteral("serve [--metrics [HOST:PORT]]"),
    QStringLiteral("Reads the system, keeps polling it as `monitor` does, and serves its figures to monitoring\n"
                   "systems in the Prometheus text format at http://HOST:PORT/metrics (names in docs/metrics.md)\n"
                   "until Ctrl+C. Only GET /metrics is answered; anything else gets 404.\n"
                   "  --metrics HOST:PORT   where to listen (default 127.0.0.1:9105, loopback only; another\n"
                   "                        address only when given; PORT 0 picks a free port)"),
    false,
    runServe,
});

} // namespace

} // namespace cvm::cli
