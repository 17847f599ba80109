/*
 * Keeps timed optical samples per unit in bounded vectors, and reads a log file into the same
 * per-unit layout. record() appends live readings and thins the older half of a full vector;
 * samples() hands out the stored vector by reference, so a later record() or clear() changes what
 * the caller sees. readOpticalLog() does not touch that store: it checks the file first, then
 * accepts or rejects each line as a whole.
 */
#include "monitor/optical_trend.h"

#include "monitor/optics.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <limits>

namespace cvm {

namespace {

// Handed out by reference for an unknown unit, so it has to outlive the call.
const std::vector<OpticalSample> kNone;

// A value as the log writes it: a number with two decimals, "no light" (older logs: "-inf") for no light;
// anything else is a gap.
double parseValue(const QString& text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String(kNoLightText) || t == QLatin1String("-inf"))
        return -std::numeric_limits<double>::infinity();
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

void OpticalTrend::record(int unitId, qint64 t, const OpticalReading& r)
{
    if (unitId < 0 || unitId >= int(byUnit_.size()))
        return;
    std::vector<OpticalSample>& s = byUnit_[size_t(unitId)];
    if (s.size() >= kMaxSamples) {
        // With 4096 samples the older 2048 shrink to 1024 and the newer 2048 follow unchanged.
        // That leaves 3072, so the next thinning comes 1024 records later. Copying in place works
        // because out never overtakes i.
        const size_t half = s.size() / 2;
        size_t out = 0;
        for (size_t i = 0; i < half; i += 2)
            s[out++] = s[i];
        for (size_t i = half; i < s.size(); ++i)
            s[out++] = s[i];
        s.resize(out);
    }
    s.push_back({t, r.rxUp, r.rxDown, r.txUp, r.txDown, r.tempUp, r.tempDown});
}

const std::vector<OpticalSample>& OpticalTrend::samples(int unitId) const
{
    return unitId >= 0 && unitId < int(byUnit_.size()) ? byUnit_[size_t(unitId)] : kNone;
}

void OpticalTrend::clear()
{
    for (auto& s : byUnit_)
        s.clear();
}

OpticalLog readOpticalLog(const QString& path)
{
    OpticalLog log;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        log.error = QStringLiteral("%1 is not a file").arg(path);
        return log;
    }
    if (info.size() > kMaxOpticalLogBytes) {
        log.error = QStringLiteral("%1 is larger than %2 MB").arg(path).arg(kMaxOpticalLogBytes / (1024 * 1024));
        return log;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        log.error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return log;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("Date,")))
            continue;
        const QStringList cells = line.split(QLatin1Char(','));
        const QDateTime when = QDateTime::fromString(cells.value(0), QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        // A date, then groups of seven: unit ID (1..16) and its six values.
        if (!when.isValid() || cells.size() < 8 || (cells.size() - 1) % 7 != 0) {
            ++log.badLines;
            continue;
        }
        // Groups are collected here and stored only when the whole line is good, so a bad unit ID
        // in the last group leaves nothing of the line behind.
        std::vector<std::pair<int, OpticalSample>> parsed;
        bool ok = true;
        // A line of 15 cells holds two groups, with their IDs at g = 1 and g = 8.
        for (qsizetype g = 1; ok && g + 6 < cells.size(); g += 7) {
            bool idOk = false;
            const int id = cells[g].toInt(&idOk) - 1;
            OpticalSample s;
            s.t = when.toMSecsSinceEpoch();
            double* fields[] = {&s.rxUp, &s.rxDown, &s.txUp, &s.txDown, &s.tempUp, &s.tempDown};
            ok = idOk && id >= 0 && id < 16;
            // An unreadable value does not reject the line; it becomes a gap for that one curve.
            for (int k = 0; ok && k < 6; ++k)
                *fields[k] = parseValue(cells[g + 1 + k]);
            if (ok)
                parsed.emplace_back(id, s);
        }
        if (!ok) {
            ++log.badLines;
            continue;
        }
        ++log.lines;
        for (const auto& [id, s] : parsed)
            log.byUnit[size_t(id)].push_back(s);
    }
    return log;
}

} // namespace cvm
