#pragma once
// A small system for the simulator tests: one VXB-16 with ID 3 carrying a mic input, a line output, a
// 2-wire intercom, an interface with one commentary box and a GPI module. Meters are frozen so that
// answers are exact.

#include "sim/sim_system.h"

#include <QString>
#include <string>
#include <vector>

namespace simtest {

using Bytes = std::vector<uint8_t>;

// The bytes given followed by their checksum (low byte of the sum of all of them).
inline Bytes withSum(std::vector<int> b)
{
    Bytes r;
    unsigned s = 0;
    for (int v : b) {
        r.push_back(uint8_t(v));
        s += uint8_t(v);
    }
    r.push_back(uint8_t(s & 0xFF));
    return r;
}

inline Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

inline std::string asText(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

inline sim::SimTopology smallTopology()
{
    using namespace sim;
    SimTopology t;
    SimUnit u;
    u.id = 3;
    u.type = QStringLiteral("VXB-16");
    u.name = QStringLiteral("Test");
    u.firmware = {3, 6, 2, 1};
    u.fpgaVersion = 22;
    u.serial = 0x41;
    u.e2mask = 0x7F;
    u.slots.resize(6);

    SimSlot& mic = u.slots[0];
    mic.type = mod::MicIn;
    mic.channels = 4;
    mic.version = 20;
    normaliseSlot(mic);
    mic.rtno = {1, 2, 0, 0};
    mic.groups = {0, 3, 0, 0};
    mic.mic[0] = {true, false, false, 130};
    mic.mic[1] = {false, true, false, 101};
    mic.mic[2] = {false, false, true, 156};

    SimSlot& out = u.slots[1];
    out.type = mod::LineOut;
    out.channels = 4;
    out.version = 20;
    normaliseSlot(out);
    out.rtno = {1, 0, 0, 2};

    SimSlot& ic = u.slots[2];
    ic.type = mod::Intcm2W;
    ic.channels = 2;
    ic.version = 20;
    normaliseSlot(ic);
    for (int i = 0; i < 18; ++i)
        ic.intcmGain[size_t(i)] = i % 9 == 0 ? 12 : 48;
    ic.intcmRtno[0] = 10;
    ic.intcmRtno[1] = 11;
    ic.groups[0] = 1;
    ic.twoWireType = 1;
    ic.linePower = 0x01;
    ic.termination = 0x02;

    SimSlot& itf = u.slots[3];
    itf.type = mod::CommIf;
    itf.channels = 4;
    itf.version = 19;
    normaliseSlot(itf);
    SimBox b;
    b.id = 5;
    b.type = box::Commentary;
    b.slot = 3;
    b.position = 1;
    b.chnum = 0x21;
    b.revision = 1;
    b.rtno = {20, 21, 3, 4, 0, 0, 0, 0};
    b.grp[0] = 2;
    b.grp[2] = 1;
    b.intcmRtno[0] = 30;
    b.intcmGain.fill(48);
    b.mic[0] = {true, false, false, 125};
    b.mic[1] = {false, true, false, 110};
    u.boxes.push_back(b);

    SimSlot& gpi = u.slots[4];
    gpi.type = mod::Gpi;
    gpi.channels = 4;
    gpi.version = 20;
    normaliseSlot(gpi);
    gpi.gpiOutput = {0, 0, 1, 1};
    gpi.rtno = {1, 0, 1, 0};

    t.units.push_back(u);
    t.system.clockMaster = 3;
    t.system.clockSource = 1;
    t.system.fs = 0;
    t.system.connectedUnit = 3;
    normaliseTopology(t);
    return t;
}

// A SimSystem with a recording sink.
struct Harness {
    sim::SimSystem sys;
    std::vector<sim::Exchange> got;

    explicit Harness(sim::SimTopology t = smallTopology(), uint32_t seed = 7) : sys(std::move(t), seed)
    {
        sys.setAnswerSink([this](const sim::Exchange& e) { got.push_back(e); });
        sys.setMetersFrozen(true);
    }
    // Sends the bytes in one piece and returns the last answer.
    Bytes ask(const Bytes& request)
    {
        got.clear();
        sys.feed(request.data(), request.size());
        return got.empty() ? Bytes{} : got.back().answer;
    }
    Bytes askText(const std::string& command) { return ask(text(command + "\r")); }
    // All answer bytes that arrive unsolicited during `ms` of simulated time, in `step` increments.
    std::string runFor(int ms, int step = 100)
    {
        std::string r;
        for (int t = 0; t < ms; t += step) {
            got.clear();
            sys.advance(step);
            for (const auto& e : got)
                r += asText(e.answer);
        }
        return r;
    }
};

} // namespace simtest
