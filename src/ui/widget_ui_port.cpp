/*
 * Shows message boxes, error dialogs, file and keyword dialogs, the wait cursor and status texts
 * as Qt widgets. Error dialogs are tracked by tag in dialogs_ through QPointers, so an entry can
 * outlast its widget and the pointer is tested before use. A dialog leaves the map before it is
 * scheduled for deletion, whether it ended itself, was closed by the core or was found hidden
 * after opening. Runner callbacks, when set, give the answers in place of the real dialogs.
 */
#include "ui/widget_ui_port.h"

#include "base/message_tables.h"
#include "monitor/console_state.h"
#include "monitor/error_reporter.h"
#include "ui/keyword_dialog.h"
#include "ui/status_window.h"
#include "ui/warning_box.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace cvm::ui {

WidgetUiPort::~WidgetUiPort()
{
    // The dialogs' signal handlers capture this port, so no dialog may outlive it. A null entry is
    // a dialog already destroyed, for example with its parent.
    for (auto& [tag, d] : dialogs_)
        if (d)
            delete d.data();
    // The override cursor belongs to the application, not to the port, so unfinished wait
    // operations are unwound here. Each call lowers the depth by one, which ends the loop.
    while (waitDepth_ > 0)
        SetWaitCursor(false);
}

void WidgetUiPort::setStatusWindow(StatusWindow* w)
{
    status_ = w;
    // Detaching with null keeps pending_ as it is; later texts gather there until another window
    // is attached.
    if (!w)
        return;
    for (const auto& [text, colour] : pending_)
        w->appendText(text, colour);
    pending_.clear();
}

int WidgetUiPort::showWarning(const QString& message, int buttons, int icon, bool wait)
{
    // True only if this call set stepRunning. A nested box finds the flag set, leaves this false
    // and so does not clear it for the outer holder.
    bool took = false;
    if (wait && state_ && !state_->stepRunning) {
        state_->stepRunning = true;
        took = true;
    }
    QMessageBox box(parent_);
    setUpWarningBox(box, message, warningBoxSpec(buttons, icon));
    // Error dialogs stay on top; the box must come above them.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    int code = WarningResult::None;
    if (runner_) {
        code = runner_(box);
    } else {
        box.exec();
        code = resultCode(box.standardButton(box.clickedButton()));
        // If the clicked button yields no answer, the box's escape button supplies it, so
        // dismissing the box counts as pressing that button.
        if (code == WarningResult::None)
            code = resultCode(box.standardButton(box.escapeButton()));
    }
    if (took)
        state_->stepRunning = false;
    return code;
}

void WidgetUiPort::AddStatusComment(const QString& text, int mode, const QString& colour)
{
    // The log receives the mode as well; the direct path to the status window drops it.
    if (logForward_)
        logForward_(text, mode, colour);
    else
        appendStatusText(text, colour);
}

void WidgetUiPort::ShowErrorDialog(const QString& text, const QString& supplement, const QString& tag)
{
    // Only reached without the core's dialog policy: show it plainly, once per tag.
    if (dialogs_.count(tag) && dialogs_[tag]) {
        bringErrorDialogToFront(tag);
        return;
    }
    ErrorDialogSpec spec;
    spec.tag = tag;
    spec.mainText = text;
    spec.supplement = supplement;
    spec.text = text + QStringLiteral("\r\n\r\n") + supplement;
    spec.position = QPoint(100, 100);
    openErrorDialog(spec);
}

DialogResult WidgetUiPort::ShowWarningDialog(const QString& message, DialogButtons buttons, DialogIcon icon, bool wait)
{
    // Converts the enums to the numeric codes showWarning takes, and its code back, so both entry
    // points share one way of showing a box.
    return dialogResult(showWarning(message, buttonsCode(buttons), iconCode(icon), wait));
}

