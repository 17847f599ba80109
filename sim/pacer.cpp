/*
 * Holds queued answers as chunks with a start time, from which each byte's due time follows.
 * push() starts no chunk before lineFree_, so paced chunks never overlap. nextDue() and takeDue()
 * work from the front.
 */
#include "sim/pacer.h"

#include <algorithm>

namespace sim {

Pacer::TimePoint Pacer::dueOf(const Chunk& c, size_t index) const
{
    // A paced byte counts as delivered once its stop bit is on the wire.
    return pace_ ? c.start + wireTime(index + 1) : c.start;
}

void Pacer::push(TimePoint now, std::vector<uint8_t> bytes, bool think)
{
    if (bytes.empty())
        return;
    // Two paced bytes occupy the line for about 573 us; an answer ready earlier starts when they
    // end.
    const TimePoint start = std::max(think ? now + think_ : now, lineFree_);
    Chunk c{start, std::move(bytes), 0};
    lineFree_ = pace_ ? start + wireTime(c.bytes.size()) : start;
    chunks_.push_back(std::move(c));
}

std::optional<Pacer::TimePoint> Pacer::nextDue() const
{
    if (chunks_.empty())
        return std::nullopt;
    const Chunk& c = chunks_.front();
    return dueOf(c, c.sent);
}

std::vector<uint8_t> Pacer::takeDue(TimePoint now)
{
    std::vector<uint8_t> out;
    while (!chunks_.empty()) {
        Chunk& c = chunks_.front();
        while (c.sent < c.bytes.size() && dueOf(c, c.sent) <= now)
            out.push_back(c.bytes[c.sent++]);
        if (c.sent < c.bytes.size())
            break;
        chunks_.pop_front();
    }
    return out;
}

void Pacer::clear()
{
    chunks_.clear();
    lineFree_ = TimePoint{};
}

} // namespace sim
