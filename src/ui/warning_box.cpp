/*
 * Translates between the core's dialog enums, the console's integer codes and Qt's message box. On
 * the way out, buttonsCode and iconCode give the numbers that warningBoxSpec turns into a
 * description, and setUpWarningBox copies that into a box. On the way back, resultCode and
 * dialogResult turn the pressed button into the core's answer. The functions keep no state, so a
 * new button set needs a matching case in each step it passes through.
 */
#include "ui/warning_box.h"

#include "ui/ui_texts.h"

namespace cvm::ui {

// Builds the description in two independent steps, buttons and then icon with title. Unknown codes
// are accepted: warningBoxSpec(3, 0) reaches both default branches and gives Yes/No with No as
// default, no icon and the warning title.
WarningBoxSpec warningBoxSpec(int buttons, int icon)
{
    WarningBoxSpec s;
    switch (buttons) {
    case WarningButtons::Ok:
        s.buttons = QMessageBox::Ok;
        s.defaultButton = s.escapeButton = QMessageBox::Ok;
        break;
    case WarningButtons::OkCancel:
        s.buttons = QMessageBox::Ok | QMessageBox::Cancel;
        s.defaultButton = s.escapeButton = QMessageBox::Cancel;
        break;
    case WarningButtons::YesNoCancel:
        s.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        s.defaultButton = s.escapeButton = QMessageBox::Cancel;
        break;
    // Default and Escape differ here, so dismissing the box with Escape does not give the default
    // answer Yes.
    case WarningButtons::YesNoDefaultYes:
        s.buttons = QMessageBox::Yes | QMessageBox::No;
        s.defaultButton = QMessageBox::Yes;
        s.escapeButton = QMessageBox::No;
        break;
    case WarningButtons::RetryCancel:
        s.buttons = QMessageBox::Retry | QMessageBox::Cancel;
        s.defaultButton = QMessageBox::Retry;
        s.escapeButton = QMessageBox::Cancel;
        break;
    case WarningButtons::AbortRetryIgnore:
        s.buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        // Abort is the default, while Escape answers Ignore.
        s.defaultButton = QMessageBox::Abort;
        s.escapeButton = QMessageBox::Ignore;
        break;
    default:
        s.buttons = QMessageBox::Yes | QMessageBox::No;
        s.defaultButton = s.escapeButton = QMessageBox::No;
        break;
    }
    switch (icon) {
    case 1:
        s.icon = QMessageBox::Warning;
        s.title = warningTitle();
        break;
    case 2:
        s.icon = QMessageBox::Information;
        s.title = informationTitle();
        break;
    case 4:
        s.icon = QMessageBox::Critical;
        s.title = errorTitle();
        break;
    default:
        s.icon = QMessageBox::NoIcon;
        s.title = warningTitle();
        break;
    }
    return s;
}

int buttonsCode(DialogButtons b)
{
    switch (b) {
    case DialogButtons::Ok:
        return WarningButtons::Ok;
    case DialogButtons::OkCancel:
        return WarningButtons::OkCancel;
    case DialogButtons::YesNoCancel:
        return WarningButtons::YesNoCancel;
    // YesNoDefaultNo is 3, which has no case of its own in warningBoxSpec and relies on its
    // default branch.
    case DialogButtons::YesNo:
        return WarningButtons::YesNoDefaultNo;
    case DialogButtons::RetryCancel:
        return WarningButtons::RetryCancel;
    case DialogButtons::AbortRetryIgnore:
        return WarningButtons::AbortRetryIgnore;
    }
    // Reached only by a value outside the enumerators; the box then still has an OK button.
    return WarningButtons::Ok;
}

int iconCode(DialogIcon i)
{
    switch (i) {
    case DialogIcon::Warning:
        return 1;
    case DialogIcon::Information:
        return 2;
    case DialogIcon::Error:
        return 4;
    // Both give 0, so a question appears without an icon and under the warning title.
    case DialogIcon::Question:
    case DialogIcon::None:
        break;
    }
    return 0;
}

int resultCode(QMessageBox::StandardButton pressed)
{
    switch (pressed) {
    case QMessageBox::Ok:
        return WarningResult::Ok;
    case QMessageBox::Cancel:
        return WarningResult::Cancel;
    case QMessageBox::Abort:
        return WarningResult::Abort;
    case QMessageBox::Retry:
        return WarningResult::Retry;
    case QMessageBox::Ignore:
        return WarningResult::Ignore;
    case QMessageBox::Yes:
        return WarningResult::Yes;
    case QMessageBox::No:
        return WarningResult::No;
    // Covers NoButton and buttons that none of the sets offer.
    default:
        return WarningResult::None;
    }
}

// Inverse of resultCode on the core's side: a pressed No becomes 7 and then DialogResult::No.
// Codes outside 1 to 7 give None.
DialogResult dialogResult(int code)
{
    switch (code) {
    case WarningResult::Ok:
        return DialogResult::Ok;
    case WarningResult::Cancel:
        return DialogResult::Cancel;
    case WarningResult::Abort:
        return DialogResult::Abort;
    case WarningResult::Retry:
        return DialogResult::Retry;
    case WarningResult::Ignore:
        return DialogResult::Ignore;
    case WarningResult::Yes:
        return DialogResult::Yes;
    case WarningResult::No:
        return DialogResult::No;
    default:
        return DialogResult::None;
    }
}

void setUpWarningBox(QMessageBox& box, const QString& message, const WarningBoxSpec& spec)
{
    box.setWindowTitle(spec.title);
    box.setIcon(spec.icon);
    // The texts carry CR and CR LF line ends.
    QString text = message;
    // CR LF must be replaced first, otherwise each pair would become two line breaks. "a\r\nb\rc"
    // becomes "a\nb\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(text);
    // The buttons must be in the box before the next two calls, because Qt ignores a default or
    // escape button that the box does not contain.
    box.setStandardButtons(spec.buttons);
    box.setDefaultButton(spec.defaultButton);
    box.setEscapeButton(spec.escapeButton);
}

} // namespace cvm::ui
