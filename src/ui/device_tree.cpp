/*
 * Shows the model's units, slots and boxes as a tree, and turns clicks into the console's
 * selection and off-line right clicks into one of three menus. Each item stores its kind and
 * indexes in data roles; refOf reads them back into a TreeNodeRef, which DeviceTreeActions::select
 * writes into the model. The menus are built once with a code per item, and prepareMenuAt then
 * shows or hides items to suit the clicked node. A chosen item calls the attached editor callback,
 * after which the whole tree is rebuilt from the model. While rebuilding_ is set, selection
 * changes made by the code do not come back as clicks.
 */
#include "ui/device_tree.h"

#include "app/console.h"
#include "model/const_data.h"
#include "model/module_views.h"
#include "ui/pictures.h"
#include "ui/ui_texts.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace cvm::ui {

namespace {

// Unit items carry the kind and unit roles, slot items add the slot role, box items add the box
// role. refOf relies on the absent roles to report 255 for a missing level.
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kUnitRole = Qt::UserRole + 2;
constexpr int kSlotRole = Qt::UserRole + 3;
constexpr int kBoxRole = Qt::UserRole + 4;
constexpr int kIconSize = 16;

// Module items of the slot menu, codes 15..32, with their own texts.
const std::array<const char*, 18> kModuleItems{"MIC IN",
                                               "LINE IN (4ch)",
                                               "LINE OUT (4ch)",
                                               "AES3id IN (4ch)",
                                               "AES3id OUT (4ch)",
                                               "AES3 I/O (2+2ch)",
                                               "2W INTCM (single)",
                                               "2W INTCM (sngle/dual)",
                                               "4W INTCM",
                                               "COMM.",
                                               "LINE IN (8ch:rear)",
                                               "LINE OUT (8ch:rear)",
                                               "AES3 IN (8ch:rear)",
                                               "AES3 OUT (8ch:rear)",
                                               "AES3 I/O (4+4ch:rear)",
                                               "MADI",
                                               "GPI (4ch)",
                                               "GPI (10ch)"};
// Codes 25 to 29 are the "rear" entries of kModuleItems: code 25 is index 25 - 15 = 10, "LINE IN
// (8ch:rear)". Inserting or moving an entry in that array means adjusting this range too.
constexpr int kFirstRearItem = 25;
constexpr int kLastRearItem = 29;

// Indexed by the same entry number as the DeviceTreeTexts table: 0-3 unit menu, 4-8 box adds of
// the module menu, 9 its remove item, 10-14 box adds of the box menu, 15 its remove item, 16 both
// ID submenus. The order has to match InitText4MyControl.
const std::array<const char*, 17> kDeviceTreeMenuDefaults{"Add VXB-16M",
                                                          "Add VXB-64",
                                                          "Add MRX-72",
                                                          "Copy VXB",
                                                          "Add Commentary Box",
                                                          "Add Remote Box",
                                                          "Add Audio 4i/4o Box",
                                                          "Add Audio 8i Box",
                                                          "Add Audio 8o Box",
                                                          "Remove Module",
                                                          "Add Commentary Box",
                                                          "Add Remote Box",
                                                          "Add Audio 4i/4o Box",
                                                          "Add Audio 8i Box",
                                                          "Add Audio 8o Box",
                                                          "Remove Box",
                                                          "Change ID"};

// Lies outside the operation codes 0 to 45, so a lookup by code cannot hit an ID entry. These
// entries have their own handlers and do not pass through runOperation.
constexpr int kChangeIdCode = -1;

} // namespace

// --- facade ------------------------------------------------------------------------------------------

const SystemModel& DeviceTreeActions::model() const
{
    return c_.model();
}
const MessageTables& DeviceTreeActions::texts() const
{
    return c_.texts();
}
bool DeviceTreeActions::offLine() const
{
    return c_.state().mode == 0;
}

