// cvm-console: the desktop console.

#include "ui/main_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

int main(int argc, char* argv[])
{
    // Must be constructed before the parser processes the arguments and before any widget exists.
    QApplication app(argc, argv);
    // A default-constructed QSettings locates its store by these two names, so changing either
    // makes such settings start afresh.
    QApplication::setApplicationName(QStringLiteral("CvmV2"));
    QApplication::setOrganizationName(QStringLiteral("Belmara"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Corvane console: watch, control, route, save and load a "
                                                    "Corvane system, or build one off-line."));
    parser.addHelpOption();
    const QCommandLineOption portOpt(QStringLiteral("port"),
                                     QStringLiteral("Search this serial port (or a cvm-sim pseudo-terminal) too."),
                                     QStringLiteral("PORT"));
    const QCommandLineOption demoOpt(QStringLiteral("demo"), QStringLiteral("Run on the built-in simulated system."));
    const QCommandLineOption topoOpt(QStringLiteral("topology"),
                                     QStringLiteral("With --demo: the simulated system's JSON topology."),
                                     QStringLiteral("FILE"));
    parser.addOption(portOpt);
    parser.addOption(demoOpt);
    parser.addOption(topoOpt);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A configuration file to open off-line."));
    // Ends the process itself for --help or an unknown option, so the code below sees only options
    // declared above.
    parser.process(app);

    cvm::ui::MainWindowOptions opt;
    // An option that was not given yields an empty string, here and for the topology.
    opt.port = parser.value(portOpt);
    opt.demo = parser.isSet(demoOpt);
    opt.topology = parser.value(topoOpt);
    const QStringList files = parser.positionalArguments();
    // Exits with status 2 before any window is built.
    if (files.size() > 1) {
        QTextStream(stderr) << "cvm-console: only one configuration file can be opened at start\n";
        return 2;
    }
    if (files.size() == 1)
        opt.file = files.front();

    // Declared after app and therefore destroyed before it, as widgets must not outlive the
    // QApplication.
    cvm::ui::MainWindow w(opt);
    w.show();
    return app.exec();
}
