#pragma once
// What the link has been through since the port was opened: shown by cvmctl status/monitor and in the
// console's port label tool tip, so a marginal line shows itself before it fails outright.

#include <QJsonObject>
#include <QString>
#include <cstdint>

namespace cvm {

struct LinkStats {
    uint64_t exchanges = 0;      // frames and text commands written
    uint64_t timeouts = 0;       // no complete answer within the wait time
    uint64_t checksumErrors = 0; // answers with a wrong checksum or a byte with a parity error
    uint64_t parityErrors = 0;   // of those, bytes the port marked with a parity or framing error
    uint64_t echoes = 0;         // the request came back (or the answer stayed incomplete)
    uint64_t resends = 0;        // frames sent again by the engine (any cause)
    uint64_t failedReads = 0;    // reads that failed after all their resends

    // One line: "exchanges 120, time-outs 2, checksum errors 1, echoes 0, resends 3".
    QString summary() const;
    QJsonObject toJson() const;
};

} // namespace cvm
