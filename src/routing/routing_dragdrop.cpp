// The core of drag and drop in the routing list window: a channel row dropped on a routing number, and
// a channel disconnected from its number. The routing list entry changes at once (a tentative source
// carries its unit ID + 100 until the next rebuild); the numbers take effect with the window's apply.

#include "model/channel_rows.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "routing/routing_channel.h"
#include "routing/routing_edits.h"
#include "routing/routing_numbers.h"

namespace cvm {

namespace {

// Finds where the model stores one row's number and returns a pointer into that array: the pending
// number, or the current one when `current` is set. A missing module or box, or an index outside
// the array, gives nullptr, so callers test just the pointer.
int32_t* pendingOfRow(VxbUnit& u, int slotOrBox, int ch, int sub, bool current)
{
    if (slotOrBox < kBoxSlotBase) {
        Module* m = u.VxbMod(slotOrBox);
        if (!m)
            return nullptr;
        auto& v = m->isIntercom() ? (current ? m->intcmRtno : m->intcmRtnoT) : (current ? m->rtno : m->rtnoT);
        // An intercom port owns nine consecutive entries, the port's own number first and then
        // listen inputs 1..8. Port 1, listen input 3 is entry 9 * 1 + 3 = 12.
        const long long i = m->isIntercom() ? 9LL * ch + sub : ch;
        return i >= 0 && size_t(i) < v.size() ? &v[size_t(i)] : nullptr;
    }
    CcsBox* b = u.box(u.idxOfBox(static_cast<uint8_t>(slotOrBox - kBoxSlotBase)));
    if (!b || ch < 0)
        return nullptr;
    if ((b->type == BoxType::Commentary || b->type == BoxType::Remote) && ch >= 2) {
        // Box intercom channels begin at 2, so channel 3 with sub 0 is entry 9 * (3 - 2) + 0 = 9.
        // Channels 0 and 1 of these boxes fall through to the plain array below.
        const long long i = 9LL * (ch - 2) + sub;
        return i >= 0 && i < CcsBox::kIntercomRtnos ? &(current ? b->intcmRtno : b->intcmRtnoT)[size_t(i)] : nullptr;
    }
    return ch < CcsBox::kRtnos ? &(current ? b->rtno : b->rtnoT)[size_t(ch)] : nullptr;
}

// Group 0 means no group and gives an empty text, as does nullptr; group 3 gives "L3".
QString groupText(const uint8_t* g)
{
    return g && *g != 0 ? QStringLiteral("L") + QString::number(*g) : QString();
}

} // namespace

// Shared by module and box rows. The refusals come first and leave the model untouched; `data` is
// written just for -11 and -12. After them the pending number, the list entry and the row texts
// are filled in.
int32_t RoutingEdits::dragDrop(int unitId, int slotOrBox, int dir, int ch, int sub, int32_t number, int32_t& data,
                               DragTexts& texts)
{
    SystemModel& model = rn_.model();
    VxbUnit* u = model.unitById(unitId);
    Routing* entry = model.rtlst.byNumber(number);
    int32_t* pend = u ? pendingOfRow(*u, slotOrBox, ch, sub, false) : nullptr;
    if (dir == RowDir::None || !pend || !entry)
        return -13;
    // Tested before the next check, which would otherwise report a channel already on this number
    // as carrying another one.
    if (*pend == number)
        return -10;
    if (*pend != 0) {
        data = *pend;
        return -11;
    }
    const bool input = dir == RowDir::Input;
    // A number has one source but may feed several outputs, so this refusal concerns inputs alone.
    if (input && entry->hasSrc()) {
        data = entry->src.unit;
        return -12;
    }
    *pend = number;
    // The listen input is stored counting from 0: sub 1 becomes 0, and a plain output with sub 0
    // becomes 255. Disconnecting must use the same conversion to find the destination again.
    if (input)
        entry->AddSrc(static_cast<uint8_t>(unitId + 100), static_cast<uint8_t>(slotOrBox), static_cast<uint8_t>(ch));
    else
        entry->AddDsn(static_cast<uint8_t>(unitId), static_cast<uint8_t>(slotOrBox), static_cast<uint8_t>(ch),
                      static_cast<uint8_t>(sub - 1));
    texts = {};
    if (slotOrBox < kBoxSlotBase) {
        // No null test is needed here or for the box below: the pending number found above proves
        // that the module or box exists.
        const Module* m = u->VxbMod(slotOrBox);
        texts[0] = ConstData::slotLetter(slotOrBox) + QStringLiteral(": ") + ConstData::modStr(m->type);
    } else {
        // The box ID is shown in hexadecimal, so ID 10 reads "a". An Audio8 box takes text 8 when
        // it has eight inputs and text 7 otherwise, instead of its type number.
        const CcsBox* b = u->box(u->idxOfBox(static_cast<uint8_t>(slotOrBox - kBoxSlotBase)));
        texts[0] =
            QString::number(b->id, 16) + QStringLiteral(": ") +
            ConstData::text(ConstData::BOX_STRs, b->type == BoxType::Audio8 ? (b->isEightIn() ? 8 : 7) : b->type);
    }
    texts[1] = QString::number(ch + 1);
    texts[2] = rn_.channelName(unitId, slotOrBox, ch);
    const RtChannel rc = findRtChannel(model, unitId, slotOrBox, ch);
    if (input) {
        texts[3] = groupText(rc.valid() ? rc.group(false) : nullptr);
        texts[5] = groupText(rc.valid() ? rc.group(true) : nullptr);
        return 0;
    }
    // A plain output has sub 0 and leaves this text empty.
    if (sub > 0)
        texts[3] = QString::number(sub);
    return 1;
}

int32_t RoutingEdits::DragDropRoutingMod(int unitId, int slot, int row, int32_t number, int32_t& data, DragTexts& texts)
{
    int ch = 0, sub = 0;
    // A row that carries no channel comes back as RowDir::None, which dragDrop() turns into -13.
    const int dir = rn_.model().ChkInOutMod(unitId, slot, row, ch, sub);
    return dragDrop(unitId, slot, dir, ch, sub, number, data, texts);
}

int32_t RoutingEdits::DragDropRoutingBox(int unitId, int boxId, int row, int32_t number, int32_t& data,
                                         DragTexts& texts)
{
    VxbUnit* u = rn_.model().unitById(unitId);
    const CcsBox* b = u ? u->box(u->idxOfBox(static_cast<uint8_t>(boxId))) : nullptr;
    if (!b)
        return -13;
    int ch = 0, sub = 0;
    const int dir = ChkInOutBox(*b, row, ch, sub);
    return dragDrop(unitId, kBoxSlotBase + boxId, dir, ch, sub, number, data, texts);
}

// Also serves boxes, for which `slot` is 20 + box ID. The pending number becomes 0 even when the
// list has no entry for it.
void RoutingEdits::DisconnectChByDADMod(int unitId, int slot, int ch, int sub, bool input)
{
    VxbUnit* u = rn_.model().unitById(unitId);
    int32_t* pend = u ? pendingOfRow(*u, slot, ch, sub, false) : nullptr;
    if (!pend)
        return;
    // Kept before clearing, because the list entry is looked up by the old number.
    const int32_t old = *pend;
    *pend = 0;
    // A channel that carried no number (or one outside the list) has no entry to change.
    Routing* entry = rn_.model().rtlst.byNumber(old);
    if (!entry || old == 0)
        return;
    if (input)
        entry->src.unit = 255;
    else
        entry->RemoveDsn(static_cast<uint8_t>(unitId), static_cast<uint8_t>(slot), static_cast<uint8_t>(ch),
                         static_cast<uint8_t>(sub - 1));
}

void RoutingEdits::DisconnectChByDADBox(int unitId, int boxId, int ch, int sub, bool input)
{
    DisconnectChByDADMod(unitId, kBoxSlotBase + boxId, ch, sub, input);
}

// Reads the number in force, not the pending one, so a drop not yet applied does not show here. A
// row or module that does not exist gives 0.
int32_t RoutingEdits::CurrRtNoMod(int unitId, int slot, int row) const
{
    int ch = 0, sub = 0;
    if (rn_.model().ChkInOutMod(unitId, slot, row, ch, sub) == RowDir::None)
        return 0;
    VxbUnit* u = rn_.model().unitById(unitId);
    const int32_t* v = u ? pendingOfRow(*u, slot, ch, sub, true) : nullptr;
    return v ? *v : 0;
}

int32_t RoutingEdits::CurrRtNoBox(int unitId, int boxId, int row) const
{
    VxbUnit* u = rn_.model().unitById(unitId);
    const CcsBox* b = u ? u->box(u->idxOfBox(static_cast<uint8_t>(boxId))) : nullptr;
    int ch = 0, sub = 0;
    if (!b || ChkInOutBox(*b, row, ch, sub) == RowDir::None)
        return 0;
    // A box was found, so the unit pointer is valid too.
    const int32_t* v = pendingOfRow(*u, kBoxSlotBase + boxId, ch, sub, true);
    return v ? *v : 0;
}

} // namespace cvm

