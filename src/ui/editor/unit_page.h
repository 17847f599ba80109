#pragma once
// The "Unit" page: one row per unit with its name, host or slave role, key lock, serial format and E2
// mask, and the Apply that sends what was changed (inside the editor's action bracket).

#include "ui/editor/editor_enabling.h"

#include <QWidget>
#include <functional>

class QTableWidget;
class QPushButton;

namespace cvm {
class Console;
}

namespace cvm::ui {

class UnitPage : public QWidget {
    Q_OBJECT
public:
    // `showE2` tells whether the preference "Display E2 Mask status" is on.
    UnitPage(Console& console, std::function<bool()> showE2, QWidget* parent = nullptr);

    // Reads the serial settings and E2 masks (updateUnitStatus), then fills the rows.
    void updateUnitStatus();
    void fill();
    void setEnabling(const EditorEnabling& e);
    void apply();

    QTableWidget* table() const { return table_; }
    QPushButton* applyButton() const { return apply_; }

    // Column of each field.
    enum Column { ColId, ColName, ColHost, ColLock, ColFormat, ColE2 };

Q_SIGNALS:
    void unitsChanged();

private:
    void colourSwitches(int row);
    void hostChosen(int row);

    Console& c_;
    std::function<bool()> showE2_;
    EditorEnabling enabling_;
    QTableWidget* table_ = nullptr;
    QPushButton* apply_ = nullptr;
    bool filling_ = false;
};

} // namespace cvm::ui
