#pragma once
// Copy and paste of output-channel settings between modules and boxes of the same kind: the routing
// numbers of the shown outputs, or the listen routing numbers (and, with "Copy Crosspoint Gain too", the
// cross-point gains) of intercom channels. Paste puts the texts into the target's boxes as if typed, so
// each becomes a pending edit; it never writes more channels than the target has.

#include "ui/editor/strip_cells.h"

#include <QStringList>
#include <cstdint>

namespace cvm::ui::editor {

class StripModel;

namespace CopyKind {
inline constexpr int None = -1;
inline constexpr int Outputs = 0;    // line out, AES3 out
inline constexpr int OutputHalf = 1; // AES3 bidirectional, MADI, audio 4in/4out box
inline constexpr int Intercom = 2;   // intercom modules, commentary and remote boxes
} // namespace CopyKind

int copyKindOfModule(uint8_t moduleType);
int copyKindOfBox(uint8_t boxType);

struct CopyBuffer {
    static constexpr int kMaxTexts = 64;
    QStringList lrn;
    QStringList cpg;
    int ioType = 255; // module type, or box type + 50; 255 = nothing copied
    int kind = CopyKind::None;
    bool cpgCopied = false;
    int chNum() const { return int(lrn.size()); }
    bool empty() const { return ioType == 255; }
};

// The cells a copy of `kind` takes from a strip, in order (routing cells, or listen then cross-point).
std::vector<Cell> copiedNumberCells(const StripLayout& layout, const StripModel& model);
std::vector<Cell> copiedCpCells(const StripLayout& layout);

// Fills `buf` from the strip; false when its module or box has no copy kind.
bool copyStrip(const StripModel& model, bool withCpGain, CopyBuffer& buf);
// Copy is offered when the strip has a copy kind; paste when the buffer holds the same kind and the
// mode is not MONITOR.
bool canCopy(const StripModel& model);
bool canPaste(const StripModel& model, const CopyBuffer& buf);
// Types the buffer's texts into the target strip (pending edits only). Returns how many boxes were typed.
int pasteStrip(StripModel& model, const CopyBuffer& buf, bool withCpGain);

} // namespace cvm::ui::editor
