#include "ui/window_hooks.h"

#include "app/console.h"
#include "config_file/config_files.h"
#include "link/port_manager.h"
#include "ui/device_tree.h"
#include "ui/editor/parameter_editor.h"
#include "ui/level_meter.h"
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

void WindowHooks::setLvlMeterImages(const LvlMeterImages& images)
{
    if (w_ && w_->levelMeter())
        w_->levelMeter()->setImages(images);
}

void WindowHooks::setLvlMeterCaption(const QString& caption)
{
    if (w_ && w_->levelMeter())
        w_->levelMeter()->setCaption(caption);
}

void WindowHooks::setLvlMeterVisible(bool show)
{
    if (w_ && w_->levelMeter())
        w_->levelMeter()->setVisible(show);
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

EditorUpperTab WindowHooks::editorUpperTab() const
{
    return w_ && w_->editor() ? w_->editor()->upperTab() : EditorUpperTab::None;
}

EditorLowerTab WindowHooks::editorLowerTab() const
{
    // The box levels are read while a box is selected, the module levels otherwise.
    if (w_ && w_->console().model().seldBoxIdx != 255)
        return EditorLowerTab::Box;
    return EditorLowerTab::Module;
}

bool WindowHooks::routingListLeaveEditMode()
{
    return !w_ || w_->routingListLeaveEditMode();
}

} // namespace cvm::ui
