#pragma once
// Small types shared by the status reader, its off-line emulations and their callers: the occasion of a
// channel-parameter read, the result codes the readers add to the link's, and the type codes they test.
//
#include "base/link_result.h"
#include "model/const_data.h"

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
inline constexpr int kNotInModel = int(LinkResult::NotInModel);       // an address the model does not hold
inline constexpr int kAnswerRefused = int(LinkResult::AnswerRefused); // the answer contradicts the model
inline constexpr int kBadSlotCount = -100;                            // a unit reported neither 6 nor 11 slots
inline constexpr int kConsoleClosing = 0; // the console cannot work with this system and is closing

// Firmware numbers at which the readers change what they read.
inline constexpr int kFwAuxPrograms = 360;  // esver / pwver are read from registers
inline constexpr int kFwAllNewBoxRev = 350; // box revisions are used as reported
inline constexpr int kFwLevelThresholds = 350;
inline constexpr uint8_t kBoxRevRegisterVersion = 18; // interfaces from this version report box revisions

inline constexpr int kUnitVirtualSlots = 32; // virtual slots of a unit (0..31)
inline constexpr int kMaxBoxes = kMaxBoxesPerUnit;
inline constexpr uint8_t kNone = 255;

// The model's type codes under the short names the readers use.
namespace mod = ::cvm::ModType;
namespace box = ::cvm::BoxType;

} // namespace status
} // namespace cvm
