#pragma once
// Optical power and temperature over time, for the trend plot of the optics page: the readings of this
// session, kept per unit in bounded memory, and the readings of an optical log file read back.
// Slowly falling received power and rising temperature announce a fibre fault that one reading hides.

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace cvm {

struct OpticalReading;

struct OpticalSample {
    qint64 t = 0;                                      // milliseconds since the epoch
    double rxUp = 0, rxDown = 0, txUp = 0, txDown = 0; // dBm
    double tempUp = 0, tempDown = 0;                   // degC
};

using OpticalSamples = std::array<std::vector<OpticalSample>, 16>; // by unit ID

class OpticalTrend {
public:
    // Per unit. When full, every second sample of the older half goes: the whole session stays in view
    // at a coarser step instead of its start being dropped.
    static constexpr size_t kMaxSamples = 4096;

    void record(int unitId, qint64 t, const OpticalReading& r);
    const std::vector<OpticalSample>& samples(int unitId) const;
    void clear();

private:
    OpticalSamples byUnit_;
};

struct OpticalLog {
    OpticalSamples byUnit;
    int lines = 0;    // data lines read
    int badLines = 0; // lines that were not a log line (skipped)
    QString error;    // the file could not be read at all; empty when it could
};

// Log files larger than this are not read (a year of 16 units every five minutes is a few MB).
inline constexpr qint64 kMaxOpticalLogBytes = 64 * 1024 * 1024;

// Reads an optical log ("Date,Unit ID,RxOptPowUp,..." then "yyyy/MM/dd HH:mm:ss" and, per unit, its ID and
// six values). Only regular files up to kMaxOpticalLogBytes; damaged lines are counted and skipped.
OpticalLog readOpticalLog(const QString& path);

} // namespace cvm
