#pragma once
// Sending a loaded configuration to the connected units in CONTROL mode, section by section, through the
// ordinary parameter, name and routing operations; and the clock-setting change shared with the
// parameter editor's system page. The operations themselves belong to the routing and parameter engines:
// this file sees them only through ConfigApplyTargets, which the console implements with those engines.

#include "model/system_model.h"
#include "routing/routing_choices.h"

#include <QString>
#include <cstdint>

namespace cvm {

class Clock;
class MessageTables;
class UiPort;
struct ConsoleState;

// The engines' operations an apply needs. Every int is the engine's result code (1 = success).
class ConfigApplyTargets {
public:
    virtual ~ConfigApplyTargets() = default;
    // Names: the unit's pending name, one module channel name (index into the module's name list), one
    // box channel name.
    virtual int ExecuteChangeUnitName(int unitId) = 0;
    virtual int ExecSetChNmMod(int unitId, int slot, int nameIndex, const QString& name) = 0;
    virtual int ExecSetChNmBox(int unitId, int boxIdx, int ch, const QString& name) = 0;
    // Head amplifiers and 2-wire intercom switches: toggle (8 phantom / power, 4 pad / termination,
    // 2 limiter), apply the pending gains, read back.
    virtual int ContMicParamMod(int param, int unitId, int slot, int ch) = 0;
    virtual int ApplyMicGainChgMod(int unitId, int slot) = 0;
    virtual int UpdateMicParamMod(int unitId, int slot, int param) = 0;
    virtual int ContMicParamBox(int unitId, int boxIdx, int ch, int param) = 0;
    virtual int ApplyMicGainChgBox(int unitId, int boxIdx) = 0;
    // SRC, MADI, cross-point gains.
    virtual int ExecuteChgSrcMod(int unitId, int slot, int pair) = 0;
    virtual int UpdateSrcMod(int unitId, int slot) = 0;
    virtual int ExecuteChgMADI_Params(int unitId, int slot, int selector) = 0;
    virtual int UpdateMADI_Params(int unitId, int slot, int selectors) = 0;
    virtual int ApplyIntcmGainChgMod(int unitId, int slot) = 0;
    virtual int ApplyIntcmGainChgBox(int unitId, int boxIdx) = 0;
    // Routing, groups, GPI.
    virtual int CmdDelAllRoutings(int option) = 0;
    // Sends back the routing and group numbers `previous` held (the system before a load) after a load
    // deleted them and then failed; 1 when they are on the units again.
    virtual int restoreRoutings(const VxbList& previous) = 0;
    virtual void CopyTmpRtAndGrpNo2Temp() = 0;
    virtual int ExecuteWholeRoutings(bool loading) = 0;
    virtual void CopyTmpOrZeroGpiNo2Temp(bool setZero) = 0;
    virtual int ExecuteGpiRoutings(bool loading, bool modulesOnly) = 0;
    virtual int SetTmpGpiDirActually(const VxbUnit& tmpUnit) = 0;
    // Only `onlyGpi` and `log` count here.
    virtual int RdAllRtNoAndGrp(RtNoReadAll how) = 0;
    // True when removing group numbers without routing numbers failed.
    virtual bool DtctAndDelGrpNoHasNoRtNo() = 0;
    virtual void SetRtNoName2Channel() = 0;
    virtual void CopyAllInChNameWithNRN2OutCh() = 0;
    virtual int RdAllChannelParameters() = 0;
    // Clock.
    virtual int cmdSetMasterClk(uint8_t unit, uint8_t source, uint8_t fs) = 0;
    // OFF-LINE take-over: the group list rebuilt from the new live model with routing numbers assigned
    // to all members, then the routing list.
    virtual void rebuildListsAfterOffLineLoad() = 0;
    // The routing list from the live model.
    virtual void RestructRoutingList() = 0;
    // Windows: repaint between units, refresh the editor's system page.
    virtual void refreshWindows() {}
    virtual void refreshSystemPage() {}
};

// Apply results.
namespace ApplyResult {
inline constexpr int Done = 0;
inline constexpr int ClockChanged = 10;
inline constexpr int RoutingFailed = 80;
inline constexpr int ClockFailed = 85;
inline constexpr int ParameterFailed = 99;
} // namespace ApplyResult

class ConfigApply {
public:
    ConfigApply(SystemModel& model, ConsoleState& state, UiPort& ui, const MessageTables& texts,
                ConfigApplyTargets& targets, Clock& clock);

    int SetTmpParamActually(uint16_t valid_key_bm);
    // 1 done (`chg_bm`: 1 master, 2 source, 4 rate), 0 refused or cancelled, else the command's code.
    int SetTmpClkSettingsActually(bool loop, bool ovwr, uint8_t& chg_bm);

    int SetTmpNameActually(const VxbUnit& tmp, VxbUnit& trg);
    int SetTmpMicParamActually(const VxbUnit& tmp, VxbUnit& trg);
    int SetTmpSrcActually(const VxbUnit& tmp, VxbUnit& trg);
    int SetTmpPowTrmActually(const VxbUnit& tmp, VxbUnit& trg);
    int SetTmpMadiActually(const VxbUnit& tmp, VxbUnit& trg);
    int SetTmpCpGainActually(const VxbUnit& tmp, VxbUnit& trg, uint16_t keybm);
    int SetTmpBxMicParamActually(const VxbUnit& tmp, VxbUnit& trg, uint16_t keybm);
    int SetTmpBxCpGainActually(const VxbUnit& tmp, VxbUnit& trg);

private:
    bool online() const;
    // A failure after the routings were deleted: the previous ones go back, and the log says so.
    int restoreAfterFailure(const VxbList& previous, int result);

    SystemModel& model_;
    ConsoleState& state_;
    UiPort& ui_;
    const MessageTables& texts_;
    ConfigApplyTargets& t_;
    Clock& clock_;
};

} // namespace cvm
