#pragma once
// The status and meter engines still speak to the desktop windows through their hook interfaces; these
// two wrappers publish on the change feed what each hook call means, then pass the call on, so that a
// window written against the feed stays current without the old hooks. The page queries are answered
// from the windows' Watch when the old hooks do not know them. User-interface thread only.

#include "base/change_feed.h"
#include "monitor/meter_hooks.h"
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

class FeedMeterHooks final : public MeterHooks {
public:
    FeedMeterHooks(MeterHooks& inner, ChangeFeed& feed, const SystemModel& model)
        : inner_(inner), feed_(feed), model_(model)
    {
    }

    EditorUpperTab editorUpperTab() const override;
    EditorLowerTab editorLowerTab() const override;

    void setModuleLevelLeds(int listIdx, int slot, const std::vector<uint8_t>& peak) override;
    void setBoxLevelLed(int listIdx, int boxIdx, int led, uint8_t code) override;
    void setBoxIntercomLeds(int listIdx, int boxIdx, int channel, uint8_t talk, uint8_t monitor) override;
    void setLvlMeterImages(const LvlMeterImages& images) override;
    void setLvlMeterCaption(const QString& caption) override { inner_.setLvlMeterCaption(caption); }
    void setLvlMeterVisible(bool show) override;
    void markLvlMeterChannel(uint8_t unitId, uint8_t slot, uint8_t ch) override
    {
        inner_.markLvlMeterChannel(unitId, slot, ch);
    }
    void setOpticLabel(int index, const QString& text) override { inner_.setOpticLabel(index, text); }
    void setOpticLed(int index, double dBm) override { inner_.setOpticLed(index, dBm); }
    void setOpticUnitCaption(int row, const QString& caption) override { inner_.setOpticUnitCaption(row, caption); }
    void showOpticTempPage() override;
    void showTopology(const std::array<uint8_t, 16>& map, const std::array<uint8_t, 16>& arrows,
                      const std::array<QString, 16>& namesById, bool loop, const NextUnitTable& nextUnit) override;
    void resetTopologyPositions(const std::array<uint8_t, 16>& map, bool loop) override;
    void setTopologyUnitName(int position, const QString& name) override { inner_.setTopologyUnitName(position, name); }
    bool redrawBoxStatusOverlay(int listIdx, int slot) override;
    void redrawBoxPicture(int listIdx, int slot) override { inner_.redrawBoxPicture(listIdx, slot); }

private:
    MeterHooks& inner_;
    ChangeFeed& feed_;
    const SystemModel& model_;
};

} // namespace cvm
