#pragma once
// The UiPort the console hands to its engines. It keeps the status log (every AddStatusComment is stamped
// and stored there, and the real UI gets the appended text), runs every ShowErrorDialog through the error
// reporter's dialog policy, and lowers the error dialogs while a message box is up. Everything else passes
// through to the real UI unchanged.

#include "base/ui_port.h"

namespace cvm {

class ErrorReporter;
class StatusLog;

class ErrorUiPort final : public UiPort {
public:
    // `ui` is the real UI; the log's sink is pointed at its appendStatusText.
    ErrorUiPort(UiPort& ui, StatusLog& log);
    ~ErrorUiPort() override;
    ErrorUiPort(const ErrorUiPort&) = delete;
    ErrorUiPort& operator=(const ErrorUiPort&) = delete;

    // The reporter is built on this port, so it is attached afterwards. Without one, dialogs go straight
    // to the real UI.
    void setReporter(ErrorReporter* reporter) { reporter_ = reporter; }

    void AddStatusComment(const QString& text, int mode, const QString& colour) override;
    void ShowErrorDialog(const QString& text, const QString& supplement, const QString& tag) override;
    DialogResult ShowWarningDialog(const QString& message, DialogButtons buttons, DialogIcon icon, bool wait) override;
    void SetWaitCursor(bool on) override { ui_.SetWaitCursor(on); }

    void appendStatusText(const QString& text, const QString& colour) override { ui_.appendStatusText(text, colour); }
    void openErrorDialog(const ErrorDialogSpec& spec) override { ui_.openErrorDialog(spec); }
    void bringErrorDialogToFront(const QString& tag) override { ui_.bringErrorDialogToFront(tag); }
    void closeErrorDialog(const QString& tag) override { ui_.closeErrorDialog(tag); }
    void setErrorDialogTopMost(const QString& tag, bool on) override { ui_.setErrorDialogTopMost(tag, on); }
    QSize screenSize() const override { return ui_.screenSize(); }
    QString askFirmwareFile(const QString& filter) override { return ui_.askFirmwareFile(filter); }
    bool askLeaveRoutingEditMode() override { return ui_.askLeaveRoutingEditMode(); }
    bool askSaveOffLineSystem() override { return ui_.askSaveOffLineSystem(); }
    std::optional<AddDialogChoice> askAddDialog(const AddDialogSpec& spec) override { return ui_.askAddDialog(spec); }

private:
    UiPort& ui_;
    StatusLog& log_;
    ErrorReporter* reporter_ = nullptr;
};

} // namespace cvm
