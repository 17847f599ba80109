#pragma once
// The engines' side of applying a loaded configuration: each operation of ConfigApplyTargets forwards to
// the routing or parameter engine of the same name, with the arguments an apply uses; the few an engine
// does not offer (the GPI directions of a file unit, the names copied to output channels after a names
// load, the group members left without a routing number) are composed here from engine operations.
//
// Threads: user-interface thread only, inside a load.

#include "config_file/config_apply.h"

#include <cstdint>

namespace cvm {

class Console;

class ConfigTargets final : public ConfigApplyTargets {
public:
    explicit ConfigTargets(Console& console);

    // The sections of the load being applied: which of the file's routing, group and GPI numbers become
    // pending. The keyword selection sets it (Console's file UI port); a caller that passes its own
    // selection to the load sets it first.
    void setSections(uint16_t sections) { sections_ = sections; }
    uint16_t sections() const { return sections_; }

    int ExecuteChangeUnitName(int unitId) override;
    int ExecSetChNmMod(int unitId, int slot, int nameIndex, const QString& name) override;
    int ExecSetChNmBox(int unitId, int boxIdx, int ch, const QString& name) override;
    int ContMicParamMod(int param, int unitId, int slot, int ch) override;
    int ApplyMicGainChgMod(int unitId, int slot) override;
    int UpdateMicParamMod(int unitId, int slot, int param) override;
    int ContMicParamBox(int unitId, int boxIdx, int ch, int param) override;
    int ApplyMicGainChgBox(int unitId, int boxIdx) override;
    int ExecuteChgSrcMod(int unitId, int slot, int pair) override;
    int UpdateSrcMod(int unitId, int slot) override;
    int ExecuteChgMADI_Params(int unitId, int slot, int selector) override;
    int UpdateMADI_Params(int unitId, int slot, int selectors) override;
    int ApplyIntcmGainChgMod(int unitId, int slot) override;
    int ApplyIntcmGainChgBox(int unitId, int boxIdx) override;

    int CmdDelAllRoutings(int option) override;
    int restoreRoutings(const VxbList& previous) override;
    void CopyTmpRtAndGrpNo2Temp() override;
    int ExecuteWholeRoutings(bool loading) override;
    void CopyTmpOrZeroGpiNo2Temp(bool setZero) override;
    int ExecuteGpiRoutings(bool loading, bool modulesOnly) override;
    int SetTmpGpiDirActually(const VxbUnit& tmpUnit) override;
    int RdAllRtNoAndGrp(RtNoReadAll how) override;
    bool DtctAndDelGrpNoHasNoRtNo() override;
    // The same check after a change of mode or a full read in CONTROL: the operator is asked whatever
    // the units' firmware. True when the deletion failed.
    bool checkMembersWithoutRtNo() { return detectAndDeleteMembersWithoutRtNo(false); }
    void SetRtNoName2Channel() override;
    void CopyAllInChNameWithNRN2OutCh() override;
    int RdAllChannelParameters() override;
    int cmdSetMasterClk(uint8_t unit, uint8_t source, uint8_t fs) override;
    void rebuildListsAfterOffLineLoad() override;
    void RestructRoutingList() override;
    void refreshWindows() override;
    void refreshSystemPage() override;

private:
    bool detectAndDeleteMembersWithoutRtNo(bool onlyWithOldFirmware);
    int listIdx(int unitId) const;

    Console& c_;
    uint16_t sections_;
};

} // namespace cvm
