#pragma once
// Which faults the simulated line injects, and how often: the value of `--faults`.

#include <QString>
#include <cstdint>
#include <optional>

namespace sim {

struct FaultSpec {
    double drop = 0;    // the unit stays silent
    double badsum = 0;  // a binary answer arrives with a wrong checksum
    double echo = 0;    // the request comes back instead of the answer
    double garbage = 0; // stray bytes arrive ahead of the answer
    // A fixed default, so that a run without an explicit seed is reproducible too.
    uint64_t seed = 1;

    bool any() const { return drop > 0 || badsum > 0 || echo > 0 || garbage > 0; }
    // The canonical text form ("drop=0.1,badsum=0,echo=0,garbage=0,seed=1"); parses back to the same spec.
    QString toString() const;
};

// Parses "drop=P,badsum=P,echo=P,garbage=P,seed=N" (any subset, any order; P from 0 to 1, N a non-negative
// integer). Returns nothing and a message fit for a person in `error` when the text is malformed.
std::optional<FaultSpec> parseFaultSpec(const QString& text, QString* error);

} // namespace sim
