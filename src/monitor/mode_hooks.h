#pragma once
// The windows and model operations a change of the operating mode touches. Every hook has a harmless
// default, so the mode change runs headless; the console forwards them to its windows and engines.
// Threads: user-interface thread, inside the mode change.

#include <QString>
#include <cstdint>

namespace cvm {

class ModeHooks {
public:
    virtual ~ModeHooks() = default;

    // --- routing-number names edited OFF-LINE (they are not kept on-line)
    virtual bool routingNamesChanged() const { return false; }
    virtual bool fileLoaded() const { return false; }
    virtual QString loadedFileName() const { return {}; }
    // Saves the configuration to the loaded file (or asks for one); false: not saved.
    virtual bool saveConfiguration() { return true; }
    // The names are cleared, their backup updated and the routing list view refreshed.
    virtual void clearRoutingNames() {}

    // --- leaving OFF-LINE
    virtual bool unitsPresent() const { return false; }
    // The routing list window leaves its edit mode; false: it refused.
    virtual bool routingListLeaveEditMode() { return true; }
    // Offers to save the OFF-LINE configuration; false: the operator cancelled.
    virtual bool offerSaveOffLineConfig() { return true; }
    virtual void clearUnitSelection() {}
    virtual void forgetLoadedFile() {}
    virtual void resetKeyLockControls() {}
    virtual void rebuildHaControlLater() {}

    // --- CONTROL
    // Group members without a routing number are checked (and reported).
    virtual void checkGroupMembersWithoutRtNo() {}
    // The system page's routing and group options.
    virtual void setSystemPageRoutingOptions(bool enabled) { (void)enabled; }

    // --- OFF-LINE
    // An empty system: the free-number bitmaps are cleared and the group list is created.
    virtual void prepareEmptyOffLineSystem() {}
    virtual void hideTopology() {}
    // Every pending parameter takes its current value.
    virtual void resetPendingValues() {}
    // `NumOfMADI_Ch` becomes 128 when it was unset or `force` (the console had no mode before).
    virtual void defaultMadiChannels(bool force) { (void)force; }
    // The tree selection and the editor's "System" or "Unit" page.
    virtual void refreshTreeAndEditorPage() {}
    // The tool menu's port-release entry.
    virtual void setClosePortEntryEnabled(bool on) { (void)on; }

    // --- every mode
    // All windows, the device tree's context menus, the file-open entries, the tool menu's configuration
    // entry, the status bar's mode item (text and colour) and its level meter follow the new mode.
    virtual void applyModeEnabling(uint8_t mode) { (void)mode; }
    virtual void updatePreferenceMenu(uint8_t mode) { (void)mode; }
    virtual bool portOpen() const { return false; }
};

} // namespace cvm
