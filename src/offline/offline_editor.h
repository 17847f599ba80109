#pragma once
// The off-line editor: builds and changes the make-up of the system without hardware. It adds, copies,
// removes and renumbers units, puts modules into slots (carrying over what the new module can keep),
// adds, removes and renumbers boxes on communication-interface modules, and keeps the records
// consistent: box-id lists and counts, `boxTotal`, `IdxOfUid`, the MRX mark, default parameters and
// names, routing and group numbers. Every change is logged and published on the change feed; the add
// dialog is a question on UiPort.
//
// Unit operations address units by their list position (`trg_unit`) internally; the facade functions
// work on the console's selection, the `...At` functions on explicit targets (cvmctl, tests). An edit
// that cannot be done is refused with a negative result and leaves the model as it was.
//
// Threads: user-interface thread only.

#include "base/add_dialog.h"
#include "base/change_feed.h"
#include "base/log_line.h"
#include "base/message_tables.h"
#include "base/ui_port.h"
#include "link/frame.h"
#include "model/system_model.h"
#include "monitor/console_state.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace cvm {

// Results of the off-line edits besides 1 (done).
namespace OflResult {
inline constexpr int32_t Ok = 1;
inline constexpr int32_t Unchanged = 0;        // the module was already of that type and count
inline constexpr int32_t NoSelection = -2;     // no unit, slot or box to work on
inline constexpr int32_t BadNumber = -3;       // a unit number or box id that is not 1..16 / 0..F
inline constexpr int32_t IdInUse = -4;         // the unit number or box id is taken
inline constexpr int32_t SystemFull = -5;      // 16 units, or 16 boxes on the unit
inline constexpr int32_t CommAt96k = -6;       // a COMM. module cannot be used at 96 kHz (WarMsgs[31])
inline constexpr int32_t NoPosition = -7;      // the COMM. module has no free position for that box
inline constexpr int32_t BadCode = -8;         // an operation code outside the menus
inline constexpr int32_t LoadExceeded = -9;    // the unit's box load would exceed 5 / 10
inline constexpr int32_t NotCommModule = -10;  // boxes only hang on a COMM. module
inline constexpr int32_t WrongBoxType = -11;   // the module holds boxes of another type
inline constexpr int32_t SlotNotOffered = -12; // the unit's main / power slots, 8-channel modules on a VXB-16
inline constexpr int32_t MrxRule = -13;        // an MRX system takes no further units; MRX-72 only alone
} // namespace OflResult

// What a unit copy takes from its source unit (the add dialog's choices); an ID change also keeps the
// routing numbers.
struct CopyParts {
    bool params = false;
    bool names = false;
    bool boxes = false;
    bool routingNumbers = false;
};

class OfflineEditor {
public:
    // Box load limits and the weight of one box.
    static constexpr int kLoad6Slots = 5;
    static constexpr int kLoad11Slots = 10;

    OfflineEditor(SystemModel& model, ConsoleState& state, UiPort& ui, const MessageTables& texts, ChangeFeed& feed);
    OfflineEditor(const OfflineEditor&) = delete;
    OfflineEditor& operator=(const OfflineEditor&) = delete;

    // --- the device tree's facade (on the console's selection)
    // Runs operation `id` (the context-menu tag) and the follow-up; the result of the operation.
    int32_t addOrDeleteNode(int id);
    int32_t changeUnitID(const QString& newIDStr);
    int32_t changeBoxID(uint8_t newID);

    // --- the add dialog
    // What the dialog shows for `cntxt_id`; nothing for a code that opens no dialog.
    std::optional<AddDialogSpec> addDialogSpec(int cntxt_id) const;
    // false when the dialog was cancelled (or nothing can be added).
    bool ShowAddWindow(int cntxt_id);
    int32_t lastResult() const { return lastResult_; }

    // --- explicit targets (unit ids 0..15, slots 0..10, box ids 0..15), with the follow-up
    // kind 0 VXB-16M, 1 VXB-64, 2 MRX-72; `number` 1..16.
    int32_t addUnitAt(int kind, int number, const QString& name);
    int32_t copyUnitAt(int srcId, int number, const QString& name, bool params, bool names, bool boxes);
    int32_t removeUnitAt(int id);
    int32_t renumberUnitAt(int id, int number);
    // `code` 15..33 (the module menu).
    int32_t setModuleAt(int id, int slot, int code);
    // kind 0 commentary, 1 remote, 2 audio 4in/4out, 3 audio 8in, 4 audio 8out.
    int32_t addBoxAt(int id, int slot, int kind, uint8_t boxId, int monChNum, bool fader);
    int32_t removeBoxAt(int id, uint8_t boxId);
    int32_t renumberBoxAt(int id, uint8_t boxId, uint8_t newId);

