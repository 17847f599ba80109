/*
 * Turns the arguments before COMMAND into a CommandLine that tells main() what to do, without
 * printing or exiting itself. QCommandLineParser splits the arguments, then the values are checked
 * one after the other, and the first problem found returns through usageError() with a finished
 * message. Help and version requests are answered before any value is checked, and a missing
 * command is noticed only after all of them. The command's own arguments are passed on unread.
 */
#include "cli/global_options.h"

#include "link/name_codec.h"

#include <QCommandLineParser>

namespace cvm::cli {

namespace {

// Spells the name as the user typed it: "x" becomes "-x" and "port" becomes "--port", because the
// parser reports unknown names without their dashes.
QString dashed(const QString& name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// Starts from a fresh CommandLine, so options read before the error are not handed on with it.
CommandLine usageError(const QString& text)
{
    CommandLine c;
    c.action = CommandLineAction::UsageError;
    c.error = QStringLiteral("cvmctl: ") + text;
    return c;
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser p;
    // Everything from COMMAND on belongs to the command, its own options too.
    p.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption version(QStringLiteral("version"), {});
    const QCommandLineOption port(QStringLiteral("port"), {}, QStringLiteral("PORT"));
    const QCommandLineOption demo(QStringLiteral("demo"), {});
    const QCommandLineOption topology(QStringLiteral("topology"), {}, QStringLiteral("FILE"));
    const QCommandLineOption mode(QStringLiteral("mode"), {}, QStringLiteral("MODE"));
    const QCommandLineOption log(QStringLiteral("log"), {}, QStringLiteral("FILE"));
    const QCommandLineOption yes(QStringLiteral("yes"), {});
    const QCommandLineOption no(QStringLiteral("no"), {});
    const QCommandLineOption verbose(QStringLiteral("verbose"), {});
    const QCommandLineOption encoding(QStringLiteral("encoding"), {}, QStringLiteral("NAME"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), {}, QStringLiteral("S"));
    p.addOptions({help, version, port, demo, topology, mode, log, yes, no, verbose, encoding, timeout});

    // QCommandLineParser wants the program's name first.
    if (!p.parse(QStringList{QStringLiteral("cvmctl")} + arguments)) {
        const QStringList unknown = p.unknownOptionNames();
        if (!unknown.isEmpty())
            return usageError(QStringLiteral("unknown option %1 (see cvmctl --help)").arg(dashed(unknown.front())));
        // The only other failure: an option that takes a value is the last argument.
        return usageError(QStringLiteral("%1 needs a value").arg(arguments.isEmpty() ? QString() : arguments.back()));
    }

    CommandLine c;
    // Help comes first and wins over --version. Since the values are not checked yet, `--mode x
    // --help` still shows the help.
    if (p.isSet(help)) {
        c.action = CommandLineAction::Help;
        return c;
    }
    if (p.isSet(version)) {
        c.action = CommandLineAction::Version;
        return c;
    }
    GlobalOptions& o = c.options;
    o.port = p.value(port);
    o.demo = p.isSet(demo);
    o.topology = p.value(topology);
    o.logFile = p.value(log);
    o.verbose = p.isSet(verbose);
    // Without --mode the default in GlobalOptions stands. The words are matched exactly, so
    // "Control" is refused.
    if (p.isSet(mode)) {
        const QString v = p.value(mode);
        if (v == QLatin1String("monitor"))
            o.mode = 1;
        else if (v == QLatin1String("control"))
            o.mode = 2;
        else
            return usageError(QStringLiteral("--mode is monitor or control, not \"%1\"").arg(v));
    }
    // A codec is built just to test the name, so an unknown code page is a usage error now and not
    // a surprise once names are being read.
    if (p.isSet(encoding)) {
        o.encoding = p.value(encoding);
        if (!NameCodec(o.encoding).isValid())
            return usageError(QStringLiteral("--encoding: the code page \"%1\" is not known here").arg(o.encoding));
    }
    // toInt() takes whole numbers only: "1.5" and "60s" clear ok, while 0 and negative numbers are
    // caught by the range test.
    if (p.isSet(timeout)) {
        bool ok = false;
        o.timeoutSeconds = p.value(timeout).toInt(&ok);
        if (!ok || o.timeoutSeconds <= 0)
            return usageError(QStringLiteral("--timeout takes a number of seconds"));
    }
    // Of --yes and --no the last one given counts.
    const QStringList given = p.optionNames();
    for (const QString& n : given) {
        if (n == QLatin1String("yes"))
            c.answers = Answers::Yes;
        else if (n == QLatin1String("no"))
            c.answers = Answers::No;
    }
    if (o.demo && !o.port.isEmpty())
        return usageError(QStringLiteral("--port and --demo exclude each other"));
    QStringList rest = p.positionalArguments();
    // An empty command line ends here too, as does one with global options only.
    if (rest.isEmpty()) {
        c.action = CommandLineAction::Usage;
        return c;
    }
    // For `--demo versions --json` the command is "versions" and commandArgs holds "--json",
    // because option parsing stopped at the command.
    c.command = rest.takeFirst();
    c.commandArgs = rest;
    return c;
}

} // namespace cvm::cli
