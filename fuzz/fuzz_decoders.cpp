// Arbitrary bytes into every response decoder. The first bytes choose the decoders' parameters
// (variant, channel counts, expected types); the rest is the response, handed over both as it
// comes (any length) and copied into a 120-byte receive buffer as the engine holds it.

#include "link/name_codec.h"
#include "link/protocol_variant.h"
#include "link/responses.h"
#include "link/responses_routing.h"
#include "link/responses_slot.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

using namespace cvm;

namespace {

// Feeds one response to each decoder in turn, with parameters drawn from five leading input bytes.
// The entry point splits the input and calls this twice, first with the remaining bytes at their
// natural length and then with a fixed-size buffer. Decoded values are not compared with anything,
// so only a crash or a sanitizer report counts as a failure. Helpers that interpret a decoded
// result mostly run only after its decoder returned 1.
void decodeAll(std::span<const uint8_t> r, const uint8_t* p)
{
    const auto variant = ProtocolVariant(p[0] % 3);
    const int channels = p[1];
    // The remainder is 0 to 26, so the result is -1 to 25: p[2] = 30 gives 3 - 1 = 2.
    const int expectedType = p[2] % 27 - 1; // -1 = any
    const int firmware = 300 + p[3] % 100;
    const bool flag = p[4] & 1;

    SystemStatus ss;
    decodeSystemStatus(r, ss);
    UnitConfiguration uc;
    decodeUnitConfiguration(r, variant, uc);
    AudioPeakModules apm;
    decodeAudioPeakModules(r, apm);
    AudioPeakVirtual apv;
    // The table is looked up only after a successful decode, with indices held to 0 to 19 and 0 to
    // 9.
    if (decodeAudioPeakVirtual(r, apv) == 1)
        virtualPeakCode(apv.table, p[1] % 20, p[2] % 10);
    AudioPeakMadi madi;
    decodeAudioPeakMadi(r, channels, madi);
    ErrorStatus es;
    if (decodeErrorStatus(r, es) == 1)
        es.entry();
    OpticalStatus os;
    if (decodeOpticalStatus(r, os) == 1)
        opticalPowerDbm(os.rxUp);
    ClockStatus cs;
    decodeClockStatus(r, firmware, cs);
    ExtraStatus ex;
    // These three bytes also set the variant, channel count and expected type, so the parameters
    // are not independent of each other.
    decodeExtraStatus(r, std::span<const uint8_t>(p, 3), ex);
    uint8_t b = 0;
    decodeSerialSetting(r, b);
    decodeE2Mask(r, b);
    GpiStatus gs;
    decodeGpiStatus(r, channels, gs);
    ProgramVersions pv;
    decodeProgramVersions(r, pv);
    RegisterRead rr;
    // An odd p[4] asks for the box channel count register, an even one for the arbitrary register
    // p[2]. The same byte is then the unreduced argument of le16, anywhere from 0 to 255.
    if (decodeRegisterRead(r, p[0], p[1], flag ? kRegBoxChannelCounts : p[2], p[3], rr) == 1)
        rr.le16(p[4]);
    QByteArray name;
    if (decodeUnitNameBytes(r, name) == 1)
        NameCodec().decode(name);
    VariantChoice vc;
    chooseProtocolVariant(r, variant, vc);

    SlotStatus sl;
    decodeSlotStatus(r, expectedType, channels, sl);
    BoxMicStatus bm;
    decodeBoxMicStatus(r, p[2] % 10, flag, channels, bm);
    BoxIntercomStatus bi;
    decodeBoxIntercomStatus(r, bi);

    ModuleRoutingNumbers mr;
    decodeModuleRoutingNumbers(r, channels, routingGroupInputs(p[3] % 6, channels), mr);
    VirtualSlotRoutingNumbers vr;
    decodeVirtualSlotRoutingNumbers(r, vr);
    IntercomPortRoutingNumbers ip;
    decodeIntercomPortRoutingNumbers(r, ip);
    MadiRoutingBlock mb;
    decodeMadiRoutingBlock(r, flag, mb);
    GpiRoutingBlock gb;
    decodeGpiRoutingBlock(r, channels, gb);
    CommentaryGpiNumbers cg;
    decodeCommentaryGpiNumbers(r, cg);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kParams = 5;
    // Without this check the unsigned size - kParams would wrap to a huge length. Exactly five
    // bytes pass and give an empty response.
    if (size < kParams)
        return 0;
    const uint8_t* params = data;
    const std::span<const uint8_t> rest(data + kParams, size - kParams);

    decodeAll(rest, params);

    // Zero-filled, so a short response is followed by zeros: 7 bytes leave 113 of them. Longer
    // input is cut to the buffer size.
    ResponseBuffer buffer{};
    std::memcpy(buffer.data(), rest.data(), std::min(rest.size(), buffer.size()));
    decodeAll(buffer, params);

    // Names typed by an operator: any text, cut to 32 bytes in two code pages.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size()));
    NameCodec().encodeName(text);
    NameCodec(QStringLiteral("Shift_JIS")).encodeName(text);
    return 0;
}
