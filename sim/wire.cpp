#include "sim/wire.h"

namespace sim {

Wire::Wire(const LinkOptions& options, ExchangeLog* log)
    : faults_(options.faults), pacer_(options.pace || options.paceRequests, options.delayMs),
      paceRequests_(options.paceRequests), log_(log)
{
}

void Wire::onExchange(const Exchange& e, TimePoint now)
{
    FaultInjector::Outcome out = faults_.apply(e);
    if (log_)
        log_->write(now, e, out.bytes, out.faults);
    // The pseudo-terminal hands over a whole request at once; a real line takes its bytes one by one,
    // and the unit answers only after the last.
    const TimePoint heard = paceRequests_ ? now + Pacer::wireTime(e.request.size()) : now;
    // Think time belongs to answers; an unsolicited progress text leaves at once.
    pacer_.push(std::chrono::time_point_cast<TimePoint::duration>(heard), std::move(out.bytes), !e.request.empty());
}

} // namespace sim
