// The optical trend plot: this session's readings of the demo system, and an optical log read back.

#include "app/console.h"
#include "sim/demo_link.h"
#include "support/recording_ui_port.h"
#include "ui/optic_trend_chart.h"
#include "ui/optic_trend_model.h"
#include "ui_test_env.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace cvm;

TEST(OpticTrendView, LinesLevelsAndRanges)
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<OpticalSample> s = {
        {1000, -8.5, -inf, -2.5, -2.7, 39.5, 250.0},                                     // no light; no temperature
        {61000, -9.0, std::numeric_limits<double>::quiet_NaN(), -2.6, -2.7, 40.5, 41.0}, // a gap
    };
    const ui::TrendView v = ui::buildTrendView(s);
    ASSERT_FALSE(v.empty);
    ASSERT_EQ(v.lines.size(), 6);
    EXPECT_EQ(v.lines[0].points, (QList<QPointF>{{1000, -8.5}, {61000, -9.0}}));
    EXPECT_EQ(v.lines[1].points, (QList<QPointF>{{1000, ui::kTrendFloorDbm}})); // drawn on the floor, gap left out
    EXPECT_EQ(v.lines[5].points, (QList<QPointF>{{61000, 41.0}}));              // 250 is no reading
    EXPECT_TRUE(v.lines[4].temperature);
    EXPECT_FALSE(v.lines[0].temperature);
    ASSERT_EQ(v.levels.size(), 2);
    EXPECT_EQ(v.levels[0].dBm, ui::kTrendRedDbm);
    EXPECT_EQ(v.levels[1].dBm, ui::kTrendYellowDbm);
    EXPECT_EQ(v.dBmMin, ui::kTrendFloorDbm);
    // These checks are one-sided, so the axes may extend past the data: -2.5 is the highest dBm
    // value in the samples, and 39.5 and 41.0 are the lowest and highest temperatures apart from
    // 250.
    EXPECT_GE(v.dBmMax, -2.5);
    EXPECT_LE(v.tempMin, 39.5);
    EXPECT_GE(v.tempMax, 41.0);
    EXPECT_TRUE(ui::buildTrendView({}).empty);
}

TEST(OpticTrendChart, DrawsTheSessionOfTheDemoSystemAndALogFile)
{
    test::uiApp();
    QTemporaryDir dir;
    sim::DemoLink demo;
    QString why;
    ASSERT_TRUE(demo.start({}, &why)) << why.toStdString();
    test::RecordingUiPort ui;
    ConsoleConfig cfg;
    // The config holds a raw pointer into the demo link, so demo is declared before the console
    // and destroyed after it.
    cfg.port = &demo.port();
    cfg.fixedPorts = {QString::fromLatin1(sim::DemoLink::kPortName)};
    cfg.systemPorts = false;
    cfg.iniMode = 1;
    cfg.opticalLog = false;
    cfg.logFolder = dir.filePath("logs");
    cfg.dataFolder = dir.filePath("data");
    cfg.resourceFolder = QStringLiteral(CVM_SOURCE_DIR);
    Console console(ui, cfg);
    ASSERT_EQ(console.loadTexts(nullptr), 1);
    ui::OpticTrendChart chart(console);
    // The limit of 400 ticks turns a demo that never settles into a failed assertion instead of an
    // endless loop.
    for (int i = 0; i < 400 && !console.steady(); ++i)
        console.tick();
    ASSERT_TRUE(console.steady());
    // The full read reads the optics once for the topology: one reading per unit so far.
    ASSERT_EQ(console.opticalTrend().samples(0).size(), 1u);
    console.feed().publish(ChangeKind::Units);
    chart.showUnit(0);
    // The expected 1 agrees with the single reading asserted above, as the 3 in "Temp. down 3"
    // agrees with the three log rows.
    EXPECT_TRUE(chart.drawnLines().contains("Rx up 1")) << chart.drawnLines().join(", ").toStdString();
    EXPECT_TRUE(chart.drawnLines().contains("warning (red) 2"));

    const QString path = dir.filePath("optpow3.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Date,Unit ID,RxOptPowUp,RxOptPowDwn,TxOptPowUp,TxOptPowDwn,TempUp,TempDwn\r\n"
            "2026/12/01 10:00:00,5,-8.50,-9.00,-2.60,-2.75,39.48,38.13\r\n"
            "2026/12/01 10:05:00,5,-8.60,-9.10,-2.60,-2.75,39.60,38.20\r\n"
            "2026/12/01 10:10:00,5,-8.70,-9.20,-2.60,-2.75,39.70,38.30\r\n");
    // Closing flushes QFile's buffer, and openLog reads the same path, so rows still in the buffer
    // could otherwise be missing.
    f.close();
    ASSERT_TRUE(chart.openLog(path));
    EXPECT_TRUE(chart.showingLog());
    // Unit ID5 is not in the demo system; the log's own unit is drawn.
    EXPECT_TRUE(chart.drawnLines().contains("Temp. down 3")) << chart.drawnLines().join(", ").toStdString();
    EXPECT_FALSE(chart.openLog(dir.filePath("missing.csv")));
    chart.showSession();
    EXPECT_FALSE(chart.showingLog());
    demo.stop();
}

} // namespace
