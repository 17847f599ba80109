/*
 * Real time on the steady clock, which setting the system's date or time does not move; a zero or
 * negative wait returns at once.
 */
#include "base/clock.h"

#include <chrono>
#include <thread>

namespace cvm {

qint64 SystemClock::nowMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::sleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SystemClock::waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int ms)
{
    // Without a wait the lock is never released.
    if (ms > 0)
        cv.wait_for(lock, std::chrono::milliseconds(ms));
}

SystemClock& SystemClock::instance()
{
    static SystemClock clock;
    return clock;
}

} // namespace cvm
