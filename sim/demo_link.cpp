/*
 * Runs a simulated system behind the in-memory port pair, with its topology either built in or
 * loaded from a CSV or JSON file. The worker link borrows the system, so the system is built first
 * and torn down last.
 */
#include "sim/demo_link.h"

#include "sim/topology_from_config.h"

namespace sim {

bool DemoLink::start(const QString& topologyFile, QString* error)
{
    SimTopology topology;
    if (topologyFile.isEmpty()) {
        topology = demoTopology();
    } else {
        QString why;
        auto loaded = topologyFile.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)
                          ? loadTopologyConfig(topologyFile, &why)
                          : loadTopologyJson(topologyFile, &why);
        if (!loaded) {
            if (error)
                *error = why;
            return false;
        }
        topology = std::move(*loaded);
    }
    // Reached only after a successful load, so a bad file leaves a running system untouched.
    stop();
    system_ = std::make_unique<SimSystem>(std::move(topology));
    link_ = std::make_unique<InProcessSystem>(pair_.deviceSide(), *system_);
    return link_->start(error);
}

void DemoLink::stop()
{
    link_.reset(); // joins the worker before the system it borrows goes away
    system_.reset();
}

} // namespace sim
