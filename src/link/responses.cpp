/*
 * Turns raw response frames into the structures the rest of the program uses, one decoder per kind
 * of answer. Each decoder wraps the bytes in a ResponseView and asks holds() for the highest index
 * it is about to read, so the at() calls that follow stay inside the frame. Results come back as a
 * kResp code. The output is left alone when a length check fails at the start; decodeErrorStatus
 * and decodeRegisterRead can also fail later, after they have begun to fill it. Channel counts are
 * clamped before they size a loop over a fixed table.
 */
#include "link/responses.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cvm {

bool isKnownModuleType(uint8_t code)
{
    return code < 25 && code != 14 && code != 15;
}

uint8_t normaliseModuleType(uint8_t code)
{
    // Code 0 counts as known and doubles as the replacement for unknown codes, so callers need to
    // handle only one "nothing usable" value.
    return isKnownModuleType(code) ? code : 0;
}

int decodeSystemStatus(std::span<const uint8_t> response, SystemStatus& out)
{
    const ResponseView r(response);
    if (!r.holds(4))
        return kRespMalformed;
    out = SystemStatus{};
    out.flags = r.at(2);
    out.presence = static_cast<uint16_t>(r.at(4) << 8 | r.at(3));
    // The key-lock bytes are only needed by the lock readers; a shorter answer still gives the
    // flags and the presence bitmap that the connection check relies on.
    out.hasKeyLock = r.holds(10);
    if (out.hasKeyLock)
        out.keyLock = static_cast<uint16_t>(r.at(10) << 8 | r.at(9));
    return kRespOk;
}

int decodeUnitConfiguration(std::span<const uint8_t> response, ProtocolVariant variant, UnitConfiguration& out)
{
    const ResponseView r(response);
    if (!r.holds(3))
        return kRespMalformed;
    const uint8_t slots = r.at(3);
    // Checked before the full length, so a short answer with a wrong slot count is reported as a
    // bad count, not as malformed.
    if (slots != 6 && slots != 11)
        return kRespBadSlotCount;
    if (!r.holds(29))
        return kRespMalformed;
    const bool mrx = slots == 11 && r.at(4) == 1;
    // The longer form carries a second version in bytes 32 and 33, so it needs its own length
    // check before anything is written.
    if (mrx && !r.holds(33))
        return kRespMalformed;

    out = UnitConfiguration{};
    out.slots = slots;
    for (size_t s = 0; s < slots; ++s) {
        // Each slot takes two bytes, type then channel count: slot 0 uses bytes 5 and 6, slot 10
        // bytes 25 and 26, just below the firmware bytes at 27. A type that normalises to 0 gets
        // no channels, whatever count the unit sent.
        const uint8_t type = normaliseModuleType(r.at(5 + 2 * s));
        ConfiguredSlot& m = out.modules[s];
        m.type = type;
        if (type == 0)
            m.chnum = 0;
        else if (type == kModuleTypeCommIf)
            m.chnum = 4; // four box positions, whatever the unit reports
        else
            m.chnum = std::min<uint8_t>(r.at(6 + 2 * s), kMaxModuleChannels);
    }
    out.firmware = decodeFirmwareBytes(r.at(27), r.at(28), r.at(29), variant);
    out.hasMrx72 = mrx;
    if (mrx) {
        // This version is split: the major number sits in byte 2, the rest in bytes 32 and 33.
        // Middle and minor always share a byte here, whatever `variant` says.
        out.mrx72.major = r.at(2);
        out.mrx72.middle = static_cast<uint8_t>(r.at(32) >> 4);
        out.mrx72.minor = static_cast<uint8_t>(r.at(32) & 0x0F);
        out.mrx72.derivative = r.at(33);
    }
    return kRespOk;
}

static uint8_t peakCodeAt(const ResponseView& r, size_t first, size_t c)
{
    // Four 2-bit codes share a byte, lowest bits first. With first = 3 and c = 5 the code is in
    // byte 4, bits 2 and 3.
    return static_cast<uint8_t>((r.at(first + c / 4) >> ((c % 4) * 2)) & 3);
}

int decodeAudioPeakModules(std::span<const uint8_t> response, AudioPeakModules& out)
{
    const ResponseView r(response);
    // The DBC must match the full slot table. The division drops a remainder, so with eleven slots
    // a DBC of 26 or 27 passes, and holds(27) then makes sure the meter bytes are there.
    if (!r.holds(0) || (int(r.dbc()) - 4) / 2 != kMaxSlots || !r.holds(27))
        return kRespMalformed;
    out = AudioPeakModules{};
    out.status = r.at(2);
    for (size_t s = 0; s < kMaxSlots; ++s)
        for (size_t c = 0; c < 8; ++c)
            out.codes[s][c] = peakCodeAt(r, 3 + 2 * s, c);
    out.meterSlot = r.at(25);
    out.meterChannel = r.at(26);
    out.meterValue = r.at(27);
    return kRespOk;
}

