/*
 * Turns optical power and temperature readings into texts, colours and pixel positions for
 * drawing. The functions keep no state, and values that are not finite are kept out of the pointer
 * and bar arithmetic.
 */
#include "ui/editor/optics_model.h"

#include "monitor/optics.h"

#include <algorithm>
#include <cmath>

namespace cvm::ui {

OpticLevel opticPowerLevel(double dBm)
{
    if (!(dBm > -20.0)) // NaN and minus infinity (no light) are red too
        return OpticLevel::Red;
    return dBm > -16.0 ? OpticLevel::Green : OpticLevel::Yellow;
}

QColor opticLevelColour(OpticLevel level)
{
    switch (level) {
    case OpticLevel::Red:
        return QColor(0xD0, 0x20, 0x20);
    case OpticLevel::Yellow:
        return QColor(0xE8, 0xC0, 0x00);
    case OpticLevel::Green:
        return QColor(0x20, 0xA0, 0x30);
    }
    return {};
}

int opticPointerX(double dBm, int scaleWidth)
{
    if (!std::isfinite(dBm))
        return 0;
    // Two pixels per dBm from -25: -20 dBm gives 10, and 0 dBm gives 50 if the scale is that wide.
    // The inner max keeps the clamp's limits in order for a negative width.
    const double x = (dBm + 25.0) * 2.0;
    return std::clamp(int(std::lround(x)), 0, std::max(0, scaleWidth));
}

TemperatureBar temperatureBar(double t)
{
    TemperatureBar b;
    // The bar starts at 40 degrees: 65 gives (65 - 40) / 50 = 0.5.
    b.fill = std::isfinite(t) ? std::clamp((t - 40.0) / 50.0, 0.0, 1.0) : 0.0;
    if (t <= 70.0)
        b.colour = QColor(0x20, 0xA0, 0x30);
    else if (t <= 80.0)
        b.colour = QColor(0xE8, 0xC0, 0x00);
    else
        b.colour = QColor(0xD0, 0x20, 0x20);
    return b;
}

QString opticExtraText(int32_t value)
{
    if (value < 0)
        return QStringLiteral("?");
    // The remainder is not padded: 12345 gives "12/345", 5007 gives "5/7".
    return QStringLiteral("%1/%2").arg(value / 1000).arg(value % 1000);
}

OpticRow opticRow(int unitId, const QString& name, const OpticalReading& r)
{
    OpticRow row;
    row.caption = QStringLiteral("ID%1: %2").arg(unitId + 1).arg(name);
    if (!r.valid) {
        // Without a valid reading the other texts stay empty.
        row.extra = opticExtraText(-1);
        return row;
    }
    row.rxUp = optValueText(r.rxUp);
    row.rxDown = optValueText(r.rxDown);
    row.txUp = optValueText(r.txUp);
    row.txDown = optValueText(r.txDown);
    row.extra = opticExtraText(r.extra);
    if (r.tempUp < kMaxShownTemperature)
        row.tempUp = optValueText(r.tempUp);
    if (r.tempDown < kMaxShownTemperature)
        row.tempDown = optValueText(r.tempDown);
    return row;
}

} // namespace cvm::ui
