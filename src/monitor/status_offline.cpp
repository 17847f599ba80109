/*
 * Builds complete answer frames from the model, so a caller gets the same bytes a link exchange
 * would have left in its buffer. Both status functions and the routing dispatcher reject indexes
 * the model cannot satisfy, then let a FrameWriter place the data bytes and add the checksum last.
 * The routing read chooses its layout by slot number: a fitted module first, then the virtual
 * slots, then the commentary boxes. The buffer holds a usable frame only when the result is kOk,
 * because one refusal comes after writing has begun.
 */
#include "monitor/status_offline.h"

#include "link/responses_routing.h"
#include "model/module_views.h"
#include "model/vxb_unit.h"
#include "monitor/status_reader_types.h"

#include <algorithm>

namespace cvm {

using namespace status;

namespace {

constexpr uint8_t kSlotStatusCode = 0xA3;
constexpr uint8_t kRoutingCode = 0xAD;
// Slot status answers carry frame bytes 2..25: room for the longest layout (intercom, bytes 5..25).
constexpr size_t kSlotStatusDbc = 24;
constexpr size_t kIntercomPortDbc = 23; // bytes 2..24: listen input 8 ends at byte 24
constexpr size_t kBlockDbc = 34;        // bytes 2..35: eight numbers and eight group bytes
constexpr size_t kGpiBlockDbc = 24;     // bytes 2..25: 21 one-byte numbers from byte 5

// One answer frame under construction: the buffer is cleared, DBC and code set, and every write outside
// the frame's data bytes is dropped, so a layout can never reach past its DBC or the buffer.
class FrameWriter {
public:
    // A frame is DBC, code, data and checksum, so it takes dbc + 3 bytes. The clamp keeps the
    // checksum index dbc_ + 2 at or below kMaxResponseBytes - 1.
    FrameWriter(ResponseBuffer& out, uint8_t code, size_t dbc) : b_(out), dbc_(std::min(dbc, kMaxResponseBytes - 3))
    {
        // Layouts rely on this clearing: a byte they skip goes out as 0, and orBit needs a zero
        // byte to start from.
        b_.fill(0);
        b_[0] = static_cast<uint8_t>(dbc_);
        b_[1] = code;
    }
    void set(size_t i, uint8_t v)
    {
        // Bytes 0 and 1 belong to the constructor and byte dbc_ + 2 to seal(). With a DBC of 24
        // the indexes accepted are 2..25.
        if (i >= 2 && i < dbc_ + 2)
            b_[i] = v;
    }
    void orBit(size_t i, int bit, bool on)
    {
        // Bits from several calls gather in one byte. A false `on` leaves the bit as it is and
        // does not clear it.
        if (on && bit >= 0 && bit < 8 && i >= 2 && i < dbc_ + 2)
            b_[i] = static_cast<uint8_t>(b_[i] | (1u << bit));
    }
    void be16(size_t i, uint16_t v)
    {
        set(i, static_cast<uint8_t>(v >> 8));
        set(i + 1, static_cast<uint8_t>(v & 0xFF));
    }
    int seal()
    {
        // The checksum is taken from the bytes as they stand now, so this must be the last write;
        // a later set() would make it stale.
        b_[dbc_ + 2] = frameChecksum(b_.data(), dbc_);
        return kOk;
    }

private:
    ResponseBuffer& b_;
    size_t dbc_;
};

// Bounds-checked read: an index outside the container, negative ones included, yields a zero
// value. The index is signed so that the negative test comes before the cast to size_t.
template <class C> auto at(const C& c, long long i) -> typename C::value_type
{
    return i >= 0 && i < static_cast<long long>(std::size(c)) ? c[static_cast<size_t>(i)] : typename C::value_type{};
}

// A routing number as 16 bits. A value the field cannot carry goes out as 0xFFFF rather than 0, so that
// the routing list still reports it as invalid instead of silently dropping the channel's number.
uint16_t wire16(int32_t n)
{
    // For example 300 goes out unchanged, while -1 and 70000 both become 0xFFFF.
    return n >= 0 && n <= 0xFFFF ? static_cast<uint16_t>(n) : 0xFFFF;
}

uint8_t wire8(int32_t n)
{
    // Saturates instead of marking a bad value as wire16 does: 300 becomes 255 and -1 becomes 0.
    return static_cast<uint8_t>(std::clamp(n, 0, 255));
}

} // namespace

int cmdRdSlotStatusOFL(const VxbUnit& unit, int slot, ResponseBuffer& out)
{
    if (slot < 0 || slot >= static_cast<int>(unit.module.size()))
        return kNotInModel;
    FrameWriter w(out, kSlotStatusCode, kSlotStatusDbc);
    w.set(2, unit.id);
    w.set(3, static_cast<uint8_t>(slot));
    const Module* m = unit.VxbMod(slot);
    // The type byte stays at the cleared 0 here, which is how an empty slot is reported.
    if (!m)
        return w.seal();
    w.set(4, m->type);
    switch (m->type) {
    case mod::MicIn: {
        // Off-line the answer is the pending state: the read that follows makes it current.
        const MicInView mic(*m);
        w.set(6, mic.phantom().pendingBits());
        w.set(7, mic.limiter().pendingBits());
        w.set(8, mic.pad().pendingBits());
        // At most eight gains, bytes 9..16, whatever channel count the module reports.
        for (int c = 0; c < m->chnum && c < 8; ++c)
            w.set(9 + static_cast<size_t>(c), at(m->gain_bxi, c));
        break;
    }
    case mod::Aes3In:
    case mod::Aes3Bid:
        // Error and emphasis flags are what a unit measures: off-line there are none.
        w.set(5, Aes3View(*m).src().pendingBits());
        break;
    case mod::IntcmSngl:
    case mod::Intcm2W: {
        const IntercomView ic(*m);
        w.set(5, ic.pendingTwoWireType());
        w.set(6, ic.linePower().pendingBits());
        w.set(7, ic.termination().pendingBits());
    }
        // Eighteen gains from byte 8 end at byte 25, exactly the last data byte of this DBC. The
        // four-wire case has no switch bytes in front, so its gains take bytes 5..22.
        for (int i = 0; i < 18; ++i)
            w.set(8 + static_cast<size_t>(i), at(m->intcmGain, i));
        break;
    case mod::Intcm4W:
        for (int i = 0; i < 18; ++i)
            w.set(5 + static_cast<size_t>(i), at(m->intcmGain, i));
        break;
    case mod::CommIf:
        w.set(5, CommIfView(*m).boxType());
        // An entry the model lacks goes out as kNone; at() would give 0, which a reader could not
        // tell from a real 0.
        for (int p = 0; p < 4; ++p)
            w.set(6 + static_cast<size_t>(p), m->gain_bxi.size() > size_t(p) ? m->gain_bxi[size_t(p)] : kNone);
        for (int v = 0; v < 9; ++v)
            w.set(10 + static_cast<size_t>(v),
                  m->grp_exslt_dir.size() > size_t(v) ? m->grp_exslt_dir[size_t(v)] : kNone);
        break;
    case mod::Madi: {
        const MadiView madi(*m);
        // Three switches share byte 8: legacy and SRC on with optical off gives 0x21.
        w.set(8, static_cast<uint8_t>((madi.legacy().pendingOn() ? 0x20 : 0) | (madi.optical().pendingOn() ? 0x10 : 0) |
                                      (madi.src().pendingOn() ? 0x01 : 0)));
        break;
    }
    case mod::Gpi:
        // Channel c is bit c % 8 of byte 5 + c / 8, so channel 10 is bit 2 of byte 6.
        for (int c = 0; c < m->chnum; ++c)
            w.orBit(5 + static_cast<size_t>(c / 8), c % 8, at(m->grp_exslt_dirT, c) != 0);
        break;
    default:
        break;
    }
    return w.seal();
}

int cmdRdSlotStsBoxOFL(const VxbUnit& unit, const CcsBox& box, int intercomIdx, int channel, bool noUpdate,
                       ResponseBuffer& out)
{
    if (channel < 0 || channel >= CcsBox::kChannels || intercomIdx < 0)
        return kNotInModel;
    // Sixteen cross-point gains per group: a box holds at most four groups.
    if (intercomIdx > CcsBox::kIntercomGains / 16)
        return kNotInModel;
    FrameWriter w(out, kSlotStatusCode, kSlotStatusDbc);
    w.set(2, unit.id);
    const uint8_t v = box.vslt[static_cast<size_t>(channel)];
    // Virtual slots are numbered from 12 on the wire, so v = 3 goes out as 15. kNone is passed on
    // as it is, since adding 12 would wrap it round to an ordinary slot number.
    w.set(3, v == kNone ? kNone : static_cast<uint8_t>(v + 12));
    w.set(4, box.type);
    if (intercomIdx > 0) {
        const int first = 16 * (intercomIdx - 1);
        int k = 0;
        // The group's 16 stored gains spread over 18 positions, and k advances only where one is
        // written. For intercomIdx 2, `first` is 16: j = 1 puts entry 16 in byte 6, j = 10 puts
        // entry 24 in byte 15 and j = 17 puts entry 31 in byte 22.
        for (int j = 0; j < 18; ++j) {
            if (j == 0 || j == 9)
                continue; // the two unused entries of a group
            w.set(5 + static_cast<size_t>(j), box.intcmGain[static_cast<size_t>(first + k++)]);
        }
        return w.seal();
    }
    if (noUpdate)
        return w.seal();
    switch (box.type) {
    // With bcch not 0, phantom bits 0x05 become 0x50 and the gain of input 0 moves from byte 9 to
    // byte 13. The mask keeps bits above the fourth input out of the other box's nibble.
    case box::Audio44: {
        // The second audio 4-in/4-out box of an interface answers in the high nibble, gains 4 bytes on.
        const int shift = box.bcch != 0 ? 4 : 0;
        const int inputs = std::min(BoxChannels(box).inputs(), 4);
        const BoxMicView mic(box);
        w.set(6, static_cast<uint8_t>((mic.phantom().bits() & 0x0F) << shift));
        w.set(7, static_cast<uint8_t>((mic.limiter().bits() & 0x0F) << shift));
        w.set(8, static_cast<uint8_t>((mic.pad().bits() & 0x0F) << shift));
        for (int i = 0; i < inputs; ++i)
            w.set(9 + static_cast<size_t>(shift + i), box.gain[static_cast<size_t>(i)]);
        break;
    }
    case box::Audio8: {
        const int inputs = std::min(BoxChannels(box).inputs(), 8);
        const BoxMicView mic(box);
        w.set(6, mic.phantom().bits());
        w.set(7, mic.limiter().bits());
        w.set(8, mic.pad().bits());
        for (int i = 0; i < inputs; ++i)
            w.set(9 + static_cast<size_t>(i), box.gain[static_cast<size_t>(i)]);
        break;
    }
    case box::Commentary:
    case box::Remote: {
        // The one head amplifier, at the first position of the layout.
        const BoxMicView mic(box);
        w.set(6, mic.phantom().on(0) ? 1 : 0);
        w.set(7, mic.limiter().on(0) ? 1 : 0);
        w.set(8, mic.pad().on(0) ? 1 : 0);
        w.set(9, box.gain[0]);
        break;
    }
    default:
        break;
    }
    return w.seal();
}

namespace {

int routingOfModule(const VxbUnit& unit, const Module& m, uint8_t slot, uint8_t sub, ResponseBuffer& out)
{
    const uint8_t ioClass = m.ioType();
    if (ioClass == 4) { // intercom: one port per read
        if (sub > 1)
            return kNotInModel;
        FrameWriter w(out, kRoutingCode, kIntercomPortDbc);
        w.set(2, unit.id);
        w.set(3, slot);
        w.set(4, sub);
        // Nine consecutive entries belong to a port: its own number, then eight listen inputs.
        // Port 1 reads entry 9 into bytes 5 and 6, and entries 10..17 into bytes 9..24.
        w.be16(5, wire16(at(m.intcmRtno, 9 * sub)));
        w.set(8, at(m.grp_exslt_dir, sub));
        for (int k = 1; k <= 8; ++k)
            w.be16(7 + 2 * static_cast<size_t>(k), wire16(at(m.intcmRtno, 9 * sub + k)));
        return w.seal();
    }
    if (ioClass == 5) { // GPI: 21 one-byte numbers per block
        // The lower limit of 1 lets block 0 of a module without channels answer with zeros. With
        // 30 channels, blocks 0 and 1 exist and block 2, starting at 42, is refused.
        if (sub == kNone || kGpiChannelsPerBlock * sub >= std::max<int>(m.chnum, 1))
            return kNotInModel;
        FrameWriter w(out, kRoutingCode, kGpiBlockDbc);
        w.set(2, unit.id);
        w.set(3, slot);
        w.set(4, sub);
        for (int i = 0; i < kGpiChannelsPerBlock && kGpiChannelsPerBlock * sub + i < m.chnum; ++i)
            w.set(5 + static_cast<size_t>(i), wire8(at(m.rtno, kGpiChannelsPerBlock * sub + i)));
        return w.seal();
    }
    if (ioClass == 0)
        return kNotInModel;
    if (m.type == mod::Madi) {
        if (sub > 15)
            return kNotInModel;
        FrameWriter w(out, kRoutingCode, kBlockDbc);
        w.set(2, unit.id);
        w.set(3, slot);
        for (int i = 0; i < 8; ++i) {
            // Channel c takes three bytes, of which the number fills the first two. Block 2, i = 3
            // is channel 19, at bytes 13 and 14. A block past chnum is answered with zeros, not
            // refused.
            const int c = 8 * sub + i;
            if (c >= m.chnum)
                break;
            w.be16(4 + 3 * static_cast<size_t>(i), wire16(at(m.rtno, c)));
            // Group bytes go out for channels 0..63 only; blocks 8..15 leave bytes 28..35 at 0.
            if (sub < 8)
                w.set(28 + static_cast<size_t>(i), at(m.grp_exslt_dir, c));
        }
        return w.seal();
    }
    const int inputs = routingGroupInputs(ioClass, m.chnum);
    // Unit and slot bytes, three bytes per channel, one group byte per input: 8 channels with 8
    // inputs give 2 + 24 + 8 = 34. A module too large for one frame is refused below, not cut
    // short.
    const size_t dbc = 2 + 3 * size_t(m.chnum) + size_t(inputs);
    if (sub != kNone || dbc > kMaxResponseBytes - 3)
        return kNotInModel;
    FrameWriter w(out, kRoutingCode, dbc);
    w.set(2, unit.id);
    w.set(3, slot);
    for (int c = 0; c < m.chnum; ++c)
        w.be16(4 + 3 * static_cast<size_t>(c), wire16(at(m.rtno, c)));
    for (int i = 0; i < inputs; ++i)
        w.set(4 + 3 * static_cast<size_t>(m.chnum) + static_cast<size_t>(i), at(m.grp_exslt_dir, i));
    return w.seal();
}

bool isIntercomChannel(const CcsBox& b, int c)
{
    return (b.type == box::Commentary || b.type == box::Remote) && c >= 2;
}

int routingOfVirtualSlot(const VxbUnit& unit, int v, uint8_t sub, ResponseBuffer& out)
{
    if (sub != kNone) {
        // One intercom channel of a box, in the layout of an intercom port.
        for (const CcsBox& b : unit.boxes) {
            for (int c = 2; c < CcsBox::kChannels; ++c) {
                // Slot and position must both match, since the channels of one virtual slot may
                // come from several boxes.
                if (!isIntercomChannel(b, c) || b.vslt[size_t(c)] != v || b.vch[size_t(c)] != sub)
                    continue;
                // intcmRtno starts at the first intercom channel, which is channel 2, so channel 3
                // uses entries 9..17.
                const int i = c - 2;
                FrameWriter w(out, kRoutingCode, kIntercomPortDbc);
                w.set(2, unit.id);
                w.set(3, static_cast<uint8_t>(v + 12));
                w.set(4, sub);
                w.be16(5, wire16(b.intcmRtno[size_t(9 * i)]));
                w.set(8, b.grp[size_t(c)]);
                for (int k = 1; k <= 8; ++k)
                    w.be16(7 + 2 * static_cast<size_t>(k), wire16(b.intcmRtno[size_t(9 * i + k)]));
                return w.seal();
            }
        }
        return kNotInModel;
    }
    FrameWriter w(out, kRoutingCode, kBlockDbc);
    w.set(2, unit.id);
    w.set(3, static_cast<uint8_t>(v + 12));
    bool any = false;
    for (const CcsBox& b : unit.boxes) {
        for (int c = 0; c < CcsBox::kChannels; ++c) {
            // The block has eight positions; the limit on vch keeps a number from running into the
            // group bytes at 28..35.
            if (b.vslt[size_t(c)] != v || b.vch[size_t(c)] >= 8)
                continue;
            any = true;
            const size_t vch = b.vch[size_t(c)];
            // An intercom channel has its own number at the head of its nine intcmRtno entries.
            // Its index in rtno is no substitute: in a commentary box, entries 2..5 there are the
            // GPI numbers.
            const int32_t n = isIntercomChannel(b, c) ? b.intcmRtno[size_t(9 * (c - 2))] : at(b.rtno, c);
            w.be16(4 + 3 * vch, wire16(n));
            w.set(28 + vch, b.grp[size_t(c)]);
        }
    }
    if (!any)
        return kNotInModel;
    return w.seal();
}

int routingOfCommentaryGpi(const VxbUnit& unit, uint8_t slot, uint8_t sub, ResponseBuffer& out)
{
    // Slot 103 stands for the box with ID 3. Only a commentary box whose rev is not 0 answers.
    const uint8_t id = static_cast<uint8_t>(slot - 100);
    for (const CcsBox& b : unit.boxes) {
        if (b.id != id || b.type != box::Commentary || b.rev == 0)
            continue;
        FrameWriter w(out, kRoutingCode, 7);
        w.set(2, unit.id);
        w.set(3, slot);
        w.set(4, sub);
        for (int i = 0; i < 4; ++i)
            w.set(5 + static_cast<size_t>(i), wire8(b.rtno[size_t(2 + i)]));
        return w.seal();
    }
    return kNotInModel;
}

} // namespace

int cmdRdRoutingNoOFL(const VxbUnit& unit, uint8_t slot, uint8_t sub, ResponseBuffer& out)
{
    // A fitted module takes precedence over the number ranges below. An empty slot under 12
    // matches neither range and is refused.
    if (const Module* m = unit.VxbMod(slot))
        return routingOfModule(unit, *m, slot, sub, out);
    if (slot >= 12 && slot < 12 + kUnitVirtualSlots)
        return routingOfVirtualSlot(unit, slot - 12, sub, out);
    if (slot >= 100 && slot < 100 + kMaxBoxes && sub != kNone)
        return routingOfCommentaryGpi(unit, slot, sub, out);
    return kNotInModel;
}

} // namespace cvm
