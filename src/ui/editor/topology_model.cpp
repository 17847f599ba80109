/*
 * Works out positions and link looks for the topology drawing without touching a widget. Default
 * places are grid cells chosen from the unit count alone. A dropped unit is snapped first and
 * separated second, since separation compares exact points.
 */
#include "ui/editor/topology_model.h"

#include <algorithm>
#include <cstdlib>

namespace cvm::ui {

namespace {

QPoint cell(int col, int row)
{
    return QPoint(kTopologyMargin + col * kTopologyPitchX, kTopologyMargin + row * kTopologyPitchY);
}

int rowLength(int count)
{
    return count < 9 ? 3 : count < 13 ? 4 : 5;
}

} // namespace

std::vector<QPoint> defaultTopologyPositions(int count)
{
    std::vector<QPoint> out;
    if (count <= 0)
        return out;
    if (count <= 2) {
        for (int i = 0; i < count; ++i)
            out.push_back(cell(i, 0));
        return out;
    }
    const int r = rowLength(count);
    // Five units give r = 3 and top = 3: columns 0, 1, 2 above, then 2, 1 below, so chain
    // neighbours stay side by side.
    if (count <= 2 * r) {
        // Two rows, the second running back under the first.
        const int top = (count + 1) / 2;
        for (int i = 0; i < top; ++i)
            out.push_back(cell(i, 0));
        for (int i = 0; i < count - top; ++i)
            out.push_back(cell(top - 1 - i, 1));
        return out;
    }
    // Around a rectangle: top row, right column down, bottom row back, left column up.
    const int sides = count - 2 * r;
    // An odd unit goes to the right column. Seven units give r = 3, sides = 1, right = 1, left = 0
    // and three rows; sixteen give r = 5 with three units on each side.
    const int right = (sides + 1) / 2;
    const int left = sides - right;
    const int rows = right + 2; // top row, the right column's rows, bottom row
    for (int i = 0; i < r; ++i)
        out.push_back(cell(i + 1, 0));
    for (int i = 0; i < right; ++i)
        out.push_back(cell(r + 1, i + 1));
    for (int i = 0; i < r; ++i)
        out.push_back(cell(r - i, rows - 1));
    for (int i = 0; i < left; ++i)
        out.push_back(cell(0, rows - 2 - i));
    return out;
}

QPoint snapTopologyPosition(QPoint p)
{
    auto snap = [](int v) {
        // Rounds to the nearest grid line: 12 becomes 10 and 13 becomes 15. Negative results are
        // raised to 0, which matters because a negative x marks a unit as not placed.
        const int q = (v + kTopologyGrid / 2) / kTopologyGrid;
        return std::max(0, q * kTopologyGrid);
    };
    return QPoint(snap(p.x()), snap(p.y()));
}

QPoint separateTopologyPosition(QPoint p, const std::vector<QPoint>& others)
{
    // Bounded: there are never more than 16 units to step past.
    for (size_t n = 0; n <= others.size(); ++n) {
        if (std::find(others.begin(), others.end(), p) == others.end())
            break;
        // The step is a multiple of the grid, so a snapped point stays on it.
        p += QPoint(kTopologyStep, kTopologyStep);
    }
    return p;
}

LinkStyle topologyLinkStyle(uint8_t state, bool highlighted)
{
    LinkStyle s;
    switch (state) {
    case 0:
        s = {QColor(0x70, 0x70, 0x70), true, false};
        break;
    case 1:
        s = {QColor(0x70, 0x70, 0x70), false, true};
        break;
    case 2:
        s = {QColor(0xFF, 0x45, 0x00), false, false};
        break;
    default:
        s = {QColor(0xFF, 0x45, 0x00), true, true};
        break;
    }
    if (highlighted)
        s.colour = QColor(0x00, 0x40, 0xE0);
    return s;
}

} // namespace cvm::ui

namespace cvm::ui {

int topologyLinkIndex(const std::array<uint8_t, 16>& map, bool loop, uint8_t unitId, uint8_t neighbourId)
{
    int a = -1, b = -1, count = 0;
    for (int i = 0; i < int(map.size()); ++i) {
        // 255 ends the map, so count is the number of positions before it.
        if (map[size_t(i)] == 255)
            break;
        ++count;
        if (map[size_t(i)] == unitId)
            a = i;
        if (map[size_t(i)] == neighbourId)
            b = i;
    }
    if (a < 0 || b < 0 || a == b)
        return -1;
    if (std::abs(a - b) == 1)
        return std::min(a, b);
    // With four units in a loop, positions 0 and 3 are joined by link 3.
    if (loop && std::min(a, b) == 0 && std::max(a, b) == count - 1)
        return count - 1;
    return -1;
}

} // namespace cvm::ui
