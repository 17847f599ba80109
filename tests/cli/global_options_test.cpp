// cvmctl's global options: what each command line gives the command, and the usage errors (exit 2) with
// the message that names the problem.

#include "cli/global_options.h"

#include <gtest/gtest.h>

namespace cvm::cli {
namespace {

using Action = CommandLineAction;

// Global options end at the first word that is neither an option nor an option's value. That word
// is the command, and what follows is handed over unparsed, even if it looks like a global option.
TEST(GlobalOptions, GoodCommandLines)
{
    struct Case {
        QStringList args;
        Action action;
        QString port;
        bool demo;
        uint8_t mode;
        int timeout;
        Answers answers;
        QString command;
        QStringList commandArgs;
    };
    // The rows without further options show the defaults: mode 1, 60 seconds and Answers::Refuse.
    // "--mode control" gives mode 2, "--port=x" means the same as "--port x", and "--yes" followed
    // by "--no" ends as No.
    const Case cases[] = {
        {{"status"}, Action::Run, "", false, 1, 60, Answers::Refuse, "status", {}},
        {{"--port", "/tmp/corvane", "status", "--json"},
         Action::Run,
         "/tmp/corvane",
         false,
         1,
         60,
         Answers::Refuse,
         "status",
         {"--json"}},
        {{"--port=tcp://127.0.0.1:4001", "--mode", "control", "set", "1.A.1", "gain", "30"},
         Action::Run,
         "tcp://127.0.0.1:4001",
         false,
         2,
         60,
         Answers::Refuse,
         "set",
         {"1.A.1", "gain", "30"}},
        {{"--demo", "--timeout", "5", "--yes", "clear-routing"},
         Action::Run,
         "",
         true,
         1,
         5,
         Answers::Yes,
         "clear-routing",
         {}},
        {{"--yes", "--no", "--mode", "monitor", "routing"}, Action::Run, "", false, 1, 60, Answers::No, "routing", {}},
        // A value that looks like an option is still the value, as before.
        {{"--port", "--demo", "ports"}, Action::Run, "--demo", false, 1, 60, Answers::Refuse, "ports", {}},
        // The command's own options, --help included, are the command's.
        {{"--demo", "monitor", "--seconds", "3", "--help"},
         Action::Run,
         "",
         true,
         1,
         60,
         Answers::Refuse,
         "monitor",
         {"--seconds", "3", "--help"}},
        {{"--help"}, Action::Help, "", false, 1, 60, Answers::Refuse, "", {}},
        {{"-h", "status"}, Action::Help, "", false, 1, 60, Answers::Refuse, "", {}},
        {{"--version"}, Action::Version, "", false, 1, 60, Answers::Refuse, "", {}},
        {{}, Action::Usage, "", false, 1, 60, Answers::Refuse, "", {}},
        {{"--demo"}, Action::Usage, "", true, 1, 60, Answers::Refuse, "", {}},
    };
    for (const Case& c : cases) {
        // Adds the command line to each failure reported in this round, since the line number is
        // the same for all rows.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CommandLine l = parseCommandLine(c.args);
        EXPECT_EQ(l.action, c.action) << l.error.toStdString();
        // For Help and Version only the action is compared, so the other columns of those rows are
        // not checked. Usage rows go on to the full comparison: "--demo" alone has no command, but
        // the option must still have been taken in.
        if (c.action != Action::Run && c.action != Action::Usage)
            continue;
        EXPECT_EQ(l.options.port, c.port);
        EXPECT_EQ(l.options.demo, c.demo);
        EXPECT_EQ(l.options.mode, c.mode);
        EXPECT_EQ(l.options.timeoutSeconds, c.timeout);
        EXPECT_EQ(l.answers, c.answers);
        EXPECT_EQ(l.command, c.command);
        EXPECT_EQ(l.commandArgs, c.commandArgs);
    }
}

// Covers the options that the table above has no columns for. The ASSERT stops the test on a parse
// error and prints its text, as the option values would say nothing after that.
TEST(GlobalOptions, TheRestOfTheOptionsReachTheCommand)
{
    const CommandLine l = parseCommandLine(
        {"--demo", "--topology", "t.json", "--log", "run.log", "--verbose", "--encoding", "cp932", "status"});
    ASSERT_EQ(l.action, Action::Run) << l.error.toStdString();
    EXPECT_EQ(l.options.topology, "t.json");
    EXPECT_EQ(l.options.logFile, "run.log");
    EXPECT_TRUE(l.options.verbose);
    EXPECT_EQ(l.options.encoding, "cp932");
}

// The whole message is compared, program name and quotes included, so a change of wording in the
// parser has to be made here as well.
TEST(GlobalOptions, UsageErrorsNameTheProblem)
{
    struct Case {
        QStringList args;
        QString error;
    };
    // Parsing stops at the first problem from the left: with "--demo --bogus --port" the unknown
    // option is reported, not the missing value of --port. "0" and "-3" are numbers but get the
    // same message as "x", because the timeout has to be positive. "-3" is taken as the value of
    // --timeout, not as an option of its own.
    const Case cases[] = {
        {{"--frobnicate", "status"}, "cvmctl: unknown option --frobnicate (see cvmctl --help)"},
        {{"-x", "status"}, "cvmctl: unknown option -x (see cvmctl --help)"},
        {{"--demo", "--bogus", "--port"}, "cvmctl: unknown option --bogus (see cvmctl --help)"},
        {{"--port"}, "cvmctl: --port needs a value"},
        {{"--demo", "--timeout"}, "cvmctl: --timeout needs a value"},
        {{"--mode"}, "cvmctl: --mode needs a value"},
        {{"--mode", "loud", "status"}, "cvmctl: --mode is monitor or control, not \"loud\""},
        {{"--timeout", "x", "status"}, "cvmctl: --timeout takes a number of seconds"},
        {{"--timeout", "0", "status"}, "cvmctl: --timeout takes a number of seconds"},
        {{"--timeout", "-3", "status"}, "cvmctl: --timeout takes a number of seconds"},
        {{"--encoding", "no-such-code-page", "status"},
         "cvmctl: --encoding: the code page \"no-such-code-page\" is not known here"},
        {{"--demo", "--port", "/dev/null", "status"}, "cvmctl: --port and --demo exclude each other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CommandLine l = parseCommandLine(c.args);
        EXPECT_EQ(l.action, Action::UsageError);
        EXPECT_EQ(l.error, c.error);
    }
}

} // namespace
} // namespace cvm::cli
