#pragma once
// The routing, group and GPI lists of a unit list, built for writing a file. The writer builds its own
// lists from the copy it writes instead of rebuilding the console's lists in place, so the live lists are
// never swapped out and never left describing the saved copy when a write fails half-way.

#include "model/routing_lists.h"
#include "model/vxb_list.h"

namespace cvm {

// Entry n - 1 = routing number n; numbers outside 1..256 are passed over. `fs96`: MADI channels that do
// not exist at 96 kHz are left out.
RtList buildRoutingList(const VxbList& units, bool fs96);
// Entry g - 1 = group g, members in unit, slot, channel order, then boxes.
GrpList buildGroupList(const VxbList& units, bool fs96);
// Entry n - 1 = GPI number n; entry 128 collects the outputs holding 255.
RtList buildGpiList(const VxbList& units);

// Inputs of a module that carry routing sources and group numbers.
int configInputCount(const Module& m, bool fs96);
// The intercom channels 2.. of a commentary or remote box end here (2 for other boxes).
int configBoxIntercomEnd(const CcsBox& b);

} // namespace cvm
