// cvmctl update-check: the console's update check without windows. Questions to download are answered
// by --download; a downloaded firmware file is only reported (`cvmctl firmware FILE` loads it).

#include "app/console.h"
#include "base/culture_choice.h"
#include "cli/cli_command.h"
#include "cli/cli_ui_port.h"
#include "monitor/console_state.h"
#include "update/update_check.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace cvm::cli {

namespace {

// Messages on stdout; download questions answered from --download; log lines to cvmctl's own port.
class UpdateUiPort final : public UiPort {
public:
    // Keeps references only, so the inner port and the stream must outlive this object. In
    // runUpdateCheck both belong to longer-lived objects, the console and the context.
    UpdateUiPort(UiPort& inner, QTextStream& out, bool download) : inner_(inner), out_(out), download_(download) {}
    void AddStatusComment(const QString& text, int mode, const QString& colour) override
    {
        inner_.AddStatusComment(text, mode, colour);
    }
    void ShowErrorDialog(const QString& text, const QString& supplement, const QString& tag) override
    {
        inner_.ShowErrorDialog(text, supplement, tag);
    }
    // Answers without waiting for anyone: a yes/no question gets the --download choice, which is
    // printed after the text so that the output shows what was decided. Any other set of buttons
    // gets Ok. The icon and the last argument are ignored.
    DialogResult ShowWarningDialog(const QString& message, DialogButtons buttons, DialogIcon, bool) override
    {
        QString flat = message;
        // The pair is replaced first; if single carriage returns went first, each "\r\n" would
        // become two line breaks.
        flat.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        out_ << flat.trimmed();
        if (buttons == DialogButtons::YesNo) {
            out_ << (download_ ? " -> yes" : " -> no (--download downloads it)") << "\n";
            return download_ ? DialogResult::Yes : DialogResult::No;
        }
        out_ << "\n";
        return DialogResult::Ok;
    }

private:
    UiPort& inner_;
    QTextStream& out_;
    bool download_;
};

// Settles everything that can fail locally, namely options, certificate file and server address,
// before it connects to the system or the server. It then runs one UpdateCheck and reports the
// files it left behind.
int runUpdateCheck(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    const bool download = takeFlag(args, QStringLiteral("--download"));
    QString server, caFile, folder;
    // These flags tell an option that was given from one left out, so the stored server address
    // and the default folder are replaced only on request.
    bool serverGiven = false, caGiven = false, folderGiven = false;
    if (!takeOption(args, QStringLiteral("--server"), server, &serverGiven) ||
        !takeOption(args, QStringLiteral("--ca-file"), caFile, &caGiven) ||
        !takeOption(args, QStringLiteral("--folder"), folder, &folderGiven)) {
        ctx.err << "cvmctl update-check: an option is missing its value\n";
        return kExitUsage;
    }
    if (!args.isEmpty()) {
        ctx.err << "cvmctl update-check: unexpected argument " << args.front() << "\n";
        return kExitUsage;
    }
    QSettings store(QStringLiteral("Belmara"), QStringLiteral("CvmV2"));
    UpdateSettings settings = UpdateSettings::load(store);
    // Overrides the address in the loaded copy only. Nothing is written back to the store, so the
    // next run without --server uses the stored address again.
    if (serverGiven)
        settings.server = server;
    QList<QSslCertificate> authorities;
    if (caGiven) {
        QFile f(caFile);
        if (!f.open(QIODevice::ReadOnly)) {
            ctx.err << "cvmctl update-check: cannot read " << caFile << ": " << f.errorString() << "\n";
            return kExitFailure;
        }
        // fromData reports no error for text it cannot use; it returns an empty list. Without the
        // test below, a wrong file would go unnoticed until the connection to the server failed.
        authorities = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
        if (authorities.isEmpty()) {
            ctx.err << "cvmctl update-check: " << caFile << " holds no PEM certificate\n";
            return kExitFailure;
        }
    }
    // Checked before any connection is made, so that a missing address costs nothing.
    const QString why = checkServerAddress(settings.server, nullptr);
    if (!why.isEmpty()) {
        ctx.err << "cvmctl update-check: " << why << "\n";
        return kExitFailure;
    }
    // Without a link the units are not compared: the latest firmware is offered as OFF-LINE.
    const bool onLine = ctx.options.demo || !ctx.options.port.isEmpty();
    // Either way c is a console with a model and state, so the check below runs the same code with
    // or without a link. Only --demo or a port leads to connect().
    Console* c = onLine ? ctx.connect() : ctx.offLine();
    if (!c)
        return kExitFailure;
    if (!onLine && !c->state().offLine())
        c->tick(); // the first tick enters OFF-LINE
    UpdateCheckEnvironment env;
    env.culture = systemUiCultureName();
    env.windows32 = runningOn32BitWindows();
    // By default an "exe" folder below the application's per-user local data location; --folder
    // replaces the whole path, with no "exe" appended.
    env.exeFolder =
        folderGiven ? folder
                    : QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/exe");
    HttpsClient client(authorities);
    // Wraps the console's own port, so log lines and errors still reach it while messages and
    // questions go to ctx.out. It is declared before the check that uses it, as is the client, so
    // both are destroyed after it.
    UpdateUiPort ui(c->ui(), ctx.out, download);
    UpdateCheck check(c->model(), c->state(), c->texts(), ui, client, settings, env);
    const UpdateCheckResult r = check.checkForUpdates();
    // A refusal is tested first and ends the command with its own message, before any path or
    // error in the result is looked at.
    if (r.refused) {
        ctx.err << "cvmctl update-check: refused right now (the system is not in steady polling)\n";
        return kExitFailure;
    }
    // The paths are printed whether or not an error is set: a file fetched before a later step
    // failed is still named, though the command then ends with kExitFailure.
    if (!r.installerPath.isEmpty())
        ctx.out << "installer: " << r.installerPath << " (not started)\n";
    if (!r.firmwarePath.isEmpty())
        ctx.out << "firmware: " << r.firmwarePath << " (load it with: cvmctl firmware FILE)\n";
    // Only the error text decides the exit code. Finding nothing newer, or declining an offer for
    // lack of --download, is no failure in itself.
    return r.error.isEmpty() ? kExitOk : kExitFailure;
}

// The option texts here are only help; parsing is done in runUpdateCheck, so a new option has to
// be added in both places.
const CommandRegistration reg({
    QStringLiteral("update-check"),
    QStringLiteral("update-check [--server URL] [--download]"),
    QStringLiteral("Reads the version file from the update server and compares the console and the units with it\n"
                   "(with --port or --demo; otherwise the latest firmware is offered as OFF-LINE). Newer files are\n"
                   "offered; --download downloads them into the per-user \"exe\" folder. The installer is never\n"
                   "started; a firmware file is checked before it is kept.\n"
                   "The server address is the setting Update/server; it must be an https:// address.\n"
                   "  --server URL    use this server address (not stored)\n"
                   "  --download      answer the offers with yes\n"
                   "  --ca-file PEM   trust this certificate authority besides the system's (a private server)\n"
                   "  --folder DIR    download into DIR instead of the per-user \"exe\" folder"),
    false,
    runUpdateCheck,
});

} // namespace

} // namespace cvm::cli
