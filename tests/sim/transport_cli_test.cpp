/*
 * Checks the simulator's command line at two levels. The first tests call the parser in process
 * and compare the options, the outcome and the exit code it returns, which needs no device or
 * child process. The later ones start the built program and watch its output, exit code and the
 * link it creates, and they are skipped where no executable exists. The option names appear in
 * both halves, so a renamed option has to be changed in each.
 */
#include "sim/sim_options.h"
#include "support/program_run.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using sim::parseSimCommandLine;
using sim::SimCommandLine;

SimCommandLine parse(QStringList args)
{
    // The parser expects a complete argument list, so the program name goes first, as it would in
    // a real start.
    args.prepend(QStringLiteral("cvm-sim"));
    return parseSimCommandLine(args);
}

TEST(SimCommandLine, DefaultsToTheDemoSystemWithAPlainLine)
{
    const auto r = parse({});
    ASSERT_EQ(r.outcome, SimCommandLine::Run) << r.text.toStdString();
    EXPECT_EQ(r.exitCode(), 0);
    EXPECT_TRUE(r.options.topologyPath.isEmpty());
    EXPECT_FALSE(r.options.bootloader);
    EXPECT_FALSE(r.options.pty.link.pace);
    EXPECT_EQ(r.options.pty.link.delayMs, 0);
    EXPECT_FALSE(r.options.pty.link.faults.any());
    EXPECT_TRUE(r.options.pty.linkPath.isEmpty());
    // A negative time means that the option was not given, so neither event is scheduled.
    EXPECT_LT(r.options.pty.pullCableAfterMs, 0);
    EXPECT_LT(r.options.pty.reconnectAfterMs, 0);
}

TEST(SimCommandLine, TakesEveryOption)
{
    const auto r =
        parse({"--topology", "sys.json", "--link", "/tmp/cvm0", "--faults", "drop=0.5,seed=3", "--pace", "--delay",
               "25", "--bootloader", "--pull-cable-after", "1.5", "--reconnect-after", "0.25", "--log", "x.jsonl"});
    ASSERT_EQ(r.outcome, SimCommandLine::Run) << r.text.toStdString();
    const auto& o = r.options;
    EXPECT_EQ(o.topologyPath, QStringLiteral("sys.json"));
    EXPECT_EQ(o.pty.linkPath, QStringLiteral("/tmp/cvm0"));
    EXPECT_EQ(o.pty.link.faults.drop, 0.5);
    EXPECT_EQ(o.pty.link.faults.seed, 3u);
    EXPECT_TRUE(o.pty.link.pace);
    EXPECT_EQ(o.pty.link.delayMs, 25);
    EXPECT_TRUE(o.bootloader);
    // The cable options are given in seconds and stored in milliseconds: 1.5 becomes 1500 and 0.25
    // becomes 250. The delay above is already in milliseconds and stays 25.
    EXPECT_EQ(o.pty.pullCableAfterMs, 1500);
    EXPECT_EQ(o.pty.reconnectAfterMs, 250);
    EXPECT_EQ(o.pty.link.logPath, QStringLiteral("x.jsonl"));
    // This option is parsed on its own because it cannot be combined with --topology, which the
    // list above already uses.
    EXPECT_EQ(parse({"--demo"}).outcome, SimCommandLine::Run);
}

TEST(SimCommandLine, BadOptionsGiveAClearMessageAndExitCode2)
{
    // Each case names a fragment that must occur in the message, mostly the option at fault, so
    // the remaining wording may change freely.
    const struct {
        QStringList args;
        const char* mentions;
    } cases[] = {
        {{"--no-such-option"}, "no-such-option"},
        {{"--delay"}, "delay"},
        {{"--delay", "-1"}, "--delay"},
        {{"--delay", "abc"}, "--delay"},
        {{"--delay", "60001"}, "--delay"},
        {{"--faults", "drop=2"}, "--faults: probability of \"drop\""},
        {{"--faults", "loss=0.1"}, "unknown fault"},
        {{"--topology", "a.json", "--demo"}, "exclude"},
        {{"--reconnect-after", "2"}, "needs --pull-cable-after"},
        {{"--pull-cable-after", "soon"}, "--pull-cable-after"},
        {{"--pull-cable-after", "-3"}, "--pull-cable-after"},
        {{"--pull-cable-after", "1", "--reconnect-after", "x"}, "--reconnect-after"},
        {{"stray"}, "unexpected argument \"stray\""},
        {{"--link", ""}, "--link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const auto r = parse(c.args);
        EXPECT_EQ(r.outcome, SimCommandLine::Error);
        EXPECT_EQ(r.exitCode(), 2);
        EXPECT_TRUE(r.text.contains(QString::fromLatin1(c.mentions))) << r.text.toStdString();
    }
}

// The program itself, where it has been built: help, a bad option, and a short serving run.
class SimProgram : public ::testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running, so a build without the simulator reports
    // a skip and not a failure.
    void SetUp() override
    {
        program = QStringLiteral(CVM_BINARY_DIR "/cvm-sim");
        if (!QFileInfo(program).isExecutable())
            GTEST_SKIP() << "cvm-sim is not built";
    }
    QString program;
};

TEST_F(SimProgram, HelpExitsZeroAndBadOptionsExitTwo)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const cvm::test::ProgramRun help = cvm::test::runProgram(program, {QStringLiteral("--help")}, env, 30000);
    EXPECT_EQ(help.exitCode, 0);
    const QString text = QString::fromUtf8(help.out);
    for (const char* opt : {"--topology", "--demo", "--link", "--faults", "--pace", "--delay", "--bootloader",
                            "--pull-cable-after", "--reconnect-after", "--log"})
        EXPECT_TRUE(text.contains(QLatin1String(opt))) << opt;

    const cvm::test::ProgramRun bad =
        cvm::test::runProgram(program, {QStringLiteral("--delay"), QStringLiteral("soon")}, env, 30000);
    EXPECT_EQ(bad.exitCode, 2);
    // The complaint is expected on standard error, whereas the help text above is read from
    // standard output.
    EXPECT_TRUE(QString::fromUtf8(bad.err).contains(QStringLiteral("--delay")));
}

TEST_F(SimProgram, ServesUntilTerminatedAndRemovesItsLink)
{
    const QString link = QStringLiteral(CVM_BINARY_DIR "/cvm-sim-cli-test-link");
    QProcess p;
    p.start(program, {QStringLiteral("--link"), link});
    ASSERT_TRUE(p.waitForStarted(30000));
    QByteArray out;
    // Output may arrive in pieces, so it is collected until the ready line is complete. The wait
    // returns false on a timeout or when the process ends, and the assertion below then reports
    // what was received.
    while (!out.contains("ready\n") && p.waitForReadyRead(30000))
        out += p.readAllStandardOutput();
    ASSERT_TRUE(out.contains("ready\n")) << out.toStdString() << p.readAllStandardError().toStdString();
    EXPECT_TRUE(out.startsWith("device /dev/")) << out.toStdString();
    // This may be checked only after the ready line, by which time the link has to exist.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    p.terminate(); // SIGTERM
    ASSERT_TRUE(p.waitForFinished(30000));
    // A process that leaves SIGTERM to its default action is killed by it and counts as crashed,
    // so a normal exit with code 0 shows that the program handled the signal.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Testing for the link itself also catches one left dangling after its device is gone; an
    // existence check follows the link and would miss it.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

} // namespace
