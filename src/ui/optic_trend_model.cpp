/*
 * Turns one unit's optical samples into what the trend plot draws: six lines, two warning levels
 * and the axis ranges. A single pass per figure filters the readings, collects the points and
 * widens the running minimum and maximum, from which the ranges are rounded at the end. It keeps
 * no state between calls.
 */
#include "ui/optic_trend_model.h"

#include "monitor/optics.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace cvm::ui {

namespace {

QString tr(const char* s)
{
    return QCoreApplication::translate("OpticTrend", s);
}

} // namespace

TrendView buildTrendView(const std::vector<OpticalSample>& samples)
{
    TrendView v;
    v.levels = {{tr("warning (red)"), QColor(0xC6, 0x28, 0x28), kTrendRedDbm},
                {tr("caution (yellow)"), QColor(0xB2, 0x80, 0x00), kTrendYellowDbm}};
    struct Field {
        const char* name;
        QColor colour;
        bool temperature;
        // A pointer to the sample's member lets one loop serve all six figures.
        double OpticalSample::*value;
    };
    const Field fields[] = {
        {"Rx up", QColor(0x15, 0x65, 0xC0), false, &OpticalSample::rxUp},
        {"Rx down", QColor(0x00, 0x83, 0x8F), false, &OpticalSample::rxDown},
        {"Tx up", QColor(0x6A, 0x1B, 0x9A), false, &OpticalSample::txUp},
        {"Tx down", QColor(0xAD, 0x14, 0x57), false, &OpticalSample::txDown},
        {"Temp. up", QColor(0xE6, 0x51, 0x00), true, &OpticalSample::tempUp},
        {"Temp. down", QColor(0x5D, 0x40, 0x37), true, &OpticalSample::tempDown},
    };
    // The levels are already set, so an empty plot still shows them, on the default ranges of
    // TrendView.
    if (samples.empty())
        return v;
    v.empty = false;
    // First and last sample are taken as the ends of the span, so samples must be in time order.
    v.tMin = samples.front().t;
    v.tMax = std::max(samples.back().t, v.tMin + 60'000); // at least a minute wide
    // Power starts from the two levels, so both are in range whatever the readings. The
    // temperature limits start crossed, which marks "no reading yet".
    double lo = kTrendRedDbm, hi = kTrendYellowDbm, tLo = 1e9, tHi = -1e9;
    for (const Field& f : fields) {
        TrendLine line{tr(f.name), f.colour, f.temperature, {}};
        for (const OpticalSample& s : samples) {
            double y = s.*(f.value);
            if (std::isnan(y))
                continue; // a gap
            if (f.temperature) {
                if (y >= kMaxShownTemperature)
                    continue; // not a reading
                tLo = std::min(tLo, y);
                tHi = std::max(tHi, y);
            } else {
                if (std::isinf(y) || y < kTrendFloorDbm)
                    y = kTrendFloorDbm;
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
            line.points.append(QPointF(double(s.t), y));
        }
        // A figure without usable readings still gives a line, with no points.
        v.lines.append(line);
    }
    // Whole decibels and degrees with a little room, so the levels and the lines never sit on the frame.
    v.dBmMin = std::max(kTrendFloorDbm, std::floor(lo) - 2);
    // Readings from -23.4 to -3.2 dBm give an axis from -26 to -1.
    v.dBmMax = std::min(10.0, std::ceil(hi) + 2);
    // Still crossed means no temperature was read, and the defaults stay. Readings from 31.2 to
    // 44.6 give 26 to 50.
    if (tLo <= tHi) {
        v.tempMin = std::floor(tLo) - 5;
        v.tempMax = std::ceil(tHi) + 5;
    }
    return v;
}

} // namespace cvm::ui
