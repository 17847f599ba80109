// Write commands: each one checks its address and values as a unit would and changes the state, so that the
// following reads report the change. Routing and GPI numbers wait for the execute command (0x17).

#include "sim/device_core.h"

#include <algorithm>

namespace sim {

namespace {

// Commentary and Remote boxes have head amps on channels 0 and 1 only; on other boxes each input
// channel has one.
bool isHeadAmpChannel(const SimBox& b, int c)
{
    if (b.type == box::Commentary || b.type == box::Remote)
        return c == 0 || c == 1;
    return c >= 0 && c < b.inputChannels();
}

// Tells inputs from outputs among a box's audio channels. An Audio8 box is either all inputs or
// none, depending on chnum, and c is not range-checked there, so callers must keep it within 0 to
// 7.
bool isBoxInput(const SimBox& b, int c)
{
    switch (b.type) {
    case box::Audio44:
        return c < 4;
    case box::Audio8:
        return b.chnum == 8;
    default:
        return c < 2;
    }
}

// A channel that does not exist at the present sampling rate.
bool madiChannelMissing(const SimSystemInfo& s, int c)
{
    // At 96 kHz (fs 1) only the first half of each block of 64 remains: channels 0 to 31 and 64 to
    // 95.
    return s.fs == 1 && ((c >= 32 && c < 64) || c >= 96);
}

} // namespace

// As in the other handlers, rq[0] is the number of parameter bytes, rq[1] the command, and the
// parameters start at rq[2]. Length 3 thus covers rq[2] to rq[4], and the length check must come
// before they are read.
Bytes DeviceCore::wrKeyLock(const Bytes& rq)
{
    if (rq[0] != 3)
        return errorFrame(kErrUnknownCommand);
    // High byte first: unit 0 is bit 0 of rq[4], unit 8 is bit 0 of rq[3]. Units whose bit is
    // clear keep their lock state.
    const unsigned bitmap = (unsigned(rq[3]) << 8) | rq[4];
    for (auto& u : topo_.units)
        if (bitmap & (1u << u.id))
            u.keyLock = rq[2] != 0;
    return ackFrame();
}

Bytes DeviceCore::setMasterClk(const Bytes& rq)
{
    if (rq[0] != 2)
        return errorFrame(kErrUnknownCommand);
    // One byte holds both values, the source in the low three bits and the rate above them: 0x0A
    // is source 2 with fs 1.
    const uint8_t src = rq[3] & 7;
    const uint8_t fs = rq[3] >> 3;
    if (unitIndex(rq[2]) < 0 || src > 3 || fs > 1)
        return errorFrame(kErrParameter);
    if (fs == 1)
        for (const auto& u : topo_.units)
            for (const auto& s : u.slots)
                if (s.type == mod::CommIf)
                    return errorFrame(kErrParameter); // boxes cannot run at 96 kHz
    // Stored only after all checks have passed, so a refused request leaves the clock settings as
    // they were.
    topo_.system.clockMaster = rq[2];
    topo_.system.clockSource = src;
    topo_.system.fs = fs;
    return ackFrame();
}

// Audio numbers and groups are always cleared; bit 0 of rq[2] keeps the intercom entries and bit 2
// the GPI numbers. From their use here, module classes 1 to 3 are audio, 4 is intercom and 5 is
// GPI.
Bytes DeviceCore::delAllRoutings(const Bytes& rq)
{
    if (rq[0] != 1)
        return errorFrame(kErrUnknownCommand);
    const bool keepIntercom = rq[2] & 0x01;
    const bool keepGpi = rq[2] & 0x04;
    for (auto& u : topo_.units) {
        for (auto& s : u.slots) {
            const uint8_t cls = moduleClass(s.type);
            if (cls >= 1 && cls <= 3) {
                std::fill(s.rtno.begin(), s.rtno.end(), 0);
                std::fill(s.groups.begin(), s.groups.end(), 0);
            } else if (cls == 4 && !keepIntercom) {
                s.intcmRtno.fill(0);
                std::fill(s.groups.begin(), s.groups.end(), 0);
            } else if (cls == 5 && !keepGpi) {
                std::fill(s.rtno.begin(), s.rtno.end(), 0);
            }
        }
        for (auto& b : u.boxes) {
            // These two types use their whole number array for audio, so the keep flags do not
            // apply to them.
            if (b.type == box::Audio44 || b.type == box::Audio8) {
                b.rtno.fill(0);
                b.grp.fill(0);
                continue;
            }
            // In the other boxes entries 0 and 1 are audio, entries 2 to 5 of rtno are the GPI
            // contacts, and the groups from 2 on belong to the intercom channels.
            b.rtno[0] = b.rtno[1] = 0;
            b.grp[0] = b.grp[1] = 0;
            if (!keepIntercom) {
                b.intcmRtno.fill(0);
                std::fill(b.grp.begin() + 2, b.grp.end(), 0);
            }
            if (!keepGpi)
                std::fill(b.rtno.begin() + 2, b.rtno.begin() + 6, 0);
        }
    }
    // Waiting presets go too, otherwise the next execute command would bring routings back.
    presets_.clear();
    return ackFrame();
}

Bytes DeviceCore::setLvlColThr(const Bytes& rq)
{
    if (rq[0] != 6)
        return errorFrame(kErrUnknownCommand);
    // Three 16-bit values, high byte first, go to every unit alike: threshold 1, for example,
    // comes from rq[4] and rq[5].
    for (auto& u : topo_.units)
        for (int i = 0; i < 3; ++i)
            u.levelThresholds[size_t(i)] = uint16_t((rq[2 + 2 * i] << 8) | rq[3 + 2 * i]);
    return ackFrame();
}

// Finds the number field a preset is meant for. The position is checked again here because the
// preset was stored earlier and is looked up at execute time; null means there is no such field
// and the preset has no effect. The pointer leads into topo_ and holds only as long as its vectors
// are not resized.
int* DeviceCore::presetField(const Preset& p)
{
    if (p.unit < 0 || p.unit >= int(topo_.units.size()))
        return nullptr;
    SimUnit& u = topo_.units[size_t(p.unit)];
    // A slot takes precedence over a box, so for a box preset p.slot must be negative.
    if (p.slot >= 0) {
        if (p.slot >= int(u.slots.size()))
            return nullptr;
        SimSlot& s = u.slots[size_t(p.slot)];
        // Intercom numbers lie in groups of nine per channel: two channels make 18 entries in a
        // module, eight make 72 in a box.
        if (p.intercom)
            return p.index < 18 ? &s.intcmRtno[size_t(p.index)] : nullptr;
        return p.index < int(s.rtno.size()) ? &s.rtno[size_t(p.index)] : nullptr;
    }
    if (p.box < 0 || p.box >= int(u.boxes.size()))
        return nullptr;
    SimBox& b = u.boxes[size_t(p.box)];
    if (p.intercom)
        return p.index < 72 ? &b.intcmRtno[size_t(p.index)] : nullptr;
    return p.index < 8 ? &b.rtno[size_t(p.index)] : nullptr;
}

// Collects the fields of all sources, in every unit, that hold the number. GPI contacts and audio
// or intercom channels are searched apart, so the same number in both is no conflict. Outputs are
// left out because several of them may use one source's number.
std::vector<int*> DeviceCore::sourcesHolding(int number, bool gpi)
{
    std::vector<int*> r;
    auto take = [&](int& v) {
        if (v == number)
            r.push_back(&v);
    };
    for (auto& u : topo_.units) {
        for (auto& s : u.slots) {
            const uint8_t cls = moduleClass(s.type);
            if (gpi) {
                // Contacts set as outputs are skipped, as they receive a number instead of giving
                // one.
                if (cls == 5)
                    for (size_t c = 0; c < s.rtno.size(); ++c)
                        if (c < s.gpiOutput.size() && !s.gpiOutput[c])
                            take(s.rtno[c]);
                continue;
            }
            if (cls == 1 || cls == 3) {
                // Inputs come first in rtno; the entries after them are outputs.
                const size_t inputs = size_t(moduleInputCount(s.type, s.channels));
                for (size_t c = 0; c < inputs && c < s.rtno.size(); ++c)
                    take(s.rtno[c]);
            } else if (cls == 4) {
                // Entries 0 and 9 are the numbers of the two intercom inputs. The eight entries
                // after each belong to its cross-points and only listen to a number.
                take(s.intcmRtno[0]);
                take(s.intcmRtno[9]);
            }
        }
        for (auto& b : u.boxes) {
            if (gpi) {
                // Entries 3 to 5 are contacts 1 to 3, the inputs in presetGpiNo(); contact 0 in
                // entry 2 is an output.
                if (b.type == box::Commentary && b.revision != 0)
                    for (int c = 3; c < 6; ++c)
                        take(b.rtno[size_t(c)]);
                continue;
            }
            for (int c = 0; c < 8; ++c)
                if (isBoxInput(b, c))
                    take(b.rtno[size_t(c)]);
            // As in modules, the input's own number is the first of each group of nine.
            for (int i = 0; i < b.intercomChannels() && i < 8; ++i)
                take(b.intcmRtno[size_t(9 * i)]);
        }
    }
    return r;
}

// Writes one preset into the topology. Outputs and cross-points take their number without further
// checks; inputs must keep each number with a single source.
void DeviceCore::applyPreset(const Preset& p)
{
    int* field = presetField(p);
    if (!field)
        return;
    // Zero means no number, and 255 is only a marker among GPI numbers, so neither can be in use
    // elsewhere.
    const bool realNumber = p.number != 0 && !(p.gpi && p.number == 255);
    if (p.input && realNumber) {
        // One source per number: a forced preset takes the number over, an unforced one yields.
        std::vector<int*> holders = sourcesHolding(p.number, p.gpi);
        // The target itself is no rival: writing the number it already has must neither be refused
        // nor cleared.
        holders.erase(std::remove(holders.begin(), holders.end(), field), holders.end());
        // If input A holds 5 and an unforced preset gives 5 to B, B keeps its old number. With
        // force, A becomes 0 and B becomes 5.
        if (!holders.empty() && !p.force)
            return;
        for (int* h : holders)
            *h = 0;
    }
    *field = p.number;
}

// Presets are applied in the order they came, so each sees the result of those before it: two
// forced presets giving 5 first to A and then to B leave it with B. The count goes up even if
// nothing was waiting.
Bytes DeviceCore::executeRoutings(const Bytes& rq)
{
    if (rq[0] != 0)
        return errorFrame(kErrUnknownCommand);
    for (const auto& p : presets_)
        applyPreset(p);
    presets_.clear();
    ++executeCount_;
    return ackFrame();
}

// Checks everything now and only queues the number; executeRoutings() writes it. A refused request
// leaves the queue alone.
Bytes DeviceCore::presetGpiNo(const Bytes& rq)
{
    if (rq[0] != 6)
        return errorFrame(kErrUnknownCommand);
    Preset p;
    p.gpi = true;
    p.unit = unitIndex(rq[2]);
    p.force = rq[5] & 1;
    // Bit 0 of rq[5] is the force flag and the bits above select the box, with 31 meaning a GPI
    // module: 0x3F is a forced preset for a module.
    const int boxSel = rq[5] >> 1;
    const int contact = rq[4];
    const uint8_t w = rq[6];
    // Numbers are sent one lower than they are stored: 0 to 127 become 1 to 128. 0xFF clears the
    // number, and 128 to 253 are refused.
    if (w == 0xFF)
        p.number = 0;
    else if (w < 128)
        p.number = w + 1;
    else if (w == 254)
        p.number = 255; // the faulty-output marker written back
    else
        return errorFrame(kErrParameter);
    if (p.unit < 0)
        return errorFrame(kErrParameter);
    SimUnit& u = topo_.units[size_t(p.unit)];
    if (boxSel == 31) {
        // The order matters: the slot must be known to exist before its type and channel count are
        // read.
        if (rq[3] >= u.slots.size() || u.slots[rq[3]].type != mod::Gpi || contact >= u.slots[rq[3]].channels)
            return errorFrame(kErrParameter);
        p.slot = rq[3];
        p.index = contact;
        // The direction is fixed at this moment; changing the contact with gpiParam() before the
        // execute command does not alter a waiting preset.
        p.input = !u.slots[rq[3]].gpiOutput[size_t(contact)];
    } else {
        // The request names a box by its id and slot, while the preset keeps its index in u.boxes,
        // which presetField() expects.
        for (size_t i = 0; i < u.boxes.size(); ++i)
            if (u.boxes[i].id == boxSel && u.boxes[i].slot == rq[3])
                p.box = int(i);
        if (p.box < 0 || contact > 3 || u.boxes[size_t(p.box)].type != box::Commentary ||
            u.boxes[size_t(p.box)].revision == 0)
            return errorFrame(kErrParameter);
        // The four contacts use entries 2 to 5, after the two audio numbers; contact 0 is the
        // output.
        p.index = 2 + contact;
        p.input = contact >= 1;
    }
    // The marker can only stand at an output; an input has to give a real number or none.
    if (p.number == 255 && p.input)
        return errorFrame(kErrParameter);
    presets_.push_back(p);
    return ackFrame();
}

// The length tells two commands apart: 6 bytes set a group at once, 8 bytes queue a routing number
// for executeRoutings(). In both, a slot byte below the number of module slots means a module, and
// a higher one is a virtual slot that resolveVirtual() turns into a box channel.
Bytes DeviceCore::presetLrnOrGroup(const Bytes& rq)
{
    if (rq[0] != 8 && rq[0] != 6)
        return errorFrame(kErrUnknownCommand);
    const int ui = unitIndex(rq[2]);
    if (ui < 0)
        return errorFrame(kErrParameter);
    SimUnit& u = topo_.units[size_t(ui)];
    const int slotByte = rq[3];
    const int ch = rq[4];
    const uint8_t opt = rq[5];

    if (rq[0] == 6) {
        // Group number of an input; the unit stores it at once.
        const uint8_t g = rq[6];
        // Groups run from 0 to 12, where 0 is the value delAllRoutings() leaves behind.
        if (g > 12)
            return errorFrame(kErrParameter);
        if (slotByte < int(u.slots.size())) {
            SimSlot& s = u.slots[size_t(slotByte)];
            // Only inputs carry a group, so modules without inputs and channels past the inputs
            // are refused, as are MADI channels missing at 96 kHz.
            const int inputs = moduleInputCount(s.type, s.channels);
            if (inputs == 0 || ch >= inputs || ch >= int(s.groups.size()) ||
                (s.type == mod::Madi && madiChannelMissing(topo_.system, ch)))
                return errorFrame(kErrParameter);
            s.groups[size_t(ch)] = g;
            return ackFrame();
        }
        Target t;
        // A virtual slot may resolve without a box behind it; a negative t.box must not be used as
        // an index.
        if (!resolveVirtual(rq[2], slotByte, ch, &t) || t.box < 0)
            return errorFrame(kErrParameter);
        SimBox& b = u.boxes[size_t(t.box)];
        if (!(t.boxChannel >= 2 || isBoxInput(b, t.boxChannel)))
            return errorFrame(kErrParameter);
        b.grp[size_t(t.boxChannel)] = g;
        return ackFrame();
    }

    Preset p;
    p.unit = ui;
    p.force = opt & 1;
    // k picks the entry within an intercom channel: 0 is the input's own number, 1 to 8 are its
    // cross-points. Audio channels have no such entries and accept only 0.
    const int k = (opt >> 1) & 0x0F;
    const unsigned w = (unsigned(rq[6]) << 8) | rq[7];
    // Sent one lower than stored, as with GPI but in 16 bits: 0x0004 becomes 5, 0x00FF becomes
    // 256, and 0xFFFF clears the number.
    if (w == 0xFFFF)
        p.number = 0;
    else if (w <= 255)
        p.number = int(w) + 1;
    else
        return errorFrame(kErrParameter);
    if (k > 8)
        return errorFrame(kErrParameter);
    if (slotByte < int(u.slots.size())) {
        const SimSlot& s = u.slots[size_t(slotByte)];
        const uint8_t cls = moduleClass(s.type);
        p.slot = slotByte;
        if (cls == 4) {
            if (ch > 1)
                return errorFrame(kErrParameter);
            p.intercom = true;
            // Channel 1 with k 3 gives entry 12, and with k 0 entry 9, one of the two that
            // sourcesHolding() searches.
            p.index = 9 * ch + k;
            p.input = k == 0;
        } else if (cls >= 1 && cls <= 3) {
            if (k != 0 || ch >= s.channels || (s.type == mod::Madi && madiChannelMissing(topo_.system, ch)))
                return errorFrame(kErrParameter);
            p.index = ch;
            // Channels past the inputs are outputs, so applyPreset() lets them share a number.
            p.input = ch < moduleInputCount(s.type, s.channels);
        } else {
            return errorFrame(kErrParameter);
        }
    } else {
        Target t;
        if (!resolveVirtual(rq[2], slotByte, ch, &t) || t.box < 0)
            return errorFrame(kErrParameter);
        const SimBox& b = u.boxes[size_t(t.box)];
        p.box = t.box;
        if (vmaps_[size_t(ui)].intercom[size_t(t.vslot)]) {
            p.intercom = true;
            // Intercom channels of a box start at box channel 2, so channel 3 with k 2 gives 9 + 2
            // = 11.
            p.index = 9 * (t.boxChannel - 2) + k;
            p.input = k == 0;
        } else {
            // The audio numbers of a box have eight entries, which bounds the channel.
            if (k != 0 || t.boxChannel >= 8)
                return errorFrame(kErrParameter);
            p.index = t.boxChannel;
            p.input = isBoxInput(b, t.boxChannel);
        }
    }
    presets_.push_back(p);
    return ackFrame();
}

Bytes DeviceCore::set1stRtNo(const Bytes& rq)
{
    if (rq[0] != 3)
        return errorFrame(kErrUnknownCommand);
    firstRtNo_ = rq[2];
    // The unit bitmap comes low byte first here, unlike the one in wrKeyLock().
    firstRtNoUnits_ = uint16_t(rq[3] | (rq[4] << 8));
    return ackFrame();
}

// rq[2] selects the threshold: 0 sets the fader value from rq[4] alone, 1 sets the monitor value
// from rq[3] and rq[4], high byte first. The value goes to every CommIf module in all units.
Bytes DeviceCore::setThreshold(const Bytes& rq)
{
    if (rq[0] != 3 || rq[2] > 1)
        return errorFrame(rq[0] != 3 ? kErrUnknownCommand : kErrParameter);
    for (auto& u : topo_.units)
        for (auto& s : u.slots)
            if (s.type == mod::CommIf) {
                if (rq[2] == 0)
                    s.faderThreshold = rq[4];
                else
                    s.monitorThreshold = uint16_t((rq[3] << 8) | rq[4]);
            }
    return ackFrame();
}

// One value byte carries three kinds of request: 0 and 4 to 8 are formats for the upper half of
// u.serial, 255 clears bit 0 in every unit, and 10 plus a unit id sets bit 0 in that unit alone.
Bytes DeviceCore::setSerialFormat(const Bytes& rq)
{
    if (rq[0] != 1 && rq[0] != 3)
        return errorFrame(kErrUnknownCommand);
    const uint8_t v = rq[2];
    // The short form has no bitmap; zero then stands for all units, just as an empty bitmap in the
    // long form does.
    const unsigned bitmap = rq[0] == 3 ? unsigned(rq[3] | (rq[4] << 8)) : 0;
    if (v == 0 || (v >= 4 && v <= 8)) {
        for (auto& u : topo_.units)
            if (bitmap == 0 || (bitmap & (1u << u.id)))
                u.serial = uint8_t((v << 4) | (u.serial & 0x01));
        return ackFrame();
    }
    if (v == 255) {
        for (auto& u : topo_.units)
            u.serial &= 0xFE;
        return ackFrame();
    }
    // The value 12 means unit id 2, which must exist. Clearing the bit in the others keeps it set
    // in one unit at most.
    if (v >= 10 && v < 10 + kMaxUnits && unitIndex(v - 10) >= 0) {
        for (auto& u : topo_.units)
            u.serial = uint8_t((u.serial & 0xFE) | (u.id == v - 10 ? 1 : 0));
        return ackFrame();
    }
    return errorFrame(kErrParameter);
}

Bytes DeviceCore::wrE2Mask(const Bytes& rq)
{
    if (rq[0] != 2)
        return errorFrame(kErrUnknownCommand);
    const int ui = unitIndex(rq[2]);
    if (ui < 0)
        return errorFrame(kErrParameter);
    topo_.units[size_t(ui)].e2mask = rq[3];
    return ackFrame();
}

// Bit 0 of rq[2] resets the head amps and sampling rate converter switches, bit 4 the cross-point
// gains; with neither set nothing changes. Routing numbers and groups are not touched.
Bytes DeviceCore::initAllChParams(const Bytes& rq)
{
    if (rq[0] != 1)
        return errorFrame(kErrUnknownCommand);
    const bool headAmps = rq[2] & 0x01;
    const bool crossPoints = rq[2] & 0x10;
    for (auto& u : topo_.units) {
        for (auto& s : u.slots) {
            if (headAmps) {
                for (auto& m : s.mic)
                    m = SimHeadAmp{};
                if (s.type == mod::Aes3In || s.type == mod::Aes3Bid)
                    s.src = 0;
                if (s.type == mod::Madi)
                    s.madiSrc = false;
            }
            if (crossPoints && isIntercomModule(s.type))
                for (int i = 0; i < 18; ++i)
                    s.intcmGain[size_t(i)] = i % 9 == 0 ? 12 : 48;
        }
        for (auto& b : u.boxes) {
            // Depends on the numeric order of the box types: types below Audio44 keep their head
            // amp settings.
            if (headAmps && b.type >= box::Audio44)
                for (int i = 0; i < b.inputChannels() && i < 8; ++i)
                    b.mic[size_t(i)] = SimHeadAmp{};
            // Boxes store eight cross-point gains per intercom channel and no input gain between
            // them, so all get 48: two channels fill 16 entries, and 64 is the limit.
            if (crossPoints)
                std::fill(b.intcmGain.begin(), b.intcmGain.begin() + std::min(8 * b.intercomChannels(), 64), 48);
        }
    }
    return ackFrame();
}

Bytes DeviceCore::errorControl(const Bytes& rq)
{
    // An empty request is acknowledged without any change.
    if (rq[0] == 0)
        return ackFrame();
    if (rq[0] != 2)
        return errorFrame(kErrUnknownCommand);
    if (unitIndex(rq[2]) < 0)
        return errorFrame(kErrParameter);
    // The operator dealt with the module or box: drop what the unit still holds about it.
    auto& q = topo_.system.pendingErrors;
    const uint8_t unit = rq[2];
    const uint8_t where = rq[3];
    q.erase(std::remove_if(q.begin(), q.end(),
                           [&](const SimError& e) {
                               if (e.details.empty() || e.details[0] != unit)
                                   return false;
                               // Places below 20 are module slots and match errors of code 21;
                               // from 20 on they are boxes and match code 32, so 23 means box 3.
                               // The size checks keep errors with fewer details in the list.
                               if (where < 20)
                                   return e.code == 21 && e.details.size() > 1 && e.details[1] == where;
                               return e.code == 32 && e.details.size() > 2 && e.details[2] == where - 20;
                           }),
            q.end());
    return ackFrame();
}

Bytes DeviceCore::setMonChannel(const Bytes& rq)
{
    if (rq[0] != 4)
        return errorFrame(kErrUnknownCommand);
    int ui = -1;
    // A module without channels still accepts channel 0, because the limit is at least 1.
    // resolveModule() must succeed first, as ui is used as an index right after it.
    if (!resolveModule(rq[2], rq[3], &ui) || rq[4] >= std::max<int>(topo_.units[size_t(ui)].slots[rq[3]].channels, 1))
        return errorFrame(kErrParameter);
    UnitRuntime& r = rt_[size_t(ui)];
    if (rq[5]) {
        r.meterSlot = rq[3];
        r.meterCh = rq[4];
    } else {
        // Switching off clears the unit's choice whichever slot and channel the request names.
        r.meterSlot = r.meterCh = kNoValue;
    }
    return ackFrame();
}

// Serves several commands that differ only in the switch they set. h stays null until a channel
// with a head amp is found, so every wrong address ends in the same parameter error.
Bytes DeviceCore::setHeadAmpSwitch(const Bytes& rq)
{
    if (rq[0] != 4)
        return errorFrame(kErrUnknownCommand);
    SimHeadAmp* h = nullptr;
    int ui = -1;
    // If a module is found, boxes are not tried: a module that is not MicIn leads to the parameter
    // error.
    if (resolveModule(rq[2], rq[3], &ui)) {
        SimSlot& s = topo_.units[size_t(ui)].slots[rq[3]];
        if (s.type == mod::MicIn && rq[4] < s.mic.size())
            h = &s.mic[rq[4]];
    } else {
        Target t;
        // Virtual slots for intercom have no switchable head amps and are refused.
        if (resolveVirtual(rq[2], rq[3], rq[4], &t) && t.box >= 0 &&
            !vmaps_[size_t(t.unit)].intercom[size_t(t.vslot)]) {
            SimBox& b = topo_.units[size_t(t.unit)].boxes[size_t(t.box)];
            if (isHeadAmpChannel(b, t.boxChannel))
                h = &b.mic[size_t(t.boxChannel)];
        }
    }
    if (!h)
        return errorFrame(kErrParameter);
    const bool on = rq[5] != 0;
    (rq[1] == 0x24 ? h->phantom : rq[1] == 0x25 ? h->limiter : h->pad) = on;
    return ackFrame();
}

// The meaning of rq[4] depends on the target: a channel for head amps, whose gain codes run from
// 101 to 156, or a gain index for intercom. Modules are looked up first, then virtual slots.
Bytes DeviceCore::changeGain(const Bytes& rq)
{
    if (rq[0] != 4)
        return errorFrame(kErrUnknownCommand);
    const uint8_t code = rq[5];
    int ui = -1;
    if (resolveModule(rq[2], rq[3], &ui)) {
        SimSlot& s = topo_.units[size_t(ui)].slots[rq[3]];
        if (s.type == mod::MicIn && rq[4] < s.mic.size() && code >= 101 && code <= 156) {
            s.mic[rq[4]].gain = code;
            return ackFrame();
        }
        // Intercom modules: the channel byte is the gain index (9p = input gain, 9p + k = cross-point k).
        if (isIntercomModule(s.type) && rq[4] < 18 && code <= (rq[4] % 9 == 0 ? 24 : 60)) {
            s.intcmGain[rq[4]] = code;
            return ackFrame();
        }
        return errorFrame(kErrParameter);
    }
    Target t;
    // Resolves the slot without a channel, because rq[4] can only be read once it is known whether
    // the slot is an intercom one.
    if (!resolveVirtual(rq[2], rq[3], -1, &t))
        return errorFrame(kErrParameter);
    const UnitVirtualMap& vm = vmaps_[size_t(t.unit)];
    SimUnit& u = topo_.units[size_t(t.unit)];
    if (vm.intercom[size_t(t.vslot)]) {
        const int j = rq[4] / 9;
        const int k = rq[4] % 9;
        // j is the channel in the virtual slot and must be checked before indexing, since rq[4]
        // can go up to 255.
        const VirtualChannel c = j < 2 ? vm.channels[size_t(t.vslot)][size_t(j)] : VirtualChannel{};
        // k 0 would be the input gain, which a box does not take here; only its cross-points can
        // be set.
        if (c.box < 0 || k == 0 || code > 60 || c.channel < 2)
            return errorFrame(kErrParameter);
        // The box array has eight gains per channel while the request counts nine, so k moves down
        // by one: box channel 3 with k 2 is entry 8 + 1 = 9.
        u.boxes[size_t(c.box)].intcmGain[size_t(8 * (c.channel - 2) + k - 1)] = code;
        return ackFrame();
    }
    const VirtualChannel c = rq[4] < 8 ? vm.channels[size_t(t.vslot)][rq[4]] : VirtualChannel{};
    if (c.box < 0 || !isHeadAmpChannel(u.boxes[size_t(c.box)], c.channel) || code < 101 || code > 156)
        return errorFrame(kErrParameter);
    u.boxes[size_t(c.box)].mic[size_t(c.channel)].gain = code;
    return ackFrame();
}

// Each bit of s.src belongs to one pair of input channels, and the other pairs keep their setting.
Bytes DeviceCore::setSrc(const Bytes& rq)
{
    if (rq[0] != 4)
        return errorFrame(kErrUnknownCommand);
    int ui = -1;
    if (!resolveModule(rq[2], rq[3], &ui))
        return errorFrame(kErrParameter);
    SimSlot& s = topo_.units[size_t(ui)].slots[rq[3]];
    // In a bidirectional module only half of the channels are inputs, so 16 channels give 4 pairs
    // there but 8 in a pure input module. Other types have none and are refused.
    const int pairs = s.type == mod::Aes3In ? s.channels / 2 : s.type == mod::Aes3Bid ? s.channels / 4 : 0;
    if (rq[4] >= pairs || rq[4] >= 8)
        return errorFrame(kErrParameter);
    const uint8_t bit = uint8_t(1u << rq[4]);
    s.src = rq[5] ? (s.src | bit) : (s.src & ~bit);
    return ackFrame();
}

// rq[4] is a mask of the switches to change, and rq[5] the state they all get: mask 0x05 with 1
// turns on madiLegacy and madiOptical and leaves madiSrc alone. A mask without any of the three
// bits is refused.
Bytes DeviceCore::madiParam(const Bytes& rq)
{
    if (rq[0] != 4)
        return errorFrame(kErrUnknownCommand);
    int ui = -1;
    if (!resolveModule(rq[2], rq[3], &ui) || topo_.units[size_t(ui)].slots[rq[3]].type != mod::Madi ||
        (rq[4] & 0x07) == 0)
        return errorFrame(kErrParameter);
    SimSlot& s = topo_.units[size_t(ui)].slots[rq[3]];
    const bool on = rq[5] != 0;
    if (rq[4] & 0x01)
        s.madiLegacy = on;
    if (rq[4] & 0x02)
        s.madiSrc = on;
    if (rq[4] & 0x04)
        s.madiOptical = on;
    return ackFrame();
}

Bytes DeviceCore::gpiParam(const Bytes& rq)
{
    if (rq[0] != 6)
        return errorFrame(kErrUnknownCommand);
    const int ui = unitIndex(rq[2]);
    if (ui < 0)
        return errorFrame(kErrParameter);
    SimUnit& u = topo_.units[size_t(ui)];
    // With kNoValue as the box id the request is for a GPI module in slot rq[3]; otherwise rq[3]
    // and rq[4] together name a box.
    if (rq[4] == kNoValue) {
        if (rq[3] >= u.slots.size() || u.slots[rq[3]].type != mod::Gpi || rq[5] >= u.slots[rq[3]].channels)
            return errorFrame(kErrParameter);
        // The direction changes only if bit 0 of rq[6] is set; without it the request is
        // acknowledged and has no effect. It also decides whether sourcesHolding() counts the
        // contact as a source.
        if (rq[6] & 0x01)
            u.slots[rq[3]].gpiOutput[rq[5]] = rq[7] ? 1 : 0;
        return ackFrame();
    }
    // Box GPI settings are the box's own business; the unit only checks that the box is there.
    for (const auto& b : u.boxes)
        if (b.id == rq[4] && b.slot == rq[3])
            return ackFrame();
    return errorFrame(kErrParameter);
}

// rq[5] tells which values are valid: bit 0 takes the line power from rq[6], bit 1 the termination
// from rq[7]. Each is stored as one bit per channel, so the other channel keeps its setting.
Bytes DeviceCore::set2wParams(const Bytes& rq)
{
    if (rq[0] != 6)
        return errorFrame(kErrUnknownCommand);
    int ui = -1;
    if (!resolveModule(rq[2], rq[3], &ui))
        return errorFrame(kErrParameter);
    SimSlot& s = topo_.units[size_t(ui)].slots[rq[3]];
    if ((s.type != mod::IntcmSngl && s.type != mod::Intcm2W) || rq[4] >= 2 || (rq[5] & 3) == 0)
        return errorFrame(kErrParameter);
    const uint8_t bit = uint8_t(1u << rq[4]);
    if (rq[5] & 1)
        s.linePower = rq[6] ? (s.linePower | bit) : (s.linePower & ~bit);
    if (rq[5] & 2)
        s.termination = rq[7] ? (s.termination | bit) : (s.termination & ~bit);
    return ackFrame();
}

Bytes DeviceCore::wrUnitName(const Bytes& rq)
{
    // The length is one byte for the unit and 32 for the name.
    if (rq[0] != 33)
        return errorFrame(kErrUnknownCommand);
    const int ui = unitIndex(rq[2]);
    if (ui < 0)
        return errorFrame(kErrParameter);
    // Copies all 32 bytes as they are, including any zero bytes, so the name does not depend on
    // the request buffer afterwards.
    rt_[size_t(ui)].nameBytes = QByteArray(reinterpret_cast<const char*>(rq.data() + 3), 32);
    return ackFrame();
}

} // namespace sim
