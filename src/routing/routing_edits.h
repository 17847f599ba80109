#pragma once
// Routing edits and their execution: checking pending numbers of a module or box, sending them
// (command 0x19, or the model OFF-LINE), executing and reading them back, the per-module and
// whole-system applies with their two group phases, deleting all routings, the core of drag and drop in
// the routing list window and taking the numbers of a loaded file.

#include "routing/group_routing.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace cvm {

class GpiRouting;
class RoutingNumbers;
struct Module;
struct CcsBox;

// What one send changed: per entry (channel, or intercom entry) whether it was sent, with its old and
// new number.
struct RtChangeRecord {
    std::vector<bool> sent;
    std::vector<int32_t> oldNo, newNo;
    void reset(size_t n);
    void mark(size_t i, int32_t o, int32_t n);
    bool any() const;
};

// Texts of a new routing list row: [0] slot or box, [1] channel, [2] name, [3]/[5] current/pending group
// ("L" + number) of an input or the listen input of an intercom output.
using DragTexts = std::array<QString, 6>;

class RoutingEdits {
public:
    RoutingEdits(RoutingNumbers& numbers, GroupRouting& groups, GpiRouting& gpi);

    // 1 acceptable, 0 nothing to check (outputs only), -29 / -30 / -31 refused (set back and logged).
    int32_t ChkRoutingChgStdMod(int unitId, int slot);
    int32_t ChkRoutingChgIntcmMod(int unitId, int slot);
    int32_t ChkRoutingChgAllBox(int unitId, int boxIdx);

    int32_t PresetRoutingNoStdMod(int unitId, int slot, RtChangeRecord& rec, bool force, bool& grpChanged);
    int32_t PresetRoutingNoIntcmMod(int unitId, int slot, RtChangeRecord& rec, bool force, bool& grpChanged);
    int32_t PresetRoutingNoStdBox(int unitId, int boxIdx, RtChangeRecord& rec, bool force, bool& grpChanged);
    int32_t PresetRoutingNoIntcmBox(int unitId, int boxIdx, RtChangeRecord& rec, bool force, bool& grpChanged);

    int32_t ApplyRoutingChgStdMod(int unitId, int slot, bool& changed, bool& grpChanged);
    int32_t ApplyRoutingChgIntcmMod(int unitId, int slot, bool& changed, bool& grpChanged);
    int32_t ApplyRoutingChgStdBox(int unitId, int boxIdx, bool& changed, bool& grpChanged);
    int32_t ApplyRoutingChgIntcmBox(int unitId, int boxIdx, bool& changed, bool& grpChanged);

    // The parameter editor's apply of one module or box: counts, checks, the group phases, numbers,
    // names and the refreshes.
    int32_t ApplyModule(int unitId, int slot);
    int32_t ApplyBox(int unitId, int boxIdx);
    int32_t ExecuteWholeRoutings(bool loading);

    // Option bits: 1 keep intercom routing, 4 keep GPI numbers.
    int32_t CmdDelAllRoutings(uint8_t option);
    void cmdDelAllRoutingsOFL(uint8_t option);

    // Drag and drop: -13 no routing row, -10 already connected, -11 carries another number (`data`),
    // -12 the number has a source (`data` its unit), 0 input connected, 1 output connected.
    int32_t DragDropRoutingMod(int unitId, int slot, int row, int32_t number, int32_t& data, DragTexts& texts);
    int32_t DragDropRoutingBox(int unitId, int boxId, int row, int32_t number, int32_t& data, DragTexts& texts);
    // `sub` as the row gives it (intercom: 0 the port, 1..8 listen inputs; plain channels 0).
    void DisconnectChByDADMod(int unitId, int slot, int ch, int sub, bool input);
    void DisconnectChByDADBox(int unitId, int boxId, int ch, int sub, bool input);
    int32_t CurrRtNoMod(int unitId, int slot, int row) const;
    int32_t CurrRtNoBox(int unitId, int boxId, int row) const;
    // The current group of an input channel (module channel or intercom port, box channel) with its
    // pending one in `pending`; 0 and 0 for a channel that has no group.
    uint8_t CurrGrpMod(int unitId, int slot, int ch, uint8_t& pending) const;
    uint8_t CurrGrpBox(int unitId, int boxId, int ch, uint8_t& pending) const;
    // Sets the pending group (0..12) of an input; false for a channel without group or a group above 12.
    bool SetGrpTMod(int unitId, int slot, int ch, uint8_t grp);
    bool SetGrpTBox(int unitId, int boxId, int ch, uint8_t grp);

    // Section bits of a loaded file: 4 routing numbers, 1024 group numbers.
    void CopyTmpRtAndGrpNo2Temp(int sections);

private:
    struct Entry {
        int32_t* cur;
        int32_t* pend;
        bool input;
        int index; // what CmdPresetLrn / CmdPresetLrnBox take
        int ch;    // module channel / port, or box channel
        int nameIdx;
    };
    std::vector<Entry> stdModEntries(Module& m);
    std::vector<Entry> intcmModEntries(Module& m);
    std::vector<Entry> stdBoxEntries(CcsBox& b);
    std::vector<Entry> intcmBoxEntries(CcsBox& b);
    int32_t check(std::vector<Entry> entries, int unitId, int slotOrBox);
    int32_t preset(std::vector<Entry>& entries, int unitId, int slotOrBox, int boxIdx, RtChangeRecord& rec, bool force,
                   bool& grpChanged);
    int32_t apply(std::vector<Entry> entries, int unitId, int slotOrBox, int boxIdx, int boxParts, bool& changed,
                  bool& grpChanged);
    int32_t applyGroupsAll(bool& anyChanged, GroupCounts& counts, bool loading);
    int32_t sendAllForced(bool& anySent, bool& grpChanged);
    int32_t dragDrop(int unitId, int slotOrBox, int dir, int ch, int sub, int32_t number, int32_t& data,
                     DragTexts& texts);

    RoutingNumbers& rn_;
    GroupRouting& grp_;
    GpiRouting& gpi_;
};

} // namespace cvm
