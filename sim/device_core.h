#pragma once
// The simulated system's state and its command handlers, free of threads and transports: one complete
// request in, the unit's answer out. SimSystem wraps it with the byte assembly and a lock.

#include "sim/sim_virtual_slots.h"
#include "sim/topology.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <vector>

namespace sim {

using Bytes = std::vector<uint8_t>;

// Error codes this simulator puts into a 0x81 answer.
inline constexpr uint8_t kErrChecksum = 1;       // the request's checksum did not match
inline constexpr uint8_t kErrParameter = 2;      // absent unit, slot or channel, wrong module, bad value
inline constexpr uint8_t kErrUnknownCommand = 4; // no such command code, or a request of the wrong length

// Optical power and temperature of one unit, as reported by 0x07 (16-bit raw values).
struct SimOptical {
    uint16_t tempDown = 0; // 1/256 degC
    uint16_t txDown = 0;   // 0.1 uW
    uint16_t rxDown = 0;
    uint16_t tempUp = 0;
    uint16_t txUp = 0;
    uint16_t rxUp = 0;
    uint8_t neighbours = 0; // low nibble: neighbour over the up side, high nibble: over the down side
    uint8_t extra16 = 0;
    uint8_t extra17 = 0;
    bool operator==(const SimOptical&) const = default;
};

// How long the units take over the stages of an update (simulated milliseconds).
struct SimUpdateTiming {
    int perUnitMs = 1500; // until the next unit reports that it received the file
    int startMs = 1000;   // until "start to update ..." after the last unit
    int finishMs = 3000;  // until the closing line
    int rebootMs = 500;   // until the units answer the binary protocol again with the new version
};

enum class SimUpdateKind { None, Firmware, Fpga };

class DeviceCore {
public:
    DeviceCore(SimTopology topology, uint32_t seed);

    // A complete binary request (DBC + 3 bytes). Empty answer: the unit stays silent.
    Bytes answerFrame(const Bytes& request);
    // A text command line without its CR.
    Bytes answerText(const QString& line);

    // While a program file is being received every byte belongs to it.
    bool receivingFile() const { return receiving_ != SimUpdateKind::None; }
    enum class FileByte { Consumed, RecordDone, NotFile };
    // One byte of the file. RecordDone: `record` holds the finished record and `answer` the unit's reply (empty
    // unless the file is complete). NotFile: the byte starts a text command instead; the file is abandoned.
    FileByte feedFileByte(uint8_t b, Bytes* record, Bytes* answer);

    // Simulated time: meters, optics and a running update move on; texts the units send by themselves are
    // appended to `unsolicited`.
    void advance(int ms, std::vector<Bytes>* unsolicited);

    // Test hooks (the caller holds SimSystem's lock).
    SimTopology snapshot() const;
    const SimTopology& topology() const { return topo_; }
    bool setLevel(int unitId, int slot, int ch, std::optional<double> dBFS);
    bool setBoxLevel(int unitId, int boxId, int ch, std::optional<double> dBFS);
    void setMetersFrozen(bool frozen) { metersFrozen_ = frozen; }
    void raiseError(const SimError& e) { topo_.system.pendingErrors.push_back(e); }
    void clearErrors() { topo_.system.pendingErrors.clear(); }
    bool setBoxSwitches(int unitId, int boxId, uint8_t monitor, uint8_t talk, uint8_t cutFader, uint8_t second);
    bool setOptical(int unitId, const SimOptical& o);
    bool releaseOptical(int unitId);
    std::optional<SimOptical> optical(int unitId) const;
    bool setGpiInput(int unitId, int slot, int ch, bool on);
    void setStatusFlags(uint8_t flags) { statusFlags_ = flags & 0x18; }
    void enterBootLoader();
    bool inBootLoader() const { return bootLoader_; }
    bool updating() const { return updating_; }
    void setUpdateTiming(const SimUpdateTiming& t) { timing_ = t; }
    void setNextFirmwareVersion(const SimVersion& v) { nextFirmware_ = v; }
    void setNextFpgaVersion(uint8_t v) { nextFpga_ = v; }
    void setUpdateStall(bool stall) { stall_ = stall; }
    size_t pendingPresets() const { return presets_.size(); }
    int executeCount() const { return executeCount_; }

private:
    struct Meter {
        float db = -120.0f;
        float target = -30.0f;
        int clipMs = 0;
        bool active = false;
        bool fixed = false;
    };
    struct UnitRuntime {
        std::array<std::vector<Meter>, kMaxSlots> slotMeters;
        std::vector<std::array<Meter, 24>> boxMeters; // [0..7] audio channels, [8 + 2i + j] intercom i talk/monitor
        std::array<std::vector<uint8_t>, kMaxSlots> gpiState;
        QByteArray nameBytes; // the 32 name bytes as the unit stores them
        uint8_t meterSlot = kNoValue;
        uint8_t meterCh = kNoValue;
        SimOptical optical;
        bool opticalFixed = false;
    };
    // A routing or GPI number waiting for the execute command.
    struct Preset {
        bool gpi = false;
        int unit = 0;
        int slot = -1; // module slot, or -1 for a box
        int box = -1;
        bool intercom = false; // the intcmRtno table rather than rtno
        int index = 0;
        int number = 0;
        bool force = false;
        bool input = false;
    };
    // A channel addressed by (unit, slot byte, channel byte).
    struct Target {
        int unit = -1;
        int slot = -1;       // module slot 0..10
        int vslot = -1;      // virtual slot 0..31
        int box = -1;        // box index for a virtual-slot channel
        int boxChannel = -1; // box channel index
    };

