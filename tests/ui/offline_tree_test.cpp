// OFF-LINE editing through the device tree's context menus: add units, set modules, add boxes,
// renumber and remove, exactly as the operator does it with the mouse.

#include "app/console.h"
#include "model/const_data.h"
#include "ui/device_tree.h"
#include "ui_test_env.h"

#include <QMenu>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace cvm;
using namespace cvm::ui;

namespace {

class OfflineTreeTest : public ::testing::Test, public test::UiFixture {
protected:
    void SetUp() override
    {
        auto o = options();
        o.addDialogRunner = [this](const AddDialogSpec& spec) -> std::optional<AddDialogChoice> {
            specs.push_back(spec);
            if (!acceptAdd)
                return std::nullopt;
            AddDialogChoice c;
            c.id = spec.ids.value(spec.selected);
            c.name = spec.name;
            c.monitorChannels = 4;
            return c;
        };
        w = makeWindow(o);
        w->tickOnce(); // OFF-LINE (the stored mode of a first run)
        ASSERT_EQ(w->console().state().mode, 0);
        tree = w->deviceTree();
    }

    QPoint below() const { return QPoint(5, tree->view()->viewport()->height() - 3); }
    QPoint at(const TreeNodeRef& n) const
    {
        QStandardItem* it = tree->itemFor(n);
        EXPECT_NE(it, nullptr);
        if (!it)
            return {};
        const QModelIndex idx = it->index();
        tree->view()->expand(idx.parent());
        tree->view()->scrollTo(idx);
        return tree->view()->visualRect(idx).center();
    }
    // Right click at `p` and choose the item with `code`; false when the menu does not offer it.
    bool choose(QPoint p, int code)
    {
        QMenu* menu = tree->prepareMenuAt(p);
        if (!menu)
            return false;
        QAction* a = DeviceTree::actionWithCode(menu, code);
        if (!a || !a->isVisible() || !a->isEnabled())
            return false;
        a->trigger();
        return true;
    }
    static QStringList visibleItems(QMenu* m)
    {
        QStringList out;
        for (QAction* a : m->actions())
            if (a->isVisible() && !a->isSeparator())
                out << (a->menu() ? a->menu()->title() : a->text());
        return out;
    }
    const SystemModel& model() { return w->console().model(); }

