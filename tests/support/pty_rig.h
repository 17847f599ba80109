#pragma once
// The simulated system in this process, served on a real pseudo-terminal by a thread of its own: a console,
// an engine or a port opens slaveName() as it would a serial device. Needs the simulator library (tests
// that link the whole core).

#include "sim/pty_server.h"
#include "sim/sim_system.h"
#include "sim/topology.h"
#include "support/server_run.h"

namespace cvm::test {

class SimOnPty {
public:
    explicit SimOnPty(sim::SimTopology topology = sim::demoTopology(), sim::PtyOptions options = {})
        : system_(std::move(topology)), run_(system_, std::move(options))
    {
    }
    ~SimOnPty() { stop(); }

    // Opens the pseudo-terminal and starts serving; false with a message.
    bool start(QString* error) { return run_.start(error); }
    // Ends the serving thread (the console then sees the device gone).
    void stop() { run_.stop(); }
    QString slaveName() const { return run_.server.slaveName(); }
    sim::SimSystem& system() { return system_; }
    ServerRun<sim::PtyServer, sim::PtyOptions>& server() { return run_; }

private:
    sim::SimSystem system_;
    ServerRun<sim::PtyServer, sim::PtyOptions> run_;
};

} // namespace cvm::test
