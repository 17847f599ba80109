// The off-line editor: dispatch, the add dialog, unit operations and the follow-up.

#include "offline/offline_editor.h"
#include "base/log_line.h"
#include "base/warning_texts.h"

#include "model/const_data.h"
#include "model/type_text.h"

#include <algorithm>

namespace cvm {

namespace {

// "1".."16" -> 0..15; -1 for anything else.
int unitIdFromNumberText(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= kMaxUnits ? n - 1 : -1;
}

// Codes 0 to 2 add a unit of one kind and 3 copies the selected one. Code 4, deletion, is left out
// because it needs no dialog.
bool isUnitCode(int c)
{
    return c >= 0 && c <= 3;
}
// The tens tell where the command came from, a module (1) or a box (4); the last digit is the box
// kind.
bool isBoxAddCode(int c)
{
    return (c >= 10 && c <= 14) || (c >= 40 && c <= 44);
}

} // namespace

// Keeps references only, so the model, state, port, texts and feed must outlive the editor.
OfflineEditor::OfflineEditor(SystemModel& model, ConsoleState& state, UiPort& ui, const MessageTables& texts,
                             ChangeFeed& feed)
    : model_(model), state_(state), ui_(ui), texts_(texts), feed_(feed)
{
}

void OfflineEditor::log(const QString& text, const QString& colour)
{
    ui_.AddStatusComment(text, LogMode::FullLine, colour);
}

// Finds the list position of a unit id, or -1. The id stored in the unit is compared again because
// the index table is only correct after a rebuild.
int OfflineEditor::idxOf(int id) const
{
    if (id < 0 || id >= kMaxUnits)
        return -1;
    const uint8_t idx = model_.IdxOfUid[static_cast<size_t>(id)];
    const VxbUnit* u = model_.vxbs.unitAt(idx);
    // An absent id is kNoUnit, never position 0; a stale entry is treated as absent too.
    return u && u->id == id ? idx : -1;
}

VxbUnit* OfflineEditor::selectedUnit()
{
    return model_.unitById(model_.seldUnit);
}

QString OfflineEditor::unitKindText(const VxbUnit& unit) const
{
    return model_.isMrx72System() ? QStringLiteral("MRX-72") : unit.type;
}

// Switches the system kind by resetting the version data; a major version of 1 marks it as on.
// When nothing changes it returns early and publishes nothing.
void OfflineEditor::setMrx(bool on)
{
    if (on == model_.isMrx72System())
        return;
    model_.mrx = Mrx72Ver{};
    if (on)
        model_.mrx.SverMaj = 1;
    publish(ChangeKind::Units);
}

// Audio boxes weigh 2 and the others 1, so one commentary box and two audio boxes make 5. This
// relies on the audio type codes being the highest.
int OfflineEditor::boxLoad(const VxbUnit& unit)
{
    int load = 0;
    for (const CcsBox& b : unit.boxes)
        load += b.type >= BoxType::Audio44 ? 2 : 1;
    return load;
}

// ---------------------------------------------------------------------------------------------------
// Dispatch

int32_t OfflineEditor::addOrDeleteNode(int id)
{
    int32_t r = OflResult::Ok;
    if (isUnitCode(id) || isBoxAddCode(id)) {
        // ShowAddWindow returns false both for a cancelled dialog and for a failure. lastResult_
        // separates them: still Ok means the user cancelled, which becomes Unchanged.
        if (!ShowAddWindow(id))
            return lastResult_ == OflResult::Ok ? OflResult::Unchanged : lastResult_;
        r = lastResult_;
    } else if (id == 4) {
        r = AddCopyDeleteUnit(4, QString(), QString(), CopyParts{}, QString());
    } else if (id == 45) {
        r = AddDeleteBox(45, QString(), 0, false);
    } else {
        r = ChgModule(id);
        if (r == OflResult::CommAt96k) {
            // This refusal is shown to the user here; the others only go back to the caller as a
            // code.
            ui_.ShowWarningDialog(texts_.text(MsgTable::WarMsgs, WarningText::NoCommModuleAt96k), DialogButtons::Ok,
                                  DialogIcon::Warning, true);
            return r;
        }
    }
    // Negative results are failures and skip the follow-up, as there is no new configuration to
    // read.
    if (r < 0)
        return r;
    UpdateConfigOffLine(id, true);
    if (id <= 4)
        publish(ChangeKind::UnitSettings);
    return r;
}

// Collects what the add dialog shows. Returns nothing for an unknown code, for a missing unit
// where one is needed, and when no id is free, so a dialog always has an id to offer.
std::optional<AddDialogSpec> OfflineEditor::addDialogSpec(int cntxt_id) const
{
    AddDialogSpec spec;
    spec.cntxtId = cntxt_id;
    if (isUnitCode(cntxt_id)) {
        spec.unitDialog = true;
        // Units are shown from 1 while ids start at 0: free id 4 is offered as "5".
        for (int id = 0; id < kMaxUnits; ++id)
            if (model_.unitById(id) == nullptr)
                spec.ids << QString::number(id + 1);
        static const char* const kTitles[] = {" - Add VXB-16M", " - Add VXB-64", " - Add MRX-72"};
        static const char* const kNames[] = {"VXB-16", "VXB-64", "MRX-72"};
        if (cntxt_id < 3) {
            spec.titleSuffix = QString::fromLatin1(kTitles[cntxt_id]);
            spec.name = QString::fromLatin1(kNames[cntxt_id]);
        } else {
            const VxbUnit* src = model_.unitById(model_.seldUnit);
            if (!src)
                return std::nullopt;
            spec.titleSuffix = QStringLiteral(" - Copy [") + src->name + QLatin1Char(']');
            spec.name = src->name + QStringLiteral(" (Copy)");
            spec.copyOptions = true;
            spec.copyBoxesVisible = !src->boxes.empty();
        }
    } else if (isBoxAddCode(cntxt_id)) {
        const VxbUnit* u = model_.unitById(model_.seldUnit);
        if (!u)
            return std::nullopt;
        // Box ids are offered as hex digits, and the chosen text goes on to AddDeleteBox
        // unchanged.
        for (int b = 0; b < kMaxBoxesPerUnit; ++b)
            if (u->idxOfBox(static_cast<uint8_t>(b)) == kMaxBoxesPerUnit)
                spec.ids << QString::number(b, 16).toUpper();
        static const char* const kTitles[] = {" - Add Commentary Box", " - Add Remote Box", " - Add 4in/4out Audio Box",
                                              " - Add 8in Audio Box", " - Add 8out Audio Box"};
        spec.titleSuffix = QString::fromLatin1(kTitles[cntxt_id % 10]);
        spec.commentaryOptions = cntxt_id % 10 == 0;
    } else {
        return std::nullopt;
    }
    if (spec.ids.isEmpty())
        return std::nullopt;
    return spec;
}

// Asks for the data and carries out the addition. The outcome is left in lastResult_, which is
// reset first so that an earlier failure is not taken for this one.
bool OfflineEditor::ShowAddWindow(int cntxt_id)
{
    lastResult_ = OflResult::Ok;
    const std::optional<AddDialogSpec> spec = addDialogSpec(cntxt_id);
    if (!spec) {
        lastResult_ =
            isUnitCode(cntxt_id) && model_.vxbs.uNum() >= kMaxUnits ? OflResult::SystemFull : OflResult::NoSelection;
        return false;
    }
    const std::optional<AddDialogChoice> choice = ui_.askAddDialog(*spec);
    if (!choice)
        return false;
    // Accepts only an id that was offered, so free text from the port cannot name a used or
    // impossible number.
    if (!spec->ids.contains(choice->id)) {
        lastResult_ = OflResult::BadNumber;
        return false;
    }
    if (spec->unitDialog) {
        // Names go along only with the parameters.
        const bool names = choice->copyParams && choice->copyNames;
        lastResult_ = AddCopyDeleteUnit(
            cntxt_id, choice->id, choice->name,
            CopyParts{.params = choice->copyParams, .names = names, .boxes = choice->copyBoxes}, QString());
    } else {
        lastResult_ = AddDeleteBox(cntxt_id, choice->id, choice->monitorChannels, choice->fader);
    }
    return lastResult_ >= 0;
}

// ---------------------------------------------------------------------------------------------------
// Units

int32_t OfflineEditor::AddCopyDeleteUnit(int cntxtId, const QString& strId, const QString& name, CopyParts parts,
                                         const QString& newIdStr)
{
    // Deletion works on the selected unit and ignores strId. parts.routingNumbers marks the second
    // half of a renumbering and changes only the log line, which then shows the old and new
    // number.
    if (cntxtId == 4) {
        VxbUnit* u = selectedUnit();
        if (!u)
            return OflResult::NoSelection;
        // Number and kind text are taken before the deletion: the unit is gone afterwards, and
        // removing the last one also switches the MRX system off, which would change the text.
        const int oldNumber = u->id + 1;
        const QString kind = unitKindText(*u);
        DeleteOneUnit(idxOf(u->id));
        if (parts.routingNumbers)
            log(cs(70) + QStringLiteral(": ") +
                InSqar(QStringLiteral("Unit Id: ") + QString::number(oldNumber) + QStringLiteral("->") + newIdStr));
        else
            log(kind + QLatin1Char(' ') + cs(65) + QStringLiteral(": ") +
                InSqar(QStringLiteral("Unit Id: ") + QString::number(oldNumber)));
        model_.RebuildIdxOfUid();
        ManageAftUnitNumChg(4, 255);
        afterUnitOperation();
        return OflResult::Ok;
    }
    if (!isUnitCode(cntxtId))
        return OflResult::BadCode;

    const int id = unitIdFromNumberText(strId);
    if (id < 0)
        return OflResult::BadNumber;
    if (model_.unitById(id))
        return OflResult::IdInUse;
    if (model_.vxbs.uNum() >= kMaxUnits)
        return OflResult::SystemFull;

    // The copied unit is taken by id: inserting moves the list, so no pointer survives it.
    int srcId = -1;
    QString type;
    bool mrx = false;
    if (cntxtId == 3) {
        const VxbUnit* src = selectedUnit();
        if (!src)
            return OflResult::NoSelection;
        srcId = src->id;
        type = src->type;
        // Copies within an MRX system are made with the larger type. copyUnitAt refuses such a
        // system, but a renumbering still comes through here.
        if (model_.isMrx72System() && type == QLatin1String("VXB-16"))
            type = QStringLiteral("VXB-64");
        mrx = model_.isMrx72System();
    } else {
        type = cntxtId == 0 ? QStringLiteral("VXB-16") : QStringLiteral("VXB-64");
        mrx = cntxtId == 2;
    }
    // Unknown types have no slots; refusing them now keeps a useless unit out of the list.
    if (VxbUnit::slotsForType(type) == 0)
        return OflResult::BadCode;

    VxbUnit* nu = model_.vxbs.Insert(type, static_cast<uint8_t>(id));
    if (!nu)
        return OflResult::SystemFull;
    if (mrx)
        setMrx(true);
    nu->SetNos(VxbUnit::slotsForType(type));
    nu->name = name;
    nu->nameT = name;
    // CopyModConfig skips slots that are empty in the source, so each slot needs a defined empty
    // state first.
    for (int s = 0; s < nu->nos; ++s)
        nu->InitUnitConfig(s, ModType::None, 0);
    // Stays silent when renumbering, because the deletion that follows logs the whole change in
    // one line.
    if (!(cntxtId == 3 && parts.routingNumbers))
        log(unitKindText(*nu) + QLatin1Char(' ') + cs(63) +
            InSqar(QStringLiteral("Unit Id: ") + QString::number(id + 1)));
    // Has to come before the copy: idxOf looks units up in this table and would answer -1 for the
    // new id.
    model_.RebuildIdxOfUid();

    if (cntxtId == 3) {
        CopyModConfig(idxOf(id), idxOf(srcId), parts);
        if (!parts.routingNumbers) {
            QString opts;
            if (parts.params)
                opts += texts_.text(MsgTable::TextOther, 5);
            if (parts.names)
                opts += texts_.text(MsgTable::TextOther, 6);
            if (parts.boxes)
                opts += texts_.text(MsgTable::TextOther, 7);
            if (opts.isEmpty())
                opts = QStringLiteral(" ");
            QString line = cs(64);
            line.replace(QStringLiteral("XXX"), opts);
            log(line + QStringLiteral(": ") + InSqar(QStringLiteral("Unit Id: ") + QString::number(srcId + 1)));
        }
    }
    ManageAftUnitNumChg(cntxtId, id);
    afterUnitOperation();
    return OflResult::Ok;
}

// Removes a unit with its boxes from the list and the total. The id table is stale afterwards, so
// the caller must rebuild it before looking up units.
void OfflineEditor::DeleteOneUnit(int trg_unit)
{
    VxbUnit* u = unitAt(trg_unit);
    if (!u)
        return;
    state_.boxTotal = std::max(0, state_.boxTotal - static_cast<int>(u->bNum()));
    if (model_.seldUnit == u->id)
        model_.InitSelectSet();
    model_.vxbs.Remove(u);
    // The MRX setting belongs to the units, so an empty system goes back to the normal kind.
    if (model_.vxbs.units.empty())
        setMrx(false);
}

// Publishes the changed list, then moves the selection: to unit id after an addition or copy, to
// nothing (255) after a deletion.
void OfflineEditor::ManageAftUnitNumChg(int cntxtId, int id)
{
    publish(ChangeKind::Units);
    publish(ChangeKind::SystemSettings);
    model_.seldSlot = 255;
    model_.seldBoxIdx = 255;
    if (cntxtId == 4) {
        model_.seldUnit = 255;
    } else {
        model_.seldUnit = static_cast<uint8_t>(id);
    }
    publish(ChangeKind::Selection);
}

void OfflineEditor::afterUnitOperation()
{
    publish(ChangeKind::Topology);
    configChanged();
}

void OfflineEditor::configChanged()
{
    // The callback is optional; the File change is published either way.
    if (markConfigChanged)
        markConfigChanged();
    publish(ChangeKind::File);
}

// Renumbers by copying the selected unit to the new id and deleting the old one. Number "7" for
// the unit with id 2 creates id 6, moves the routing numbers there and then removes id 2.
int32_t OfflineEditor::changeUnitID(const QString& newIDStr)
{
    VxbUnit* u = selectedUnit();
    if (!u)
        return OflResult::NoSelection;
    const int oldId = u->id;
    // Copied because u may not survive the insertion of the new unit.
    const QString name = u->name;
    const int newId = unitIdFromNumberText(newIDStr);
    if (newId < 0)
        return OflResult::BadNumber;
    if (model_.unitById(newId))
        return OflResult::IdInUse;
    // Both units exist for a moment, so one place must be free.
    if (model_.vxbs.uNum() >= kMaxUnits)
        return OflResult::SystemFull;

    // All parts are copied, and routing numbers move, so no own number is held twice while both
    // units exist.
    int32_t r = AddCopyDeleteUnit(
        3, newIDStr, name, CopyParts{.params = true, .names = true, .boxes = true, .routingNumbers = true}, QString());
    if (r != OflResult::Ok)
        return r;
    // No message for the state in between; only the second update passes true.
    UpdateConfigOffLine(3, false);

    // The copy left the new unit selected, and the deletion acts on the selection, so the old unit
    // must be selected again.
    model_.seldUnit = static_cast<uint8_t>(oldId);
    r = AddCopyDeleteUnit(4, QString::number(oldId + 1), name, CopyParts{.routingNumbers = true},
                          QString::number(newId + 1));
    if (r != OflResult::Ok)
        return r;
    UpdateConfigOffLine(4, true);

    // The deletion cleared the selection; the renumbered unit becomes the selected one.
    model_.seldUnit = static_cast<uint8_t>(newId);
    model_.seldSlot = 255;
    model_.seldBoxIdx = 255;
    publish(ChangeKind::Selection);
    DelVXBtmpInfo(oldId);
    return OflResult::Ok;
}

// Removes a unit from the temporary list, if it is there, and rebuilds that list's own id table to
// match.
void OfflineEditor::DelVXBtmpInfo(int uid)
{
    VxbUnit* u = SystemModel::unitById(model_.vxbs_tmp, model_.IdxOfUidtmp, uid);
    if (!u)
        return;
    model_.vxbs_tmp.Remove(u);
    SystemModel::buildIdxOfUid(model_.vxbs_tmp, model_.IdxOfUidtmp);
}

void OfflineEditor::DelVXBtmpBoxInfo(int uid, uint8_t boxId)
{
    VxbUnit* u = SystemModel::unitById(model_.vxbs_tmp, model_.IdxOfUidtmp, uid);
    if (!u)
        return;
    u->boxes.erase(std::remove_if(u->boxes.begin(), u->boxes.end(), [&](const CcsBox& b) { return b.id == boxId; }),
                   u->boxes.end());
}

// Follow-up after a change: the routing is re-read first, so listeners are told when it is up to
// date. msgout is only passed on to the callback.
void OfflineEditor::UpdateConfigOffLine(int cntxtId, bool msgout)
{
    if (rereadRouting)
        rereadRouting(msgout);
    publish(ChangeKind::SystemSettings); // the clock-master choice lists the units
    if (cntxtId < 5)
        publish(ChangeKind::UnitSettings);
}

// ---------------------------------------------------------------------------------------------------
// Explicit targets

int32_t OfflineEditor::chkUnitAdd(int kind) const
{
    if (kind < 0 || kind > 2)
        return OflResult::BadCode;
    if (model_.vxbs.uNum() >= kMaxUnits)
        return OflResult::SystemFull;
    // The tree offers no unit additions in an MRX system, and an MRX-72 only as the first unit.
    if (model_.isMrx72System() || (kind == 2 && !model_.vxbs.units.empty()))
        return OflResult::MrxRule;
    return OflResult::Ok;
}

// kind is 0 to 2 and number counts from 1, like the text in the dialog. This path skips the dialog
// but repeats its follow-up.
int32_t OfflineEditor::addUnitAt(int kind, int number, const QString& name)
{
    int32_t r = chkUnitAdd(kind);
    if (r != OflResult::Ok)
        return r;
    r = AddCopyDeleteUnit(kind, QString::number(number), name, CopyParts{}, QString());
    if (r == OflResult::Ok) {
        UpdateConfigOffLine(kind, true);
        publish(ChangeKind::UnitSettings);
    }
    return r;
}

// srcId counts from 0 but number from 1. The source is selected because the copy reads it from
// there.
int32_t OfflineEditor::copyUnitAt(int srcId, int number, const QString& name, bool params, bool names, bool boxes)
{
    const VxbUnit* src = model_.unitById(srcId);
    if (!src)
        return OflResult::NoSelection;
    if (model_.isMrx72System())
        return OflResult::MrxRule;
    model_.seldUnit = static_cast<uint8_t>(srcId);
    const QString n = name.isEmpty() ? src->name + QStringLiteral(" (Copy)") : name;
    const int32_t r =
        AddCopyDeleteUnit(3, QString::number(number), n,
                          CopyParts{.params = params, .names = params && names, .boxes = boxes}, QString());
    if (r == OflResult::Ok) {
        UpdateConfigOffLine(3, true);
        publish(ChangeKind::UnitSettings);
    }
    return r;
}

// Selects the unit first, as code 4 deletes whatever unit is selected.
int32_t OfflineEditor::removeUnitAt(int id)
{
    if (!model_.unitById(id))
        return OflResult::NoSelection;
    model_.seldUnit = static_cast<uint8_t>(id);
    return addOrDeleteNode(4);
}

// id counts from 0 and number from 1, so (2, 7) turns unit 3 into unit 7.
int32_t OfflineEditor::renumberUnitAt(int id, int number)
{
    if (!model_.unitById(id))
        return OflResult::NoSelection;
    model_.seldUnit = static_cast<uint8_t>(id);
    return changeUnitID(QString::number(number));
}

} // namespace cvm
