#include "app/feed_hooks.h"

#include "model/const_data.h"
#include "model/system_model.h"

namespace cvm {

namespace {

// 20 + the box's ID, or -1 (the whole unit) for an index outside the model.
int boxAddressOf(const SystemModel& model, int listIdx, int boxIdx)
{
    const VxbUnit* u = model.vxbs.unitAt(listIdx);
    if (!u || boxIdx < 0 || size_t(boxIdx) >= u->boxes.size())
        return -1;
    return kBoxSlotBase + u->boxes[size_t(boxIdx)].id;
}

} // namespace

void FeedStatusHooks::unitListRebuilt(int unitCount, bool hasMrx72, bool hadSelection)
{
    feed_.publish(ChangeKind::Units);
    inner_.unitListRebuilt(unitCount, hasMrx72, hadSelection);
}

void FeedStatusHooks::clearSerialFormatChoices()
{
    inner_.clearSerialFormatChoices();
}

void FeedStatusHooks::addSerialFormatChoices(int listIdx, const QStringList& choices)
{
    feed_.publish(ChangeKind::SystemSettings, listIdx);
    inner_.addSerialFormatChoices(listIdx, choices);
}

void FeedStatusHooks::samplingRateChanged(uint8_t fs, uint8_t numOfMadiCh)
{
    feed_.publish(ChangeKind::SystemSettings);
    inner_.samplingRateChanged(fs, numOfMadiCh);
}

void FeedStatusHooks::moduleParamsRead(int listIdx, int slot, ReadOccasion occasion, const SlotStatus& status)
{
    feed_.publish(ChangeKind::ModuleParams, listIdx, slot);
    inner_.moduleParamsRead(listIdx, slot, occasion, status);
}

void FeedStatusHooks::boxParamsRead(int listIdx, int boxIdx, ReadOccasion occasion)
{
    feed_.publish(ChangeKind::BoxParams, listIdx, boxAddressOf(model_, listIdx, boxIdx));
    inner_.boxParamsRead(listIdx, boxIdx, occasion);
}

void FeedStatusHooks::enableUpdateMenus()
{
    feed_.publish(ChangeKind::Firmware);
    inner_.enableUpdateMenus();
}

void FeedStatusHooks::closeMainWindow()
{
    feed_.publish(ChangeKind::CannotContinue);
    inner_.closeMainWindow();
}

void FeedStatusHooks::refreshRoutingList()
{
    feed_.publish(ChangeKind::Routing);
    feed_.publish(ChangeKind::Groups);
    feed_.publish(ChangeKind::Gpi);
    inner_.refreshRoutingList();
}

void FeedStatusHooks::refreshDeviceTree()
{
    feed_.publish(ChangeKind::Names);
    inner_.refreshDeviceTree();
}

EditorUpperTab FeedMeterHooks::editorUpperTab() const
{
    const EditorUpperTab t = inner_.editorUpperTab();
    if (t != EditorUpperTab::None)
        return t;
    const Watch& w = feed_.watch();
    if (w.optics)
        return EditorUpperTab::OpticTemp;
    if (w.appearance)
        return EditorUpperTab::Appearance;
    if (w.system)
        return EditorUpperTab::System;
    if (w.unitPage)
        return EditorUpperTab::Unit;
    return EditorUpperTab::None;
}

EditorLowerTab FeedMeterHooks::editorLowerTab() const
{
    const EditorLowerTab t = inner_.editorLowerTab();
    if (t != EditorLowerTab::None)
        return t;
    const Watch& w = feed_.watch();
    if (w.strip == Watch::Strip::Module)
        return EditorLowerTab::Module;
    if (w.strip == Watch::Strip::Box)
        return EditorLowerTab::Box;
    if (w.topology)
        return EditorLowerTab::Topology;
    return EditorLowerTab::None;
}

void FeedMeterHooks::setModuleLevelLeds(int listIdx, int slot, const std::vector<uint8_t>& peak)
{
    feed_.publish(ChangeKind::Meters, listIdx, slot);
    inner_.setModuleLevelLeds(listIdx, slot, peak);
}

void FeedMeterHooks::setBoxLevelLed(int listIdx, int boxIdx, int led, uint8_t code)
{
    feed_.publish(Change::of(ChangeKind::Meters, listIdx, boxAddressOf(model_, listIdx, boxIdx)).onChannel(led));
    inner_.setBoxLevelLed(listIdx, boxIdx, led, code);
}

void FeedMeterHooks::setBoxIntercomLeds(int listIdx, int boxIdx, int channel, uint8_t talk, uint8_t monitor)
{
    feed_.publish(Change::of(ChangeKind::Meters, listIdx, boxAddressOf(model_, listIdx, boxIdx))
                      .onChannel(channel)
                      .withParams(ParamIntercomPower));
    inner_.setBoxIntercomLeds(listIdx, boxIdx, channel, talk, monitor);
}

void FeedMeterHooks::setLvlMeterImages(const LvlMeterImages& images)
{
    // The status bar's meter: no unit, no slot.
    feed_.publish(Change::of(ChangeKind::Meters).aboutNumber(0));
    inner_.setLvlMeterImages(images);
}

void FeedMeterHooks::setLvlMeterVisible(bool show)
{
    feed_.publish(Change::of(ChangeKind::Meters).aboutNumber(0));
    inner_.setLvlMeterVisible(show);
}

void FeedMeterHooks::showOpticTempPage()
{
    feed_.publish(ChangeKind::Optics);
    inner_.showOpticTempPage();
}

void FeedMeterHooks::showTopology(const std::array<uint8_t, 16>& map, const std::array<uint8_t, 16>& arrows,
                                  const std::array<QString, 16>& namesById, bool loop, const NextUnitTable& nextUnit)
{
    feed_.publish(ChangeKind::Topology);
    inner_.showTopology(map, arrows, namesById, loop, nextUnit);
}

void FeedMeterHooks::resetTopologyPositions(const std::array<uint8_t, 16>& map, bool loop)
{
    feed_.publish(ChangeKind::Topology);
    inner_.resetTopologyPositions(map, loop);
}

bool FeedMeterHooks::redrawBoxStatusOverlay(int listIdx, int slot)
{
    feed_.publish(ChangeKind::BoxSwitches, listIdx, slot);
    return inner_.redrawBoxStatusOverlay(listIdx, slot);
}

} // namespace cvm
