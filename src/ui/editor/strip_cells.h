#pragma once
// The vocabulary of the channel strips: a row is a channel (or a panel line of an intercom channel), a
// cell one value of it. Cells name the model field they show by kind and index, so that a view reads the
// model anew each time and holds no copy of it.

#include "ui/level_colours.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace cvm::ui::editor {

inline constexpr int kBoxBase = 20;

enum class CellKind : uint8_t {
    Name,      // name entry `index`
    Level,     // level LED of channel `index`
    Routing,   // routing (or GPI) number of channel `index`; intercom: the port's own number
    Group,     // group number of channel `index`
    Gain,      // mic gain of channel `index` (its source on an output), with two step buttons
    InGain,    // intercom input gain of channel `index` (4-wire)
    Listen,    // listen routing number `sub` (1..8) of intercom channel `index`
    CpGain,    // cross-point gain control `index` (module 0..15; box 0..63)
    BoxGpi,    // GPI number `index` of a commentary box
    Toggle,    // on/off button `toggle` of channel (or pair) `index`
    Indicator, // read-only flag `toggle` (EMP, ERR) of pair `index`
    Text,      // fixed text (`text`)
};

enum class ToggleKind : uint8_t {
    Phantom,
    Pad,
    Limiter,
    Power,
    Termination,
    Src,
    GpiDirection,
    MadiSrc,
    MadiLegacy,
    MadiOptical,
    Emphasis, // indicators
    Error,
};

struct Cell {
    CellKind kind = CellKind::Text;
    int index = 0;
    ToggleKind toggle = ToggleKind::Phantom;
    int sub = 0;
    QString text;
    bool operator==(const Cell& o) const
    {
        return kind == o.kind && index == o.index && toggle == o.toggle && sub == o.sub;
    }
};

struct Row {
    QString label;
    int channel = -1; // the channel the label stands for (-1 for panel lines)
    std::vector<Cell> cells;
};

struct StripLayout {
    QString header;       // slot letter, type, FPGA version and unit; or the "nothing selected" text
    QStringList captions; // over the channel rows' cells
    std::vector<Row> rows;
    std::vector<Cell> wide; // module-wide buttons (MADI switches) and texts (communication interface)
    bool copyCheckBox = false;
    int copyKind = -1;
};

struct CellView {
    QString text;
    bool on = false;       // toggles: the on look
    bool pending = false;  // a typed value not yet applied
    bool editable = false; // box writable / button enabled
    bool visible = true;
    bool steps = false;               // shows 1 dB step buttons
    LedColour led = LedColour::White; // level cells
};

// Colours of the editing conventions.
inline const QString kPendingColour = QStringLiteral("LightGreen");
inline const QString kEqualColour = QStringLiteral("WhiteSmoke");
inline const QString kReadOnlyColour = QStringLiteral("LightGray");
inline const QString kCopiedColour = QStringLiteral("LightBlue");
// Background of a box in its state (copied boxes stay LightBlue until they are edited).
QString boxColour(const CellView& v, bool copied);

// Full-width digits and minus signs as ASCII, in the typed order.
QString asciiDigits(const QString& text);

} // namespace cvm::ui::editor
