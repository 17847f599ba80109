/*
 * Passes the status reader's requests on to the main window, dropping them while none is attached.
 */
#include "ui/window_hooks.h"

#include "app/console.h"
#include "config_file/config_files.h"
#include "link/port_manager.h"
#include "ui/device_tree.h"
#include "ui/editor/parameter_editor.h"
#include "ui/main_window.h"

namespace cvm::ui {

void WindowHooks::refreshDeviceTree()
{
    if (w_)
        w_->refreshDeviceTree();
}

void WindowHooks::refreshModuleAndBoxPages()
{
    if (w_)
        w_->refreshSelectionView();
}

// The arguments are not used: whichever slot was read, the same selection refresh runs as for the
// module and box pages.
void WindowHooks::moduleParamsRead(int, int, ReadOccasion, const SlotStatus&)
{
    if (w_)
        w_->refreshSelectionView();
}

void WindowHooks::stopPollingTimer()
{
    if (w_)
        w_->stopPollingTimer();
}

void WindowHooks::closeMainWindow()
{
    if (w_)
        w_->close();
}

void WindowHooks::enableUpdateMenus()
{
    if (w_)
        w_->enableUpdateMenus();
}

} // namespace cvm::ui
