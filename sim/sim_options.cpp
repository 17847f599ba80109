/*
 * Turns the simulator's argument list into a checked set of options, or into a text and an exit
 * code for the caller to act on; printing and exiting are left to that caller. Syntax errors come
 * first, then help and version, then the options one after another, and the first bad value ends
 * the parse through fail(). Options that are not given leave the defaults of the option structs in
 * place, where an empty path or a negative time means the feature is off. The TCP settings are
 * filled last because they take over line settings gathered for the pseudo-terminal.
 */
#include "sim/sim_options.h"

#include <QCommandLineParser>
#include <cmath>

#ifndef CVM_VERSION
// Has to be a string literal, since the version text is built by joining it to its neighbours at
// compile time.
#define CVM_VERSION "0"
#endif

namespace sim {

namespace {

// Seconds as a decimal (so that tests can pull the cable after 0.3 s), turned into milliseconds.
bool parseSeconds(const QString& text, int* ms)
{
    bool ok = false;
    const double s = text.toDouble(&ok);
    if (!ok || !std::isfinite(s) || s < 0 || s > 86400.0 * 365)
        return false;
    *ms = int(std::llround(s * 1000.0));
    return true;
}

// Builds a fresh result, so options read before the failure don't reach the caller. With the
// outcome Error, exitCode() gives 2.
SimCommandLine fail(const QString& message)
{
    SimCommandLine r;
    r.outcome = SimCommandLine::Error;
    r.text = message;
    return r;
}

} // namespace

SimCommandLine parseSimCommandLine(const QStringList& args)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "A simulated Corvane system on a pseudo-terminal: it answers the console's protocol like a real chain "
        "of units, with optional faults and a paced line. It prints \"device NAME\", \"link PATH\" and "
        "\"ready\" when it serves, and stops on SIGINT or SIGTERM."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Shows the version and exits."));
    const QCommandLineOption topology(QStringLiteral("topology"),
                                      QStringLiteral("Loads the system from a JSON topology file."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Uses the built-in demo system (the default)."));
    const QCommandLineOption link(QStringLiteral("link"),
                                  QStringLiteral("Makes PATH a symbolic link to the pseudo-terminal (an existing "
                                                 "symbolic link is replaced, any other file is left alone)."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption faults(QStringLiteral("faults"),
                                    QStringLiteral("Injects faults: drop=P,badsum=P,echo=P,garbage=P,seed=N "
                                                   "(probabilities 0 to 1, any subset), and fail-cmd=C[:after=K]"
                                                   "[:drop][:code=E]: request K+1 of command C is refused with "
                                                   "unit error E (2) and not carried out, or unanswered, once."),
                                    QStringLiteral("SPEC"));
    const QCommandLineOption pace(QStringLiteral("pace"),
                                  QStringLiteral("Sends at the speed of the real line (38400 baud, 8O1)."));
    const QCommandLineOption paceRequests(
        QStringLiteral("pace-requests"),
        QStringLiteral("Like --pace, and takes each request at the same speed before answering it."));
    const QCommandLineOption delay(QStringLiteral("delay"),
                                   QStringLiteral("The unit's think time before each answer (0 to 60000)."),
                                   QStringLiteral("MS"));
    const QCommandLineOption bootloader(QStringLiteral("bootloader"),
                                        QStringLiteral("Starts the system in the boot-loader state."));
    const QCommandLineOption pull(QStringLiteral("pull-cable-after"),
                                  QStringLiteral("Pulls the cable after S seconds: the pseudo-terminal closes "
                                                 "and the link is removed."),
                                  QStringLiteral("S"));
    const QCommandLineOption reconnect(QStringLiteral("reconnect-after"),
                                       QStringLiteral("Plugs the cable back S seconds after the pull: a new "
                                                      "pseudo-terminal behind the same link."),
                                       QStringLiteral("S"));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("Writes one JSON line per exchange to FILE."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Serves the system over TCP as a serial device server in raw mode "
                                                   "does, instead of a pseudo-terminal (HOST defaults to "
                                                   "127.0.0.1; PORT 0 picks a free port)."),
                                    QStringLiteral("HOST:PORT"));
    p.addOptions({help, version, topology, demo, link, faults, pace, paceRequests, delay, bootloader, pull, reconnect,
                  log, listen});

    // parse() reports a problem through its return value, whereas process() would print it and end
    // the process, which would make this function impossible to check from a test. It skips the
    // first entry of args as the program name.
    if (!p.parse(args))
        return fail(p.errorText());
    // Tested before the values are checked, so that --help together with a conflicting or
    // malformed value still shows the help. An unknown option has already failed above.
    if (p.isSet(help)) {
        SimCommandLine r;
        r.outcome = SimCommandLine::Help;
        r.text = p.helpText();
        return r;
    }
    if (p.isSet(version)) {
        // The version shares the outcome Help: in both cases there is a text to show, nothing to
        // run, and an exit code of 0.
        SimCommandLine r;
        r.outcome = SimCommandLine::Help;
        r.text = QStringLiteral("cvm-sim " CVM_VERSION "\n");
        return r;
    }
    if (!p.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments().first()));

    SimCommandLine r;
    // Set early, but it reaches the caller only if the checks below all pass; each failure returns
    // a separate object from fail().
    r.outcome = SimCommandLine::Run;
    SimOptions& o = r.options;
    // --demo sets no field of its own, because an empty topologyPath already selects the demo
    // system. It matters only for this conflict.
    if (p.isSet(topology) && p.isSet(demo))
        return fail(QStringLiteral("--topology and --demo exclude each other"));
    if (p.isSet(topology)) {
        o.topologyPath = p.value(topology);
        // "--topology=" is valid syntax with an empty value. Without this check it would silently
        // start the demo system instead of reporting the missing name.
        if (o.topologyPath.isEmpty())
            return fail(QStringLiteral("--topology needs a file name"));
    }
    if (p.isSet(link)) {
        o.pty.linkPath = p.value(link);
        // An empty linkPath means that no link is wanted, so an empty value has to be refused here
        // or the request would be lost without a message.
        if (o.pty.linkPath.isEmpty())
            return fail(QStringLiteral("--link needs a path"));
    }
    if (p.isSet(faults)) {
        QString error;
        const auto spec = parseFaultSpec(p.value(faults), &error);
        if (!spec)
            return fail(QStringLiteral("--faults: ") + error);
        o.pty.link.faults = *spec;
    }
    // --pace-requests implies --pace: given alone it sets both flags, while --pace alone leaves
    // paceRequests false.
    o.pty.link.pace = p.isSet(pace) || p.isSet(paceRequests);
    o.pty.link.paceRequests = p.isSet(paceRequests);
    if (p.isSet(delay)) {
        bool ok = false;
        const int ms = p.value(delay).toInt(&ok);
        // Both ends are allowed: 0 and 60000 pass, 60001 fails. toInt() takes whole numbers only,
        // so "1.5" fails as well.
        if (!ok || ms < 0 || ms > 60000)
            return fail(
                QStringLiteral("--delay: \"%1\" is not a number of milliseconds from 0 to 60000").arg(p.value(delay)));
        o.pty.link.delayMs = ms;
    }
    o.bootloader = p.isSet(bootloader);
    // The value is parsed only when the option is present; otherwise the field keeps -1, which
    // means never. A value of 0 is different from that and asks for a pull without delay.
    if (p.isSet(pull) && !parseSeconds(p.value(pull), &o.pty.pullCableAfterMs))
        return fail(QStringLiteral("--pull-cable-after: \"%1\" is not a number of seconds").arg(p.value(pull)));
    if (p.isSet(reconnect)) {
        // The reconnect time counts from the pull, so without a pull it would never start to run.
        // With a pull but no reconnect time, the field stays at -1 and the cable stays out.
        if (!p.isSet(pull))
            return fail(QStringLiteral("--reconnect-after needs --pull-cable-after"));
        if (!parseSeconds(p.value(reconnect), &o.pty.reconnectAfterMs))
            return fail(QStringLiteral("--reconnect-after: \"%1\" is not a number of seconds").arg(p.value(reconnect)));
    }
    if (p.isSet(log)) {
        o.pty.link.logPath = p.value(log);
        if (o.pty.link.logPath.isEmpty())
            return fail(QStringLiteral("--log needs a file name"));
    }
    // Keep this block after the other line options: it copies pace, delay, faults, log and cable
    // times from o.pty as they stand now. An option stored in o.pty further down would be missing
    // when serving over TCP.
    if (p.isSet(listen)) {
        // The link points to a pseudo-terminal's device name, and serving over TCP creates no such
        // device.
        if (p.isSet(link))
            return fail(QStringLiteral("--listen and --link exclude each other"));
        QString error;
        if (!parseListenAddress(p.value(listen), &o.tcp, &error))
            return fail(QStringLiteral("--listen: ") + error);
        o.listen = true;
        o.tcp.link = o.pty.link;
        o.tcp.pullCableAfterMs = o.pty.pullCableAfterMs;
        o.tcp.reconnectAfterMs = o.pty.reconnectAfterMs;
    }
    return r;
}

} // namespace sim
