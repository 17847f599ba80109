/*
 * Works out which protocol variant a unit speaks from the firmware bytes of its configuration
 * response. The bytes are decoded in the layout of the variant that was asked for and folded into
 * one number. That number picks the variant, and a difference from the asked one calls for another
 * read.
 */
#include "link/protocol_variant.h"

#include "link/responses_common.h"

namespace cvm {

int VersionBytes::number() const
{
    return firmwareNumber(major, middle, minor);
}

int firmwareNumber(int major, int middle, int minor)
{
    return major * 100 + middle * 10 + minor;
}

const char* protocolVariantName(ProtocolVariant v)
{
    switch (v) {
    case ProtocolVariant::Legacy:
        return "Legacy";
    case ProtocolVariant::Firmware2:
        return "Firmware2";
    case ProtocolVariant::Firmware3:
        return "Firmware3";
    }
    return "variant ?";
}

VersionBytes decodeFirmwareBytes(uint8_t b27, uint8_t b28, uint8_t b29, ProtocolVariant variant)
{
    VersionBytes v;
    v.major = b27;
    if (variant == ProtocolVariant::Legacy) {
        v.middle = b28;
        v.minor = b29;
        v.derivative = 255;
    } else {
        v.middle = static_cast<uint8_t>(b28 >> 4);
        v.minor = static_cast<uint8_t>(b28 & 0x0F);
        v.derivative = b29;
    }
    return v;
}

ProtocolVariant protocolVariantForFirmware(int v)
{
    // 2.2.6 is an old-protocol release although its number lies in the newer range.
    if (v <= 222 || v == 226)
        return ProtocolVariant::Legacy;
    // Reached by 223 to 225 and from 227 up: 299 still gives Firmware2, 300 gives Firmware3.
    return v >= 300 ? ProtocolVariant::Firmware3 : ProtocolVariant::Firmware2;
}

int chooseProtocolVariant(std::span<const uint8_t> response, ProtocolVariant askedVariant, VariantChoice& out)
{
    // Set before the length check, so a malformed response leaves the asked variant and no
    // re-read.
    out = VariantChoice{askedVariant, false};
    const ResponseView r(response);
    if (!r.holds(29))
        return kRespMalformed;
    const VersionBytes fw = decodeFirmwareBytes(r.at(27), r.at(28), r.at(29), askedVariant);
    out.variant = protocolVariantForFirmware(fw.number());
    out.reread = out.variant != askedVariant;
    return kRespOk;
}

} // namespace cvm
