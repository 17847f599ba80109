#pragma once
// What a change of the operating mode does to the rest of the core: the loaded file, the routing-number
// names edited OFF-LINE, the model's selection and free numbers. The console answers it; the defaults
// leave everything as it is (tests, headless). The operator's questions are on UiPort, and the windows
// follow the new mode from the Mode change on the feed.
// Threads: user-interface thread, inside the mode change.

#include <QString>

namespace cvm {

class ModeSystem {
public:
    virtual ~ModeSystem() = default;

    // --- routing-number names edited OFF-LINE (they are not kept on-line)
    virtual bool routingNamesChanged() const { return false; }
    virtual bool fileLoaded() const { return false; }
    virtual QString loadedFileName() const { return {}; }
    // Saves the configuration to the loaded file (or asks for one); false: not saved.
    virtual bool saveConfiguration() { return true; }
    // The names are cleared and their backup updated.
    virtual void clearRoutingNames() {}

    // --- leaving OFF-LINE
    virtual bool unitsPresent() const { return false; }
    virtual void clearUnitSelection() {}
    // The file name and its changed mark are forgotten (an on-line system is not that file).
    virtual void forgetLoadedFile() {}

    // --- CONTROL
    // Group members without a routing number are checked (and reported).
    virtual void checkGroupMembersWithoutRtNo() {}

    // --- OFF-LINE
    // An empty system: the free-number bitmaps are cleared and the group list is created.
    virtual void prepareEmptyOffLineSystem() {}
    // Every pending parameter takes its current value.
    virtual void resetPendingValues() {}
    // `NumOfMADI_Ch` becomes 128 when it was unset or `force` (the console had no mode before).
    virtual void defaultMadiChannels(bool force) { (void)force; }

    virtual bool portOpen() const { return false; }
};

} // namespace cvm
