#pragma once
// The core's window hooks, answered by the main window: the status reader's refreshes. Built before the Console (which
// keeps pointers to them) and pointed at the main window once it exists; until then every hook does nothing.

#include "monitor/status_hooks.h"

namespace cvm::ui {

class MainWindow;

class WindowHooks final : public StatusHooks {
public:
    void attach(MainWindow* w) { w_ = w; }

    // --- StatusHooks
    void refreshDeviceTree() override;
    void refreshModuleAndBoxPages() override;
    void moduleParamsRead(int listIdx, int slot, ReadOccasion occasion, const SlotStatus& status) override;
    void stopPollingTimer() override;
    void closeMainWindow() override;
    void enableUpdateMenus() override;

private:
    MainWindow* w_ = nullptr;
};

} // namespace cvm::ui
