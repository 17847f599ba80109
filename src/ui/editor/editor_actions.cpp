#include "ui/editor/editor_actions.h"

#include "app/console.h"
#include "config_file/config_files.h"
#include "monitor/polling_busy.h"
#include "monitor/polling_cycle.h"
#include "params/intercom_params.h"
#include "params/mic_params.h"
#include "params/names.h"
#include "params/param_parts.h"

namespace cvm::ui::editor {

namespace {

int startLineIndex(int id)
{
    switch (id) {
    case ActionId::UnitApply:
        return 15;
    case ActionId::ModuleApply:
        return 21;
    case ActionId::BoxApply:
        return 22;
    default:
        return -1;
    }
}

} // namespace

void EditorActions::ApplyStaEnd(int id, int result)
{
    if (result == kDoneWithChanges) {
        c_.configFiles().set_changed = true;
        c_.feed().publish(ChangeKind::File);
    }
    if (id < 0 || id > ActionId::BoxApply)
        return;
    if (result == 0) {
        const int idx = startLineIndex(id);
        if (idx >= 0)
            params::logLine(c_.ui(), c_.texts().text(MsgTable::CurrStsStrs, idx), params::kWhiteSmoke);
        return;
    }
    params::logLine(c_.ui(), c_.texts().text(MsgTable::CurrStsStrs, 59), QStringLiteral("Lightgreen"));
}

int EditorActions::run(int id, const std::function<int()>& action)
{
    BusyToken token(c_.polling().busyGate());
    if (!token)
        return 0;
    c_.micParams().clearChanged();
    c_.intercomParams().clearChanged();
    c_.names().clearChanged();
    ApplyStaEnd(id, 0);
    const int rc = action();
    const bool changed =
        rc == kDoneWithChanges || c_.micParams().changed() || c_.intercomParams().changed() || c_.names().changed();
    ApplyStaEnd(id, changed ? kDoneWithChanges : kDoneNoChanges);
    return rc;
}

} // namespace cvm::ui::editor
