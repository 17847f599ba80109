#include "sim/fault_injector.h"

namespace sim {

namespace {

// Frames carry DBC, code, DBC data bytes and a checksum; anything else (text) has no checksum to spoil.
bool isBinaryFrame(const std::vector<uint8_t>& b)
{
    return b.size() >= 3 && b.size() == size_t(b[0]) + 3;
}

} // namespace

FaultInjector::FaultInjector(const FaultSpec& spec)
    : spec_(spec), rng_(spec.seed), garbageRng_(spec.seed ^ 0x9E3779B97F4A7C15ULL)
{
}

// 53 random bits scaled to [0, 1): the same on every platform, unlike std::uniform_real_distribution.
double FaultInjector::draw()
{
    return double(rng_() >> 11) * (1.0 / 9007199254740992.0);
}

const char* FaultInjector::name(FaultKind k)
{
    switch (k) {
    case FaultDrop:
        return "drop";
    case FaultBadSum:
        return "badsum";
    case FaultEcho:
        return "echo";
    case FaultGarbage:
        return "garbage";
    case FaultNone:
        break;
    }
    return "";
}

FaultInjector::Outcome FaultInjector::apply(const Exchange& e)
{
    Outcome out;
    out.bytes = e.answer;
    if (e.request.empty())
        return out;
    ++stats_.exchanges;
    const double dDrop = draw();
    const double dEcho = draw();
    const double dBadSum = draw();
    const double dGarbage = draw();

    if (dDrop < spec_.drop) {
        out.bytes.clear();
        out.faults = FaultDrop;
        ++stats_.dropped;
        return out;
    }
    if (dEcho < spec_.echo) {
        out.bytes = e.request;
        out.faults |= FaultEcho;
        ++stats_.echoed;
    } else if (dBadSum < spec_.badsum && isBinaryFrame(out.bytes)) {
        out.bytes.back() = static_cast<uint8_t>(out.bytes.back() + 1);
        out.faults |= FaultBadSum;
        ++stats_.badSums;
    }
    if (dGarbage < spec_.garbage) {
        // One to eight bytes of line noise ahead of whatever follows.
        const size_t n = 1 + size_t(garbageRng_() % 8);
        std::vector<uint8_t> noise(n);
        for (auto& b : noise)
            b = static_cast<uint8_t>(garbageRng_());
        out.bytes.insert(out.bytes.begin(), noise.begin(), noise.end());
        out.faults |= FaultGarbage;
        ++stats_.garbled;
    }
    return out;
}

} // namespace sim
