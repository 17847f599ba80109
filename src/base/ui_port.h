#pragma once
// The only way the core reaches a person. The desktop console implements it with widgets, cvmctl with
// flags and stderr, and the tests with a recorder that answers dialogs from a queue.

#include "base/add_dialog.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>

namespace cvm {

// Buttons, icon and answer of a message box (the button sets of the desktop toolkit).
enum class DialogButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class DialogIcon { None, Information, Question, Warning, Error };
enum class DialogResult { None, Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// Icon and title class of an error dialog: the error icon and title, or the warning ones.
enum class ErrorDialogKind { Error, Warning };

// Everything the UI needs to build one error dialog; the core has already applied the policy (which tag is
// open, which blocks, where it goes). 500 pixels wide; the UI sizes its height from the text.
struct ErrorDialogSpec {
    QString tag;
    QString mainText;
    QString supplement;
    QString text; // what the label shows: main text + CR LF + CR LF + supplement
    ErrorDialogKind kind = ErrorDialogKind::Error;
    // Modal: the UI returns from openErrorDialog only after the dialog closed (and was reported closed).
    bool blocking = false;
    bool optionVisible = false; // the option button at the left (200 pixels), OK at the right
    QString optionText;
    QPoint position;
};

class UiPort {
public:
    virtual ~UiPort() = default;

    // One line of the status and messages log: the text, the line mode of the log operation and a colour
    // name ("WhiteSmoke", "Yellow", "OrangeRed", "Lightgreen", "SkyBlue", ...). The receiver adds the time.
    virtual void AddStatusComment(const QString& text, int mode, const QString& colour) = 0;

    // Opens the error dialog with a text, a supplement and a tag; an open dialog with the same tag is
    // brought to the front instead of opening a second one.
    virtual void ShowErrorDialog(const QString& text, const QString& supplement, const QString& tag) = 0;

    // A message box; `wait` = the caller blocks until it is answered.
    virtual DialogResult ShowWarningDialog(const QString& message, DialogButtons buttons, DialogIcon icon,
                                           bool wait) = 0;

    // The wait cursor while a long operation runs.
    virtual void SetWaitCursor(bool /*on*/) {}

    // --- Status log display. The core keeps the log; this is the text it appended, already carrying its
    // time stamp, tab or carriage-return prefix and line end, in a named colour. The window appends it as is.
    virtual void appendStatusText(const QString& /*text*/, const QString& /*colour*/) {}

    // --- Error dialogs, after the core's dialog policy. The UI restores a minimised main window, shows the
    // dialog on top at `spec.position` and, when the operator closes it, tells the core (OK, option button,
    // or closed otherwise) with the dialog's tag; it reports a hand move of a dialog with its new position.
    // The default falls back on ShowErrorDialog, so a UI without its own dialog keeps showing something.
    virtual void openErrorDialog(const ErrorDialogSpec& spec)
    {
        ShowErrorDialog(spec.mainText, spec.supplement, spec.tag);
    }
    // The dialog with this tag is open already: stay on top and come to the front.
    virtual void bringErrorDialogToFront(const QString& /*tag*/) {}
    // Close the dialog with this tag without running its OK or option action.
    virtual void closeErrorDialog(const QString& /*tag*/) {}
    // Keep the dialog with this tag above other windows, or not (message boxes must appear above it).
    virtual void setErrorDialogTopMost(const QString& /*tag*/, bool /*on*/) {}
    // The primary screen's size, for the cascade of error dialogs.
    virtual QSize screenSize() const { return QSize(1920, 1080); }

    // --- Files. An open (`save` false) or save dialog with a filter text (kinds separated by ";;"),
    // starting at `initialPath` with kind `*filterIndex`, which the dialog sets to the chosen kind. An empty
    // result means cancelled; the default cancels.
    virtual QString askFileName(bool /*save*/, const QString& /*filter*/, const QString& /*initialPath*/,
                                int* /*filterIndex*/)
    {
        return QString();
    }
    // The program file of a firmware (or FPGA program) update, with the open dialog's filter text; "" when
    // the operator cancelled. The default asks through askFileName.
    virtual QString askFirmwareFile(const QString& filter)
    {
        int kind = 0;
        return askFileName(false, filter, QString(), &kind);
    }
    // The keyword selection of a load: `present` the sections found (bits of the file's section mask),
    // `checked` the check marks in and the selection out, `keep` the "Keep this setting" box in and out
    // (`keepEnabled` whether it may be changed). Ok loads the selection, Yes loads names only, Cancel
    // nothing. The default takes the offered check marks.
    virtual DialogResult selectKeywords(uint16_t /*present*/, uint16_t& /*checked*/, bool& /*keep*/,
                                        bool /*keepEnabled*/)
    {
        return DialogResult::Ok;
    }

    // --- Questions
    // Before a change of mode: the routing list window leaves its edit mode (asking about its pending edits
    // itself). False: it stays in edit mode and the mode change stops.
    virtual bool askLeaveRoutingEditMode() { return true; }
    // Leaving OFF-LINE with units: the offer to save the off-line system (and the save). False: the
    // operator cancelled and the mode change stops.
    virtual bool askSaveOffLineSystem() { return true; }
    // The add dialog of an off-line unit or box; nothing when it was cancelled (the default).
    virtual std::optional<AddDialogChoice> askAddDialog(const AddDialogSpec& /*spec*/) { return std::nullopt; }
};

} // namespace cvm