// Works from the unit's list position, but stores the unit's id in the model. A position without a
// unit clears the selection.
void DeviceTreeActions::select(const TreeNodeRef& node)
{
    SystemModel& m = c_.model();
    const VxbUnit* u = m.vxbs.unitAt(node.listIdx);
    if (!u) {
        clearSelection();
        return;
    }
    // Slot and box fall back to 255 first, so a slot out of range or an unknown box leaves just
    // the unit selected and nothing stale from the previous node.
    m.seldUnit = u->id;
    m.seldSlot = 255;
    m.seldBoxIdx = 255;
    if (node.kind == NodeKind::Slot && node.slot >= 0 && node.slot < u->nos) {
        m.seldSlot = uint8_t(node.slot);
    } else if (node.kind == NodeKind::Box) {
        // The slot is taken from the box itself, not from node.slot, so slot and box in the model
        // agree even if the reference holds another slot.
        if (const CcsBox* b = u->box(node.boxIdx)) {
            m.seldSlot = b->comm_slt;
            m.seldBoxIdx = uint8_t(node.boxIdx);
        }
    }
    // Called after the three fields are written, so the listener reads the new selection. It also
    // runs when the same node is selected again.
    if (selectionChanged)
        selectionChanged();
}

void DeviceTreeActions::clearSelection()
{
    SystemModel& m = c_.model();
    m.seldUnit = m.seldSlot = m.seldBoxIdx = 255;
    if (selectionChanged)
        selectionChanged();
}

// --- window --------------------------------------------------------------------------------------------

DeviceTree::DeviceTree(DeviceTreeActions& facade, QWidget* parent)
    : QWidget(parent), f_(facade), view_(new QTreeView(this)), items_(new QStandardItemModel(this)),
      unitMenu_(new QMenu(this)), modMenu_(new QMenu(this)), boxMenu_(new QMenu(this)), unitIdMenu_(new QMenu(this)),
      boxIdMenu_(new QMenu(this))
{
    setObjectName(QStringLiteral("deviceTree"));
    setWindowTitle(QStringLiteral("Devices"));
    view_->setModel(items_);
    view_->setHeaderHidden(true);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setIconSize(QSize(kIconSize, kIconSize));
    view_->setContextMenuPolicy(Qt::NoContextMenu); // the window handles right clicks itself
    QPalette pal = view_->palette();
    pal.setColor(QPalette::Base, QColor(0xF5, 0xF5, 0xF5)); // WhiteSmoke
    pal.setColor(QPalette::Text, Qt::black);
    view_->setPalette(pal);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(view_);
    resize(kClientWidth, kClientHeight);

    unitMenu_->setObjectName(QStringLiteral("cntxtMnUnit"));
    modMenu_->setObjectName(QStringLiteral("cntxtMnMod"));
    boxMenu_->setObjectName(QStringLiteral("cntxtMnBox"));
    // The items start without text; InitText4MyControl finds them by code and fills them in. The
    // module items 15 to 32 get their fixed texts here and keep them.
    for (int c = 0; c <= 4; ++c)
        addItem(unitMenu_, c, QString());
    unitIdMenu_->setObjectName(QStringLiteral("Unt_ChgID"));
    unitMenu_->addMenu(unitIdMenu_);
    for (int c = 10; c <= 14; ++c)
        addItem(modMenu_, c, QString());
    for (int c = 15; c <= 32; ++c)
        addItem(modMenu_, c, QString::fromLatin1(kModuleItems[size_t(c - 15)]));
    addItem(modMenu_, 33, QString());
    for (int c = 40; c <= 45; ++c)
        addItem(boxMenu_, c, QString());
    boxIdMenu_->setObjectName(QStringLiteral("Box_ChgID"));
    boxMenu_->addMenu(boxIdMenu_);
    // Must come after all addItem calls, because it uses the action found for each code directly.
    InitText4MyControl();

    // clicked also reports a click on the node that is already current, while currentChanged
    // covers moves by keyboard. A mouse click on another node can raise both, so selectionChanged
    // may run twice with the same selection.
    connect(view_, &QTreeView::clicked, this, &DeviceTree::onItemClicked);
    // setModel gives the view a new selection model, so this connection has to be made after it.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& cur, const QModelIndex&) {
                if (!rebuilding_ && cur.isValid())
                    onItemClicked(cur);
            });
}

