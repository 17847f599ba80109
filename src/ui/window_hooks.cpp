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

bool WindowHooks::routingNamesChanged() const
{
    return w_ && w_->console().model().RtNoNameChanged();
}

bool WindowHooks::fileLoaded() const
{
    return w_ && !w_->console().configFiles().filename.isEmpty();
}

QString WindowHooks::loadedFileName() const
{
    return w_ ? w_->console().configFiles().filename : QString();
}

bool WindowHooks::saveConfiguration()
{
    return w_ && w_->saveFile() == 1;
}

bool WindowHooks::unitsPresent() const
{
    return w_ && w_->console().model().vxbs.uNum() > 0;
}

void WindowHooks::clearUnitSelection()
{
    if (!w_)
        return;
    SystemModel& m = w_->console().model();
    m.seldUnit = m.seldSlot = m.seldBoxIdx = 255;
    w_->refreshSelectionView();
}

void WindowHooks::prepareEmptyOffLineSystem()
{
    if (!w_ || w_->console().model().vxbs.uNum() != 0)
        return;
    // Every number is free in a system without units, and the twelve groups exist (empty).
    SystemModel& m = w_->console().model();
    m.ClearAvailableLrn();
    m.ClearAvailableGpiNo();
    m.CreateGrpList();
}

void WindowHooks::refreshTreeAndEditorPage()
{
    if (w_) {
        w_->refreshDeviceTree();
        w_->refreshSelectionView();
    }
}

void WindowHooks::setClosePortEntryEnabled(bool on)
{
    if (w_)
        w_->setClosePortEntryEnabled(on);
}

void WindowHooks::applyModeEnabling(uint8_t mode)
{
    if (w_)
        w_->applyModeEnabling(mode);
}

void WindowHooks::updatePreferenceMenu(uint8_t mode)
{
    if (w_)
        w_->updatePrefMenuEnabled(mode);
}

bool WindowHooks::portOpen() const
{
    return w_ && w_->console().ports().COM_ConnectSts();
}

bool WindowHooks::routingListLeaveEditMode()
{
    return !w_ || w_->routingListLeaveEditMode();
}

} // namespace cvm::ui
