#pragma once
// When the unit's bytes leave: after its think time, and with pacing at the speed of the real line
// (38400 baud, 11 bits a byte: start, 8 data, odd parity, stop). The pacer only schedules; the transport
// sleeps until nextDue() and then sends what takeDue() gives, so nothing waits busily.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace sim {

class Pacer {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    static constexpr int kBaud = 38400;
    static constexpr int kBitsPerByte = 11;

    Pacer(bool pace, int thinkMs) : pace_(pace), think_(std::chrono::milliseconds(thinkMs)) {}

    // Queues bytes the unit produced at `now`. `think` false skips the think time (unsolicited texts).
    // Order is kept: a later answer never overtakes an earlier one.
    void push(TimePoint now, std::vector<uint8_t> bytes, bool think = true);
    // When the next byte is due, if any is queued.
    std::optional<TimePoint> nextDue() const;
    // Removes and returns every byte due by `now`, in order.
    std::vector<uint8_t> takeDue(TimePoint now);
    // The line is gone (cable pulled): bytes on their way are lost.
    void clear();
    bool empty() const { return chunks_.empty(); }

    // Time for n bytes on the line.
    static std::chrono::nanoseconds wireTime(uint64_t n)
    {
        return std::chrono::nanoseconds(int64_t(n * uint64_t(kBitsPerByte) * 1'000'000'000ULL / uint64_t(kBaud)));
    }

private:
    struct Chunk {
        TimePoint start; // when its first byte starts on the line
        std::vector<uint8_t> bytes;
        size_t sent = 0;
    };
    TimePoint dueOf(const Chunk& c, size_t index) const;

    bool pace_;
    std::chrono::milliseconds think_;
    std::deque<Chunk> chunks_;
    TimePoint lineFree_{}; // when the last queued byte has left
};

} // namespace sim
