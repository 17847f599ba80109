/*
 * Runs the link to the system as a state machine that moves on with each timer tick. tick() first
 * deals with what pre-empts normal work (program end, edit token, firmware hand-over, a step still
 * open). It then does one step chosen by the mode and s_.sysSts: search the port, wait for
 * stability, read the whole system, poll steadily. Failed reads and polls go to errorHandling(),
 * which picks the state to resume from. s_.stepRunning marks a step in progress; while it stays
 * set, later ticks do no more than the reduced step of tickUnderErrorDialog().
 */
#include "monitor/polling_cycle.h"
#include "base/link_result.h"
#include "base/log_line.h"
#include "base/status_texts.h"

#include "base/message_tables.h"
#include "base/ui_port.h"
#include "monitor/console_state.h"
#include "monitor/polling_steps.h"

namespace cvm {

namespace {

constexpr uint8_t kOffLine = uint8_t(OpMode::OffLine);
constexpr uint8_t kNoMode = uint8_t(OpMode::NoMode);

// Status flags of the system status.
constexpr uint8_t kNotReady = 0x08;
// Includes the kNotReady bit, so either of its two bits keeps the stability check waiting.
constexpr uint8_t kUnsettled = 0x18;
constexpr uint8_t kErrorsPending = 0x20;

constexpr int kContinue = 0;

// Never yields 0, so a count of 0 means a fresh start. After 250 comes 1, which keeps steps taken
// every 10 or 50 ticks evenly spaced across the wrap. Steps taken every 20 ticks have one longer
// gap there: 30 ticks from 240 to 20.
uint8_t nextTickCount(uint8_t t)
{
    return t >= 250 ? 1 : uint8_t(t + 1);
}

// Unit errors after which the system is read again from the stability check on.
bool needsNewRead(int errNo)
{
    return errNo == 7 || errNo == 21 || errNo == 32;
}

// The scope of one tick; it tells a re-entered tick from a fresh one.
class TickScope {
public:
    explicit TickScope(int& depth) : depth_(depth) { ++depth_; }
    ~TickScope() { --depth_; }
    TickScope(const TickScope&) = delete;
    TickScope& operator=(const TickScope&) = delete;

private:
    int& depth_;
};

} // namespace

PollingCycle::PollingCycle(ConsoleState& state, UiPort& ui, const MessageTables& texts, PollingSteps& steps,
                           ModeSystem& modeSystem)
    : s_(state), ui_(ui), texts_(texts), steps_(steps), modes_(state, ui, texts, modeSystem), busy_(state)
{
}

void PollingCycle::configureStart(uint8_t storedMode, const QString& startFile)
{
    staFName_ = startFile;
    // The start file is opened only OFF-LINE, so naming one overrides the stored mode. A stored
    // value above 2 is no mode and also gives OFF-LINE.
    s_.ini_mode = (!startFile.isEmpty() || storedMode > 2) ? kOffLine : storedMode;
}

void PollingCycle::log(const QString& text, int mode, const QString& colour)
{
    ui_.AddStatusComment(text, mode, colour);
}

void PollingCycle::setInterval(int ms)
{
    // Steps ask for their interval on every tick; without this return the listener would be called
    // each time.
    if (interval_ == ms)
        return;
    interval_ = ms;
    if (timerListener_)
        timerListener_(timerEnabled_, interval_);
}

void PollingCycle::stopTimer()
{
    timerEnabled_ = false;
    if (timerListener_)
        timerListener_(timerEnabled_, interval_);
}

void PollingCycle::restartTimer()
{
    timerEnabled_ = true;
    if (timerListener_)
        timerListener_(timerEnabled_, interval_);
}

void PollingCycle::setTimerListener(std::function<void(bool, int)> listener)
{
    // The current state is not replayed: the listener hears nothing until the next change.
    timerListener_ = std::move(listener);
}

void PollingCycle::advanceTick()
{
    s_.tickCnt = nextTickCount(s_.tickCnt);
}

void PollingCycle::tick()
{
    TickScope scope(depth_);

    if (steps_.programEnding()) {
        stopTimer();
        return;
    }
    if (steps_.startupCheckFailed()) {
        steps_.closeMainWindow();
        return;
    }
    // Stands before the mode and link work, so a deferred mode change and a file take-over also
    // wait until the edit ends.
    if (s_.editToken)
        return;
    if (s_.sysSts != PollState::Steady)
        steps_.updatesAllowed(false);
    // Has to come before the update branch: tickFirmwareUpdate() would take SearchAgain in the
    // Update state for an update that ended and go to Steady instead of searching.
    if (s_.firmUp == FirmwareHandOff::SearchAgain) {
        s_.sysSts = PollState::Searching;
        s_.firmUp = FirmwareHandOff::None;
        return;
    }
    // Relies on the order of PollState: RecoveryOffered, RecoveryReady and the take-over states
    // have to lie below Update, or their branches further down would never run.
    if (s_.sysSts >= PollState::Update) {
        tickFirmwareUpdate();
        return;
    }
    if (s_.sysSts == PollState::RecoveryOffered) {
        advanceTick();
        s_.sysSts = PollState::RecoveryReady;
        return;
    }
    if (s_.sysSts == PollState::RecoveryReady) {
        // Without Start the state stays here and the link is left alone.
        if (s_.firmUp == FirmwareHandOff::Start)
            s_.sysSts = PollState::Recovery;
        return;
    }
    // An event loop run by a step's dialog can deliver further ticks. depth_ catches one nested in
    // another tick; stepRunning also catches one during a mode change started by requestMode(),
    // where depth_ is only 1.
    if (s_.stepRunning || depth_ > 1) {
        tickUnderErrorDialog();
        return;
    }
    if (pendingMode_) {
        const uint8_t wanted = *pendingMode_;
        // Emptied before the change runs, so a new request made during its dialogs is kept for a
        // later tick. The mode is tested again below because the state may have changed since the
        // request was accepted.
        pendingMode_.reset();
        if (ModeSwitch::modeItemEnabled(s_, wanted))
            runMode(wanted);
        return;
    }

    if (s_.mode == kNoMode)
        enterStartMode();
    if (s_.mode == kOffLine) {
        tickOffLine();
        return;
    }
    if (s_.mode == kNoMode)
        return; // the start mode could not be entered; the next tick tries again

    s_.stepRunning = true;
    if (s_.online4the1stTime) {
        s_.online4the1stTime = false;
        s_.fV = ProtocolVariant::Legacy;
    }
    uint8_t flags = 0;
    switch (s_.sysSts) {
    case PollState::Searching:
        // searchPort() clears stepRunning itself.
        s_.lastSearchResult = searchPort();
        return;
    case PollState::CheckingStability:
        checkStability();
        s_.stepRunning = false;
        return;
    case PollState::ReadingSystem: {
        const int r = readWholeSystem(flags);
        // stepRunning stays set on this path, so ticks that still arrive start no new read.
        if (r == 0)
            return; // the main window is closing
        // A read that went through while the system reported not ready goes to errorHandling(1).
        // With the port open that resets the data and stays in ReadingSystem, so the next tick
        // reads again.
        if (r == 1 && !(flags & kNotReady)) {
            s_.sysSts = PollState::Steady;
            s_.linkLost = false;
            s_.stepRunning = false;
            steps_.fullReadSucceeded(s_.last_mode == kOffLine);
            return;
        }
        errorHandling(r);
        return;
    }
    case PollState::Steady: {
        const int r = pollSteady(flags);
        if (r == 1 || (flags & kNotReady)) {
            s_.stepRunning = false;
            return;
        }
        errorHandling(r);
        return;
    }
    default:
        // A state without a step of its own is led back: to ReadingSystem when the port is open,
        // otherwise to Searching.
        errorHandling(0);
        return;
    }
}

// Chooses where to resume: a closed port, a vanished device or an echo leads to a new port search,
// other failures to a new full read. Error 16 in steady polling changes nothing. Only a loss of
// steady polling sets linkLost and closes the windows.
void PollingCycle::errorHandling(int result)
{
    if (steps_.portOpen()) {
        if (s_.sysSts == PollState::Steady) {
            if (result == int(LinkResult::UnitError16)) {
                // The unit answered with error code 16: not a failure of the link.
                s_.stepRunning = false;
                return;
            }
            s_.linkLost = true;
            InitStaticData(true, (result == int(LinkResult::DeviceGone) || result == int(LinkResult::Echo))
                                     ? PollState::Searching
                                     : PollState::ReadingSystem);
            steps_.closeWindows();
        } else if (s_.sysSts != PollState::Searching) {
            // -22: the last attempt failed on writing or clearing the port, so the device behind it is gone;
            // reading again on the same handle would fail the same way for ever, so look for the port anew,
            // as steady polling does.
            InitStaticData(true, (result == int(LinkResult::DeviceGone) || result == int(LinkResult::Echo))
                                     ? PollState::Searching
                                     : PollState::ReadingSystem);
        }
    } else if (s_.sysSts != PollState::Searching) {
        InitStaticData(true, PollState::Searching);
    }
    s_.stepRunning = false;
}

void PollingCycle::InitStaticData(bool resetTabs, PollState state)
{
    s_.sysSts = state;
    // A restart at ReadingSystem keeps both values; only going back to the stability check or
    // further clears them.
    if (state <= PollState::CheckingStability) {
        s_.stabilityCnt = 0;
        s_.fullReadResume = 0;
    }
    s_.tickCnt = 0;
    s_.fV = ProtocolVariant::Legacy;
    steps_.staticDataReset(resetTabs);
}

void PollingCycle::takeOverLoadedFile(LoadedPart part, LoadedFrom from)
{
    // The four take-over states have to follow each other as file, names, backup, backup names.
    // Names only adds 1 and a backup adds 2, so names from a backup give offset 3.
    s_.sysSts = PollState(uint8_t(PollState::TakeOverFile) + (part == LoadedPart::NamesOnly ? 1 : 0) +
                          (from == LoadedFrom::Backup ? 2 : 0));
}

void PollingCycle::returnToSearch()
{
    s_.sysSts = PollState::Searching;
}

int PollingCycle::searchPort()
{
    setInterval(kSearchIntervalMs);
    // Other results leave the state as it is, and the next tick tries again.
    const int r = steps_.portCheck();
    if (r == 1) {
        s_.stabilityCnt = 0;
        s_.fullReadResume = 0;
        s_.sysSts = PollState::CheckingStability;
    } else if (r == int(LinkResult::UpdateAgreed)) {
        s_.sysSts = PollState::RecoveryOffered;
        // Set here because the recovery branches of tick() do not set an interval themselves.
        setInterval(kFastIntervalMs);
        s_.tickCnt = 0;
        steps_.recoveryOffered();
    }
    s_.stepRunning = false;
    return r;
}

// Reads entry[0] unchecked, so the caller has to rule out an empty entry first.
bool PollingCycle::ignoredWhileSettling(const std::vector<uint8_t>& entry) const
{
    switch (entry[0]) {
    case 2:
    case 3:
    case 8:
    case 9:
    case 10:
    case 12:
    case 13:
        return true;
    case 32:
        // An entry of 32, 5, 255 is ignored, while 32, 5, 1 or one with fewer than three bytes
        // counts as a failure.
        return entry.size() > 2 && entry[2] == 255; // a box without a slot
    default:
        return false;
    }
}

// Returns 1 when a check was completed, 2 when the system is still unsettled, otherwise the link's
// failure. A 1 does not mean stable: stabilityCnt tells that, having been raised by a clean check
// or set to 0 by a failed one.
int PollingCycle::checkNetworkStability()
{
    uint8_t flags = 0;
    int r = steps_.readStatusFlags(flags);
    if (r != 1)
        return r;
    // An unsettled system neither raises nor clears the count.
    if (flags & kUnsettled)
        return 2;
    if (!(flags & kErrorsPending)) {
        ++s_.stabilityCnt;
        return 1;
    }

    bool failed = false;
    std::vector<uint8_t> lastFailure;
    // The limit ends the loop even if the unit keeps delivering entries.
    for (int n = 0; n < kMaxErrorEntries; ++n) {
        std::vector<uint8_t> entry;
        r = steps_.readErrorEntry(entry);
        if (r == int(LinkResult::BadChecksum))
            break; // no entry left
        if (r != 1)
            return r;
        if (entry.empty() || ignoredWhileSettling(entry))
            continue;
        // Reported, but it does not spoil the check.
        if (entry[0] == 15) {
            steps_.reportErrorEntry(entry);
            continue;
        }
        failed = true;
        lastFailure = std::move(entry);
    }
    if (failed) {
        // One entry is reported however many failed: the last one read.
        steps_.reportErrorEntry(lastFailure);
        s_.stabilityCnt = 0;
    } else {
        ++s_.stabilityCnt;
    }
    return 1;
}

void PollingCycle::checkStability()
{
    setInterval(kFastIntervalMs);
    // A reset count of 0 makes the first check run at once, the next ones every tenth tick. The
    // waiting results below return without advancing, so they are checked again at the next tick
    // and not ten ticks later.
    if (s_.tickCnt % 10 == 0) {
        // The first check of a series writes the text and later ones add a dot to it. A failed
        // check sets the count to 0, so the text starts anew.
        if (s_.stabilityCnt == 0)
            log(texts_.text(MsgTable::CurrStsStrs, StatusText::CheckingStability), LogMode::NewLine,
                LogColour::WhiteSmoke);
        else
            log(QStringLiteral("\uFF0E"), kContinue, LogColour::WhiteSmoke);
        const int r = checkNetworkStability();
        if (r == 1 && s_.stabilityCnt >= kStableChecks) {
            log(QString(), LogMode::EndLine, QString());
            s_.tickCnt = 0;
            s_.sysSts = PollState::ReadingSystem;
            return;
        }
        if (r == 2 || r == int(LinkResult::UnitError16))
            return; // checked again at the next tick
        if (r != 1) {
            s_.sysSts = PollState::Searching;
            s_.fullReadResume = 0;
            return;
        }
    }
    if (s_.sysSts == PollState::CheckingStability)
        advanceTick();
}

int PollingCycle::readWholeSystem(uint8_t& flags)
{
    flags = 0;
    return steps_.fullRead(flags);
}

int PollingCycle::pollSteady(uint8_t& flags)
{
    flags = 0;
    int r = 1;
    // Counts 0, 7 and 14 of every 20 spread the reads over separate ticks. The slower ones below
    // can still share a tick with them: at 100, level meters and optics both run; at 20, level
    // meters and system status.
    switch (s_.tickCnt % 20) {
    case 0:
        r = steps_.levelMeters();
        break;
    case 7:
        r = steps_.boxSwitches();
        break;
    case 14:
        r = steps_.selectedParams();
        break;
    default:
        break;
    }
    if (r != 1)
        return r;

    switch (s_.tickCnt % 50) {
    case 0: {
        // Tested only every 50 ticks, so a log line may come that much after its due time.
        const bool logDue = s_.OptLogTime.isValid() && steps_.now() >= s_.OptLogTime;
        r = steps_.optics(logDue);
        if (r != 1)
            return r;
        break;
    }
    case 20: {
        r = steps_.systemStatus(flags);
        if (r != 1)
            return r;
        // Leaves before the count advances, so the next tick comes back to the same position and
        // asks for the status again.
        if (flags & kNotReady)
            return 1;
        if (flags & kErrorsPending) {
            // If the call leaves 255 in place, neither branch below is taken on the error number.
            int errNo = 255;
            bool refresh = false;
            r = steps_.readErrorDetails(errNo, refresh);
            if (r != 1)
                return r;
            if (needsNewRead(errNo) || refresh) {
                if (steps_.fileLoaded())
                    steps_.markConfigChanged();
                InitStaticData(true, PollState::CheckingStability);
                steps_.closeWindows();
            } else if (errNo == 0) {
                steps_.refreshChannelList();
            }
        }
        break;
    }
    default:
        break;
    }

    // After a reset the count has to stay 0, or the first stability check would wait until 10. A
    // firmware update waiting to start is not entered then either.
    if (s_.sysSts != PollState::CheckingStability) {
        advanceTick();
        if (s_.firmUp == FirmwareHandOff::Start)
            s_.sysSts = PollState::Update;
    }
    return 1;
}

void PollingCycle::tickUnderErrorDialog()
{
    // Without a blocking dialog the interrupted step may be in the middle of its own exchange, so
    // nothing is sent.
    if (!s_.errorDialogBlocks || s_.mode == kNoMode)
        return;
    advanceTick();
    if (s_.tickCnt % 20 != 0)
        return;
    uint16_t presence = 0;
    if (steps_.readPresence(presence) == 1) {
        steps_.showTopologyOnly(presence);
        return;
    }
    // Reached when the presence read failed. With the port still open only the dialogs are closed
    // and the state stays; with the port closed the search starts here and the block is lifted.
    if (s_.sysSts != PollState::Searching) {
        steps_.closeErrorDialogs();
        if (!steps_.portOpen()) {
            InitStaticData(true, PollState::Searching);
            s_.errorDialogBlocks = false;
        }
    }
}

void PollingCycle::enterStartMode()
{
    // A mode change with its questions and the start file's dialogs: ticks meanwhile only run the reduced step.
    s_.stepRunning = true;
    steps_.layoutDefaultWindows();
    modes_.SetOrUpdateModeSts(s_.ini_mode <= 2 ? s_.ini_mode : kOffLine);
    steps_.refreshSystemPage();
    // The mode is tested again because the change above may have been refused; the file is opened
    // only once OFF-LINE is really reached.
    if (s_.mode == kOffLine && !staFName_.isEmpty())
        steps_.openStartFile(staFName_);
    steps_.showOpticalMetersIfPreferred();
    s_.stepRunning = false;
}

void PollingCycle::tickOffLine()
{
    setInterval(kFastIntervalMs);
    advanceTick();
    const PollState st = s_.sysSts;
    if (!isFileTakeOver(st))
        return;

    s_.stepRunning = true;
    const bool rtNames = st == PollState::TakeOverNames || st == PollState::TakeOverBackupNames;
    if (!rtNames)
        steps_.takeOverLoadedModel();
    QString name;
    if (rtNames) {
        name = steps_.loadedRtNameFileName();
    } else if (st == PollState::TakeOverBackup) {
        name = steps_.loadedFileName();
        // "D:/sys/backup1.dat" is shown as "backup1.dat". A name without the word gives -1 and is
        // shown whole.
        const qsizetype at = name.indexOf(QStringLiteral("backup"));
        if (at > 0)
            name = name.mid(at);
        // Comes after the name was fetched, as the log line below still needs it.
        steps_.forgetLoadedFile();
    } else {
        name = steps_.loadedFileName();
    }
    log(texts_.text(MsgTable::CurrStsStrs, rtNames ? StatusText::NamesLoaded : StatusText::FileLoaded) +
            QStringLiteral(": [ ") + name + QStringLiteral(" ]"),
        LogMode::FullLine, LogColour::WhiteSmoke);
    log(texts_.text(MsgTable::CurrStsStrs, StatusText::Completed), LogMode::FullLine, LogColour::Lightgreen);
    // Ends the take-over, so it runs once. It is also the state from which polling begins when the
    // console goes on-line.
    s_.sysSts = PollState::Searching;
    s_.stepRunning = false;
}

void PollingCycle::tickFirmwareUpdate()
{
    // No tick follows until restartTimer() is called; firmUp then decides which of the endings
    // below applies.
    if (s_.firmUp == FirmwareHandOff::Start) {
        // The firmware update window drives the port until it hands it back.
        stopTimer();
        return;
    }
    if (s_.firmUp == FirmwareHandOff::Finished) {
        s_.sysSts = PollState::Searching;
        s_.firmUp = FirmwareHandOff::None;
        s_.fV = ProtocolVariant::Legacy;
        steps_.forgetPort();
        // A failed update ends this way too; its failure is in the log already, and "finished" would
        // tell the opposite.
        if (!s_.firmUpFailed) {
            QString text = texts_.text(MsgTable::CurrStsStrs, StatusText::FirmwareUpdateFinished);
            const QString firmwareWord = texts_.text(MsgTable::VxbStdText, 0);
            // replace() with an empty search text would insert the new word around every
            // character, so an empty table text is skipped.
            if (s_.firmUpFpga && !firmwareWord.isEmpty())
                text.replace(firmwareWord, texts_.text(MsgTable::VxbStdText, 1));
            if (steps_.hasMrx72())
                text.replace(QStringLiteral("VXB"), QStringLiteral("MRX"));
            log(text, LogMode::FullLine, LogColour::WhiteSmoke);
        }
        // Cleared so that this failure does not silence the message of the next update.
        s_.firmUpFailed = false;
        steps_.discardPortOutput();
        return;
    }
    // Neither Start nor Finished: the update ended without a result to report, so the cycle
    // returns to where it came from.
    if (s_.sysSts >= PollState::Recovery) {
        s_.sysSts = PollState::Searching; // the update had started from the recovery path
    } else {
        s_.sysSts = PollState::Steady;
        steps_.updatesAllowed(true);
    }
    s_.firmUp = FirmwareHandOff::None;
}

void PollingCycle::runMode(uint8_t mode)
{
    // The change can open dialogs; ticks arriving meanwhile must not start a step of their own.
    s_.stepRunning = true;
    modes_.SetOrUpdateModeSts(mode);
    s_.stepRunning = false;
}

PollingCycle::ModeRequest PollingCycle::requestMode(uint8_t mode)
{
    if (mode > 2 || !ModeSwitch::modeItemEnabled(s_, mode))
        return ModeRequest::Refused;
    // The step that holds the console runs on this very thread; waiting for it here would never end.
    if (s_.stepRunning || depth_ > 0) {
        // There is one slot, so a later request replaces an earlier one. Deferred does not promise
        // the change: tick() drops it if the mode can no longer be chosen by then.
        pendingMode_ = mode;
        return ModeRequest::Deferred;
    }
    runMode(mode);
    return ModeRequest::Done;
}

} // namespace cvm
