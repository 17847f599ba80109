#include "sim/wire.h"

namespace sim {

Wire::Wire(const LinkOptions& options, ExchangeLog* log)
    : faults_(options.faults), pacer_(options.pace, options.delayMs), log_(log)
{
}

void Wire::onExchange(const Exchange& e, TimePoint now)
{
    FaultInjector::Outcome out = faults_.apply(e);
    if (log_)
        log_->write(now, e, out.bytes, out.faults);
    // Think time belongs to answers; an unsolicited progress text leaves at once.
    pacer_.push(now, std::move(out.bytes), !e.request.empty());
}

} // namespace sim
