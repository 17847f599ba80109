#pragma once
// The trend plot of the optics page: optical power (dBm, with the indicator's warning levels) and, beside
// it on the same time span, temperature (degC) of one unit over this session or over an optical log file.

#include "base/change_feed.h"
#include "monitor/optical_trend.h"

#include <QWidget>
#include <optional>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;

namespace cvm {
class Console;
}

namespace cvm::ui {

class OpticTrendChart : public QWidget {
    Q_OBJECT
public:
    explicit OpticTrendChart(Console& console, QWidget* parent = nullptr);
    ~OpticTrendChart() override;

    // Shows unit `unitId` (0..15).
    void showUnit(int unitId);
    // Reads an optical log file and shows it instead of the session; false (and a message on the label)
    // when it cannot be read.
    bool openLog(const QString& path);
    // Back to this session's readings.
    void showSession();
    bool showingLog() const { return log_.has_value(); }
    // The lines now drawn, for tests: their names and point counts.
    QStringList drawnLines() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fillUnits();
    void redraw();
    QChart* makeChart(QChartView** view);
    void chooseLog();

    Console& console_;
    ChangeFeed::Subscription feed_;
    QComboBox* units_;
    QPushButton* openLog_;
    QPushButton* session_;
    QLabel* note_;
    QChart* power_;       // optical power with the warning levels
    QChart* temperature_; // beside it, on the same time span
    std::optional<OpticalLog> log_;
    QString logName_;
    int unitId_ = -1;
    bool stale_ = false; // readings came while the plot was hidden
};

} // namespace cvm::ui
