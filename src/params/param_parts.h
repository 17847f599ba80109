#pragma once
// The console's parts every parameter engine works with, and the small helpers they share: unit and
// module look-ups that check every index, the log-line forms and the routing-source look-up.

#include "model/routing_lists.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace cvm {

class ChangeFeed;
class Clock;
class Commands;
class MessageTables;
class ParamReader;
class SystemModel;
class UiPort;
class VxbUnit;
struct CcsBox;
struct ConsoleState;
struct Module;

struct ParamParts {
    SystemModel& model;
    ConsoleState& state;
    Commands& cmd;
    UiPort& ui;
    const MessageTables& texts;
    ParamReader& reader;
    ChangeFeed& feed;
    Clock& clock;
};

namespace params {

// A resolved channel: the unit (by list position) and the module or box holding it.
struct ModuleRef {
    VxbUnit* unit = nullptr;
    int listIdx = -1;
    int slot = -1;
    Module* module = nullptr;
};
struct BoxRef {
    VxbUnit* unit = nullptr;
    int listIdx = -1;
    int boxIdx = -1;
    CcsBox* box = nullptr;
};

std::optional<ModuleRef> moduleAt(SystemModel& model, int unitId, int slot);
std::optional<BoxRef> boxAt(SystemModel& model, int unitId, int boxIdx);
// The change feed's address of box `boxIdx` of the unit at list position `listIdx`: 20 + its ID, or -1
// (the whole unit) when either index is outside the model.
int boxAddress(const SystemModel& model, int listIdx, int boxIdx);
// The change feed's parameter bits for a read selector (phantom 8, pad 4, limiter 2, gain 1).
uint32_t paramBitsOfSelector(int selector);
int listIdxOf(const SystemModel& model, int unitId);

// The link address of box channel `ch`: false when the box has no virtual address for it.
bool boxLinkAddress(const CcsBox& box, int ch, uint8_t& slot, uint8_t& vch);

// The source of an output channel (`ch` a module channel; for MADI the output number 0..), through its
// routing number; nullopt without routing number or source.
std::optional<ChAddr> sourceOfOutput(const SystemModel& model, const VxbUnit& unit, int slot, int ch);
// Routing index of MADI output number `out` in the module's rtno table.
inline constexpr int kMadiOutputRtIndex = 64;

QString slotLetter(int slot);
QString onOff(bool on);
// "<CurrStsStrs[43]>: " + parts.
QString paramChangedLine(const MessageTables& texts, const QString& parts);
void logLine(UiPort& ui, const QString& text, const QString& colour);

} // namespace params
} // namespace cvm
