/*
 * Builds and parses the texts of a program update: the commands, the answers expected to them and
 * the list of units. The list is one string of two-digit numbers, such as "030112"; unitText makes
 * it from the model, unitListFromMonunits from an answer, and unitNumbers cuts it up again.
 * updateAnswer and progressPlan share the same line helpers, so a change of wording there moves
 * the planned positions along with the expected text.
 */
#include "firmware/firmware_texts.h"

#include "model/const_data.h"
#include "model/system_model.h"

#include <set>

namespace cvm::FirmwareTexts {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Ids count from 0 and the printed numbers from 1: id 0 gives "01", id 15 gives "16".
QString twoDigits(int id)
{
    return QStringLiteral("%1").arg(id + 1, 2, 10, QLatin1Char('0'));
}

QString startLine(bool firmware)
{
    return firmware ? QStringLiteral("start to update rom.\r\n") : QStringLiteral("start to update fpga.\r\n");
}

QString closingText(bool firmware)
{
    return firmware ? QStringLiteral("\r\nError code : OK\r\n") : QStringLiteral("programming was completed.\r\n");
}

QString receivedLine(const QString& unit)
{
    return QStringLiteral("unit ") + unit + QStringLiteral(" received update file completely.\r\n");
}

QString header(bool firmware, const QStringList& units)
{
    QString h = updateCommand(firmware) + kCrLf;
    if (units.size() > 1)
        h += QStringLiteral("my unit id is ") + units.front() +
             QStringLiteral(", and\r\nfollowing units also will be updated:\r\n") +
             units.mid(1).join(QLatin1Char(',')) + kCrLf;
    return h;
}

// A one- or two-digit unit number 1..16 as two digits.
std::optional<QString> number(const QString& digits)
{
    if (digits.isEmpty() || digits.size() > 2)
        return std::nullopt;
    // isDigit also accepts digits of other scripts, so the upper bound limits this to ASCII.
    for (QChar c : digits)
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    const int n = digits.toInt();
    if (n < 1 || n > kMaxUnits)
        return std::nullopt;
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString unitText(const SystemModel& model)
{
    QString text;
    const int connected = model.sysParams.PcConnectedUnit;
    // The connected unit goes first because header names the first entry as the unit speaking and
    // lists the others after it. If the model lacks that unit, the list simply starts with the
    // next one.
    if (model.unitById(connected))
        text += twoDigits(connected);
    for (const VxbUnit& u : model.vxbs.units)
        if (u.id != connected && u.id < kMaxUnits)
            text += twoDigits(u.id);
    return text;
}

QStringList unitNumbers(const QString& unitText)
{
    QStringList out;
    // A single character left at the end is dropped: "01021" gives "01" and "02".
    for (qsizetype i = 0; i + 1 < unitText.size(); i += 2)
        out << unitText.mid(i, 2);
    return out;
}

QString shown(const QString& twoDigits)
{
    return twoDigits.startsWith(QLatin1Char('0')) && twoDigits.size() > 1 ? twoDigits.mid(1) : twoDigits;
}

QString rcAnswer()
{
    return QStringLiteral("rc\r\n0000 0000\r\n");
}

QString announceCommand(bool firmware)
{
    return firmware ? QStringLiteral("us") : QStringLiteral("uh");
}

QString updateCommand(bool firmware)
{
    return firmware ? QStringLiteral("ua") : QStringLiteral("up");
}

QString announceAnswer(bool firmware)
{
    return firmware ? QStringLiteral("us\r\nplease send motorola-s format file.\r\n")
                    : QStringLiteral("uh\r\nplease send intel-hex format file.\r\n");
}

QString loadedAnswer(bool firmware)
{
    return QStringLiteral("\r\nloading file was completed.\r\nplease type '") + updateCommand(firmware) +
           QStringLiteral("'[Ent] for updating.\r\n");
}

QString updateAnswer(bool firmware, const QString& unitText)
{
    const QStringList units = unitNumbers(unitText);
    QString a = header(firmware, units);
    // Starts at 1 because the first unit is the one answering; only the others get a line saying
    // they received the file.
    for (qsizetype i = 1; i < units.size(); ++i)
        a += receivedLine(units[i]);
    return a + startLine(firmware) + closingText(firmware);
}

QString resultLine(bool firmware)
{
    return firmware ? QStringLiteral("Error code : OK") : QStringLiteral("programming was completed.");
}

bool rcAnswerAccepted(const QString& answer)
{
    // The two groups of four sit at 4 and 9, after "rc", CR LF and a blank. They need not be zero,
    // only equal: "1A2B 1A2B" passes, "1A2B 0000" does not.
    return answer.size() == rcAnswer().size() && answer.startsWith(QLatin1String("rc")) &&
           answer.mid(4, 4) == answer.mid(9, 4);
}

// Positions are character counts from the start of the answer that updateAnswer builds. For
// firmware and the single unit "01" the header "ua" with CR LF gives startPos 4, and the 22
// characters of the start line put the only point at 26.
ProgressPlan progressPlan(bool firmware, const QString& unitText)
{
    const QStringList units = unitNumbers(unitText);
    ProgressPlan plan;
    int len = static_cast<int>(header(firmware, units).size());
    plan.startPos = len;
    if (units.size() <= 1) {
        plan.points.push_back({len + static_cast<int>(startLine(firmware).size()), 9, QString()});
        return plan;
    }
    for (qsizetype i = 1; i < units.size(); ++i) {
        // len accumulates, so each point lies at the end of that unit's line, 42 characters after
        // the one before.
        len += static_cast<int>(receivedLine(units[i]).size());
        plan.points.push_back({len, 10, units[i]});
    }
    // len is not advanced here, so this point shares the position of the last unit's line.
    plan.points.push_back({len, 11, QString()});
    return plan;
}

std::optional<QString> unitListFromMonunits(const QString& answer)
{
    // The first 10 characters are skipped unexamined. A shorter answer leaves rest empty, which
    // fails below for want of a colon.
    const QString rest = answer.mid(10);
    QString list;
    // Lengths 3 and 4 are a single unit of one or two digits with two characters behind it: "5"
    // and CR LF gives "05".
    if (rest.size() == 3) {
        const auto n = number(rest.left(1));
        if (!n)
            return std::nullopt;
        list = *n;
    } else if (rest.size() == 4) {
        const auto n = number(rest.left(2));
        if (!n)
            return std::nullopt;
        list = *n;
    } else {
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return std::nullopt;
        const auto first = number(rest.left(colon));
        if (!first)
            return std::nullopt;
        list = *first;
        // Checks every character before any number is taken, so a stray letter refuses the whole
        // answer instead of being passed over.
        for (qsizetype i = colon + 1; i < rest.size(); ++i) {
            const QChar c = rest[i];
            if (!(c.isDigit() && c.unicode() <= '9') && c != QLatin1Char(' ') && c != QLatin1Char('\r') &&
                c != QLatin1Char('\n'))
                return std::nullopt;
        }
        // Each further number is the one or two digits before a blank or a carriage return.
        for (qsizetype i = colon + 1; i < rest.size(); ++i) {
            const QChar c = rest[i];
            if (c != QLatin1Char(' ') && c != QLatin1Char('\r'))
                continue;
            // Walks back over at most two digits and not past the colon. With "3: 1 12" and CR LF,
            // the blank after the colon yields nothing, the next blank yields "01" and the
            // carriage return "12", so the list becomes "030112".
            qsizetype from = i;
            while (from > colon + 1 && i - from < 2 && rest[from - 1].isDigit())
                --from;
            if (from == i)
                continue; // two blanks in a row, or the line end after a blank
            const auto n = number(rest.mid(from, i - from));
            if (!n)
                return std::nullopt;
            list += *n;
        }
    }
    // A unit named twice refuses the answer, including one that repeats the number before the
    // colon.
    std::set<QString> seen;
    for (const QString& n : unitNumbers(list))
        if (!seen.insert(n).second)
            return std::nullopt;
    // Two characters per unit, hence the factor 2.
    if (list.isEmpty() || list.size() > 2 * kMaxUnits)
        return std::nullopt;
    return list;
}

} // namespace cvm::FirmwareTexts
