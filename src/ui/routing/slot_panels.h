#pragma once
// The slot panels of the routing list window as data: one panel per audio module and per box of each
// unit, in list order, with its channel rows ("3[12]: Vocal", "in[--]: ...", "o2[40]: ...") and how each
// row is drawn (red italic while its pending number differs, blue with a number, black without).

#include <QString>
#include <vector>

namespace cvm {
class MessageTables;
class SystemModel;
} // namespace cvm

namespace cvm::ui {

struct SlotPanelRow {
    QString text;
    int dir = 0;           // RowDir: input or output
    bool changed = false;  // the pending number differs from the current one
    bool numbered = false; // the channel carries a number
};

struct SlotPanel {
    int unitId = 0;
    int slotOrBox = 0;  // slot 0..10, or 20 + box ID
    int panelIndex = 0; // position among all panels
    QString slotText;   // the slot letter, or "BOX " + the box ID
    QString typeText;
    QString colour; // background colour name
    std::vector<SlotPanelRow> rows;
};

std::vector<SlotPanel> buildSlotPanels(SystemModel& model, const MessageTables& texts);

} // namespace cvm::ui
