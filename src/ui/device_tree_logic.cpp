/*
 * Derives the tree's labels and menu offers from the model, which it reads through const
 * references and does not change. For slots and boxes, nodeMenuCode packs the node kind, the box
 * kinds still possible and the blocking conditions into one number, and boxAddItemsShown turns
 * that number into item visibility. Unit menus are decided by unitMenuItems straight from the
 * model.
 */
#include "ui/device_tree_logic.h"

#include "model/const_data.h"
#include "model/module_views.h"
#include "model/system_model.h"
#include "model/type_text.h"

namespace cvm::ui {

namespace {

// Box-kind index k of a box: 0 commentary, 1 remote, 2 audio 4/4, 3 audio 8in, 4 audio 8out.
int boxLoad(uint8_t type)
{
    // Audio 4/4 and audio 8 boxes weigh double: three commentary boxes and two audio 8 boxes give
    // a load of 7.
    return type == BoxType::Audio44 || type == BoxType::Audio8 ? 2 : 1;
}

int boxesOn(const VxbUnit& u, int slot)
{
    int n = 0;
    for (const CcsBox& b : u.boxes)
        if (b.comm_slt == slot)
            ++n;
    return n;
}

// Prefers the order of the module's gain_bxi entries, as the tree displays them, and falls back to
// the unit's box list when no entry leads to a box on this slot. The pointer refers into the
// unit's own boxes.
const CcsBox* firstBoxOn(const VxbUnit& u, const Module& m, int slot)
{
    for (size_t p = 0; p < 4 && p < m.gain_bxi.size(); ++p) {
        const uint8_t id = m.gain_bxi[p];
        if (id >= 16)
            continue;
        const CcsBox* b = u.box(u.idxOfBox(id));
        if (b && b->comm_slt == slot)
            return b;
    }
    for (const CcsBox& b : u.boxes)
        if (b.comm_slt == slot)
            return &b;
    return nullptr;
}

} // namespace

QString unitNodeText(const VxbUnit& unit)
{
    return QStringLiteral("ID%1: %2").arg(int(unit.id) + 1).arg(unit.name);
}

QString slotNodeText(const VxbUnit& unit, int slot)
{
    const Module* m = unit.VxbMod(slot);
    const uint8_t type = m ? m->type : ModType::None;
    QString name = ConstData::modStr(type);
    if (type == ModType::None) {
        // The position is counted from the end: in a "VXB-64" with 11 slots the empty slot 9 gets
        // the name of module type 8.
        const bool vxb16Main = unit.type == QLatin1String("VXB-16") && slot == unit.nos - 1;
        const bool vxb64Main = unit.type == QLatin1String("VXB-64") && slot == unit.nos - 2;
        if (vxb16Main || vxb64Main)
            name = ConstData::modStr(8);
    } else if (type != ModType::CommIf) {
        // m is not null here, because a missing module was given type None above.
        name += QStringLiteral("(%1)").arg(m->chnum);
    }
    return ConstData::slotLetter(slot) + QStringLiteral(": ") + name;
}

QString boxNodeText(uint8_t moduleBoxType, const CcsBox& box)
{
    // Just the low four bits of the id are shown, so id 10 reads "BoxA".
    return QStringLiteral("Box%1: %2")
        .arg(QString::number(box.id & 0x0F, 16).toUpper())
        .arg(BtId2BtName(moduleBoxType, box.chnum, 0));
}

QString TreeNodeRef::path() const
{
    const int u = listIdx;
    // Levels below the node's kind are forced to 255 whatever the fields hold: a unit at position
    // 2 gives "2-255-255".
    const int s = kind == NodeKind::Unit ? 255 : slot;
    const int b = kind == NodeKind::Box ? boxIdx : 255;
    return QStringLiteral("%1-%2-%3").arg(u).arg(s).arg(b);
}

bool isFixedSlot(const VxbUnit& unit, int slot)
{
    return (unit.nos == 11 && (slot == 9 || slot == 10)) || (unit.nos == 6 && slot == 5);
}

uint32_t nodeMenuCode(const SystemModel& model, bool offLine, const TreeNodeRef& node)
{
    if (!offLine)
        return kNoMenuCode;
    const VxbUnit* u = model.vxbs.unitAt(node.listIdx);
    if (!u)
        return kNoMenuCode;
    uint32_t code = 0;
    int slot = node.slot;
    switch (node.kind) {
    case NodeKind::Unit:
        code = 0;
        if (model.vxbs.uNum() >= 16)
            code += MenuBits::SixteenUnits;
        if (model.isMrx72System())
            code += MenuBits::Mrx;
        return code;
    case NodeKind::Slot:
        code = 1;
        if (u->type == QLatin1String("VXB-16"))
            code |= MenuBits::Vxb16;
        break;
    case NodeKind::Box: {
        code = 2;
        const CcsBox* b = u->box(node.boxIdx);
        if (!b)
            return kNoMenuCode;
        // A box is judged by the module that carries it, so its menu offers further boxes for that
        // module.
        slot = b->comm_slt;
        break;
    }
    }

    const Module* m = u->VxbMod(slot);
    if (m && m->type == ModType::CommIf) {
        const int count = boxesOn(*u, slot);
        const uint8_t bt = CommIfView(*m).boxType();
        // An empty module may take any kind; otherwise the present kind decides, with up to four
        // commentary boxes or two of the others. A slot node with one commentary box gives 1 + 16
        // = 17.
        if (count == 0) {
            code |= MenuBits::AllBoxKinds;
        } else if (bt == BoxType::Commentary) {
            if (count != 4)
                code |= MenuBits::addBit(0);
        } else if (bt == BoxType::Remote || bt == BoxType::Audio44) {
            if (count != 2)
                code |= MenuBits::addBit(bt == BoxType::Remote ? 1 : 2);
        } else if (bt == BoxType::Audio8 && count != 2) {
            // The bit names the kind already present, not the one to offer; boxAddItemsShown swaps
            // the two.
            if (const CcsBox* first = firstBoxOn(*u, *m, slot))
                code |= first->isEightIn() ? MenuBits::addBit(3) : MenuBits::addBit(4);
        }
    }

    if (node.kind == NodeKind::Slot) {
        // The load limit covers the whole unit, not one module. With 11 slots and a load of 9, a
        // module holding one remote box needs 1 more and stays open, while one holding an audio
        // 4/4 box needs 2 and sets BoxesFull.
        const int maxLoad = u->nos == 11 ? 10 : 5;
        if (m && m->type == ModType::CommIf) {
            int load = 0;
            for (const CcsBox& b : u->boxes)
                load += boxLoad(b.type);
            // One more box of the module's present type (1 while it holds none).
            const int more = boxesOn(*u, slot) == 0 ? 1 : boxLoad(CommIfView(*m).boxType());
            if (load + more > maxLoad)
                code |= MenuBits::BoxesFull;
        } else if (!m || m->type == ModType::None) {
            if (isFixedSlot(*u, slot))
                code |= MenuBits::NoMenu;
        }
    }
    return code;
}

std::array<bool, 5> boxAddItemsShown(uint32_t code)
{
    std::array<bool, 5> shown{};
    if (code & MenuBits::BoxesFull)
        return shown;
    for (int k = 0; k < 5; ++k)
        shown[size_t(k)] = (code & MenuBits::addBit(k)) != 0;
    // A module holding one audio 8 box offers only the other kind.
    const uint32_t a8 = code & (MenuBits::addBit(3) | MenuBits::addBit(4));
    const bool onlyAudio8 = (code & MenuBits::AllBoxKinds) == a8;
    // A lone bit 3 (0x80) shows item 4 instead, and a lone bit 4 shows item 3. An empty module has
    // all five bits set, so no swap takes place and both stay on offer.
    if (onlyAudio8 && a8 == MenuBits::addBit(3)) {
        shown[3] = false;
        shown[4] = true;
    } else if (onlyAudio8 && a8 == MenuBits::addBit(4)) {
        shown[3] = true;
        shown[4] = false;
    }
    return shown;
}

UnitMenuItems unitMenuItems(const SystemModel& model, bool unitSelected, bool unitKind)
{
    UnitMenuItems m;
    const bool hasUnits = model.vxbs.uNum() > 0;
    if (hasUnits && unitKind) {
        if (model.vxbs.uNum() >= 16 || model.isMrx72System()) {
            m.shown[4] = true;
            m.shown[5] = model.isMrx72System();
        } else {
            // shown[2] stays false: an MRX-72 can be added just to a system without units.
            m.shown[0] = m.shown[1] = true;
            m.shown[3] = m.shown[4] = m.shown[5] = unitSelected;
        }
    } else {
        m.shown[0] = m.shown[1] = m.shown[2] = true;
    }
    return m;
}

std::array<bool, 16> unusedUnitIds(const SystemModel& model)
{
    // Indexed by the stored id, so entry 0 is unit number 1; true means unused. Ids of 16 and
    // above are ignored to stay within the array.
    std::array<bool, 16> free;
    free.fill(true);
    for (const VxbUnit& u : model.vxbs.units)
        if (u.id < 16)
            free[u.id] = false;
    return free;
}

std::array<bool, 16> unusedBoxIds(const VxbUnit& unit)
{
    // Looks at this unit's boxes alone, so an id used in another unit still counts as free here.
    std::array<bool, 16> free;
    free.fill(true);
    for (const CcsBox& b : unit.boxes)
        if (b.id < 16)
            free[b.id] = false;
    return free;
}

} // namespace cvm::ui
