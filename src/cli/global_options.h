#pragma once
// cvmctl's global options (the ones before COMMAND), read with QCommandLineParser. Kept apart from main()
// so that the parsing is tested without running the program.

#include "cli/cli_command.h"
#include "cli/cli_ui_port.h"

#include <QString>
#include <QStringList>

namespace cvm::cli {

enum class CommandLineAction {
    Run,        // run `command` with `commandArgs`
    Help,       // --help: the usage text on stdout, exit 0
    Version,    // --version, exit 0
    Usage,      // no command given: the usage text on stderr, exit 2
    UsageError, // `error` on stderr, exit 2
};

struct CommandLine {
    CommandLineAction action = CommandLineAction::Run;
    GlobalOptions options;
    Answers answers = Answers::Refuse;
    QString command;         // the first argument that is not a global option
    QStringList commandArgs; // everything after it, options included (the command reads its own)
    QString error;           // "cvmctl: ..." for UsageError
};

// `arguments` without the program's name. Global options end at the first other argument (or "--").
CommandLine parseCommandLine(const QStringList& arguments);

} // namespace cvm::cli