    // device_core.cpp
    int unitIndex(int id) const;
    bool resolveModule(int unitId, int slot, int* ui) const;
    bool resolveVirtual(int unitId, int slotByte, int vch, Target* t) const;
    int connectedFirmware() const;
    std::vector<int> updateOrder() const;

    // device_reads.cpp
    Bytes rdSystemStatus(const Bytes& rq);
    Bytes rdUnitConfiguration(const Bytes& rq);
    Bytes rdAudioPeak(const Bytes& rq);
    Bytes rdErrorStatus(const Bytes& rq);
    Bytes rdOptTemp(const Bytes& rq);
    Bytes rdMasterClk(const Bytes& rq);
    Bytes rdExtraStatus(const Bytes& rq);
    Bytes rdSerialSetting(const Bytes& rq);
    Bytes rdGpiStatus(const Bytes& rq);
    Bytes rdFpgaVersions(const Bytes& rq);
    Bytes rdRegisters(const Bytes& rq);
    Bytes rdE2Mask(const Bytes& rq);
    Bytes rdSlotStatus(const Bytes& rq);
    Bytes rdRoutingNo(const Bytes& rq);
    Bytes rdUnitName(const Bytes& rq);
    Bytes slotStatusModule(int ui, int slot);
    Bytes slotStatusVirtual(int ui, int vslot);
    Bytes routingModule(int ui, int slot, int sub, bool hasSub);
    Bytes routingVirtual(int ui, int vslot, int sub, bool hasSub);

    // device_writes.cpp
    Bytes wrKeyLock(const Bytes& rq);
    Bytes setMasterClk(const Bytes& rq);
    Bytes delAllRoutings(const Bytes& rq);
    Bytes setLvlColThr(const Bytes& rq);
    Bytes executeRoutings(const Bytes& rq);
    Bytes presetGpiNo(const Bytes& rq);
    Bytes presetLrnOrGroup(const Bytes& rq);
    Bytes set1stRtNo(const Bytes& rq);
    Bytes setThreshold(const Bytes& rq);
    Bytes setSerialFormat(const Bytes& rq);
    Bytes wrE2Mask(const Bytes& rq);
    Bytes initAllChParams(const Bytes& rq);
    Bytes errorControl(const Bytes& rq);
    Bytes setMonChannel(const Bytes& rq);
    Bytes setHeadAmpSwitch(const Bytes& rq);
    Bytes changeGain(const Bytes& rq);
    Bytes setSrc(const Bytes& rq);
    Bytes madiParam(const Bytes& rq);
    Bytes gpiParam(const Bytes& rq);
    Bytes set2wParams(const Bytes& rq);
    Bytes wrUnitName(const Bytes& rq);
    int* presetField(const Preset& p);
    void applyPreset(const Preset& p);
    std::vector<int*> sourcesHolding(int number, bool gpi);

    // device_meters.cpp
    void initRuntime();
    void initOptics();
    void stepMeters(int ms);
    void stepOptics();
    uint8_t peakCode(int ui, float db) const;
    uint8_t moduleCode(int ui, int slot, int ch) const;
    uint8_t virtualCode(int ui, int vslot, int index) const;
    uint8_t meterValue(int ui) const;
    bool gpiState(int ui, int slot, int ch) const;

    // device_text.cpp
    Bytes startUpdate(SimUpdateKind kind);
    void finishUpdate();
    void advanceUpdate(int ms, std::vector<Bytes>* unsolicited);
    bool recordComplete(const QByteArray& r, bool* ok, bool* last) const;

    SimTopology topo_;
    std::vector<UnitVirtualMap> vmaps_;
    std::vector<UnitRuntime> rt_;
    std::vector<Preset> presets_;
    std::mt19937 rng_;
    int meterMs_ = 0;
    int opticMs_ = 0;
    bool metersFrozen_ = false;
    uint8_t statusFlags_ = 0;
    uint8_t firstRtNo_ = 0;
    uint16_t firstRtNoUnits_ = 0;
    int executeCount_ = 0;

    // Text dialogue and program transfer.
    bool bootLoader_ = false;
    bool debugMode_ = false;
    SimUpdateKind receiving_ = SimUpdateKind::None;
    SimUpdateKind loaded_ = SimUpdateKind::None;
    QByteArray record_;
    bool fileBad_ = false;
    bool updating_ = false;
    SimUpdateKind updatingKind_ = SimUpdateKind::None;
    std::deque<std::pair<int, QByteArray>> schedule_; // delay after the previous text, text
    int scheduleMs_ = 0;
    std::vector<int> updateUnits_; // unit IDs the running update reaches
    bool stall_ = false;
    SimUpdateTiming timing_;
    std::optional<SimVersion> nextFirmware_;
    std::optional<uint8_t> nextFpga_;
};

// Frame helpers shared by the handler files.
Bytes dataFrame(uint8_t requestCode, const Bytes& data);
Bytes ackFrame();
Bytes errorFrame(uint8_t code);

} // namespace sim
