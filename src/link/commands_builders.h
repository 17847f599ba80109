#pragma once
// Request frames of every binary command: pure functions returning DBC, code, data and a checksum
// byte of 0 that the transaction engine fills in before sending. Multi-byte values are big-endian
// unless noted (low byte first).

#include "link/frame.h"
#include "link/protocol_variant.h"

#include <array>
#include <cstdint>

namespace cvm {

namespace cmd {
inline constexpr uint8_t RdSystemStatus = 0x02;
inline constexpr uint8_t RdUnitConfiguration = 0x03;
inline constexpr uint8_t RdAudioPeak = 0x04;
inline constexpr uint8_t RdErrSts = 0x05;
inline constexpr uint8_t WrKeyLock = 0x06;
inline constexpr uint8_t RdOptTempStatus = 0x07;
inline constexpr uint8_t SetMasterClk = 0x08;
inline constexpr uint8_t RdMasterClk = 0x09;
inline constexpr uint8_t RdExtraStatus = 0x0B;
inline constexpr uint8_t RdSerialSetting = 0x0C;
inline constexpr uint8_t RdGpiStatus = 0x0D;
inline constexpr uint8_t RdFpgaVersions = 0x0F;
inline constexpr uint8_t DelAllRoutings = 0x10;
inline constexpr uint8_t SetLvlColThr = 0x14;
inline constexpr uint8_t ExecuteRoutings = 0x17;
inline constexpr uint8_t PresetGpiNo = 0x18;
inline constexpr uint8_t PresetLrn = 0x19; // also the two group forms
inline constexpr uint8_t Set1stRtNoByGrpRtng = 0x1A;
inline constexpr uint8_t ReadModRegs = 0x1B;
inline constexpr uint8_t SetThreshold = 0x1C; // fader-on and monitor-call thresholds
inline constexpr uint8_t SetSerialFormat = 0x1D;
inline constexpr uint8_t WrE2Mask = 0x1E;
inline constexpr uint8_t RdE2Mask = 0x1F;
inline constexpr uint8_t InitAllChParams = 0x20;
inline constexpr uint8_t ErrorControl = 0x21;
inline constexpr uint8_t SetMonChannel = 0x22;
inline constexpr uint8_t RdSlotStatus = 0x23;
inline constexpr uint8_t SetPhantom = 0x24;
inline constexpr uint8_t SetLimiter = 0x25;
inline constexpr uint8_t SetPad = 0x26;
inline constexpr uint8_t ChangeGain = 0x27;
inline constexpr uint8_t SetSrc = 0x28;
inline constexpr uint8_t MadiParamCont = 0x29;
inline constexpr uint8_t GpiParamCont = 0x2A;
inline constexpr uint8_t RdRoutingNo = 0x2D;
inline constexpr uint8_t Set2wParams = 0x2E;
inline constexpr uint8_t WrUnitName = 0x31;
inline constexpr uint8_t RdUnitName = 0x33;
} // namespace cmd

// Request bytes that tell the newer protocol variants apart.
inline constexpr uint8_t kRequestMarkAA = 0xAA;
inline constexpr uint8_t kConfigFirstUnit = 0xBB; // 0x03 extra byte for the first unit of the list
inline constexpr uint8_t kConfigOtherUnit = 0xAA;
inline constexpr uint8_t kPresetLrnFlag = 0x20; // option bit of the number and group-only forms
inline constexpr uint8_t kSerialHostRelease = 238;
inline constexpr uint8_t kSerialNoHostChange = 255;
inline constexpr uint8_t kCommentaryGpiSub = 0xAA; // sub-address of a commentary box's GPI numbers

Frame buildRdSystemStatus(ProtocolVariant variant);
Frame buildRdUnitConfiguration(uint8_t id, ProtocolVariant variant, uint8_t extra);
// block: 0 the unit's modules, 1 and 2 virtual slots 0..15 and 16..31, slot + 3 a MADI module.
Frame buildRdAudioPeak(uint8_t unit, uint8_t block);
Frame buildRdErrSts();
// Bitmap high byte first; bit n = unit ID n.
Frame buildWrKeyLock(bool lock, uint16_t unitBitmap);
Frame buildRdOptTempStatus(uint8_t unit);
Frame buildSetMasterClk(uint8_t unit, uint8_t source, uint8_t fs);
Frame buildRdMasterClk(uint8_t unit, int connectedFirmware);
Frame buildRdExtraStatus();
Frame buildRdSerialSetting(uint8_t unit);
Frame buildRdGpiStatus(uint8_t unit, uint8_t slot);
Frame buildRdFpgaVersions(uint8_t unit);
Frame buildDelAllRoutings(uint8_t option);
Frame buildSetLvlColThr(uint16_t threshold1, uint16_t threshold2, uint16_t threshold3);
Frame buildExecuteRoutings();
Frame buildPresetGpiNo(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint8_t number, uint8_t oldNumber);
// Numbers are sent as the caller gives them (the routing engine sends number - 1).
Frame buildPresetLrn(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint16_t number, uint16_t oldNumber);
Frame buildSetRtGrp(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint8_t group, uint8_t oldGroup);
Frame buildSetGrpOnly(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint8_t group, uint8_t oldGroup);
// Bitmap low byte first.
Frame buildSet1stRtNoByGrpRtng(uint8_t firstNumberMinusOne, uint16_t unitBitmap);
Frame buildReadModRegs(uint8_t unit, uint8_t slot, uint8_t reg, uint8_t count);
Frame buildSetFdrOnThr(uint8_t threshold);
Frame buildSetMonCallThr(uint16_t threshold);
// hostUnit 255: no host change, value 0 for format 0 else format + 3, plus the bitmap (low byte
// first) when it is non-zero; 238: release the host (255); any other: that unit becomes host (+ 10).
Frame buildSetSerialFormat(uint8_t format, uint8_t hostUnit, uint16_t unitBitmap);
Frame buildWrE2Mask(uint8_t unit, uint8_t mask);
Frame buildRdE2Mask(uint8_t unit);
Frame buildInitAllChParams(uint8_t option);
// Variant 0 carries no data; the newer variants name the unit and the slot (or 20 + box ID).
Frame buildErrorControl(ProtocolVariant variant, uint8_t unit, uint8_t slotOrBox);
Frame buildSetMonChannel(uint8_t unit, uint8_t slot, uint8_t ch, bool on);
Frame buildRdSlotStatus(uint8_t unit, uint8_t slot);
Frame buildSetPhantom(uint8_t unit, uint8_t slot, uint8_t ch, bool on);
Frame buildSetLimiter(uint8_t unit, uint8_t slot, uint8_t ch, bool on);
Frame buildSetPad(uint8_t unit, uint8_t slot, uint8_t ch, bool on);
Frame buildChangeGain(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t value);
Frame buildSetSrc(uint8_t unit, uint8_t slot, uint8_t channelPair, bool on);
Frame buildMadiParamCont(uint8_t unit, uint8_t slot, uint8_t parameterBits, bool on);
Frame buildGpiParamCont(uint8_t unit, uint8_t slot, uint8_t boxId, uint8_t ch, uint8_t parameterBits, bool on);
Frame buildRdRoutingNo(uint8_t unit, uint8_t slot);
Frame buildRdRoutingNo(uint8_t unit, uint8_t slot, uint8_t part);
// packed: bits 0-1 selector (1 power, 2 termination), bit 4 power, bit 5 termination.
Frame buildSet2wParams(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t packed);
Frame buildWrUnitName(uint8_t unit, const std::array<uint8_t, 32>& nameBytes);
Frame buildRdUnitName(uint8_t unit);

} // namespace cvm