// The code is kept twice: as the action's data, for actionWithCode to find it, and in the handler,
// for runOperation.
QAction* DeviceTree::addItem(QMenu* menu, int code, const QString& text)
{
    QAction* a = menu->addAction(text);
    a->setData(code);
    connect(a, &QAction::triggered, this, [this, code] { runOperation(code); });
    return a;
}

void DeviceTree::InitText4MyControl()
{
    const MessageTables& t = f_.texts();
    auto treeText = [&t](int i) {
        return tableText(t, MsgTable::DeviceTreeTexts, i, QString::fromLatin1(kDeviceTreeMenuDefaults[size_t(i)]));
    };
    const std::array<std::pair<int, int>, 4> unitItems{{{0, 0}, {1, 1}, {2, 2}, {3, 3}}};
    for (auto [code, entry] : unitItems)
        actionWithCode(unitMenu_, code)->setText(treeText(entry));
    // The unit menu's remove text comes from a different table than its neighbours.
    actionWithCode(unitMenu_, 4)->setText(tableText(t, MsgTable::VxbStdText, 3, QStringLiteral("Remove")));
    // The module and box menus have parallel add items with separate table entries. For k = 2,
    // code 12 takes entry 6 and code 42 takes entry 12, both "Add Audio 4i/4o Box" by default.
    for (int k = 0; k < 5; ++k) {
        actionWithCode(modMenu_, 10 + k)->setText(treeText(4 + k));
        actionWithCode(boxMenu_, 40 + k)->setText(treeText(10 + k));
    }
    actionWithCode(modMenu_, 33)->setText(treeText(9));
    actionWithCode(boxMenu_, 45)->setText(treeText(15));
    unitIdMenu_->setTitle(treeText(16));
    boxIdMenu_->setTitle(treeText(16));
}

QAction* DeviceTree::actionWithCode(QMenu* menu, int code)
{
    if (!menu)
        return nullptr;
    // Submenu entries are skipped, and so is an action without data: an invalid QVariant converts
    // to 0, which is the code of the first unit item.
    for (QAction* a : menu->actions())
        if (!a->menu() && a->data().isValid() && a->data().toInt() == code)
            return a;
    return nullptr;
}

