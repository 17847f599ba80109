/*
 * Collects the console's figures into a snapshot and renders a snapshot as text. The two steps
 * meet only in MetricsSnapshot: readMetrics does the reading from the console, and metricsText
 * works from the snapshot alone.
 */
#include "app/metrics.h"

#include "app/console.h"
#include "link/link_engine.h"
#include "monitor/error_reporter.h"
#include "monitor/optics.h"

#include <cmath>

namespace cvm {

MetricsSnapshot readMetrics(Console& console)
{
    MetricsSnapshot s;
    // Steady polling gates the unit count and the optical readings. The link counters and error
    // counts below are filled in either state.
    s.up = console.steady();
    const auto& units = console.model().vxbs.units;
    s.units = s.up ? int(units.size()) : 0;
    if (s.up) {
        const auto& readings = console.optics().readings();
        for (const VxbUnit& u : units) {
            // Readings are indexed by unit ID, not by position in the unit list, so the ID is
            // checked against the size before the entry is touched.
            if (u.id >= readings.size() || !readings[u.id].valid)
                continue;
            const OpticalReading& r = readings[u.id];
            // Each unit with a valid reading gives two entries, one a side, numbered from 1: ID 0
            // becomes unit 1. A temperature at or above the limit clears only its own flag; the
            // power figures are still shown.
            s.optics.push_back({int(u.id) + 1, "up", r.rxUp, r.txUp, r.tempUp, r.tempUp < kMaxShownTemperature});
            s.optics.push_back(
                {int(u.id) + 1, "down", r.rxDown, r.txDown, r.tempDown, r.tempDown < kMaxShownTemperature});
        }
    }
    const LinkStats& link = console.engine().linkStats();
    s.linkCounters = true;
    s.exchanges = link.exchanges;
    s.timeouts = link.timeouts;
    s.checksumErrors = link.checksumErrors;
    // Keys move to the numbering for people: (-1, 7) becomes (0, 7) and (0, 7) becomes (1, 7).
    // Adding instead of assigning keeps the total right if several negative units fall together on
    // 0.
    for (const auto& [key, count] : console.errors().reportedErrors())
        s.unitErrors[{key.first < 0 ? 0 : key.first + 1, key.second}] += count;
    return s;
}

namespace {

// A sample value as the format wants it: finite numbers plainly, the rest as +Inf, -Inf, NaN.
QByteArray value(double v)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "+Inf" : "-Inf";
    // Ten significant digits without trailing zeros, and a decimal point whatever the locale.
    return QByteArray::number(v, 'g', 10);
}

// The help text is written as it stands, so it must hold no line break or backslash, which the
// format would want escaped.
void header(QByteArray& out, const char* name, const char* type, const char* help)
{
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
}

} // namespace

QByteArray metricsText(const MetricsSnapshot& s)
{
    QByteArray out;
    header(out, "cvm_up", "gauge", "1 while the console polls the system steadily, else 0.");
    out += "cvm_up " + QByteArray(s.up ? "1" : "0") + '\n';
    header(out, "cvm_units", "gauge", "Units in the system (0 while it is not read).");
    out += "cvm_units " + QByteArray::number(s.units) + '\n';

    // Unit numbers and sides are ours, never outside text, so the labels need no escaping.
    const auto opticLines = [&](const char* name, const char* help, auto field, bool temperature) {
        // The format wants the samples of one metric together under its header, hence one pass
        // over the sides for each metric. The header is written even when no sample follows.
        header(out, name, "gauge", help);
        for (const MetricsSnapshot::Side& o : s.optics) {
            if (temperature && !o.temperatureShown)
                continue;
            out += name;
            out += "{unit=\"" + QByteArray::number(o.unit) + "\",side=\"" + o.side + "\"} " + value(field(o)) + '\n';
        }
    };
    opticLines(
        "cvm_optical_rx_dbm", "Received optical power of a unit's transceiver, dBm.",
        [](const MetricsSnapshot::Side& o) { return o.rxDbm; }, false);
    opticLines(
        "cvm_optical_tx_dbm", "Transmitted optical power of a unit's transceiver, dBm.",
        [](const MetricsSnapshot::Side& o) { return o.txDbm; }, false);
    opticLines(
        "cvm_temperature_celsius", "Temperature of a unit's transceiver, degrees Celsius.",
        [](const MetricsSnapshot::Side& o) { return o.temperature; }, true);

    header(out, "cvm_unit_errors_total", "counter",
           "Error entries the units reported since the program started, by unit (0: none named) and code.");
    for (const auto& [key, count] : s.unitErrors)
        out += "cvm_unit_errors_total{unit=\"" + QByteArray::number(key.first) + "\",code=\"" +
               QByteArray::number(key.second) + "\"} " + QByteArray::number(count) + '\n';

    // Without link statistics the counters are left out; a written 0 would read as a counter that
    // had been reset.
    if (s.linkCounters) {
        header(out, "cvm_link_exchanges_total", "counter", "Frames and text commands sent to the units.");
        out += "cvm_link_exchanges_total " + QByteArray::number(s.exchanges) + '\n';
        header(out, "cvm_link_timeouts_total", "counter", "Exchanges that got no complete answer in time.");
        out += "cvm_link_timeouts_total " + QByteArray::number(s.timeouts) + '\n';
        header(out, "cvm_link_checksum_errors_total", "counter",
               "Answers with a wrong checksum or a byte with a parity error.");
        out += "cvm_link_checksum_errors_total " + QByteArray::number(s.checksumErrors) + '\n';
    }
    return out;
}

} // namespace cvm