int decodeAudioPeakVirtual(std::span<const uint8_t> response, AudioPeakVirtual& out)
{
    const ResponseView r(response);
    if (!r.holds(0) || r.dbc() != 33 || !r.holds(34))
        return kRespMalformed;
    out = AudioPeakVirtual{};
    out.status = r.at(2);
    for (size_t i = 0; i < out.table.size(); ++i)
        out.table[i] = r.at(3 + i);
    return kRespOk;
}

uint8_t virtualPeakCode(std::span<const uint8_t> table, size_t vslot, size_t x)
{
    // A larger x would run into the two bytes of the next virtual slot.
    if (x >= 8)
        return 0;
    // Two bytes per virtual slot: vslot 3 with x = 6 reads table[7], bits 4 and 5. Past the end of
    // the table the code is 0.
    const size_t i = 2 * vslot + x / 4;
    if (i >= table.size())
        return 0;
    return static_cast<uint8_t>((table[i] >> ((x % 4) * 2)) & 3);
}

int decodeAudioPeakMadi(std::span<const uint8_t> response, int channels, AudioPeakMadi& out)
{
    const ResponseView r(response);
    const size_t n = size_t(std::clamp(channels, 0, kMaxModuleChannels));
    // The last byte needed holds the code of channel n - 1: five channels reach byte 4. The n > 0
    // test keeps the unsigned n - 1 from wrapping round.
    if (!r.holds(2) || (n > 0 && !r.holds(3 + (n - 1) / 4)))
        return kRespMalformed;
    out = AudioPeakMadi{};
    out.status = r.at(2);
    out.channels = static_cast<uint8_t>(n);
    for (size_t c = 0; c < n; ++c)
        out.codes[c] = peakCodeAt(r, 3, c);
    return kRespOk;
}

std::vector<uint8_t> ErrorStatus::entry() const
{
    // Capped by the array as well, because detailCount is a plain field that could hold more than
    // `detail` has room for.
    const size_t n = std::min<size_t>(detailCount, detail.size());
    std::vector<uint8_t> e;
    e.reserve(n + 1);
    e.push_back(code);
    for (size_t i = 0; i < n; ++i)
        e.push_back(detail[i]);
    return e;
}

int errorDetailCount(uint8_t code)
{
    // The number of detail bytes that follow each error code; codes not listed carry none.
    // decodeErrorStatus takes this as an upper limit.
    switch (code) {
    case 1:
    case 3:
    case 8:
    case 9:
    case 12:
        return 1;
    case 5:
    case 6:
    case 13:
    case 16:
    case 21:
        return 2;
    case 11:
    case 14:
    case 15:
    case 32:
    case 48:
        return 3;
    case 2:
        return 4;
    default:
        return 0;
    }
}

int decodeErrorStatus(std::span<const uint8_t> response, ErrorStatus& out)
{
    const ResponseView r(response);
    if (!r.holds(2))
        return kRespMalformed;
    out = ErrorStatus{};
    out.pending = r.at(2);
    // With no error pending there is no entry to decode. The caller gets Mismatch, with `pending`
    // at 0 and the other fields at their defaults.
    if (out.pending == 0)
        return kRespMismatch;
    if (!r.holds(3))
        return kRespMalformed;
    out.code = r.at(3);
    // An entry shorter than its code's layout is still an error the unit reported: keep the bytes it has
    // (the text shows "?" for the rest) instead of failing the read and never logging it.
    int n = errorDetailCount(out.code);
    // Code 2 wants bytes 4 to 7; if the answer ends at byte 5, n drops from 4 to 2 and those two
    // bytes are kept.
    while (n > 0 && !r.holds(3 + size_t(n)))
        --n;
    out.detailCount = static_cast<uint8_t>(n);
    for (int i = 0; i < n; ++i)
        out.detail[size_t(i)] = r.at(4 + size_t(i));
    return kRespOk;
}

int decodeOpticalStatus(std::span<const uint8_t> response, OpticalStatus& out)
{
    const ResponseView r(response);
    if (!r.holds(15))
        return kRespMalformed;
    out = OpticalStatus{};
    out.tempDown = r.be16(3);
    out.txDown = r.be16(5);
    out.rxDown = r.be16(7);
    out.tempUp = r.be16(9);
    out.txUp = r.be16(11);
    out.rxUp = r.be16(13);
    out.neighbours = r.at(15);
    // Tells only that the bytes arrived; whether they are shown depends on the firmware, see
    // opticalExtraValid.
    out.hasExtra = r.holds(17);
    if (out.hasExtra) {
        out.extra1 = r.at(16);
        out.extra2 = r.at(17);
    }
    return kRespOk;
}

double opticalPowerDbm(uint16_t raw)
{
    // Zero has no logarithm, so no light is given as minus infinity explicitly.
    if (raw == 0)
        return -std::numeric_limits<double>::infinity();
    // One raw step is 0.0001 mW: 10000 gives 0 dBm and 1 gives -40 dBm.
    return 10.0 * std::log10(raw * 0.0001);
}

