#pragma once
// The unit's outgoing line, shared by the transports: every exchange the responder emits passes the fault
// injector, is logged, and is scheduled by the pacer. Used from one thread (the transport's).

#include "sim/exchange_log.h"
#include "sim/fault_injector.h"
#include "sim/link_options.h"
#include "sim/pacer.h"

#include <memory>

namespace sim {

class Wire {
public:
    using TimePoint = Pacer::TimePoint;

    // `log` may be null; it must outlive the wire.
    Wire(const LinkOptions& options, ExchangeLog* log);

    void onExchange(const Exchange& e, TimePoint now);
    std::optional<TimePoint> nextDue() const { return pacer_.nextDue(); }
    std::vector<uint8_t> takeDue(TimePoint now) { return pacer_.takeDue(now); }
    // The cable is gone: what was on its way is lost.
    void clear() { pacer_.clear(); }

    const FaultStats& faultStats() const { return faults_.stats(); }

private:
    FaultInjector faults_;
    Pacer pacer_;
    bool paceRequests_;
    ExchangeLog* log_;
};

} // namespace sim
