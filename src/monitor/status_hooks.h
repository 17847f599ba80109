#pragma once
// What the status reader asks of the windows while it reads the system: every refresh is a hook with a
// no-op default, so the core runs headless and the desktop console overrides what it shows. All hooks
// run on the user-interface thread, inside the reader's operation.

#include "monitor/status_reader_types.h"

#include <QStringList>
#include <cstdint>

namespace cvm {

struct SlotStatus;

class StatusHooks {
public:
    virtual ~StatusHooks() = default;

    // --- unit list (system status options 1 and 4)
    // The unit list was rebuilt and the selection reset; `hadSelection`: a unit had been selected, so the
    // monitor label is cleared and the unit pictures redrawn. The parameter editor learns the unit count
    // and whether the system carries an MRX-72.
    virtual void unitListRebuilt(int /*unitCount*/, bool /*hasMrx72*/, bool /*hadSelection*/) {}

    // --- parameter editor
    virtual void clearSerialFormatChoices() {}
    virtual void addSerialFormatChoices(int /*listIdx*/, const QStringList& /*choices*/) {}
    // The sampling rate was read: the editor's rate-dependent items follow.
    virtual void samplingRateChanged(uint8_t /*fs*/, uint8_t /*numOfMadiCh*/) {}
    // One module's slot status was copied into the model; the editor shows it when the module is its page.
    virtual void moduleParamsRead(int /*listIdx*/, int /*slot*/, ReadOccasion /*occasion*/,
                                  const SlotStatus& /*status*/)
    {
    }
    // Occasion Selected: channel names, visible controls and scroll position of the module's page.
    virtual void modulePageRebuilt(int /*listIdx*/, int /*slot*/) {}
    virtual void boxParamsRead(int /*listIdx*/, int /*boxIdx*/, ReadOccasion /*occasion*/) {}
    virtual void boxPageRebuilt(int /*listIdx*/, int /*boxIdx*/) {}
    // Before the channel parameters of a unit are read in a pass over all of them.
    virtual void unitChildWindowsRefresh(int /*listIdx*/) {}

    // --- main window
    virtual void enableCopyUnitPicture() {}
    virtual bool firmwareUpdateWindowOpen() const { return false; }
    virtual void closeFirmwareUpdateWindow() {}
    virtual void enableUpdateMenus() {}
    // The console cannot work with this system: the polling timer stops and the main window closes.
    virtual void stopPollingTimer() {}
    virtual void closeMainWindow() {}

    // --- windows refreshed at the end of a full read
    virtual void refreshRoutingList() {}
    virtual void refreshChannelList() {}
    virtual void refreshDeviceTree() {}
    virtual void refreshClockMasterChoice() {}
    virtual void refreshOpticalUnitNames() {}
    virtual void refreshTopologyUnitNames() {}
    virtual void refreshUnitPictures() {}
    virtual void refreshModuleAndBoxPages() {}
    virtual void refreshHaControlWindow() {}
};

} // namespace cvm
