#pragma once
// The preferences window: the console's switches (as the Preferences menu has them), the auto-assigned
// routing number, and the thresholds kept in the units (fader-on position of commentary boxes,
// monitor-call level of remote boxes, level-indicator colours). Modeless; closing only hides it.

#include <QWidget>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

namespace cvm {
class Console;
}

namespace cvm::ui {

class MainWindow;

// Threshold texts and scale positions, from the model (pure, for the window and its tests).
struct FaderThresholdView {
    QString onText;
    QString offText;
    int scale = 0;
};
struct MonCallThresholdView {
    QString text;
    int scale = 0;
};
struct LevelThresholdView {
    std::array<int, 3> dB{}; // red, yellow, green
    std::array<bool, 3> varies{};
};

class PreferencesWindow : public QWidget {
    Q_OBJECT
public:
    // The window was opened at least once this run.
    bool wasShown() const { return shown_; }
    PreferencesWindow(MainWindow& main, Console& console, QWidget* parent = nullptr);

    // 0 from the Window menu, 1 focus on the routing number, 2 on the first enabled threshold control.
    void OpenPrefWindow(int atNoFdrThr);
    void updateEnabledStates();
    void PrfWndwCompulsiveClose() { hide(); }

    // --- facade reads
    FaderThresholdView faderThreshold() const;
    MonCallThresholdView monitorCallThreshold() const;
    LevelThresholdView levelThresholds() const;
    // Bit 1: some unit of firmware 3.60 or later has a commentary box with a fader; bit 2: a remote box.
    int faderChangeableBoxExists() const;
    // Fader scale percent -> the unit's code (50 % -> 128, 70 % -> 179, 90 % -> 230).
    static int faderCode(int percent);

    // --- controls, for tests
    QCheckBox* check(const QString& name) const;
    QLineEdit* routingNumber() const { return txtPrfAARn_; }
    QSlider* faderScale() const { return barPrfFdr_; }
    QSlider* monitorScale() const { return barPrfMon_; }
    std::array<QSpinBox*, 3> levelBoxes() const { return {nudPrfRed_, nudPrfYel_, nudPrfGrn_}; }
    QLabel* faderOnLabel() const { return lblPrfFdrOn_; }
    QLabel* monitorLabel() const { return lblPrfMonVal_; }

    void applyAndClose();
    void cancelAndClose();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void showThresholds();
    void logLine(int index);
    int connectedVersion() const;
    void updatePrefValues(int mask, int aaNoMinusOne, int fader, int monitor, std::array<int, 3> levels);

    MainWindow& main_;
    Console& c_;
    QCheckBox* chkPrfE2m_ = nullptr;
    QCheckBox* chkPrfClip_ = nullptr;
    QCheckBox* chkPrfFud_ = nullptr;
    QCheckBox* chkPrfOpt_ = nullptr;
    QCheckBox* chkPrfMic_ = nullptr;
    QCheckBox* chkPrfCpCpg_ = nullptr;
    QCheckBox* chkPrfAtBu_ = nullptr;
    QCheckBox* chkPrfKlk_ = nullptr;
    QLineEdit* txtPrfAARn_ = nullptr;
    QCheckBox* chkPrfAARn_ = nullptr;
    QCheckBox* chkPrfFdr_ = nullptr;
    QCheckBox* chkPrfMon_ = nullptr;
    QCheckBox* chkPrfLvl_ = nullptr;
    QSlider* barPrfFdr_ = nullptr;
    QSlider* barPrfMon_ = nullptr;
    QLabel* lblPrfFdrOn_ = nullptr;
    QLabel* lblPrfFdrOff_ = nullptr;
    QLabel* lblPrfMonVal_ = nullptr;
    QSpinBox* nudPrfRed_ = nullptr;
    QSpinBox* nudPrfYel_ = nullptr;
    QSpinBox* nudPrfGrn_ = nullptr;
    bool shown_ = false;
};

} // namespace cvm::ui
