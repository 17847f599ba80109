/*
 * Draws one unit's optical power and temperature as two charts side by side, from this session's
 * readings or from a log file. Whether log_ holds a value decides the source, and unitId_ decides
 * the unit; redraw() reads both, has buildTrendView work out lines and ranges, and rebuilds both
 * charts from nothing. The change feed refills the unit list and triggers redraws, which are put
 * off through stale_ while the widget is hidden. A change of source sets or clears log_ first,
 * then refills the list, then redraws.
 */
#include "ui/optic_trend_chart.h"

#include "app/console.h"
#include "ui/optic_trend_model.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

namespace cvm::ui {

OpticTrendChart::OpticTrendChart(Console& console, QWidget* parent) : QWidget(parent), console_(console)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 4, 0, 0);
    auto* bar = new QHBoxLayout;
    units_ = new QComboBox(this);
    units_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    units_->setToolTip(tr("The unit whose optical power and temperature are drawn"));
    openLog_ = new QPushButton(tr("Open optical log..."), this);
    openLog_->setToolTip(tr("Draw the readings of an optical log file (optpow<n>.csv) instead of this session"));
    session_ = new QPushButton(tr("This session"), this);
    session_->setToolTip(tr("Draw the readings of this session"));
    note_ = new QLabel(this);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bar->addWidget(new QLabel(tr("Trend:"), this));
    bar->addWidget(units_);
    bar->addWidget(session_);
    bar->addWidget(openLog_);
    bar->addWidget(note_, 1);
    lay->addLayout(bar);

    auto* charts = new QHBoxLayout;
    QChartView* powerView = nullptr;
    QChartView* temperatureView = nullptr;
    power_ = makeChart(&powerView);
    temperature_ = makeChart(&temperatureView);
    charts->addWidget(powerView, 3);
    charts->addWidget(temperatureView, 2);
    lay->addLayout(charts, 1);

    // activated comes only from a choice by the user, so the setCurrentIndex calls in showUnit and
    // fillUnits do not lead back here.
    connect(units_, &QComboBox::activated, this, [this](int i) { showUnit(units_->itemData(i).toInt()); });
    connect(openLog_, &QPushButton::clicked, this, &OpticTrendChart::chooseLog);
    connect(session_, &QPushButton::clicked, this, &OpticTrendChart::showSession);
    // Subscribed after the widgets and charts are built, because the callback uses them. While a
    // log is shown, new session readings change nothing on the plot and are passed over.
    feed_ = console_.feed().subscribe([this](const Change& c) {
        if (c.what == ChangeKind::Units || c.what == ChangeKind::Names)
            fillUnits();
        // Rebuilding the plot is work: a hidden page is redrawn when it shows again.
        if (c.what == ChangeKind::Optics && !log_) {
            if (isVisible())
                redraw();
            else
                stale_ = true;
        }
    });
    // unitId_ is still -1 here, so filling the list picks the first unit, which redraw() then
    // draws.
    fillUnits();
    redraw();
}

OpticTrendChart::~OpticTrendChart() = default;

// However many readings came while hidden, one redraw catches up, and redraw() clears the flag.
void OpticTrendChart::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (stale_)
        redraw();
}

// The caller gets both objects: the view goes into the layout, the chart is kept for redraw(). The
// view owns the chart.
QChart* OpticTrendChart::makeChart(QChartView** view)
{
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(2, 2, 2, 2));
    *view = new QChartView(chart, this);
    (*view)->setRenderHint(QPainter::Antialiasing);
    (*view)->setMinimumHeight(220);
    return chart;
}

// Rebuilds the list and finds the selected unit again by its id, kept as item data, since
// positions may shift. Labels count from one: id 0 reads "ID1".
void OpticTrendChart::fillUnits()
{
    units_->clear();
    for (const VxbUnit& u : console_.model().vxbs.units)
        units_->addItem(QStringLiteral("ID%1: %2").arg(u.id + 1).arg(u.name), int(u.id));
    // Units seen in a log but not in the system can still be drawn.
    if (log_) {
        // Only units with readings in the log are added, and findData keeps out those the system
        // has already listed.
        for (int id = 0; id < 16; ++id)
            if (!log_->byUnit[size_t(id)].empty() && units_->findData(id) < 0)
                units_->addItem(QStringLiteral("ID%1").arg(id + 1), id);
    }
    // If the selected unit is gone, the first entry takes its place. With an empty list unitId_
    // stays as it was.
    const int at = units_->findData(unitId_);
    if (at >= 0)
        units_->setCurrentIndex(at);
    else if (units_->count() > 0)
        unitId_ = units_->itemData(0).toInt();
    session_->setEnabled(log_.has_value());
}

// An id missing from the list is still taken over and drawn; only the box keeps its old entry.
void OpticTrendChart::showUnit(int unitId)
{
    unitId_ = unitId;
    const int at = units_->findData(unitId);
    if (at >= 0)
        units_->setCurrentIndex(at);
    redraw();
}

