#pragma once
// The channel strip of the I/O Module and Box pages, without drawing: which rows and cells a module or
// box type shows, what each cell reads from the model (text, on/off, pending, editable), and what an
// edit does (typed values become pending, toggles and steps act at once through the engines, Apply sends
// the pending values). The widgets only lay the cells out and forward the operator's input here.

#include "ui/editor/strip_cells.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace cvm {
class Console;
class VxbUnit;
struct Module;
struct CcsBox;
} // namespace cvm

namespace cvm::ui::editor {

class EditorActions;

class StripModel {
public:
    StripModel(Console& console, EditorActions& actions);

    // slotOrBox: module slot 0..10, or 20 + box ID.
    void select(int unitListIdx, int slotOrBox);
    int unitListIdx() const { return unitIdx_; }
    int slotOrBox() const { return slotOrBox_; }
    bool isBox() const { return slotOrBox_ >= kBoxBase; }

    // The selected module or box as it is now; nullptr when it is gone (the unit list changed).
    const VxbUnit* unit() const;
    const Module* module() const;
    const CcsBox* box() const;
    int boxIdx() const;

    // Rows and cells for the selected module or box type.
    StripLayout layout() const;
    CellView view(const Cell& cell) const;
    // Editing is allowed in CONTROL mode and OFF-LINE, not in MONITOR.
    bool editingAllowed() const;

    // A typed text: stored as pending (nothing is sent). 1, or -20 for a cell that takes no text.
    int typed(const Cell& cell, const QString& text);
    // On/off buttons and 1 dB steps act at once, inside the action bracket. 0 when the bracket refused.
    int toggle(const Cell& cell);
    int step(const Cell& cell, bool up);
    // The tab's Apply (bracket id 6 or 7); `copyNames`: the copy check box.
    int apply(bool copyNames);
    // Cells whose pending value differs from the current one.
    int pendingCount() const;

private:
    Module* mod() const;
    CcsBox* bx() const;
    int unitId() const;
    void moduleRows(const Module& m, StripLayout& l) const;
    void intercomRows(const Module& m, StripLayout& l) const;
    void boxRows(const CcsBox& b, StripLayout& l) const;
    void boxIntercomRows(const CcsBox& b, StripLayout& l) const;
    // Current and pending number fields of a number cell; false when the model has none.
    bool numberFields(const Cell& cell, int32_t*& cur, int32_t*& pend) const;
    bool byteFields(const Cell& cell, uint8_t*& cur, uint8_t*& pend) const;
    bool toggleState(const Cell& cell, bool& on) const;
    bool remoteAvailable(const Cell& cell) const;
    int runToggle(const Cell& cell);
    int runStep(const Cell& cell, bool up);
    int applyModule();
    int applyBox();

    Console& c_;
    EditorActions& actions_;
    int unitIdx_ = -1;
    int slotOrBox_ = -1;
};

} // namespace cvm::ui::editor
