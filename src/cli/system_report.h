#pragma once
// The system as cvmctl prints it: a JSON document and a plain-text form built from the same data.
// Types are written in the configuration file's words ("MIC IN", "CMT BOX"), slots as "A".."K" and
// unit numbers 1..16, so that a script can feed them back to the other commands.

#include "model/system_model.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace cvm::cli {

struct UnitErrorLine {
    QString tag;  // "E5-0-2-"
    QString text; // the log text of the entry
};

QJsonObject systemToJson(const SystemModel& model, const QList<UnitErrorLine>& errors);
QString systemToText(const SystemModel& model, const QList<UnitErrorLine>& errors);

// "3.6.2", or "3.6.2.1" when the unit reports a derivative.
QString firmwareText(const VxbUnit& unit);
// "48 kHz", "96 kHz" or "unknown".
QString rateText(uint8_t fs);

} // namespace cvm::cli
