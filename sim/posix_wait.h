#pragma once
// What the simulator's serving loops (pseudo-terminal and TCP) share: error texts, closing descriptors, precise
// wake-ups, and the simulated time that advances at the tick interval.

#include "sim/responder.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace sim {

using SteadyClock = std::chrono::steady_clock;

inline QString errnoText(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

inline void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Time until `t`, to the nanosecond, for ppoll(): a paced line's bytes are 286 us apart, so whole milliseconds would
// make the last byte of every answer late by up to one.
inline timespec untilPrecise(SteadyClock::time_point now, SteadyClock::time_point t)
{
    const long long ns =
        t <= now ? 0
                 : std::min<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(t - now).count(),
                                       60'000'000'000LL);
    return timespec{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
}

// The responder's simulated time, advanced in whole milliseconds once a tick has passed; the remainder is
// carried into the next step.
class SimulationTicker {
public:
    SimulationTicker(Responder& responder, int tickMs, SteadyClock::time_point start)
        : responder_(responder), tick_(std::max(1, tickMs)), last_(start), next_(start + tick_)
    {
    }
    void advanceIfDue(SteadyClock::time_point now)
    {
        if (now < next_)
            return;
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_);
        if (elapsed.count() > 0) {
            responder_.advance(int(std::min<long long>(elapsed.count(), INT_MAX)));
            last_ += elapsed;
        }
        next_ = now + tick_;
    }
    SteadyClock::time_point nextDue() const { return next_; }

private:
    Responder& responder_;
    std::chrono::milliseconds tick_;
    SteadyClock::time_point last_;
    SteadyClock::time_point next_;
};

} // namespace sim
