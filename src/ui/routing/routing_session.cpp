/*
 * Turns the routing list's user actions into pending changes and, on apply, into a whole-system
 * run. Drops, removals and cell edits need edit mode, which enterEditMode() turns on after
 * re-reading the numbers and taking the snapshot. They change the model through the console's
 * routing edits and name services, then rebuild the grid and publish on the feed so that other
 * views follow. A successful apply() or leaveEditMode() ends edit mode. Copying names to numbers
 * and switching the order also work outside it.
 */
#include "ui/routing/routing_session.h"
#include "base/log_line.h"
#include "base/status_texts.h"

#include "app/console.h"
#include "app/whole_changes.h"
#include "base/message_tables.h"
#include "config_file/config_files.h"
#include "model/channel_rows.h"
#include "model/const_data.h"
#include "model/type_text.h"
#include "monitor/polling_busy.h"
#include "monitor/polling_cycle.h"
#include "params/names.h"
#include "routing/group_routing.h"
#include "routing/routing_channel.h"
#include "routing/routing_edits.h"
#include "routing/routing_numbers.h"
#include "routing/routing_text.h"

namespace cvm::ui {

namespace {

// The slot panel row of an input channel (the talk row of an intercom channel); -1 when it has none.
int inputRowOf(SystemModel& model, const ChAddr& in)
{
    // Slots below kBoxSlotBase are modules; from there on they stand for boxes. The box id is the
    // slot minus the base (base + 3 is id 3), and idxOfBox() turns that id into the index box()
    // takes.
    VxbUnit* u = model.unitById(in.unit);
    if (!u)
        return -1;
    // The row number isn't stored with the channel, so the panel rows are tried one by one until
    // one maps back to it.
    for (int r = 0; r < 200; ++r) {
        int ch = 0, sub = 0, dir = RowDir::None;
        if (in.slot < kBoxSlotBase) {
            dir = model.ChkInOutMod(in.unit, in.slot, r, ch, sub);
        } else {
            const CcsBox* b = u->box(u->idxOfBox(static_cast<uint8_t>(in.slot - kBoxSlotBase)));
            if (!b)
                return -1;
            dir = ChkInOutBox(*b, r, ch, sub);
        }
        // Sub-channel rows carry the same ch with a sub other than 0, so sub must be tested too.
        if (dir == RowDir::Input && ch == in.ch && sub == 0)
            return r;
    }
    return -1;
}

// The direction of a slot panel row.
int rowDirection(SystemModel& model, const DragCode& d, int& ch, int& sub)
{
    // Cleared first, so that the caller reads channel 0 and sub 0 when the unit or box doesn't
    // exist.
    ch = sub = 0;
    if (d.slotOrBox < kBoxSlotBase)
        return model.ChkInOutMod(d.unitId, d.slotOrBox, d.row, ch, sub);
    VxbUnit* u = model.unitById(d.unitId);
    const CcsBox* b = u ? u->box(u->idxOfBox(static_cast<uint8_t>(d.slotOrBox - kBoxSlotBase))) : nullptr;
    return b ? ChkInOutBox(*b, d.row, ch, sub) : RowDir::None;
}

// The box type for the channel text in messages; 0 for a module slot and for a box that isn't
// found.
int boxTypeOf(SystemModel& model, int unitId, int slotOrBox)
{
    if (slotOrBox < kBoxSlotBase)
        return 0;
    VxbUnit* u = model.unitById(unitId);
    const CcsBox* b = u ? u->box(u->idxOfBox(static_cast<uint8_t>(slotOrBox - kBoxSlotBase))) : nullptr;
    return b ? b->type : 0;
}

} // namespace

RoutingListSession::RoutingListSession(Console& console) : c_(console), grid_(console.model(), console.texts()) {}

bool RoutingListSession::editAllowed() const
{
    return c_.state().mode == 0 || c_.state().mode == 2;
}

QString RoutingListSession::warning(int index) const
{
    return c_.texts().text(MsgTable::RoutingListWarnings, index);
}

DialogResult RoutingListSession::ask(const QString& text, DialogButtons buttons)
{
    return c_.ui().ShowWarningDialog(text, buttons, DialogIcon::Warning, false);
}

void RoutingListSession::setEditing(bool on)
{
    edit_ = on;
    // While editing, a manual re-read leaves the pending numbers alone.
    Watch w = c_.watch();
    // The current watch is copied, changed in this one field and set back, so its other settings
    // are kept.
    w.routingListEditing = on;
    c_.setWatch(w);
}

void RoutingListSession::refresh()
{
    // The grid gets the order and the mode as arguments, so this has to run after either of them
    // changes.
    grid_.rebuild(order_, edit_);
}

void RoutingListSession::rebuildLists()
{
    c_.readAllRoutingNumbers();
}

bool RoutingListSession::enterEditMode()
{
    // A second call takes no new snapshot, so edits made since the first keep their reference.
    if (edit_)
        return true;
    if (!editAllowed())
        return false;
    // The token is held until the method returns, also while the question below is open.
    BusyToken token(c_.polling().busyGate());
    if (!token)
        return false;
    SystemModel& model = c_.model();
    rebuildLists();
    // The snapshot has to follow the re-read, or it would hold numbers from before it.
    c_.routingNumbers().RestructRoutingList(model.vxbs, RoutingListRebuild{.intoSnapshot = true});
    bool oldFirmware = false;
    // Called with false, it is used for its question, which is empty when there is nothing to ask.
    // After a Yes it is called with true, and the lists and the snapshot are made again to take in
    // what that changed.
    const QString question = c_.groupRouting().DtctDelGrpNoHasNoRtNo(false, oldFirmware);
    if (!question.isEmpty()) {
        const DialogResult r = ask(question, DialogButtons::YesNoCancel);
        // edit_ isn't set yet, so returning here stays in monitor mode. No goes on into edit mode
        // without the second call.
        if (r == DialogResult::Cancel || r == DialogResult::None)
            return false;
        if (r == DialogResult::Yes) {
            c_.groupRouting().DtctDelGrpNoHasNoRtNo(true, oldFirmware);
            rebuildLists();
            c_.routingNumbers().RestructRoutingList(model.vxbs, RoutingListRebuild{.intoSnapshot = true});
        }
    }
    // The flag comes before refresh(), which hands it to the grid. The callback comes last, so
    // that the window finds the mode and the rows already updated.
    setEditing(true);
    refresh();
    if (onEditModeChanged)
        onEditModeChanged(true);
    return true;
}

bool RoutingListSession::leaveEditMode(int warningIndex, bool askFirst, bool reread)
{
    // Being out of edit mode counts as success, so callers needn't test the mode first.
    if (!edit_)
        return true;
    // The question appears only when the grid has edits. An answer other than Yes, a closed dialog
    // included, keeps edit mode and the edits.
    if (askFirst && grid_.hasEdits() && ask(warning(warningIndex), DialogButtons::YesNo) != DialogResult::Yes)
        return false;
    setEditing(false);
    // With reread false the pending values stay as they are; the window uses this when the units
    // themselves have changed.
    if (reread) {
        // The edits not applied are dropped: every pending number, group and name takes the unit's value.
        SystemModel& model = c_.model();
        for (VxbUnit& u : model.vxbs.units) {
            // An empty slot gives null and is skipped.
            for (int s = 0; s < 11; ++s) {
                if (Module* m = u.VxbMod(s)) {
                    m->rtnoT = m->rtno;
                    m->intcmRtnoT = m->intcmRtno;
                    // The pending group field of a GPI module is left out of the reset.
                    if (m->ioType() != IoClass::Gpi)
                        m->grp_exslt_dirT = m->grp_exslt_dir;
                    m->nameT = m->name;
                }
            }
            for (CcsBox& b : u.boxes) {
                b.rtnoT = b.rtno;
                b.intcmRtnoT = b.intcmRtno;
                b.grpT = b.grp;
                b.nameT = b.name;
            }
        }
        // Read after the reset above, so that the lists are built with the pending values already
        // back at the unit's.
        rebuildLists();
    }
    refresh();
    c_.feed().publish(ChangeKind::Pending);
    if (onEditModeChanged)
        onEditModeChanged(false);
    return true;
}

bool RoutingListSession::toggleOrder()
{
    if (grid_.hasEdits()) {
        c_.ui().ShowWarningDialog(warning(1), DialogButtons::Ok, DialogIcon::Warning, false);
        return false;
    }
    order_ = order_ == RtOrder::ByNumber ? RtOrder::ByInput : RtOrder::ByNumber;
    refresh();
    return true;
}

// Drops one panel row on a number and returns the result code of the routing edits. Results 0 and
// 1 leave the message empty; any other code fills it, and showing it is left to the caller.
int RoutingListSession::dropOne(const DragCode& d, int number, QString& message, int32_t& data)
{
    DragTexts texts;
    data = 0;
    RoutingEdits& edits = c_.routingEdits();
    const int32_t r = d.slotOrBox < kBoxSlotBase
                          ? edits.DragDropRoutingMod(d.unitId, d.slotOrBox, d.row, number, data, texts)
                          : edits.DragDropRoutingBox(d.unitId, d.slotOrBox - kBoxSlotBase, d.row, number, data, texts);
    int ch = 0, sub = 0;
    // Called for ch and sub only, which the message and the name copy need; the direction isn't
    // used here.
    rowDirection(c_.model(), d, ch, sub);
    const QString where =
        StrUidSltCh(c_.texts(), d.unitId, d.slotOrBox, ch, boxTypeOf(c_.model(), d.unitId, d.slotOrBox));
    const QString cr = QStringLiteral("\r");
    switch (r) {
    case 0:
    case 1:
        message.clear();
        break;
    case -10:
        message = warning(4) + cr + where + QStringLiteral("[ RtNo.: %1 ]").arg(number);
        break;
    // This message shows the number handed back in data, while -10 and -12 show the number dropped
    // on.
    case -11:
        message = warning(5) + cr + where + QStringLiteral("[ RtNo.: %1 ]").arg(data);
        break;
    case -12:
        message = warning(6) + cr + QStringLiteral("[ RtNo.: %1 ]").arg(number);
        break;
    default:
        message = warning(7);
        break;
    }
    // Result 0 copies no name, even with the option on.
    if (r == 1 && copyNames) {
        // The output takes its source's name (a pending name, sent with the apply).
        QString name;
        // The routing number's own name goes first; without one, the source channel's name is
        // looked up. If both are empty, the output keeps its name.
        const Routing* entry = c_.model().rtlst.byNumber(number);
        if (entry && !entry->name.isEmpty())
            name = entry->name;
        else
            c_.routingNumbers().GetSrcChName(number, name);
        VxbUnit* u = c_.model().unitById(d.unitId);
        // The name belongs to the whole channel, so a drop on a sub-channel row doesn't change it.
        if (!name.isEmpty() && u && sub == 0) {
            if (d.slotOrBox < kBoxSlotBase) {
                const Module* m = u->VxbMod(d.slotOrBox);
                // A 4-wire intercom channel has two name entries, input then output: the output of
                // channel 3 is entry 7. Other modules have one entry per channel.
                const int entryIdx = m && m->type == ModType::Intcm4W ? 2 * ch + 1 : ch;
                c_.names().changeModChName(d.unitId, d.slotOrBox, entryIdx, name);
            } else {
                c_.names().changeBoxChName(d.unitId, u->idxOfBox(uint8_t(d.slotOrBox - kBoxSlotBase)), ch, name);
            }
        }
    }
    return r;
}

// Finds the input's panel row and drops it on the number as if the user had dragged it. Only
// result 0 counts as success, and the message is not shown.
bool RoutingListSession::connectUnnumberedInput(const ChAddr& in, int number)
{
    const int row = inputRowOf(c_.model(), in);
    if (row < 0)
        return false;
    DragCode d;
    d.unitId = in.unit;
    d.slotOrBox = in.slot;
    d.row = row;
    QString message;
    int32_t data = 0;
    return dropOne(d, number, message, data) == 0;
}

void RoutingListSession::drop(const QList<int>& codes, int row)
{
    if (!edit_ || codes.isEmpty())
        return;
    // Held for the whole drop, including the questions asked between rows.
    BusyToken token(c_.polling().busyGate());
    if (!token)
        return;
    SystemModel& model = c_.model();
    QList<DragCode> rows;
    int firstDir = RowDir::None;
    // Reading stops at the first row that differs in direction or is neither input nor output, and
    // the rows before it are kept. Input, input, output gives a drop of the two inputs.
    for (int code : codes) {
        const DragCode d = DragCode::decode(code);
        int ch = 0, sub = 0;
        const int dir = rowDirection(model, d, ch, sub);
        if (rows.isEmpty())
            firstDir = dir;
        // Every row must go the way of the first.
        if (dir != firstDir || dir == RowDir::None)
            break;
        rows << d;
    }
    // Empty means that even the first row was neither an input nor an output.
    if (rows.isEmpty()) {
        c_.ui().ShowWarningDialog(warning(7), DialogButtons::Ok, DialogIcon::Warning, false);
        return;
    }
    const bool input = firstDir == RowDir::Input;
    // The grid decides which number the row stands for. A warning other than 0 is the index of the
    // text to show, and nothing is changed then.
    const DropTarget target = grid_.dropTarget(row, input);
    if (target.warning != 0) {
        c_.ui().ShowWarningDialog(warning(target.warning), DialogButtons::Ok, DialogIcon::Warning, false);
        return;
    }
    QList<int> numbers;
    numbers << target.number;
    // Yes keeps the single target number for every output, No gives each its own. Input rows skip
    // the question and keep the single number.
    if (!input && rows.size() > 1) {
        const DialogResult r = ask(warning(8), DialogButtons::YesNoCancel);
        if (r == DialogResult::Cancel || r == DialogResult::None)
            return;
        if (r == DialogResult::No) {
            // One output per number, down the grid from the row dropped on.
            const auto& gr = grid_.rows();
            // Continuation rows and rows without a number are passed over. Three outputs dropped
            // on number 5, with 6 and 8 as the next numbers down, get 5, 6 and 8.
            for (size_t i = size_t(row) + 1; i < gr.size() && numbers.size() < rows.size(); ++i)
                if (gr[i].first && gr[i].number != 0)
                    numbers << gr[i].number;
        }
    }
    // The input gets the number before the outputs are dropped, so that they join a number that
    // has a source.
    if (target.onUnnumberedInput && !input)
        connectUnnumberedInput(target.input, target.number);
    for (int i = 0; i < rows.size(); ++i) {
        // A one-entry list serves all rows. If the grid ended early, say with 5 and 6 for three
        // outputs, the third gets 0 and the loop stops.
        const int n = numbers.size() == 1 ? numbers[0] : (i < numbers.size() ? numbers[i] : 0);
        if (n == 0)
            break;
        QString message;
        int32_t data = 0;
        const int r = dropOne(rows[i], n, message, data);
        if (message.isEmpty())
            continue;
        // While rows remain, the message also asks whether to go on; on the last row it is only
        // shown. Stopping doesn't undo the rows already dropped.
        if (i + 1 < rows.size()) {
            message += QStringLiteral("\r") + warning(r == -12 ? 10 : 9);
            if (ask(message, DialogButtons::YesNo) != DialogResult::Yes)
                break;
        } else {
            c_.ui().ShowWarningDialog(message, DialogButtons::Ok, DialogIcon::Warning, false);
        }
    }
    refresh();
    c_.feed().publish(ChangeKind::Pending);
}

bool RoutingListSession::canRemove(int row, int col) const
{
    // Tests mode and bounds before the row is read. remove() relies on this same check.
    if (!edit_ || row < 0 || row >= int(grid_.rows().size()) || col < 0 || col >= ColCount)
        return false;
    const RtGridRow& r = grid_.rows()[size_t(row)];
    if (r.text[size_t(col)].isEmpty())
        return false;
    if (col == ColSrcNm)
        return r.number != 0 && r.first;
    // A group cell that already reads "del" has nothing further to remove.
    if (col == ColGrp)
        return r.text[ColGrp] != QLatin1String("del");
    // The range tests need the source columns, and likewise the output columns, to stay next to
    // each other in the column enum.
    if (col >= ColSrcUid && col <= ColSrcCh)
        return r.number != 0 && r.first && r.src.isSet();
    if (col >= ColDsnUid && col <= ColSubCh)
        return r.dsn.ch.isSet();
    return false;
}

void RoutingListSession::remove(int row, int col)
{
    if (!canRemove(row, col))
        return;
    // A copy, because the question below can be open while the grid is rebuilt.
    const RtGridRow r = grid_.rows()[size_t(row)];
    SystemModel& model = c_.model();
    RoutingEdits& edits = c_.routingEdits();
    if (col == ColSrcNm) {
        // The model takes an index from 0: number 12 is passed as 11. canRemove() has already
        // ruled out number 0.
        model.DelNameOfRtNo(r.number - 1);
    } else if (col == ColGrp) {
        edits.SetGrpTMod(r.src.unit, r.src.slot, r.src.ch, 0);
    } else if (col >= ColSrcUid && col <= ColSrcCh) {
        uint8_t pending = 0;
        // If the source has a pending group, the operator is asked whether to clear that too. The
        // input is disconnected whatever the answer.
        edits.CurrGrpMod(r.src.unit, r.src.slot, r.src.ch, pending);
        if (pending != 0) {
            const QString q = warning(11) + QStringLiteral(" [ ") + c_.texts().text(MsgTable::TextOther, 3) +
                              QStringLiteral(": ") + r.text[ColSrcNm] + QStringLiteral(" ]");
            if (ask(q, DialogButtons::YesNo) == DialogResult::Yes)
                edits.SetGrpTMod(r.src.unit, r.src.slot, r.src.ch, 0);
        }
        edits.DisconnectChByDADMod(r.src.unit, r.src.slot, r.src.ch, 0, true);
    } else {
        const DsnCh& d = r.dsn;
        // Sub-channel 255 stands for the whole channel and is passed as 0; real sub-channels move
        // up by one, so 0 becomes 1 and 3 becomes 4.
        edits.DisconnectChByDADMod(d.ch.unit, d.ch.slot, d.ch.ch, d.subch == 255 ? 0 : d.subch + 1, false);
    }
    refresh();
    c_.feed().publish(ChangeKind::Pending);
}

bool RoutingListSession::editCell(int row, int col, const QString& text)
{
    if (!edit_ || row < 0 || row >= int(grid_.rows().size()))
        return false;
    const RtGridRow r = grid_.rows()[size_t(row)];
    SystemModel& model = c_.model();
    // Gives a channel its pending name. A missing unit or module, or a result other than 1 from
    // the name service, counts as refused.
    auto renameChannel = [&](int unitId, int slotOrBox, int ch, bool output) {
        VxbUnit* u = model.unitById(unitId);
        if (!u)
            return false;
        if (slotOrBox < kBoxSlotBase) {
            const Module* m = u->VxbMod(slotOrBox);
            if (!m)
                return false;
            // For a 4-wire intercom, channel 3 has entry 6 for its input name and entry 7 for its
            // output name.
            const int entry = m->type == ModType::Intcm4W ? 2 * ch + (output ? 1 : 0) : ch;
            return c_.names().changeModChName(unitId, slotOrBox, entry, text) == 1;
        }
        return c_.names().changeBoxChName(unitId, u->idxOfBox(uint8_t(slotOrBox - kBoxSlotBase)), ch, text) == 1;
    };
    bool ok = false;
    if (col == ColSrcNm && r.first && r.number != 0) {
        // The number's name decides the result. The source channel is renamed along with it, but a
        // refusal there doesn't make the edit fail.
        if (Routing* entry = model.rtlst.byNumber(r.number)) {
            entry->name = text;
            ok = true;
            if (r.src.isSet())
                renameChannel(r.src.unit, r.src.slot, r.src.ch, false);
        }
    } else if (col == ColSrcNm && r.number == 0 && r.src.isSet()) {
        // An input without a number has no routing entry to name, so only the channel is renamed.
        ok = renameChannel(r.src.unit, r.src.slot, r.src.ch, false);
    } else if (col == ColDsnNm && r.dsn.ch.isSet() && r.dsn.subch == 255) {
        ok = renameChannel(r.dsn.ch.unit, r.dsn.ch.slot, r.dsn.ch.ch, true);
    } else if (col == ColGrp && r.src.isSet()) {
        int g = 0;
        // The group is set only if the text parses; otherwise g is never used.
        ok = RoutingGrid::parseGroupCell(text, g) &&
             c_.routingEdits().SetGrpTMod(r.src.unit, r.src.slot, r.src.ch, static_cast<uint8_t>(g));
    }
    // Runs after a refusal too, which puts the model's text back in the row.
    refresh();
    if (ok)
        c_.feed().publish(ChangeKind::Names);
    return ok;
}

int32_t RoutingListSession::apply()
{
    // Without edit mode there is nothing to apply, which counts as done. A busy console gives 0
    // instead, and the edits stay pending.
    if (!edit_)
        return 1;
    BusyToken token(c_.polling().busyGate());
    if (!token)
        return 0;
    // The group check comes before anything is marked or sent. If it fails, edit mode and the
    // edits remain, so the operator can correct them.
    if (c_.groupRouting().ChkGrpMemCountAftRouted(255, 255) != 1) {
        refresh();
        return -1;
    }
    // Set before the run, so the configuration counts as changed even if the run fails part of the
    // way.
    c_.configFiles().set_changed = true;
    c_.feed().publish(ChangeKind::File);
    logLine(c_.ui(), c_.texts().text(MsgTable::CurrStsStrs, StatusText::RoutingListApply), LogColour::WhiteSmoke);
    c_.wholeChanges().begin(WholeChange::RoutingListApply);
    const int32_t r = c_.routingEdits().ExecuteWholeRoutings(false);
    if (r == 1) {
        logLine(c_.ui(), c_.texts().text(MsgTable::CurrStsStrs, StatusText::Completed), LogColour::Lightgreen);
        // Names typed in the grid or copied to outputs are sent now.
        SystemModel& model = c_.model();
        for (VxbUnit& u : model.vxbs.units) {
            for (int s = 0; s < 11; ++s)
                if (u.VxbMod(s))
                    c_.names().ApplyChNameChgMod(u.id, s);
            for (int b = 0; b < u.bNum(); ++b)
                c_.names().ApplyChNameChgBox(u.id, b);
        }
        // leaveEditMode() isn't used here, because its re-read would first copy the unit's values
        // over the pending ones.
        setEditing(false);
        refresh();
        if (onEditModeChanged)
            onEditModeChanged(false);
        c_.feed().publish(ChangeKind::Routing);
        return r;
    }
    // With this result edit mode and the pending edits are kept.
    if (r == -17) {
        refresh();
        return r;
    }
    // Edit mode is left without a question before onFailure runs, so the window's forced close
    // finds it off and only has to hide.
    leaveEditMode(0, false, true);
    if (onFailure)
        onFailure();
    return r;
}

void RoutingListSession::copyNamesToNumbers()
{
    const DialogResult r = ask(warning(18), DialogButtons::YesNoCancel);
    // The flag is false to replace the names and true to merge them.
    if (r == DialogResult::Yes)
        c_.routingNumbers().CopyAllChName2NRN(false);
    else if (r == DialogResult::No)
        c_.routingNumbers().CopyAllChName2NRN(true);
    else
        return;
    refresh();
    c_.feed().publish(ChangeKind::Names);
}

} // namespace cvm::ui
