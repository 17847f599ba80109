// Arbitrary bytes as a simulator topology (cvm-sim --topology, cvmctl --demo --topology): the parser must
// refuse what it cannot use with a reason, and what it accepts must survive normalising and a second
// parse of the same bytes must agree with the first.

#include "sim/topology.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    std::optional<sim::SimTopology> t = sim::parseTopologyJson(json, &error);
    if (!t) {
        if (error.isEmpty())
            std::abort(); // a refusal always says why
        return 0;
    }
    sim::normaliseTopology(*t);
    QString again;
    std::optional<sim::SimTopology> u = sim::parseTopologyJson(json, &again);
    if (!u)
        std::abort();
    sim::normaliseTopology(*u);
    if (!(*t == *u))
        std::abort();
    return 0;
}
