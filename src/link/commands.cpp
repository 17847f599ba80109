/*
 * Turns each command into a request frame, sends it over the channel and returns a result code.
 * Members without an output argument go straight to send; those with one go through sendAndDecode,
 * which parses the channel's last response once the send has returned 1. Failed writes whose
 * outcome is unknown pass through an optional read-back hook before the code reaches the caller.
 * The object keeps no copy of the unit's settings, so old values, channel counts and firmware
 * numbers come from the caller.
 */
#include "link/commands.h"
#include "base/link_result.h"
#include "link/link_engine.h"

#include <exception>
#include <span>

namespace cvm {

namespace {

// A view into the channel's own buffer, not a copy: it must be decoded before another command
// replaces the response.
std::span<const uint8_t> bytesOf(const ResponseBuffer& b)
{
    return std::span<const uint8_t>(b.data(), b.size());
}

// A command answered by a plain acknowledgement changes something on the unit.
bool isWriteCommand(uint8_t code)
{
    return !LinkEngine::isDataResponseCommand(code);
}

} // namespace

// The channel is kept by reference and must outlive this object; the codec is owned.
Commands::Commands(CommandChannel& channel, NameCodec codec) : channel_(channel), codec_(std::move(codec)) {}

// Takes the frame by value because the channel receives it by non-const reference and may alter
// it. The read-back hook then sees this same copy.
int Commands::send(Frame frame, uint8_t retry)
{
    // No exception may leave a command: the callers only understand result codes.
    try {
        const int rc = channel_.HandleSendCommand(frame, retry);
        // The size test comes before frame[1], the command code, is read. The hook runs only when
        // it is set, the command is a write and the code leaves the outcome open; a result of 1 or
        // a definite failure is returned as it is.
        if (rc == 1 || !writeReadBack_ || frame.size() < 2 || !isWriteCommand(frame[1]) || !writeOutcomeUnknown(rc))
            return rc;
        return writeReadBack_(frame, rc);
    } catch (const std::exception&) {
        // Also reached when the read-back hook throws, in which case the write's own code is lost.
        return int(LinkResult::GaveUp);
    }
}

// On a failed send the decoder does not run, so the caller's output keeps what it held before. On
// success the decoder's code replaces the 1. Decoders may capture by reference, as they run before
// this returns.
template <typename Decode> int Commands::sendAndDecode(Frame frame, Decode decode, uint8_t retry)
{
    const int rc = send(std::move(frame), retry);
    if (rc != 1)
        return rc;
    return decode(bytesOf(channel_.rcvCmd()));
}

// A connection test makes a single attempt, so its failure comes back without the two further
// tries of a normal read. The raw answer stays available through response().
int Commands::cmdRdSystemStatus(ProtocolVariant variant, bool test)
{
    return send(buildRdSystemStatus(variant), test ? kTestRetries : kRetries);
}

int Commands::cmdRdSystemStatus(ProtocolVariant variant, bool test, SystemStatus& out)
{
    return sendAndDecode(
        buildRdSystemStatus(variant), [&](auto r) { return decodeSystemStatus(r, out); },
        test ? kTestRetries : kRetries);
}

int Commands::cmdRdUnitConfiguration(uint8_t id, ProtocolVariant variant, uint8_t extra)
{
    return send(buildRdUnitConfiguration(id, variant, extra));
}

// The variant goes to both the builder and the decoder, because the response must be read with the
// layout that was asked for.
int Commands::cmdRdUnitConfiguration(uint8_t id, ProtocolVariant variant, uint8_t extra, UnitConfiguration& out)
{
    return sendAndDecode(buildRdUnitConfiguration(id, variant, extra),
                         [&](auto r) { return decodeUnitConfiguration(r, variant, out); });
}

int Commands::cmdRdAudioPeak(uint8_t unit, uint8_t block)
{
    return send(buildRdAudioPeak(unit, block));
}

int Commands::cmdRdAudioPeak(uint8_t unit, AudioPeakModules& out)
{
    return sendAndDecode(buildRdAudioPeak(unit, 0), [&](auto r) { return decodeAudioPeakModules(r, out); });
}

int Commands::cmdRdAudioPeak(uint8_t unit, uint8_t block, AudioPeakVirtual& out)
{
    return sendAndDecode(buildRdAudioPeak(unit, block), [&](auto r) { return decodeAudioPeakVirtual(r, out); });
}

// Block numbers for MADI slots start at 3, after blocks 0 to 2 of the other two forms: slot 0 asks
// for block 3 and slot 1 for block 4. The channel count is not sent; it only guides the decoder.
int Commands::cmdRdAudioPeak(uint8_t unit, uint8_t madiSlot, int channels, AudioPeakMadi& out)
{
    return sendAndDecode(buildRdAudioPeak(unit, static_cast<uint8_t>(madiSlot + 3)),
                         [&](auto r) { return decodeAudioPeakMadi(r, channels, out); });
}

int Commands::cmdRdErrSts(std::vector<uint8_t>& code, int& remaining)
{
    // Cleared before sending, unlike the outputs of the other reading members, so a failed send
    // leaves an empty code and 0 remaining, not the previous error.
    code.clear();
    remaining = 0;
    return sendAndDecode(buildRdErrSts(), [&](auto r) {
        ErrorStatus e;
        const int rc = decodeErrorStatus(r, e);
        // Taken whatever the decoder returned, while code is filled only when the response was
        // accepted.
        remaining = e.pending;
        if (rc == kRespOk)
            code = e.entry();
        return rc;
    });
}

int Commands::cmdWrKeyLock(bool lock, uint16_t unitBitmap)
{
    return send(buildWrKeyLock(lock, unitBitmap));
}

int Commands::cmdRdOptTempStatus(uint8_t unit)
{
    return send(buildRdOptTempStatus(unit));
}

int Commands::cmdRdOptTempStatus(uint8_t unit, OpticalStatus& out)
{
    return sendAndDecode(buildRdOptTempStatus(unit), [&](auto r) { return decodeOpticalStatus(r, out); });
}

int Commands::cmdSetMasterClk(uint8_t unit, uint8_t source, uint8_t fs)
{
    return send(buildSetMasterClk(unit, source, fs));
}

int Commands::cmdRdMasterClk(uint8_t unit, int connectedFirmware)
{
    return send(buildRdMasterClk(unit, connectedFirmware));
}

// The firmware number shapes both the request and the decoding, so one value must serve both; a
// different number for each could misread the answer.
int Commands::cmdRdMasterClk(uint8_t unit, int connectedFirmware, ClockStatus& out)
{
    return sendAndDecode(buildRdMasterClk(unit, connectedFirmware),
                         [&](auto r) { return decodeClockStatus(r, connectedFirmware, out); });
}

int Commands::cmdRdExtraStatus()
{
    return send(buildRdExtraStatus());
}

// presentIds is not part of the request. It is a view used while decoding, so the caller's array
// must stay alive until this returns.
int Commands::cmdRdExtraStatus(std::span<const uint8_t> presentIds, ExtraStatus& out)
{
    return sendAndDecode(buildRdExtraStatus(), [&](auto r) { return decodeExtraStatus(r, presentIds, out); });
}

int Commands::cmdRdSerialSetting(uint8_t unit)
{
    return send(buildRdSerialSetting(unit));
}

int Commands::cmdRdSerialSetting(uint8_t unit, uint8_t& setting)
{
    return sendAndDecode(buildRdSerialSetting(unit), [&](auto r) { return decodeSerialSetting(r, setting); });
}

int Commands::cmdRdGpiStatus(uint8_t unit, uint8_t slot)
{
    return send(buildRdGpiStatus(unit, slot));
}

int Commands::cmdRdGpiStatus(uint8_t unit, uint8_t slot, int channels, GpiStatus& out)
{
    return sendAndDecode(buildRdGpiStatus(unit, slot), [&](auto r) { return decodeGpiStatus(r, channels, out); });
}

int Commands::cmdRdFpgaVersions(uint8_t unit)
{
    return send(buildRdFpgaVersions(unit));
}

int Commands::cmdRdFpgaVersions(uint8_t unit, ProgramVersions& out)
{
    return sendAndDecode(buildRdFpgaVersions(unit), [&](auto r) { return decodeProgramVersions(r, out); });
}

int Commands::cmdDelAllRoutings(uint8_t option)
{
    return send(buildDelAllRoutings(option));
}

int Commands::cmdSetLvlColThr(uint16_t threshold1, uint16_t threshold2, uint16_t threshold3)
{
    return send(buildSetLvlColThr(threshold1, threshold2, threshold3));
}

int Commands::cmdExecuteRoutings()
{
    return send(buildExecuteRoutings());
}

// The caller supplies the old number as well as the new one, since nothing here remembers it. Both
// are 8-bit here, so up to 255, whereas cmdPresetLrn takes 16-bit numbers.
int Commands::cmdPresetGPI_No(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint8_t number, uint8_t oldNumber)
{
    return send(buildPresetGpiNo(unit, slot, ch, option, number, oldNumber));
}

int Commands::cmdPresetLrn(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint16_t number, uint16_t oldNumber)
{
    return send(buildPresetLrn(unit, slot, ch, option, number, oldNumber));
}

int Commands::cmdSetRtGrp(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint8_t group, uint8_t oldGroup)
{
    return send(buildSetRtGrp(unit, slot, ch, option, group, oldGroup));
}

int Commands::cmdSetGrpOnly(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint8_t group, uint8_t oldGroup)
{
    return send(buildSetGrpOnly(unit, slot, ch, option, group, oldGroup));
}

// The value is passed on unchanged, so the caller does the subtraction: 0 stands for first number
// 1.
int Commands::cmdSet1stRtNoByGrpRtng(uint8_t firstNumberMinusOne, uint16_t unitBitmap)
{
    return send(buildSet1stRtNoByGrpRtng(firstNumberMinusOne, unitBitmap));
}

int Commands::cmdReadModRegs(uint8_t unit, uint8_t slot, uint8_t reg, uint8_t count)
{
    return send(buildReadModRegs(unit, slot, reg, count));
}

// Unit, slot, register and count are given to the decoder too, so that it can relate the answer to
// this request.
int Commands::cmdReadModRegs(uint8_t unit, uint8_t slot, uint8_t reg, uint8_t count, RegisterRead& out)
{
    return sendAndDecode(buildReadModRegs(unit, slot, reg, count),
                         [&](auto r) { return decodeRegisterRead(r, unit, slot, reg, count, out); });
}

int Commands::cmdSetFdrOnThr(uint8_t threshold)
{
    return send(buildSetFdrOnThr(threshold));
}

int Commands::cmdSetMonCallThr(uint16_t threshold)
{
    return send(buildSetMonCallThr(threshold));
}

int Commands::cmdSetSerialFormat(uint8_t format, uint8_t hostUnit, uint16_t unitBitmap)
{
    return send(buildSetSerialFormat(format, hostUnit, unitBitmap));
}

int Commands::cmdWrE2Mask(uint8_t unit, uint8_t mask)
{
    return send(buildWrE2Mask(unit, mask));
}

int Commands::cmdRdE2Mask(uint8_t unit)
{
    return send(buildRdE2Mask(unit));
}

int Commands::cmdRdE2Mask(uint8_t unit, uint8_t& mask)
{
    return sendAndDecode(buildRdE2Mask(unit), [&](auto r) { return decodeE2Mask(r, mask); });
}

int Commands::cmdInitAllChParams(uint8_t option)
{
    return send(buildInitAllChParams(option));
}

int Commands::cmdErrorControl(ProtocolVariant variant, uint8_t unit, uint8_t slotOrBox)
{
    return send(buildErrorControl(variant, unit, slotOrBox));
}

// Always uses the legacy variant with unit and slot 0; use the other form to address one unit.
int Commands::cmdErrorControl()
{
    return send(buildErrorControl(ProtocolVariant::Legacy, 0, 0));
}

int Commands::cmdSetMonChannel(uint8_t unit, uint8_t slot, uint8_t ch, bool on)
{
    return send(buildSetMonChannel(unit, slot, ch, on));
}

int Commands::cmdRdSlotStatus(uint8_t unit, uint8_t slot)
{
    return send(buildRdSlotStatus(unit, slot));
}

// expectedType and channels describe the module the caller believes is in the slot. They go to the
// decoder only, not into the request.
int Commands::cmdRdSlotStatus(uint8_t unit, uint8_t slot, int expectedType, int channels, SlotStatus& out)
{
    return sendAndDecode(buildRdSlotStatus(unit, slot),
                         [&](auto r) { return decodeSlotStatus(r, expectedType, channels, out); });
}

int Commands::cmdSetPhantom(uint8_t unit, uint8_t slot, uint8_t ch, bool on)
{
    return send(buildSetPhantom(unit, slot, ch, on));
}

int Commands::cmdSetLimiter(uint8_t unit, uint8_t slot, uint8_t ch, bool on)
{
    return send(buildSetLimiter(unit, slot, ch, on));
}

int Commands::cmdSetPad(uint8_t unit, uint8_t slot, uint8_t ch, bool on)
{
    return send(buildSetPad(unit, slot, ch, on));
}

int Commands::cmdChangeGain(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t value)
{
    return send(buildChangeGain(unit, slot, ch, value));
}

int Commands::cmdSetSrc(uint8_t unit, uint8_t slot, uint8_t channelPair, bool on)
{
    return send(buildSetSrc(unit, slot, channelPair, on));
}

int Commands::cmdMadiParamCont(uint8_t unit, uint8_t slot, uint8_t parameterBits, bool on)
{
    return send(buildMadiParamCont(unit, slot, parameterBits, on));
}

int Commands::cmdGpiParamCont(uint8_t unit, uint8_t slot, uint8_t boxId, uint8_t ch, uint8_t parameterBits, bool on)
{
    return send(buildGpiParamCont(unit, slot, boxId, ch, parameterBits, on));
}

int Commands::cmdRdRoutingNo(uint8_t unit, uint8_t slot)
{
    return send(buildRdRoutingNo(unit, slot));
}

// The part is handed to a separate builder overload. Neither form decodes, so callers read the
// result from response() before sending anything else.
int Commands::cmdRdRoutingNo(uint8_t unit, uint8_t slot, uint8_t part)
{
    return send(buildRdRoutingNo(unit, slot, part));
}

int Commands::cmdSet2wParams(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t packed)
{
    return send(buildSet2wParams(unit, slot, ch, packed));
}

// The name is encoded with the current codec_, the same one cmdRdUnitName decodes with. Changing
// it through setNameCodec between a write and a read can make the name come back different.
int Commands::cmdWrUnitName(uint8_t unit, const QString& name)
{
    return send(buildWrUnitName(unit, codec_.encodeName(name)));
}

int Commands::cmdRdUnitName(uint8_t unit)
{
    return send(buildRdUnitName(unit));
}

int Commands::cmdRdUnitName(uint8_t unit, QString& name)
{
    return sendAndDecode(buildRdUnitName(unit), [&](auto r) {
        QByteArray bytes;
        const int rc = decodeUnitNameBytes(r, bytes);
        // Text is converted only from an accepted response; otherwise name keeps its earlier value
        // and the caller gets the decoder's code.
        if (rc == kRespOk)
            name = codec_.decode(bytes);
        return rc;
    });
}

} // namespace cvm
