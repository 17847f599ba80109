#pragma once
// The version information of the console and of every unit, module and box of the live system: the rows
// of the version window, the same table for cvmctl, and the block appended to a CSV file.

#include "model/version_codes.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

namespace cvm {

class SystemModel;

// The console's own version, as the CSV file writes it and as the update check compares it.
inline constexpr const char* kConsoleVersionText = "2.4.6";
inline constexpr int kConsoleVersion = 246;

struct VersionRow {
    uint8_t unitId = 0;
    QString title;        // unit number + ": " + name
    int32_t firmware = 0; // the firmware number shown (the MRX-72's in an MRX system)
    int32_t ownFirmware = 0;
    QString ownFirmwareText; // major.middle.minor of the unit's own firmware
    VersionCodes codes{};
};

// One row per unit ID 0..15 that exists, ascending.
QVector<VersionRow> versionRows(const SystemModel& model);

// "3.3.0-" for 330: a "." after the first and the second digit, then "-".
QString firmwareNumberText(int32_t number);

// The window's column titles (30) and one row's cells.
QStringList versionGridHeaders();
QStringList versionGridCells(const VersionRow& row);

// The block SaveVerAsCSV appends: the console line, the header, one line per unit (CR LF line ends).
// Slot and box cells with a version are quoted two-line cells: the module's (box's) name, CR LF, the text.
QString versionsCsv(const SystemModel& model);
// Appends that block to `path` in UTF-8; false with the reason in `error`.
bool appendVersionsCsv(const QString& path, const SystemModel& model, QString* error);

// cvmctl versions --json.
QJsonObject versionsJson(const SystemModel& model);
// cvmctl versions: an aligned text table.
QString versionsText(const SystemModel& model);

} // namespace cvm
