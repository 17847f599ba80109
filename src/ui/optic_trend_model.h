#pragma once
// What the optical trend plot draws, worked out apart from the drawing: one line per figure of a unit over
// time, the axis ranges, and the warning levels of the optics page's power indicators.

#include "monitor/optical_trend.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <vector>

namespace cvm::ui {

struct TrendLine {
    QString name;
    QColor colour;
    bool temperature = false; // on the right-hand axis (degC); else the left (dBm)
    QList<QPointF> points;    // x: ms since the epoch
};

struct TrendLevel {
    QString name;
    QColor colour;
    double dBm = 0;
};

struct TrendView {
    QList<TrendLine> lines;
    QList<TrendLevel> levels;
    double dBmMin = -40, dBmMax = 0;
    double tempMin = 0, tempMax = 80;
    qint64 tMin = 0, tMax = 0;
    bool empty = true;
};

// The optics page shows power red at -20 dBm or below and yellow up to -16 dBm: the same levels are drawn.
inline constexpr double kTrendRedDbm = -20.0;
inline constexpr double kTrendYellowDbm = -16.0;
// No light (a raw reading of 0, -inf dBm) is drawn on the floor of the power axis.
inline constexpr double kTrendFloorDbm = -40.0;

TrendView buildTrendView(const std::vector<OpticalSample>& samples);

} // namespace cvm::ui
