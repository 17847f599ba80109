#pragma once
// What the routing engines ask of the windows: the routing list window's edit mode and rows, the
// parameter editor's copy options and fields, the group monitor. Every hook has a no-op default, so the
// engines run headless (cvmctl, tests) and the desktop console overrides what it shows.

#include <cstdint>

namespace cvm {

class RoutingHooks {
public:
    virtual ~RoutingHooks() = default;

    // The routing list window exists and is in edit mode: a manual re-read leaves pending numbers alone.
    virtual bool routingListEditMode() const { return false; }
    // The parameter editor's "copy input names to outputs" options (modules, boxes).
    virtual bool copyNamesMod() const { return false; }
    virtual bool copyNamesBox() const { return false; }
    // What the parameter editor shows in its number fields: 1 routing numbers, 2 group numbers.
    virtual int editorDisplayParameter() const { return 0; }

    // Numbers of a module (slot 0..10) or box (20 + box ID) were read: the editor shows them when it
    // shows that module or box, and clears their changed-value colour.
    virtual void numbersRead(int /*unitId*/, int /*slotOrBox*/) {}
    // Pending values were set back or are still pending: the editor recolours its fields.
    virtual void editorRecolour(int /*unitId*/, int /*slotOrBox*/) {}
    // A channel name changed in the model (current and/or pending).
    virtual void channelNameChanged(int /*unitId*/, int /*slotOrBox*/, int /*ch*/) {}
    // The routing list window: one number's row, a name removed from the grid, the whole view, the
    // channel lists beside it.
    virtual void routingRowUpdated(int /*number*/) {}
    virtual void routingNameCleared(int /*index*/) {}
    virtual void refreshRoutingList() {}
    virtual void refreshChannelLists() {}
    virtual void refreshGroupMonitor() {}
    // The system was found to run at 96 kHz while reading MADI numbers: the editor's rate list follows.
    virtual void samplingRateChanged(uint8_t /*fs*/, uint8_t /*numOfMadiCh*/) {}
    // Child windows are repainted between units of a long apply.
    virtual void repaintWindows() {}
};

} // namespace cvm
