#pragma once
// The core's window hooks, answered by the main window: the status reader's refreshes and the mode
// change's enabling. Built before the Console (which keeps pointers to them) and
// pointed at the main window once it exists; until then every hook does nothing.

#include "monitor/mode_hooks.h"
#include "monitor/status_hooks.h"

namespace cvm::ui {

class MainWindow;

class WindowHooks final : public StatusHooks, public ModeHooks {
public:
    void attach(MainWindow* w) { w_ = w; }

    // --- StatusHooks
    void refreshDeviceTree() override;
    void refreshModuleAndBoxPages() override;
    void moduleParamsRead(int listIdx, int slot, ReadOccasion occasion, const SlotStatus& status) override;
    void stopPollingTimer() override;
    void closeMainWindow() override;
    void enableUpdateMenus() override;

    // --- ModeHooks
    bool routingNamesChanged() const override;
    bool fileLoaded() const override;
    QString loadedFileName() const override;
    bool saveConfiguration() override;
    bool unitsPresent() const override;
    void clearUnitSelection() override;
    void prepareEmptyOffLineSystem() override;
    void refreshTreeAndEditorPage() override;
    void setClosePortEntryEnabled(bool on) override;
    void applyModeEnabling(uint8_t mode) override;
    void updatePreferenceMenu(uint8_t mode) override;
    bool portOpen() const override;
    bool routingListLeaveEditMode() override;

private:
    MainWindow* w_ = nullptr;
};

} // namespace cvm::ui
