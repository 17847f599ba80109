#pragma once
// Typed views over the packed parameter bytes of modules and boxes. A module keeps unrelated parameters
// in three bytes (`ptm_emp_pow_bxt`, `pad_src_trm_nob`, `lmt_err_typ_rmt`, each with a pending copy)
// whose meaning depends on its type, and a box packs its channel counts into the nibbles of `chnum`.
// This header is the one place that knows which bit of which byte means what; everything else asks a
// view: `MicInView(m).pad().on(ch)`, `CommIfView(m).boxCount()`, `BoxChannels(b).inputs()`.
//
// A view holds a reference and copies nothing. Made from a const module it only reads (the writers are
// not there); made from a mutable one it writes through. Bit numbers outside 0..7 read as off and are
// never written, since a channel number may come from a unit or a file.

#include "model/ccs_box.h"
#include "model/const_data.h"
#include "model/module.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>

namespace cvm {

// One switch byte and its pending copy: bit n is channel (or channel pair) n. `B` is uint8_t or
// const uint8_t. A byte without a pending copy (a box's) is given twice: both copies are the byte.
template <class B> class SwitchBits {
public:
    static constexpr bool kWritable = !std::is_const_v<B>;

    SwitchBits(B& current, B& pending) : cur_(&current), pend_(&pending) {}

    bool on(int n) const { return bitOf(*cur_, n); }
    bool pendingOn(int n) const { return bitOf(*pend_, n); }
    uint8_t bits() const { return *cur_; }
    uint8_t pendingBits() const { return *pend_; }

    // Both copies (what a read from the unit or a file does).
    void set(int n, bool on) const requires kWritable
    {
        setPending(n, on);
        setCurrent(n, on);
    }
    void setCurrent(int n, bool on) const requires kWritable { *cur_ = withBit(*cur_, n, on); }
    void setPending(int n, bool on) const requires kWritable { *pend_ = withBit(*pend_, n, on); }
    void setBits(uint8_t v) const requires kWritable
    {
        *pend_ = v;
        *cur_ = v;
    }
    void setCurrentBits(uint8_t v) const requires kWritable { *cur_ = v; }
    void setPendingBits(uint8_t v) const requires kWritable { *pend_ = v; }
    // The pending copy back to the current one.
    void discardPending() const requires kWritable { *pend_ = *cur_; }

    static bool bitOf(uint8_t v, int n) { return n >= 0 && n < 8 && ((v >> n) & 1u); }
    static uint8_t withBit(uint8_t v, int n, bool on)
    {
        if (n < 0 || n >= 8)
            return v;
        return static_cast<uint8_t>(on ? (v | (1u << n)) : (v & ~(1u << n)));
    }

private:
    B* cur_;
    B* pend_;
};

// A module-wide on/off switch kept as a whole byte of 0 or 1 (the MADI switches).
template <class B> class Switch {
public:
    static constexpr bool kWritable = !std::is_const_v<B>;

    Switch(B& current, B& pending) : bits_(current, pending) {}

    bool on() const { return bits_.on(0); }
    bool pendingOn() const { return bits_.pendingOn(0); }
    void set(bool on) const requires kWritable { bits_.setBits(on ? 1 : 0); }
    void setCurrent(bool on) const requires kWritable { bits_.setCurrent(0, on); }
    void setPending(bool on) const requires kWritable { bits_.setPending(0, on); }

private:
    SwitchBits<B> bits_;
};

// Which copy of a byte pair a view reads (an off-line status answer is served from the pending copy).
enum class Copy : uint8_t { Current, Pending };

// The head-amplifier switches of a mic channel, as the toggles and presets name them.
enum class MicSwitch : uint8_t { Phantom, Pad, Limiter };

namespace views_detail {
template <class T, class Of> using Same = std::conditional_t<std::is_const_v<Of>, const T, T>;
} // namespace views_detail

// Mic In (type 1): +48 V phantom, pad and limiter, bit n = channel n; a gain code per channel.
template <class M> class MicInView {
public:
    using Byte = views_detail::Same<uint8_t, M>;
    explicit MicInView(M& m) : m_(m) {}

    SwitchBits<Byte> phantom() const { return {m_.ptm_emp_pow_bxt, m_.ptm_emp_pow_bxtT}; }
    SwitchBits<Byte> pad() const { return {m_.pad_src_trm_nob, m_.pad_src_trm_nobT}; }
    SwitchBits<Byte> limiter() const { return {m_.lmt_err_typ_rmt, m_.lmt_err_typT}; }
    SwitchBits<Byte> switches(MicSwitch s) const
    {
        return s == MicSwitch::Phantom ? phantom() : s == MicSwitch::Pad ? pad() : limiter();
    }
    // Gain code of a channel; nullptr outside the module's gain list.
    Byte* gain(int ch) const { return at(m_.gain_bxi, ch); }
    Byte* pendingGain(int ch) const { return at(m_.gain_bxiT, ch); }

private:
    template <class V> static Byte* at(V& v, int i) { return i >= 0 && size_t(i) < v.size() ? &v[size_t(i)] : nullptr; }
    M& m_;
};
template <class M> MicInView(M&) -> MicInView<M>;

// AES3 In (4) and AES3 Bid (7): the sample-rate converter per channel pair; emphasis and error flags per
// pair as the unit reports them.
template <class M> class Aes3View {
public:
    using Byte = views_detail::Same<uint8_t, M>;
    explicit Aes3View(M& m) : m_(m) {}

    SwitchBits<Byte> src() const { return {m_.pad_src_trm_nob, m_.pad_src_trm_nobT}; }
    SwitchBits<Byte> errors() const { return {m_.lmt_err_typ_rmt, m_.lmt_err_typT}; }
    SwitchBits<Byte> emphasis() const { return {m_.ptm_emp_pow_bxt, m_.ptm_emp_pow_bxtT}; }
    // Channel pairs with an SRC: chnum / 2 on an AES3 In, chnum / 4 (the input half) on an AES3 Bid.
    int pairs() const
    {
        return m_.type == ModType::Aes3In ? m_.chnum / 2 : m_.type == ModType::Aes3Bid ? m_.chnum / 4 : 0;
    }

private:
    M& m_;
};
template <class M> Aes3View(M&) -> Aes3View<M>;

// MADI (23): three module-wide switches.
template <class M> class MadiView {
public:
    using Byte = views_detail::Same<uint8_t, M>;
    explicit MadiView(M& m) : m_(m) {}

    Switch<Byte> src() const { return {m_.pad_src_trm_nob, m_.pad_src_trm_nobT}; }
    Switch<Byte> legacy() const { return {m_.ptm_emp_pow_bxt, m_.ptm_emp_pow_bxtT}; }
    Switch<Byte> optical() const { return {m_.lmt_err_typ_rmt, m_.lmt_err_typT}; }

private:
    M& m_;
};
template <class M> MadiView(M&) -> MadiView<M>;

// Intercom single (6) and 2-wire (12): line power and termination per channel, and the 2-wire type.
template <class M> class IntercomView {
public:
    using Byte = views_detail::Same<uint8_t, M>;
    explicit IntercomView(M& m) : m_(m) {}

    SwitchBits<Byte> linePower() const { return {m_.ptm_emp_pow_bxt, m_.ptm_emp_pow_bxtT}; }
    SwitchBits<Byte> termination() const { return {m_.pad_src_trm_nob, m_.pad_src_trm_nobT}; }
    // The 2-wire type byte as reported: 0 = single, anything else = dual.
    uint8_t twoWireType() const { return m_.lmt_err_typ_rmt; }
    uint8_t pendingTwoWireType() const { return m_.lmt_err_typT; }
    bool isDual() const { return m_.lmt_err_typ_rmt != 0; }
    void setTwoWireType(uint8_t v) const requires SwitchBits<Byte>::kWritable
    {
        m_.lmt_err_typ_rmt = m_.lmt_err_typT = v;
    }

private:
    M& m_;
};
template <class M> IntercomView(M&) -> IntercomView<M>;

// Communication interface (22): the type and number of its boxes, the box ID at each of its four
// positions (255 = empty), the nine virtual slots it allots, and, with commentary boxes, a setting byte
// read from it that also carries the boxes' second switch flags.
template <class M> class CommIfView {
public:
    using Byte = views_detail::Same<uint8_t, M>;
    explicit CommIfView(M& m) : m_(m) {}

    uint8_t boxType() const { return m_.ptm_emp_pow_bxt; }
    uint8_t boxCount() const { return m_.pad_src_trm_nob; }
    uint8_t setting() const { return m_.lmt_err_typ_rmt; }
    bool hasBoxes() const { return m_.pad_src_trm_nob > 0; }
    // Box ID at a position; 255 (empty) outside the list.
    uint8_t boxIdAt(int pos) const
    {
        return pos >= 0 && size_t(pos) < m_.gain_bxi.size() ? m_.gain_bxi[size_t(pos)] : uint8_t(255);
    }

    // Writers set both copies: none of these is edited as a pending value.
    void setBoxType(uint8_t t) const requires SwitchBits<Byte>::kWritable
    {
        m_.ptm_emp_pow_bxt = m_.ptm_emp_pow_bxtT = t;
    }
    void setBoxCount(uint8_t n) const requires SwitchBits<Byte>::kWritable
    {
        m_.pad_src_trm_nob = m_.pad_src_trm_nobT = n;
    }
    void setSetting(uint8_t v) const requires SwitchBits<Byte>::kWritable { m_.lmt_err_typ_rmt = m_.lmt_err_typT = v; }
    // A box's second flags (commentary boxes of non-zero revision) in bits p and p + 4 of the setting
    // byte, p = the box's position; only the current copy, as the switch read does.
    void setSecondFlags(int pos, uint8_t flags) const requires SwitchBits<Byte>::kWritable
    {
        if (pos < 0 || pos > 3)
            return;
        const unsigned mask = (1u << pos) | (1u << (pos + 4));
        m_.lmt_err_typ_rmt = static_cast<uint8_t>((m_.lmt_err_typ_rmt & ~mask) | ((flags << pos) & mask));
    }

private:
    M& m_;
};
template <class M> CommIfView(M&) -> CommIfView<M>;

// The three packed bytes of a module, whatever they mean: copying a module's settings onto another of
// the same type. `which` selects bytes as the off-line copy names them: 1 the first, 2 the second, 4 the
// third; both copies of the target take the source's current value.
inline void copyPackedBytes(const Module& from, Module& to, unsigned which = 7)
{
    if (which & 1)
        to.ptm_emp_pow_bxt = to.ptm_emp_pow_bxtT = from.ptm_emp_pow_bxt;
    if (which & 2)
        to.pad_src_trm_nob = to.pad_src_trm_nobT = from.pad_src_trm_nob;
    if (which & 4)
        to.lmt_err_typ_rmt = to.lmt_err_typT = from.lmt_err_typ_rmt;
}
// What a configuration file keeps of the three packed bytes for a module of this kind, a mask per byte:
// mic in every channel's bit of all three, AES3 the SRC bits, 2-wire intercom power and termination of
// its two channels, MADI bit 0 of each; nothing for other types.
inline std::array<uint8_t, 3> fileSwitchMasks(const Module& kind)
{
    const uint8_t channels = static_cast<uint8_t>((1u << std::min<int>(kind.chnum, 8)) - 1);
    switch (kind.type) {
    case ModType::MicIn:
        return {channels, channels, channels};
    case ModType::Aes3In:
    case ModType::Aes3Bid:
        return {0, 0xFF, 0};
    case ModType::IntcmSngl:
    case ModType::Intcm2W:
        return {0x03, 0x03, 0};
    case ModType::Madi:
        return {0x01, 0x01, 0x01};
    default:
        return {0, 0, 0};
    }
}
inline std::array<uint8_t, 3> maskedPackedBytes(const Module& m, const std::array<uint8_t, 3>& masks)
{
    return {static_cast<uint8_t>(m.ptm_emp_pow_bxt & masks[0]), static_cast<uint8_t>(m.pad_src_trm_nob & masks[1]),
            static_cast<uint8_t>(m.lmt_err_typ_rmt & masks[2])};
}
// All three pending copies cleared (a module whose settings start afresh).
inline void clearPendingBytes(Module& m)
{
    m.ptm_emp_pow_bxtT = m.pad_src_trm_nobT = m.lmt_err_typT = 0;
}

// --- boxes ---------------------------------------------------------------------------------------------

// A box's packed channel counts. Audio boxes (4, 8): low nibble inputs, high nibble outputs. Commentary
// and remote boxes (1, 2): high nibble intercom channels, low nibble how many of them have a talk source.
class BoxChannels {
public:
    explicit BoxChannels(uint8_t chnum) : c_(chnum) {}
    explicit BoxChannels(const CcsBox& b) : c_(b.chnum) {}

