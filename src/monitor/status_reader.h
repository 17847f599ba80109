#pragma once
// Status acquisition: the readers that turn the units' answers into the system model, and the full read
// of the system that the polling cycle runs after every (re)connection.
//
// Every reader returns the link's result code (1 = success) and stops at the first failure. OFF-LINE the
// slot-status read is answered from the model in the on-line layout (status_offline.h) and decoded by the
// same decoders; the other readers do nothing and succeed (serial format and E2 mask read as 0). Answers
// are checked before they touch the model: a count or index a unit reports that the model cannot hold
// fails the read with AnswerRefused and a log line saying why.
//
// What the readers change goes out on the change feed (Units, ModuleParams, BoxParams, SystemSettings;
// at the end of a full read Routing, Groups, Gpi, WholeSystem and Firmware; CannotContinue when the
// console cannot work with the system).
//
// Threads: user-interface thread only, like every command.

#include "link/frame.h"
#include "model/version_codes.h"
#include "monitor/status_reader_types.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace cvm {

class ChangeFeed;
class Commands;
class MessageTables;
class SystemModel;
class UiPort;
class VxbUnit;
struct ConsoleState;
struct CcsBox;
struct Module;
struct SlotStatus;

// Steps of the full read that belong to other subsystems. An empty function is a step that succeeds and
// does nothing; a result other than 1 ends the full read with that result.
struct FullReadSteps {
    std::function<void()> restoreBoxOrder;     // remembered display order of boxes
    std::function<int()> readRoutingAndGroups; // numbers into the model, routing/group/GPI lists rebuilt
    std::function<int()> readUnitNames;        // unit names and default channel names
    std::function<int()> readOptical;          // optical power and temperature for the topology map
    std::function<int()> checkGroupMembers;    // CONTROL mode: group members without a routing number
    std::function<void()> stopPolling;         // the console cannot work with this system: no more ticks
};

// The remote head-amp read of an output module's sources (line and AES3 outputs, MADI in groups of 8
// output channels: `madiGroup` 0.., -1 for other modules). Empty: nothing to read.
using RemoteMicReader = std::function<int(int listIdx, int slot, int madiGroup, ReadOccasion occasion)>;

class StatusReader {
public:
    // Table of program versions for the version window (model/version_codes.h).
    using FpgaVersionTable = VersionCodes;
    using BoxChCounts = std::array<uint8_t, 4>;

    StatusReader(SystemModel& model, ConsoleState& state, Commands& commands, UiPort& ui, const MessageTables& texts,
                 ChangeFeed& feed);

    void setFullReadSteps(FullReadSteps steps) { steps_ = std::move(steps); }
    void setRemoteMicReader(RemoteMicReader reader) { remoteMic_ = std::move(reader); }

    // --- the full read
    // Polling state 2: the whole system into the model. `flags` receives the last system-status flags
    // (bit 3 set: the system was not ready and the read ended early). 0: the console cannot work with this
    // system (firmware 3.0.x or older than 3.00) and the main window is closing.
    int ReadWholeSystem(uint8_t& flags);

    // --- system and unit configuration
    // Option 1 and 4: rebuild the unit list from the presence bitmap; 0 and 2: lock states (2 also locks
    // the locked units again); 3: flags only. `flags` = byte 2 AND 0x38.
    int RdSysSts(int option, uint8_t& flags, uint16_t& presence);
    int RdExtraSts();
    int RdUnitConfig();
    int RdCommIfInfo(bool init);
    int RdBoxChNum(int listIdx, int slot, BoxChCounts& counts);
    // Index of the box with that ID (with ID 255: at that position) on the interface in `slot`; 255 when none.
    uint8_t BoxIdInUnit(int listIdx, int slot, uint8_t boxId, int position) const;

    // --- versions, clock, settings
    int RdFPGA_Ver(uint8_t id);
    int RdBoxRev(int listIdx, int slot, bool allNew);
    void SetBoxRev(int listIdx, int slot, const std::array<uint8_t, 2>& revisions, uint8_t faderFlags, bool allNew,
                   bool interfaceNew);
    int UpdateFPGAver_SeriFmtInfo();
    int RdClkSts();
    int ReadSerialSetting();
    int ReadE2MaskSetting();
    int GetLvlLedColorThr(uint8_t& varianceBits, std::array<int32_t, 3>& thresholds);
    int GetFPGA_Versions(uint8_t unitId, FpgaVersionTable& table) const;
    int32_t FirmwareVersion(int listIdx, int id) const;
    static QString VerFpgaStr(uint8_t ver);
    // The serial-format choices the editor offers a unit with this FPGA version.
    static QStringList serialFormatChoices(uint8_t fver);

    // --- slot status and channel parameters
    // Slot status of a module (command 0x23; emulated OFF-LINE). The answer is in rcvCmd().
    int CmdRdSlotStatus(uint8_t unitId, uint8_t slot);
    // Slot status of a box through the virtual slot of box channel `channel`; `intercomIdx` and `noUpdate`
    // select what the OFF-LINE emulation fills in.
    int CmdRdSlotStsBox(uint8_t unitId, int boxIdx, int intercomIdx, int channel, bool noUpdate);
    int UpdateChParams(int listIdx, int slot, ReadOccasion occasion);
    int UpdateBoxChParams(int listIdx, int boxIdx, ReadOccasion occasion);
    int RdAllChannelParameters();
    // The last slot-status answer (on-line a copy of the link's, OFF-LINE the emulated one).
    const ResponseBuffer& rcvCmd() const { return rcv_; }

private:
    bool offLine() const;
    void stopPolling();
    // Logs why a unit's answer was refused and returns AnswerRefused.
    int refuse(const QString& why, int unitId, int slot = -1);
    void logLine(const QString& text, const QString& colour);

    // status_reader.cpp
    int readWholeSystemFrom(uint8_t step, uint8_t& flags);
    int readOneUnitConfig(VxbUnit& unit, bool first, bool connected, bool& mrxSeen);
    // status_reader_commif.cpp
    int readCommIf(VxbUnit& unit, int slot, bool init);
    int readAuxVersions(VxbUnit& unit);
    // status_reader_params.cpp
    void copyModuleStatus(Module& m, const SlotStatus& st, ReadOccasion occasion);
    int readBoxMic(VxbUnit& unit, int boxIdx, ReadOccasion occasion);
    int readBoxIntercom(VxbUnit& unit, int boxIdx, ReadOccasion occasion);

    SystemModel& model_;
    ConsoleState& state_;
    Commands& cmd_;
    UiPort& ui_;
    const MessageTables& texts_;
    ChangeFeed& feed_;
    FullReadSteps steps_;
    RemoteMicReader remoteMic_;
    ResponseBuffer rcv_{};
};

} // namespace cvm
