#include "monitor/topology_map.h"

namespace cvm {

namespace {

constexpr uint8_t kUnused = 255;

} // namespace

void TopologyMap::clear()
{
    unitTplgyMap.fill(kUnused);
    arrowsDirMap.fill(kUnused);
    loop = false;
    complete = false;
}

bool TopologyMap::ChkUnitExistence(int id) const
{
    return id >= 0 && id < kPositions && exists_[size_t(id)];
}

uint8_t TopologyMap::arrowAt(int index) const
{
    if (index < 0 || index >= kPositions)
        return 0;
    const uint8_t a = arrowsDirMap[size_t(index)];
    return a == kUnused ? 0 : a;
}

void TopologyMap::SetArrowsDirectionMap(int index, bool prevUp, bool down)
{
    if (index < 0 || index >= kPositions)
        return;
    uint8_t v;
    if (prevUp)
        v = down ? LinkState::Both : LinkState::Next;
    else
        v = down ? LinkState::Previous : LinkState::None;
    arrowsDirMap[size_t(index)] = v;
}

int32_t TopologyMap::MakeUnitTopologyMap(const NextUnitTable& nextUnit, std::span<const uint8_t> unitIds)
{
    clear();
    exists_.fill(false);
    for (uint8_t id : unitIds)
        if (id < kPositions)
            exists_[id] = true;

    // Only units of the list that answered count; a stale entry of a unit that left is ignored.
    std::array<bool, kPositions> present{};
    for (int id = 0; id < kPositions; ++id)
        present[size_t(id)] = exists_[size_t(id)] && nextUnit[size_t(id)][1] != kNoNextUnit;

    // The chain starts at a unit that receives nothing on its down side (the end of a line), or failing
    // that on its up side; in a loop every unit receives on both and the first unit of the list starts.
    int start = -1;
    for (int id = 0; id < kPositions && start < 0; ++id)
        if (present[size_t(id)] && !(nextUnit[size_t(id)][1] & kLinkDown))
            start = id;
    for (int id = 0; id < kPositions && start < 0; ++id)
        if (present[size_t(id)] && !(nextUnit[size_t(id)][1] & kLinkUp))
            start = id;
    if (start < 0) {
        for (uint8_t id : unitIds)
            if (id < kPositions) {
                start = id;
                break;
            }
    }
    if (start >= 0) {
        const int32_t r = walk(nextUnit, static_cast<uint8_t>(start));
        if (r != kConsistent)
            return r;
    }
    complete = true;
    return consistency(nextUnit, present);
}

int32_t TopologyMap::walk(const NextUnitTable& nextUnit, uint8_t start)
{
    auto flags = [&](uint8_t u) { return nextUnit[u & 15][1]; };
    auto n = [&](uint8_t u) { return nextUnit[u & 15][0]; };

    bool prevUp = false;
    uint8_t r = kUnused;
    uint8_t d = 0;
    uint8_t u = start;
    // Every step places one unit, so after 16 steps the walk can only be back at a unit it placed: the
    // start (a loop of 16) or another one (an alarm). The bound holds whatever the units report.
    for (int i = 0; i <= kPositions; ++i) {
        if (i > 0 && u == start) {
            const uint8_t first = arrowsDirMap[0];
            SetArrowsDirectionMap(i - 1, prevUp, first == LinkState::Previous || first == LinkState::None);
            loop = true;
            return kConsistent;
        }
        if (i == kPositions)
            return (int32_t(r) << 4) | d;
        for (int k = 0; k < i; ++k)
            if (unitTplgyMap[size_t(k)] == u)
                return (int32_t(r) << 4) | d;
        unitTplgyMap[size_t(i)] = u;
        const uint8_t f = flags(u);
        if (i > 0 && f != (kLinkUp | kLinkDown)) {
            SetArrowsDirectionMap(i - 1, prevUp, f == kLinkUp);
            return kConsistent;
        }
        const auto t = static_cast<uint8_t>(n(u) & 15);
        if (f != kNoNextUnit && (f & kLinkUp)) {
            if (!ChkUnitExistence(t))
                return (int32_t(u) << 4) | 2;
            if (i == 0 || unitTplgyMap[size_t(i - 1)] != t) {
                if (i > 0)
                    SetArrowsDirectionMap(i - 1, prevUp, false);
                prevUp = true;
                r = u;
                d = 2;
                u = t;
                continue;
            }
            // Two units closed into a loop: each reaches the other over both sides.
            if (i == 1 && unitTplgyMap[0] == t && f == (kLinkUp | kLinkDown) && flags(t) == (kLinkUp | kLinkDown) &&
                (n(t) >> 4) == u) {
                SetArrowsDirectionMap(0, prevUp, false);
                prevUp = true;
                r = u;
                d = 2;
                u = t;
                continue;
            }
        }
        if (f != kNoNextUnit && (f & kLinkDown)) {
            if (i > 0)
                SetArrowsDirectionMap(i - 1, prevUp, true);
            r = u;
            d = 3;
            u = static_cast<uint8_t>(n(u) >> 4);
            if (!ChkUnitExistence(u))
                return (int32_t(r) << 4) | 3;
            prevUp = false;
            continue;
        }
        return kConsistent;
    }
    return kConsistent;
}

int32_t TopologyMap::consistency(const NextUnitTable& nextUnit, const std::array<bool, kPositions>& present)
{
    int bits = 0;
    int32_t firstLacking = -1;
    for (int id = 0; id < kPositions; ++id) {
        if (!present[size_t(id)])
            continue;
        const uint8_t f = nextUnit[size_t(id)][1];
        bits += (f & kLinkUp ? 1 : 0) + (f & kLinkDown ? 1 : 0);
        if (firstLacking < 0) {
            if (!(f & kLinkUp))
                firstLacking = (id << 4) | 2;
            else if (!(f & kLinkDown))
                firstLacking = (id << 4) | 3;
        }
    }
    if (bits % 2 != 0 && firstLacking >= 0)
        return firstLacking;
    return kConsistent;
}

} // namespace cvm
