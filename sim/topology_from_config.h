#pragma once
// A simulated system described by one of the console's configuration files: the file is read as the
// console reads it OFF-LINE, and the units, modules, boxes, numbers and parameters it holds become the
// simulator's state.

#include "sim/topology.h"

#include <QString>
#include <optional>

namespace sim {

// nullopt with the reason (including the line of a row error) when the file cannot be used.
std::optional<SimTopology> loadTopologyConfig(const QString& path, QString* error);

} // namespace sim
