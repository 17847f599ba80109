#pragma once
// The routing list window's grid as data: one row per (routing number, destination), the source in the
// first row of a number, the six row states, the texts of every cell, the row colours and the decisions
// a drop on a row needs. Built from the model (the routing list with the window's tentative edits, and
// the snapshot taken when edit mode was entered); the window only draws it.

#include "model/routing_lists.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace cvm {
class MessageTables;
class SystemModel;
} // namespace cvm

namespace cvm::ui {

enum class RtRowState : uint8_t {
    Complete = 0, // source and at least one destination
    NoOutput = 1, // source, no destination
    NoInput = 2,  // destinations, no source
    Unused = 3,   // number not in use
    Edited = 4,   // changed since edit mode was entered, not applied
    NoNumber = 5, // an input channel without routing number
};

enum class RtOrder : uint8_t { ByNumber, ByInput };

enum RtCol : int {
    ColStatus,
    ColRtNo,
    ColSrcUid,
    ColSrcSltBx,
    ColSrcCh,
    ColSrcNm,
    ColGrp,
    ColDsnUid,
    ColDsnSltBx,
    ColDsnCh,
    ColDsnNm,
    ColSubCh,
    ColCount
};

struct RtGridRow {
    int number = 0;    // routing number 1..256; 0 for an input without number ("--")
    bool first = true; // the first row of its number: shows the number and the source
    RtRowState state = RtRowState::Unused;
    std::array<QString, ColCount> text;
    bool groupItalic = false; // the pending group differs from the current one
    ChAddr src;               // the source (unit ID, never the tentative + 100) of a first row, or the "--" input
    DsnCh dsn;                // this row's destination; unit 255 when none
    int srcChannelParity = 0; // colour of state 0 and 4 rows when ordered by input
};

// Everything that carries a decision about a drop: 0 accepted (with `number`), else the index of the
// routing list warning to show (15 wrong place in input order, 16 no free number left).
struct DropTarget {
    int warning = 0;
    int number = 0;
    bool onUnnumberedInput = false; // the row was "--": its input gets the number first
    ChAddr input;                   // that input
};

class RoutingGrid {
public:
    RoutingGrid(SystemModel& model, const MessageTables& texts) : model_(model), texts_(texts) {}

    // `edit`: compare with the snapshot (state 4 for changed numbers).
    void rebuild(RtOrder order, bool edit);
    const std::vector<RtGridRow>& rows() const { return rows_; }
    RtOrder order() const { return order_; }
    // First row of number n; -1 when not shown.
    int rowOfNumber(int n) const;
    // Any row in state 4, or a group cell that differs: there are edits to apply.
    bool hasEdits() const;
    // Where a drop of an input (or of outputs) on row `row` goes.
    DropTarget dropTarget(int row, bool input) const;
    // The first number with neither source nor destination; 0 when there is none.
    int nextUnusedNumber() const;

    // Colour names of a row's background.
    static QString rowColour(const RtGridRow& row, RtOrder order);
    static QString stateMark(RtRowState s); // "circle", "triangle", ... for the printed list and tests

    // Group cell input: "L" + n, n (1..12), "-", "--" or "" (0). False for anything else.
    static bool parseGroupCell(const QString& text, int& group);

    // Texts of one end: unit, slot or box, channel, name (the name entry for an output of an intercom
    // 4-wire port is 2p + 1). `output`: a destination (sub-channel 0..7 or 255).
    std::array<QString, 4> endTexts(int unitId, int slotOrBox, int ch, bool output) const;

private:
    void addNumber(int n, bool edit);
    void addUnnumbered(const ChAddr& in, bool edit);
    void fillSource(RtGridRow& row, const ChAddr& src, const Routing& entry) const;
    void fillGroup(RtGridRow& row, const ChAddr& src) const;
    bool changedSinceSnapshot(int n) const;

    SystemModel& model_;
    const MessageTables& texts_;
    RtOrder order_ = RtOrder::ByNumber;
    std::vector<RtGridRow> rows_;
    int trailingStart_ = 0; // input order: the first row after the input rows
};

// Drag codes: unit ID x 20000000 + slot-or-box x 200000 + panel index x 200 + row.
struct DragCode {
    int unitId = 0;
    int slotOrBox = 0;
    int panel = 0;
    int row = 0;
    static int encode(int unitId, int slotOrBox, int panel, int row);
    static DragCode decode(int code);
};

} // namespace cvm::ui