    std::unique_ptr<MainWindow> w;
    DeviceTree* tree = nullptr;
    std::vector<AddDialogSpec> specs;
    bool acceptAdd = true;
};

TEST_F(OfflineTreeTest, AnEmptySystemOffersTheThreeAddItemsOnly)
{
    QMenu* m = tree->prepareMenuAt(below());
    ASSERT_EQ(m, tree->unitMenu());
    EXPECT_EQ(visibleItems(m),
              (QStringList{QStringLiteral("Add VXB-16M"), QStringLiteral("Add VXB-64"), QStringLiteral("Add MRX-72")}));
}

// Below the nodes of a system with units the unit menu's rules hold: no MRX-72 beside VXB units, and no
// add item at all once 16 units are there.
TEST_F(OfflineTreeTest, BelowTheNodesTheUnitMenuRulesHold)
{
    ASSERT_TRUE(choose(below(), 1));
    tree->view()->collapseAll();
    EXPECT_EQ(visibleItems(tree->prepareMenuAt(below())),
              (QStringList{QStringLiteral("Add VXB-16M"), QStringLiteral("Add VXB-64")}));
    SystemModel& live = w->console().model();
    for (uint8_t id = 1; id < 16; ++id)
        live.vxbs.Insert(QStringLiteral("VXB-16"), id)->SetNos(6);
    live.RebuildIdxOfUid();
    QMenu* full = tree->prepareMenuAt(below());
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(visibleItems(full).join(' ').contains(QStringLiteral("Add")));
}

TEST_F(OfflineTreeTest, BuildAndChangeASystem)
{
    // Add a VXB-64: the dialog offers 1..16 with 1 selected.
    ASSERT_TRUE(choose(below(), 1));
    ASSERT_EQ(specs.size(), 1u);
    EXPECT_EQ(specs[0].ids.size(), 16);
    EXPECT_EQ(specs[0].selected, 0);
    ASSERT_EQ(model().vxbs.uNum(), 1);
    EXPECT_EQ(model().vxbs.units[0].type, QStringLiteral("VXB-64"));
    EXPECT_TRUE(w->configChanged());
    ASSERT_EQ(tree->view()->model()->rowCount(), 1);
    EXPECT_EQ(tree->view()->model()->index(0, 0).data().toString(), QStringLiteral("ID1: VXB-64"));

    // A COMM. module in slot A, then a commentary box on it.
    ASSERT_TRUE(choose(at({NodeKind::Slot, 0, 0, 255}), 24));
    EXPECT_EQ(model().vxbs.units[0].modType(0), ModType::CommIf);
    ASSERT_TRUE(choose(at({NodeKind::Slot, 0, 0, 255}), 10));
    ASSERT_EQ(model().vxbs.units[0].bNum(), 1);
    const uint8_t boxId = model().vxbs.units[0].boxes[0].id;
    QStandardItem* slotA = tree->itemFor({NodeKind::Slot, 0, 0, 255});
    ASSERT_NE(slotA, nullptr);
    ASSERT_EQ(slotA->rowCount(), 1);
    EXPECT_EQ(slotA->child(0)->text(), QStringLiteral("Box%1: Commentary").arg(QString::number(boxId, 16).toUpper()));

    // Renumber the box through its "Change ID" menu: the first unused id is offered first.
    QMenu* boxMenu = tree->prepareMenuAt(at({NodeKind::Box, 0, 0, 0}));
    ASSERT_EQ(boxMenu, tree->boxMenu());
    ASSERT_FALSE(tree->boxIdMenu()->actions().isEmpty());
    QAction* newId = tree->boxIdMenu()->actions().front();
    const uint8_t expectedId = uint8_t(newId->text().toInt(nullptr, 16));
    EXPECT_NE(expectedId, boxId);
    newId->trigger();
    EXPECT_EQ(model().vxbs.units[0].boxes[0].id, expectedId);

    // Renumber the unit to 5 through the unit menu.
    tree->prepareMenuAt(at({NodeKind::Unit, 0, 255, 255}));
    QAction* five = nullptr;
    for (QAction* a : tree->unitIdMenu()->actions())
        if (a->text() == QStringLiteral("5"))
            five = a;
    ASSERT_NE(five, nullptr);
    five->trigger();
    ASSERT_EQ(model().vxbs.uNum(), 1);
    EXPECT_EQ(model().vxbs.units[0].id, 4);
    EXPECT_EQ(model().vxbs.units[0].bNum(), 1); // the boxes went with it

    // Remove the box, then the unit.
    ASSERT_TRUE(choose(at({NodeKind::Box, 0, 0, 0}), 45));
    EXPECT_EQ(model().vxbs.units[0].bNum(), 0);
    ASSERT_TRUE(choose(at({NodeKind::Unit, 0, 255, 255}), 4));
    EXPECT_EQ(model().vxbs.uNum(), 0);
    EXPECT_EQ(tree->view()->model()->rowCount(), 0);
}

TEST_F(OfflineTreeTest, MenusFollowTheClickedNode)
{
    ASSERT_TRUE(choose(below(), 0)); // a VXB-16
    // Its slot menu has no 8-channel rear modules; its main slot F offers nothing.
    QMenu* m = tree->prepareMenuAt(at({NodeKind::Slot, 0, 0, 255}));
    ASSERT_EQ(m, tree->moduleMenu());
    EXPECT_FALSE(DeviceTree::actionWithCode(m, 25)->isVisible());
    EXPECT_TRUE(DeviceTree::actionWithCode(m, 15)->isVisible());
    EXPECT_FALSE(DeviceTree::actionWithCode(m, 10)->isVisible()); // no COMM. module: no boxes
    EXPECT_EQ(tree->prepareMenuAt(at({NodeKind::Slot, 0, 5, 255})), nullptr);
    // A cancelled add dialog changes nothing.
    acceptAdd = false;
    choose(at({NodeKind::Unit, 0, 255, 255}), 3);
    EXPECT_EQ(model().vxbs.uNum(), 1);
}

TEST_F(OfflineTreeTest, OnLineAClickSelectsButOpensNoMenu)
{
    ASSERT_TRUE(choose(below(), 1));
    w->console().state().mode = 2; // CONTROL, as the tree sees it
    EXPECT_EQ(tree->prepareMenuAt(at({NodeKind::Slot, 0, 2, 255})), nullptr);
    EXPECT_EQ(model().seldUnit, model().vxbs.units[0].id);
    EXPECT_EQ(model().seldSlot, 2);
}

} // namespace
