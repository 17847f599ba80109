/*
 * Holds the console's busy token for the life of one object and logs a line at each end of it. The
 * caller tests the object, does its work and calls end() with the result; the destructor ends with
 * "unchanged" if that call was skipped. ended_ turns a second end() into a no-op.
 */
#include "ui/editor/action_bracket.h"
#include "base/log_line.h"
#include "base/status_texts.h"

#include "app/console.h"
#include "config_file/config_files.h"
#include "monitor/polling_cycle.h"
#include "params/param_parts.h"

namespace cvm::ui {

namespace {

// The System tab's caption texts by bracket id 1..5.
constexpr int kSystemCaption[] = {4, 1, 3, 0, 2};

} // namespace

QString actionStartLine(const Console& console, int id)
{
    const MessageTables& t = console.texts();
    switch (id) {
    case ActionId::UnitApply:
        return t.text(MsgTable::CurrStsStrs, StatusText::UnitSettingsApply);
    case ActionId::SerialProtocol:
    case ActionId::InitChannelParams:
    case ActionId::InitNames:
    case ActionId::ClearRoutings:
    case ActionId::MasterClock: {
        QString line = t.text(MsgTable::CurrStsStrs, StatusText::StartMark);
        // ABCDE in the start text gives way to a caption. The cases above are exactly ids 1 to 5,
        // which keeps id - 1 inside the table: ClearRoutings, id 4, reads entry 3 and gets caption
        // 0.
        return line.replace(QStringLiteral("ABCDE"), t.text(MsgTable::EditorTexts, kSystemCaption[id - 1]));
    }
    case ActionId::ModuleApply:
        return t.text(MsgTable::CurrStsStrs, StatusText::ModuleApply);
    case ActionId::BoxApply:
        return t.text(MsgTable::CurrStsStrs, StatusText::BoxApply);
    default:
        return {};
    }
}

ActionBracket::ActionBracket(Console& console, int id) : c_(console), id_(id), token_(console.polling().busyGate())
{
    if (!token_.acquired())
        return;
    const QString line = actionStartLine(c_, id_);
    if (!line.isEmpty())
        c_.ui().AddStatusComment(line, LogMode::FullLine, LogColour::WhiteSmoke);
}

ActionBracket::~ActionBracket()
{
    // This body runs before token_ is destroyed, so the end line is logged while the token is
    // still held.
    if (!ended_)
        end(ActionResult::Unchanged);
}

void ActionBracket::end(int result)
{
    if (ended_ || !token_.acquired())
        return;
    ended_ = true;
    if (result == ActionResult::Changed)
        c_.configFiles().set_changed = true;
    // Tested after the flag is set: a changed result with an id above 7 marks the configuration
    // but logs nothing.
    if (id_ > ActionId::BoxApply)
        return;
    // The clock change logs its own line on-line.
    if (id_ == ActionId::MasterClock && result == ActionResult::Changed && !c_.state().offLine())
        return;
    c_.ui().AddStatusComment(c_.texts().text(MsgTable::CurrStsStrs, StatusText::Completed), LogMode::FullLine,
                             LogColour::Lightgreen);
}

} // namespace cvm::ui
