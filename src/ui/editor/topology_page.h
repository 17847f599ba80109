#pragma once
// The "Topology" page: the units in their chain order as pictures with their names, joined by the
// optical links drawn by their state. Units can be dragged to another place; the places are kept per
// unit ID (in the settings) until the reset button forgets them.

#include <QPoint>
#include <QWidget>
#include <array>

class QPushButton;

namespace cvm {
class Console;
}

namespace cvm::ui {

class TopologyView;

class TopologyPage : public QWidget {
    Q_OBJECT
public:
    // `positions` by unit ID (x = -1: not placed; the default layout places it) outlive the page.
    TopologyPage(Console& console, std::array<QPoint, 16>& positions, QWidget* parent = nullptr);

    void refresh();
    // Forgets every dragged place.
    void resetPositions();
    // The link drawn blue while its power value is pressed on the optics page; -1 none.
    void highlightLink(int index);

    // Where unit `unitId` is drawn now (top-left); x = -1 when it is not shown.
    QPoint unitPosition(int unitId) const;
    // Moves a unit as a drag that ends at `topLeft` does (snapped, stepped aside).
    void dropUnit(int unitId, QPoint topLeft);
    TopologyView* view() const { return view_; }
    QPushButton* resetButton() const { return reset_; }

Q_SIGNALS:
    // A unit's name was double-clicked: select it in the device tree.
    void unitChosen(int unitId);

private:
    TopologyView* view_;
    QPushButton* reset_;
};

} // namespace cvm::ui
