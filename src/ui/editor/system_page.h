#pragma once
// The "System" page: master clock (master, source, rate), the serial-data protocol of the system, and
// the whole-system actions (initialise channel parameters, initialise names, clear all routings). Each
// action runs inside the editor's action bracket and calls the core's unit-settings, names and routing
// engines; the page refreshes itself from the units when it is shown.

#include "ui/editor/editor_enabling.h"

#include <QWidget>
#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace cvm {
class Console;
}

namespace cvm::ui {

class SystemPage : public QWidget {
    Q_OBJECT
public:
    // `save` saves the configuration as File > Save does (1 = saved).
    explicit SystemPage(Console& console, QWidget* parent = nullptr);

    // Reads the clock and serial settings from the units (off-line: from the model), then fills the page.
    void updateSystemParams(bool updSer, bool updClk);
    // Fills the page from the model without reading.
    void fill();
    void setEnabling(const EditorEnabling& e);

    // --- the actions, as their buttons run them
    void setMasterClock();
    void setSerialProtocol();
    void initAllChannelParams();
    void initNames();
    void clearAllRoutings();

    QComboBox* masterList() const { return master_; }
    QButtonGroup* sourceGroup() const { return source_; }
    QButtonGroup* rateGroup() const { return rate_; }
    QButtonGroup* protocolGroup() const { return protocol_; }
    QCheckBox* optionBox(int index) const;          // TextForFrm3 index 5, 6, 7, 8, 9, 10, 26
    QPushButton* actionButton(int textIndex) const; // TextForFrm3 index 0..4

Q_SIGNALS:
    // Something the other windows show changed (routing, names, parameters).
    void systemChanged();

private:
    void applyEnabling();
    QString text(int index, const char* fallback) const;

    Console& c_;
    EditorEnabling enabling_;
    QComboBox* master_ = nullptr;
    QButtonGroup* source_ = nullptr;
    QButtonGroup* rate_ = nullptr;
    QButtonGroup* protocol_ = nullptr;
    QLabel* protocolNote_ = nullptr;
    std::array<QPushButton*, 5> buttons_{};
    QCheckBox* initCpg_ = nullptr;
    QCheckBox* nameUnit_ = nullptr;
    QCheckBox* nameCh_ = nullptr;
    QCheckBox* nameRtno_ = nullptr;
    QCheckBox* clrIntercom_ = nullptr;
    QCheckBox* clrGpi_ = nullptr;
    QCheckBox* clrGroupOnly_ = nullptr;
    bool fs96_ = true;
    bool protocolShown_ = false;
    bool arcnetEnabled_ = true;
};

} // namespace cvm::ui
