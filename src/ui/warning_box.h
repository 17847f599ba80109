#pragma once
// The console's message box: the button set, default button, icon and title by the codes the console's
// operations pass, and the answer as the console's result code.
//   buttons: 1 OK; 2 OK/Cancel, Cancel default; 4 Yes/No/Cancel, Cancel default; 5 Yes/No, Yes default;
//            any other value Yes/No, No default.
//   icon:    1 warning icon and title; 2 information; 4 error; any other value no icon, warning title.
//   result:  OK 1, Cancel 2, Yes 6, No 7 (0 when the box was closed without a button).

#include "base/ui_port.h"

#include <QMessageBox>
#include <QString>

namespace cvm::ui {

namespace WarningButtons {
inline constexpr int Ok = 1;
inline constexpr int OkCancel = 2;
inline constexpr int YesNoCancel = 4;
inline constexpr int YesNoDefaultYes = 5;
inline constexpr int YesNoDefaultNo = 3;
// The two further button sets of the core's dialogs, outside the numbered ones.
inline constexpr int RetryCancel = 100;
inline constexpr int AbortRetryIgnore = 101;
} // namespace WarningButtons

namespace WarningResult {
inline constexpr int None = 0;
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace WarningResult

struct WarningBoxSpec {
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    // Escape answers with this button (the one without consequences).
    QMessageBox::StandardButton escapeButton = QMessageBox::Ok;
};

WarningBoxSpec warningBoxSpec(int buttons, int icon);

// The core's button sets and icons in the codes above. Yes/No asks with No as default: the core's Yes/No
// questions are the ones where the safe answer is No.
int buttonsCode(DialogButtons buttons);
int iconCode(DialogIcon icon);
int resultCode(QMessageBox::StandardButton pressed);
DialogResult dialogResult(int code);

// The message box filled from its description, not yet shown.
void setUpWarningBox(QMessageBox& box, const QString& message, const WarningBoxSpec& spec);

} // namespace cvm::ui
