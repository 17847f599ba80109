#pragma once
// The status reader still speaks to the desktop windows through its hook interface; this wrapper
// publishes on the change feed what each hook call means, then passes the call on, so that a window
// written against the feed stays current without the old hooks. User-interface thread only.

#include "base/change_feed.h"
#include "monitor/status_hooks.h"

namespace cvm {

class SystemModel;

class FeedStatusHooks final : public StatusHooks {
public:
    FeedStatusHooks(StatusHooks& inner, ChangeFeed& feed, const SystemModel& model)
        : inner_(inner), feed_(feed), model_(model)
    {
    }

    void unitListRebuilt(int unitCount, bool hasMrx72, bool hadSelection) override;
    void clearSerialFormatChoices() override;
    void addSerialFormatChoices(int listIdx, const QStringList& choices) override;
    void samplingRateChanged(uint8_t fs, uint8_t numOfMadiCh) override;
    void moduleParamsRead(int listIdx, int slot, ReadOccasion occasion, const SlotStatus& status) override;
    void modulePageRebuilt(int listIdx, int slot) override { inner_.modulePageRebuilt(listIdx, slot); }
    void boxParamsRead(int listIdx, int boxIdx, ReadOccasion occasion) override;
    void boxPageRebuilt(int listIdx, int boxIdx) override { inner_.boxPageRebuilt(listIdx, boxIdx); }
    void unitChildWindowsRefresh(int listIdx) override { inner_.unitChildWindowsRefresh(listIdx); }
    void enableCopyUnitPicture() override { inner_.enableCopyUnitPicture(); }
    bool firmwareUpdateWindowOpen() const override { return inner_.firmwareUpdateWindowOpen(); }
    void closeFirmwareUpdateWindow() override { inner_.closeFirmwareUpdateWindow(); }
    void enableUpdateMenus() override;
    void stopPollingTimer() override { inner_.stopPollingTimer(); }
    void closeMainWindow() override;
    void refreshRoutingList() override;
    void refreshChannelList() override { inner_.refreshChannelList(); }
    void refreshDeviceTree() override;
    void refreshClockMasterChoice() override { inner_.refreshClockMasterChoice(); }
    void refreshOpticalUnitNames() override { inner_.refreshOpticalUnitNames(); }
    void refreshTopologyUnitNames() override { inner_.refreshTopologyUnitNames(); }
    void refreshUnitPictures() override { inner_.refreshUnitPictures(); }
    void refreshModuleAndBoxPages() override { inner_.refreshModuleAndBoxPages(); }
    void refreshHaControlWindow() override { inner_.refreshHaControlWindow(); }

private:
    StatusHooks& inner_;
    ChangeFeed& feed_;
    const SystemModel& model_;
};

} // namespace cvm