    int inputs() const { return c_ & 0x0F; }
    int outputs() const { return c_ >> 4; }
    int intercomChannels() const { return c_ >> 4; }
    int talkSources() const { return c_ & 0x0F; }
    // Intercom channels come in status groups of two.
    int intercomGroups() const { return c_ >> 5; }
    static uint8_t pack(int high, int low) { return static_cast<uint8_t>(((high & 0x0F) << 4) | (low & 0x0F)); }

private:
    uint8_t c_;
};

// The head amplifiers of a box: phantom, pad and limiter, one byte each without pending copies.
template <class X> class BoxMicView {
public:
    using Byte = views_detail::Same<uint8_t, X>;
    explicit BoxMicView(X& b) : b_(b) {}

    SwitchBits<Byte> phantom() const { return {b_.ptm, b_.ptm}; }
    SwitchBits<Byte> pad() const { return {b_.pad, b_.pad}; }
    SwitchBits<Byte> limiter() const { return {b_.lmt, b_.lmt}; }
    SwitchBits<Byte> switches(MicSwitch s) const
    {
        return s == MicSwitch::Phantom ? phantom() : s == MicSwitch::Pad ? pad() : limiter();
    }
    // The bit of mic channel `ch` in those bytes: an audio 4in/4out box numbers its inputs by virtual
    // channel (modulo its input count), an audio 8in box by channel, a commentary or remote box has bit 0.
    int micBit(int ch) const
    {
        if (b_.type == BoxType::Audio44) {
            const int inputs = micChannels();
            return inputs > 0 && ch >= 0 && ch < CcsBox::kChannels ? b_.vch[size_t(ch)] % inputs : 0;
        }
        if (b_.type == BoxType::Audio8)
            return ch;
        return 0;
    }
    // Mic channels: the inputs of an audio box (at most its gain list), channel 0 of a commentary or
    // remote box, none on anything else.
    int micChannels() const
    {
        if (b_.type == BoxType::Audio44 || b_.type == BoxType::Audio8)
            return std::min<int>(BoxChannels(b_.chnum).inputs(), CcsBox::kGains);
        if (b_.type == BoxType::Commentary || b_.type == BoxType::Remote)
            return 1;
        return 0;
    }
    // Copies the three bytes of another box.
    void copyFrom(const CcsBox& o) const requires SwitchBits<Byte>::kWritable
    {
        b_.ptm = o.ptm;
        b_.pad = o.pad;
        b_.lmt = o.lmt;
    }

private:
    X& b_;
};
template <class X> BoxMicView(X&) -> BoxMicView<X>;

} // namespace cvm
