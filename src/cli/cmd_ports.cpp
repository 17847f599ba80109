// cvmctl ports: the serial ports found, and which of them a unit answers on.

#include "app/console.h"
#include "cli/cli_command.h"
#include "link/link_engine.h"
#include "link/port_manager.h"
#include "link/serial_port.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace cvm::cli {

namespace {

// What a port answers to the probe: "unit" (the binary protocol), "boot loader" (the unit refuses it:
// its firmware must be updated), "no answer", "not a unit" or "cannot open".
QString probe(Console& c, const QString& name)
{
    // The probe uses the engine's own port object, because SendDbgCmd below goes through that
    // engine. Closing it first drops whatever it still had open, so open(name) starts from a
    // closed port.
    SerialPort& port = c.engine().serialPort();
    port.close();
    const PortResult opened = port.open(name);
    if (!opened.ok())
        return QStringLiteral("cannot open (%1)").arg(opened.text);
    QString errText;
    // Here 1 means that some reply came in and -12 that none did; any other result ends up as
    // "failed (r)". A result of 1 says nothing yet about who replied, which is why the buffer is
    // examined next.
    const int r = c.engine().SendDbgCmd(QStringLiteral("guion"), errText);
    QString verdict;
    const ResponseBuffer& b = c.engine().rcvCmd();
    // The order of the tests matters: the plain r == 1 further down matches both kinds of reply
    // tested first, so it has to stay behind them and catch only what neither recognised.
    if (r == 1 && (b[1] == 0x80 || b[1] == 0x81))
        verdict = QStringLiteral("unit");
    else if (r == 1 &&
             QByteArray(reinterpret_cast<const char*>(b.data()), int(c.engine().rcvLen())).startsWith("command failed"))
        verdict = QStringLiteral("boot loader");
    else if (r == -12)
        verdict = QStringLiteral("no answer");
    else if (r == 1)
        verdict = QStringLiteral("not a unit");
    else
        verdict = QStringLiteral("failed (%1)").arg(r);
    // Each path after a successful open passes through here, so the next probe in runPorts does
    // not find this port still held.
    port.close();
    return verdict;
}

int runPorts(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    const bool json = takeFlag(args, QStringLiteral("--json"));
    const bool noProbe = takeFlag(args, QStringLiteral("--no-probe"));
    if (!args.isEmpty()) {
        ctx.err << "cvmctl ports: unexpected argument " << args.front() << "\n";
        return kExitUsage;
    }
    Console* c = ctx.offLine();
    if (!c)
        return kExitFailure;
    const QStringList names = c->ports().portList().list();
    QJsonArray list;
    for (const QString& n : names) {
        // With --no-probe the verdict stays empty: the text form then prints the bare port name,
        // while the JSON form keeps the "answer" key with an empty string.
        const QString verdict = noProbe ? QString() : probe(*c, n);
        if (json)
            list.append(QJsonObject{{"port", n}, {"answer", verdict}});
        else
            ctx.out << n << (verdict.isEmpty() ? QString() : QStringLiteral("  ") + verdict) << "\n";
    }
    // The array is written once, after the loop, so that the output is one valid document. With no
    // ports it is an empty array, and the "No serial ports found." line is left to the text form.
    if (json)
        ctx.out << QJsonDocument(list).toJson(QJsonDocument::Indented);
    else if (names.isEmpty())
        ctx.out << "No serial ports found.\n";
    return kExitOk;
}

const CommandRegistration reg({
    QStringLiteral("ports"),
    QStringLiteral("ports [--json] [--no-probe]"),
    QStringLiteral("Lists the serial ports (the system's and the one given with --port) in natural order and asks\n"
                   "each with the port probe whether a unit answers: \"unit\", \"boot loader\" (the unit's\n"
                   "firmware must be updated), \"no answer\", \"not a unit\" or why it could not be opened.\n"
                   "  --json       the JSON form\n"
                   "  --no-probe   only list the ports"),
    false,
    runPorts,
});

} // namespace

} // namespace cvm::cli
