#pragma once
// The console's pictures, drawn here: units, modules and boxes for the device tree, the icons of the error
// dialog and the level-meter dots. Simple flat drawings, the same on every platform and at every scale.

#include "ui/level_colours.h"

#include <QColor>
#include <QPixmap>
#include <QString>
#include <cstdint>

namespace cvm::ui::Pictures {

// A 19-inch unit front: "VXB-64" is drawn taller than the other units.
QPixmap unit(const QString& type, int size);
// A module card, coloured by its direction (input green, output orange, both teal, intercom violet,
// GPI grey-blue, communication interface blue, empty slot dark outline).
QPixmap module(uint8_t type, int size);
// A box: commentary box with fader, remote box with keys, audio box with connectors.
QPixmap box(uint8_t boxType, int size);
// The error dialog's icons ("IconErr.gif" and "IconWar.gif").
QPixmap errorIcon(int size);
QPixmap warningIcon(int size);
// One dot of the level meter ("optwLvl.gif", "optgLvl.gif", ... in the colours of level_colours.h).
QPixmap levelDot(LedColour colour, int size);
// The program's icon.
QPixmap appIcon(int size);

} // namespace cvm::ui::Pictures
