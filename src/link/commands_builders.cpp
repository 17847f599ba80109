/*
 * Turns typed arguments into request frames without keeping any state between calls. Each builder
 * picks the command code and lays its arguments out in the byte order that command uses, and
 * makeFrame adds the length in front and the checksum place at the end; the unit name is put
 * together by hand. A few builders choose between layouts by protocol variant, firmware or special
 * argument values. Arguments are not range-checked, so callers must pass values that fit the
 * packed fields.
 */
#include "link/commands_builders.h"

#include "link/protocol_variant.h"

namespace cvm {

namespace {

uint8_t hi(uint16_t v)
{
    return static_cast<uint8_t>(v >> 8);
}
uint8_t lo(uint16_t v)
{
    return static_cast<uint8_t>(v & 0xFF);
}
uint8_t onOff(bool on)
{
    return on ? 1 : 0;
}

} // namespace

Frame buildRdSystemStatus(ProtocolVariant variant)
{
    if (variant == ProtocolVariant::Legacy)
        return makeFrame(cmd::RdSystemStatus);
    // The mark byte makes this a one-byte request, 01 02 AA 00, while the Legacy form is just 00
    // 02 00.
    return makeFrame(cmd::RdSystemStatus, {kRequestMarkAA});
}

Frame buildRdUnitConfiguration(uint8_t id, ProtocolVariant variant, uint8_t extra)
{
    // Legacy requests have no place for `extra`, so its value is ignored there.
    if (variant == ProtocolVariant::Legacy)
        return makeFrame(cmd::RdUnitConfiguration, {id});
    return makeFrame(cmd::RdUnitConfiguration, {id, extra});
}

Frame buildRdAudioPeak(uint8_t unit, uint8_t block)
{
    return makeFrame(cmd::RdAudioPeak, {unit, block});
}

Frame buildRdErrSts()
{
    return makeFrame(cmd::RdErrSts);
}

Frame buildWrKeyLock(bool lock, uint16_t unitBitmap)
{
    // Locking units 1 and 8 means bitmap 0x0102, which gives 03 06 01 01 02 00.
    return makeFrame(cmd::WrKeyLock, {onOff(lock), hi(unitBitmap), lo(unitBitmap)});
}

Frame buildRdOptTempStatus(uint8_t unit)
{
    return makeFrame(cmd::RdOptTempStatus, {unit});
}

Frame buildSetMasterClk(uint8_t unit, uint8_t source, uint8_t fs)
{
    // The shift binds tighter than the OR: fs 2 with source 3 gives 16 + 3 = 19. Source must stay
    // within 0..7 or it spills into the fs bits, and fs above 31 loses its top bits in the cast.
    return makeFrame(cmd::SetMasterClk, {unit, static_cast<uint8_t>(fs << 3 | source)});
}

Frame buildRdMasterClk(uint8_t unit, int connectedFirmware)
{
    // The layout here follows the connected firmware, not the ProtocolVariant that the other
    // two-form builders take.
    if (clockStatusWideLayout(connectedFirmware))
        return makeFrame(cmd::RdMasterClk, {unit, kRequestMarkAA});
    return makeFrame(cmd::RdMasterClk, {unit});
}

Frame buildRdExtraStatus()
{
    return makeFrame(cmd::RdExtraStatus);
}

Frame buildRdSerialSetting(uint8_t unit)
{
    return makeFrame(cmd::RdSerialSetting, {unit});
}

Frame buildRdGpiStatus(uint8_t unit, uint8_t slot)
{
    return makeFrame(cmd::RdGpiStatus, {unit, slot});
}

Frame buildRdFpgaVersions(uint8_t unit)
{
    return makeFrame(cmd::RdFpgaVersions, {unit});
}

Frame buildDelAllRoutings(uint8_t option)
{
    return makeFrame(cmd::DelAllRoutings, {option});
}

Frame buildSetLvlColThr(uint16_t threshold1, uint16_t threshold2, uint16_t threshold3)
{
    // Each threshold takes two bytes, so 300 goes out as 01 2C and the data part is always six
    // bytes.
    return makeFrame(cmd::SetLvlColThr,
                     {hi(threshold1), lo(threshold1), hi(threshold2), lo(threshold2), hi(threshold3), lo(threshold3)});
}

Frame buildExecuteRoutings()
{
    return makeFrame(cmd::ExecuteRoutings);
}

Frame buildPresetGpiNo(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint8_t number, uint8_t oldNumber)
{
    return makeFrame(cmd::PresetGpiNo, {unit, slot, ch, option, number, oldNumber});
}

Frame buildPresetLrn(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint16_t number, uint16_t oldNumber)
{
    // The flag is ORed in whatever the caller passed, so option 1 becomes 0x21. Two-byte numbers
    // make eight data bytes, which sets this form apart from the six-byte group forms under the
    // same code.
    return makeFrame(cmd::PresetLrn, {unit, slot, ch, static_cast<uint8_t>(option | kPresetLrnFlag), hi(number),
                                      lo(number), hi(oldNumber), lo(oldNumber)});
}

Frame buildSetRtGrp(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint8_t group, uint8_t oldGroup)
{
    // The option goes out unchanged: with bit 0x20 already set, this would be the very frame
    // buildSetGrpOnly makes.
    return makeFrame(cmd::PresetLrn, {unit, slot, ch, option, group, oldGroup});
}

Frame buildSetGrpOnly(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint8_t group, uint8_t oldGroup)
{
    // Shares the flag with buildPresetLrn but sends one-byte groups, so only the length separates
    // the two.
    return makeFrame(cmd::PresetLrn, {unit, slot, ch, static_cast<uint8_t>(option | kPresetLrnFlag), group, oldGroup});
}

Frame buildSet1stRtNoByGrpRtng(uint8_t firstNumberMinusOne, uint16_t unitBitmap)
{
    // The byte order is the reverse of buildWrKeyLock: bitmap 0x0102 goes out as 02 01.
    return makeFrame(cmd::Set1stRtNoByGrpRtng, {firstNumberMinusOne, lo(unitBitmap), hi(unitBitmap)});
}

Frame buildReadModRegs(uint8_t unit, uint8_t slot, uint8_t reg, uint8_t count)
{
    return makeFrame(cmd::ReadModRegs, {unit, slot, reg, count});
}

Frame buildSetFdrOnThr(uint8_t threshold)
{
    // The first 0 selects the fader-on threshold. The second fills the high-byte place, so both
    // threshold forms carry three data bytes.
    return makeFrame(cmd::SetThreshold, {0, 0, threshold});
}

Frame buildSetMonCallThr(uint16_t threshold)
{
    return makeFrame(cmd::SetThreshold, {1, hi(threshold), lo(threshold)});
}

Frame buildSetSerialFormat(uint8_t format, uint8_t hostUnit, uint16_t unitBitmap)
{
    // The two special host values must be tested before the general case, which would otherwise
    // add 10 to them. Format and bitmap count only in this branch.
    if (hostUnit == kSerialNoHostChange) {
        // Formats 1 and 2 become 4 and 5, while 0 stays 0.
        const uint8_t v = format == 0 ? 0 : static_cast<uint8_t>(format + 3);
        if (unitBitmap != 0)
            return makeFrame(cmd::SetSerialFormat, {v, lo(unitBitmap), hi(unitBitmap)});
        return makeFrame(cmd::SetSerialFormat, {v});
    }
    if (hostUnit == kSerialHostRelease)
        return makeFrame(cmd::SetSerialFormat, {255});
    // Unit 5 as host is sent as 15.
    return makeFrame(cmd::SetSerialFormat, {static_cast<uint8_t>(hostUnit + 10)});
}

Frame buildWrE2Mask(uint8_t unit, uint8_t mask)
{
    return makeFrame(cmd::WrE2Mask, {unit, mask});
}

Frame buildRdE2Mask(uint8_t unit)
{
    return makeFrame(cmd::RdE2Mask, {unit});
}

Frame buildInitAllChParams(uint8_t option)
{
    return makeFrame(cmd::InitAllChParams, {option});
}

Frame buildErrorControl(ProtocolVariant variant, uint8_t unit, uint8_t slotOrBox)
{
    // Unit and slotOrBox are ignored for Legacy.
    if (variant == ProtocolVariant::Legacy)
        return makeFrame(cmd::ErrorControl);
    return makeFrame(cmd::ErrorControl, {unit, slotOrBox});
}

Frame buildSetMonChannel(uint8_t unit, uint8_t slot, uint8_t ch, bool on)
{
    return makeFrame(cmd::SetMonChannel, {unit, slot, ch, onOff(on)});
}

Frame buildRdSlotStatus(uint8_t unit, uint8_t slot)
{
    // The mark is sent for every variant, since this request has a single form.
    return makeFrame(cmd::RdSlotStatus, {unit, slot, kRequestMarkAA});
}

Frame buildSetPhantom(uint8_t unit, uint8_t slot, uint8_t ch, bool on)
{
    return makeFrame(cmd::SetPhantom, {unit, slot, ch, onOff(on)});
}

Frame buildSetLimiter(uint8_t unit, uint8_t slot, uint8_t ch, bool on)
{
    return makeFrame(cmd::SetLimiter, {unit, slot, ch, onOff(on)});
}

Frame buildSetPad(uint8_t unit, uint8_t slot, uint8_t ch, bool on)
{
    return makeFrame(cmd::SetPad, {unit, slot, ch, onOff(on)});
}

Frame buildChangeGain(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t value)
{
    return makeFrame(cmd::ChangeGain, {unit, slot, ch, value});
}

Frame buildSetSrc(uint8_t unit, uint8_t slot, uint8_t channelPair, bool on)
{
    return makeFrame(cmd::SetSrc, {unit, slot, channelPair, onOff(on)});
}

Frame buildMadiParamCont(uint8_t unit, uint8_t slot, uint8_t parameterBits, bool on)
{
    return makeFrame(cmd::MadiParamCont, {unit, slot, parameterBits, onOff(on)});
}

Frame buildGpiParamCont(uint8_t unit, uint8_t slot, uint8_t boxId, uint8_t ch, uint8_t parameterBits, bool on)
{
    return makeFrame(cmd::GpiParamCont, {unit, slot, boxId, ch, parameterBits, onOff(on)});
}

Frame buildRdRoutingNo(uint8_t unit, uint8_t slot)
{
    return makeFrame(cmd::RdRoutingNo, {unit, slot});
}

Frame buildRdRoutingNo(uint8_t unit, uint8_t slot, uint8_t part)
{
    return makeFrame(cmd::RdRoutingNo, {unit, slot, part});
}

Frame buildSet2wParams(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t packed)
{
    // Unpacks one byte into three: 0x21 gives selector 1, power 0, termination 1. Bits 2, 3, 6 and
    // 7 are dropped.
    return makeFrame(cmd::Set2wParams,
                     {unit, slot, ch, static_cast<uint8_t>(packed & 3), static_cast<uint8_t>((packed >> 4) & 1),
                      static_cast<uint8_t>((packed >> 5) & 1)});
}

Frame buildWrUnitName(uint8_t unit, const std::array<uint8_t, 32>& nameBytes)
{
    // makeFrame takes an initializer list, which cannot be filled from an array, so the same
    // layout is built here step by step.
    Frame f;
    f.reserve(3 + 1 + nameBytes.size());
    // The length counts the unit byte and all 32 name bytes, 33 in total, and the finished frame
    // has 36 bytes. The name always goes out at full length.
    f.push_back(static_cast<uint8_t>(1 + nameBytes.size()));
    f.push_back(cmd::WrUnitName);
    f.push_back(unit);
    f.insert(f.end(), nameBytes.begin(), nameBytes.end());
    f.push_back(0);
    return f;
}

Frame buildRdUnitName(uint8_t unit)
{
    return makeFrame(cmd::RdUnitName, {unit});
}

} // namespace cvm
