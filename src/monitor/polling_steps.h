#pragma once
// What the polling cycle asks of the rest of the console: the reads that belong to other subsystems and
// the windows a step touches. Reads return the link's result code (1 = success). Window hooks have no-op
// defaults so the cycle runs headless; the console forwards them to its windows.
//
// Threads: every call is made on the user-interface thread, inside a tick, a mode change or an editing
// action. A read may open a modal dialog; further ticks then arrive re-entered and run only the reduced step.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

namespace cvm {

class PollingSteps {
public:
    virtual ~PollingSteps() = default;

    // --- program
    virtual bool programEnding() const { return false; }
    // The start-up screen check failed: the main window closes.
    virtual bool startupCheckFailed() const { return false; }
    virtual void closeMainWindow() {}

    // --- link
    // The port check (state 0): 1 connected, UpdateAgreed the unit refused the link and the operator agreed to a
    // firmware update, anything else: keep searching.
    virtual int portCheck() = 0;
    virtual bool portOpen() const = 0;
    // After a firmware update: the port is searched again and its unsent output dropped.
    virtual void forgetPort() {}
    virtual void discardPortOutput() {}

    // --- stability check (state 1)
    // System status with option 3: `flags` = the status flags (byte 2 AND 0x38).
    virtual int readStatusFlags(uint8_t& flags) = 0;
    // One pending error entry (command 0x05): [code, detail bytes...]; -10 when the unit has none left.
    virtual int readErrorEntry(std::vector<uint8_t>& entry) = 0;
    // Report one error entry in the log and an error dialog.
    virtual void reportErrorEntry(const std::vector<uint8_t>& entry) = 0;

    // --- full read (state 2)
    // The whole system into the model; `flags` = the last status flags. 0: the main window is closing.
    virtual int fullRead(uint8_t& flags) = 0;
    // After a successful full read: the editor's "Unit" page is refreshed when the console came from
    // OFF-LINE, the connected unit's firmware enables the unit-format choice and the preference items,
    // the version window's details button is enabled.
    virtual void fullReadSucceeded(bool cameFromOffLine) { (void)cameFromOffLine; }

    // --- steady polling (state 3)
    virtual int levelMeters() = 0;
    virtual int boxSwitches() = 0;
    // Channel parameters of the module, then the box, the parameter editor shows (when its page is
    // showing and something is selected).
    virtual int selectedParams() = 0;
    // Optical power and temperature; `logDue`: the optical log line is due.
    virtual int optics(bool logDue) = 0;
    // System status with option 0 (lock states and flags).
    virtual int systemStatus(uint8_t& flags) = 0;
    // Read and report one error entry: `errNo` the code (passed on as 33 for a box entry without a slot;
    // 255 when none was pending), `refresh` when the entry asks for a new read of the system.
    virtual int readErrorDetails(int& errNo, bool& refresh) = 0;
    virtual void refreshChannelList() {}
    virtual bool fileLoaded() const { return false; }
    virtual void markConfigChanged() {}

    // --- while a blocking unit-error dialog keeps a tick suspended
    // The present unit IDs (bit n = ID n) from the system status, without touching the unit list: the
    // suspended reader may still be walking it.
    virtual int readPresence(uint16_t& presence) = 0;
    // The editor shows its "Appearance" and "Topology" pages and the topology map is redrawn with these
    // unit IDs and no names.
    virtual void showTopologyOnly(uint16_t presence) { (void)presence; }
    virtual void closeErrorDialogs() {}

    // --- re-initialisation and failures
    // The selection is reset, the monitor display parameter cleared and, with `resetTabs`, the editor
    // shows its "Appearance" and "Topology" pages without the group label and the MADI block buttons.
    virtual void staticDataReset(bool resetTabs) { (void)resetTabs; }
    // Force-close the routing list, group monitor, preferences and HA control windows (the HA window is
    // rebuilt later if it had been open) and hide the version window's detail grid.
    virtual void closeWindows() {}

    // --- OFF-LINE file hand-over (states 10..13)
    // Take the loaded model over as the live one (states 10 and 12) and rebuild what depends on it.
    virtual void takeOverLoadedModel() {}
    virtual QString loadedFileName() const { return {}; }
    virtual QString loadedRtNameFileName() const { return {}; }
    // A backup was taken over: the file name and the changed flag are reset.
    virtual void forgetLoadedFile() {}

    // --- first tick
    virtual void layoutDefaultWindows() {}
    virtual void refreshSystemPage() {}
    virtual void openStartFile(const QString& fileName) { (void)fileName; }
    // Shows the optical meters when the preference asks for them.
    virtual void showOpticalMetersIfPreferred() {}

    // --- firmware update hand-off
    // Program updates may be started now (steady polling) or no longer.
    virtual void updatesAllowed(bool on) { (void)on; }
    // The unit refused the link and offers its boot loader: a firmware update of the units it names is due.
    virtual void recoveryOffered() {}
    virtual bool hasMrx72() const { return false; }

    // --- time of day (the optical log is due by the wall clock)
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
};

} // namespace cvm
