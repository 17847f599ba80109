// Arbitrary bytes from the console side into the simulated system, in arbitrary pieces with simulated time
// passing between them: the simulator's request decoder (frames, text commands, program file blocks) must
// never crash or read out of bounds, and every answer to a binary request is one whole frame with its
// checksum that fits the console's 120-byte receive buffer.
//
// Input: byte 0 picks the topology and the time step, then pieces as [length byte][that many bytes]...

#include "link/frame.h"
#include "sim/sim_system.h"
#include "sim/topology.h"

#include <cstdlib>

namespace {

sim::SimTopology topology(uint8_t pick)
{
    sim::SimTopology t = sim::demoTopology();
    if (pick & 1) {
        // One unit at 96 kHz: the MADI and routing layouts of the other rate.
        t.units.resize(1);
        t.system.fs = 1;
        t.system.connectedUnit = t.units[0].id;
        sim::normaliseTopology(t);
    }
    return t;
}

void checkAnswer(const sim::Exchange& e)
{
    // Only a binary request has a binary answer (a text command may be answered in text, a line end first).
    const std::vector<uint8_t>& q = e.request;
    if (q.empty() || q[0] >= 0x30 || q[0] == '\r' || q[0] == '\n' || q.size() != size_t(q[0]) + 3)
        return;
    const std::vector<uint8_t>& a = e.answer;
    if (a.empty())
        return; // silence
    if (a.size() != size_t(a[0]) + 3 || a.size() > cvm::kMaxResponseBytes)
        std::abort();
    if (a.back() != cvm::frameChecksum(a.data(), a[0]))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    sim::SimSystem system(topology(data[0]));
    system.setAnswerSink(checkAnswer);
    const int step = (data[0] >> 1) * 20; // 0 .. 2540 ms between pieces
    for (size_t i = 1; i < size;) {
        const size_t len = std::min<size_t>(data[i], size - i - 1);
        system.feed(data + i + 1, len);
        if (step)
            system.advance(step);
        i += 1 + len;
    }
    (void)system.snapshot();
    return 0;
}
