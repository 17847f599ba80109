#pragma once
// Injected time, so that retries and time-outs can be tested without sleeping for real.

#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace cvm {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic scale.
    virtual qint64 nowMs() const = 0;
    virtual void sleepMs(int ms) = 0;
    // Waits on `cv` (with `lock` held) for at most `ms` milliseconds or until notified; spurious wake-ups
    // are the caller's to handle (it re-checks its condition and the remaining time).
    virtual void waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int ms) = 0;
};

// Real time.
class SystemClock final : public Clock {
public:
    qint64 nowMs() const override;
    void sleepMs(int ms) override;
    void waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int ms) override;
    static SystemClock& instance();
};

// Test time: sleeping and waiting advance the clock at once and return.
class ManualClock final : public Clock {
public:
    qint64 nowMs() const override { return now_.load(); }
    void sleepMs(int ms) override { now_ += ms; }
    void waitFor(std::condition_variable&, std::unique_lock<std::mutex>&, int ms) override { now_ += ms; }
    void advance(qint64 ms) { now_ += ms; }

private:
    std::atomic<qint64> now_{0};
};

} // namespace cvm
