#pragma once
// What a monitoring system (Prometheus and the like) scrapes of a running console: a snapshot of the
// figures, and their text exposition format. The program keeps no history; the monitoring system does.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace cvm {

class Console;

struct MetricsSnapshot {
    bool up = false; // steady polling
    int units = 0;
    struct Side {
        int unit = 0;     // 1..16, as the units are numbered for people
        const char* side; // "up" or "down"
        double rxDbm = 0, txDbm = 0, temperature = 0;
        bool temperatureShown = true; // a reading past the sensor's range is not a temperature
    };
    std::vector<Side> optics; // only units with a reading
    // (unit 1..16 or 0 when the entry names none, code) -> count
    std::map<std::pair<int, int>, quint64> unitErrors;
    bool linkCounters = false; // the engine keeps link statistics
    quint64 exchanges = 0, timeouts = 0, checksumErrors = 0;
};

MetricsSnapshot readMetrics(Console& console);

// Prometheus text exposition format 0.0.4: HELP and TYPE lines, one sample a line, labels escaped.
QByteArray metricsText(const MetricsSnapshot& s);

} // namespace cvm
