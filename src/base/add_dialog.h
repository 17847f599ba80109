#pragma once
// The question the off-line editor asks when a unit or box is added or copied: what the add dialog
// offers, and what the operator chose in it.

#include <QString>
#include <QStringList>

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

} // namespace cvm
