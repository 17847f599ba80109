#pragma once
// The HA control window: three user presets (gain with +48, PAD and Lmt), one frame per unit with mic
// channels to tick, and Apply of the whole preset or of its +48 state alone. Modeless; closing hides it.

#include "base/change_feed.h"
#include "ui/editor/ha_control_model.h"

#include <QWidget>
#include <array>
#include <vector>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QGridLayout;

namespace cvm {
class Console;
}

namespace cvm::ui::editor {

class HaControlWindow : public QWidget {
    Q_OBJECT
public:
    HaControlWindow(Console& console, QWidget* parent = nullptr);

    HaControlModel& model() { return model_; }
    // Rebuilds the unit frames from the model (after a read of the system or an edit of its units).
    void rebuildUnits();
    void setPresets(const std::array<int, HaControlModel::kPresets>& v);
    void selectPreset(int i);
    void refreshEnabling();

    // --- for tests
    QCheckBox* channelBox(int unitFrame, int ch) const;
    QCheckBox* unitSelectAll(int unitFrame) const;
    QCheckBox* selectAll() const { return selectAll_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* only48Button() const { return only48_; }
    QPushButton* storeButton() const { return store_; }
    QPushButton* switchButton(int i) const { return switches_[size_t(i)]; }
    QSpinBox* gainBox() const { return gain_; }
    int unitFrames() const { return int(frames_.size()); }

Q_SIGNALS:
    // A preset was stored: the main window keeps it in the settings.
    void presetsChanged(const std::array<int, HaControlModel::kPresets>& presets);

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    struct Frame {
        QCheckBox* all = nullptr;
        std::vector<QCheckBox*> channels;
    };
    int shownValue() const;
    void showPreset(int i);
    void runApply(bool only48);
    void setSwitchLook(int i, bool on);
    QString caption(int id, const QString& fallback) const;

    Console& c_;
    HaControlModel model_;
    std::array<QRadioButton*, HaControlModel::kPresets> presetButtons_{};
    std::array<QPushButton*, 3> switches_{};
    std::array<bool, 3> switchOn_{};
    QSpinBox* gain_ = nullptr;
    QPushButton* store_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* only48_ = nullptr;
    QCheckBox* selectAll_ = nullptr;
    QWidget* unitsHost_ = nullptr;
    QGridLayout* unitsGrid_ = nullptr;
    std::vector<Frame> frames_;
    int selected_ = 0;
    ChangeFeed::Subscription sub_;
};

} // namespace cvm::ui::editor
