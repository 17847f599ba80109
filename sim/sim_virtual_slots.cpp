/*
 * Works out where each box channel sits in a unit's virtual address space. boxChannelEntries
 * places a box's channels on its interface's entries from type and position; buildVirtualMap
 * collects these placements slot by slot, rejects clashes and numbers the entries in use in one
 * run through the unit. The map is kept both ways, address by box channel and box channel by
 * address, and reaches the caller only on success.
 */
#include "sim/sim_virtual_slots.h"

#include <algorithm>

namespace sim {

std::array<std::pair<uint8_t, uint8_t>, kBoxChannelSlots> boxChannelEntries(const SimBox& b, int order)
{
    std::array<std::pair<uint8_t, uint8_t>, kBoxChannelSlots> r;
    r.fill({kNoValue, kNoValue});
    const int p = b.position;
    switch (b.type) {
    case box::Audio44:
        // Channels 0..3 use entry 0 and 4..7 entry 1, shifted by two per position. At position 2,
        // channel 5 gets entry 1, virtual channel 5. An odd position would straddle both halves;
        // validateTopology refuses it.
        for (int i = 0; i < 8; ++i)
            r[i] = {uint8_t(i / 4), uint8_t(i % 4 + 2 * p)};
        break;
    case box::Commentary:
    case box::Remote: {
        r[0] = {0, uint8_t(2 * p)};
        r[1] = {0, uint8_t(2 * p + 1)};
        const int ic = std::min(b.intercomChannels(), kBoxChannelSlots - 2);
        for (int i = 0; i < ic; ++i) {
            // Two intercom channels share an entry and each position starts two entries further
            // on, so more than four run into the next position. Position 3 starts at entry 7; its
            // fifth channel would need entry 9, past the end, and stays 255.
            const int entry = 2 * p + i / 2 + 1;
            if (entry < kInterfaceVirtualSlots)
                r[i + 2] = {uint8_t(entry), uint8_t(i % 2)};
        }
        break;
    }
    case box::Audio8: {
        (void)order;
        // The entry follows the count byte, not the position, so two boxes on one interface making
        // the same choice collide in buildVirtualMap.
        const uint8_t entry = b.chnum == 8 ? 0 : 1;
        for (int i = 0; i < 8; ++i)
            r[i] = {entry, uint8_t(i)};
        break;
    }
    default:
        break;
    }
    return r;
}

bool buildVirtualMap(const SimUnit& u, UnitVirtualMap* out, QString* error)
{
    UnitVirtualMap m;
    // Zero is a real virtual slot, so unused entries need an explicit 255.
    for (auto& e : m.entries)
        e.fill(kNoValue);
    m.boxChannels.assign(u.boxes.size(), {});
    auto fail = [&](const QString& msg) {
        if (error)
            *error = msg;
        return false;
    };
    int next = 0;
    for (int s = 0; s < int(u.slots.size()) && s < kMaxSlots; ++s) {
        // Boxes of this interface in position order.
        std::vector<int> onIf;
        for (int b = 0; b < int(u.boxes.size()); ++b)
            if (u.boxes[b].slot == s)
                onIf.push_back(b);
        std::sort(onIf.begin(), onIf.end(), [&](int a, int b) { return u.boxes[a].position < u.boxes[b].position; });
        std::array<std::array<std::pair<int, int>, 8>, kInterfaceVirtualSlots> owner;
        for (auto& row : owner)
            row.fill({-1, -1});
        std::array<bool, kInterfaceVirtualSlots> entryUsed{};
        std::array<bool, kInterfaceVirtualSlots> entryIntercom{};
        for (int order = 0; order < int(onIf.size()); ++order) {
            const int b = onIf[order];
            const auto ch = boxChannelEntries(u.boxes[b], order);
            // The loop below skips channels without an address, so they must be caught here. The
            // index test comes first: the count nibble can reach 15, but ch has ten places.
            for (int i = 0; i < u.boxes[b].intercomChannels(); ++i)
                if (i + 2 >= kBoxChannelSlots || ch[size_t(i + 2)].first == kNoValue)
                    return fail(QStringLiteral("unit %1 box %2: intercom channel %3 has no address at position %4")
                                    .arg(u.id)
                                    .arg(u.boxes[b].id)
                                    .arg(i + 1)
                                    .arg(u.boxes[b].position));
            for (int c = 0; c < kBoxChannelSlots; ++c) {
                const auto [entry, vch] = ch[c];
                if (entry == kNoValue || vch >= 8)
                    continue;
                auto& o = owner[entry][vch];
                if (o.first >= 0 && o.first != b)
                    return fail(QStringLiteral("unit %1: boxes %2 and %3 on slot %4 use the same channel address")
                                    .arg(u.id)
                                    .arg(u.boxes[o.first].id)
                                    .arg(u.boxes[b].id)
                                    .arg(s));
                o = {b, c};
                entryUsed[entry] = true;
                if (c >= 2 && (u.boxes[b].type == box::Commentary || u.boxes[b].type == box::Remote))
                    entryIntercom[entry] = true;
            }
        }
        // Numbered after all boxes of the interface are placed, because boxes share entries. If
        // entries 0, 1 and 3 are in use they get slots 0, 1 and 2, and the next interface
        // continues at 3.
        for (int e = 0; e < kInterfaceVirtualSlots; ++e) {
            if (!entryUsed[e])
                continue;
            // Four commentary boxes with four intercom channels each fill all nine entries, so
            // three such interfaces fit (27) and a fourth (36) does not.
            if (next >= kUnitVirtualSlots)
                return fail(QStringLiteral("unit %1: the boxes need more than %2 virtual slots")
                                .arg(u.id)
                                .arg(kUnitVirtualSlots));
            const int v = next++;
            m.entries[s][e] = uint8_t(v);
            m.used[v] = true;
            m.intercom[v] = entryIntercom[e];
            for (int c = 0; c < 8; ++c) {
                const auto [b, bc] = owner[e][c];
                if (b < 0)
                    continue;
                m.channels[v][c] = {b, bc};
                m.boxChannels[b][bc] = {uint8_t(v), uint8_t(c)};
            }
        }
    }
    // A null out makes this a dry run, which is how validateTopology uses it.
    if (out)
        *out = std::move(m);
    return true;
}

} // namespace sim
