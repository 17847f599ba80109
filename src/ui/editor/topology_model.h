#pragma once
// The topology page's layout: where each unit of the chain is drawn by default, how a dragged unit
// snaps and steps aside, and how each optical link is drawn. Pure.

#include <QColor>
#include <QPoint>
#include <array>
#include <cstdint>
#include <vector>

namespace cvm::ui {

inline constexpr int kTopologyPitchX = 120;
inline constexpr int kTopologyPitchY = 70;
inline constexpr int kTopologyGrid = 5;
inline constexpr int kTopologyMargin = 40; // names reach past their picture
inline constexpr int kTopologyStep = 10;   // a unit dropped exactly on another moves by this

// Default places (top-left corners) of `count` units in chain order.
std::vector<QPoint> defaultTopologyPositions(int count);
// A dragged position on the 5-pixel grid.
QPoint snapTopologyPosition(QPoint p);
// A unit dropped exactly on an earlier unit's place moves 10 pixels right and down (again, while it
// still lands on one).
QPoint separateTopologyPosition(QPoint p, const std::vector<QPoint>& others);

struct LinkStyle {
    QColor colour;
    bool arrowToNext = false;
    bool arrowToPrevious = false;
};
// Link state (0 towards the next unit, 1 towards the previous one, 2 no light, 3 both ways); a
// highlighted link (its power value is being pressed on the optics page) is blue.
LinkStyle topologyLinkStyle(uint8_t state, bool highlighted);

} // namespace cvm::ui

namespace cvm::ui {
// The link between two neighbouring units on the map: the position after which it runs (the loop's
// closing link is the last unit's position); -1 when the two are not neighbours on the map.
int topologyLinkIndex(const std::array<uint8_t, 16>& map, bool loop, uint8_t unitId, uint8_t neighbourId);
} // namespace cvm::ui
