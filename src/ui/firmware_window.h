#pragma once
// The firmware and main FPGA program update window: the dialogue's log, the progress bar and its label,
// the blinking activity mark, Start and Cancel. It drives the update object with its own timer and shows
// what the update reports; the update itself (the step machine, the texts, the transfer) is the core's.
//
// The window is modal for the rest of the console, but it never blocks the event loop: the transfer is
// paced by the timer, so the console stays painted and responsive while the file goes out.

#include "firmware/firmware_observer.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace cvm {
class FirmwareUpdate;
}

namespace cvm::ui {

class FirmwareWindow final : public QDialog, public FirmwareObserver {
    Q_OBJECT
public:
    explicit FirmwareWindow(QWidget* parent = nullptr);

    // The update this window shows; set once, before the window is opened.
    void attach(FirmwareUpdate* update) { update_ = update; }
    // Shows the window for the update that was just opened, 40 pixels right of and below `anchor`.
    void openFor(QWidget* anchor);

    QPlainTextEdit* logBox() const { return logBox_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QLabel* progressLabel() const { return progressLabel_; }
    QPushButton* startButton() const { return startButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    // --- what the update reports
    void dialogueExtended(const QString& text) override;
    void progressed(int percent, const QString& label) override;
    void actionsChanged(const FirmwareActions& now) override;
    void stepRan() override;
    void ended(FirmwareOutcome outcome) override;

Q_SIGNALS:
    // The update is over and the window has gone.
    void updateEnded();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void stepTick();
    void scheduleTick();

    FirmwareUpdate* update_ = nullptr;
    QPlainTextEdit* logBox_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QLabel* activityLight_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QTimer stepTimer_;
    bool blink_ = false;
    bool closing_ = false;
};

} // namespace cvm::ui
