#pragma once
// Which faults the simulated line injects, and how often: the value of `--faults`.

#include <QString>
#include <cstdint>
#include <optional>

namespace sim {

// One fault aimed at one request: the request number `after` + 1 of one command (counted from the
// simulator's start) is refused with a unit error (the unit does not carry it out) or, with `drop`, goes
// unanswered and undone; once. It lets a test make exactly one step of a longer operation fail.
struct AimedFault {
    int command = -1; // the command code; -1 = none
    uint64_t after = 0;
    bool drop = false;
    uint8_t code = 2; // the unit's error code of a refusal (2: a parameter it cannot take)

    bool active() const { return command >= 0; }
};

struct FaultSpec {
    double drop = 0;    // the unit stays silent
    double badsum = 0;  // a binary answer arrives with a wrong checksum
    double echo = 0;    // the request comes back instead of the answer
    double garbage = 0; // stray bytes arrive ahead of the answer
    // A fixed default, so that a run without an explicit seed is reproducible too.
    uint64_t seed = 1;
    AimedFault aimed;

    bool any() const { return drop > 0 || badsum > 0 || echo > 0 || garbage > 0 || aimed.active(); }
    // The canonical text form ("drop=0.1,badsum=0,echo=0,garbage=0,seed=1", then ",fail-cmd=0x17:after=1"
    // when a fault is aimed); parses back to the same spec.
    QString toString() const;
};

// Parses "drop=P,badsum=P,echo=P,garbage=P,seed=N,fail-cmd=C[:after=K][:drop][:code=E]" (any subset, any
// order; P from 0 to 1, N and K non-negative integers, C and E bytes, decimal or 0x hex). Returns nothing
// and a message fit for a person in `error` when the text is malformed.
std::optional<FaultSpec> parseFaultSpec(const QString& text, QString* error);

} // namespace sim
