/*
 * Clears the change flags of the mic, intercom and name engines before an editing action and reads
 * them after it, so that they tell whether this very action altered anything.
 */
#include "ui/editor/editor_actions.h"

#include "app/console.h"
#include "params/intercom_params.h"
#include "params/mic_params.h"
#include "params/names.h"

namespace cvm::ui::editor {

int EditorActions::run(int id, const std::function<int()>& action)
{
    ActionBracket bracket(c_, id);
    if (!bracket)
        return 0;
    // A flag left set by an earlier action would mark this one as changed.
    c_.micParams().clearChanged();
    c_.intercomParams().clearChanged();
    c_.names().clearChanged();
    const int rc = action();
    const bool changed =
        rc == kDoneWithChanges || c_.micParams().changed() || c_.intercomParams().changed() || c_.names().changed();
    bracket.end(changed ? ActionResult::Changed : ActionResult::Unchanged);
    if (changed)
        c_.feed().publish(ChangeKind::File);
    return rc;
}

} // namespace cvm::ui::editor
