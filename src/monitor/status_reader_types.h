#pragma once
// Small types shared by the status reader, its off-line emulations and their callers: the occasion of a
// channel-parameter read, the result codes the readers add to the link's, and the type codes they test.
//
// The type codes repeat model/const_data.h on purpose: that header cannot be included next to
// link/responses.h in one translation unit (both define kMaxUnits, kMaxSlots and kMaxModuleChannels), and
// the readers need both.

#include <cstdint>

namespace cvm {

// Why one module's or box's channel parameters are read.
enum class ReadOccasion : int {
    Selected = 0, // the operator selected it: the editor page is rebuilt (names, controls, scroll position)
    FullRead = 1, // part of the full read of the system
    Polling = 2,  // the regular refresh of the polling cycle: pending gains the operator typed survive it
};

namespace status {

inline constexpr int kOk = 1;
inline constexpr int kRefused = -20;       // the answer does not fit the model (or the system changed)
inline constexpr int kBadSlotCount = -100; // a unit reported neither 6 nor 11 slots
inline constexpr int kConsoleClosing = 0;  // the console cannot work with this system and is closing

// Firmware numbers at which the readers change what they read.
inline constexpr int kFwAuxPrograms = 360;  // esver / pwver are read from registers
inline constexpr int kFwAllNewBoxRev = 350; // box revisions are used as reported
inline constexpr int kFwLevelThresholds = 350;
inline constexpr uint8_t kBoxRevRegisterVersion = 18; // interfaces from this version report box revisions

inline constexpr int kUnitVirtualSlots = 32; // virtual slots of a unit (0..31)
inline constexpr int kMaxBoxes = 16;
inline constexpr uint8_t kNone = 255;

namespace mod {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t MicIn = 1;
inline constexpr uint8_t LineIn = 2;
inline constexpr uint8_t LineOut = 3;
inline constexpr uint8_t Aes3In = 4;
inline constexpr uint8_t Aes3Out = 5;
inline constexpr uint8_t IntcmSngl = 6;
inline constexpr uint8_t Aes3Bid = 7;
inline constexpr uint8_t Intcm2W = 12;
inline constexpr uint8_t Intcm4W = 13;
inline constexpr uint8_t CommIf = 22;
inline constexpr uint8_t Madi = 23;
inline constexpr uint8_t Gpi = 24;
} // namespace mod

namespace box {
inline constexpr uint8_t Commentary = 1;
inline constexpr uint8_t Remote = 2;
inline constexpr uint8_t Audio44 = 4;
inline constexpr uint8_t Audio8 = 8;
} // namespace box

} // namespace status
} // namespace cvm
