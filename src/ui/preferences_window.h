#pragma once
// The preferences window: the console's switches (as the Preferences menu has them), the auto-assigned
// routing number, and the thresholds kept in the units (fader-on position of commentary boxes,
// monitor-call level of remote boxes, level-indicator colours). Modeless; closing only hides it. Its
// enabling follows the operating mode once a change is made; it closes when the polling cycle starts over.

#include "base/change_feed.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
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

// Where the keyboard focus goes when the window opens (the Window menu, or one of the shortcuts into it).
enum class PreferencesFocus { None, RoutingNumber, FirstThreshold };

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

// The code page of unit names (and of configuration files without a byte-order mark): the usual names the
// platform's converter knows, first the entry that stands for the default of the language.
QStringList usualNameCodePages();
inline const QString kDefaultCodePageEntry = QStringLiteral("(default of the language)");
// What a chosen or typed entry sets: "" for the default entry or an empty text, the name itself when the
// converter knows it, nothing for a name it does not know.
std::optional<QString> nameCodePageChoice(const QString& entry);

class PreferencesWindow : public QWidget {
    Q_OBJECT
public:
    // The window was opened at least once this run.
    bool wasShown() const { return shown_; }
    PreferencesWindow(MainWindow& main, Console& console, QWidget* parent = nullptr);

    // Shows the window filled from the menus and the model (or raises it when it shows already).
    void open(PreferencesFocus focus);
    void updateEnabledStates();
    void forceClose() { hide(); }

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
    QLineEdit* routingNumber() const { return routingNumber_; }
    QSlider* faderScale() const { return faderScale_; }
    QSlider* monitorScale() const { return monitorScale_; }
    std::array<QSpinBox*, 3> levelBoxes() const { return {redLevel_, yellowLevel_, greenLevel_}; }
    QLabel* faderOnLabel() const { return faderOnLabel_; }
    QLabel* monitorLabel() const { return monitorLabel_; }
    QComboBox* nameCodePage() const { return nameCodePage_; }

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
    // Takes the chosen code page; false (with a message) when the converter does not know it.
    bool applyNameCodePage();

    MainWindow& main_;
    Console& c_;
    QCheckBox* showE2Mask_ = nullptr;
    QCheckBox* clipDetection_ = nullptr;
    QCheckBox* programUpdates_ = nullptr;
    QCheckBox* opticalMeters_ = nullptr;
    QCheckBox* haFromOutput_ = nullptr;
    QCheckBox* copyCrosspointGain_ = nullptr;
    QCheckBox* autoBackup_ = nullptr;
    QCheckBox* keyLock_ = nullptr;
    QLineEdit* routingNumber_ = nullptr;
    QCheckBox* writeRoutingNumber_ = nullptr;
    QCheckBox* setFaderThreshold_ = nullptr;
    QCheckBox* setMonitorThreshold_ = nullptr;
    QCheckBox* setLevelThresholds_ = nullptr;
    QSlider* faderScale_ = nullptr;
    QSlider* monitorScale_ = nullptr;
    QLabel* faderOnLabel_ = nullptr;
    QLabel* faderOffLabel_ = nullptr;
    QLabel* monitorLabel_ = nullptr;
    QSpinBox* redLevel_ = nullptr;
    QSpinBox* yellowLevel_ = nullptr;
    QSpinBox* greenLevel_ = nullptr;
    QComboBox* nameCodePage_ = nullptr;
    QLabel* codePageInUse_ = nullptr;
    bool shown_ = false;
    ChangeFeed::Subscription feedSub_;
};

} // namespace cvm::ui