int decodeClockStatus(std::span<const uint8_t> response, int connectedFirmware, ClockStatus& out)
{
    const ResponseView r(response);
    if (!r.holds(3))
        return kRespMalformed;
    out = ClockStatus{};
    out.raw = r.at(3);
    uint8_t fs;
    uint8_t source;
    // The same byte reads differently by firmware: 0x0A is fs 1, source 2 in the narrow layout,
    // but fs 0, source 10 in the wide one, which becomes 4 below.
    if (clockStatusWideLayout(connectedFirmware)) {
        fs = static_cast<uint8_t>(out.raw >> 6);
        source = static_cast<uint8_t>(out.raw & 63);
    } else {
        fs = static_cast<uint8_t>(out.raw >> 3);
        source = static_cast<uint8_t>(out.raw & 7);
    }
    // Only 48 and 96 kHz have a meaning; anything else is shown as unknown rather than used as
    // an index into the rate texts.
    out.fs = fs <= 1 ? fs : 2;
    out.source = source <= 3 ? source : 4;
    return kRespOk;
}

int decodeExtraStatus(std::span<const uint8_t> response, std::span<const uint8_t> presentIds, ExtraStatus& out)
{
    const ResponseView r(response);
    if (!r.holds(4))
        return kRespMalformed;
    out = ExtraStatus{};
    out.connectedUnit = r.at(2);
    const uint8_t master = r.at(4);
    // A master that is not among the present units is reported as 255; with an empty list that is
    // the result for every answer.
    const bool known = std::find(presentIds.begin(), presentIds.end(), master) != presentIds.end();
    out.clockMaster = known ? master : 255;
    return kRespOk;
}

int decodeSerialSetting(std::span<const uint8_t> response, uint8_t& setting)
{
    const ResponseView r(response);
    if (!r.holds(3))
        return kRespMalformed;
    setting = r.at(3);
    return kRespOk;
}

int decodeE2Mask(std::span<const uint8_t> response, uint8_t& mask)
{
    const ResponseView r(response);
    if (!r.holds(2))
        return kRespMalformed;
    mask = r.at(2);
    return kRespOk;
}

int decodeGpiStatus(std::span<const uint8_t> response, int channels, GpiStatus& out)
{
    const ResponseView r(response);
    const size_t n = size_t(std::clamp(channels, 0, kMaxModuleChannels));
    // One bit per channel from byte 4 on: eight channels need byte 4 only, nine need byte 5 too.
    if (!r.holds(2) || (n > 0 && !r.holds(4 + (n - 1) / 8)))
        return kRespMalformed;
    out = GpiStatus{};
    out.status = r.at(2);
    out.channels = static_cast<uint8_t>(n);
    for (size_t c = 0; c < n; ++c)
        out.on[c] = r.bit(4, c) ? 1 : 0;
    return kRespOk;
}

int decodeProgramVersions(std::span<const uint8_t> response, ProgramVersions& out)
{
    const ResponseView r(response);
    if (!r.holds(3))
        return kRespMalformed;
    // The unit's own slot count is capped to the table size. Versions start at byte 4, after the
    // FPGA byte, so the last one is at 3 + n.
    const size_t n = std::min<size_t>(r.at(2), kMaxSlots);
    if (n > 0 && !r.holds(3 + n))
        return kRespMalformed;
    out = ProgramVersions{};
    out.slots = static_cast<uint8_t>(n);
    out.fpga = r.at(3);
    for (size_t s = 0; s < n; ++s)
        out.module[s] = r.at(4 + s);
    return kRespOk;
}

int decodeRegisterRead(std::span<const uint8_t> response, uint8_t unit, uint8_t slot, uint8_t reg, uint8_t count,
                       RegisterRead& out)
{
    const ResponseView r(response);
    if (!r.holds(4) || (count > 0 && !r.holds(4 + size_t(count))))
        return kRespMalformed;
    out = RegisterRead{};
    out.unit = r.at(2);
    out.slot = r.at(3);
    out.reg = r.at(4);
    // The channel counts decide how the boxes' channels are addressed, so an answer that belongs
    // to another interface must not be taken.
    if (reg == kRegBoxChannelCounts && (out.unit != unit || out.slot != slot || out.reg != reg))
        return kRespMismatch;
    // Sized by the requested count, not by what arrived; the check at the top made sure that many
    // bytes follow byte 4.
    out.data.resize(count);
    for (size_t i = 0; i < count; ++i)
        out.data[i] = r.at(5 + i);
    return kRespOk;
}

int decodeUnitNameBytes(std::span<const uint8_t> response, QByteArray& nameBytes)
{
    const ResponseView r(response);
    if (!r.holds(34))
        return kRespMalformed;
    nameBytes.clear();
    // The name field is 32 bytes, 3 to 34, and ends early at a zero. A full-length name has no
    // terminator, so the index limit must stop the loop. A leading zero gives an empty name.
    for (size_t i = 3; i <= 34 && r.at(i) != 0; ++i)
        nameBytes.append(static_cast<char>(r.at(i)));
    return kRespOk;
}

} // namespace cvm
