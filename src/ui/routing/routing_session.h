#pragma once
// The routing list window's operations, without widgets: monitor and edit mode with the snapshot, the
// order, drops of slot panel rows on the grid, Remove, cell edits, Apply and copying channel names to the
// routing-number names. Questions go through the console's UiPort; every editing action holds the
// console's busy token while it runs. The window draws `grid()` after each operation; tests call these
// directly.

#include "base/ui_port.h"
#include "ui/routing/routing_grid.h"

#include <QList>
#include <QString>
#include <functional>

namespace cvm {
class Console;
}

namespace cvm::ui {

class RoutingListSession {
public:
    explicit RoutingListSession(Console& console);

    RoutingGrid& grid() { return grid_; }
    bool editMode() const { return edit_; }
    RtOrder order() const { return order_; }
    // The copy option: a connected output takes its source's name.
    bool copyNames = false;
    // Editing is possible in CONTROL and OFF-LINE mode.
    bool editAllowed() const;

    // Rebuilds the grid from the model (after a change on the feed).
    void refresh();

    // Enters edit mode: re-reads every number, takes the snapshot, asks about group members without a
    // number. False when it stays in monitor mode.
    bool enterEditMode();
    // Leaves edit mode; with unapplied edits and `ask` the routing list warning `warning` asks first
    // (false: the operator kept edit mode). `reread`: read the numbers again (the edits are dropped).
    bool leaveEditMode(int warning, bool ask = true, bool reread = true);
    // Switches the order; refused (warning 1) while edits are pending.
    bool toggleOrder();

    // Drops slot panel rows (drag codes, one panel) on grid row `row`. The rows changed are marked.
    void drop(const QList<int>& codes, int row);
    // Remove on a cell: the routing-number name, the pending group, or the channel's connection.
    bool canRemove(int row, int col) const;
    void remove(int row, int col);
    // An edited cell: a name or a group. False when the text was refused (the cell shows the old one).
    bool editCell(int row, int col, const QString& text);
    // Apply: the whole-system apply. Its result: 1, -17 (only the panels are refreshed), other failures
    // close the window (`onFailure`).
    int32_t apply();
    // Yes replaces every routing-number name, No merges, Cancel does nothing.
    void copyNamesToNumbers();

    // The window is closed after a failed apply.
    std::function<void()> onFailure;
    // The parameter editor and the HA control window are disabled while in edit mode.
    std::function<void(bool editing)> onEditModeChanged;

    QString warning(int index) const;

private:
    DialogResult ask(const QString& text, DialogButtons buttons);
    int dropOne(const DragCode& code, int number, QString& message, int32_t& data);
    bool connectUnnumberedInput(const ChAddr& in, int number);
    void rebuildLists();
    void setEditing(bool on);

    Console& c_;
    RoutingGrid grid_;
    bool edit_ = false;
    RtOrder order_ = RtOrder::ByNumber;
};

} // namespace cvm::ui