// The file is read into a local first, so a failed read leaves the plot and any earlier log in
// place and changes just the label.
bool OpticTrendChart::openLog(const QString& path)
{
    OpticalLog log = readOpticalLog(path);
    if (!log.error.isEmpty()) {
        note_->setText(tr("The log could not be read: %1").arg(log.error));
        return false;
    }
    log_ = std::move(log);
    logName_ = QFileInfo(path).fileName();
    fillUnits();
    // The clamp keeps the index within the 16 units. If the selected unit has no readings, the
    // lowest id that has some is taken: with unit 0 selected and readings for ids 2 and 4, it
    // becomes 2. A log without readings leaves the unit alone.
    if (unitId_ < 0 || log_->byUnit[size_t(std::clamp(unitId_, 0, 15))].empty()) {
        for (int id = 0; id < 16; ++id)
            if (!log_->byUnit[size_t(id)].empty()) {
                unitId_ = id;
                break;
            }
    }
    showUnit(unitId_);
    return true;
}

void OpticTrendChart::showSession()
{
    // Must go before fillUnits(), which would otherwise list the log's units again and leave the
    // session button enabled.
    log_.reset();
    logName_.clear();
    fillUnits();
    redraw();
}

void OpticTrendChart::chooseLog()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open optical log"), console_.logFolder(),
                                                      tr("Optical logs (optpow*.csv);;CSV files (*.csv)"));
    if (!path.isEmpty())
        openLog(path);
}

// Power lines come first, then temperature, each as name and point count, such as "Rx up 120". The
// warning levels are included, with 2 points each.
QStringList OpticTrendChart::drawnLines() const
{
    QStringList out;
    for (const QChart* chart : {power_, temperature_})
        for (QAbstractSeries* s : chart->series())
            if (auto* l = qobject_cast<QLineSeries*>(s))
                out << QStringLiteral("%1 %2").arg(l->name()).arg(l->count());
    return out;
}

void OpticTrendChart::redraw()
{
    stale_ = false;
    static const std::vector<OpticalSample> none;
    // unitId_ is -1 until a unit is known; the empty list then stands in, and no array is indexed.
    const bool inRange = unitId_ >= 0 && unitId_ < 16;
    const std::vector<OpticalSample>& samples =
        !inRange ? none : (log_ ? log_->byUnit[size_t(unitId_)] : console_.opticalTrend().samples(unitId_));
    const TrendView v = buildTrendView(samples);

    // Without readings the time axis still needs some width, so it gets one minute.
    const qint64 t0 = v.empty ? 0 : v.tMin, t1 = v.empty ? 60'000 : v.tMax;
    const qint64 span = t1 - t0;
    // Labels get coarser as the span grows: 30 minutes show seconds, 2 hours show hours and
    // minutes, and beyond 36 hours the date is added, since times alone would repeat.
    const QString format = span > 36LL * 3600 * 1000 ? QStringLiteral("MM/dd HH:mm")
                           : span > 3600LL * 1000    ? QStringLiteral("HH:mm")
                                                     : QStringLiteral("HH:mm:ss");
    // Both charts cover the same span, so a change in one can be found in the other.
    const auto setUp = [&](QChart* chart, const QString& unit, double lo, double hi) {
        chart->removeAllSeries();
        for (QAbstractAxis* a : chart->axes())
            chart->removeAxis(a);
        auto* time = new QDateTimeAxis;
        time->setFormat(format);
        time->setTickCount(5);
        time->setRange(QDateTime::fromMSecsSinceEpoch(t0), QDateTime::fromMSecsSinceEpoch(t1));
        auto* values = new QValueAxis;
        values->setTitleText(unit);
        values->setRange(lo, hi);
        values->setLabelFormat(QStringLiteral("%d"));
        chart->addAxis(time, Qt::AlignBottom);
        chart->addAxis(values, Qt::AlignLeft);
        return std::pair{time, values};
    };
    const auto [powerTime, powerAxis] = setUp(power_, tr("dBm"), v.dBmMin, v.dBmMax);
    const auto [tempTime, tempAxis] = setUp(temperature_, tr("°C"), v.tempMin, v.tempMax);
    const auto attach = [&](QLineSeries* s, bool temperature) {
        QChart* chart = temperature ? temperature_ : power_;
        // The series has to be in the chart before attachAxis, which works only for a series and
        // an axis of the same chart.
        chart->addSeries(s);
        s->attachAxis(temperature ? tempTime : powerTime);
        s->attachAxis(temperature ? tempAxis : powerAxis);
    };
    for (const TrendLevel& level : v.levels) {
        auto* s = new QLineSeries;
        s->setName(level.name);
        s->setPen(QPen(level.colour, 1.5, Qt::DashLine));
        // Two points at the same height make a level line across the whole time span.
        s->append(double(t0), level.dBm);
        s->append(double(t1), level.dBm);
        attach(s, false);
    }
    for (const TrendLine& line : v.lines) {
        auto* s = new QLineSeries;
        s->setName(line.name);
        s->setPen(QPen(line.colour, 2.0));
        s->replace(line.points);
        attach(s, line.temperature);
    }
    if (log_)
        note_->setText(
            tr("%1: %2 readings, %3 damaged lines skipped").arg(logName_).arg(log_->lines).arg(log_->badLines));
    else
        note_->setText(v.empty ? tr("No readings yet in this session")
                               : tr("This session: %1 readings").arg(samples.size()));
}

} // namespace cvm::ui
