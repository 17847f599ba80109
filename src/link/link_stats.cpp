/*
 * Renders the link counters for people and for programs: the text line mentions parity errors and
 * failed reads only when they are non-zero, while the JSON object carries every counter, zeros
 * included.
 */
#include "link/link_stats.h"

namespace cvm {

QString LinkStats::summary() const
{
    QString s = QStringLiteral("exchanges %1, time-outs %2, checksum errors %3, echoes %4, resends %5")
                    .arg(exchanges)
                    .arg(timeouts)
                    .arg(checksumErrors)
                    .arg(echoes)
                    .arg(resends);
    if (parityErrors > 0)
        s += QStringLiteral(" (parity %1)").arg(parityErrors);
    if (failedReads > 0)
        s += QStringLiteral(", failed reads %1").arg(failedReads);
    return s;
}

QJsonObject LinkStats::toJson() const
{
    // QJsonValue has no unsigned 64-bit constructor, so the cast settles the choice; a double
    // holds whole counts exactly up to 2^53.
    return QJsonObject{{QStringLiteral("exchanges"), double(exchanges)},
                       {QStringLiteral("timeouts"), double(timeouts)},
                       {QStringLiteral("checksumErrors"), double(checksumErrors)},
                       {QStringLiteral("parityErrors"), double(parityErrors)},
                       {QStringLiteral("echoes"), double(echoes)},
                       {QStringLiteral("resends"), double(resends)},
                       {QStringLiteral("failedReads"), double(failedReads)}};
}

} // namespace cvm
