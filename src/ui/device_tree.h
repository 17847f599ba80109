#pragma once
// The device tree ("Devices"): units, their slots and the boxes on their communication interfaces.
// Selecting a node selects it for the whole console; OFF-LINE its context menus are the front end of the
// off-line editor and offer exactly the operations the clicked node allows (device_tree_logic.h).

#include "ui/device_tree_logic.h"

#include <QWidget>
#include <functional>
#include <optional>

class QMenu;
class QAction;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace cvm {
class Console;
class SystemModel;
class MessageTables;
} // namespace cvm

namespace cvm::ui {

// The device tree's way into the console: reads of the model and mode, the selection, and the off-line
// operations (absent until an off-line editor is attached; their menu items are then disabled).
class DeviceTreeActions {
public:
    explicit DeviceTreeActions(Console& console) : c_(console) {}

    const SystemModel& model() const;
    const MessageTables& texts() const;
    bool offLine() const;
    // Clicks while a configuration file loads leave everything as it is.
    std::function<bool()> fileLoading;

    // The node becomes the console's selection (unit ID, slot, box index).
    void select(const TreeNodeRef& node);
    void clearSelection();

    // Off-line operations: the menu code of the chosen item, the new unit number text, the new box id.
    std::function<int(int code)> addDelNode;
    std::function<int(const QString& newIdText)> chgUnitId;
    std::function<int(uint8_t newId)> chgBoxId;
    // Runs after every selection (the parameter editor follows it).
    std::function<void()> selectionChanged;

private:
    Console& c_;
};

class DeviceTree : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 150;
    static constexpr int kClientHeight = 621;

    DeviceTree(DeviceTreeActions& facade, QWidget* parent = nullptr);

    // Rebuilds every node from the model and selects the console's selection again.
    void UpdateTreeView();
    // Puts the table texts on the menus.
    void InitText4MyControl();

    // The menu a right click at `pos` (viewport coordinates) attaches, after selecting the node there;
    // nullptr when it offers none.
    QMenu* prepareMenuAt(QPoint pos);
    // Selects a node as a click does; false when no such node exists.
    bool selectNode(const TreeNodeRef& node);
    // Selects the box at display position `dispOdr` among the boxes of the selected COMM. module.
    void SelectBoxInTree(int dispOdr);

    QTreeView* view() const { return view_; }
    QStandardItem* itemFor(const TreeNodeRef& node) const;
    QMenu* unitMenu() const { return unitMenu_; }
    QMenu* moduleMenu() const { return modMenu_; }
    QMenu* boxMenu() const { return boxMenu_; }
    QMenu* unitIdMenu() const { return unitIdMenu_; }
    QMenu* boxIdMenu() const { return boxIdMenu_; }
    // The item with this operation code in a menu; nullptr when the menu has none.
    static QAction* actionWithCode(QMenu* menu, int code);
    // The attached menu kind: 0 unit, 1 module, 2 box, -1 none.
    int cntxtId() const { return cntxtId_; }

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    QAction* addItem(QMenu* menu, int code, const QString& text);
    void onItemClicked(const QModelIndex& index);
    void runOperation(int code);
    void rebuildUnitIdMenu();
    void rebuildBoxIdMenu();
    void updateEnabled();
    std::optional<TreeNodeRef> refOf(const QModelIndex& index) const;
    bool anyUnitExpanded() const;

    DeviceTreeActions& f_;
    QTreeView* view_;
    QStandardItemModel* items_;
    QMenu* unitMenu_;
    QMenu* modMenu_;
    QMenu* boxMenu_;
    QMenu* unitIdMenu_;
    QMenu* boxIdMenu_;
    int cntxtId_ = -1;
    bool rebuilding_ = false;
};

} // namespace cvm::ui