void WidgetUiPort::SetWaitCursor(bool on)
{
    // Nested operations: only the outermost one sets and restores the cursor.
    if (on) {
        // For on, on, off, off the depth runs 1, 2, 1, 0: the cursor is set by the first call and
        // restored by the last. A surplus off at depth 0 is ignored, so the depth cannot go
        // negative.
        if (waitDepth_++ == 0 && qApp)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (waitDepth_ > 0) {
        if (--waitDepth_ == 0 && qApp)
            QApplication::restoreOverrideCursor();
    }
}

void WidgetUiPort::appendStatusText(const QString& text, const QString& colour)
{
    if (status_)
        status_->appendText(text, colour);
    else
        pending_.append({text, colour});
}

void WidgetUiPort::openErrorDialog(const ErrorDialogSpec& spec)
{
    // Restored first, because a dialog owned by a minimized window can stay hidden along with it.
    if (parent_ && parent_->isMinimized())
        parent_->showNormal();
    auto* dlg = new ErrorDialog(spec, parent_);
    // Registered before it is shown: exec() below does not return until the dialog closes, and
    // meanwhile the other methods must find it by tag.
    dialogs_[spec.tag] = dlg;
    QObject::connect(dlg, &ErrorDialog::ended, dlg,
                     [this](const QString& tag, ErrorDialogEnd how) { ended(tag, how); });
    QObject::connect(dlg, &ErrorDialog::movedByHand, dlg, [this](QPoint p) {
        if (reporter_)
            reporter_->dialogMoved(p);
    });
    // Handlers run during exec() or the hook may delete the dialog; the guard then turns null and
    // the code after it does not touch freed memory.
    QPointer<ErrorDialog> guard(dlg);
    if (spec.blocking) {
        dlg->setModal(true);
        // Must be queued before exec(), whose own event loop then fires it with the dialog up.
        // Dialog and hook are tested again because either may be gone by then.
        if (shownHook_)
            QTimer::singleShot(0, dlg, [this, guard] {
                if (guard && shownHook_)
                    shownHook_(*guard);
            });
        dlg->exec();
    } else {
        dlg->show();
        dlg->raise();
        if (shownHook_)
            shownHook_(*dlg);
    }
    // Catches a dialog that is hidden by now. The entry is erased only if it still refers to this
    // dialog, since a handler may have removed it or opened another under the same tag.
    if (guard && guard->isHidden()) {
        auto it = dialogs_.find(spec.tag);
        if (it != dialogs_.end() && it->second == guard)
            dialogs_.erase(it);
        guard->deleteLater();
    }
}

void WidgetUiPort::ended(const QString& tag, ErrorDialogEnd how)
{
    // The entry goes before the reporter is told, so a dialog the reporter opens under the same
    // tag gets its own entry and is not erased here. Without a reporter the dialog gets result 0.
    auto it = dialogs_.find(tag);
    QPointer<ErrorDialog> dlg = it != dialogs_.end() ? it->second : nullptr;
    if (it != dialogs_.end())
        dialogs_.erase(it);
    int result = 0;
    if (reporter_) {
        const ErrorDialogClose c = how == ErrorDialogEnd::Ok       ? ErrorDialogClose::Ok
                                   : how == ErrorDialogEnd::Option ? ErrorDialogClose::Option
                                                                   : ErrorDialogClose::Other;
        result = reporter_->dialogClosed(tag, c);
    }
    if (dlg) {
        dlg->optionResult(result);
        dlg->deleteLater();
    }
}

void WidgetUiPort::bringErrorDialogToFront(const QString& tag)
{
    if (ErrorDialog* d = errorDialog(tag)) {
        d->setTopMost(true);
        d->show();
        d->raise();
        d->activateWindow();
    }
}

void WidgetUiPort::closeErrorDialog(const QString& tag)
{
    auto it = dialogs_.find(tag);
    if (it == dialogs_.end())
        return;
    // The entry is erased before closing, so whatever runs during closeSilently no longer finds
    // this dialog by its tag.
    QPointer<ErrorDialog> d = it->second;
    dialogs_.erase(it);
    if (d) {
        d->closeSilently();
        d->deleteLater();
    }
}

void WidgetUiPort::setErrorDialogTopMost(const QString& tag, bool on)
{
    if (ErrorDialog* d = errorDialog(tag))
        d->setTopMost(on);
}

QSize WidgetUiPort::screenSize() const
{
    // The available geometry leaves out areas such as the task bar. With no screen the base class
    // supplies the size.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        return s->availableGeometry().size();
    return UiPort::screenSize();
}

QString WidgetUiPort::askFileName(bool save, const QString& filter, const QString& initialPath, int* filterIndex)
{
    const QStringList kinds = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (fileRunner_) {
        const QString path = fileRunner_(save, filter, initialPath, filterIndex);
        // Keeps a runner's index inside the filter list: with two filters, 5 becomes 1 and -1
        // becomes 0. An empty list is skipped because its upper bound would be -1, below the lower
        // one.
        if (filterIndex && !kinds.isEmpty())
            *filterIndex = std::clamp(*filterIndex, 0, int(kinds.size()) - 1);
        return path;
    }
    QFileDialog dlg(parent_);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setNameFilters(kinds);
    if (save)
        dlg.setDefaultSuffix(QStringLiteral("csv"));
    if (!initialPath.isEmpty()) {
        const QFileInfo fi(initialPath);
        dlg.setDirectory(fi.absolutePath());
        if (save)
            dlg.selectFile(fi.fileName());
    }
    // An index outside the list leaves the dialog's own filter choice. On cancel the caller's
    // index is not changed.
    if (filterIndex && *filterIndex >= 0 && *filterIndex < kinds.size())
        dlg.selectNameFilter(kinds[*filterIndex]);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    // indexOf gives -1 for a filter that is not in the list; it is reported as 0.
    if (filterIndex)
        *filterIndex = std::max(0, int(kinds.indexOf(dlg.selectedNameFilter())));
    return dlg.selectedFiles().front();
}

DialogResult WidgetUiPort::selectKeywords(uint16_t present, uint16_t& checked, bool& keep, bool keepEnabled)
{
    // Stands in when no texts were set. Declared before the dialog so that it outlives it.
    MessageTables none;
    KeywordDialog dlg(texts_ ? *texts_ : none, present, checked, keep, keepEnabled, parent_);
    // Centres by the size hint, as the dialog has not been laid out yet: a parent centre of (500,
    // 400) and a hint of 200 x 100 put the corner at (400, 350).
    if (parent_)
        dlg.move(parent_->geometry().center() - QPoint(dlg.sizeHint().width() / 2, dlg.sizeHint().height() / 2));
    DialogResult r = DialogResult::Cancel;
    if (keywordRunner_) {
        r = keywordRunner_(dlg);
    } else {
        dlg.exec();
        r = dlg.answer();
    }
    // Only Ok copies the selection back; Yes and Cancel are just returned.
    if (r == DialogResult::Ok) {
        checked = dlg.selection();
        keep = dlg.keep();
    }
    return r;
}

// Gives null both for an unknown tag and for an entry whose widget is gone, so callers need a
// single test.
ErrorDialog* WidgetUiPort::errorDialog(const QString& tag) const
{
    auto it = dialogs_.find(tag);
    return it != dialogs_.end() ? it->second.data() : nullptr;
}

QStringList WidgetUiPort::openDialogTags() const
{
    QStringList out;
    for (const auto& [tag, d] : dialogs_)
        if (d)
            out << tag;
    return out;
}

} // namespace cvm::ui
