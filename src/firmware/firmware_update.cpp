/*
 * Runs the update dialogue as a step machine driven from two sides. tick() sends commands, moves
 * the file and counts timeouts, while processReceived() passes the unit's texts to
 * onTextChanged(), which advances steps 1, 3, 6 and 14 as answers come in. Both share fudSts_, the
 * step, and bufStr_, whose meaning changes with it: the rest of an expected answer, the previous
 * tick's text in step 12, or the whole expected report in step 9. A fault is only recorded by
 * setError(); the next tick() or requestClose() reports it and closes. The polling state decides
 * whether steps may run.
 */
#include "firmware/firmware_update.h"
#include "base/log_line.h"
#include "base/warning_texts.h"

#include "firmware/firmware_file.h"
#include "model/type_text.h"

#include <QFileInfo>
#include <algorithm>

namespace cvm {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Clears a flag when the scope ends, however it ends.
class BusyScope {
public:
    // Raises the flag unconditionally, so the caller must test it before creating the scope, as
    // tick() does with stepBusy_.
    explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyScope() { flag_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& flag_;
};

} // namespace

// The state, model, link and other references are kept, not copied, so they must outlive this
// object; only the environment and the configuration are held by value.
FirmwareUpdate::FirmwareUpdate(ConsoleState& state, const SystemModel& model, FirmwareLink& link, UiPort& ui,
                               const MessageTables& texts, Clock& clock, FirmwareTextInbox& inbox,
                               FirmwareObserver& observer, FirmwareEnvironment env, FirmwareConfig config)
    : state_(state), model_(model), link_(link), ui_(ui), texts_(texts), clock_(clock), inbox_(inbox),
      observer_(observer), env_(std::move(env)), cfg_(std::move(config))
{
}

// ---------------------------------------------------------------------------------------------------
// Messages

QString FirmwareUpdate::updateText(int index) const
{
    // FirmFPGA_ is true for a firmware update and false for an FPGA update. The table is worded
    // for firmware, so for the FPGA the phrase in entry 21 becomes entry 22 and the file type MOT
    // becomes MCS.
    QString m = texts_.text(MsgTable::FirmwareUpdateTexts, index);
    if (!FirmFPGA_) {
        // An empty search text must be skipped: QString::replace would insert the replacement
        // between all characters.
        const QString fw = texts_.text(MsgTable::FirmwareUpdateTexts, 21);
        if (!fw.isEmpty())
            m.replace(fw, texts_.text(MsgTable::FirmwareUpdateTexts, 22));
        m.replace(QStringLiteral("MOT"), QStringLiteral("MCS"));
        m.replace(QStringLiteral("mot"), QStringLiteral("mcs"));
    }
    if (index == 1 && model_.isMrx72System())
        m.replace(QStringLiteral("VXB"), QStringLiteral("MRX"));
    return m;
}

QString FirmwareUpdate::loopMessage(int csIndex) const
{
    QString m = texts_.text(MsgTable::CurrStsStrs, csIndex);
    if (!FirmFPGA_) {
        const QString fw = texts_.text(MsgTable::VxbStdText, 0);
        if (!fw.isEmpty())
            m.replace(fw, texts_.text(MsgTable::VxbStdText, 1));
    }
    if (model_.isMrx72System())
        m.replace(QStringLiteral("VXB"), QStringLiteral("MRX"));
    return m;
}

QString FirmwareUpdate::title() const
{
    return cfg_.programTitle +
           (FirmFPGA_ ? QStringLiteral(" - Firmware Update") : QStringLiteral(" - Main FPGA Program Update"));
}

void FirmwareUpdate::append(const QString& text)
{
    logText_ += text;
    observer_.dialogueExtended(text);
}

// Clamping here keeps the bar within 0..100 whatever the callers compute from block or unit
// counts.
void FirmwareUpdate::setProgress(int value, const QString& label)
{
    progressValue_ = std::clamp(value, 0, 100);
    progressLabel_ = label;
    observer_.progressed(progressValue_, progressLabel_);
}

void FirmwareUpdate::allow(bool start, bool cancel)
{
    actions_.canStart = start;
    actions_.canCancel = cancel;
    observer_.actionsChanged(actions_);
}

// Around each operation the window or the polling cycle calls: when the outermost one ends and the
// update's state differs from what it was, the environment is told once.
class FirmwareUpdate::StateNote {
public:
    // Takes a copy of the state on entry. Operations nest, for example tick() calls
    // processReceived(), so the depth counter lets only the outermost note report.
    explicit StateNote(FirmwareUpdate& u)
        : u_(u), open_(u.open_), step_(u.fudSts_), outcome_(u.outcome_), handOff_(u.state_.firmUp)
    {
        ++u_.noteDepth_;
    }
    ~StateNote()
    {
        if (--u_.noteDepth_ > 0 || !u_.env_.stateChanged)
            return;
        if (open_ != u_.open_ || step_ != u_.fudSts_ || outcome_ != u_.outcome_ || handOff_ != u_.state_.firmUp)
            u_.env_.stateChanged();
    }
    StateNote(const StateNote&) = delete;
    StateNote& operator=(const StateNote&) = delete;

private:
    FirmwareUpdate& u_;
    bool open_;
    uint8_t step_;
    FirmwareOutcome outcome_;
    FirmwareHandOff handOff_;
};

// ---------------------------------------------------------------------------------------------------
// Opening and closing

void FirmwareUpdate::OpenFirmwareUpdateForm(const QString& unitText, bool firmware)
{
    // Resets everything a former run may have left, as the object is reused for each update.
    // FirmFPGA_ comes first because the messages below choose their words by it.
    const StateNote note(*this);
    FirmFPGA_ = firmware;
    state_.firmUpFpga = !firmware;
    ui_.AddStatusComment(loopMessage(49), LogMode::FullLine, LogColour::WhiteSmoke);
    open_ = true;
    outcome_ = FirmwareOutcome::Open;
    // 255 means not started: tick() replaces it by 0 or 1 once the polling state allows a start.
    fudSts_ = 255;
    bufStr_ = FirmwareTexts::rcAnswer();
    bufStr2_.clear();
    uidStr_ = unitText;
    // Two digits make one unit, so "030102" gives 3. The "xx" of openRecovery() counts as one unit
    // until step 12 puts the real list in its place.
    uNum_ = static_cast<int>(unitText.size() / 2);
    plan_ = {};
    shown_bm_ = 0;
    last_len_ = goodErrCnt_ = fudStsStopCnt_ = noProgressCnt_ = timOutCnt_ = 0;
    rcSends_ = announceSends_ = unitListWait_ = 0;
    errF_ = false;
    error_ = FirmwareError::None;
    errorText_.clear();
    receivedText_.clear();
    lineBuf_.clear();
    unitLines_.clear();
    logText_.clear();
    file_.clear();
    sending_ = false;
    sendPos_ = 0;
    blockNo_ = 0;
    // Set before allow(), which hands the whole actions_ to the observer.
    actions_.startText = texts_.text(MsgTable::TextOther, 1);
    setProgress(0, QString());
    allow(false, true);
    // Texts from before the window opened belong to nobody; a transaction left hanging must not block us.
    inbox_.clear();
    link_.releaseTransaction();
    append(stepMessage(0) + QStringLiteral("..."));
}

void FirmwareUpdate::OpenFirmwareUpdateForm_wUidStr(bool forgetPath, bool firmware)
{
    if (forgetPath)
        newFirmPath_.clear();
    OpenFirmwareUpdateForm(FirmwareTexts::unitText(model_), firmware);
}

// Forgets any preset path, so chooseAndOpenFile() will ask for the file.
bool FirmwareUpdate::updateFirmware()
{
    if (!updateMenusEnabled() || open_)
        return false;
    OpenFirmwareUpdateForm_wUidStr(true, true);
    return true;
}

bool FirmwareUpdate::updateFpga()
{
    if (!updateMenusEnabled() || open_)
        return false;
    if (ui_.ShowWarningDialog(texts_.text(MsgTable::WarMsgs, WarningText::AskFpgaUpdate), DialogButtons::YesNo,
                              DialogIcon::Question, true) != DialogResult::Yes)
        return false;
    OpenFirmwareUpdateForm_wUidStr(true, false);
    return true;
}

// Closing is refused from the announcement of the file to the end of the progress report. Step 2
// in the Recovery state is exempt because it only leads to reading the unit list, and a recorded
// fault lifts the refusal.
bool FirmwareUpdate::closeRefused() const
{
    if (!open_ || errF_)
        return false;
    if (fudSts_ == 2 && state_.sysSts == PollState::Recovery)
        return false;
    return (fudSts_ >= 2 && fudSts_ <= 10) || fudSts_ == 14 || fudSts_ == 15;
}

bool FirmwareUpdate::requestClose()
{
    const StateNote note(*this);
    if (!open_)
        return true;
    if (closeRefused())
        return false;
    // A fault that no tick has reported yet is reported now; otherwise closing the window would
    // turn a failure into a cancellation.
    if (errF_) {
        failNow();
        return true;
    }
    if (fudSts_ == 11) {
        runStopPolling(FirmwareHandOff::Finished, false);
        close(FirmwareOutcome::Finished);
    } else {
        runStopPolling(FirmwareHandOff::None, true);
        close(FirmwareOutcome::Cancelled);
    }
    return true;
}

// Ends the dialogue without asking closeRefused() and without runStopPolling(), so firmUp and the
// polling timer stay as they are.
void FirmwareUpdate::forceClose()
{
    const StateNote note(*this);
    if (open_)
        close(FirmwareOutcome::Cancelled);
}

// The members are set before the observer is told, so an observer that looks at isOpen() or
// outcome() sees the final values.
void FirmwareUpdate::close(FirmwareOutcome outcome)
{
    open_ = false;
    sending_ = false;
    outcome_ = outcome;
    observer_.ended(outcome);
}

void FirmwareUpdate::pressStart()
{
    const StateNote note(*this);
    if (!open_)
        return;
    // In step 11 the same button carries the closing text and ends a successful update, just as
    // requestClose() does.
    if (fudSts_ == 11) {
        runStopPolling(FirmwareHandOff::Finished, false);
        close(FirmwareOutcome::Finished);
        return;
    }
    if (!actions_.canStart)
        return;
    // Disabled before the hand-off, so a second press does nothing. No step runs from here; tick()
    // goes on once the polling state has reached Update or beyond.
    allow(false, actions_.canCancel);
    runStopPolling(FirmwareHandOff::Start, false);
}

// ---------------------------------------------------------------------------------------------------
// The main window's side

PollState FirmwareUpdate::mainStatus(uint8_t& mode) const
{
    mode = state_.mode;
    return state_.sysSts;
}

// Moves only from Update or from Recovery onwards; a state between these two is left alone, and
// the environment hears of real calls to nextPollState only.
void FirmwareUpdate::advancePollState()
{
    if (state_.sysSts == PollState::Update || state_.sysSts >= PollState::Recovery) {
        state_.sysSts = nextPollState(state_.sysSts);
        if (env_.pollingStateChanged)
            env_.pollingStateChanged(int(state_.sysSts));
    }
}

// Hands the port over according to r: Start begins the update, Finished ends it, None cancels. All
// rules below judge the polling state as it was on entry, hence the copy in st.
void FirmwareUpdate::runStopPolling(FirmwareHandOff r, bool cancelMessage)
{
    const PollState st = state_.sysSts;
    const bool recoveryWait = st == PollState::RecoveryOffered || st == PollState::RecoveryReady;
    const bool cancel = r == FirmwareHandOff::None;
    // A cancel while recovery is offered or ready does not pass through None; firmUp goes straight
    // to SearchAgain at the end of the method.
    if (!(recoveryWait && cancel))
        state_.firmUp = r;
    if (r == FirmwareHandOff::Start)
        state_.firmUpFailed = false;
    // The order matters: starting from RecoveryReady calls setUpdDenied(true) and then
    // setUpdDenied(false) below, so false is the last word, while a cancel leaves it at true.
    if (st == PollState::RecoveryReady && env_.setUpdDenied)
        env_.setUpdDenied(true);
    if (cancelMessage && cancel)
        ui_.AddStatusComment(loopMessage(51), LogMode::FullLine, LogColour::WhiteSmoke);
    else if (r == FirmwareHandOff::Start && env_.setUpdDenied)
        env_.setUpdDenied(false);
    // Polling stands still in the firmware states, so a cancel or a finish must start its timer
    // again. Start does not, as the update is only beginning.
    if (isFirmwareState(st) && (cancel || r == FirmwareHandOff::Finished) && env_.restartPollingTimer)
        env_.restartPollingTimer();
    if ((recoveryWait || st >= PollState::Recovery) && cancel)
        state_.firmUp = FirmwareHandOff::SearchAgain;
}

// ---------------------------------------------------------------------------------------------------
// The tick

int FirmwareUpdate::interval() const
{
    // Step 11 needs no timer, since it only waits for a button. While blocks go out the short send
    // interval applies, 10 ms by default instead of 1000.
    if (!open_ || fudSts_ == 11)
        return 0;
    return sending_ ? cfg_.sendIntervalMs : cfg_.tickMs;
}

// Records the fault and stops the transfer, but neither closes nor shows a dialog, so it may be
// called from deep inside a step or while texts are being taken.
void FirmwareUpdate::setError(FirmwareError e, const QString& detail)
{
    if (errF_)
        return; // the first fault is the one to report
    errF_ = true;
    error_ = e;
    errorText_ = detail;
    sending_ = false;
}

void FirmwareUpdate::failNow()
{
    // A failure is reported as one: in the log, in the error box, and to the polling cycle as the end
    // of the update (it searches the port again).
    ui_.AddStatusComment(stepMessage(5) + InSqar(errorText_), LogMode::FullLine, LogColour::OrangeRed);
    ui_.ShowWarningDialog(stepMessage(5), DialogButtons::Ok, DialogIcon::Error, true);
    // Set before the hand-off; of the values runStopPolling() takes, only Start clears this flag,
    // so it survives the Finished below.
    state_.firmUpFailed = true;
    runStopPolling(FirmwareHandOff::Finished, false);
    close(FirmwareOutcome::Failed);
}

// The order of the checks is the rule here: received texts first, then a running transfer, then a
// recorded fault, then permission to run, and only then the timeout count and one step. A tick
// that arrives while another is still running, for instance from a dialog's event loop, returns at
// once.
void FirmwareUpdate::tick()
{
    const StateNote note(*this);
    if (!open_ || stepBusy_)
        return;
    BusyScope busy(stepBusy_);
    processReceived();
    // Transfer ticks return before the timeout count, so the time spent sending the file does not
    // use up the answer time of step 6.
    if (sending_) {
        pumpTransfer();
        processReceived();
        return;
    }
    if (errF_) {
        failNow();
        return;
    }
    // Below Update the port still belongs to polling, and the window only waits for Start. The
    // first step is chosen once, while fudSts_ is 255: step 1 for a recovery, which picks its file
    // later, or step 0 to choose the file first.
    if (state_.sysSts < PollState::Update) {
        const bool ready = state_.sysSts == PollState::RecoveryReady ||
                           ((state_.mode == 1 || state_.mode == 2) && state_.sysSts == PollState::Steady);
        if (!ready) {
            allow(false, actions_.canCancel);
        } else if (fudSts_ == 255) {
            append(kCrLf + kCrLf + stepMessage(1) + kCrLf);
            allow(true, actions_.canCancel);
            fudSts_ = state_.sysSts == PollState::RecoveryReady ? 1 : 0;
        }
        return;
    }
    // Only the steps waiting for a fixed answer count here; with the default of 15 the fifteenth
    // tick in such a step is the fault. Steps 1, 9 and 12 keep limits of their own.
    if (fudSts_ == 3 || fudSts_ == 6 || fudSts_ == 14) {
        if (++timOutCnt_ >= cfg_.answerTimeoutTicks)
            setError(FirmwareError::Timeout, QStringLiteral("no answer from the unit in step %1").arg(fudSts_));
    } else {
        timOutCnt_ = 0;
    }
    bool cancelled = false;
    if (!errF_)
        step(cancelled);
    processReceived();
    if (errF_)
        return; // reported by the next tick
    observer_.stepRan();
    if (cancelled) {
        runStopPolling(FirmwareHandOff::None, true);
        close(FirmwareOutcome::Cancelled);
    }
}

// The link reports success as 1. Any other result becomes a fault that quotes the command, the
// result and the link's own text.
void FirmwareUpdate::sendText(const QString& text)
{
    QString err;
    const int r = link_.sendText(text, err);
    if (r != 1)
        setError(
            FirmwareError::CommandFailed,
            QStringLiteral("\"%1\": %2%3").arg(text).arg(r).arg(err.isEmpty() ? QString() : QStringLiteral(" ") + err));
}

// A normal update runs 0, 1, 2, 3 and then 4 to 11. A recovery runs 1, 2, 12, 13, 14, 15 and joins
// at 4. The moves 1 to 2, 3 to 4, 6 to 7 and 14 to 15 are made by onTextChanged(), not here.
void FirmwareUpdate::step(bool& cancelled)
{
    switch (fudSts_) {
    case 0: {
        allow(false, actions_.canCancel);
        const int r = chooseAndOpenFile();
        cancelled = r == 0;
        break;
    }
    case 1:
        // A recovery skips step 0, which otherwise disables Start.
        if (state_.sysSts == PollState::Recovery)
            allow(false, actions_.canCancel);
        // "rc" is sent again on each tick until a right answer moves the step on. With the default
        // of 15 the sixteenth attempt is the fault.
        if (++rcSends_ > cfg_.maxRcSends) {
            setError(FirmwareError::Timeout, QStringLiteral("no right answer to \"rc\""));
            break;
        }
        sendText(QStringLiteral("rc"));
        break;
    case 2:
        if (state_.sysSts == PollState::Recovery) {
            fudSts_ = 12;
            // Step 12 uses bufStr_ for the text seen one tick earlier, so the old expectation must
            // go.
            bufStr_.clear();
            advancePollState();
            receivedText_.clear();
            append(kCrLf + stepMessage(12) + QStringLiteral("...") + kCrLf);
            sendText(QStringLiteral("monunits"));
        } else {
            allow(actions_.canStart, false);
            fudSts_ = 3;
            // onTextChanged() returns to step 2 after a wrong answer, and this counter ends that
            // loop: five announcements by default, then a fault.
            if (++announceSends_ > cfg_.maxAnnounceSends) {
                setError(FirmwareError::UnexpectedAnswer,
                         QStringLiteral("no right answer to \"%1\"").arg(FirmwareTexts::announceCommand(FirmFPGA_)));
                break;
            }
            sendText(FirmwareTexts::announceCommand(FirmFPGA_));
        }
        break;
    case 3:
    case 6:
    case 14:
        break; // the answer is checked as it arrives
    case 4:
        fudSts_ = 5;
        append(kCrLf + stepMessage(7) + QStringLiteral("...") + kCrLf);
        break;
    case 5:
        // The waiting step and its expected text are set before the first block, because texts are
        // taken between the pumps and onTextChanged() must already be able to match them.
        fudSts_ = 6;
        bufStr_ = FirmwareTexts::loadedAnswer(FirmFPGA_);
        startTransfer();
        break;
    case 7: {
        // Also catches a text of odd length: five characters give uNum_ 2, and 5 is not 4.
        if (uNum_ <= 0 || uidStr_.size() != 2 * uNum_) {
            setError(FirmwareError::UnitList, QStringLiteral("no unit to update"));
            break;
        }
        fudSts_ = 8;
        const QStringList units = FirmwareTexts::unitNumbers(uidStr_);
        // For "030102" the log names unit 3 as the one being written and "1, 2" as the others, and
        // the progress starts at 100 / 3 = 33 with "1 / 3 Unit".
        QString t = kCrLf + stepMessage(6) + QStringLiteral(": Unit ID=") + FirmwareTexts::shown(units.front());
        if (units.size() == 1) {
            t += kCrLf;
        } else {
            QStringList others;
            for (qsizetype i = 1; i < units.size(); ++i)
                others << FirmwareTexts::shown(units[i]);
            t += QLatin1Char(' ') + stepMessage(8) + QStringLiteral(": Unit ID=") + others.join(QStringLiteral(", ")) +
                 kCrLf + kCrLf;
        }
        append(t);
        setProgress(100 / uNum_, QStringLiteral("1 / %1 Unit").arg(uNum_));
        advancePollState();
        // followProgress() compares the report from its first character, so nothing received
        // earlier may remain. The expected text and the plan are ready before step 8 sends the
        // command that causes the report.
        receivedText_.clear();
        goodErrCnt_ = fudStsStopCnt_ = noProgressCnt_ = 0;
        last_len_ = 0;
        shown_bm_ = 0;
        bufStr_ = FirmwareTexts::updateAnswer(FirmFPGA_, uidStr_);
        plan_ = FirmwareTexts::progressPlan(FirmFPGA_, uidStr_);
        break;
    }
    case 8:
        fudSts_ = 9;
        sendText(FirmwareTexts::updateCommand(FirmFPGA_));
        break;
    case 9:
        followProgress();
        break;
    case 10: {
        fudSts_ = 11;
        actions_.startText = stepMessage(16);
        allow(true, actions_.canCancel);
        // The closing message depends on both choices: 19 or 20 for one unit, 17 or 18 for
        // several, the first of each pair for firmware.
        const int n = uNum_ == 1 ? (FirmFPGA_ ? 19 : 20) : (FirmFPGA_ ? 17 : 18);
        append(kCrLf + stepMessage(13) + stepMessage(n) + kCrLf);
        break;
    }
    case 11:
        break;
    case 12:
        // The list has no known length, so it counts as complete when it is not empty and did not
        // change for a whole tick. Until then each tick stores the text for the next comparison
        // and counts towards the limit.
        if (!receivedText_.isEmpty() && receivedText_ == bufStr_) {
            const std::optional<QString> list = FirmwareTexts::unitListFromMonunits(receivedText_);
            if (!list) {
                QString seen = receivedText_;
                seen.replace(kCrLf, QStringLiteral(" "));
                setError(FirmwareError::UnitList, QStringLiteral("unit list not understood: ") + seen.trimmed());
                break;
            }
            uidStr_ = *list;
            uNum_ = static_cast<int>(list->size() / 2);
            advancePollState();
            receivedText_.clear();
            // Prepared for step 14; chooseAndOpenFile() moves the step from 12 to 13 when the file
            // is good.
            bufStr_ = FirmwareTexts::announceAnswer(true);
            cancelled = chooseAndOpenFile() == 0;
        } else {
            bufStr_ = receivedText_;
            if (++unitListWait_ >= cfg_.unitListTicks)
                setError(FirmwareError::Timeout, QStringLiteral("no unit list from \"monunits\""));
        }
        break;
    case 13:
        allow(actions_.canStart, false);
        fudSts_ = 14;
        sendText(FirmwareTexts::announceCommand(true));
        break;
    case 15:
        fudSts_ = 4;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// The file

int FirmwareUpdate::chooseAndOpenFile()
{
    // Returns 1 when the file is loaded, 0 when the user cancelled, and another value after a
    // fault. A preset path skips both the file dialog and the check of the name.
    append(kCrLf + stepMessage(2) + kCrLf);
    QString path = newFirmPath_;
    if (path.isEmpty()) {
        path = ui_.askFirmwareFile(stepMessage(3));
        if (path.isEmpty())
            return 0;
        if (FirmFPGA_) {
            const QString name = QFileInfo(path).fileName().toUpper();
            // The name check ignores case, so "vxb64_a.mot" matches VXB64. Empty codes are passed
            // over, as every name contains the empty text.
            const QStringList codes = model_.isMrx72System() ? QStringList{cfg_.mrxProgramCode} : cfg_.programCodes;
            const bool named = std::any_of(codes.begin(), codes.end(), [&](const QString& c) {
                return !c.isEmpty() && name.contains(c.toUpper());
            });
            if (!named && ui_.ShowWarningDialog(stepMessage(15), DialogButtons::YesNo, DialogIcon::Warning, true) !=
                              DialogResult::Yes)
                return 0;
        }
    }
    // Checked whole before anything is sent: a unit given a damaged program may not start again.
    const ProgramFileCheck c =
        readProgramFile(path, FirmFPGA_ ? ProgramFileKind::SRecord : ProgramFileKind::IntelHex, file_);
    if (!c.ok) {
        file_.clear();
        const QString where = c.line > 0 ? QStringLiteral(" (line %1)").arg(c.line) : QString();
        setError(c.unreadable ? FirmwareError::FileUnreadable : FirmwareError::FileInvalid,
                 QFileInfo(path).fileName() + QStringLiteral(": ") + c.reason + where);
        return -1;
    }
    // In recovery "dbg" is not sent.
    if (state_.sysSts < PollState::Recovery) {
        QString err;
        const int r = link_.sendText(QStringLiteral("dbg"), err);
        if (r != 1) {
            setError(FirmwareError::CommandFailed, QStringLiteral("\"dbg\": %1 %2").arg(r).arg(err));
            // A link result of 0 is turned into -1, because the callers take 0 for a cancellation
            // by the user.
            return r == 0 ? -1 : r;
        }
    }
    // Serves both callers: 0 becomes 1 (check with "rc"), 12 becomes 13 (announce the file).
    ++fudSts_;
    append(kCrLf + stepMessage(4) + kCrLf);
    return 1;
}

// Sends the first blocks at once; the ticks send the rest for as long as sending_ stays true.
void FirmwareUpdate::startTransfer()
{
    sendPos_ = 0;
    blockNo_ = 0;
    sending_ = !file_.isEmpty();
    if (!sending_)
        setError(FirmwareError::FileInvalid, QStringLiteral("no file to send"));
    else
        pumpTransfer();
}

void FirmwareUpdate::pumpTransfer()
{
    if (errF_) {
        sending_ = false;
        return;
    }
    const qsizetype total = file_.size();
    // Rounded up, so 100 bytes make 4 blocks, the last of 4 bytes. After the first block the bar
    // shows 1 * 100 / 4 = 25, while the label counts bytes and shows 32 %.
    const int blocks = static_cast<int>((total + kBlockBytes - 1) / kBlockBytes);
    const qint64 started = clock_.nowMs();
    int sentNow = 0;
    while (sendPos_ < total) {
        const qsizetype n = std::min<qsizetype>(kBlockBytes, total - sendPos_);
        QString err;
        const int r = link_.writeBlock(reinterpret_cast<const uint8_t*>(file_.constData()) + sendPos_,
                                       static_cast<size_t>(n), err);
        // The position moves only after a successful write, so bytesSent() does not count the
        // failed block.
        if (r != 1) {
            setError(FirmwareError::WriteFailed, QStringLiteral("block %1: %2 %3").arg(blockNo_ + 1).arg(r).arg(err));
            return;
        }
        sendPos_ += n;
        ++blockNo_;
        setProgress(static_cast<int>(qint64(blockNo_) * 100 / blocks),
                    QString::number(sendPos_) + QStringLiteral(" Byte ( ") +
                        QString::number(qint64(sendPos_) * 100 / total) + QStringLiteral(" % )"));
        // The limits are checked after a block, so each pump sends at least one and may overrun
        // the time by one write. By default a pump sends at most 64 blocks, which is 2048 bytes.
        if (++sentNow >= cfg_.maxBlocksPerPump || clock_.nowMs() - started >= cfg_.sendBudgetMs)
            break;
    }
    if (sendPos_ >= total)
        sending_ = false;
}

// ---------------------------------------------------------------------------------------------------
// The unit's texts

void FirmwareUpdate::unitLinesFrom(const QString& chunk)
{
    // Builds whole lines for display only; the steps work on receivedText_. A chunk may end
    // anywhere: "ab\r" followed by "\ncd" yields the line "ab" and keeps "cd" for the next chunk.
    // Empty lines are dropped.
    lineBuf_ += chunk;
    qsizetype at;
    while ((at = lineBuf_.indexOf(QLatin1Char('\n'))) >= 0) {
        QString line = lineBuf_.left(at);
        lineBuf_.remove(0, at + 1);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        unitLines_ << line;
        observer_.unitLineReceived(line);
    }
}

void FirmwareUpdate::processReceived()
{
    const StateNote note(*this);
    const QStringList chunks = inbox_.take();
    for (const QString& chunk : chunks) {
        // Handling a chunk calls the observer, which may close the window; the chunks not yet
        // handled are then dropped.
        if (!open_)
            return;
        unitLinesFrom(chunk);
        const PollState st = state_.sysSts;
        // Unit lists and progress reports are judged as a whole and therefore collected. In the
        // other states each chunk replaces the last, and onTextChanged() keeps track of what is
        // still missing.
        if (st == PollState::UpdateProgress || st == PollState::RecoveryUnitList || st == PollState::RecoveryProgress)
            receivedText_ += chunk;
        else
            receivedText_ = chunk;
        onTextChanged();
    }
}

void FirmwareUpdate::onTextChanged()
{
    const QString& t = receivedText_;
    switch (fudSts_) {
    case 1: {
        // The expected text counts down the characters still to come.
        const QString rc = FirmwareTexts::rcAnswer();
        // For an answer of 15 characters, a first chunk of 4 leaves 11 to come. A chunk longer
        // than the rest cannot belong to the answer, so the match starts over, and step 1 sends
        // "rc" again.
        if (t.size() > bufStr_.size()) {
            bufStr_ = rc;
            return;
        }
        if (bufStr_.size() == rc.size()) {
            if (!t.startsWith(QLatin1String("rc"))) {
                bufStr_ = rc;
                return;
            }
            bufStr2_ = t;
        } else {
            bufStr2_ += t;
        }
        bufStr_ = bufStr_.mid(t.size());
        if (bufStr_.isEmpty()) {
            if (FirmwareTexts::rcAnswerAccepted(bufStr2_)) {
                bufStr_ = FirmwareTexts::announceAnswer(FirmFPGA_);
                fudSts_ = 2;
            } else {
                bufStr_ = rc;
            }
        }
        return;
    }
    case 3:
    case 6:
    case 14:
        // Each chunk must continue the expected text exactly: with "abcd" expected, "ab" leaves
        // "cd". The step moves on when nothing is left; a chunk that runs past the end counts as a
        // wrong answer.
        if (!t.isEmpty() && bufStr_.startsWith(t)) {
            bufStr_ = bufStr_.mid(t.size());
            if (bufStr_.isEmpty())
                fudSts_ = fudSts_ == 3 ? 4 : fudSts_ == 6 ? 7 : 15;
            return;
        }
        if (fudSts_ == 6) {
            QString seen = t;
            setError(FirmwareError::UnexpectedAnswer,
                     QStringLiteral("after the file: ") + seen.replace(kCrLf, QStringLiteral(" ")).trimmed());
            return;
        }
        // The partly consumed expectation is restored in full before step 2 repeats the
        // announcement.
        bufStr_ = FirmwareTexts::announceAnswer(fudSts_ == 14 ? true : FirmFPGA_);
        if (fudSts_ == 3)
            fudSts_ = 2; // announce again
        else
            setError(FirmwareError::UnexpectedAnswer, QStringLiteral("the unit did not accept \"us\""));
        return;
    default:
        return;
    }
}

// Logs one point and marks it in shown_bm_, so that it appears once. The bitmap has 32 bits, so a
// plan must stay below 32 points.
void FirmwareUpdate::showPoint(size_t k)
{
    const FirmwareTexts::ProgressPoint& p = plan_.points[k];
    if (p.message == 10)
        append(stepMessage(10) + QStringLiteral(": Unit ID=") + FirmwareTexts::shown(p.unit) + kCrLf);
    else
        append(kCrLf + stepMessage(p.message) + QStringLiteral("...") + kCrLf);
    shown_bm_ |= int32_t(1) << k;
    // With 3 units, point 0 means that the second is in work: 2 * 100 / 3 = 66 and "2 / 3 Unit".
    // The last point leaves the bar alone.
    if (k + 1 < plan_.points.size())
        setProgress(static_cast<int>((k + 2) * 100 / size_t(uNum_)),
                    QStringLiteral("%1 / %2 Unit").arg(k + 2).arg(uNum_));
}

void FirmwareUpdate::followProgress()
{
    const int L = static_cast<int>(receivedText_.size());
    const int expected = static_cast<int>(bufStr_.size());
    // However the text stands, it must move now and then.
    if (L == last_len_) {
        // Before the first character the shorter answer limit applies, 15 ticks by default; after
        // it the long one, 180.
        if (++noProgressCnt_ >= (L == 0 ? cfg_.answerTimeoutTicks : cfg_.pointStallTicks)) {
            setError(FirmwareError::Stalled, QStringLiteral("no progress report from the units"));
            return;
        }
    } else {
        noProgressCnt_ = 0;
    }
    if (L == 0)
        return;
    // The report must be a prefix of the expected text at every tick. The message quotes it from
    // two characters before the length last found good, so that the deviation stands out.
    if (L > expected || receivedText_ != bufStr_.left(L)) {
        QString seen = receivedText_.mid(std::max(0, last_len_ - 2));
        setError(FirmwareError::UnexpectedAnswer,
                 QStringLiteral("the units answered: ") + seen.replace(kCrLf, QStringLiteral(" ")).trimmed());
        return;
    }
    const size_t points = plan_.points.size();
    // Points passed since the last tick are still logged before the step ends.
    if (L == expected) {
        for (size_t k = 0; k < points; ++k)
            if (!(shown_bm_ & (int32_t(1) << k)))
                showPoint(k);
        fudSts_ = 10;
        return;
    }
    for (size_t k = 0; k < points; ++k) {
        const int len = plan_.points[k].length;
        // Only points passed since the last tick count; when one is reached, earlier ones not yet
        // shown are logged first, in order.
        if (len > L || len <= last_len_)
            continue;
        for (size_t j = 0; j <= k; ++j)
            if (!(shown_bm_ & (int32_t(1) << j)))
                showPoint(j);
    }
    // Within a few characters of the end: a lost line end may never come, but the result line must be
    // there, or the update has not succeeded.
    if (expected - L < 5 && receivedText_.contains(FirmwareTexts::resultLine(FirmFPGA_))) {
        // With 200 characters expected and 197 received, 3 are missing, which is below 5. The
        // report is accepted on the third such tick, leaving the missing characters time to
        // arrive.
        if (++goodErrCnt_ >= 3) {
            fudSts_ = 10;
            return;
        }
    }
    // At the start position or exactly at a progress point silence is normal, so only the long
    // limit above applies. Anywhere else the text stands in the middle of a report, and stallTicks
    // unchanged ticks in a row, 10 by default, are a fault.
    bool atPoint = L == plan_.startPos;
    for (const auto& p : plan_.points)
        atPoint = atPoint || p.length == L;
    if (L == last_len_ && !atPoint) {
        if (++fudStsStopCnt_ >= cfg_.stallTicks) {
            setError(FirmwareError::Stalled, QStringLiteral("the units stopped reporting progress"));
            return;
        }
    } else {
        fudStsStopCnt_ = 0;
    }
    // Stored last, since the checks above need the length of the previous tick.
    last_len_ = L;
}

} // namespace cvm
