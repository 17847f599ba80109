#pragma once
// GPI routing: GPI numbers 1..128 connect one GPI input to every GPI output that carries the same
// number. The contacts are the channels of GPI modules (input or output by their direction byte) and the
// four contacts of a commentary box of non-zero revision (contact 0 the output, 1..3 inputs). This keeps
// the GPI list and its free-number map, and checks, sends and executes GPI number changes.

#include "routing/routing_choices.h"

#include <cstdint>
#include <vector>

namespace cvm {

class RoutingNumbers;

// Contacts sent by one GPI send, with their old and new numbers.
struct GpiChangeRecord {
    std::vector<bool> sent;
    std::vector<int32_t> oldNo, newNo;
    bool any() const;
};

class GpiRouting {
public:
    explicit GpiRouting(RoutingNumbers& numbers);

    // 1; -1 with `onlyClear`; a failed re-read's error.
    int32_t RestructGpiRtngList(GpiListRebuild how);

    int32_t ChkRoutingChgGpiMod(int unitId, int slot);
    int32_t ChkRoutingChgGpiBox(int unitId, int boxIdx);
    int32_t PresetRoutingNoGpiMod(int unitId, int slot, GpiChangeRecord& rec, bool force);
    int32_t PresetRoutingNoGpiBox(int unitId, int boxIdx, GpiChangeRecord& rec, bool force);
    int32_t ApplyRoutingChgGpiMod(int unitId, int slot);
    int32_t ApplyRoutingChgGpiBox(int unitId, int boxIdx);
    int32_t ExecuteGpiRoutings(bool loading, bool modulesOnly);
    // `boxId` 31 for a GPI module (the slot is the module's), else the box ID (the slot is its interface's).
    int32_t CmdPresetGpiNo(int unitId, int slot, int contact, int boxId, bool force, int32_t number, int32_t oldNumber);
    // Pending GPI numbers from a loaded file (`setZero`: every GPI module channel to 0 instead). Section
    // bit 8 = GPI numbers.
    void CopyTmpOrZeroGpiNo2Temp(bool setZero, int sections);

private:
    struct Contact {
        int32_t* cur;
        int32_t* pend;
        bool input;
        int contact;
    };
    int32_t check(std::vector<Contact> contacts, int unitId, int slotOrBox, bool box);
    int32_t preset(std::vector<Contact>& contacts, int unitId, int slot, int boxId, GpiChangeRecord& rec, bool force);
    void updateAvailable(const std::vector<Contact>& contacts, const GpiChangeRecord& rec);

    RoutingNumbers& rn_;
};

} // namespace cvm
