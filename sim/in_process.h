#pragma once
// A simulated system attached to the unit's side of an in-memory link (`--demo`, tests): bytes from the
// console are queued to a worker thread of its own, which feeds the responder, lets simulated time pass in
// steps, and sends the answers through the device end after think time, faults and pacing.

#include "link/device_end.h"
#include "sim/exchange_log.h"
#include "sim/fault_injector.h"
#include "sim/link_options.h"
#include "sim/responder.h"

#include <QString>
#include <memory>
#include <mutex>
#include <thread>

namespace sim {

class InProcessSystem {
public:
    // The responder is only borrowed: it must outlive this object.
    InProcessSystem(cvm::DeviceEnd& end, Responder& responder, LinkOptions options = {});
    // The responder (typically the simulated system) is owned.
    InProcessSystem(cvm::DeviceEnd& end, std::unique_ptr<Responder> responder, LinkOptions options = {});
    ~InProcessSystem(); // stops; no thread outlives the object
    InProcessSystem(const InProcessSystem&) = delete;
    InProcessSystem& operator=(const InProcessSystem&) = delete;

    // Attaches to the device end and starts the worker. False (with a message) when the log cannot be
    // written; calling it while running does nothing.
    bool start(QString* error = nullptr);
    // Detaches and joins the worker; answers still on their way are lost, as on a pulled cable.
    void stop();
    bool running() const;

    Responder& responder() { return *responder_; }
    FaultStats faultStats() const;

private:
    struct Shared; // the queue the console's thread writes into; outlives us if the port still holds it
    void run();

    cvm::DeviceEnd& end_;
    std::unique_ptr<Responder> owned_;
    Responder* responder_;
    LinkOptions options_;
    ExchangeLog log_;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
    mutable std::mutex statsMutex_;
    FaultStats stats_;
};

} // namespace sim
