#pragma once
// Small helpers of the simulator's serving loops (pseudo-terminal and TCP).

#include <QString>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace sim {

using SteadyClock = std::chrono::steady_clock;

inline QString errnoText(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Milliseconds until `t`, rounded up so that the wake-up is never early; bounded for poll().
inline int msUntil(SteadyClock::time_point now, SteadyClock::time_point t)
{
    if (t <= now)
        return 0;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t - now).count();
    const long long ms = (ns + 999'999) / 1'000'000;
    return int(std::min<long long>(ms, 60'000));
}

} // namespace sim
