// Answers to the read commands, laid out byte by byte as the units send them. Offsets in comments are
// positions in the answer frame (byte 0 = DBC, byte 1 = code); data index = frame offset - 2.

#include "sim/device_core.h"

#include <algorithm>

namespace sim {

namespace {

// Writes the high byte first. The caller must have sized d past at + 1. Nothing is range-checked:
// the value is cut to 16 bits, so -5 goes out as FF FB. Routing numbers therefore pass through
// wireNumber first, while rdOptTemp hands its readings over as they are.
void put16(Bytes& d, size_t at, int v)
{
    d[at] = uint8_t((v >> 8) & 0xFF);
    d[at + 1] = uint8_t(v & 0xFF);
}

// A routing number as the unit reports it (0 = none); anything the unit could not hold reads as 0.
int wireNumber(int n)
{
    return n < 0 || n > 0xFFFF ? 0 : n;
}

} // namespace

// Like the other handlers, this checks the parameter count in rq[0] before anything else and
// answers a wrong count with kErrUnknownCommand. Parameters start at rq[2]. This command takes
// none or one, and the optional one is not looked at.
Bytes DeviceCore::rdSystemStatus(const Bytes& rq)
{
    if (rq[0] > 1)
        return errorFrame(kErrUnknownCommand);
    // Byte 0 holds the flags, the bytes from 1 on hold one presence bit per unit ID, and those
    // from 7 on hold the key locks with the same bit numbering. Unit 10 sets bit 2 of d[2] and,
    // when locked, bit 2 of d[8].
    Bytes d(9, 0);
    // The 0x20 bit is worked out from the queue at each read, so it needs no separate upkeep when
    // rdErrorStatus takes entries out.
    d[0] = uint8_t(statusFlags_ | (topo_.system.pendingErrors.empty() ? 0 : 0x20));
    for (const auto& u : topo_.units) {
        d[1 + u.id / 8] |= uint8_t(1u << (u.id % 8));
        if (u.keyLock)
            d[7 + u.id / 8] |= uint8_t(1u << (u.id % 8));
    }
    return dataFrame(0x02, d);
}

// Takes the unit ID in rq[2]. An ID that unitIndex cannot find gives kErrParameter, and the sign
// test has to come before the cast to size_t.
Bytes DeviceCore::rdUnitConfiguration(const Bytes& rq)
{
    if (rq[0] != 1 && rq[0] != 2)
        return errorFrame(kErrUnknownCommand);
    const int ui = unitIndex(rq[2]);
    if (ui < 0)
        return errorFrame(kErrParameter);
    const SimUnit& u = topo_.units[size_t(ui)];
    // The oldest layout (no derivative) answers the one-byte request, and is all that units up to 2.22
    // (and 2.26) know whatever they are asked.
    const int fw = u.firmware.number();
    // Both conditions matter: a two-byte request to firmware 2.22 still gets the old layout, and a
    // one-byte request to newer firmware gets it too. The choice affects only how bytes 26 and 27
    // are filled.
    const bool variant0 = rq[0] == 1 || fw <= 222 || fw == 226;
    Bytes d(32, 0);
    d[1] = uint8_t(u.slotCount());
    // Bytes 0, 2, 30 and 31 stay zero unless the unit has mrx data and exactly 11 slots. Byte 30
    // packs two numbers into nibbles: middle 2 and minor 5 give 0x25.
    if (u.mrx && u.slotCount() == 11) {
        d[0] = u.mrx->major;
        d[2] = 1;
        d[30] = uint8_t((u.mrx->middle << 4) | (u.mrx->minor & 0x0F));
        d[31] = u.mrx->derivative;
    }
    // Each slot takes a type and channel pair from byte 3 on, so eleven slots end at byte 24,
    // right before the firmware bytes.
    for (size_t s = 0; s < u.slots.size() && s < size_t(kMaxSlots); ++s) {
        d[3 + 2 * s] = u.slots[s].type;
        d[4 + 2 * s] = u.slots[s].channels;
    }
    d[25] = u.firmware.major;
    if (variant0) {
        d[26] = u.firmware.middle;
        d[27] = u.firmware.minor;
    } else {
        d[26] = uint8_t((u.firmware.middle << 4) | (u.firmware.minor & 0x0F));
        d[27] = u.firmware.derivative;
    }
    return dataFrame(0x03, d);
}

// rq[3] selects a block: 0 is the summary of the real slots plus the meter, 1 and 2 cover sixteen
// virtual slots each, and 3 onwards address MADI slot block - 3. In all of them data byte 0 stays
// zero and the codes are packed four channels to a byte, lowest channel in the lowest bits.
Bytes DeviceCore::rdAudioPeak(const Bytes& rq)
{
    if (rq[0] != 2)
        return errorFrame(kErrUnknownCommand);
    const int ui = unitIndex(rq[2]);
    if (ui < 0)
        return errorFrame(kErrParameter);
    const SimUnit& u = topo_.units[size_t(ui)];
    const int block = rq[3];
    if (block == 0) {
        Bytes d(26, 0);
        for (size_t s = 0; s < u.slots.size(); ++s) {
            const SimSlot& m = u.slots[s];
            // A slot has only two bytes here, enough for eight channels, so MADI modules are left
            // out and read through their own block. Skipped slots keep their two zero bytes, which
            // holds the positions of the later ones.
            if (m.type == mod::Madi || m.type == mod::Gpi || moduleClass(m.type) == 0)
                continue;
            // Slot 3, channel 5 lands in d[1 + 6 + 1] = d[8], shifted by 2. The packing relies on
            // moduleCode staying within 0..3, as a larger code would spill into the next channel.
            for (int c = 0; c < m.channels && c < 8; ++c)
                d[1 + 2 * s + size_t(c / 4)] |= uint8_t(moduleCode(ui, int(s), c) << ((c % 4) * 2));
        }
        const UnitRuntime& r = rt_[size_t(ui)];
        // kNoValue in meterSlot means that no meter point is selected. Firmware from 3.22 on
        // reports that as kNoValue in all three bytes; older firmware reports slot 0, channel 8,
        // value 0, where channel 8 lies outside the 0..7 range of the slots above.
        const bool none = r.meterSlot == kNoValue;
        const bool newer = u.firmware.number() >= 322;
        d[23] = none ? (newer ? kNoValue : 0) : r.meterSlot;
        d[24] = none ? (newer ? kNoValue : 8) : r.meterCh;
        d[25] = none ? (newer ? kNoValue : 0) : meterValue(ui);
        return dataFrame(0x04, d);
    }
    // One unused byte plus 32 bytes of codes, which fits either 16 virtual slots of 8 channels or
    // one MADI module of 128.
    Bytes d(33, 0);
    if (block == 1 || block == 2) {
        // In block 2, v = 3 stands for virtual slot 19, and its channel 5 goes to d[8], shifted by
        // 2.
        for (int v = 0; v < 16; ++v)
            for (int i = 0; i < 8; ++i)
                d[1 + 2 * size_t(v) + size_t(i / 4)] |=
                    uint8_t(virtualCode(ui, (block - 1) * 16 + v, i) << ((i % 4) * 2));
        return dataFrame(0x04, d);
    }
    // Block 5 asks for slot 2. The slot must exist and hold a MADI module, since other types are
    // already in block 0.
    const int slot = block - 3;
    if (slot < 0 || slot >= int(u.slots.size()) || u.slots[size_t(slot)].type != mod::Madi)
        return errorFrame(kErrParameter);
    for (int c = 0; c < u.slots[size_t(slot)].channels && c < 128; ++c)
        d[1 + size_t(c / 4)] |= uint8_t(moduleCode(ui, slot, c) << ((c % 4) * 2));
    return dataFrame(0x04, d);
}

// Reading has a side effect: each call removes the oldest error from the queue. With three
// pending, successive reads start with 3, 2 and 1, then answer 0, 0. The count includes the error
// being returned.
Bytes DeviceCore::rdErrorStatus(const Bytes& rq)
{
    if (rq[0] != 0)
        return errorFrame(kErrUnknownCommand);
    auto& q = topo_.system.pendingErrors;
    if (q.empty())
        return dataFrame(0x05, {0, 0});
    // The count is capped at 255 to fit its byte. Code and details must be copied before the
    // erase, which destroys the front entry.
    Bytes d{uint8_t(std::min<size_t>(q.size(), 255)), q.front().code};
    d.insert(d.end(), q.front().details.begin(), q.front().details.end());
    q.erase(q.begin());
    return dataFrame(0x05, d);
}

Bytes DeviceCore::rdOptTemp(const Bytes& rq)
{
    if (rq[0] != 1)
        return errorFrame(kErrUnknownCommand);
    const int ui = unitIndex(rq[2]);
    if (ui < 0)
        return errorFrame(kErrParameter);
    const SimOptical& o = rt_[size_t(ui)].optical;
    // The six readings go out as 16-bit values at the odd indexes 1 to 11. Indexes 14 and 15 are
    // frame offsets 16 and 17, which is where the names of the two extra fields come from.
    Bytes d(16, 0);
    d[0] = rq[2];
    put16(d, 1, o.tempDown);
    put16(d, 3, o.txDown);
    put16(d, 5, o.rxDown);
    put16(d, 7, o.tempUp);
    put16(d, 9, o.txUp);
    put16(d, 11, o.rxUp);
    d[13] = o.neighbours;
    d[14] = o.extra16;
    d[15] = o.extra17;
    return dataFrame(0x07, d);
}

Bytes DeviceCore::rdMasterClk(const Bytes& rq)
{
    if (rq[0] != 1 && rq[0] != 2)
        return errorFrame(kErrUnknownCommand);
    const int ui = unitIndex(rq[2]);
    if (ui < 0)
        return errorFrame(kErrParameter);
    const auto& s = topo_.system;
    // The two-byte request asks for the wide layout (six bits of source), which units know from 3.24 on.
    const bool wide = rq[0] == 2 && topo_.units[size_t(ui)].firmware.number() >= 324;
    // With fs 1 and source 10 the wide layout gives 0x4A and the narrow one 0x0A, because only the
    // low three bits of the source fit there. Nothing in the answer tells which layout was used;
    // the reader has to know it from the request and the firmware.
    const uint8_t clk =
        wide ? uint8_t((s.fs << 6) | (s.clockSource & 0x3F)) : uint8_t((s.fs << 3) | (s.clockSource & 0x07));
    return dataFrame(0x09, {rq[2], clk});
}

Bytes DeviceCore::rdExtraStatus(const Bytes& rq)
{
    if (rq[0] != 0)
        return errorFrame(kErrUnknownCommand);
    return dataFrame(0x0B, {topo_.system.connectedUnit, 0, topo_.system.clockMaster});
}

Bytes DeviceCore::rdSerialSetting(const Bytes& rq)
{
    if (rq[0] != 1)
        return errorFrame(kErrUnknownCommand);
    const int ui = unitIndex(rq[2]);
    if (ui < 0)
        return errorFrame(kErrParameter);
    return dataFrame(0x0C, {rq[2], topo_.units[size_t(ui)].serial});
}

Bytes DeviceCore::rdGpiStatus(const Bytes& rq)
{
    if (rq[0] != 2)
        return errorFrame(kErrUnknownCommand);
    int ui = -1;
    // resolveModule must run first: it sets ui, and the slot lookup after || is only reached when
    // it succeeded.
    if (!resolveModule(rq[2], rq[3], &ui) || topo_.units[size_t(ui)].slots[rq[3]].type != mod::Gpi)
        return errorFrame(kErrParameter);
    const int n = topo_.units[size_t(ui)].slots[rq[3]].channels;
    // Contacts are packed eight to a byte, rounded up: ten contacts need two bytes after the two
    // header bytes, and contact 9 is bit 1 of d[3]. Byte 0 stays zero.
    Bytes d(2 + size_t((n + 7) / 8), 0);
    d[1] = rq[3];
    for (int c = 0; c < n; ++c)
        if (gpiState(ui, rq[3], c))
            d[2 + size_t(c / 8)] |= uint8_t(1u << (c % 8));
    return dataFrame(0x0D, d);
}

Bytes DeviceCore::rdFpgaVersions(const Bytes& rq)
{
    if (rq[0] != 1)
        return errorFrame(kErrUnknownCommand);
    const int ui = unitIndex(rq[2]);
    if (ui < 0)
        return errorFrame(kErrParameter);
    const SimUnit& u = topo_.units[size_t(ui)];
    Bytes d{uint8_t(u.slots.size()), u.fpgaVersion};
    for (const auto& s : u.slots)
        d.push_back(s.version);
    return dataFrame(0x0F, d);
}

// Parameters are unit, slot, first register and count. With three echoed bytes in front, the limit
// of 114 registers keeps the answer at 117 data bytes, the same ceiling routingModule applies.
Bytes DeviceCore::rdRegisters(const Bytes& rq)
{
    if (rq[0] != 4)
        return errorFrame(kErrUnknownCommand);
    const int ui = unitIndex(rq[2]);
    const int slot = rq[3];
    const int reg = rq[4];
    const int count = rq[5];
    if (ui < 0 || count == 0 || count > 114)
        return errorFrame(kErrParameter);
    const SimUnit& u = topo_.units[size_t(ui)];
    // The branches fill val from the requested register onwards, and it is then cut or zero-padded
    // to count. A block is recognised only by its first register: reading 80 yields 13 values,
    // while a read starting at 81 yields zeros.
    Bytes val;
    if (slot == 28 || slot == 29 || slot == 30) {
        // Internal devices of the unit: the auxiliary programs.
        if (slot == 29 && reg == 3)
            val = {u.auxPresent};
        else if (slot == 28 && reg == 0)
            val = {u.auxVersion};
        else if (slot == 30 && reg == 4)
            val = {u.powerVersion};
    } else if (slot < int(u.slots.size())) {
        const SimSlot& m = u.slots[size_t(slot)];
        // Register 112 answers for every existing slot, whatever its module type. These thresholds
        // go out low byte first, the opposite of put16.
        if (reg == 112) {
            for (uint16_t t : u.levelThresholds) {
                val.push_back(uint8_t(t & 0xFF));
                val.push_back(uint8_t(t >> 8));
            }
        } else if (m.type == mod::CommIf) {
            // Indexes this interface's boxes by position, with null for an empty position, so each
            // register case below must test the pointer. If two boxes claim one position, the
            // later in the list wins.
            std::array<const SimBox*, kBoxPositions> at{};
            for (const auto& b : u.boxes)
                if (b.slot == slot && b.position < kBoxPositions)
                    at[b.position] = &b;
            switch (reg) {
            case 80: {
                val.assign(13, 0);
                for (int p = 0; p < kBoxPositions; ++p) {
                    const SimBox* b = at[size_t(p)];
                    if (!b)
                        continue;
                    if (b->type == box::Commentary) {
                        // Positions 0 and 1 share a byte, as do 2 and 3, with the odd one in the
                        // high nibble. Position 3 puts its monitor switches in the top half of
                        // val[1] and its talk switches in the top half of val[3].
                        const int sh = (p % 2) * 4;
                        val[size_t(p / 2)] |= uint8_t((b->monitorSw & 0x0F) << sh);
                        val[size_t(2 + p / 2)] |= uint8_t((b->talkSw & 0x0F) << sh);
                        // The mask 0x11 keeps two flags four bits apart, so one byte serves four
                        // positions: position 3 uses bits 3 and 7. The two secondFlags bits are
                        // split the same way over val[12] and val[11].
                        val[4] |= uint8_t((b->cutFader & 0x11) << p);
                        val[12] |= uint8_t((b->secondFlags & 0x01) << p);
                        val[11] |= uint8_t((b->secondFlags & 0x10) << p);
                    } else {
                        // Other box types use all eight bits of the byte for their pair of
                        // positions, so there is no nibble shift.
                        val[size_t(p / 2)] |= b->monitorSw;
                        val[size_t(2 + p / 2)] |= b->talkSw;
                    }
                }
                break;
            }
            case 91: {
                uint8_t bits = 0;
                for (int p = 0; p < kBoxPositions; ++p)
                    if (at[size_t(p)] && at[size_t(p)]->type == box::Commentary && at[size_t(p)]->noFader)
                        bits |= uint8_t(1u << p);
                val = {bits};
                break;
            }
            case 92:
                val = {m.ifSetting};
                break;
            case 93:
                val.assign(2, 0);
                // Three bits of revision in a nibble per position: revision 3 at position 1 gives
                // 0x30 in the first byte.
                for (int p = 0; p < kBoxPositions; ++p)
                    if (at[size_t(p)])
                        val[size_t(p / 2)] |= uint8_t((at[size_t(p)]->revision & 7) << ((p % 2) * 4));
                break;
            case 128:
                val = {m.faderThreshold};
                break;
            case 129:
                for (int p = 0; p < kBoxPositions; ++p)
                    val.push_back(at[size_t(p)] ? at[size_t(p)]->chnum : 0);
                break;
            case 134:
                val = {uint8_t(m.monitorThreshold & 0xFF), uint8_t(m.monitorThreshold >> 8)};
                break;
            default:
                break;
            }
        }
    } else {
        return errorFrame(kErrParameter);
    }
    // Registers the simulator does not model read as zero, as unused registers of a unit do.
    val.resize(size_t(count), 0);
    // Unit, slot and register are echoed but the count is not; the reader gets it from the length
    // of the answer.
    Bytes d{rq[2], rq[3], rq[4]};
    d.insert(d.end(), val.begin(), val.end());
    return dataFrame(0x1B, d);
}

Bytes DeviceCore::rdE2Mask(const Bytes& rq)
{
    if (rq[0] != 1)
        return errorFrame(kErrUnknownCommand);
    const int ui = unitIndex(rq[2]);
    if (ui < 0)
        return errorFrame(kErrParameter);
    return dataFrame(0x1F, {topo_.units[size_t(ui)].e2mask});
}

// Real modules are tried first and virtual slots second, and both answer in the same 24-byte
// frame. A third parameter is accepted but not used.
Bytes DeviceCore::rdSlotStatus(const Bytes& rq)
{
    if (rq[0] != 3 && rq[0] != 2)
        return errorFrame(kErrUnknownCommand);
    int ui = -1;
    if (resolveModule(rq[2], rq[3], &ui))
        return slotStatusModule(ui, rq[3]);
    Target t;
    if (resolveVirtual(rq[2], rq[3], -1, &t))
        return slotStatusVirtual(t.unit, t.vslot);
    return errorFrame(kErrParameter);
}

Bytes DeviceCore::slotStatusModule(int ui, int slot)
{
    const SimUnit& u = topo_.units[size_t(ui)];
    const SimSlot& m = u.slots[size_t(slot)];
    Bytes d(24, 0); // frame bytes 2..25
    // Lets the code below use frame offsets directly. Valid offsets are 2 to 25; nothing checks
    // them.
    auto at = [&](int frameByte) -> uint8_t& { return d[size_t(frameByte - 2)]; };
    at(2) = u.id;
    at(3) = uint8_t(slot);
    at(4) = m.type;
    switch (m.type) {
    case mod::MicIn:
        // Each flag is shifted to the bit of its channel, which needs flag values of 0 or 1. Gains
        // follow as one byte per channel at offsets 9 to 16.
        for (int c = 0; c < int(m.mic.size()) && c < 8; ++c) {
            const SimHeadAmp& h = m.mic[size_t(c)];
            at(6) |= uint8_t(h.phantom << c);
            at(7) |= uint8_t(h.limiter << c);
            at(8) |= uint8_t(h.pad << c);
            at(9 + c) = h.gain;
        }
        break;
    case mod::Aes3In:
    case mod::Aes3Bid:
        at(5) = m.src;
        at(6) = m.aesErrors;
        at(7) = m.emphasis;
        break;
    case mod::IntcmSngl:
    case mod::Intcm2W:
        at(5) = m.twoWireType;
        at(6) = m.linePower;
        at(7) = m.termination;
        // Eighteen gains are two ports of nine entries. Starting at offset 8 they end exactly at
        // 25, the last byte of the frame; the four-wire module has no line settings and starts at
        // 5.
        for (int i = 0; i < 18; ++i)
            at(8 + i) = m.intcmGain[size_t(i)];
        break;
    case mod::Intcm4W:
        for (int i = 0; i < 18; ++i)
            at(5 + i) = m.intcmGain[size_t(i)];
        break;
    case mod::CommIf: {
        // Every position is marked empty before the boxes are entered, because a zero left there
        // would read as box ID 0.
        for (int p = 0; p < kBoxPositions; ++p)
            at(6 + p) = kNoValue;
        for (const auto& b : u.boxes)
            if (b.slot == slot && b.position < kBoxPositions) {
                at(5) = b.type;
                at(6 + b.position) = b.id;
            }
        for (int e = 0; e < kInterfaceVirtualSlots; ++e)
            at(10 + e) = vmaps_[size_t(ui)].entries[size_t(slot)][size_t(e)];
        break;
    }
    case mod::Madi:
        at(8) = uint8_t((m.madiLegacy ? 0x20 : 0) | (m.madiOptical ? 0x10 : 0) | (m.madiSrc ? 0x01 : 0));
        break;
    case mod::Gpi:
        // The limit of 152 contacts keeps the bits within 19 bytes, offsets 5 to 23.
        for (int c = 0; c < int(m.gpiOutput.size()) && c < 8 * 19; ++c)
            if (m.gpiOutput[size_t(c)])
                at(5 + c / 8) |= uint8_t(1u << (c % 8));
        break;
    default:
        break;
    }
    return dataFrame(0x23, d);
}

// Builds the status of a virtual slot from the boxes mapped to its eight channels. Virtual slots
// are numbered from 12 on the wire, hence the + 12. A negative c.box marks an unmapped channel,
// which stays zero; otherwise it is an index into u.boxes, so the map has to match the current box
// list.
Bytes DeviceCore::slotStatusVirtual(int ui, int vslot)
{
    const SimUnit& u = topo_.units[size_t(ui)];
    const UnitVirtualMap& vm = vmaps_[size_t(ui)];
    Bytes d(24, 0);
    auto at = [&](int frameByte) -> uint8_t& { return d[size_t(frameByte - 2)]; };
    at(2) = u.id;
    at(3) = uint8_t(vslot + 12);
    for (int vch = 0; vch < 8; ++vch) {
        const VirtualChannel& c = vm.channels[size_t(vslot)][size_t(vch)];
        if (c.box < 0)
            continue;
        const SimBox& b = u.boxes[size_t(c.box)];
        at(4) = b.type;
        if (vm.intercom[size_t(vslot)]) {
            // Two intercom channels per virtual slot, nine entries each; entry 0 of each group is unused.
            const int i = c.channel - 2;
            if (vch > 1 || i < 0 || i >= 8)
                continue;
            for (int k = 1; k <= 8; ++k)
                at(5 + 9 * vch + k) = b.intcmGain[size_t(8 * i + k - 1)];
            continue;
        }
        // Only channels with a head amplifier have entries in b.mic that belong here: the first
        // two on commentary and remote boxes, the input channels on other types. The test must
        // precede the b.mic lookup.
        const bool headAmp =
            (b.type == box::Commentary || b.type == box::Remote) ? c.channel < 2 : c.channel < b.inputChannels();
        if (!headAmp)
            continue;
        const SimHeadAmp& h = b.mic[size_t(c.channel)];
        at(6) |= uint8_t(h.phantom << vch);
        at(7) |= uint8_t(h.limiter << vch);
        at(8) |= uint8_t(h.pad << vch);
        at(9 + vch) = h.gain;
    }
    return dataFrame(0x23, d);
}

// The slot number is tried as a real module, then as a virtual slot, then as a box contact
// address. The sub parameter selects a part of a larger table; sub is -1 when it was not sent, so
// hasSub must be tested before sub is used as an index.
Bytes DeviceCore::rdRoutingNo(const Bytes& rq)
{
    if (rq[0] != 2 && rq[0] != 3)
        return errorFrame(kErrUnknownCommand);
    const bool hasSub = rq[0] == 3;
    const int sub = hasSub ? rq[4] : -1;
    int ui = -1;
    if (resolveModule(rq[2], rq[3], &ui))
        return routingModule(ui, rq[3], sub, hasSub);
    Target t;
    if (resolveVirtual(rq[2], rq[3], -1, &t))
        return routingVirtual(t.unit, t.vslot, sub, hasSub);
    // A commentary box's own GPI contacts: slot 100 + box ID.
    ui = unitIndex(rq[2]);
    // Slot 105 means the box with ID 5. Only commentary boxes with a nonzero revision answer, with
    // entries 2 to 5 of rtno. These are single bytes, so a number above 255 reads as 255, not as 0
    // as wireNumber would give.
    if (ui >= 0 && hasSub && rq[3] >= 100 && rq[3] < 100 + kMaxBoxesPerUnit) {
        for (const auto& b : topo_.units[size_t(ui)].boxes)
            if (b.id == rq[3] - 100 && b.type == box::Commentary && b.revision != 0) {
                Bytes d{rq[2], rq[3], rq[4]};
                for (int i = 2; i < 6; ++i)
                    d.push_back(uint8_t(std::clamp(b.rtno[size_t(i)], 0, 255)));
                return dataFrame(0x2D, d);
            }
    }
    return errorFrame(kErrParameter);
}

Bytes DeviceCore::routingModule(int ui, int slot, int sub, bool hasSub)
{
    const SimUnit& u = topo_.units[size_t(ui)];
    const SimSlot& m = u.slots[size_t(slot)];
    const uint8_t head[] = {u.id, uint8_t(slot)};
    // Classes 4 and 5 have their own layouts and class 0 has no routing. The rest leave the switch
    // and are handled below, MADI first.
    switch (moduleClass(m.type)) {
    case 4: {
        if (!hasSub || sub > 1)
            return errorFrame(kErrParameter);
        Bytes d(23, 0); // frame bytes 2..24
        d[0] = head[0];
        d[1] = head[1];
        d[2] = uint8_t(sub);
        // Each port owns nine consecutive numbers, so port 1 uses 9 to 17. The first goes to byte
        // 3 and the other eight to bytes 7 to 22, with the group between them at byte 6.
        put16(d, 3, wireNumber(m.intcmRtno[size_t(9 * sub)]));
        d[6] = m.groups.size() > size_t(sub) ? m.groups[size_t(sub)] : 0;
        for (int k = 1; k <= 8; ++k)
            put16(d, size_t(5 + 2 * k), wireNumber(m.intcmRtno[size_t(9 * sub + k)]));
        return dataFrame(0x2D, d);
    }
    case 5: {
        // Numbers come in pages of 21. With 40 channels, pages 0 and 1 exist and page 2 is
        // refused, since 42 is past the end. The max keeps page 0 readable on a module without
        // channels, as all zeros.
        if (!hasSub || 21 * sub >= std::max<int>(m.channels, 1))
            return errorFrame(kErrParameter);
        Bytes d(24, 0);
        d[0] = head[0];
        d[1] = head[1];
        d[2] = uint8_t(sub);
        for (int i = 0; i < 21 && 21 * sub + i < m.channels; ++i)
            d[3 + size_t(i)] = uint8_t(std::clamp(m.rtno[size_t(21 * sub + i)], 0, 255));
        return dataFrame(0x2D, d);
    }
    case 0:
        return errorFrame(kErrParameter);
    default:
        break;
    }
    if (m.type == mod::Madi) {
        if (!hasSub || sub > 15)
            return errorFrame(kErrParameter);
        // At 96 kHz the unit has no MADI channels 32..63 and 96..127.
        if (topo_.system.fs == 1 && (sub / 4) % 2 == 1)
            return errorFrame(kErrParameter);
        // Eight channels per request: three bytes each from byte 2, a 16-bit number and a zero,
        // then eight groups from byte 26. Sub 4 starts at channel 32. Channels past the module's
        // end stay zero, and groups are filled only for channels 0 to 63.
        Bytes d(34, 0);
        d[0] = head[0];
        d[1] = head[1];
        for (int i = 0; i < 8; ++i) {
            const int c = 8 * sub + i;
            if (c >= m.channels)
                break;
            put16(d, size_t(2 + 3 * i), wireNumber(m.rtno[size_t(c)]));
            if (sub < 8)
                d[26 + size_t(i)] = m.groups[size_t(c)];
        }
        return dataFrame(0x2D, d);
    }
    const int inputs = moduleInputCount(m.type, m.channels);
    // Every channel takes three bytes and every input one more for its group, so eight inputs give
    // 2 + 24 + 8 = 34. The whole module must fit in one answer: 28 inputs need 114 bytes and pass,
    // 29 need 118 and are refused.
    const size_t size = 2 + 3 * size_t(m.channels) + size_t(inputs);
    if (hasSub || size > 117)
        return errorFrame(kErrParameter);
    Bytes d(size, 0);
    d[0] = head[0];
    d[1] = head[1];
    for (int c = 0; c < m.channels; ++c)
        put16(d, size_t(2 + 3 * c), wireNumber(m.rtno[size_t(c)]));
    for (int i = 0; i < inputs; ++i)
        d[2 + 3 * size_t(m.channels) + size_t(i)] = m.groups[size_t(i)];
    return dataFrame(0x2D, d);
}

Bytes DeviceCore::routingVirtual(int ui, int vslot, int sub, bool hasSub)
{
    const SimUnit& u = topo_.units[size_t(ui)];
    const UnitVirtualMap& vm = vmaps_[size_t(ui)];
    if (hasSub) {
        // One intercom channel of a box, in the layout of an intercom port.
        if (!vm.intercom[size_t(vslot)] || sub > 7)
            return errorFrame(kErrParameter);
        const VirtualChannel& c = vm.channels[size_t(vslot)][size_t(sub)];
        if (c.box < 0)
            return errorFrame(kErrParameter);
        const SimBox& b = u.boxes[size_t(c.box)];
        // Counting from channel 2 relies on an intercom virtual slot mapping only intercom
        // channels here. Numbers are stored nine per channel, unlike the eight gains per channel
        // in slotStatusVirtual.
        const int i = c.channel - 2;
        Bytes d(23, 0);
        d[0] = u.id;
        d[1] = uint8_t(vslot + 12);
        d[2] = uint8_t(sub);
        put16(d, 3, wireNumber(b.intcmRtno[size_t(9 * i)]));
        d[6] = b.grp[size_t(c.channel)];
        for (int k = 1; k <= 8; ++k)
            put16(d, size_t(5 + 2 * k), wireNumber(b.intcmRtno[size_t(9 * i + k)]));
        return dataFrame(0x2D, d);
    }
    // Same layout as eight input channels of a real module: numbers from byte 2 in steps of three,
    // groups from byte 26.
    Bytes d(34, 0);
    d[0] = u.id;
    d[1] = uint8_t(vslot + 12);
    for (int vch = 0; vch < 8; ++vch) {
        const VirtualChannel& c = vm.channels[size_t(vslot)][size_t(vch)];
        if (c.box < 0)
            continue;
        const SimBox& b = u.boxes[size_t(c.box)];
        // An intercom channel reports the first of its nine numbers, so box channel 3 reads
        // intcmRtno[9]. Other channels below 8 use rtno directly, and higher ones report 0 instead
        // of reading past it.
        const int n = c.channel >= 2 && vm.intercom[size_t(vslot)] ? b.intcmRtno[size_t(9 * (c.channel - 2))]
                      : c.channel < 8                              ? b.rtno[size_t(c.channel)]
                                                                   : 0;
        put16(d, size_t(2 + 3 * vch), wireNumber(n));
        d[26 + size_t(vch)] = b.grp[size_t(c.channel)];
    }
    return dataFrame(0x2D, d);
}

Bytes DeviceCore::rdUnitName(const Bytes& rq)
{
    if (rq[0] != 1)
        return errorFrame(kErrUnknownCommand);
    const int ui = unitIndex(rq[2]);
    if (ui < 0)
        return errorFrame(kErrParameter);
    Bytes d{rq[2]};
    // The name comes from the runtime state and always fills 32 bytes: shorter names are padded
    // with zeros, longer ones are cut. A name of 32 bytes or more therefore has no terminating
    // zero.
    const QByteArray& n = rt_[size_t(ui)].nameBytes;
    for (int i = 0; i < 32; ++i)
        d.push_back(i < n.size() ? uint8_t(n[i]) : 0);
    return dataFrame(0x33, d);
}

} // namespace sim
