#pragma once
// Turns the unit's answers into what a faulty line delivers: nothing, a wrong checksum, the request echoed,
// stray bytes. Draws are reproducible from the seed of the fault list.

#include "sim/fault_spec.h"
#include "sim/responder.h"

#include <cstdint>
#include <random>
#include <vector>

namespace sim {

enum FaultKind : uint8_t {
    FaultNone = 0,
    FaultDrop = 1,
    FaultBadSum = 2,
    FaultEcho = 4,
    FaultGarbage = 8,
};

struct FaultStats {
    uint64_t exchanges = 0; // exchanges that answered a request (the only ones faults touch)
    uint64_t dropped = 0;
    uint64_t badSums = 0;
    uint64_t echoed = 0;
    uint64_t garbled = 0;
};

class FaultInjector {
public:
    struct Outcome {
        std::vector<uint8_t> bytes; // what goes onto the line
        uint8_t faults = FaultNone; // FaultKind bits that changed it
    };

    explicit FaultInjector(const FaultSpec& spec = {});

    // Every exchange that answers a request takes the same number of draws whatever fires, so that one
    // fault's probability does not shift the sequence of the others. Unsolicited texts (no request) pass
    // untouched: they are progress reports, not answers.
    Outcome apply(const Exchange& e);

    const FaultSpec& spec() const { return spec_; }
    const FaultStats& stats() const { return stats_; }

    // The name used in logs and in `--faults` ("drop", "badsum", ...); empty for FaultNone.
    static const char* name(FaultKind k);

private:
    double draw();

    FaultSpec spec_;
    std::mt19937_64 rng_;
    std::mt19937_64 garbageRng_; // separate, so garbage contents do not shift the fault draws
    FaultStats stats_;
};

} // namespace sim