// Discards all items and builds new ones, so item pointers and model indexes obtained earlier are
// no longer valid. If the model's selection matches no node, the tree is left without a current
// node.
void DeviceTree::UpdateTreeView()
{
    // Restoring the selection below changes the current index; without the flag that would run
    // select and selectionChanged on each rebuild.
    rebuilding_ = true;
    items_->clear();
    const SystemModel& m = f_.model();
    QStandardItem* root = items_->invisibleRootItem();
    QStandardItem* toSelect = nullptr;
    for (int ui = 0; ui < int(m.vxbs.uNum()); ++ui) {
        const VxbUnit& u = m.vxbs.units[size_t(ui)];
        auto* un = new QStandardItem(QIcon(Pictures::unit(u.type, kIconSize)), unitNodeText(u));
        // Node texts are cut at the tree's width; the tip shows the whole text.
        un->setToolTip(un->text());
        un->setData(int(NodeKind::Unit), kKindRole);
        un->setData(ui, kUnitRole);
        // The selection is matched by unit id, while the item stores the list position ui. The two
        // differ as soon as the ids have gaps.
        const bool selUnit = m.seldUnit == u.id;
        if (selUnit && m.seldSlot == 255)
            toSelect = un;
        for (int s = 0; s < u.nos; ++s) {
            const Module* mod = u.VxbMod(s);
            auto* sn = new QStandardItem(QIcon(Pictures::module(mod ? mod->type : 0, kIconSize)), slotNodeText(u, s));
            sn->setToolTip(sn->text());
            sn->setData(int(NodeKind::Slot), kKindRole);
            sn->setData(ui, kUnitRole);
            sn->setData(s, kSlotRole);
            if (selUnit && m.seldSlot == s && m.seldBoxIdx == 255)
                toSelect = sn;
            if (mod && mod->type == ModType::CommIf) {
                // Boxes appear in the order of the module's gain_bxi entries, which hold box ids.
                // Entries without a box on this slot are skipped and leave no empty row: with
                // entries 3, 255, 5, 255 and both boxes on this slot, box 3 is row 0 and box 5 is
                // row 1.
                for (size_t p = 0; p < 4 && p < mod->gain_bxi.size(); ++p) {
                    const uint8_t id = mod->gain_bxi[p];
                    const uint8_t bi = id < 16 ? u.idxOfBox(id) : 16;
                    const CcsBox* b = u.box(bi);
                    if (!b || b->comm_slt != s)
                        continue;
                    auto* bn = new QStandardItem(QIcon(Pictures::box(b->type, kIconSize)),
                                                 boxNodeText(CommIfView(*mod).boxType(), *b));
                    bn->setToolTip(bn->text());
                    bn->setData(int(NodeKind::Box), kKindRole);
                    bn->setData(ui, kUnitRole);
                    bn->setData(s, kSlotRole);
                    bn->setData(int(bi), kBoxRole);
                    if (selUnit && m.seldBoxIdx == bi)
                        toSelect = bn;
                    sn->appendRow(bn);
                }
            }
            un->appendRow(sn);
        }
        root->appendRow(un);
    }
    if (toSelect) {
        const QModelIndex idx = items_->indexFromItem(toSelect);
        view_->expand(idx.parent());
        view_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
    }
    rebuilding_ = false;
    updateEnabled();
}

std::optional<TreeNodeRef> DeviceTree::refOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return std::nullopt;
    TreeNodeRef r;
    r.kind = NodeKind(index.data(kKindRole).toInt());
    r.listIdx = index.data(kUnitRole).toInt();
    r.slot = index.data(kSlotRole).isValid() ? index.data(kSlotRole).toInt() : 255;
    r.boxIdx = index.data(kBoxRole).isValid() ? index.data(kBoxRole).toInt() : 255;
    return r;
}

QStandardItem* DeviceTree::itemFor(const TreeNodeRef& node) const
{
    QStandardItem* u = items_->item(node.listIdx);
    if (!u || node.kind == NodeKind::Unit)
        return u;
    // Each slot gets a row, empty or not, so the slot number is also the row number. A slot of 255
    // finds no child and gives nullptr.
    QStandardItem* s = u->child(node.slot);
    if (!s || node.kind == NodeKind::Slot)
        return s;
    // Box rows follow gain_bxi and not the unit's box list, so the box is searched by its stored
    // index.
    for (int i = 0; i < s->rowCount(); ++i)
        if (s->child(i)->data(kBoxRole).toInt() == node.boxIdx)
            return s->child(i);
    return nullptr;
}

void DeviceTree::onItemClicked(const QModelIndex& index)
{
    if (f_.fileLoading && f_.fileLoading())
        return;
    if (const auto r = refOf(index))
        f_.select(*r);
}

// The result tells whether the node exists; it is true even when a loading file keeps the click
// from reaching the console's selection.
bool DeviceTree::selectNode(const TreeNodeRef& node)
{
    QStandardItem* it = itemFor(node);
    if (!it)
        return false;
    const QModelIndex idx = items_->indexFromItem(it);
    view_->expand(idx.parent());
    // The flag silences currentChanged, and the explicit onItemClicked then selects exactly once,
    // also when the node was already current and no signal would come.
    rebuilding_ = true;
    view_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
    rebuilding_ = false;
    onItemClicked(idx);
    return true;
}

