#pragma once
// Matching a loaded file's units (vxbs_tmp) with the connected ones (vxbs) by unit ID: what differs in
// their make-up, the question put to the operator, and the OFF-LINE take-over of the loaded model.
// Slots and boxes are only ever looked at within both units' own lists, whatever types they are.

#include "model/system_model.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace cvm {

class MessageTables;

struct UnitDifferences {
    // [0] units only in the file, [1] units only on-line, [2] units in both with differences (bit = ID).
    std::array<uint16_t, 3> uidbm{};
    std::array<QString, 16> diffStr;
    bool any() const { return uidbm[0] || uidbm[1] || uidbm[2]; }
};

// Position of the live unit with that ID, 255 when none.
uint8_t vxbsHasSameUnitID(const SystemModel& model, int id);

// The full comparison after the CFG rows. OFF-LINE it only gives empty slots an empty module.
UnitDifferences CompareAndCheckVxbsTmp(SystemModel& model, bool offLine);
// Without CFG (CONTROL): connected units give the temporary ones their make-up.
UnitDifferences CompareAndCheckVxbsTmpNoCfg(SystemModel& model);
// The question's text; empty when nothing differs.
QString differenceQuestion(const UnitDifferences& d, const MessageTables& texts);

// After a read and its comparison: the values of the file that differ from those of the connected units
// (names, routing and group numbers, parameters), one line per difference, for slots and boxes that
// match in make-up. `sections` limits it to what was read.
QStringList valueDifferences(const SystemModel& model, uint16_t sections);

// OFF-LINE: every COMM. module's box-id list places the boxes of its unit.
void CopyBcchCommIf2Box(SystemModel& model);
// OFF-LINE: the live model becomes a deep copy of the temporary one; the system settings take the
// temporary clock fields (the PC-connected unit 0, no loop).
void CopyVxbsTmp2VxbsOFL(SystemModel& model);
// CONTROL, GPI directions without GPI numbers: the live GPI numbers are kept in the temporary modules.
void CopyCurrentGPINo2Tmp(SystemModel& model);

} // namespace cvm
