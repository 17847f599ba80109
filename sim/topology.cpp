/*
 * Holds the rules for module types and box channel counts, and uses them to bring a system
 * description into full shape and to check it. Normalising fills in missing array entries;
 * validating changes nothing and stops at the first broken rule with a message. Validation goes
 * from unit to slots to boxes, then tries the unit's virtual slot map, and looks at system-wide
 * values last, when all unit IDs are known. Later checks lean on earlier ones, so their order
 * matters.
 */
#include "sim/topology.h"

#include "sim/sim_virtual_slots.h"

#include <QSet>
#include <algorithm>

namespace sim {

namespace {

// Indexed by module type code. The array size is also the upper bound in moduleClass and
// isKnownModuleType, so a new type code needs its entry here.
constexpr std::array<uint8_t, 25> kClass = {0, 1, 1, 2, 1, 2, 4, 3, 0, 0, 0, 0, 4, 4, 0, 0, 1, 2, 1, 2, 2, 1, 0, 3, 5};

// Keeps existing values, cuts any surplus and pads with fill. For head amps the default is gain
// code 101, which validateTopology accepts.
template <typename T> void resizeTo(std::vector<T>& v, size_t n, const T& fill = T())
{
    v.resize(n, fill);
}

} // namespace

// Class 0 covers unknown codes as well as known modules without audio, such as CommIf, so it
// cannot tell whether a type exists; isKnownModuleType does that.
uint8_t moduleClass(uint8_t type)
{
    return type < kClass.size() ? kClass[type] : 0;
}

bool isIntercomModule(uint8_t type)
{
    return moduleClass(type) == 4;
}

// Codes 14 and 15 lie inside the table but name no module, so the size test alone would let them
// through.
bool isKnownModuleType(uint8_t type)
{
    return type < kClass.size() && type != 14 && type != 15;
}

// The defaults stay within the limits of validateTopology; for intercom modules 2 is the only
// count it accepts. CommIf is class 0 and needs its own case.
uint8_t defaultChannelCount(uint8_t type)
{
    switch (moduleClass(type)) {
    case 1:
    case 2:
    case 3:
        return type == mod::Madi ? 128 : 4;
    case 4:
        return 2;
    case 5:
        return 4;
    default:
        return type == mod::CommIf ? 4 : 0;
    }
}

// Class 3 modules have their inputs in the first half, so 128 MADI channels give 64 inputs.
// Intercom modules count 2 whatever the channel argument says; outputs, GPI and the rest count 0.
int moduleInputCount(uint8_t type, int channels)
{
    switch (moduleClass(type)) {
    case 1:
        return channels;
    case 3:
        return channels / 2;
    case 4:
        return 2;
    default:
        return 0;
    }
}

// The high nibble of chnum holds the count: the default 0x21 gives 2. Audio boxes use that nibble
// differently and return 0 here.
int SimBox::intercomChannels() const
{
    return (type == box::Commentary || type == box::Remote) ? (chnum >> 4) : 0;
}

// Commentary and remote boxes have one head amp whatever chnum says; for the other types the low
// nibble counts, so 0x44 gives 4.
int SimBox::micChannels() const
{
    if (type == box::Commentary || type == box::Remote)
        return 1;
    return chnum & 15;
}

int SimBox::inputChannels() const
{
    return (type == box::Audio44 || type == box::Audio8) ? (chnum & 15) : 0;
}

// Linear search returning the first match, or null if the ID is absent. The pointer goes into
// units and is lost when that vector reallocates.
const SimUnit* SimTopology::unitById(int id) const
{
    for (const auto& u : units)
        if (u.id == id)
            return &u;
    return nullptr;
}

SimUnit* SimTopology::unitById(int id)
{
    for (auto& u : units)
        if (u.id == id)
            return &u;
    return nullptr;
}

// Can be run again after type or channels change: values that still fit are kept, and arrays that
// do not belong to the type, such as mic on anything but MicIn, are emptied.
void normaliseSlot(SimSlot& s)
{
    const size_t n = s.channels;
    // Names are only added, never cut. A 4-wire intercom module has two names per channel, so 2
    // channels need 4.
    while (s.names.size() < qsizetype(s.type == mod::Intcm4W ? 2 * n : n))
        s.names.append(QString());
    resizeTo(s.rtno, n, 0);
    // Intercom groups are per port, and there are two ports even if the channel count is lower.
    resizeTo(s.groups, isIntercomModule(s.type) ? std::max<size_t>(n, 2) : n, uint8_t(0));
    resizeTo(s.mic, s.type == mod::MicIn ? n : 0);
    resizeTo(s.gpiOutput, s.type == mod::Gpi ? n : 0, uint8_t(0));
}

void normaliseTopology(SimTopology& t)
{
    for (auto& u : t.units) {
        // Missing slots become empty ones, and slots beyond the unit type's count are discarded,
        // so the slot-count check in validateTopology can only fail on a topology that has not
        // been through here.
        u.slots.resize(size_t(u.slotCount()));
        for (auto& s : u.slots)
            normaliseSlot(s);
        for (auto& b : u.boxes) {
            // Commentary and remote boxes get two names ahead of the intercom ones, matching box
            // channels 0 and 1 in the virtual map: 0x21 gives 4. Audio boxes add both nibbles:
            // 0x44 gives 8.
            const int names = (b.type == box::Commentary || b.type == box::Remote) ? b.intercomChannels() + 2
                                                                                   : (b.chnum & 15) + (b.chnum >> 4);
            while (b.names.size() < names)
                b.names.append(QString());
        }
    }
}

// Does not normalise: arrays are checked at the length they have, so a short one passes.
bool validateTopology(const SimTopology& t, QString* error)
{
    auto fail = [&](const QString& msg) {
        if (error)
            *error = msg;
        return false;
    };
    if (t.units.empty())
        return fail(QStringLiteral("the system has no units"));
    if (t.units.size() > size_t(kMaxUnits))
        return fail(QStringLiteral("the system has %1 units; at most 16 are possible").arg(t.units.size()));
    QSet<int> ids;
    for (const auto& u : t.units) {
        const QString where = QStringLiteral("unit %1").arg(u.id);
        if (u.id >= kMaxUnits)
            return fail(QStringLiteral("unit ID %1 is outside 0..15").arg(u.id));
        if (ids.contains(u.id))
            return fail(QStringLiteral("unit ID %1 is used twice").arg(u.id));
        ids.insert(u.id);
        // Must precede the slot check, because slotCount() takes every type other than VXB-16 as
        // having 11 slots.
        if (u.type != QLatin1String("VXB-16") && u.type != QLatin1String("VXB-64"))
            return fail(where + QStringLiteral(": type \"%1\" is neither \"VXB-16\" nor \"VXB-64\"").arg(u.type));
        if (u.mrx && u.type != QLatin1String("VXB-64"))
            return fail(where + QStringLiteral(": only a VXB-64 can carry an MRX-72"));
        if (int(u.slots.size()) > u.slotCount())
            return fail(where + QStringLiteral(": a %1 has only %2 slots").arg(u.type).arg(u.slotCount()));
        for (int si = 0; si < int(u.slots.size()); ++si) {
            const SimSlot& s = u.slots[si];
            const QString sw = where + QStringLiteral(" slot %1").arg(si);
            if (!isKnownModuleType(s.type))
                return fail(sw + QStringLiteral(": module type %1 is not a known type").arg(s.type));
            if (s.channels > kMaxModuleChannels)
                return fail(sw + QStringLiteral(": %1 channels; at most 128").arg(s.channels));
            // What the link layouts can carry: audio modules report levels for 8 channels, intercom modules
            // have two ports, GPI numbers come in two blocks of 21.
            const uint8_t cls = moduleClass(s.type);
            if (cls >= 1 && cls <= 3 && s.type != mod::Madi && s.channels > 8)
                return fail(sw + QStringLiteral(": an audio module has at most 8 channels, not %1").arg(s.channels));
            if (cls == 4 && s.channels != 2)
                return fail(sw + QStringLiteral(": an intercom module has 2 channels, not %1").arg(s.channels));
            if (cls == 5 && s.channels > 42)
                return fail(sw + QStringLiteral(": a GPI module has at most 42 channels, not %1").arg(s.channels));
            for (int c = 0; c < int(s.rtno.size()); ++c) {
                const int n = s.rtno[c];
                // For GPI modules 255 marks a faulty number and is allowed beside 0..128; all
                // other modules use routing numbers 0..256.
                const bool ok = s.type == mod::Gpi ? ((n >= 0 && n <= 128) || n == 255) : (n >= 0 && n <= 256);
                if (!ok)
                    return fail(sw + QStringLiteral(": number %1 of channel %2 is out of range").arg(n).arg(c));
            }
            for (uint8_t g : s.groups)
                if (g > 12)
                    return fail(sw + QStringLiteral(": group %1 is outside 0..12").arg(g));
            for (int n : s.intcmRtno)
                if (n < 0 || n > 256)
                    return fail(sw + QStringLiteral(": intercom routing number %1 is out of range").arg(n));
            // Entries 0 and 9 are the input gains of the two ports, limited to 24; the other
            // sixteen are cross-point gains up to 60.
            for (int i = 0; i < 18; ++i)
                if (s.intcmGain[i] > (i % 9 == 0 ? 24 : 60))
                    return fail(
                        sw +
                        QStringLiteral(": intercom gain %1 at entry %2 is out of range").arg(s.intcmGain[i]).arg(i));
            for (const auto& m : s.mic)
                if (m.gain < 101 || m.gain > 156)
                    return fail(sw + QStringLiteral(": mic gain code %1 is outside 101..156").arg(m.gain));
        }
        if (u.boxes.size() > size_t(kMaxBoxesPerUnit))
            return fail(where + QStringLiteral(": more than 16 boxes"));
        QSet<int> boxIds;
        for (const auto& b : u.boxes) {
            const QString bw = where + QStringLiteral(" box %1").arg(b.id);
            if (b.id >= kMaxBoxesPerUnit)
                return fail(bw + QStringLiteral(": box ID outside 0..15"));
            if (boxIds.contains(b.id))
                return fail(bw + QStringLiteral(": box ID used twice"));
            boxIds.insert(b.id);
            if (b.type != box::Commentary && b.type != box::Remote && b.type != box::Audio44 && b.type != box::Audio8)
                return fail(bw + QStringLiteral(": box type %1 is not 1, 2, 4 or 8").arg(b.type));
            // The bounds test comes first, since the second half indexes slots with b.slot.
            if (b.slot >= u.slots.size() || u.slots[b.slot].type != mod::CommIf)
                return fail(bw + QStringLiteral(": slot %1 holds no communication interface").arg(b.slot));
            // Each nibble is limited on its own: 0x88 passes, 0x91 fails.
            if ((b.chnum & 15) > 8 || (b.chnum >> 4) > 8)
                return fail(bw + QStringLiteral(": channel-count byte 0x%1 names more than 8 channels")
                                     .arg(b.chnum, 2, 16, QLatin1Char('0')));
            if (b.position >= kBoxPositions)
                return fail(bw + QStringLiteral(": position %1 is outside 0..3").arg(b.position));
            if ((b.type == box::Audio44 || b.type == box::Audio8) && b.position % 2 != 0)
                return fail(bw + QStringLiteral(": audio boxes sit at position 0 or 2"));
            // Compares with the other boxes on the same interface. Distinct positions within 0..3
            // also limit an interface to four boxes.
            for (const auto& o : u.boxes) {
                if (&o == &b || o.slot != b.slot)
                    continue;
                if (o.position == b.position)
                    return fail(bw + QStringLiteral(": position %1 is taken by box %2").arg(b.position).arg(o.id));
                if (o.type != b.type)
                    return fail(bw + QStringLiteral(": an interface carries boxes of one type only"));
            }
            // order counts the boxes on this interface at lower positions. A box at position 2
            // with one at 0 has order 1 and passes (2 = 2 * 1); alone it has order 0 and fails.
            if (b.type == box::Audio8) {
                // The unit finds the j-th 8-channel box's count byte at position 2j.
                int order = 0;
                for (const auto& o : u.boxes)
                    if (o.slot == b.slot && o.position < b.position)
                        ++order;
                if (b.position != 2 * order)
                    return fail(bw + QStringLiteral(": an 8-channel box at position 2 needs one at position 0"));
            }
            // The box arrays have a fixed length, so values beyond the box's channel count must be
            // in range as well.
            for (int n : b.rtno)
                if (n < 0 || n > 256)
                    return fail(bw + QStringLiteral(": routing number %1 is out of range").arg(n));
            for (int n : b.intcmRtno)
                if (n < 0 || n > 256)
                    return fail(bw + QStringLiteral(": intercom routing number %1 is out of range").arg(n));
            for (uint8_t g : b.grp)
                if (g > 12)
                    return fail(bw + QStringLiteral(": group %1 is outside 0..12").arg(g));
            for (uint8_t g : b.intcmGain)
                if (g > 60)
                    return fail(bw + QStringLiteral(": cross-point gain %1 is outside 0..60").arg(g));
            for (const auto& m : b.mic)
                if (m.gain < 101 || m.gain > 156)
                    return fail(bw + QStringLiteral(": mic gain code %1 is outside 101..156").arg(m.gain));
        }
        QString vmErr;
        // Dry run for what single-box checks cannot see: two boxes on one channel address,
        // intercom channels without an address, or more than 32 virtual slots. It comes after the
        // box loop because the address rules assume valid types and positions. The message already
        // names the unit.
        if (!buildVirtualMap(u, nullptr, &vmErr))
            return fail(vmErr);
    }
    const auto& sys = t.system;
    // 255 means no clock master and is allowed; the connected unit below has no such exception and
    // must exist.
    if (sys.clockMaster != kNoValue && !ids.contains(sys.clockMaster))
        return fail(QStringLiteral("the clock master %1 is not a unit of the system").arg(sys.clockMaster));
    if (sys.clockSource > 3)
        return fail(QStringLiteral("clock source %1 is outside 0..3").arg(sys.clockSource));
    if (sys.fs > 1)
        return fail(QStringLiteral("sampling rate code %1 is neither 0 (48 kHz) nor 1 (96 kHz)").arg(sys.fs));
    if (!ids.contains(sys.connectedUnit))
        return fail(QStringLiteral("the connected unit %1 is not a unit of the system").arg(sys.connectedUnit));
    for (const auto& e : sys.pendingErrors)
        if (e.details.size() > 4)
            return fail(QStringLiteral("error %1 has more than four detail bytes").arg(e.code));
    return true;
}

} // namespace sim
