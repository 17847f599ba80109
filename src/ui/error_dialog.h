#pragma once
// The error dialog: an icon, the text, OK and an optional option button. The core's error reporter decides
// which dialogs open, where and whether they block; the dialog only shows itself and tells how it was
// closed (OK, option, or otherwise) and where the operator moved it.

#include "base/ui_port.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace cvm::ui {

enum class ErrorDialogEnd { Ok, Option, Other };

class ErrorDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 500;
    static constexpr int kOptionWidth = 200;

    ErrorDialog(const ErrorDialogSpec& spec, QWidget* parent = nullptr);

    const QString& tag() const { return tag_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* optionButton() const { return option_; }
    QLabel* label() const { return label_; }
    // Keeps the dialog above the other windows while on.
    void setTopMost(bool on);
    bool topMost() const { return topMost_; }
    // The option's result: 1 disables the button (the action was done).
    void optionResult(int result);
    // Closes without an OK or option report (the core closed it).
    void closeSilently();

    // Label height in text lines for a text at the label's width (at least 3).
    int labelLines() const;

Q_SIGNALS:
    void ended(const QString& tag, cvm::ui::ErrorDialogEnd how);
    void movedByHand(QPoint position);

protected:
    void moveEvent(QMoveEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void finish(ErrorDialogEnd how);

    QString tag_;
    QLabel* icon_;
    QLabel* label_;
    QPushButton* ok_;
    QPushButton* option_;
    bool reported_ = false;
    bool placing_ = true; // moves made by the code, not by the operator
    bool topMost_ = true;
};

} // namespace cvm::ui
