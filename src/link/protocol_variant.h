#pragma once
// The request variant `fV` of the system-status and unit-configuration commands, the firmware
// version bytes they carry, and the firmware numbers at which other commands change their layout.

#include <cstdint>
#include <span>

namespace cvm {

// The numbers are those of the console's `firmware_ver` field. Legacy is the oldest protocol (no
// derivative byte, no 0xAA/0xBB request bytes); the builders and decoders treat the two newer ones alike.
enum class ProtocolVariant : uint8_t {
    Legacy = 0,    // firmware up to 2.22, and 2.26
    Firmware2 = 1, // the other 2.x firmware
    Firmware3 = 2, // firmware 3.00 and later (the console works on-line only with these)
};
// "Legacy", "Firmware2", "Firmware3"; "variant ?" for any other number.
const char* protocolVariantName(ProtocolVariant v);

// Firmware numbers at which a layout changes.
inline constexpr int kFwClockStatusWide = 324; // 0x09 carries 0xAA, 0x89 packs fs << 6 | source
inline constexpr int kFwOpticalExtra = 362;    // bytes 16, 17 of 0x87 are meaningful

// One firmware version as the unit reports it. `derivative` is 255 in variant 0, which has none.
struct VersionBytes {
    uint8_t major = 0;
    uint8_t middle = 0;
    uint8_t minor = 0;
    uint8_t derivative = 255;
    int number() const;
};

// major * 100 + middle * 10 + minor: 3.2.4 is 324.
int firmwareNumber(int major, int middle, int minor);

// Reads the three firmware bytes of a unit-configuration response in the layout of `variant`:
// variant 0 major, middle, minor; otherwise major, middle << 4 | minor, derivative.
VersionBytes decodeFirmwareBytes(uint8_t b27, uint8_t b28, uint8_t b29, ProtocolVariant variant);

// The variant a unit with firmware number `v` speaks.
ProtocolVariant protocolVariantForFirmware(int v);

struct VariantChoice {
    ProtocolVariant variant = ProtocolVariant::Legacy;
    // The unit was asked in another variant than the one it speaks: read it once more with
    // `variant`. The caller re-reads at most once, so a unit whose answer changes with the request
    // cannot make the configuration read loop.
    bool reread = false;
};

// Decides the variant from the unit-configuration response (0x83) of the connected unit that was
// requested in `askedVariant`. 1 on success, Malformed when the response does not hold the firmware bytes.
int chooseProtocolVariant(std::span<const uint8_t> response, ProtocolVariant askedVariant, VariantChoice& out);

// Request and response layout of the clock status (0x09 / 0x89) for the connected unit's firmware.
inline bool clockStatusWideLayout(int connectedFirmware)
{
    return connectedFirmware >= kFwClockStatusWide;
}

// Whether bytes 16 and 17 of a unit's optical response are shown.
inline bool opticalExtraValid(int connectedFirmware, int unitFirmware, bool systemHasMrx72)
{
    return !systemHasMrx72 && connectedFirmware >= kFwOpticalExtra && unitFirmware >= kFwOpticalExtra;
}

} // namespace cvm
