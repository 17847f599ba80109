#pragma once
// The marks of the six row states, drawn by us (a circle, a triangle, a square, nothing, a star and a
// cross) for the grid and the printed list alike.

#include "ui/routing/routing_grid.h"

#include <QIcon>
#include <QRectF>

class QPainter;

namespace cvm::ui {

void paintRowStateMark(QPainter& p, const QRectF& box, RtRowState state);
// A 15 x 15 pixel icon of the mark (an empty icon for state 3).
QIcon rowStateIcon(RtRowState state);

} // namespace cvm::ui
