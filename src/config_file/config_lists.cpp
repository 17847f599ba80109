/*
 * Inverts a unit list: the modules and boxes hold a number for each channel, and the builders here
 * collect, for each routing, group or GPI number, the channels that hold it. Each builder walks
 * the units in list order, slots before boxes, and returns a new list by value, leaving the units
 * as they are. Boxes are entered under a slot number of kBoxSlotBase plus the box ID, so one slot
 * field covers both modules and boxes. The input count and intercom limit helpers keep the loops
 * within the channels that exist.
 */
#include "config_file/config_lists.h"

#include "model/checked.h"
#include "model/const_data.h"
#include "model/module_views.h"

#include <algorithm>

namespace cvm {

namespace {

bool isTalkBox(const CcsBox& b)
{
    return b.type == BoxType::Commentary || b.type == BoxType::Remote;
}

// At 96 kHz a MADI module keeps channels 0..31 and 64..95. With 128 channels that leaves the first
// 32 of the 64 inputs and the first 32 of the 64 outputs.
bool madiMissing(const Module& m, bool fs96, int ch)
{
    return m.type == ModType::Madi && fs96 && ((ch >= 32 && ch < 64) || ch >= 96);
}

} // namespace

int configInputCount(const Module& m, bool fs96)
{
    switch (m.ioType()) {
    case IoClass::Input:
        return m.chnum;
    case IoClass::Both:
        // Matches madiMissing: at 96 kHz a 128-channel module gives min(64, 32) = 32 inputs, at 48
        // kHz min(64, 64) = 64.
        if (m.type == ModType::Madi)
            return std::min<int>(m.chnum / 2, (fs96 ? 64 : 128) / 2);
        return m.chnum / 2;
    case IoClass::Intercom:
        return std::min<int>(m.chnum, 2);
    default:
        return 0;
    }
}

int configBoxIntercomEnd(const CcsBox& b)
{
    if (!isTalkBox(b))
        return 2;
    // Each intercom channel takes nine numbers in intcmRtno, so the array size divided by 9 caps
    // the count, whatever the box's channel byte claims. Channels 0 and 1 are the talk sources,
    // hence the offset of 2.
    return 2 + std::min<int>(b.intercomChannels(), CcsBox::kIntercomRtnos / 9);
}

RtList buildRoutingList(const VxbList& units, bool fs96)
{
    RtList list(kMaxRtNo);
    for (const VxbUnit& u : units.units) {
        auto enter = [&](int32_t n, int slot, int ch, bool source, uint8_t sub) {
            Routing* r = n >= 1 && n <= kMaxRtNo ? list.byNumber(n) : nullptr;
            if (!r)
                return;
            if (source)
                r->AddSrc(u.id, static_cast<uint8_t>(slot), static_cast<uint8_t>(ch));
            else
                r->AddDsn(u.id, static_cast<uint8_t>(slot), static_cast<uint8_t>(ch), sub);
        };
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m)
                continue;
            const uint8_t cls = m->ioType();
            if (cls == IoClass::Intercom) {
                // A port owns nine consecutive numbers: the first is its source, the other eight
                // are destinations with sub-index 0..7. Port 1 with k = 3 reads entry 12 and is
                // entered as destination 2. The value 255 stands where there is no sub-index.
                for (int p = 0; p < std::min<int>(m->chnum, 2); ++p)
                    for (int k = 0; k <= 8; ++k)
                        enter(valueAt(m->intcmRtno, 9 * p + k), s, p, k == 0,
                              static_cast<uint8_t>(k == 0 ? 255 : k - 1));
            } else if (cls >= IoClass::Input && cls <= IoClass::Both) {
                // Inputs come first in rtno: all channels of an input module, none of an output
                // module, the lower half of a mixed one. The channel's position alone decides
                // whether it is entered as source or destination.
                const int inputs = cls == IoClass::Output ? 0 : (cls == IoClass::Input ? m->chnum : m->chnum / 2);
                for (int c = 0; c < m->chnum; ++c) {
                    if (!madiMissing(*m, fs96, c))
                        enter(valueAt(m->rtno, c), s, c, c < inputs, 255);
                }
            }
        }
        for (const CcsBox& b : u.boxes) {
            const int slot = kBoxSlotBase + b.id;
            if (b.type == BoxType::Audio44 || b.type == BoxType::Audio8) {
                const int inputs = BoxChannels(b).inputs();
                // The channel byte can describe more channels than rtno has entries, and rtno is
                // indexed directly, so the loop is capped at the array size.
                const int n = std::min<int>(b.BoxChMax(), CcsBox::kRtnos);
                for (int c = 0; c < n; ++c)
                    enter(b.rtno[static_cast<size_t>(c)], slot, c, c < inputs, 255);
            } else if (isTalkBox(b)) {
                enter(b.rtno[0], slot, 0, true, 255);
                // The second talk source counts only when rev is not 0; otherwise its stored
                // number is ignored. buildGroupList follows the same rule.
                if (b.rev != 0)
                    enter(b.rtno[1], slot, 1, true, 255);
                for (int c = 2; c < configBoxIntercomEnd(b); ++c)
                    for (int k = 0; k <= 8; ++k)
                        enter(valueAt(b.intcmRtno, 9 * (c - 2) + k), slot, c, k == 0,
                              static_cast<uint8_t>(k == 0 ? 255 : k - 1));
            }
        }
    }
    return list;
}

