// cvmctl firmware: updates the firmware (or the main FPGA program) of every unit of the connected system.

#include "app/console.h"
#include "base/log_line.h"
#include "base/warning_texts.h"
#include "cli/cli_command.h"
#include "cli/cli_ui_port.h"
#include "firmware/firmware_file.h"
#include "firmware/firmware_update.h"
#include "link/link_engine.h"
#include "link/port_manager.h"
#include "monitor/polling_cycle.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace cvm::cli {

namespace {

// The texts the units send during an update reach the update through the console's inbox. A console
// that does not offer one cannot follow an update.
template <class C> FirmwareTextInbox* inboxOf(C& c)
{
    if constexpr (requires { c.firmwareInbox(); })
        return &c.firmwareInbox();
    else
        return nullptr;
}

// The console's UiPort, with the update's own questions answered Yes when --yes was given.
class UpdateUiPort final : public UiPort {
public:
    UpdateUiPort(UiPort& inner, bool yes) : inner_(inner), yes_(yes) {}
    void AddStatusComment(const QString& t, int m, const QString& c) override { inner_.AddStatusComment(t, m, c); }
    void ShowErrorDialog(const QString& t, const QString& s, const QString& tag) override
    {
        inner_.ShowErrorDialog(t, s, tag);
    }
    DialogResult ShowWarningDialog(const QString& m, DialogButtons b, DialogIcon i, bool w) override
    {
        if (yes_ && b == DialogButtons::YesNo)
            return DialogResult::Yes;
        return inner_.ShowWarningDialog(m, b, i, w);
    }

private:
    UiPort& inner_;
    bool yes_;
};

// The terminal side: the dialogue on stdout, a progress bar on stderr, the unit's lines in --log.
class TerminalProgress final : public FirmwareObserver {
public:
    explicit TerminalProgress(CliContext& ctx) : ctx_(ctx) {}
    void dialogueExtended(const QString& text) override
    {
        QString t = text;
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        endBar();
        ctx_.out << t;
        ctx_.out.flush();
    }
    void unitLineReceived(const QString& line) override
    {
        ctx_.ui.AddStatusComment(line, LogMode::FullLine, LogColour::WhiteSmoke);
    }
    void progressed(int value, const QString& label) override
    {
        if (value == value_ && label == label_)
            return;
        // A line per unit, a redrawn bar while the file goes out.
        if (!label.contains(QLatin1String("Byte")) && label_.contains(QLatin1String("Byte")))
            endBar();
        value_ = value;
        label_ = label;
        const int filled = value / 5;
        ctx_.err << "\r[" << QString(filled, QLatin1Char('#')) << QString(20 - filled, QLatin1Char('.')) << "] "
                 << QString::number(value).rightJustified(3) << " %  " << label.leftJustified(28);
        ctx_.err.flush();
        barOpen_ = true;
    }
    void endBar()
    {
        if (barOpen_) {
            ctx_.err << "\n";
            ctx_.err.flush();
            barOpen_ = false;
        }
    }

private:
    CliContext& ctx_;
    int value_ = -1;
    QString label_;
    bool barOpen_ = false;
};

int runFirmware(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    const bool fpga = takeFlag(args, QStringLiteral("--fpga"));
    const bool yes = takeFlag(args, QStringLiteral("--yes"));
    if (args.size() != 1) {
        ctx.err << "cvmctl firmware: usage: firmware FILE [--fpga] [--yes]\n";
        return kExitUsage;
    }
    const QString file = args.front();
    // A damaged file never reaches a unit.
    QByteArray data;
    const ProgramFileCheck check =
        readProgramFile(file, fpga ? ProgramFileKind::IntelHex : ProgramFileKind::SRecord, data);
    if (!check.ok) {
        ctx.err << "cvmctl firmware: " << file << ": " << check.reason
                << (check.line > 0 ? QStringLiteral(" (line %1)").arg(check.line) : QString())
                << "; nothing was sent\n";
        return kExitFailure;
    }

    Console* c = ctx.connectForUpdate ? ctx.connectForUpdate() : ctx.connect();
    if (!c)
        return kExitFailure;
    // The connected unit refused the link and answers only in its boot loader: it is recovered with the
    // unit list it gives itself ("monunits"), which only a firmware file can do.
    const bool recovery =
        c->state().sysSts == PollState::RecoveryOffered || c->state().sysSts == PollState::RecoveryReady;
    if (recovery && fpga) {
        ctx.err << "cvmctl firmware: the unit answers only in its boot loader; load its firmware first (without "
                   "--fpga)\n";
        return kExitFailure;
    }
    FirmwareTextInbox* inbox = inboxOf(*c);
    if (!inbox) {
        ctx.err << "cvmctl firmware: this console does not hand the units' texts to an update; nothing was sent\n";
        return kExitFailure;
    }
    UpdateUiPort ui(c->ui(), yes);
    if (fpga && ui.ShowWarningDialog(c->texts().text(MsgTable::WarMsgs, WarningText::AskFpgaUpdate),
                                     DialogButtons::YesNo, DialogIcon::Question, true) != DialogResult::Yes) {
        ctx.err << "cvmctl firmware: the FPGA program update was not confirmed (give --yes)\n";
        return kExitFailure;
    }

    TerminalProgress progress(ctx);
    EngineFirmwareLink link(c->engine());
    FirmwareEnvironment env;
    env.restartPollingTimer = [c] { c->polling().restartTimer(); };
    env.setUpdDenied = [c](bool on) { c->ports().setUpdDenied(on); };
    env.stateChanged = [c] { c->feed().publish(ChangeKind::Firmware); };
    FirmwareConfig cfg;
    // No window to keep responsive: longer pumps keep the line busy.
    cfg.sendBudgetMs = 90;
    cfg.maxBlocksPerPump = 512;
    FirmwareUpdate update(c->state(), c->model(), link, ui, c->texts(), c->clock(), *inbox, progress, env, cfg);
    update.setNewFirmPath(QFileInfo(file).absoluteFilePath());
    if (recovery) {
        ctx.err << "cvmctl firmware: the unit answers only in its boot loader: recovering it\n";
        update.openRecovery();
    } else {
        update.OpenFirmwareUpdateForm_wUidStr(false, !fpga);
    }

    QElapsedTimer since;
    since.start();
    qint64 nextTick = 0;
    bool started = false;
    ctx.onTick = [&] {
        if (!update.isOpen() || since.elapsed() < nextTick)
            return;
        QElapsedTimer burst;
        burst.start();
        do {
            update.tick();
        } while (update.sending() && burst.elapsed() < 90);
        if (!started && update.startEnabled()) {
            started = true;
            update.pressStart();
        }
        if (update.fudSts() == 11)
            update.pressStart(); // finished: close and hand the port back
        nextTick = since.elapsed() + std::max(update.interval(), 1);
    };
    bool interrupted = false;
    while (update.isOpen()) {
        if (!ctx.run(200)) {
            // Ctrl+C: a clean cancel before the transfer; during it the process can only stop where it is.
            interrupted = !update.requestClose();
            break;
        }
    }
    ctx.onTick = nullptr;
    progress.endBar();
    if (interrupted) {
        ctx.err << "cvmctl firmware: interrupted during the update; a unit that no longer answers is recovered "
                   "through its boot loader by the desktop console\n";
        return kExitFailure;
    }
    ctx.run(300); // the polling cycle takes the port back

    switch (update.outcome()) {
    case FirmwareOutcome::Finished:
        ctx.err << "cvmctl firmware: " << update.unitCount() << " unit(s) updated; switch them off and on again\n";
        return kExitOk;
    case FirmwareOutcome::Failed:
        ctx.err << "cvmctl firmware: the update failed: " << update.errorText() << "\n";
        return kExitFailure;
    default:
        ctx.err << "cvmctl firmware: the update was cancelled\n";
        return kExitFailure;
    }
}

const CommandRegistration reg({
    QStringLiteral("firmware"),
    QStringLiteral("firmware FILE [--fpga] [--yes]"),
    QStringLiteral(
        "Reads the system, then updates the firmware (a Motorola S-record file) or, with --fpga, the main FPGA\n"
        "program (an Intel HEX file) of every unit: the connected unit receives the file and passes it on.\n"
        "The file is checked record by record first; a damaged file is refused and nothing is sent. The\n"
        "dialogue with the unit goes to stdout, a progress bar to stderr, every line the units send to --log.\n"
        "Once the file is going out the update cannot be interrupted. Exit 0 only when the units report the\n"
        "update done.\n"
        "  --fpga   the main FPGA program instead of the firmware\n"
        "  --yes    do not ask (the FPGA confirmation)"),
    false,
    runFirmware,
});

} // namespace

} // namespace cvm::cli
