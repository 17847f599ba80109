#pragma once
// Decoders of the status responses. Each takes the response bytes (normally the engine's 120-byte
// `rcvCmd`), fills a plain struct and returns 1, or a negative code without touching anything past
// the frame: Malformed when the frame is too short for its layout or has the wrong length, -10 when an
// echo does not match or there is no entry. The status readers copy the structs into the model.
// Slot status (0xA3) and routing numbers (0xAD) are in responses_slot.h and responses_routing.h.

#include "link/protocol_variant.h"
#include "link/responses_common.h"

#include "model/const_data.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace cvm {

// Module type codes that count as a module: below 25 and not one of the two "Unknown" entries.
bool isKnownModuleType(uint8_t code);
// The module type as the console keeps it: unknown codes become 0 (no module).
uint8_t normaliseModuleType(uint8_t code);
inline constexpr uint8_t kModuleTypeCommIf = 22;

// 0x82 system status.
struct SystemStatus {
    uint8_t flags = 0;       // byte 2 as sent
    uint16_t presence = 0;   // bit n = unit ID n present
    bool hasKeyLock = false; // the frame carries the key-lock bytes
    uint16_t keyLock = 0;    // bit n = unit ID n locked
    uint8_t errorFlags() const { return flags & 0x38; }
    bool present(int id) const { return id >= 0 && id < kMaxUnits && (presence >> id & 1); }
    bool locked(int id) const { return id >= 0 && id < kMaxUnits && (keyLock >> id & 1); }
};
int decodeSystemStatus(std::span<const uint8_t> response, SystemStatus& out);

// 0x83 unit configuration.
struct ConfiguredSlot {
    uint8_t type = 0;  // normalised (unknown codes are 0)
    uint8_t chnum = 0; // 0 for no module, 4 for a communication interface, at most 128
};
struct UnitConfiguration {
    uint8_t slots = 0; // 6 ("VXB-16") or 11 ("VXB-64")
    std::array<ConfiguredSlot, kMaxSlots> modules{};
    VersionBytes firmware;
    bool hasMrx72 = false;
    VersionBytes mrx72;
    bool isVxb64() const { return slots == 11; }
};
// -100 when the unit reports neither 6 nor 11 slots.
int decodeUnitConfiguration(std::span<const uint8_t> response, ProtocolVariant variant, UnitConfiguration& out);

// 0x84 audio peak. Peak codes: 0 white, 1 red, 2 green, 3 yellow.
inline bool peaksFrozen(uint8_t status)
{
    return (status & 0x30) != 0;
}
struct AudioPeakModules { // block 0
    uint8_t status = 0;
    std::array<std::array<uint8_t, 8>, kMaxSlots> codes{}; // [slot][channel]
    uint8_t meterSlot = 255;
    uint8_t meterChannel = 255;
    uint8_t meterValue = 255; // 0..20, 255 = none
    bool frozen() const { return peaksFrozen(status); }
};
// Malformed unless (DBC - 4) / 2 is 11.
int decodeAudioPeakModules(std::span<const uint8_t> response, AudioPeakModules& out);

struct AudioPeakVirtual { // blocks 1 and 2: 16 virtual slots, two bytes each
    uint8_t status = 0;
    std::array<uint8_t, 32> table{};
    bool frozen() const { return peaksFrozen(status); }
};
// Malformed unless DBC is 33.
int decodeAudioPeakVirtual(std::span<const uint8_t> response, AudioPeakVirtual& out);
// Code of index `x` (0..7) of virtual slot `vslot` in a table of two bytes per virtual slot (the
// 32 bytes of one block, or blocks 1 and 2 joined into 64); 0 outside the table.
uint8_t virtualPeakCode(std::span<const uint8_t> table, size_t vslot, size_t x);

struct AudioPeakMadi { // block slot + 3
    uint8_t status = 0;
    uint8_t channels = 0;
    std::array<uint8_t, kMaxModuleChannels> codes{};
    bool frozen() const { return peaksFrozen(status); }
};
// `channels` is the module's channel count (at most 128); Malformed when the frame holds fewer.
int decodeAudioPeakMadi(std::span<const uint8_t> response, int channels, AudioPeakMadi& out);

