#pragma once
// The desktop console's UiPort: message boxes, error dialogs, the wait cursor and the status window.
//
// Message boxes asked for with `wait` hold `stepRunning` while they are shown. Everything runs on the
// user-interface thread, so when `stepRunning` is already held its holder is an operation further down this
// very call stack, suspended until the box returns: waiting for it would never end. Such a box is shown at
// once and leaves the flag to its holder.

#include "base/ui_port.h"
#include "ui/error_dialog.h"

#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>

class QWidget;

namespace cvm {
class ErrorReporter;
class MessageTables;
struct ConsoleState;
} // namespace cvm

namespace cvm::ui {

class KeywordDialog;
class StatusWindow;

class WidgetUiPort final : public UiPort {
public:
    WidgetUiPort() = default;
    ~WidgetUiPort() override;

    void setParentWindow(QWidget* w) { parent_ = w; }
    void setState(ConsoleState* state) { state_ = state; }
    void setReporter(ErrorReporter* reporter) { reporter_ = reporter; }
    // Texts appended before the window exists are kept and shown when it is attached.
    void setStatusWindow(StatusWindow* w);
    // Where the port's own AddStatusComment goes (the console's log).
    void setLogForward(std::function<void(const QString&, int, const QString&)> f) { logForward_ = std::move(f); }

    // Shows the box; returns the answer code (see warning_box.h). Tests replace it to answer.
    using MessageBoxRunner = std::function<int(QMessageBox& box)>;
    void setMessageBoxRunner(MessageBoxRunner r) { runner_ = std::move(r); }
    int showWarning(const QString& message, int buttons, int icon, bool wait);
    // The texts of the dialogs this port builds (the keyword selection).
    void setTexts(const MessageTables* texts) { texts_ = texts; }
    // Answers the file dialogs instead of showing them (tests): the chosen path, "" = cancelled.
    using FileDialogRunner =
        std::function<QString(bool save, const QString& filter, const QString& initialPath, int* filterIndex)>;
    void setFileDialogRunner(FileDialogRunner r) { fileRunner_ = std::move(r); }
    // Answers the keyword selection instead of showing it (tests): it may change the dialog's check
    // boxes and returns Ok, Yes (names only) or Cancel.
    using KeywordRunner = std::function<DialogResult(KeywordDialog& dialog)>;
    void setKeywordRunner(KeywordRunner r) { keywordRunner_ = std::move(r); }
    // Shows the add dialog of the off-line editor (the main window builds it).
    using AddDialogRunner = std::function<std::optional<AddDialogChoice>(const AddDialogSpec& spec)>;
    void setAddDialogRunner(AddDialogRunner r) { addDialogRunner_ = std::move(r); }
    // Takes the routing list window out of its edit mode before a mode change; false: it stays.
    void setRoutingEditLeaver(std::function<bool()> f) { routingEditLeaver_ = std::move(f); }

    // --- UiPort
    void AddStatusComment(const QString& text, int mode, const QString& colour) override;
    void ShowErrorDialog(const QString& text, const QString& supplement, const QString& tag) override;
    DialogResult ShowWarningDialog(const QString& message, DialogButtons buttons, DialogIcon icon, bool wait) override;
    void SetWaitCursor(bool on) override;
    void appendStatusText(const QString& text, const QString& colour) override;
    void openErrorDialog(const ErrorDialogSpec& spec) override;
    void bringErrorDialogToFront(const QString& tag) override;
    void closeErrorDialog(const QString& tag) override;
    void setErrorDialogTopMost(const QString& tag, bool on) override;
    QSize screenSize() const override;
    QString askFileName(bool save, const QString& filter, const QString& initialPath, int* filterIndex) override;
    DialogResult selectKeywords(uint16_t present, uint16_t& checked, bool& keep, bool keepEnabled) override;
    bool askLeaveRoutingEditMode() override { return !routingEditLeaver_ || routingEditLeaver_(); }
    std::optional<AddDialogChoice> askAddDialog(const AddDialogSpec& spec) override
    {
        return addDialogRunner_ ? addDialogRunner_(spec) : std::nullopt;
    }

    // --- for the main window and tests
    ErrorDialog* errorDialog(const QString& tag) const;
    QStringList openDialogTags() const;
    int waitCursorDepth() const { return waitDepth_; }
    // Called for every error dialog right after it is shown (tests close modal ones from here).
    void setDialogShownHook(std::function<void(ErrorDialog&)> f) { shownHook_ = std::move(f); }

private:
    void ended(const QString& tag, ErrorDialogEnd how);

    QWidget* parent_ = nullptr;
    ConsoleState* state_ = nullptr;
    ErrorReporter* reporter_ = nullptr;
    QPointer<StatusWindow> status_;
    QList<QPair<QString, QString>> pending_;
    std::function<void(const QString&, int, const QString&)> logForward_;
    MessageBoxRunner runner_;
    const MessageTables* texts_ = nullptr;
    FileDialogRunner fileRunner_;
    KeywordRunner keywordRunner_;
    AddDialogRunner addDialogRunner_;
    std::function<bool()> routingEditLeaver_;
    std::map<QString, QPointer<ErrorDialog>> dialogs_;
    std::function<void(ErrorDialog&)> shownHook_;
    int waitDepth_ = 0;
};

} // namespace cvm::ui
