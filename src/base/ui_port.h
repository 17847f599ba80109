#pragma once
// The only way the core reaches a person. The desktop console implements it with widgets, cvmctl with
// flags and stderr, and the tests with a recorder that answers dialogs from a queue.

#include <QString>

namespace cvm {

// Buttons, icon and answer of a message box (the button sets of the desktop toolkit).
enum class DialogButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class DialogIcon { None, Information, Question, Warning, Error };
enum class DialogResult { None, Ok, Cancel, Yes, No, Retry, Abort, Ignore };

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
};

} // namespace cvm