// 0x85 error status.
struct ErrorStatus {
    uint8_t pending = 0;
    uint8_t code = 0;
    uint8_t detailCount = 0;
    std::array<uint8_t, 4> detail{};
    // The entry as one array: the code followed by its detail bytes.
    std::vector<uint8_t> entry() const;
};
// Number of detail bytes that follow error code `code`.
int errorDetailCount(uint8_t code);
// -10 when no entry is pending.
int decodeErrorStatus(std::span<const uint8_t> response, ErrorStatus& out);

// 0x87 optical power (0.1 uW) and temperature (1/256 degC), both sides.
struct OpticalStatus {
    uint16_t tempDown = 0;
    uint16_t txDown = 0;
    uint16_t rxDown = 0;
    uint16_t tempUp = 0;
    uint16_t txUp = 0;
    uint16_t rxUp = 0;
    uint8_t neighbours = 0; // low nibble: neighbour over the up side, high nibble: down side
    bool hasExtra = false;  // bytes 16, 17 are present
    uint8_t extra1 = 0;
    uint8_t extra2 = 0;
};
int decodeOpticalStatus(std::span<const uint8_t> response, OpticalStatus& out);
// 10 * log10(raw * 0.0001); -infinity for 0.
double opticalPowerDbm(uint16_t raw);
inline double opticalTemperature(uint16_t raw)
{
    return raw / 256.0;
}

// 0x89 clock status.
struct ClockStatus {
    uint8_t raw = 0;
    uint8_t fs = 2;     // 0 48 kHz, 1 96 kHz, 2 unknown
    uint8_t source = 4; // 0 INT, 1 WORD, 2 AES3, 3 BB, 4 unknown
};
int decodeClockStatus(std::span<const uint8_t> response, int connectedFirmware, ClockStatus& out);

// 0x8B extra status.
struct ExtraStatus {
    uint8_t connectedUnit = 255;
    uint8_t clockMaster = 255; // 255 when the reported ID is not one of the present units
};
int decodeExtraStatus(std::span<const uint8_t> response, std::span<const uint8_t> presentIds, ExtraStatus& out);

// 0x8C serial-format setting byte, 0x9F E2 mask.
int decodeSerialSetting(std::span<const uint8_t> response, uint8_t& setting);
int decodeE2Mask(std::span<const uint8_t> response, uint8_t& mask);

// 0x8D GPI states.
struct GpiStatus {
    uint8_t status = 0;
    uint8_t channels = 0;
    std::array<uint8_t, kMaxModuleChannels> on{}; // 1 = the GPI channel is on
    bool frozen() const { return peaksFrozen(status); }
};
// Malformed when the frame holds fewer than `channels` (at most 128) states.
int decodeGpiStatus(std::span<const uint8_t> response, int channels, GpiStatus& out);

// 0x8F program versions.
struct ProgramVersions {
    uint8_t slots = 0; // the count sent, limited to 11
    uint8_t fpga = 0;
    std::array<uint8_t, kMaxSlots> module{};
};
int decodeProgramVersions(std::span<const uint8_t> response, ProgramVersions& out);

// 0x9B register read.
inline constexpr uint8_t kRegBoxSwitches = 80;
inline constexpr uint8_t kRegNoFader = 91;
inline constexpr uint8_t kRegCommentarySetting = 92;
inline constexpr uint8_t kRegBoxRevisions = 93;
inline constexpr uint8_t kRegLevelThresholds = 112;
inline constexpr uint8_t kRegFaderThreshold = 128;
inline constexpr uint8_t kRegBoxChannelCounts = 129;
inline constexpr uint8_t kRegMonitorThreshold = 134;
struct RegisterRead {
    uint8_t unit = 0;
    uint8_t slot = 0;
    uint8_t reg = 0;
    std::vector<uint8_t> data; // exactly the count asked for
    uint8_t byte(size_t i) const { return i < data.size() ? data[i] : 0; }
    // 16-bit value stored low byte first at data[i], data[i + 1].
    uint16_t le16(size_t i) const { return static_cast<uint16_t>(byte(i + 1) << 8 | byte(i)); }
};
// Takes the request's unit, slot, register and count. Malformed when fewer than `count` data bytes came;
// -10 for the channel-count register (129) when the echoed unit, slot or register differs.
int decodeRegisterRead(std::span<const uint8_t> response, uint8_t unit, uint8_t slot, uint8_t reg, uint8_t count,
                       RegisterRead& out);

// 0xB3 unit name: the name bytes up to the first zero (at most 32), still in the link's code page.
int decodeUnitNameBytes(std::span<const uint8_t> response, QByteArray& nameBytes);

} // namespace cvm
