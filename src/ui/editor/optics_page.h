#pragma once
// The "Optic & Temp." page: one row per unit with the received and transmitted optical power of both
// directions, the value field of newer units and both temperatures, with the power indicators (or
// pointers on a scale) and temperature bars. Below the figures the page keeps room for a chart.

#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace cvm {
class Console;
}

namespace cvm::ui {

class OpticsFigures;

class OpticsPage : public QWidget {
    Q_OBJECT
public:
    // `meterDisplay` tells whether the preference "Optical Power/Temperature: Meter Display" is on.
    OpticsPage(Console& console, std::function<bool()> meterDisplay, QWidget* parent = nullptr);

    // Redraws every row from the console's optical readings.
    void refresh();
    // Where a chart of the figures over time goes (below the table).
    QVBoxLayout* chartArea() const { return chartArea_; }
    QWidget* figures() const;

Q_SIGNALS:
    // The operator holds the mouse on a received-power value: the link it belongs to (its position in the
    // topology, -1 when released or unknown).
    void linkPressed(int linkIndex);

private:
    OpticsFigures* figures_;
    QVBoxLayout* chartArea_;
};

} // namespace cvm::ui
