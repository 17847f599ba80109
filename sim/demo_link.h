#pragma once
// The built-in simulated system behind an in-memory port, as `--demo` uses it in the console and in
// cvmctl: no pseudo-terminal, no serial port, works on any platform.

#include "link/memory_port_pair.h"
#include "sim/in_process.h"
#include "sim/sim_system.h"
#include "sim/topology.h"

#include <QString>
#include <memory>

namespace sim {

class DemoLink {
public:
    // The name under which port discovery lists the in-memory port.
    static constexpr const char* kPortName = "DEMO";

    // Starts the simulated system of `topology` (the demo system when empty). False with a message when
    // the topology file cannot be read.
    bool start(const QString& topologyFile, QString* error);
    void stop();

    cvm::SerialPort& port() { return pair_.consoleSide(); }
    SimSystem& system() { return *system_; }

private:
    cvm::MemoryPortPair pair_;
    std::unique_ptr<SimSystem> system_;
    std::unique_ptr<InProcessSystem> link_;
};

} // namespace sim
