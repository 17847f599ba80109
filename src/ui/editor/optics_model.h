#pragma once
// What the "Optic & Temp." page shows for each unit: the value texts, the received-power indicator colour
// or the pointer position on its scale, and the temperature bar. Pure.

#include <QColor>
#include <QString>
#include <cstdint>

namespace cvm {
struct OpticalReading;
}

namespace cvm::ui {

enum class OpticLevel : uint8_t { Red, Yellow, Green };

// Red at -20 dBm or below, yellow above -20 up to -16, green above -16.
OpticLevel opticPowerLevel(double dBm);
QColor opticLevelColour(OpticLevel level);
// The pointer on the meter scale, which starts at -25 dBm with 2 pixels per dBm (never left of 0).
int opticPointerX(double dBm, int scaleWidth);

struct TemperatureBar {
    double fill = 0; // 0..1 of the bar, full at 90 degrees
    QColor colour;   // green up to 70, yellow up to 80, red above
};
TemperatureBar temperatureBar(double celsius);

// The value field of newer units: thousands "/" remainder, "?" when not read (-1).
QString opticExtraText(int32_t value);

// One unit's row: caption and the texts of the eight fields (received up, down, transmitted up, down,
// the extra field, temperature up, down); temperatures of 200 or more are left empty.
struct OpticRow {
    QString caption;
    QString rxUp, rxDown, txUp, txDown, extra, tempUp, tempDown;
};
OpticRow opticRow(int unitId, const QString& name, const OpticalReading& r);

} // namespace cvm::ui
