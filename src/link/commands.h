#pragma once
// The command catalogue as the main window's members: each builds its request frame, sends it
// through the transaction engine with 3 attempts (1 for the system-status connection test) and
// returns the engine's result code. Reading members have a second form that also decodes the
// response into a struct when the command succeeded, returning the decoder's code (Malformed for a
// malformed response, -10 where the layout defines it) instead of 1.

#include "link/command_channel.h"
#include "link/commands_builders.h"
#include "link/name_codec.h"
#include "link/responses.h"
#include "link/responses_routing.h"
#include "link/responses_slot.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace cvm {

class Commands {
public:
    static constexpr uint8_t kRetries = 3;
    static constexpr uint8_t kTestRetries = 1;

    explicit Commands(CommandChannel& channel, NameCodec codec = NameCodec());

    const NameCodec& nameCodec() const { return codec_; }
    void setNameCodec(const NameCodec& codec) { codec_ = codec; }
    // Called when a write (a command that changes the unit) failed with a code after which the unit may
    // still have carried it out (writeOutcomeUnknown), before anything else is sent. It reads the value
    // back and returns 1 when the unit now holds what the write asked for, else the write's code.
    using WriteReadBack = std::function<int(const Frame& write, int rc)>;
    void setWriteReadBack(WriteReadBack readBack) { writeReadBack_ = std::move(readBack); }

    // The last response (meaningful after a result of 1).
    const ResponseBuffer& response() const { return channel_.rcvCmd(); }

    int cmdRdSystemStatus(ProtocolVariant variant, bool test);
    int cmdRdSystemStatus(ProtocolVariant variant, bool test, SystemStatus& out);
    int cmdRdUnitConfiguration(uint8_t id, ProtocolVariant variant, uint8_t extra);
    int cmdRdUnitConfiguration(uint8_t id, ProtocolVariant variant, uint8_t extra, UnitConfiguration& out);
    int cmdRdAudioPeak(uint8_t unit, uint8_t block);
    int cmdRdAudioPeak(uint8_t unit, AudioPeakModules& out);                              // block 0
    int cmdRdAudioPeak(uint8_t unit, uint8_t block, AudioPeakVirtual& out);               // blocks 1, 2
    int cmdRdAudioPeak(uint8_t unit, uint8_t madiSlot, int channels, AudioPeakMadi& out); // block slot + 3
    // `code` receives the error code followed by its detail bytes, `remaining` the pending count.
    int cmdRdErrSts(std::vector<uint8_t>& code, int& remaining);
    int cmdWrKeyLock(bool lock, uint16_t unitBitmap);
    int cmdRdOptTempStatus(uint8_t unit);
    int cmdRdOptTempStatus(uint8_t unit, OpticalStatus& out);
    int cmdSetMasterClk(uint8_t unit, uint8_t source, uint8_t fs);
    int cmdRdMasterClk(uint8_t unit, int connectedFirmware);
    int cmdRdMasterClk(uint8_t unit, int connectedFirmware, ClockStatus& out);
    int cmdRdExtraStatus();
    int cmdRdExtraStatus(std::span<const uint8_t> presentIds, ExtraStatus& out);
    int cmdRdSerialSetting(uint8_t unit);
    int cmdRdSerialSetting(uint8_t unit, uint8_t& setting);
    int cmdRdGpiStatus(uint8_t unit, uint8_t slot);
    int cmdRdGpiStatus(uint8_t unit, uint8_t slot, int channels, GpiStatus& out);
    int cmdRdFpgaVersions(uint8_t unit);
    int cmdRdFpgaVersions(uint8_t unit, ProgramVersions& out);
    int cmdDelAllRoutings(uint8_t option);
    int cmdSetLvlColThr(uint16_t threshold1, uint16_t threshold2, uint16_t threshold3);
    int cmdExecuteRoutings();
    int cmdPresetGPI_No(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint8_t number, uint8_t oldNumber);
    int cmdPresetLrn(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint16_t number, uint16_t oldNumber);
    int cmdSetRtGrp(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint8_t group, uint8_t oldGroup);
    int cmdSetGrpOnly(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t option, uint8_t group, uint8_t oldGroup);
    int cmdSet1stRtNoByGrpRtng(uint8_t firstNumberMinusOne, uint16_t unitBitmap);
    int cmdReadModRegs(uint8_t unit, uint8_t slot, uint8_t reg, uint8_t count);
    int cmdReadModRegs(uint8_t unit, uint8_t slot, uint8_t reg, uint8_t count, RegisterRead& out);
    int cmdSetFdrOnThr(uint8_t threshold);
    int cmdSetMonCallThr(uint16_t threshold);
    int cmdSetSerialFormat(uint8_t format, uint8_t hostUnit, uint16_t unitBitmap);
    int cmdWrE2Mask(uint8_t unit, uint8_t mask);
    int cmdRdE2Mask(uint8_t unit);
    int cmdRdE2Mask(uint8_t unit, uint8_t& mask);
    int cmdInitAllChParams(uint8_t option);
    int cmdErrorControl(ProtocolVariant variant, uint8_t unit, uint8_t slotOrBox);
    int cmdErrorControl(); // variant 0
    int cmdSetMonChannel(uint8_t unit, uint8_t slot, uint8_t ch, bool on);
    int cmdRdSlotStatus(uint8_t unit, uint8_t slot);
    int cmdRdSlotStatus(uint8_t unit, uint8_t slot, int expectedType, int channels, SlotStatus& out);
    int cmdSetPhantom(uint8_t unit, uint8_t slot, uint8_t ch, bool on);
    int cmdSetLimiter(uint8_t unit, uint8_t slot, uint8_t ch, bool on);
    int cmdSetPad(uint8_t unit, uint8_t slot, uint8_t ch, bool on);
    int cmdChangeGain(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t value);
    int cmdSetSrc(uint8_t unit, uint8_t slot, uint8_t channelPair, bool on);
    int cmdMadiParamCont(uint8_t unit, uint8_t slot, uint8_t parameterBits, bool on);
    int cmdGpiParamCont(uint8_t unit, uint8_t slot, uint8_t boxId, uint8_t ch, uint8_t parameterBits, bool on);
    int cmdRdRoutingNo(uint8_t unit, uint8_t slot);
    int cmdRdRoutingNo(uint8_t unit, uint8_t slot, uint8_t part);
    int cmdSet2wParams(uint8_t unit, uint8_t slot, uint8_t ch, uint8_t packed);
    int cmdWrUnitName(uint8_t unit, const QString& name);
    int cmdRdUnitName(uint8_t unit);
    int cmdRdUnitName(uint8_t unit, QString& name);

private:
    int send(Frame frame, uint8_t retry = kRetries);
    // Sends and, on success, runs `decode` on the response.
    template <typename Decode> int sendAndDecode(Frame frame, Decode decode, uint8_t retry = kRetries);

    CommandChannel& channel_;
    NameCodec codec_;
    WriteReadBack writeReadBack_;
};

} // namespace cvm
