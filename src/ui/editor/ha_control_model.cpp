/*
 * Lists the units that have mic channels, keeps three packed preset values and sends such a value
 * to the ticked channels. The gain sits in the low byte and the switches are bits above it;
 * clampPreset() guards both the way into storage and the way out to the units. apply() pairs its
 * tick lists with units() by position, so the caller must build them in that order.
 */
#include "ui/editor/ha_control_model.h"
#include "base/log_line.h"
#include "base/status_texts.h"

#include "app/console.h"
#include "config_file/config_files.h"
#include "monitor/polling_busy.h"
#include "monitor/polling_cycle.h"
#include "params/mic_params.h"
#include "params/param_parts.h"

namespace cvm::ui::editor {

std::vector<HaUnit> HaControlModel::units() const
{
    std::vector<HaUnit> out;
    const SystemModel& m = c_.model();
    for (int i = 0; i < int(m.vxbs.uNum()); ++i) {
        const VxbUnit* u = m.vxbs.unitAt(i);
        const std::vector<MicChannel> chs = c_.micParams().micChannelsOfUnit(i);
        // Skipped units make a position in the result differ from the model's index, which is why
        // listIdx is carried along.
        if (!u || chs.empty())
            continue;
        HaUnit hu;
        hu.listIdx = i;
        hu.unitId = u->id;
        hu.title = QStringLiteral("Unit ID %1: %2").arg(u->id + 1).arg(u->name);
        for (const MicChannel& mc : chs) {
            QString name;
            if (mc.box) {
                if (const CcsBox* b = u->box(mc.boxIdx))
                    name = b->ReadBoxName(mc.ch);
            } else if (const Module* mod = u->VxbMod(mc.slot)) {
                name = mc.ch < mod->name.size() ? mod->name.at(mc.ch) : QString();
            }
            // Appended even when no box or module was found, so that channels[n] stays the n-th
            // mic channel.
            hu.channels << name;
        }
        out.push_back(hu);
    }
    return out;
}

int HaControlModel::clampPreset(int value)
{
    // With the 17 to 72 dB range, 0x105 holds gain 5, which becomes 17 (0x11); the phantom bit
    // stays, giving 0x111.
    const int gain = std::clamp(value & 0xFF, kGainMinDb, kGainMaxDb);
    return gain | (value & (kPhantom | kPad | kLimiter));
}

int HaControlModel::presetValue(int gainDb, bool phantom, bool pad, bool limiter)
{
    // For example 40 dB with phantom and limiter gives 0x28 | 0x100 | 0x400 = 0x528.
    return clampPreset(gainDb) | (phantom ? kPhantom : 0) | (pad ? kPad : 0) | (limiter ? kLimiter : 0);
}

void HaControlModel::setPreset(int i, int value)
{
    if (i >= 0 && i < kPresets)
        presets_[size_t(i)] = clampPreset(value);
}

void HaControlModel::setPresets(const std::array<int, kPresets>& v)
{
    for (int i = 0; i < kPresets; ++i)
        setPreset(i, v[size_t(i)]);
}

bool HaControlModel::applyEnabled() const
{
    // Not in MONITOR, and not while the routing list window edits routings.
    return (c_.state().mode == 0 || c_.state().mode == 2) && !c_.watch().routingListEditing;
}

bool HaControlModel::only48Enabled() const
{
    // As Apply, and on-line only.
    return applyEnabled() && c_.state().mode == 2;
}

bool HaControlModel::apply(int value, const std::vector<std::vector<bool>>& ticked, bool only48, int* result)
{
    if (result)
        *result = 1;
    const std::vector<HaUnit> shown = units();
    if (shown.empty() || !applyEnabled() || (only48 && !only48Enabled()))
        return false;
    // Taken before the first side effect: a refusal leaves the file flag, the log and the units
    // untouched.
    BusyToken token(c_.polling().busyGate());
    if (!token)
        return false;
    c_.configFiles().set_changed = true;
    c_.feed().publish(ChangeKind::File);
    params::logLine(c_.ui(), c_.texts().text(MsgTable::CurrStsStrs, StatusText::HaControlApply), LogColour::WhiteSmoke);
    const int v = clampPreset(value);
    for (size_t u = 0; u < shown.size() && u < ticked.size(); ++u) {
        const std::vector<bool>& t = ticked[u];
        if (std::find(t.begin(), t.end(), true) == t.end())
            continue;
        const int rc = c_.micParams().CmdSetUsrMicParams(v, shown[u].unitId, t, only48);
        // Published before rc is checked, so the views of a failed unit are refreshed too.
        c_.feed().publish(ChangeKind::ModuleParams, shown[u].listIdx);
        c_.feed().publish(ChangeKind::BoxParams, shown[u].listIdx);
        if (rc != 1) {
            if (result)
                *result = -1;
            break;
        }
    }
    params::logLine(c_.ui(), c_.texts().text(MsgTable::CurrStsStrs, StatusText::Completed), LogColour::Lightgreen);
    return true;
}

} // namespace cvm::ui::editor
