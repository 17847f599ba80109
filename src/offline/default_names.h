#pragma once
// Default channel names, built from the unit's current name: "Unit A: ch-1" for module channels,
// "Unit: Box 3: ch-2" for box channels. Pure functions of the model.

#include <QString>

namespace cvm {

struct CcsBox;
struct Module;
class VxbUnit;

// Name entry `entry` of the module in `slot` (a 4-wire intercom module has two entries per channel);
// "" for an entry outside the module.
QString defaultModuleChName(const QString& unitName, int slot, const Module& mod, int entry);
// Channel `ch` of a box; "" for the microphone entries of a remote box and outside the box.
QString defaultBoxChName(const QString& unitName, const CcsBox& box, int ch);

// Every name entry of the module in `slot` takes its default (current and pending).
void setDefaultModuleNames(const VxbUnit& unit, int slot, Module& mod);
// One entry (SetDefaultName2aCh).
void setDefaultModuleName(const VxbUnit& unit, int slot, Module& mod, int entry);
// Every channel of the box takes its default (SetDefaultChNamesBx with init).
void setDefaultBoxNames(const VxbUnit& unit, CcsBox& box);

} // namespace cvm
