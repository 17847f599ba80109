// cvmctl: the console's core on the command line.

#include "app/console.h"
#include "base/warning_texts.h"
#include "cli/cli_command.h"
#include "cli/cli_ui_port.h"
#include "cli/global_options.h"
#include "link/port_manager.h"
#include "sim/demo_link.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

using namespace cvm;
using namespace cvm::cli;

namespace {

// Written by the signal handler and polled by the waiting loops of Session; commands read it
// through ctx.interrupted.
std::atomic<bool> g_interrupted{false};

// Only sets the flag. Printing or cleaning up is not allowed in a signal handler, so the loops do
// that when they next look.
void onSignal(int)
{
    g_interrupted = true;
}

void printUsage(QTextStream& out)
{
    out << "Usage: cvmctl [--port PORT | --demo [--topology FILE]] [--mode monitor|control] [--log FILE]\n"
           "              [--yes | --no] [--timeout S] [--encoding NAME] [--verbose] COMMAND [ARGS...]\n"
           "\n"
           "Talks to a Corvane system through one serial port (or the built-in simulated system with --demo).\n"
           "\n"
           "Options:\n"
           "  --port PORT      the serial port (a device path or a pseudo-terminal of cvm-sim)\n"
           "  --demo           the in-process simulated system; --topology FILE takes a JSON topology\n"
           "  --mode MODE      monitor (default) or control; commands that change the system need control\n"
           "  --log FILE       append every status-log line with its time and colour to FILE\n"
           "  --yes, --no      how questions are answered; without either they are refused\n"
           "  --timeout S      how long to wait for the system to be read (default 60)\n"
           "  --encoding NAME  code page of unit names and of configuration files without a byte-order mark\n"
           "                   (cp932, shift_jis, windows-1252, ...; default: shift_jis for the ja-JP\n"
           "                   culture, windows-1252 otherwise)\n"
           "  --verbose        print every status-log line on stderr\n"
           "\n"
           "Commands:\n";
    // The list comes from the registered commands, so a new one appears without a change here. A
    // synopsis longer than 44 characters is printed in full, not cut.
    for (const CliCommand& c : commands())
        out << "  " << c.synopsis.leftJustified(44) << "\n";
    out << "\n`cvmctl COMMAND --help` explains a command. Exit status: 0 success, 1 failure, 2 usage error.\n";
}

// The console and the link behind it, made on first use.
class Session {
public:
    Session(GlobalOptions opts, CliUiPort& ui, QTextStream& err) : opts_(std::move(opts)), ui_(ui), err_(err) {}
    // Points at the context's function object, not at a copy, so a command may set or replace its
    // callback after the session has been built.
    std::function<void()>* onTick = nullptr;
    ~Session()
    {
        // The console goes first: with --demo its configuration holds a pointer to the port inside
        // demo_, which must outlive it.
        console_.reset();
        if (demo_)
            demo_->stop();
    }

    // `forUpdate`: the firmware command, which takes the update offer of a unit that answers only in its
    // boot loader as agreed and returns the console waiting for the update window (polling state 16).
    Console* connect(bool forUpdate = false)
    {
        forUpdate_ = forUpdate;
        // Any mode other than 2 connects as monitor (1). Mode 0 is kept for offLine().
        if (!make(opts_.mode == 2 ? 2 : 1))
            return nullptr;
        QElapsedTimer t;
        t.start();
        // Each pass first looks for reasons to give up and only then steps, so a condition raised
        // by the first tick in make() is seen without another wait. A console that is already
        // steady skips the loop, which makes repeated calls cheap.
        while (!console_->steady()) {
            if (g_interrupted) {
                err_ << "cvmctl: interrupted\n";
                return nullptr;
            }
            if (cannotContinue_) {
                // The console refused this system (the reason was printed above): waiting changes nothing.
                err_ << "cvmctl: " << refusalText() << "\n";
                return nullptr;
            }
            if (waitsForRecovery() || console_->ports().updDenied()) {
                // Only the firmware command gets a console that is not steady. With the update
                // denied and no recovery state, it fails like the others.
                if (forUpdate && waitsForRecovery())
                    return console_.get();
                err_ << "cvmctl: the unit answers only in its boot loader (its firmware is missing or damaged); "
                        "load firmware with `cvmctl firmware FILE`\n";
                // Remembered so that hopeless() tells a caller not to try again; a timeout or an
                // interrupt leaves it unset.
                hopeless_ = true;
                return nullptr;
            }
            // The refused question stays recorded in ui_, and nothing is added to stderr here.
            if (ui_.refusedQuestion())
                return nullptr;
            // Widened to qint64 before multiplying, since more than 2147483 seconds would overflow
            // an int in milliseconds. The test runs between steps, so the wait can exceed the
            // limit by one polling pause.
            if (t.elapsed() > qint64(opts_.timeoutSeconds) * 1000) {
                err_ << "cvmctl: no system could be read within " << opts_.timeoutSeconds << " s";
                if (!opts_.demo && opts_.port.isEmpty())
                    err_ << " (no --port given; searched the system's serial ports)";
                err_ << "\n";
                return nullptr;
            }
            step();
        }
        return console_.get();
    }