namespace cvm {

namespace {

uint8_t* inputGroup(SystemModel& model, int unitId, int slotOrBox, int ch, bool pending)
{
    const RtChannel rc = findRtChannel(model, unitId, slotOrBox, ch);
    if (!rc.valid())
        return nullptr;
    // Only inputs carry a group; the group byte of an output module holds something else.
    const bool input = rc.mod ? ch < moduleInputCount(*rc.mod, model.isFs96()) : isBoxInputCh(*rc.box, ch);
    return input ? rc.group(pending) : nullptr;
}

} // namespace

uint8_t RoutingEdits::CurrGrpMod(int unitId, int slot, int ch, uint8_t& pending) const
{
    SystemModel& model = rn_.model();
    const uint8_t* cur = inputGroup(model, unitId, slot, ch, false);
    const uint8_t* pend = inputGroup(model, unitId, slot, ch, true);
    pending = pend ? *pend : 0;
    return cur ? *cur : 0;
}

uint8_t RoutingEdits::CurrGrpBox(int unitId, int boxId, int ch, uint8_t& pending) const
{
    return CurrGrpMod(unitId, kBoxSlotBase + boxId, ch, pending);
}

// Changes the pending byte alone; the group in force follows with an apply. Group 0 takes the
// channel out of its group, and a refused call stores nothing.
bool RoutingEdits::SetGrpTMod(int unitId, int slot, int ch, uint8_t grp)
{
    uint8_t* pend = inputGroup(rn_.model(), unitId, slot, ch, true);
    if (!pend || grp > kMaxGroups)
        return false;
    *pend = grp;
    return true;
}

bool RoutingEdits::SetGrpTBox(int unitId, int boxId, int ch, uint8_t grp)
{
    return SetGrpTMod(unitId, kBoxSlotBase + boxId, ch, grp);
}

} // namespace cvm
