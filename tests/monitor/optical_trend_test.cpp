#include "monitor/optical_trend.h"

#include "monitor/optics.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(OpticalTrend, KeepsTheWholeSessionInBoundedMemory)
{
    cvm::OpticalTrend trend;
    cvm::OpticalReading r;
    const size_t n = cvm::OpticalTrend::kMaxSamples * 3;
    for (size_t i = 0; i < n; ++i) {
        r.rxUp = -double(i);
        trend.record(2, qint64(i) * 1000, r);
    }
    const auto& s = trend.samples(2);
    EXPECT_LE(s.size(), cvm::OpticalTrend::kMaxSamples);
    EXPECT_GT(s.size(), cvm::OpticalTrend::kMaxSamples / 2);
    EXPECT_EQ(s.front().t, 0);                   // the start is still there
    EXPECT_EQ(s.back().t, qint64(n - 1) * 1000); // and the latest
    for (size_t i = 1; i < s.size(); ++i)
        ASSERT_LT(s[i - 1].t, s[i].t);
    EXPECT_TRUE(trend.samples(3).empty());
    EXPECT_TRUE(trend.samples(99).empty()); // no such unit: nothing, not a crash
    trend.record(-1, 0, r);
}

TEST(OpticalTrend, ReadsAnOpticalLogBackAndSkipsDamagedLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("optpow1.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Date,Unit ID,RxOptPowUp,RxOptPowDwn,TxOptPowUp,TxOptPowDwn,TempUp,TempDwn\r\n"
            "2026/12/01 10:00:00,1,-8.50,-40.00,-2.60,-2.75,39.48,38.13,2,-10.88,-9.86,-2.99,-2.88,40.17,43.56\r\n"
            "2026/12/01 10:05:00,1,-8.60,-inf,no light,-2.75,39.60,38.20\r\n"
            "garbage line\r\n"
            "2026/12/01 10:10:00,1,-8.60\r\n"        // cut short
            "2026/12/01 10:15:00,17,1,2,3,4,5,6\r\n" // no such unit
            "2026/12/01 10:20:00,2,-11.00,x,-3.00,-2.90,40.20,43.60\r\n");
    f.close();
    const cvm::OpticalLog log = cvm::readOpticalLog(path);
    EXPECT_TRUE(log.error.isEmpty());
    EXPECT_EQ(log.lines, 3);
    EXPECT_EQ(log.badLines, 3);
    ASSERT_EQ(log.byUnit[0].size(), 2u);
    ASSERT_EQ(log.byUnit[1].size(), 2u);
    const cvm::OpticalSample& a = log.byUnit[0][0];
    EXPECT_EQ(a.t, QDateTime(QDate(2026, 12, 1), QTime(10, 0)).toMSecsSinceEpoch());
    EXPECT_DOUBLE_EQ(a.rxUp, -8.5);
    EXPECT_DOUBLE_EQ(a.tempDown, 38.13);
    EXPECT_TRUE(std::isinf(log.byUnit[0][1].rxDown)); // no light, as older logs wrote it
    EXPECT_TRUE(std::isinf(log.byUnit[0][1].txUp));   // no light, as the log writes it now
    EXPECT_DOUBLE_EQ(log.byUnit[1][0].tempDown, 43.56);
    EXPECT_TRUE(std::isnan(log.byUnit[1][1].rxDown)); // a value that is no number is a gap

    EXPECT_FALSE(cvm::readOpticalLog(dir.filePath("none.csv")).error.isEmpty());
    EXPECT_FALSE(cvm::readOpticalLog(dir.path()).error.isEmpty()); // a folder is no log
}

} // namespace
