// The main window's own reactions to the change feed: the device tree follows the unit list, the
// selection the core sets and every whole read; menus, status bar and pages follow the operating mode;
// the update menus follow the firmware state; the window closes when the console cannot work with the
// system.

#include "app/console.h"
#include "monitor/polling_cycle.h"
#include "ui/device_tree.h"
#include "ui/main_window.h"

namespace cvm::ui {

OfflineEditor& MainWindow::offlineEditor()
{
    return console_->offline();
}

void MainWindow::onFeed(const Change& change)
{
    switch (change.what) {
    case ChangeKind::Units:
        refreshDeviceTree();
        break;
    case ChangeKind::Mode: {
        const uint8_t mode = console_->state().mode;
        // The port may be released OFF-LINE once the console has been on-line.
        setClosePortEntryEnabled(mode == 0 && console_->polling().modeSwitch().hadBeenOnline());
        applyModeEnabling(mode);
        break;
    }
    case ChangeKind::Selection:
        refreshDeviceTree();
        if (change.number >= 0 && tree_)
            tree_->SelectBoxInTree(change.number);
        break;
    case ChangeKind::WholeSystem:
        refreshDeviceTree();
        break;
    case ChangeKind::ModuleParams:
        updateEditorMenus();
        break;
    case ChangeKind::Firmware:
        enableUpdateMenus();
        break;
    case ChangeKind::File:
        // A save or backup taken inside an operation (a change of the whole system) shows in the menus.
        updateRecentFileMenuVisible();
        updateBackupMenu();
        break;
    case ChangeKind::BootLoader:
        openFirmwareRecovery();
        break;
    case ChangeKind::CannotContinue:
        stopPollingTimer();
        close();
        break;
    default:
        break;
    }
}

} // namespace cvm::ui
