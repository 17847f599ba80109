// The off-line editor: boxes on communication-interface modules, and copying a unit's configuration.

#include "model/checked.h"
#include "model/const_data.h"
#include "model/gain_rule.h"
#include "model/module_views.h"
#include "model/type_text.h"
#include "offline/default_names.h"
#include "offline/offline_editor.h"

namespace cvm {

namespace {

constexpr uint8_t kDefaultGain = gain::kMicDefaultCode;
constexpr uint8_t kCrossPointGain = gain::kIntcmCpZeroDbCode;
// Routing numbers per intercom channel in intcmRtno: the channel's own one first, then eight more.
constexpr int kIntercomStride = 9;

// Box kinds of the menus (operation code modulo 10): type code and channel-count byte.
struct BoxKind {
    uint8_t type;
    uint8_t chnum;
};
// The last two entries share a type code, so only the channel-count byte tells an 8-in box from an
// 8-out box; boxKindText and chkBoxAdd depend on that.
constexpr std::array<BoxKind, 5> kBoxKinds{{{BoxType::Commentary, 0x44},
                                            {BoxType::Remote, 0x88},
                                            {BoxType::Audio44, 0x44},
                                            {BoxType::Audio8, 0x08},
                                            {BoxType::Audio8, 0x80}}};

// Commentary boxes may sit at each position of the module; the other kinds use the even positions
// only.
bool everyPosition(uint8_t boxType)
{
    return boxType == BoxType::Commentary;
}

// The first free position of a COMM. module for boxes of `boxType`; -1 when there is none.
int firstFreePosition(const Module& m, uint8_t boxType)
{
    const int step = everyPosition(boxType) ? 1 : 2;
    for (int p = 0; p < Module::kBoxPositions; p += step)
        if (valueAt(m.gain_bxi, p, uint8_t{0}) == kUnset)
            return p;
    return -1;
}

QString boxKindText(const CcsBox& b)
{
    if (b.type == BoxType::Audio8)
        return b.chnum == 0x80 ? QStringLiteral("Aud 8out") : QStringLiteral("Aud 8in");
    return ConstData::text(ConstData::BOX_STR, b.type);
}

// Writes the current and the pending entry together, so an off-line edit leaves no difference
// between the two.
void setBoxIdAt(Module& m, int pos, uint8_t id)
{
    setAt(m.gain_bxi, pos, id);
    setAt(m.gain_bxiT, pos, id);
}

} // namespace

// Checks an addition without changing anything and returns the first rule that fails. AddDeleteBox
// calls it before touching the model and relies on the checks made here, such as the slot holding
// a COMM. module.
int32_t OfflineEditor::chkBoxAdd(const VxbUnit& unit, int slot, int kind, uint8_t boxId) const
{
    if (kind < 0 || kind >= static_cast<int>(kBoxKinds.size()))
        return OflResult::BadCode;
    const Module* m = unit.VxbMod(slot);
    if (!m || m->type != ModType::CommIf)
        return OflResult::NotCommModule;
    if (boxId >= kMaxBoxesPerUnit)
        return OflResult::BadNumber;
    // idxOfBox answers kMaxBoxesPerUnit for an id that is not in the unit, so any other value
    // means the id is taken.
    if (unit.idxOfBox(boxId) != kMaxBoxesPerUnit)
        return OflResult::IdInUse;
    if (unit.bNum() >= kMaxBoxesPerUnit)
        return OflResult::SystemFull;
    const BoxKind k = kBoxKinds[static_cast<size_t>(kind)];
    // An empty module accepts each kind; the first box then fixes the type for those that follow.
    if (CommIfView(*m).hasBoxes()) {
        if (CommIfView(*m).boxType() != k.type)
            return OflResult::WrongBoxType;
        // One 8-in and one 8-out box share an interface, never two of a kind.
        if (k.type == BoxType::Audio8) {
            // The types are already known to be equal here, so the channel byte decides: beside an
            // 8-in box (0x08), kind 4 (0x80) passes and kind 3 is refused.
            for (const CcsBox& b : unit.boxes)
                if (b.comm_slt == slot && b.chnum == k.chnum)
                    return OflResult::WrongBoxType;
        }
    }
    if (firstFreePosition(*m, k.type) < 0)
        return OflResult::NoPosition;
    // The weight of the box really added (an empty module must not count an audio box as 1).
    if (boxLoad(unit) + (k.type >= BoxType::Audio44 ? 2 : 1) > maxBoxLoad(unit))
        return OflResult::LoadExceeded;
    return OflResult::Ok;
}

// Adds a box to an explicit target by making it the selection first, since AddDeleteBox takes its
// unit and slot from there. The selection stays changed even when the addition is refused.
int32_t OfflineEditor::addBoxAt(int id, int slot, int kind, uint8_t boxId, int monChNum, bool fader)
{
    const VxbUnit* u = model_.unitById(id);
    if (!u)
        return OflResult::NoSelection;
    if (kind < 0 || kind > 4)
        return OflResult::BadCode;
    if (boxId >= kMaxBoxesPerUnit)
        return OflResult::BadNumber;
    model_.seldUnit = static_cast<uint8_t>(id);
    model_.seldSlot = static_cast<uint8_t>(slot);
    model_.seldBoxIdx = 255;
    // Codes 10 to 14 take the slot from seldSlot, not from a selected box, which is why the box
    // index was cleared. The id travels as hex text, the form the add dialog offers too: 10
    // becomes "a".
    const int32_t r = AddDeleteBox(10 + kind, QString::number(boxId, 16), monChNum, fader);
    if (r == OflResult::Ok)
        UpdateConfigOffLine(10 + kind, true);
    return r;
}

// Turns the box id into the list index that the selection needs, then takes the same path as a
// deletion from the tree, including the follow-up in addOrDeleteNode.
int32_t OfflineEditor::removeBoxAt(int id, uint8_t boxId)
{
    const VxbUnit* u = model_.unitById(id);
    if (!u)
        return OflResult::NoSelection;
    const uint8_t idx = u->idxOfBox(boxId);
    if (idx == kMaxBoxesPerUnit)
        return OflResult::NoSelection;
    model_.seldUnit = static_cast<uint8_t>(id);
    model_.seldSlot = u->boxes[idx].comm_slt;
    model_.seldBoxIdx = idx;
    return addOrDeleteNode(45);
}

// Selects the box by its old id and leaves the check of the new id and the follow-up to
// changeBoxID.
int32_t OfflineEditor::renumberBoxAt(int id, uint8_t boxId, uint8_t newId)
{
    const VxbUnit* u = model_.unitById(id);
    if (!u)
        return OflResult::NoSelection;
    const uint8_t idx = u->idxOfBox(boxId);
    if (idx == kMaxBoxesPerUnit)
        return OflResult::NoSelection;
    model_.seldUnit = static_cast<uint8_t>(id);
    model_.seldSlot = u->boxes[idx].comm_slt;
    model_.seldBoxIdx = idx;
    return changeBoxID(newId);
}

// Works on the current selection. Code 45 deletes the selected box, 10 to 14 add a box to the
// selected slot, and 40 to 44 add one to the slot of the selected box. The kind is the last digit,
// so 12 and 42 both add a 4-in/4-out audio box.
int32_t OfflineEditor::AddDeleteBox(int cntxtId, const QString& strId, int monChNum, bool fdr)
{
    const int uidx = idxOf(model_.seldUnit);
    VxbUnit* u = unitAt(uidx);
    if (!u)
        return OflResult::NoSelection;

    if (cntxtId == 45) {
        const CcsBox* b = u->box(model_.seldBoxIdx);
        if (!b)
            return OflResult::NoSelection;
        // The slot and position are copied, and the log line written, before RemoveOneBox, because
        // b refers to the box being removed.
        const int slot = b->comm_slt;
        const int freed = b->bcch;
        log(boxKindText(*b) + QStringLiteral(" Box") + cs(65) + QStringLiteral(": ") +
            InSqar(QStringLiteral("Unit Id: ") + QString::number(u->id + 1)) +
            InSqar(QStringLiteral("Box Id: ") + BoxIdStr(b->id)));
        RemoveOneBox(uidx, model_.seldBoxIdx);
        if (Module* m = u->VxbMod(slot); m && m->type == ModType::CommIf && CommIfView(*m).hasBoxes()) {
            // Close the gap, so that the boxes keep the lowest positions.
            std::vector<std::pair<int, int>> moves; // (from, to)
            if (CommIfView(*m).boxType() == BoxType::Commentary) {
                // Upward order matters: each move empties the position that the next one fills.
                // With boxes at 0, 1 and 2 and position 0 freed, 1 goes to 0 and then 2 goes to 1.
                // Unset entries move along without effect.
                for (int p = freed + 1; p < Module::kBoxPositions; ++p)
                    moves.emplace_back(p, p - 1);
            } else if (freed == 0) {
                // Boxes that use even positions need a move only when the first one was freed;
                // freeing position 2 leaves no gap before it.
                moves.emplace_back(2, 0);
            }
            for (auto [from, to] : moves) {
                // The id is read before either position is overwritten. The box keeps its position
                // in bcch as well, so that field has to follow the module's table.
                const uint8_t id = valueAt(m->gain_bxi, from, kUnset);
                setBoxIdAt(*m, to, id);
                setBoxIdAt(*m, from, kUnset);
                if (id != kUnset)
                    if (CcsBox* moved = u->box(u->idxOfBox(id)))
                        moved->bcch = static_cast<uint8_t>(to);
            }
        }
        afterBoxOperation(*u, slot);
        return OflResult::Ok;
    }

    const bool fromBoxNode = cntxtId >= 40 && cntxtId <= 44;
    if (!fromBoxNode && !(cntxtId >= 10 && cntxtId <= 14))
        return OflResult::BadCode;
    int slot = model_.seldSlot;
    // For a box node the slot comes from the selected box, whatever seldSlot holds.
    if (fromBoxNode) {
        const CcsBox* sel = u->box(model_.seldBoxIdx);
        if (!sel)
            return OflResult::NoSelection;
        slot = sel->comm_slt;
    }
    uint8_t id = 0;
    if (!Text2BoxID(strId.trimmed(), id))
        return OflResult::BadNumber;
    const int kind = cntxtId % 10;
    const int32_t chk = chkBoxAdd(*u, slot, kind, id);
    if (chk != OflResult::Ok)
        return chk;

    // The module can be dereferenced because chkBoxAdd has just refused a slot without a COMM.
    // module.
    Module& m = *u->VxbMod(slot);
    const BoxKind k = kBoxKinds[static_cast<size_t>(kind)];
    const int pos = firstFreePosition(m, k.type);
    // The box list comes first: if Add fails, the position table, box count, box type and total
    // have not been touched and still agree with each other.
    if (!u->Add(k.type, id, static_cast<uint8_t>(slot), static_cast<uint8_t>(pos)))
        return OflResult::SystemFull;
    setBoxIdAt(m, pos, id);
    const CommIfView comm(m);
    comm.setBoxCount(static_cast<uint8_t>(comm.boxCount() + 1));
    comm.setBoxType(k.type);
    ++state_.boxTotal;
    // Commentary boxes do not use the byte of the kind table: two monitor channels give 0x21, any
    // other count 0x44.
    const uint8_t byte = k.type == BoxType::Commentary ? (monChNum == 2 ? 0x21 : 0x44) : k.chnum;
    const int bidx = InitBoxParamsOFL(uidx, id, byte, fdr);

    const CcsBox* nb = u->box(bidx);
    publish(ChangeKind::Units);
    model_.seldSlot = static_cast<uint8_t>(slot);
    model_.seldBoxIdx = 255;
    publish(ChangeKind::Selection);
    log(boxKindText(*nb) + QStringLiteral(" Box") + cs(63) +
        InSqar(QStringLiteral("Unit Id: ") + QString::number(u->id + 1)) +
        InSqar(QStringLiteral("Slot: ") + ConstData::slotLetter(slot)) +
        InSqar(QStringLiteral("Box Id: ") + BoxIdStr(id)));
    configChanged();
    return OflResult::Ok;
}

// Common end of a deletion: the slot becomes the selection with no box chosen, since the old box
// index no longer stands for the removed box. Changes are published before the configuration is
// marked as changed.
void OfflineEditor::afterBoxOperation(VxbUnit& unit, int slot)
{
    publish(ChangeKind::Units);
    model_.seldUnit = unit.id;
    model_.seldSlot = static_cast<uint8_t>(slot);
    model_.seldBoxIdx = 255;
    publish(ChangeKind::Selection);
    configChanged();
}

// Takes a box out of the module's table, the box list and the total. It leaves a gap in the
// positions; AddDeleteBox closes it afterwards.
void OfflineEditor::RemoveOneBox(int trg_unit, int trg_box)
{
    VxbUnit* u = unitAt(trg_unit);
    const CcsBox* b = u ? u->box(trg_box) : nullptr;
    if (!b)
        return;
    if (Module* m = u->VxbMod(b->comm_slt); m && m->type == ModType::CommIf) {
        // All module data is cleaned while b is still valid, as its id is compared here; the
        // removal from the list comes last.
        for (int p = 0; p < Module::kBoxPositions; ++p)
            if (valueAt(m->gain_bxi, p, kUnset) == b->id)
                setBoxIdAt(*m, p, kUnset);
        const CommIfView comm(*m);
        // Without this test a count of 0 would wrap to 255 in the byte.
        if (comm.hasBoxes())
            comm.setBoxCount(static_cast<uint8_t>(comm.boxCount() - 1));
        if (!comm.hasBoxes())
            comm.setBoxType(BoxType::None);
    }
    u->Remove(b);
    state_.boxTotal = std::max(0, state_.boxTotal - 1);
    // Removing an entry can shift the list, so an index kept for this unit could point at a
    // different box.
    if (model_.seldUnit == u->id)
        model_.seldBoxIdx = 255;
}

int32_t OfflineEditor::changeBoxID(uint8_t newID)
{
    return ChangeBoxID(newID);
}

// Gives the selected box a new id in the box itself and in the module's table; both must change,
// as the table finds its boxes by id. Position, parameters and names are not touched.
int32_t OfflineEditor::ChangeBoxID(uint8_t newId)
{
    VxbUnit* u = selectedUnit();
    CcsBox* b = u ? u->box(model_.seldBoxIdx) : nullptr;
    if (!b)
        return OflResult::NoSelection;
    if (newId >= kMaxBoxesPerUnit)
        return OflResult::BadNumber;
    // The box's own present id counts as taken too, so renumbering a box to the same id returns
    // IdInUse.
    if (u->idxOfBox(newId) != kMaxBoxesPerUnit)
        return OflResult::IdInUse;
    const uint8_t oldId = b->id;
    // Counts the boxes at lower positions, which is the display order of this box. An audio box at
    // position 2 with another at position 0 gets 1, not 2.
    int dispOdr = 0;
    if (Module* m = u->VxbMod(b->comm_slt)) {
        for (int p = 0; p < Module::kBoxPositions; ++p) {
            const uint8_t at = valueAt(m->gain_bxi, p, kUnset);
            if (at == oldId)
                setBoxIdAt(*m, p, newId);
            else if (at != kUnset && p < b->bcch)
                ++dispOdr;
        }
    }
    b->id = newId;
    // Drops the box from the temporary unit list, where it is still filed under the old id.
    DelVXBtmpBoxInfo(u->id, oldId);
    log(cs(70) + QStringLiteral(": ") + InSqar(QStringLiteral("Unit Id: ") + QString::number(u->id + 1)) +
        InSqar(QStringLiteral("Box Id: ") + QString::number(oldId, 16).toUpper() + QStringLiteral("->") +
               QString::number(newId, 16).toUpper()));
    const uint8_t slot = b->comm_slt;
    publish(ChangeKind::Units);
    model_.seldSlot = slot;
    publish(ChangeKind::Selection);
    // A second Selection change carries the display order as its number.
    feed_.publish(Change::of(ChangeKind::Selection).aboutNumber(dispOdr));
    configChanged();
    // Code 100 is no tree operation; being above 4, it re-reads the routing but publishes no
    // UnitSettings.
    UpdateConfigOffLine(100, true);
    return OflResult::Ok;
}

// Resets a box that is already in the unit's list with its type set: microphone switches off,
// default gains and default names. Returns the box index, or -1 when the unit or box is missing.
int OfflineEditor::InitBoxParamsOFL(int trg_unit, uint8_t bxid, uint8_t chnum, bool fdr)
{
    VxbUnit* u = unitAt(trg_unit);
    if (!u)
        return -1;
    const uint8_t idx = u->idxOfBox(bxid);
    CcsBox* b = u->box(idx);
    if (!b)
        return -1;
    b->chnum = chnum;
    const BoxMicView mic(*b);
    mic.phantom().setBits(0);
    mic.pad().setBits(0);
    mic.limiter().setBits(0);
    b->gain.fill(0);
    b->gainT.fill(0);
    if (b->type >= BoxType::Audio44) {
        // Audio boxes have one gain per input; inputs beyond the gain array are left out, and
        // gains past the inputs stay 0.
        for (int c = 0; c < std::min<int>(BoxChannels(chnum).inputs(), CcsBox::kGains); ++c)
            b->gain[static_cast<size_t>(c)] = b->gainT[static_cast<size_t>(c)] = kDefaultGain;
    } else {
        // Intercom boxes have a single microphone gain, then eight cross-point gains per intercom
        // channel: 4 channels fill 32 entries if the array is that long.
        b->gain[0] = b->gainT[0] = kDefaultGain;
        const int entries = std::min<int>(BoxChannels(chnum).intercomChannels() * 8, CcsBox::kIntercomGains);
        for (int e = 0; e < entries; ++e)
            b->intcmGain[static_cast<size_t>(e)] = b->intcmGainT[static_cast<size_t>(e)] = kCrossPointGain;
    }
    if (b->type == BoxType::Commentary) {
        b->rev = 1;
        b->nofdr = !fdr;
    }
    setDefaultBoxNames(*u, *b);
    return idx;
}

// Copies slot by slot up to the smaller slot count. Slots that are empty in the source are
// skipped, so the target has to be initialised beforehand. Without parameters, the module only
// takes the type and channel count, with initial values.
void OfflineEditor::CopyModConfig(int trg_unit, int cpd_unit, CopyParts parts)
{
    VxbUnit* t = unitAt(trg_unit);
    const VxbUnit* c = unitAt(cpd_unit);
    if (!t || !c)
        return;
    for (int s = 0; s < std::min(c->nos, t->nos); ++s) {
        const Module* cm = c->VxbMod(s);
        if (!cm || cm->type == ModType::None)
            continue;
        if (parts.params)
            CopyModuleParamsOFL(trg_unit, cpd_unit, s, cm->type, cm->chnum, parts);
        else
            InitModuleParamsOFL(trg_unit, s, ModType::None, 0, cm->type, cm->chnum);
        if (cm->type == ModType::CommIf && CommIfView(*cm).hasBoxes() && parts.boxes) {
            const CommIfView target(*t->VxbMod(s));
            // The count starts from zero because CopyBoxAndBxPrmsOFL adds one for each box it
            // really creates.
            target.setBoxCount(0);
            target.setBoxType(CommIfView(*cm).boxType());
            CopyBoxAndBxPrmsOFL(trg_unit, cpd_unit, s, parts);
        }
    }
}

// Recreates the source module's boxes in the same slot, at the same positions and with the same
// ids. Own routing numbers and groups are moved rather than copied: with parts.routingNumbers the
// source entries are set to 0, so the two units do not both hold them. That is why the source unit
// is not const here.
void OfflineEditor::CopyBoxAndBxPrmsOFL(int trg_unit, int cpd_unit, int s, CopyParts parts)
{
    VxbUnit* t = unitAt(trg_unit);
    VxbUnit* c = unitAt(cpd_unit);
    Module* tm = t ? t->VxbMod(s) : nullptr;
    const Module* cm = c ? c->VxbMod(s) : nullptr;
    if (!tm || !cm)
        return;
    const CommIfView from(*cm);
    const CommIfView to(*tm);
    const uint8_t boxType = from.boxType();
    const int step = everyPosition(boxType) ? 1 : 2;
    int taken = 0;
    for (int p = 0; p < Module::kBoxPositions && taken < from.boxCount(); p += step) {
        const uint8_t id = valueAt(cm->gain_bxi, p, kUnset);
        CcsBox* sb = c->box(c->idxOfBox(id));
        // Skips unset positions, ids without a box in the source, and ids the target already has;
        // these do not count towards taken.
        if (id == kUnset || !sb || t->idxOfBox(id) != kMaxBoxesPerUnit)
            continue;
        if (!t->Add(boxType, id, static_cast<uint8_t>(s), static_cast<uint8_t>(p)))
            break;
        ++taken;
        // Defaults go in first, so whatever the chosen parts leave out below still has a defined
        // value.
        const int bidx = InitBoxParamsOFL(trg_unit, id, sb->chnum, !sb->nofdr);
        CcsBox* tb = t->box(bidx);
        setBoxIdAt(*tm, p, id);
        to.setBoxCount(static_cast<uint8_t>(to.boxCount() + 1));
        ++state_.boxTotal;
        if (!tb)
            continue;
        tb->rev = sb->rev;
        if (!parts.params)
            continue;

        BoxMicView(*tb).copyFrom(*sb);
        const int high = BoxChannels(*sb).outputs(); // intercom boxes: intercom channels
        const int low = BoxChannels(*sb).inputs();
        const bool intercomBox = boxType == BoxType::Commentary || boxType == BoxType::Remote;
        if (parts.names) {
            // Intercom boxes have two microphone names before the channel names, so 4 channels
            // make 6 names. Audio boxes have one per input and output.
            const int names = std::min(intercomBox ? high + 2 : low + high, CcsBox::kChannels);
            for (int k = 0; k < names; ++k) {
                tb->name[static_cast<size_t>(k)] = sb->name[static_cast<size_t>(k)];
                tb->nameT[static_cast<size_t>(k)] = sb->nameT[static_cast<size_t>(k)];
            }
        }
        if (intercomBox) {
            tb->gain = sb->gain;
            tb->gainT = sb->gainT;
            for (int e = 0; e < std::min(high * 8, CcsBox::kIntercomGains); ++e) {
                tb->intcmGain[static_cast<size_t>(e)] = sb->intcmGain[static_cast<size_t>(e)];
                tb->intcmGainT[static_cast<size_t>(e)] = sb->intcmGainT[static_cast<size_t>(e)];
            }
            if (boxType == BoxType::Commentary) {
                for (int e = 0; e < 6; ++e) {
                    // Entry 2 is the "Remote(On)" GPI destination: copied, and kept by the source.
                    if (!parts.routingNumbers && e != 2)
                        continue;
                    tb->rtno[static_cast<size_t>(e)] = sb->rtno[static_cast<size_t>(e)];
                    tb->rtnoT[static_cast<size_t>(e)] = sb->rtnoT[static_cast<size_t>(e)];
                    if (parts.routingNumbers && e != 2)
                        sb->rtno[static_cast<size_t>(e)] = sb->rtnoT[static_cast<size_t>(e)] = 0;
                }
            }
            for (int e = 0; e < std::min(high * kIntercomStride, CcsBox::kIntercomRtnos); ++e) {
                // Entries 0, 9, 18 and so on are a channel's own numbers and move only with
                // parts.routingNumbers. The eight between them are always copied and stay in the
                // source.
                const bool own = e % kIntercomStride == 0;
                if (own && !parts.routingNumbers)
                    continue;
                tb->intcmRtno[static_cast<size_t>(e)] = sb->intcmRtno[static_cast<size_t>(e)];
                tb->intcmRtnoT[static_cast<size_t>(e)] = sb->intcmRtnoT[static_cast<size_t>(e)];
                if (own)
                    sb->intcmRtno[static_cast<size_t>(e)] = sb->intcmRtnoT[static_cast<size_t>(e)] = 0;
            }
            if (parts.routingNumbers) {
                for (int g = 0; g < std::min(high + 2, CcsBox::kChannels); ++g) {
                    tb->grp[static_cast<size_t>(g)] = sb->grp[static_cast<size_t>(g)];
                    tb->grpT[static_cast<size_t>(g)] = sb->grpT[static_cast<size_t>(g)];
                    sb->grp[static_cast<size_t>(g)] = sb->grpT[static_cast<size_t>(g)] = 0;
                }
            }
        } else {
            for (int i = 0; i < std::min(low, CcsBox::kGains); ++i) {
                tb->gain[static_cast<size_t>(i)] = sb->gain[static_cast<size_t>(i)];
                tb->gainT[static_cast<size_t>(i)] = sb->gainT[static_cast<size_t>(i)];
            }
            for (int ch = 0; ch < std::min(low + high, CcsBox::kRtnos); ++ch) {
                const auto i = static_cast<size_t>(ch);
                // Inputs come first, outputs after them: with 4 in and 4 out, channels 4 to 7 are
                // outputs. Their numbers are copied and kept by the source, while an input's own
                // number and groups move.
                if (ch >= low) {
                    tb->rtno[i] = sb->rtno[i];
                    tb->rtnoT[i] = sb->rtnoT[i];
                } else if (parts.routingNumbers) {
                    tb->rtno[i] = sb->rtno[i];
                    tb->rtnoT[i] = sb->rtnoT[i];
                    sb->rtno[i] = sb->rtnoT[i] = 0;
                    tb->grp[i] = sb->grp[i];
                    tb->grpT[i] = sb->grpT[i];
                    sb->grp[i] = sb->grpT[i] = 0;
                }
            }
        }
    }
}

// Builds the answer that toggling one microphone switch would give, without changing the box.
// param 8 is phantom, 2 the limiter and 4 the pad. Returns the new state of the switch, 1 or 0, or
// -1 for bad arguments.
int32_t OfflineEditor::ExecuteChgMicParamBoxOFL(const VxbUnit& unit, int param, int trg_box, int ch,
                                                ResponseBuffer& out)
{
    const CcsBox* b = unit.box(trg_box);
    if (!b || (param != 8 && param != 2 && param != 4) || ch < 0 || ch >= 8)
        return -1;
    out.fill(0);
    const bool audio = b->type >= BoxType::Audio44;
    // A 4-in/4-out box away from position 0 reports in the upper half: its mask bits shift by 4
    // and its gains start at byte 13 instead of 9.
    const bool second = b->type == BoxType::Audio44 && b->bcch != 0;
    const int shift = second ? 4 : 0;
    // Boxes other than audio ones have one microphone, so ch does not matter for them.
    const uint8_t bit = static_cast<uint8_t>(audio ? 1u << ch : 1u);
    const int inputs = audio ? std::min<int>(BoxChannels(*b).inputs(), 8) : 1;
    const size_t firstGain = 9 + (second ? 4 : 0);
    // For a second 4-in/4-out box with four inputs this is 13 + 4 = 17.
    out[0] = static_cast<uint8_t>(firstGain + static_cast<size_t>(inputs)); // the byte count holds every gain
    out[1] = 0x80;
    auto place = [&](uint8_t mask) { return static_cast<uint8_t>(mask << shift); };
    const BoxMicView mic(*b);
    out[6] = place(mic.phantom().bits());
    out[7] = place(mic.limiter().bits());
    out[8] = place(mic.pad().bits());
    const uint8_t old = (param == 8 ? mic.phantom() : param == 2 ? mic.limiter() : mic.pad()).bits();
    // With old 0b0101 and channel 1 of an audio box, the bit is 2 and the mask becomes 0b0111; the
    // function then returns 1. For a second box it is sent as 0x70.
    const uint8_t toggled = static_cast<uint8_t>(old ^ bit);
    // Overwrites only the byte of the chosen switch; the other two keep the present state.
    out[param == 8 ? 6 : param == 2 ? 7 : 8] = place(toggled);
    for (int i = 0; i < inputs; ++i)
        out[firstGain + static_cast<size_t>(i)] = b->gain[static_cast<size_t>(i)];
    return (old & bit) ? 0 : 1;
}

} // namespace cvm