    // Makes the console in mode 0 and returns it without waiting for a steady state. The first
    // tick is still taken.
    Console* offLine() { return make(0) ? console_.get() : nullptr; }

    // Waiting longer will not bring the system to the steady state.
    bool hopeless() const { return cannotContinue_ || hopeless_; }

    // Keeps the console polling for at least `ms` milliseconds; false means interrupted. It needs
    // a console from connect() or offLine(), because step() uses it unchecked. With 0 it returns
    // true without a tick.
    bool run(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (g_interrupted)
                return false;
            step();
        }
        return true;
    }

private:
    // Builds the console once. Later calls return at once and keep the first console with the mode
    // and the recovery answer it was made with, so the first call of a run decides both.
    bool make(uint8_t mode)
    {
        if (console_)
            return true;
        ConsoleConfig cfg;
        cfg.iniMode = mode;
        cfg.opticalLog = false; // `monitor` prints the optical readings itself
        cfg.nameCodePage = opts_.encoding;
        if (opts_.demo) {
            demo_ = std::make_unique<sim::DemoLink>();
            QString why;
            // On failure console_ stays null, so connect() and offLine() return nullptr.
            if (!demo_->start(opts_.topology, &why)) {
                err_ << "cvmctl: " << why << "\n";
                return false;
            }
            // The console borrows the port and demo_ keeps owning it. Only the simulated port is
            // offered, and the machine's real ports are left alone.
            cfg.port = &demo_->port();
            cfg.fixedPorts = {QString::fromLatin1(sim::DemoLink::kPortName)};
            cfg.systemPorts = false;
        } else if (!opts_.port.isEmpty()) {
            // A port given by name is the only one tried. With neither --port nor --demo this part
            // of the configuration keeps its defaults.
            cfg.extraPorts = {opts_.port};
            cfg.systemPorts = false;
        }
        console_ = std::make_unique<Console>(ui_, cfg);
        // Without windows there is no page to follow: the optical readings are taken in every rotation, as
        // the console does while its optical page shows, so that `monitor` can print them.
        Watch w;
        w.optics = true;
        console_->setWatch(w);
        QString message;
        // Missing texts are reported but do not stop the run.
        if (console_->loadTexts(&message) != 1)
            err_ << "cvmctl: " << message << "\n";
        // Subscribed before the first tick, so that a refusal raised in that tick is not lost. The
        // callback only sets a flag, which the loop in connect() turns into a message.
        closing_ = console_->feed().subscribe([this](const Change& c) {
            if (c.what == ChangeKind::CannotContinue)
                cannotContinue_ = true;
        });
        // The answer is registered under the question's text, so it has to follow loadTexts(), and
        // it must precede the tick that could lead to the question.
        if (forUpdate_)
            ui_.agreeTo(console_->texts().text(MsgTable::WarMsgs, WarningText::AskRecoveryUpdate));
        console_->tick(); // the first tick enters the start mode
        return true;
    }

    // Covers both the state in which the update is offered and the one in which it can start.
    bool waitsForRecovery() const
    {
        const PollState s = console_->state().sysSts;
        return s == PollState::RecoveryOffered || s == PollState::RecoveryReady;
    }

    QString refusalText() const
    {
        // The variant stays below Firmware3 when the connected unit's firmware is older than 3.00; otherwise the
        // refusal named units with firmware 3.0x.
        if (console_->state().fV != ProtocolVariant::Firmware3)
            return QStringLiteral("the firmware of the system is older than 3.00, which this console cannot work "
                                  "with; update it (cvmctl firmware FILE)");
        QStringList ids;
        // Lists each unit whose version starts with 3.0, counted from 1 as users see them: id 4 is
        // printed as 5. If the model holds none, the message shows "?".
        for (const VxbUnit& u : console_->model().vxbs.units) {
            if (u.sver_maj == 3 && u.sver_mid == 0)
                ids << QString::number(u.id + 1);
        }
        return QStringLiteral("units with firmware 3.0x cannot be served (unit ID %1); update their firmware")
            .arg(ids.isEmpty() ? QStringLiteral("?") : ids.join(QStringLiteral(", ")));
    }