    // --- checks of what the tree offers, used by the explicit-target operations
    int32_t chkUnitAdd(int kind) const;
    int32_t chkModuleChange(const VxbUnit& unit, int slot, int code) const;
    int32_t chkBoxAdd(const VxbUnit& unit, int slot, int kind, uint8_t boxId) const;
    // The unit's box load: 2 for an audio box, 1 for any other.
    static int boxLoad(const VxbUnit& unit);
    static int maxBoxLoad(const VxbUnit& unit) { return unit.nos > 6 ? kLoad11Slots : kLoad6Slots; }

    // --- the operations
    int32_t AddCopyDeleteUnit(int cntxtId, const QString& strId, const QString& name, CopyParts parts,
                              const QString& newIdStr);
    void DeleteOneUnit(int trg_unit);
    void ManageAftUnitNumChg(int cntxtId, int id);
    // 1 changed, 0 unchanged, CommAt96k (the caller shows WarMsgs[31]) or another refusal.
    int32_t ChgModule(int cntxtId);
    int32_t AddDeleteBox(int cntxtId, const QString& strId, int monChNum, bool fdr);
    void RemoveOneBox(int trg_unit, int trg_box);
    int32_t ChangeBoxID(uint8_t newId);

    void CopyModConfig(int trg_unit, int cpd_unit, CopyParts parts);
    void CopyModuleParamsOFL(int trg_unit, int src_unit, int s, uint8_t mid, uint8_t chNum, CopyParts parts);
    void CopyOnOffParamOFL(int trg_unit, int cpd_unit, int s, uint8_t paramBM);
    void CopyBoxAndBxPrmsOFL(int trg_unit, int cpd_unit, int s, CopyParts parts);
    void InitModuleParamsOFL(int trg_unit, int s, uint8_t olMid, uint8_t olChNum, uint8_t mid, uint8_t chNum);
    // The box's index in the unit's box list; -1 when the unit has no box with that id.
    int InitBoxParamsOFL(int trg_unit, uint8_t bxid, uint8_t chnum, bool fdr);

    void UpdateConfigOffLine(int cntxtId, bool msgout);
    // The follow-up's routing part: read the routing and group numbers of the off-line model again and
    // rebuild the free-number maps, the group list and the routing list (the console's routing engines).
    std::function<void(bool log)> rereadRouting;
    // The configuration now differs from the last saved one (the console marks its file changed).
    std::function<void()> markConfigChanged;
    void DelVXBtmpInfo(int uid);
    // A box renumbered off-line lives on under its new id: the last load's copy under the old id must not
    // come back as a "removed" box at the next save.
    void DelVXBtmpBoxInfo(int uid, uint8_t boxId);

    // The box status a unit would answer after toggling a head-amp switch (`param` 8 phantom, 2 limiter,
    // 4 pad) of channel `ch`: bytes 6 phantom, 7 limiter, 8 pad, 9... gains. 1 when the switch is on now,
    // 0 when off, -1 for a box or parameter that does not exist.
    static int32_t ExecuteChgMicParamBoxOFL(const VxbUnit& unit, int param, int trg_box, int ch, ResponseBuffer& out);

    // Text of the unit kind in log lines: "MRX-72" in an MRX system, else the type.
    QString unitKindText(const VxbUnit& unit) const;

private:
    VxbUnit* unitAt(int idx) { return model_.vxbs.unitAt(idx); }
    int idxOf(int id) const;
    VxbUnit* selectedUnit();
    void log(const QString& text, const QString& colour = LogColour::WhiteSmoke);
    QString cs(int i) const { return texts_.text(MsgTable::CurrStsStrs, i); }
    void afterUnitOperation();
    void afterBoxOperation(VxbUnit& unit, int slot);
    void setMrx(bool on);
    void configChanged();
    void publish(ChangeKind what, int unitIdx = -1) { feed_.publish(what, unitIdx); }

    SystemModel& model_;
    ConsoleState& state_;
    UiPort& ui_;
    const MessageTables& texts_;
    ChangeFeed& feed_;
    int32_t lastResult_ = OflResult::Ok;
};

} // namespace cvm
