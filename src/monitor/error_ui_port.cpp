/*
 * Routes status comments into the log and error dialogs through the reporter, once one is
 * attached, before they reach the real UI.
 */
#include "monitor/error_ui_port.h"

#include "monitor/error_reporter.h"
#include "monitor/status_log.h"

namespace cvm {

ErrorUiPort::ErrorUiPort(UiPort& ui, StatusLog& log) : ui_(ui), log_(log)
{
    log_.setSink([this](const QString& text, const QString& colour) { ui_.appendStatusText(text, colour); });
}

ErrorUiPort::~ErrorUiPort()
{
    // The sink captures this port, so it must be cleared before the port is gone.
    log_.setSink({});
}

void ErrorUiPort::AddStatusComment(const QString& text, int mode, const QString& colour)
{
    log_.AddStatusComment(text, mode, colour);
}

void ErrorUiPort::ShowErrorDialog(const QString& text, const QString& supplement, const QString& tag)
{
    if (reporter_)
        reporter_->ShowErrorDialog(text, supplement, tag);
    else
        ui_.ShowErrorDialog(text, supplement, tag);
}

DialogResult ErrorUiPort::ShowWarningDialog(const QString& message, DialogButtons buttons, DialogIcon icon, bool wait)
{
    // Lowered before the call and raised after it, since the message box may hold control until
    // answered.
    if (reporter_)
        reporter_->SetErrDialogTopMost(false);
    const DialogResult r = ui_.ShowWarningDialog(message, buttons, icon, wait);
    if (reporter_)
        reporter_->SetErrDialogTopMost(true);
    return r;
}

} // namespace cvm
