#pragma once
// The routing list window: the slot panels of every unit's modules and boxes on the left, the routing
// grid on the right, monitor and edit mode, the order, drag and drop from the panels onto the grid,
// Remove, cell editing, Apply, copying names to routing-number names and printing. A modeless window
// created once and hidden on close; it subscribes to the change feed and draws RoutingListSession's grid.

#include "base/change_feed.h"
#include "ui/routing/routing_print.h"
#include "ui/routing/routing_session.h"

#include <QPrinter>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QVBoxLayout;

namespace cvm {
class Console;
}

namespace cvm::ui {

class RoutingTable;
class SlotRowList;

class RoutingWindow : public QWidget {
    Q_OBJECT
public:
    RoutingWindow(Console& console, QWidget* parent = nullptr);
    ~RoutingWindow() override;

    RoutingListSession& session() { return session_; }
    QTableWidget* table() const;
    // The slot panel lists, in panel order.
    const std::vector<SlotRowList*>& panelLists() const { return lists_; }

    // Shows the window (the first time: title, panels, grid and the log line).
    void openWindow();
    // Leaves edit mode without asking and hides the window (mode change, file load).
    void forceClose();
    // The question of a mode change: leave edit mode (asking about unapplied edits); false: refused.
    bool leaveEditModeForModeChange();
    bool editMode() const { return session_.editMode(); }

    void toggleEditMode();
    void toggleOrder();
    void applyEdits();
    void copyNamesToNumbers();
    // Renders the list on `printer`; on paper other than A3 portrait / A4 landscape the warning is shown
    // and nothing is printed.
    bool printTo(QPrinter& printer);
    QPrinter& printer() { return printer_; }
    void pageSetup();
    void printPreview();
    void printWithDialog();

    // Rebuilds the panels (`renew`: their rows too) and the grid from the model.
    void refreshAll(bool renew);

Q_SIGNALS:
    void editModeChanged(bool editing);
    void geometryChangedByUser(const QRect& r);

protected:
    void closeEvent(QCloseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildUi();
    void rebuildPanels();
    void refreshPanelRows();
    void fillGrid();
    void updateModeTexts();
    void onFeed(const Change& c);
    void showRemoveMenu(const QPoint& pos);
    void onCellEdited(int row, int col);
    void onPrintChoice(int index);
    QString text7(int i) const;
    RoutingPrintInfo printInfo() const;

    Console& c_;
    RoutingListSession session_;
    ChangeFeed::Subscription sub_;
    QPrinter printer_;
    bool opened_ = false;
    bool filling_ = false;

    QPushButton* modeButton_ = nullptr;
    QLabel* modeLabel_ = nullptr;
    QPushButton* orderButton_ = nullptr;
    QLabel* orderLabel_ = nullptr;
    QPushButton* applyButton_ = nullptr;
    QPushButton* copyNamesButton_ = nullptr;
    QCheckBox* copyOption_ = nullptr;
    QComboBox* printChoice_ = nullptr;
    QComboBox* unitJump_ = nullptr;
    QScrollArea* panelArea_ = nullptr;
    QWidget* panelHost_ = nullptr;
    QVBoxLayout* panelLayout_ = nullptr;
    std::vector<SlotRowList*> lists_;
    std::vector<QWidget*> unitLabels_;
    RoutingTable* table_ = nullptr;
};

} // namespace cvm::ui
