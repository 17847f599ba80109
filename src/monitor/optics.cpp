/*
 * Reads the optical status of the units over the link, converts the raw values and keeps the
 * latest reading of each unit. RdOptTempSts() drives this: it decides whether to read, sends one
 * command per unit, and does the closing work only after a complete pass. An initial pass also
 * fills next_unit, from which buildTopology() makes the map and raises an alarm when it is
 * inconsistent. The log's due time is shared through state_.OptLogTime: StartOptTempLog() sets it,
 * optLogDue() tests it and RdOptTempSts() moves it on.
 */
#include "monitor/optics.h"
#include "base/log_line.h"

#include <cmath>

#include "base/change_feed.h"
#include "base/message_tables.h"
#include "base/ui_port.h"
#include "link/commands.h"
#include "model/system_model.h"
#include "monitor/console_state.h"
#include "monitor/log_files.h"
#include "monitor/status_reader_types.h"

#include <QFile>
#include <cmath>
#include <vector>

namespace cvm {

using namespace status;

namespace {

constexpr int kWarOpticalAlarm = 12;

} // namespace

double optPowerDbm(uint16_t raw)
{
    return opticalPowerDbm(raw);
}

double optTemperature(uint16_t raw)
{
    return opticalTemperature(raw);
}

QString optValueText(double v)
{
    if (std::isinf(v) && v < 0)
        return QLatin1String(kNoLightText);
    return QString::number(v, 'f', 2);
}

Optics::Optics(SystemModel& model, ConsoleState& state, Commands& commands, UiPort& ui, const MessageTables& texts,
               ChangeFeed& feed, LogFiles& logs)
    : model_(model), state_(state), cmd_(commands), ui_(ui), texts_(texts), feed_(feed), logs_(logs)
{
    for (auto& n : next_unit)
        n = {0, kNoNextUnit};
}

QDateTime Optics::now() const
{
    return now_ ? now_() : QDateTime::currentDateTime();
}

void Optics::showError(const QString& text, const QString& supplement, const QString& tag)
{
    if (errorDialog_)
        errorDialog_(text, supplement, tag);
    else
        ui_.ShowErrorDialog(text, supplement, tag);
}

bool Optics::optLogDue() const
{
    // An invalid time counts as not due.
    return state_.OptLogTime.isValid() && now() >= state_.OptLogTime;
}

void Optics::StartOptTempLog()
{
    logs_.StartOptTempLog();
    state_.OptLogTime = now();
}

int Optics::RdOptTempSts(bool initial, bool writeLog)
{
    // Not reading is reported as success, so the caller does not take it for a link failure.
    if (state_.offLine())
        return kOk;
    if (!initial && !writeLog && !feed_.watch().optics)
        return kOk;

    // Units read below overwrite this mark. One that has left the list keeps it, so an old link
    // does not get into the new map.
    if (initial)
        for (auto& n : next_unit)
            n[1] = kNoNextUnit;

    // The line is put together in memory and written after the last unit has answered, so the file
    // gets no half lines.
    std::unique_ptr<QFile> log;
    QString line;
    if (writeLog) {
        log = logs_.OpenOptTempLogFile();
        if (log)
            line = now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        else
            // Already reported; the next attempt is at the next due time, not at every optical read.
            state_.OptLogTime = now().addSecs(kLogIntervalSecs);
    }

    const int connectedFw = model_.FirmwareVersion(255, model_.sysParams.PcConnectedUnit);
    // Commands leave the model alone, but take the IDs first: the list is only walked, not kept.
    std::vector<uint8_t> ids;
    for (const VxbUnit& u : model_.vxbs.units)
        ids.push_back(u.id);

    for (size_t i = 0; i < ids.size(); ++i) {
        const uint8_t id = ids[i];
        OpticalStatus os;
        // Units read before a failure keep their new readings, but completeReads_ does not count
        // the pass and the topology is not rebuilt.
        const int rc = cmd_.cmdRdOptTempStatus(id, os);
        if (rc != kOk)
            return rc; // the log line is dropped; the next optical read tries again
        OpticalReading r;
        r.valid = true;
        r.rxUp = optPowerDbm(os.rxUp);
        r.rxDown = optPowerDbm(os.rxDown);
        r.txUp = optPowerDbm(os.txUp);
        r.txDown = optPowerDbm(os.txDown);
        r.tempUp = optTemperature(os.tempUp);
        r.tempDown = optTemperature(os.tempDown);
        r.neighbours = os.neighbours;
        const VxbUnit* u = model_.unitById(id);
        // The two bytes share one number: 12 and 34 give 12034. The factor 1000 keeps them apart,
        // as a byte ends at 255.
        if (os.hasExtra && u && opticalExtraValid(connectedFw, u->firmwareNumber(), model_.isMrx72System()))
            r.extra = os.extra1 * 1000 + os.extra2;

        if (log) {
            line += QStringLiteral(",%1,").arg(id + 1);
            line += QStringList{optValueText(r.rxUp),   optValueText(r.rxDown), optValueText(r.txUp),
                                optValueText(r.txDown), optValueText(r.tempUp), optValueText(r.tempDown)}
                        .join(QLatin1Char(','));
        }

        if (initial && id < kMaxUnits) {
            next_unit[id][0] = os.neighbours;
            // The comparison is strict: exactly -30.0 dBm is no link, and neither is minus
            // infinity for no light.
            next_unit[id][1] = static_cast<uint8_t>((r.rxUp > kLinkThresholdDbm ? kLinkUp : 0) |
                                                    (r.rxDown > kLinkThresholdDbm ? kLinkDown : 0));
        }
        if (id < kMaxUnits) {
            // The extra pair is only read with the neighbours; keep the last one between full reads.
            if (!initial)
                r.extra = readings_[id].extra;
            readings_[id] = r;
        }
    }

    if (log) {
        logs_.writeLogLine(*log, line);
        // Closes the file here, so it is not still open while a topology alarm shows its dialog.
        log.reset();
        state_.OptLogTime = now().addSecs(kLogIntervalSecs);
    }
    ++completeReads_;
    if (initial)
        buildTopology();
    return kOk;
}

void Optics::buildTopology()
{
    std::vector<uint8_t> ids;
    for (const VxbUnit& u : model_.vxbs.units)
        ids.push_back(u.id);
    // The result is kept for lastTopologyResult() also when the map is incomplete; LoopConnection
    // then keeps its earlier value.
    lastTopology_ = topo_.MakeUnitTopologyMap(next_unit, ids);
    // Only a complete map is shown (the topology page reads it from here after the read's Topology change).
    if (topo_.complete)
        model_.sysParams.LoopConnection = topo_.loop;
    if (lastTopology_ != TopologyMap::kConsistent)
        opticalAlarm(lastTopology_);
}

void Optics::opticalAlarm(int32_t result)
{
    // The alarm code holds the unit ID in bits 4 to 7 and the side in the low four bits. For
    // example, 50 (0x32) gives ID 3 and side 2, shown as "Unit 4 - UP" with the tag "F150".
    const int unit = (result >> 4) & 15;
    const QString side = (result & 15) == 2 ? QStringLiteral("UP") : QStringLiteral("DOWN");
    const QString text = texts_.text(MsgTable::WarMsgs, kWarOpticalAlarm);
    const QString supplement = QStringLiteral("Unit %1 - %2").arg(unit + 1).arg(side);
    showError(text, supplement, QStringLiteral("F1") + QString::number(result));
    ui_.AddStatusComment(text + QStringLiteral(" (") + supplement + QStringLiteral(")"), LogMode::FullLine,
                         LogColour::OrangeRed);
    // The optical page comes to the front to show where.
    feed_.publish(Change::of(ChangeKind::Optics).aboutNumber(result));
}

void Optics::UpdateOpticTempUnitName()
{
    feed_.publish(ChangeKind::Optics);
}

void Optics::UpdateTopologyUnitName()
{
    feed_.publish(ChangeKind::Topology);
}

bool Optics::opticLinesDue() const
{
    return state_.sysSts == PollState::Steady && !state_.errorDialogBlocks;
}

uint8_t Optics::arrowDirection(int index) const
{
    return topo_.arrowAt(index);
}

void Optics::resetUnitPos()
{
    feed_.publish(ChangeKind::Topology);
}

} // namespace cvm
