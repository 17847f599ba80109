#pragma once
// OFF-LINE answers to the two per-slot reads. With no unit to ask, the slot status (0xA3) and the
// routing-number read (0xAD) are answered from the model in exactly the on-line response layout, DBC and
// checksum included, so that the decoders that serve the link serve the off-line console unchanged.
//
// Which value goes on the "wire": off-line a toggle (phantom, pad, limiter, line power, termination, SRC,
// the MADI switches, a GPI direction) changes only the pending copy, and the read-back that follows makes
// it current, so switch and direction bytes are taken from the pending fields. Gains are taken from the
// current fields: a typed gain stays pending until it is applied. Routing numbers are the current values.

#include "link/frame.h"

#include <cstdint>

namespace cvm {

class VxbUnit;
struct CcsBox;

// Slot status of module slot `slot`; an empty slot answers type 0. NotInModel for a slot outside the unit.
int cmdRdSlotStatusOFL(const VxbUnit& unit, int slot, ResponseBuffer& out);

// Slot status of a box through the virtual slot of its channel `channel`: with `intercomIdx` m > 0 the
// 16 cross-point gains of intercom group m - 1, else (unless `noUpdate`) the microphones. NotInModel for a box
// channel outside the box or an intercom group the box does not have.
int cmdRdSlotStsBoxOFL(const VxbUnit& unit, const CcsBox& box, int intercomIdx, int channel, bool noUpdate,
                       ResponseBuffer& out);

// Routing numbers in the layout the request form selects: `slot` 0..10 a module (with `sub` the intercom
// port, MADI block or GPI block; 255 = the two-byte request), 12 + v a virtual slot (with `sub` a box
// intercom channel), 100 + box ID a commentary box's GPI numbers. NotInModel where the unit would refuse too.
int cmdRdRoutingNoOFL(const VxbUnit& unit, uint8_t slot, uint8_t sub, ResponseBuffer& out);

} // namespace cvm
