/*
 * Carries out changes between OFF-LINE, MONITOR and CONTROL and supplies the names, bar texts and
 * colours of the modes. On the way to MONITOR or CONTROL, SetOrUpdateModeSts settles the questions
 * that can cancel the change before it touches the poll state and the mode. Dialogs and work on
 * the windows go through ui_ and sys_, while the new mode, the previous one and the poll state are
 * written to the shared ConsoleState.
 */
#include "monitor/mode_switch.h"
#include "base/log_line.h"
#include "base/status_texts.h"
#include "base/warning_texts.h"

#include "base/message_tables.h"
#include "base/ui_port.h"
#include "monitor/console_state.h"

namespace cvm {

namespace {

constexpr uint8_t kOffLine = uint8_t(OpMode::OffLine);
constexpr uint8_t kMonitor = uint8_t(OpMode::Monitor);
constexpr uint8_t kControl = uint8_t(OpMode::Control);
constexpr uint8_t kNoMode = uint8_t(OpMode::NoMode);

} // namespace

ModeSwitch::ModeSwitch(ConsoleState& state, UiPort& ui, const MessageTables& texts, ModeSystem& system)
    : s_(state), ui_(ui), texts_(texts), sys_(system)
{
}

QString ModeSwitch::GetModeStr(uint8_t mode)
{
    switch (mode) {
    case kOffLine:
        return QStringLiteral("OFF_LINE");
    case kMonitor:
        return QStringLiteral("MONITOR");
    case kControl:
        return QStringLiteral("CONTROL");
    default:
        return QStringLiteral("NO_MODE");
    }
}

QString ModeSwitch::modeChgStr(uint8_t oldMode, uint8_t newMode)
{
    return GetModeStr(oldMode) + QStringLiteral(" \u2192 ") + GetModeStr(newMode);
}

QString ModeSwitch::modeBarText(uint8_t mode)
{
    switch (mode) {
    case kOffLine:
        return QStringLiteral("OFF-LINE");
    case kMonitor:
        return QStringLiteral("MONITOR");
    case kControl:
        return QStringLiteral("CONTROL");
    default:
        return QString();
    }
}

QString ModeSwitch::modeBarColour(uint8_t mode)
{
    switch (mode) {
    case kOffLine:
        return QStringLiteral("WhiteSmoke");
    case kMonitor:
        return QStringLiteral("LimeGreen");
    case kControl:
        return QStringLiteral("Crimson");
    default:
        return QString();
    }
}

bool ModeSwitch::modeItemEnabled(const ConsoleState& state, uint8_t target)
{
    if (state.editToken)
        return false;
    if (target == kOffLine)
        return state.sysSts == PollState::Steady || state.sysSts == PollState::Searching;
    // From OFF-LINE both on-line modes are open in any poll state; a change between MONITOR and
    // CONTROL has to wait for Steady.
    if (target == kMonitor || target == kControl)
        return state.mode == kOffLine || state.sysSts == PollState::Steady;
    return false;
}

void ModeSwitch::log(const QString& text, const QString& colour)
{
    ui_.AddStatusComment(text, LogMode::FullLine, colour);
}

bool ModeSwitch::askAboutRoutingNames()
{
    QString question = texts_.text(MsgTable::WarMsgs, WarningText::NamesNotKeptOnLine);
    if (sys_.fileLoaded())
        question += texts_.text(MsgTable::WarMsgs, WarningText::AskSaveToFile) + QStringLiteral("\r'") +
                    sys_.loadedFileName() + QLatin1Char('\'');
    else
        question += texts_.text(MsgTable::WarMsgs, WarningText::AskSaveToNewFile);
    const DialogResult answer = ui_.ShowWarningDialog(question, DialogButtons::YesNoCancel, DialogIcon::Warning, true);
    // A box closed without an answer counts as Cancel, the safe default.
    if (answer != DialogResult::Yes && answer != DialogResult::No)
        return false;
    // True lets the mode change go on. No gives the names up without saving; Yes goes on only if
    // the save succeeds, so a failed or declined save keeps both the names and the old mode.
    return answer == DialogResult::No || sys_.saveConfiguration();
}

bool ModeSwitch::leaveOffLine(bool toControl)
{
    if (sys_.unitsPresent()) {
        // MONITOR asked the routing list before anything else; CONTROL asks it here.
        if (toControl && !ui_.askLeaveRoutingEditMode())
            return false;
        if (!ui_.askSaveOffLineSystem())
            return false;
    }
    // The selection and the loaded file are forgotten only after both questions have passed, so a
    // refusal leaves the OFF-LINE work as it was.
    sys_.clearUnitSelection();
    sys_.forgetLoadedFile();
    return true;
}

void ModeSwitch::fullReadIfConnected()
{
    // Going OFF-LINE sets Searching, so a later return to MONITOR finds a state other than Steady
    // and starts a full read. Between MONITOR and CONTROL a Steady state is kept and nothing is
    // read again. Before the first on-line mode, an open port is needed as well.
    if (s_.sysSts != PollState::Steady && (hadBeenOnline_ || sys_.portOpen()))
        s_.sysSts = PollState::ReadingSystem;
}

ModeChange ModeSwitch::SetOrUpdateModeSts(uint8_t newMode)
{
    const uint8_t old = s_.mode;
    if (newMode == old)
        return ModeChange::Unchanged;
    // The last branch below handles whatever is neither CONTROL nor MONITOR as OFF-LINE, so values
    // above Control have to be turned away here, before any question is asked.
    if (newMode > kControl)
        return ModeChange::Aborted;

    // The edited routing-number names go only once the change is certain: a later question of the same
    // change can still cancel it, and the names must then still be there.
    const bool dropRoutingNames = old == kOffLine && sys_.routingNamesChanged();
    if (dropRoutingNames && !askAboutRoutingNames())
        return ModeChange::Aborted;

    if (newMode == kControl) {
        if (old == kOffLine) {
            if (!leaveOffLine(true))
                return ModeChange::Aborted;
        } else if (old == kMonitor) {
            ui_.askLeaveRoutingEditMode();
        }
        fullReadIfConnected();
        s_.last_mode = old;
        s_.mode = kControl;
        // The group check follows the assignment of the mode, so a hook that looks at the state
        // already finds CONTROL.
        if (old == kMonitor) {
            sys_.checkGroupMembersWithoutRtNo();
            log(texts_.text(MsgTable::CurrStsStrs, StatusText::Completed), LogColour::Lightgreen);
        }
    } else if (newMode == kMonitor) {
        if (!ui_.askLeaveRoutingEditMode())
            return ModeChange::Aborted;
        if (old == kOffLine && !leaveOffLine(false))
            return ModeChange::Aborted;
        fullReadIfConnected();
        s_.last_mode = old;
        s_.mode = kMonitor;
    } else {
        s_.sysSts = PollState::Searching;
        // Units already in the model stay for editing OFF-LINE. Only an empty system is prepared
        // from scratch and given a protocol variant, as there is no unit to take one from.
        if (!sys_.unitsPresent()) {
            sys_.prepareEmptyOffLineSystem();
            s_.fV = ProtocolVariant::Firmware3;
        }
        ui_.askLeaveRoutingEditMode();
        sys_.resetPendingValues();
        sys_.defaultMadiChannels(old == kNoMode);
        s_.last_mode = old;
        s_.mode = kOffLine;
    }

    if (dropRoutingNames)
        sys_.clearRoutingNames();
    // Set only after fullReadIfConnected has run: set earlier, the first change to an on-line mode
    // would request a full read even with the port closed.
    if (newMode != kOffLine)
        hadBeenOnline_ = true;
    log(texts_.text(MsgTable::CurrStsStrs, StatusText::ModeChanged) + QStringLiteral(" : ") + modeChgStr(old, newMode),
        LogColour::WhiteSmoke);
    return ModeChange::Changed;
}

} // namespace cvm