    // One tick, then the pause the polling state asks for (cut short by Ctrl+C).
    void step()
    {
        console_->tick();
        if (onTick && *onTick)
            (*onTick)();
        // The pause is read after the tick, since the tick may have changed the polling state.
        int wait = console_->timerInterval();
        // Sliced so that Ctrl+C is noticed within about 100 ms: a pause of 250 runs as 100, 100
        // and 50. With a pause of 0 no event loop runs at all.
        while (wait > 0 && !g_interrupted) {
            const int slice = std::min(wait, 100);
            // Waiting in an event loop lets the commands that serve (metrics over HTTP) answer meanwhile.
            QEventLoop pause;
            QTimer::singleShot(slice, &pause, &QEventLoop::quit);
            pause.exec();
            wait -= slice;
        }
    }

    GlobalOptions opts_;
    CliUiPort& ui_;
    QTextStream& err_;
    std::unique_ptr<sim::DemoLink> demo_;
    std::unique_ptr<Console> console_;
    ChangeFeed::Subscription closing_;
    bool cannotContinue_ = false;
    bool hopeless_ = false;
    bool forUpdate_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cvmctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CVM_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    // The program's name is dropped here because parseCommandLine() adds its own.
    CommandLine line = parseCommandLine(app.arguments().mid(1));
    switch (line.action) {
    case CommandLineAction::Help:
        printUsage(out);
        return kExitOk;
    case CommandLineAction::Version:
        out << "cvmctl " << CVM_VERSION << "\n";
        return kExitOk;
    case CommandLineAction::Usage:
        printUsage(err);
        return kExitUsage;
    case CommandLineAction::UsageError:
        err << line.error << "\n";
        return kExitUsage;
    case CommandLineAction::Run:
        break;
    }
    const GlobalOptions& opts = line.options;
    const Answers answers = line.answers;
    const QString& command = line.command;
    QStringList& args = line.commandArgs;
    const CliCommand* cmd = findCommand(command);
    if (!cmd) {
        err << "cvmctl: unknown command \"" << command << "\" (see cvmctl --help)\n";
        return kExitUsage;
    }
    // Found anywhere among the command's arguments and handled before the control check, so help
    // for a changing command needs neither --mode control nor a system.
    if (args.contains(QLatin1String("--help"))) {
        out << "Usage: cvmctl [OPTIONS] " << cmd->synopsis << "\n\n" << cmd->help << "\n";
        return kExitOk;
    }
    // Refused before any port is opened.
    if (cmd->needsControl && opts.mode != 2) {
        err << "cvmctl: " << command << " changes the system: give --mode control\n";
        return kExitUsage;
    }

    CliUiPort ui(answers, opts.verbose);
    if (!opts.logFile.isEmpty()) {
        QString why;
        if (!ui.openLog(opts.logFile, &why)) {
            err << "cvmctl: " << why << "\n";
            return kExitFailure;
        }
    }
    // Building the session opens nothing; the link is made when the command first calls
    // ctx.connect, ctx.connectForUpdate or ctx.offLine.
    Session session(opts, ui, err);
    // The null members are the callbacks, filled in below because they capture the session and the
    // context's address is needed for onTick.
    CliContext ctx{opts, out, err, ui, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    session.onTick = &ctx.onTick;
    ctx.connect = [&] {
        // Text the command has already written would otherwise sit in the buffer during a wait
        // that can last the whole timeout.
        err.flush();
        return session.connect();
    };
    ctx.connectForUpdate = [&] {
        err.flush();
        return session.connect(true);
    };
    ctx.hopeless = [&] { return session.hopeless(); };
    ctx.offLine = [&] { return session.offLine(); };
    ctx.run = [&](int ms) { return session.run(ms); };
    ctx.interrupted = [] { return g_interrupted.load(); };
    const int rc = cmd->run(ctx, args);
    out.flush();
    err.flush();
    // A command may finish normally although a question was refused on the way. The exit status
    // must still tell a script that not everything was done.
    if (rc == kExitOk && ui.refusedQuestion())
        return kExitFailure;
    return rc;
}