GrpList buildGroupList(const VxbList& units, bool fs96)
{
    GrpList list;
    // All groups are created up front, so a group without members still has its entry and group g
    // stays at position g - 1.
    for (int g = 1; g <= kMaxGroups; ++g)
        list.Add(static_cast<uint8_t>(g));
    for (const VxbUnit& u : units.units) {
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m)
                continue;
            const int inputs = configInputCount(*m, fs96);
            for (int c = 0; c < inputs; ++c) {
                const int g = valueAt(m->grp_exslt_dir, c);
                // An intercom port is listed with its source number, the first of its nine; port 1
                // therefore uses entry 9. The number is not range-checked here, so group
                // membership does not depend on having a valid routing number.
                const int32_t n = m->isIntercom() ? valueAt(m->intcmRtno, 9 * c) : valueAt(m->rtno, c);
                if (g >= 1 && g <= kMaxGroups)
                    list.AddGrpMember(g, u.id, static_cast<uint8_t>(s), static_cast<uint8_t>(c), n);
            }
        }
        for (const CcsBox& b : u.boxes) {
            const auto slot = static_cast<uint8_t>(kBoxSlotBase + b.id);
            auto add = [&](int grpIndex, uint8_t memberCh, int32_t n) {
                const int g = valueAt(b.grp, grpIndex);
                if (g >= 1 && g <= kMaxGroups)
                    list.AddGrpMember(g, u.id, slot, memberCh, n);
            };
            if (b.type == BoxType::Audio44 || b.type == BoxType::Audio8) {
                const int inputs = std::min<int>(BoxChannels(b).inputs(), CcsBox::kRtnos);
                for (int c = 0; c < inputs; ++c)
                    add(c, static_cast<uint8_t>(c), b.rtno[static_cast<size_t>(c)]);
            } else if (isTalkBox(b)) {
                // Member channels of a talk box differ from those in the routing list: the talk
                // sources are 200 and 201, and the intercom channels count from 0. Intercom
                // channel 2 reads its group from grp[2] but becomes member 0.
                add(0, 200, b.rtno[0]);
                if (b.rev != 0)
                    add(1, 201, b.rtno[1]);
                for (int c = 2; c < configBoxIntercomEnd(b); ++c)
                    add(c, static_cast<uint8_t>(c - 2), valueAt(b.intcmRtno, 9 * (c - 2)));
            }
        }
    }
    return list;
}

RtList buildGpiList(const VxbList& units)
{
    RtList list(kGpiListSize);
    for (const VxbUnit& u : units.units) {
        for (int s = 0; s < u.nos; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m || m->type != ModType::Gpi)
                continue;
            for (int c = 0; c < m->chnum; ++c) {
                const int32_t n = valueAt(m->rtno, c);
                const int idx = gpiListIndex(n);
                Routing* r = list.at(idx);
                if (!r)
                    continue;
                // On a GPI module grp_exslt_dir holds the direction instead of a group: 0 is an
                // input, anything else an output.
                const bool output = valueAt(m->grp_exslt_dir, c) != 0;
                if (output)
                    r->AddDsn(u.id, static_cast<uint8_t>(s), static_cast<uint8_t>(c), 255);
                else if (idx != kFaultyGpiEntry)
                    r->AddSrc(u.id, static_cast<uint8_t>(s), static_cast<uint8_t>(c));
            }
        }
        for (const CcsBox& b : u.boxes) {
            if (b.type != BoxType::Commentary || b.rev == 0)
                continue;
            const auto slot = static_cast<uint8_t>(kBoxSlotBase + b.id);
            // In a commentary box rtno[2] is the GPI output, entered as channel 0, and rtno[3] to
            // rtno[5] are the inputs, entered as channels 1 to 3. As with modules, inputs never go
            // into the faulty entry.
            if (Routing* r = list.at(gpiListIndex(b.rtno[2])))
                r->AddDsn(u.id, slot, 0, 255);
            for (int c = 1; c <= 3; ++c) {
                const int idx = gpiListIndex(b.rtno[static_cast<size_t>(c + 2)]);
                if (Routing* r = list.at(idx); r && idx != kFaultyGpiEntry)
                    r->AddSrc(u.id, slot, static_cast<uint8_t>(c));
            }
        }
    }
    return list;
}

} // namespace cvm
