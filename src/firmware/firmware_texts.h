#pragma once
// The texts of the update dialogue with a unit, and the pure parts of following it: the unit text, the
// answers the console expects, the progress points in the answer to "ua"/"up", the unit list of
// "monunits". Unit numbers are two decimal digits of ID + 1 ("03" for ID 2).

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace cvm {

class SystemModel;

namespace FirmwareTexts {

// The units to update: the connected unit first, then the others in list order ("030102"). "" for an
// empty system.
QString unitText(const SystemModel& model);
// The two-digit numbers of a unit text.
QStringList unitNumbers(const QString& unitText);
// A unit number as shown: without its leading zero.
QString shown(const QString& twoDigits);

QString rcAnswer();
// The command that announces the file ("us" firmware, "uh" FPGA) and the one that starts the update
// ("ua", "up").
QString announceCommand(bool firmware);
QString updateCommand(bool firmware);
QString announceAnswer(bool firmware);
QString loadedAnswer(bool firmware);
QString updateAnswer(bool firmware, const QString& unitText);
// The unit's last line, without which an update has not succeeded.
QString resultLine(bool firmware);

// The answer to "rc" is right: 15 characters, starting "rc", and the two four-character fields agree.
bool rcAnswerAccepted(const QString& answer);

struct ProgressPoint {
    int length = 0; // received length at which the point is reached
    int message =
        0;        // 0: FirmwareUpdateTexts[9] ("writing", one unit); 10: unit `unit` received; 11: writing in all units
    QString unit; // two digits, for message 10
};
struct ProgressPlan {
    std::vector<ProgressPoint> points;
    int startPos = 0; // length before the first progress line
};
ProgressPlan progressPlan(bool firmware, const QString& unitText);

// The unit list in the answer to "monunits"; nothing when the answer is malformed or names no unit, a
// unit twice or a number outside 1..16.
std::optional<QString> unitListFromMonunits(const QString& answer);

} // namespace FirmwareTexts

} // namespace cvm