void DeviceTree::SelectBoxInTree(int dispOdr)
{
    const SystemModel& m = f_.model();
    const uint8_t idx = m.seldUnit < 16 ? m.IdxOfUid[m.seldUnit] : kNoUnit;
    QStandardItem* u = items_->item(idx);
    // A selected slot of 255 means that no slot is chosen; the limit of 11 filters it out before
    // the row lookup.
    if (!u || m.seldSlot >= 11)
        return;
    QStandardItem* s = u->child(m.seldSlot);
    if (!s || dispOdr < 0 || dispOdr >= s->rowCount())
        return;
    const QModelIndex bi = items_->indexFromItem(s->child(dispOdr));
    view_->expand(bi.parent());
    // rebuilding_ is not set here, so the currentChanged handler passes the box on to the
    // console's selection. If the box is already current, nothing is signalled.
    view_->selectionModel()->setCurrentIndex(bi, QItemSelectionModel::ClearAndSelect);
}

bool DeviceTree::anyUnitExpanded() const
{
    for (int i = 0; i < items_->rowCount(); ++i)
        if (view_->isExpanded(items_->index(i, 0)))
            return true;
    return false;
}

QMenu* DeviceTree::prepareMenuAt(QPoint pos)
{
    cntxtId_ = -1;
    if (f_.fileLoading && f_.fileLoading())
        return nullptr;
    const QModelIndex idx = view_->indexAt(pos);
    const std::optional<TreeNodeRef> ref = refOf(idx);
    const SystemModel& m = f_.model();
    if (!ref) {
        // Below the last node: adding a unit, unless the operator is looking into a unit.
        if (anyUnitExpanded())
            return nullptr;
    } else {
        // The selection comes before the checks that may refuse a menu, so a right click selects
        // its node on-line and on a fixed slot as well. It must also precede building the menu:
        // rebuildBoxIdMenu reads the selected unit, and the callbacks are not told which node was
        // clicked.
        selectNode(*ref);
        if (ref->kind == NodeKind::Slot) {
            const VxbUnit* u = m.vxbs.unitAt(ref->listIdx);
            if (u && isFixedSlot(*u, ref->slot))
                return nullptr;
        }
    }
    if (!f_.offLine())
        return nullptr;

    const NodeKind kind = ref ? ref->kind : NodeKind::Unit;
    if (kind == NodeKind::Unit) {
        // A click below the nodes counts as no unit selected, even if the model still has a
        // selection. This hides copy and change ID there.
        const bool selected = m.seldUnit < 16 && m.IdxOfUid[m.seldUnit] != kNoUnit && ref.has_value();
        // A click below the nodes is a unit menu too: the same rules hold (no MRX-72 beside other units,
        // no adding to a full or an MRX system).
        const UnitMenuItems items = unitMenuItems(m, selected, true);
        for (int c = 0; c <= 4; ++c)
            actionWithCode(unitMenu_, c)->setVisible(items.shown[size_t(c)]);
        // A submenu is shown or hidden through its menuAction; shown[5] stands for it, while
        // shown[0] to shown[4] match codes 0 to 4.
        unitIdMenu_->menuAction()->setVisible(items.shown[5]);
        rebuildUnitIdMenu();
        cntxtId_ = 0;
        updateEnabled();
        return unitMenu_;
    }

    // ref holds a value here: a click without a node was treated as the unit kind and has already
    // returned.
    const uint32_t code = nodeMenuCode(m, true, *ref);
    if (code == kNoMenuCode || (code & MenuBits::NoMenu))
        return nullptr;
    const std::array<bool, 5> adds = boxAddItemsShown(code);
    if (kind == NodeKind::Slot) {
        for (int k = 0; k < 5; ++k)
            actionWithCode(modMenu_, 10 + k)->setVisible(adds[size_t(k)]);
        // Units of type "VXB-16" are not offered the rear module items 25 to 29.
        const bool vxb16 = (code & MenuBits::Vxb16) != 0;
        for (int c = kFirstRearItem; c <= kLastRearItem; ++c)
            actionWithCode(modMenu_, c)->setVisible(!vxb16);
        cntxtId_ = 1;
        updateEnabled();
        return modMenu_;
    }
    for (int k = 0; k < 5; ++k)
        actionWithCode(boxMenu_, 40 + k)->setVisible(adds[size_t(k)]);
    rebuildBoxIdMenu();
    cntxtId_ = 2;
    updateEnabled();
    return boxMenu_;
}

