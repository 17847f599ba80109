/*
 * Turns status hook calls into changes on the feed before handing them, arguments untouched, to
 * the wrapped hooks. Publishing is synchronous, so feed subscribers have already run when the
 * inner hook starts.
 */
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

// Publishes nothing: the settings change goes out with addSerialFormatChoices, once for the unit
// it names.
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
    // The hook gives the box's position in the unit's list, while the feed addresses boxes by ID:
    // position 0 holding ID 5 goes out as 25. A position outside the list gives -1, which
    // Change::touches matches with every slot.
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
    // One hook call stands for three kinds, so a subscriber that looks at just one of them still
    // hears of it.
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

} // namespace cvm
