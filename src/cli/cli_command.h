#pragma once
// cvmctl's commands: each lives in a file of its own (cmd_<name>.cpp) and registers itself with a
// CommandRegistration object at namespace scope, so adding a command touches no other file.

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace cvm {
class Console;
}

namespace cvm::cli {

class CliUiPort;

// Exit codes of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct GlobalOptions {
    QString port;      // --port PORT
    bool demo = false; // --demo
    QString topology;  // --topology FILE (with --demo)
    uint8_t mode = 1;  // --mode monitor|control (1 MONITOR, 2 CONTROL); 0 for commands that work OFF-LINE
    QString logFile;   // --log FILE
    bool verbose = false;
    int timeoutSeconds = 60; // --timeout S: how long to wait for the steady state
    QString encoding;        // --encoding NAME: the code page of unit names ("" = the culture's default)
};

struct CliContext {
    GlobalOptions options;
    QTextStream& out;
    QTextStream& err;
    CliUiPort& ui;
    // Starts the console on the link the global options name and runs the polling cycle until the steady
    // state (or the time-out); null with a message on stderr when it cannot get there.
    std::function<Console*()> connect;
    // Like connect, but a unit that answers only in its boot loader is taken as agreeing to the update
    // offer: the console is returned waiting for the update (polling state 15 or 16).
    std::function<Console*()> connectForUpdate;
    // The console gave up on the system (firmware too old, a unit in its boot loader): connecting again
    // will not help.
    std::function<bool()> hopeless;
    // The console without any link (OFF-LINE), for commands that work on files only.
    std::function<Console*()> offLine;
    // Runs the polling cycle for `ms` more milliseconds (or until interrupted); false when interrupted.
    std::function<bool(int ms)> run;
    // Ctrl+C was pressed.
    std::function<bool()> interrupted;
    // Called after every tick of the polling cycle while `connect` or `run` drive it.
    std::function<void()> onTick;
};

struct CliCommand {
    QString name;
    QString synopsis; // "routing [--json]"
    QString help;     // a paragraph; options one per line
    // CONTROL mode is needed (changes are sent to the units).
    bool needsControl = false;
    std::function<int(CliContext&, const QStringList& args)> run;
};

const QList<CliCommand>& commands();
const CliCommand* findCommand(const QString& name);

struct CommandRegistration {
    explicit CommandRegistration(CliCommand c);
};

// Small helpers for the commands' own option parsing.
// Takes "--name VALUE" out of `args`; false when the option is there without a value.
bool takeOption(QStringList& args, const QString& name, QString& value, bool* present = nullptr);
bool takeFlag(QStringList& args, const QString& name);

// A change of the whole system (clear-routing, init-params, init-names) needs --yes (the command's or the
// global one); false with a message on stderr without it.
bool wholeChangeConfirmed(CliContext& ctx, QStringList& args, const char* cmd);
// Saves the live system as an automatic backup before such a change; false with a message when it
// cannot be written (nothing is changed then).
bool backupBeforeWholeChange(CliContext& ctx, Console& console, const char* cmd);

} // namespace cvm::cli
