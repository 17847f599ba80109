#include "app/config_targets.h"

#include "app/console.h"
#include "base/message_tables.h"
#include "base/ui_port.h"
#include "config_file/csv_cells.h"
#include "link/commands.h"
#include "model/const_data.h"
#include "monitor/status_reader.h"
#include "params/intercom_params.h"
#include "params/mic_params.h"
#include "params/names.h"
#include "params/param_keys.h"
#include "params/param_parts.h"
#include "routing/gpi_routing.h"
#include "routing/group_routing.h"
#include "routing/routing_edits.h"
#include "routing/routing_numbers.h"

#include <algorithm>
#include <vector>

namespace cvm {

namespace {

constexpr int kNotInModel = int(LinkResult::NotInModel);
// Deleting all routings keeps the GPI numbers with this option bit.
constexpr uint8_t kKeepGpiNumbers = 4;
constexpr uint32_t kAllChannels = 0xFFFFFFFFu;

} // namespace

ConfigTargets::ConfigTargets(Console& console) : c_(console), sections_(Section::All) {}

int ConfigTargets::listIdx(int unitId) const
{
    return params::listIdxOf(c_.model(), unitId);
}

// --- names -----------------------------------------------------------------------------------------------

int ConfigTargets::ExecuteChangeUnitName(int unitId)
{
    const int idx = listIdx(unitId);
    if (idx < 0 || idx >= 32)
        return kNotInModel;
    bool changed = false;
    return c_.names().ExecuteChangeUnitName(1u << idx, changed);
}

// The file's names are the channels' names; the routing-number names come from its own NRN section, so
// they are not renamed after the channels here.
int ConfigTargets::ExecSetChNmMod(int unitId, int slot, int nameIndex, const QString& name)
{
    return c_.names().ExecSetChNmMod(unitId, slot, nameIndex, name, Names::RoutingName::Keep);
}

int ConfigTargets::ExecSetChNmBox(int unitId, int boxIdx, int ch, const QString& name)
{
    return c_.names().ExecSetChNmBox(unitId, boxIdx, ch, name, Names::RoutingName::Keep);
}

// --- head amplifiers, intercom, SRC, MADI ----------------------------------------------------------------

int ConfigTargets::ContMicParamMod(int param, int unitId, int slot, int ch)
{
    return c_.micParams().ContMicParamMod(param, unitId, slot, ch);
}

int ConfigTargets::ApplyMicGainChgMod(int unitId, int slot)
{
    // Every channel takes part; the read-back follows once for all switches (UpdateMicParamMod).
    return c_.micParams().ApplyMicGainChgMod(unitId, slot, MicParams::Refresh::No, true, {});
}

int ConfigTargets::UpdateMicParamMod(int unitId, int slot, int param)
{
    const int idx = listIdx(unitId);
    if (idx < 0)
        return kNotInModel;
    // The slot status is read once, with the phantom refresh; the other switches only redraw.
    return c_.micParams().UpdateMicParamMod(idx, slot, param, param == params::kSelPhantom, kAllChannels);
}

int ConfigTargets::ContMicParamBox(int unitId, int boxIdx, int ch, int param)
{
    return c_.micParams().ContMicParamBox(unitId, boxIdx, ch, param);
}

int ConfigTargets::ApplyMicGainChgBox(int unitId, int boxIdx)
{
    return c_.micParams().ApplyMicGainChgBox(unitId, boxIdx, true, 0);
}

int ConfigTargets::ExecuteChgSrcMod(int unitId, int slot, int pair)
{
    return c_.intercomParams().ExecuteChgSrcMod(unitId, slot, pair);
}

int ConfigTargets::UpdateSrcMod(int unitId, int slot)
{
    const int idx = listIdx(unitId);
    if (idx < 0)
        return kNotInModel;
    return c_.micParams().UpdateMicParamMod(idx, slot, params::kSelPad, true, kAllChannels);
}

int ConfigTargets::ExecuteChgMADI_Params(int unitId, int slot, int selector)
{
    return c_.intercomParams().ExecuteChgMADI_Params(unitId, slot, selector);
}

int ConfigTargets::UpdateMADI_Params(int unitId, int slot, int selectors)
{
    const int idx = listIdx(unitId);
    if (idx < 0)
        return kNotInModel;
    return c_.micParams().UpdateMicParamMod(idx, slot, selectors, true, kAllChannels);
}

int ConfigTargets::ApplyIntcmGainChgMod(int unitId, int slot)
{
    uint32_t mask = 0;
    // A file holds no input gains of single and 2-wire intercom modules (only their cross-points): what
    // the temporary model has there is no value of the file, and sending it would turn the unit's input
    // gains down. They stay as the unit has them.
    if (VxbUnit* u = c_.model().unitById(unitId)) {
        Module* m = u->VxbMod(slot);
        if (m && (m->type == ModType::IntcmSngl || m->type == ModType::Intcm2W)) {
            for (const size_t i : {size_t(0), size_t(9)}) {
                if (i < m->intcmGain.size() && i < m->intcmGainT.size())
                    m->intcmGainT[i] = m->intcmGain[i];
                mask |= 1u << i;
            }
        }
    }
    return c_.intercomParams().ApplyIntcmGainChgMod(unitId, slot, true, mask);
}

int ConfigTargets::ApplyIntcmGainChgBox(int unitId, int boxIdx)
{
    return c_.intercomParams().ApplyIntcmGainChgBox(unitId, boxIdx, true, {0, 0, 0, 0});
}

// --- routing, groups, GPI --------------------------------------------------------------------------------

int ConfigTargets::CmdDelAllRoutings(int option)
{
    // A load clears the routings only to write the file's in their place. GPI numbers have sections of
    // their own (GPN, GPD) and are rewritten there when selected; without this bit the unit would clear
    // them too, and a load without GPN would lose every GPI connection of the system.
    return c_.routingEdits().CmdDelAllRoutings(static_cast<uint8_t>((option & 0xFF) | kKeepGpiNumbers));
}

int ConfigTargets::restoreRoutings(const VxbList& previous)
{
    // The previous system stands in for the file: what is on the units now is cleared again and every
    // routing and group number of before becomes pending and is sent, whatever sections the load took.
    SystemModel& m = c_.model();
    VxbList file = std::move(m.vxbs_tmp);
    m.vxbs_tmp = previous;
    int r = CmdDelAllRoutings(2);
    if (r == 1) {
        c_.routingEdits().CopyTmpRtAndGrpNo2Temp(Section::ART | Section::GRP);
        r = c_.routingEdits().ExecuteWholeRoutings(true);
    }
    m.vxbs_tmp = std::move(file);
    return r;
}

void ConfigTargets::CopyTmpRtAndGrpNo2Temp()
{
    c_.routingEdits().CopyTmpRtAndGrpNo2Temp(sections_);
}

int ConfigTargets::ExecuteWholeRoutings(bool loading)
{
    return c_.routingEdits().ExecuteWholeRoutings(loading);
}

void ConfigTargets::CopyTmpOrZeroGpiNo2Temp(bool setZero)
{
    c_.gpiRouting().CopyTmpOrZeroGpiNo2Temp(setZero, sections_);
}

int ConfigTargets::ExecuteGpiRoutings(bool loading, bool modulesOnly)
{
    return c_.gpiRouting().ExecuteGpiRoutings(loading, modulesOnly);
}

int ConfigTargets::SetTmpGpiDirActually(const VxbUnit& tmpUnit)
{
    SystemModel& m = c_.model();
    for (int s = 0; s < tmpUnit.nos; ++s) {
        const Module* tm = tmpUnit.VxbMod(s);
        if (!tm || tm->type != ModType::Gpi)
            continue;
        for (size_t ch = 0; ch < tm->grp_exslt_dir.size(); ++ch) {
            // Looked up for every channel: each change reads the slot back into the model.
            const VxbUnit* live = m.unitById(tmpUnit.id);
            const Module* lm = live && s < live->nos ? live->VxbMod(s) : nullptr;
            if (!lm || lm->type != ModType::Gpi || ch >= lm->grp_exslt_dir.size() || ch >= size_t(lm->chnum))
                break;
            if ((tm->grp_exslt_dir[ch] != 0) == (lm->grp_exslt_dir[ch] != 0))
                continue;
            if (const int r = c_.micParams().ContMicParamMod(params::kSelLimiter, tmpUnit.id, s, int(ch)); r != 1)
                return r;
        }
    }
    return 1;
}

int ConfigTargets::RdAllRtNoAndGrp(RtNoReadAll how)
{
    const int r = c_.routingNumbers().RdAllRtNoAndGrp(RtNoReadAll{.onlyGpi = how.onlyGpi, .log = how.log});
    if (r != 1)
        return r;
    // The apply that follows checks numbers against the free-number maps and the group list: they are
    // rebuilt from what was just read.
    if (!how.onlyGpi) {
        int32_t position = 0;
        c_.groupRouting().RestructRtGrpUserList(GroupListRebuild{.create = true}, position);
        c_.routingNumbers().RestructRoutingList();
    }
    c_.gpiRouting().RestructGpiRtngList(GpiListRebuild{});
    return 1;
}

bool ConfigTargets::DtctAndDelGrpNoHasNoRtNo()
{
    // After a load the console itself gives members their numbers; only units with older firmware,
    // which route groups themselves, can leave members without one.
    return detectAndDeleteMembersWithoutRtNo(true);
}

bool ConfigTargets::detectAndDeleteMembersWithoutRtNo(bool onlyWithOldFirmware)
{
    bool oldFirmware = false;
    const QString text = c_.groupRouting().DtctDelGrpNoHasNoRtNo(false, oldFirmware);
    if (text.isEmpty() || (onlyWithOldFirmware && !oldFirmware))
        return false;
    if (c_.ui().ShowWarningDialog(text, DialogButtons::YesNo, DialogIcon::Warning, true) != DialogResult::Yes)
        return false;
    if (c_.groupRouting().DtctDelGrpNoHasNoRtNo(true, oldFirmware) != QLatin1String("ok"))
        return true;
    SystemModel& m = c_.model();
    int r = 1;
    if (m.seldUnit < kMaxUnits && m.seldSlot < kMaxSlots)
        r = c_.routingNumbers().UpdateRtNosMod(m.seldUnit, m.seldSlot, RtNoRead{.groupPending = true});
    else if (m.seldUnit < kMaxUnits && m.seldBoxIdx < kMaxBoxesPerUnit)
        r = c_.routingNumbers().UpdateRtNosBox(m.seldUnit, m.seldBoxIdx, 7, RtNoRead{.groupPending = true});
    int32_t position = 0;
    c_.groupRouting().RestructRtGrpUserList(GroupListRebuild{.create = true}, position);
    c_.routingNumbers().RestructRoutingList();
    return r != 1;
}

void ConfigTargets::SetRtNoName2Channel()
{
    c_.routingNumbers().SetRtNoName2Channel();
    // The names came from routing numbers, not through a channel-name change: into the backup too, or the
    // next full read gives the channels their old names back.
    c_.names().BackupChNames();
}

void ConfigTargets::CopyAllInChNameWithNRN2OutCh()
{
    SystemModel& m = c_.model();
    // By unit ID: the name operations look every unit up again, and so does this loop.
    std::vector<int> ids;
    for (const VxbUnit& u : m.vxbs.units)
        ids.push_back(u.id);
    for (const int id : ids) {
        const VxbUnit* u = m.unitById(id);
        for (int s = 0; u && s < u->nos; ++s) {
            const Module* mod = u->VxbMod(s);
            // Only numbers the file named: an output keeps its own name where its number has none. A
            // look-up error leaves that module as it is.
            if (mod && mod->type != ModType::None && c_.routingNumbers().CopyInChName2OutCh(id, s, true) == 1)
                c_.names().ApplyChNameChgMod(id, s);
            u = m.unitById(id);
        }
        for (int b = 0; u && b < u->bNum(); ++b) {
            if (c_.routingNumbers().CopyInChName2OutChBox(id, b) == 1)
                c_.names().ApplyChNameChgBox(id, b);
            u = m.unitById(id);
        }
    }
    c_.routingNumbers().feed().publish(ChangeKind::Routing);
    c_.routingNumbers().feed().publish(ChangeKind::Routing);
    // The names went to the units: every page shows them anew.
    c_.feed().publish(ChangeKind::WholeSystem);
}

int ConfigTargets::RdAllChannelParameters()
{
    return c_.status().RdAllChannelParameters();
}

// --- clock -----------------------------------------------------------------------------------------------

int ConfigTargets::cmdSetMasterClk(uint8_t unit, uint8_t source, uint8_t fs)
{
    int r = c_.commands().cmdSetMasterClk(unit, source, fs);
    // The units' own answer becomes the model's clock state, as after a change on the system page.
    if (r == 1)
        r = c_.status().RdExtraSts();
    if (r == 1)
        r = c_.status().RdClkSts();
    return r;
}

// --- OFF-LINE take-over and windows ----------------------------------------------------------------------

void ConfigTargets::rebuildListsAfterOffLineLoad()
{
    int32_t position = 0;
    c_.groupRouting().RestructRtGrpUserList(GroupListRebuild{.create = true}, position);
    for (int g = 1; g <= kMaxGroups; ++g) {
        bool needsExecute = false;
        c_.groupRouting().AssignRtNo2GrpMember(g, 255, needsExecute);
    }
    c_.routingNumbers().RestructRoutingList();
    c_.gpiRouting().RestructGpiRtngList(GpiListRebuild{});
    // A channel that disappears and comes back later gets the file's name again.
    c_.names().BackupChNames();
    ChangeFeed& feed = c_.feed();
    feed.publish(ChangeKind::Units);
    feed.publish(ChangeKind::Routing);
    feed.publish(ChangeKind::Gpi);
    feed.publish(ChangeKind::Groups);
    feed.publish(ChangeKind::WholeSystem);
}

void ConfigTargets::RestructRoutingList()
{
    c_.routingNumbers().RestructRoutingList();
    c_.routingNumbers().feed().publish(ChangeKind::Routing);
}

void ConfigTargets::refreshWindows() {}

void ConfigTargets::refreshSystemPage()
{
    c_.feed().publish(ChangeKind::SystemSettings);
}

} // namespace cvm
