#pragma once
// How the simulated unit's line behaves, whatever carries it (pseudo-terminal or in-memory pair).

#include "sim/fault_spec.h"

#include <QString>

namespace sim {

struct LinkOptions {
    FaultSpec faults;  // none by default
    bool pace = false; // bytes leave at 38400 baud, 11 bits a byte
    // The request, too, takes its wire time to come in before the unit can answer (implies pace).
    bool paceRequests = false;
    int delayMs = 0; // the unit's think time before each answer
    int tickMs = 20; // how often simulated time advances (meters, update progress)
    QString logPath; // one JSON line per exchange when not empty
};

} // namespace sim
