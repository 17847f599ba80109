#pragma once
// Changes of the whole system: clearing the routing, initialising the channel parameters or the names,
// and the applies of the routing list window and of the parameter editor's module and box pages. Each
// goes through begin() first, the one place that asks the operator to save (when the automatic backup is
// off) and takes the automatic backup of the present configuration (when it is on), so that no such
// change loses what the operator made without a way back.

#include "config_file/config_files.h"

namespace cvm {

class Console;

enum class WholeChange {
    ClearRoutings,     // all routing numbers, or the group numbers alone
    InitChannelParams, // head amplifiers, SRC (and intercom cross-point gains)
    InitNames,         // unit, channel and routing-number names
    RoutingListApply,  // the routing list window's edits
    ModuleApply,       // the editor's Apply of a module
    BoxApply,          // the editor's Apply of a box
};

class WholeChanges {
public:
    // The result of an operation the operator cancelled at the save question (nothing was changed).
    static constexpr int kCancelled = 0;

    explicit WholeChanges(Console& console) : c_(console) {}

    // Before the change: the save question where the change asks it, then the automatic backup. False:
    // the operator cancelled, or the save he asked for failed; then nothing may be changed.
    bool begin(WholeChange kind);
    // The backup taken by the last begin().
    const ConfigFiles::AutoBackup& lastBackup() const { return lastBackup_; }

    // The System page's operations, each after begin(). A full clear or an initialisation that succeeded
    // leaves the console without a current file (the units no longer match it).
    int clearAllRoutings(bool intercomToo, bool gpiToo);
    int clearGroupNumbers();
    int initAllChannelParams(bool crossPointsToo);
    int initNames(int unitChRtno);

private:
    // The save question, asked only while the automatic backup is off; true: go on.
    bool askSaveFirst();

    Console& c_;
    ConfigFiles::AutoBackup lastBackup_;
};

} // namespace cvm
