#pragma once
// The description of a simulated Corvane system: units, the modules in their slots, the boxes on their
// communication interfaces and the system-wide values. It is also the state the simulator keeps and changes
// (write commands edit it, so a snapshot shows what the units would report).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

inline constexpr int kMaxUnits = 16;
inline constexpr int kMaxSlots = 11;
inline constexpr int kMaxModuleChannels = 128;
inline constexpr int kMaxBoxesPerUnit = 16;
inline constexpr int kBoxPositions = 4;
inline constexpr int kInterfaceVirtualSlots = 9; // virtual-slot entries an interface reports
inline constexpr int kUnitVirtualSlots = 32;     // virtual slots of a unit (level blocks 1 and 2)
inline constexpr uint8_t kNoValue = 255;

// Module type codes as the units report them.
namespace mod {
enum : uint8_t {
    None = 0,
    MicIn = 1,
    LineIn = 2,
    LineOut = 3,
    Aes3In = 4,
    Aes3Out = 5,
    IntcmSngl = 6,
    Aes3Bid = 7,
    Main = 8,
    PowerFpga = 9,
    Db48Main = 10,
    Db48Sub = 11,
    Intcm2W = 12,
    Intcm4W = 13,
    ExtTbIn = 16,
    PgmOut = 17,
    CrMoni = 18,
    StdMoni = 19,
    DspOut = 20,
    DspIn = 21,
    CommIf = 22,
    Madi = 23,
    Gpi = 24,
};
} // namespace mod

// Box type codes.
namespace box {
enum : uint8_t { Commentary = 1, Remote = 2, Audio44 = 4, Audio8 = 8 };
} // namespace box

// Direction class of a module type: 0 no audio, 1 inputs, 2 outputs, 3 inputs then outputs, 4 intercom, 5 GPI.
uint8_t moduleClass(uint8_t type);
bool isIntercomModule(uint8_t type);
bool isKnownModuleType(uint8_t type);
// Channel count a module of this type has when the description gives none.
uint8_t defaultChannelCount(uint8_t type);
// Number of input channels of a module (inputs carry group bytes and routing sources).
int moduleInputCount(uint8_t type, int channels);

struct SimVersion {
    uint8_t major = 3;
    uint8_t middle = 6;
    uint8_t minor = 2;
    uint8_t derivative = 0;
    int number() const { return major * 100 + middle * 10 + minor; }
    bool operator==(const SimVersion&) const = default;
};

struct SimHeadAmp {
    bool phantom = false;
    bool pad = false;
    bool limiter = false;
    uint8_t gain = 101; // 101..156 = 17..72 dB
    bool operator==(const SimHeadAmp&) const = default;
};

struct SimSlot {
    uint8_t type = mod::None;
    uint8_t channels = 0;
    uint8_t version = 0;   // module program version byte
    QStringList names;     // channel names (kept by the console, not by the unit; carried for configuration tools)
    std::vector<int> rtno; // per channel: routing number 0..256; GPI modules: GPI number 0..128, 255 faulty
    std::vector<uint8_t> groups;         // per channel (inputs only meaningful); intercom modules: per port
    std::array<int, 18> intcmRtno{};     // intercom: port p: [9p] own number, [9p + k] listen input k
    std::array<uint8_t, 18> intcmGain{}; // intercom: [9p] input gain 0..24, [9p + k] cross-point gain 0..60
    std::vector<SimHeadAmp> mic;         // Mic In: per channel
    uint8_t twoWireType = 0;             // intercom single/2-wire: 0 single, other dual
    uint8_t linePower = 0;               // intercom single/2-wire: bit per channel
    uint8_t termination = 0;             // intercom single/2-wire: bit per channel
    uint8_t src = 0;                     // AES3 In/Bid: SRC on, bit per channel pair
    uint8_t emphasis = 0;                // AES3 In/Bid: bit per channel pair (read only)
    uint8_t aesErrors = 0;               // AES3 In/Bid: bit per channel pair (read only)
    bool madiLegacy = false;
    bool madiOptical = false;
    bool madiSrc = false;
    std::vector<uint8_t> gpiOutput; // GPI: per channel, 0 input, 1 output
    // Communication interface registers.
    uint8_t ifSetting = 0;           // register 92 (commentary-box interfaces)
    uint8_t faderThreshold = 128;    // register 128
    uint16_t monitorThreshold = 255; // register 134
    bool operator==(const SimSlot&) const = default;
};

