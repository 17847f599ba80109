// The main window's part in the routing list window and the group monitor: creating them once,
// opening them from the Window menu, keeping their positions and the edit-mode question of a mode change.

#include "app/console.h"
#include "monitor/polling_busy.h"
#include "monitor/polling_cycle.h"
#include "ui/editor/parameter_editor.h"
#include "ui/main_window.h"
#include "ui/routing/group_monitor.h"
#include "ui/routing/routing_window.h"
#include "ui/settings_store.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

namespace cvm::ui {

namespace {

std::vector<QRect> allScreens()
{
    std::vector<QRect> out;
    for (const QScreen* s : QGuiApplication::screens())
        out.push_back(s->geometry());
    return out;
}

} // namespace

void MainWindow::buildRoutingWindows()
{
    routing_ = new RoutingWindow(*console_, this);
    routing_->hide();
    groupMonitor_ = new GroupMonitorWindow(*console_, this);
    groupMonitor_->hide();
    connect(routing_, &RoutingWindow::geometryChangedByUser, this,
            [this](const QRect& r) { settings_.routingWindowRect = r; });
    // The parameter editor stays out of the way while routings are edited.
    connect(routing_, &RoutingWindow::editModeChanged, this, [this](bool editing) {
        if (editor_)
            editor_->setEnabled(!editing);
    });
    connect(groupMonitor_, &GroupMonitorWindow::moved, this, [this](const QPoint& p) { settings_.groupWindowPos = p; });
    if (QAction* a = menuAction(QStringLiteral("showRoutingList"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this] { openRoutingWindow(); });
    }
    if (QAction* a = menuAction(QStringLiteral("showGroupMonitor"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this] { openGroupMonitor(); });
    }
}

bool MainWindow::routingWindowsMayOpen() const
{
    Console& c = *console_;
    // Nothing opens while an editing action holds the token or a polling step runs.
    if (c.polling().busyGate().held() || c.state().stepRunning)
        return false;
    if (c.state().mode == 0)
        return c.model().vxbs.uNum() > 0;
    return c.steady();
}

bool MainWindow::openRoutingWindow()
{
    if (!routingWindowsMayOpen()) {
        // Only the stored place is given back.
        routing_->setGeometry(settings_.routingWindowRect);
        return false;
    }
    if (!routing_->isVisible()) {
        const QRect r = settings_.routingWindowRect;
        routing_->resize(r.size().isValid() && !r.size().isEmpty() ? r.size() : QSize(973, 700));
        routing_->move(SettingsStore::keepOnScreens(r.topLeft(), allScreens(), QPoint(45, 26)));
    }
    routing_->openWindow();
    return true;
}

bool MainWindow::openGroupMonitor()
{
    if (!routingWindowsMayOpen())
        return false;
    if (!groupMonitor_->isVisible())
        groupMonitor_->move(settings_.groupWindowPos);
    groupMonitor_->openWindow();
    return true;
}

bool MainWindow::routingListLeaveEditMode()
{
    return !routing_ || routing_->leaveEditModeForModeChange();
}

bool MainWindow::routingListEditMode() const
{
    return routing_ && routing_->editMode();
}

} // namespace cvm::ui
