/*
 * Runs the operations on the whole system in a fixed order: begin(), the engine's command, then
 * the state of the current file. A false from begin() ends the operation with kCancelled before
 * the command is sent. The full clear and the channel initialisation drop the current file only on
 * success, but publish a File change either way.
 */
#include "app/whole_changes.h"

#include "app/console.h"
#include "base/change_feed.h"
#include "base/warning_texts.h"
#include "config_file/backups.h"
#include "params/names.h"
#include "params/unit_settings.h"
#include "routing/group_routing.h"
#include "routing/routing_edits.h"

namespace cvm {

namespace {

constexpr int kOk = 1;

// The System page's operations ask before they start; the applies only keep a backup.
bool asksToSave(WholeChange kind)
{
    return kind == WholeChange::ClearRoutings || kind == WholeChange::InitChannelParams;
}

} // namespace

bool WholeChanges::askSaveFirst()
{
    ConfigFiles& files = c_.configFiles();
    if (c_.backups().autoBackup)
        return true;
    const MessageTables& t = c_.texts();
    // The question stays empty when a file is named and has no unsaved changes; there is nothing
    // to save then and the change goes on.
    QString q;
    if (files.filename.isEmpty())
        q = t.text(MsgTable::WarMsgs, WarningText::SaveBeforeChange) +
            t.text(MsgTable::WarMsgs, WarningText::AskSaveToNewFile);
    else if (files.set_changed)
        q = t.text(MsgTable::WarMsgs, WarningText::UnsavedChanges) +
            t.text(MsgTable::WarMsgs, WarningText::SaveBeforeChange) +
            t.text(MsgTable::WarMsgs, WarningText::AskSaveToFile) + QStringLiteral("\r'") + files.filename +
            QStringLiteral("'");
    if (q.isEmpty())
        return true;
    const DialogResult r = c_.ui().ShowWarningDialog(q, DialogButtons::YesNoCancel, DialogIcon::Warning, false);
    if (r == DialogResult::Yes) {
        // Inside an editing action: the editor's busy token is ours already.
        const bool saved = files.SaveFileClick(false, true) == kOk;
        // Published whether or not the save worked. A failed save returns false and so stops the
        // change, as Cancel does.
        c_.feed().publish(ChangeKind::File);
        return saved;
    }
    return r == DialogResult::No;
}

bool WholeChanges::begin(WholeChange kind)
{
    // Emptied first, so that after a cancelled change lastBackup() does not show the backup of an
    // earlier one.
    lastBackup_ = {};
    if (asksToSave(kind) && !askSaveFirst())
        return false;
    lastBackup_ = c_.configFiles().SaveFileAuto(true, false);
    if (lastBackup_.status == ConfigFiles::AutoBackup::Written)
        c_.feed().publish(ChangeKind::File);
    return true;
}

int WholeChanges::clearAllRoutings(bool intercomToo, bool gpiToo)
{
    if (!begin(WholeChange::ClearRoutings))
        return kCancelled;
    // Bit 0 or bit 1 is set by the intercom choice, and bit 2 means that GPI is kept: both false
    // gives 1 | 4 = 5, both true gives 2.
    const auto option = static_cast<uint8_t>((intercomToo ? 2 : 1) | (gpiToo ? 0 : 4));
    const int rc = c_.routingEdits().CmdDelAllRoutings(option);
    if (rc == kOk) {
        c_.configFiles().ResetFileNameAndChanged();
        // Without their routing the intercom cross-points start again from their initial gains.
        if (intercomToo)
            c_.unitSettings().CmdInitAllChParams(0x10);
    }
    c_.feed().publish(ChangeKind::File);
    return rc;
}

// Asks as a full clear does, but leaves the current file name in place.
int WholeChanges::clearGroupNumbers()
{
    if (!begin(WholeChange::ClearRoutings))
        return kCancelled;
    return c_.groupRouting().CmdDelOnlyAllGrpNos();
}

int WholeChanges::initAllChannelParams(bool crossPointsToo)
{
    if (!begin(WholeChange::InitChannelParams))
        return kCancelled;
    // 0x01 is passed in both cases; 0x10 adds the intercom cross-points, the same bit that
    // clearAllRoutings passes alone.
    const int rc = c_.unitSettings().CmdInitAllChParams(crossPointsToo ? 0x11 : 0x01);
    if (rc == kOk)
        c_.configFiles().ResetFileNameAndChanged();
    c_.feed().publish(ChangeKind::File);
    return rc;
}

int WholeChanges::initNames(int unitChRtno)
{
    // InitNames is not among the kinds in asksToSave, so this check takes effect only if it is
    // added there.
    if (!begin(WholeChange::InitNames))
        return kCancelled;
    return c_.names().InitNames(unitChRtno);
}

} // namespace cvm