struct SimBox {
    uint8_t id = 0;
    uint8_t type = box::Commentary;
    uint8_t slot = 0;     // slot of the communication interface
    uint8_t position = 0; // 0..3 on that interface
    uint8_t chnum = 0x21; // packed channel counts as the interface reports them
    uint8_t revision = 0;
    bool noFader = false;
    QStringList names;
    std::array<int, 8> rtno{};     // mics / audio channels; commentary with revision: [2..5] GPI numbers
    std::array<uint8_t, 10> grp{}; // group per channel
    std::array<int, 72> intcmRtno{};
    std::array<uint8_t, 64> intcmGain{};
    std::array<SimHeadAmp, 8> mic{};
    uint8_t monitorSw = 0; // switch states reported in register 80
    uint8_t talkSw = 0;
    uint8_t cutFader = 0;         // bit 0 cut, bit 4 fader
    uint8_t secondFlags = 0;      // bit 0 and bit 4: second flags of a commentary box
    int intercomChannels() const; // intercom (talk/monitor) channels of a commentary or remote box
    int micChannels() const;      // head-amp channels
    int inputChannels() const;    // audio inputs of an audio box
    bool operator==(const SimBox&) const = default;
};

struct SimUnit {
    uint8_t id = 0;
    QString type = QStringLiteral("VXB-64"); // "VXB-16" (6 slots) or "VXB-64" (11 slots)
    std::optional<SimVersion> mrx;           // an MRX-72 carried by a VXB-64
    QString name;
    SimVersion firmware;
    uint8_t fpgaVersion = 22;
    uint8_t auxPresent = 1;   // register slot 29 / 3
    uint8_t auxVersion = 5;   // register slot 28 / 0 (255 = none)
    uint8_t powerVersion = 3; // register slot 30 / 4 (255 = none)
    bool keyLock = false;
    uint8_t serial = 0; // high nibble format code, bit 0 host
    uint8_t e2mask = 0xFF;
    std::array<uint16_t, 3> levelThresholds{28539, 10126, 320}; // red, yellow, green (16-bit peak values)
    std::vector<SimSlot> slots;                                 // slotCount() entries
    std::vector<SimBox> boxes;
    int slotCount() const { return type == QLatin1String("VXB-16") ? 6 : 11; }
    bool operator==(const SimUnit&) const = default;
};

struct SimError {
    uint8_t code = 0;
    std::vector<uint8_t> details;
    bool operator==(const SimError&) const = default;
};

struct SimSystemInfo {
    uint8_t clockMaster = 0;   // unit ID, 255 none
    uint8_t clockSource = 0;   // 0 INT, 1 WORD, 2 AES3, 3 BB
    uint8_t fs = 0;            // 0 48 kHz, 1 96 kHz
    uint8_t connectedUnit = 0; // the unit the serial port is plugged into
    bool loop = false;         // the last unit is wired back to the first
    std::vector<SimError> pendingErrors;
    bool operator==(const SimSystemInfo&) const = default;
};

struct SimTopology {
    std::vector<SimUnit> units; // in chain order (the order the fibres connect them)
    SimSystemInfo system;
    QString nameEncoding = QStringLiteral("windows-1252"); // code page of unit names on the link
    const SimUnit* unitById(int id) const;
    SimUnit* unitById(int id);
    bool operator==(const SimTopology&) const = default;
};

// Sizes every per-channel array of the slot to its type and channel count (missing values become defaults).
void normaliseSlot(SimSlot& s);
// Gives every slot and box array its full size; called by the loader and the simulator.
void normaliseTopology(SimTopology& t);
// Checks the rules a real system obeys (unique IDs, slots that exist, boxes on interfaces, ranges);
// false with a message naming the offending entry.
bool validateTopology(const SimTopology& t, QString* error);

std::optional<SimTopology> loadTopologyJson(const QString& path, QString* error);
std::optional<SimTopology> parseTopologyJson(const QByteArray& json, QString* error);
QByteArray topologyToJson(const SimTopology& t);

// Three units showing every module and box family.
SimTopology demoTopology();

} // namespace sim
