#pragma once
// Optical power and temperature of every unit's two fibre transceivers: the "Optic & Temp." page, the
// optical log (one line every 5 minutes), and, at every full read of the system, the topology map built
// from the units' neighbour reports with its alarms. The windows read the readings and the map from here;
// an optical alarm is published as an Optics change whose number is the alarm code.
//
// Threads: user-interface thread only, like every command.

#include "monitor/error_dialog_fn.h"
#include "monitor/topology_map.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace cvm {

class ChangeFeed;
class Commands;
class LogFiles;
class MessageTables;
class SystemModel;
class UiPort;
struct ConsoleState;

// Optical power in dBm of a raw reading in 0.1 uW (10 * log10(raw * 0.0001)); -infinity for 0.
double optPowerDbm(uint16_t raw);
// Temperature in degrees Celsius of a raw reading in 1/256 degC.
double optTemperature(uint16_t raw);
// Two decimals, as the page and the log show them; "no light" for a power below range (a raw reading of 0),
// which a bare "-inf" would leave the operator to decode.
QString optValueText(double v);
inline constexpr const char* kNoLightText = "no light";

// A received power above this counts as a working link for the topology.
inline constexpr double kLinkThresholdDbm = -30.0;
// Temperatures from this value on are not real readings and are not shown.
inline constexpr double kMaxShownTemperature = 200.0;

struct OpticalReading {
    bool valid = false;
    double rxUp = 0, rxDown = 0, txUp = 0, txDown = 0; // dBm
    double tempUp = 0, tempDown = 0;                   // degC
    uint8_t neighbours = 0;                            // low nibble: up-side neighbour, high nibble: down side
    int32_t extra = -1; // byte 16 * 1000 + byte 17 of newer units, -1 when not shown ("?")
};

class Optics {
public:
    static constexpr int kLogIntervalSecs = 5 * 60;

    Optics(SystemModel& model, ConsoleState& state, Commands& commands, UiPort& ui, const MessageTables& texts,
           ChangeFeed& feed, LogFiles& logs);

    void setErrorDialog(ErrorDialogFn fn) { errorDialog_ = std::move(fn); }
    // Local date and time for the log and its due time; the system clock by default.
    void setNow(std::function<QDateTime()> now) { now_ = std::move(now); }

    // Reads every unit (initial: also the neighbour reports and the topology map; writeLog: one log line).
    // Does nothing unless initial, a window watches the optical page (Watch.optics) or a log line is due.
    int RdOptTempSts(bool initial, bool writeLog);
    // A log line is due (OptLogTime has passed).
    bool optLogDue() const;
    // At start: chooses the log file, writes its header, and makes the first full read write a line.
    void StartOptTempLog();

    // The unit captions of the optical and topology pages follow the names (an Optics / Topology change).
    void UpdateOpticTempUnitName();
    void UpdateTopologyUnitName();

    // --- facades of the parameter editor
    // Optical values may be redrawn: steady polling, not stopped by a blocking dialog.
    bool opticLinesDue() const;
    // The link state after position `index`, 0 when there is none.
    uint8_t arrowDirection(int index) const;
    void resetUnitPos();

    // --- data
    NextUnitTable next_unit;
    const TopologyMap& topology() const { return topo_; }
    // By unit ID.
    const std::array<OpticalReading, 16>& readings() const { return readings_; }
    // Reads of every unit that went through (a read that is skipped or fails half-way does not count).
    quint64 completeReads() const { return completeReads_; }
    // Result of the last topology build: 1, or the alarm code.
    int32_t lastTopologyResult() const { return lastTopology_; }

private:
    QDateTime now() const;
    void showError(const QString& text, const QString& supplement, const QString& tag);
    void buildTopology();
    void opticalAlarm(int32_t result);

    SystemModel& model_;
    ConsoleState& state_;
    Commands& cmd_;
    UiPort& ui_;
    const MessageTables& texts_;
    ChangeFeed& feed_;
    LogFiles& logs_;
    ErrorDialogFn errorDialog_;
    std::function<QDateTime()> now_;
    TopologyMap topo_;
    std::array<OpticalReading, 16> readings_{};
    quint64 completeReads_ = 0;
    int32_t lastTopology_ = TopologyMap::kConsistent;
};

} // namespace cvm
