#pragma once
// What the off-line editor asks of the windows after it changed the model: the device tree, the unit
// picture, the parameter editor, the HA control window, the routing lists. Every hook does nothing by
// default, so the editor runs headless (cvmctl, tests); the desktop console forwards them to its windows.
//
// Threads: user-interface thread only, like every editing action.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace cvm {

// What the add dialog shows for one operation code.
struct AddDialogSpec {
    int cntxtId = -1;
    QString titleSuffix; // " - Add VXB-16M", " - Copy [name]", " - Add Remote Box", ...
    QStringList ids;     // free unit numbers "1".."16", or free box ids "0".."F"
    int selected = 0;    // index into ids
    bool unitDialog = false;
    QString name;                   // initial name (units only)
    bool copyOptions = false;       // the copy check boxes (code 3)
    bool copyBoxesVisible = false;  // "Copy Boxes" only when the copied unit has boxes
    bool commentaryOptions = false; // the "Box Options" group (commentary boxes)
};

// What the operator chose in the add dialog.
struct AddDialogChoice {
    QString id; // one of AddDialogSpec::ids
    QString name;
    bool copyParams = false;
    bool copyNames = false; // only honoured together with copyParams
    bool copyBoxes = false;
    int monitorChannels = 4; // commentary box: 2 or 4
    bool fader = false;
};

class OfflineHooks {
public:
    virtual ~OfflineHooks() = default;

    // The add dialog (Form6); nothing when it was cancelled.
    virtual std::optional<AddDialogChoice> showAddDialog(const AddDialogSpec& spec)
    {
        (void)spec;
        return std::nullopt;
    }

    // --- the device tree and the unit picture
    virtual void rebuildTree() {}
    // The tree node of the selected unit, slot or box is selected again (the model's selection is set).
    virtual void selectionChanged() {}
    // The box at position `dispOdr` among the boxes of the selected COMM. module (SelectBoxInTree).
    virtual void selectBoxInTree(int dispOdr) { (void)dispOdr; }
    virtual void redrawUnitPicture() {}
    virtual void refreshClockMasterChoice() {}

    // --- the parameter editor
    virtual void resetEditorItem() {}
    // The unit-dependent parts: FPGA version and serial-format information, the unit-name background.
    virtual void refreshEditorUnitInfo() {}
    virtual void redrawUnitNameBackground() {}
    // A unit operation: resize the unit display and refresh the "Unit" page when it is showing.
    virtual void refreshEditorUnitPage() {}
    // Cleared monitor labels after a unit was removed.
    virtual void clearEditorMonitorLabels() {}
    virtual void selectUnitOnTopologyPage(int unitId) { (void)unitId; }
    virtual void selectBoxOnAppearancePage(int boxIdx) { (void)boxIdx; }
    // The system became, or stopped being, an MRX system.
    virtual void mrxPresentation(bool mrx) { (void)mrx; }
    // The copy-unit menu entry.
    virtual void setCopyUnitMenuEnabled(bool on) { (void)on; }

    // --- elsewhere
    virtual void refreshHaControl() {}
    // The configuration differs from the last saved one.
    virtual void markConfigChanged() {}
    // The follow-up of every edit: re-read the routing and group numbers of the off-line model (logging
    // when `msgout`), rebuild the group list with re-read and the routing list, refill the routing list
    // window and its channel lists, refresh the clock-master choice. The routing engine does this.
    virtual void refreshRoutingLists(bool msgout) { (void)msgout; }
    // The routing list window is visible: bring the main window to the front.
    virtual void bringMainWindowToFront() {}
};

} // namespace cvm