void DeviceTree::rebuildUnitIdMenu()
{
    unitIdMenu_->clear();
    const std::array<bool, 16> free = unusedUnitIds(f_.model());
    for (int id = 0; id < 16; ++id) {
        if (!free[size_t(id)])
            continue;
        // Operators see unit numbers one above the stored id: free id 4 is listed as "5", and
        // chgUnitId receives that text, not the id.
        const QString text = QString::number(id + 1);
        QAction* a = unitIdMenu_->addAction(text);
        a->setData(kChangeIdCode);
        a->setEnabled(bool(f_.chgUnitId));
        connect(a, &QAction::triggered, this, [this, text] {
            if (f_.chgUnitId)
                f_.chgUnitId(text);
            // Rebuilding the tree leaves the menus alone, so the action running this handler is
            // not deleted by it. The same holds in rebuildBoxIdMenu.
            UpdateTreeView();
        });
    }
}

void DeviceTree::rebuildBoxIdMenu()
{
    boxIdMenu_->clear();
    const SystemModel& m = f_.model();
    const VxbUnit* u = m.unitById(m.seldUnit);
    if (!u)
        return;
    const std::array<bool, 16> free = unusedBoxIds(*u);
    for (int id = 0; id < 16; ++id) {
        if (!free[size_t(id)])
            continue;
        // Box ids are listed as stored, as one hexadecimal digit: id 11 reads "B". chgBoxId gets
        // the number 11, unlike the text passed for units.
        QAction* a = boxIdMenu_->addAction(QString::number(id, 16).toUpper());
        a->setData(kChangeIdCode);
        a->setEnabled(bool(f_.chgBoxId));
        connect(a, &QAction::triggered, this, [this, id] {
            if (f_.chgBoxId)
                f_.chgBoxId(uint8_t(id));
            UpdateTreeView();
        });
    }
}

// addDelNode is a plain field that can be attached later without notice, so this runs again after
// each rebuild and before each menu is returned. Submenus are left out because their entries
// depend on chgUnitId and chgBoxId.
void DeviceTree::updateEnabled()
{
    const bool editing = bool(f_.addDelNode);
    for (QMenu* menu : {unitMenu_, modMenu_, boxMenu_})
        for (QAction* a : menu->actions())
            if (!a->menu())
                a->setEnabled(editing);
}

void DeviceTree::runOperation(int code)
{
    // Checked again at the moment of choice, since the mode may have changed after the menu was
    // prepared.
    if (!f_.addDelNode || !f_.offLine())
        return;
    f_.addDelNode(code);
    // The tree is rebuilt whatever addDelNode returns, so it shows the model as the operation left
    // it.
    UpdateTreeView();
}

void DeviceTree::contextMenuEvent(QContextMenuEvent* e)
{
    // indexAt expects viewport coordinates, while the event position is relative to this widget;
    // exec needs the global position.
    const QPoint vp = view_->viewport()->mapFrom(this, e->pos());
    if (QMenu* menu = prepareMenuAt(vp))
        menu->exec(e->globalPos());
    view_->setFocus();
}

} // namespace cvm::ui
