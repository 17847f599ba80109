#pragma once
// Talk, monitor and cut switches and the faders of the commentary and remote boxes on the communication
// interface selected in the parameter editor, read from the interface's switch register. Read only while
// a window watches the unit picture (Watch.appearance); each read is published as BoxSwitches.
//
// Threads: user-interface thread only, like every command.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace cvm {

class ChangeFeed;
class Commands;
class SystemModel;
class VxbUnit;
struct ConsoleState;

inline constexpr uint8_t kBoxSwitchRegisterBytes = 13;

struct BoxSwitchBits {
    uint8_t monitor = 0;
    uint8_t talk = 0;
    uint8_t cutFader = 0; // commentary boxes: bit 0 cut, bit 4 fader
    uint8_t second = 0;   // commentary boxes: bits 0 and 4 (second microphone, or the fader for revision 0)
    bool operator==(const BoxSwitchBits&) const = default;
};

// The switch bits of the box at `position` (0..3) from the register's data bytes (the answer's bytes
// 5..17). Commentary boxes pack two positions per byte; other boxes take whole bytes. A position outside
// 0..3 or data shorter than the register reads as all zero.
BoxSwitchBits decodeBoxSwitches(std::span<const uint8_t> data, int position, bool commentary);

// The last read, per position of the interface (empty where no box is).
struct BoxSwitchReading {
    int listIdx = -1;
    int slot = -1;
    std::array<std::optional<BoxSwitchBits>, 4> positions{};
};

class BoxSwitches {
public:
    BoxSwitches(SystemModel& model, ConsoleState& state, Commands& commands, ChangeFeed& feed);

    // Reads the selected interface while the unit picture is watched and the interface carries
    // commentary or remote boxes; 1 (nothing read) otherwise.
    int ReadBoxSwFdrStatus();
    // Reads the switch register of the selected slot of unit `unitId` into its boxes.
    int UpdateBoxSwFdrStatus(uint8_t unitId);
    // The same for any slot of the unit (cvmctl shows every box at once); 1 without reading when the slot
    // is no communication interface.
    int readInterface(uint8_t unitId, int slot);
    // Whether the slot holds a communication interface with commentary or remote boxes (they have switches).
    static bool carriesSwitchBoxes(const VxbUnit& u, int slot);

    const BoxSwitchReading& lastReading() const { return last_; }

private:
    SystemModel& model_;
    ConsoleState& state_;
    Commands& cmd_;
    ChangeFeed& feed_;
    BoxSwitchReading last_;
};

} // namespace cvm
