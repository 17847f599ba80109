/*
 * Copies the texts of a strip's cells into a buffer and types them into another strip of the same
 * kind. Module and box types are first sorted into kinds, which decide whether a copy or a paste
 * is possible. Copying and pasting then choose cells through the same two functions, so entry i of
 * the buffer belongs to the i-th chosen cell on either side. A change to that choice or its order
 * therefore affects both directions.
 */
#include "ui/editor/copy_buffer.h"

#include "model/const_data.h"
#include "model/system_model.h"
#include "ui/editor/strip_model.h"

#include <algorithm>

namespace cvm::ui::editor {

// Types given the same kind here and in copyKindOfBox() count as alike: LineOut with Aes3Out, Madi
// with an Audio44 box, the intercom modules with commentary and remote boxes.
int copyKindOfModule(uint8_t t)
{
    switch (t) {
    case ModType::LineOut:
    case ModType::Aes3Out:
        return CopyKind::Outputs;
    case ModType::Aes3Bid:
    case ModType::Madi:
        return CopyKind::OutputHalf;
    case ModType::IntcmSngl:
    case ModType::Intcm2W:
    case ModType::Intcm4W:
        return CopyKind::Intercom;
    default:
        return CopyKind::None;
    }
}

int copyKindOfBox(uint8_t t)
{
    switch (t) {
    case BoxType::Audio44:
        return CopyKind::OutputHalf;
    case BoxType::Commentary:
    case BoxType::Remote:
        return CopyKind::Intercom;
    default:
        return CopyKind::None;
    }
}

std::vector<Cell> copiedNumberCells(const StripLayout& layout, const StripModel& model)
{
    std::vector<Cell> out;
    for (const Row& r : layout.rows) {
        // A Group cell marks an input row, whose routing numbers are left out, so strips other
        // than intercoms yield output numbers only. Hidden cells are passed over, and the cells
        // after them move up in the list.
        const bool input =
            std::any_of(r.cells.begin(), r.cells.end(), [](const Cell& c) { return c.kind == CellKind::Group; });
        for (const Cell& c : r.cells) {
            const bool take = layout.copyKind == CopyKind::Intercom ? c.kind == CellKind::Listen
                                                                    : c.kind == CellKind::Routing && !input;
            if (take && model.view(c).visible)
                out.push_back(c);
        }
    }
    if (out.size() > size_t(CopyBuffer::kMaxTexts))
        out.resize(size_t(CopyBuffer::kMaxTexts));
    return out;
}

std::vector<Cell> copiedCpCells(const StripLayout& layout)
{
    std::vector<Cell> out;
    for (const Row& r : layout.rows)
        for (const Cell& c : r.cells)
            if (c.kind == CellKind::CpGain)
                out.push_back(c);
    if (out.size() > size_t(CopyBuffer::kMaxTexts))
        out.resize(size_t(CopyBuffer::kMaxTexts));
    return out;
}

namespace {

// Module and box types share one field: a box type is shifted by 50, so 2 becomes 52, and 255
// stands for neither.
int ioTypeOf(const StripModel& m)
{
    if (const Module* mod = m.module())
        return mod->type;
    if (const CcsBox* b = m.box())
        return b->type + 50;
    return 255;
}

} // namespace

bool canCopy(const StripModel& model)
{
    return model.layout().copyKind != CopyKind::None;
}

bool canPaste(const StripModel& model, const CopyBuffer& buf)
{
    return !buf.empty() && buf.kind != CopyKind::None && model.editingAllowed() && model.layout().copyKind == buf.kind;
}

bool copyStrip(const StripModel& model, bool withCpGain, CopyBuffer& buf)
{
    const StripLayout l = model.layout();
    if (l.copyKind == CopyKind::None)
        return false;
    // Filled aside and assigned at the end: a refused copy leaves buf as it was, and a copy
    // without CP gains also drops those of an earlier copy.
    CopyBuffer b;
    b.kind = l.copyKind;
    b.ioType = ioTypeOf(model);
    for (const Cell& c : copiedNumberCells(l, model))
        b.lrn << model.view(c).text;
    if (l.copyKind == CopyKind::Intercom && withCpGain) {
        for (const Cell& c : copiedCpCells(l))
            b.cpg << model.view(c).text;
        b.cpgCopied = true;
    }
    buf = b;
    return true;
}

// Returns how many cells typed() answered with 1. Equal texts are skipped and not counted, so 0
// means either that pasting was not possible or that nothing was changed. Texts and cells pair up
// by position until the shorter list ends: four texts on a strip with two visible cells use the
// first two.
int pasteStrip(StripModel& model, const CopyBuffer& buf, bool withCpGain)
{
    if (!canPaste(model, buf))
        return 0;
    const StripLayout l = model.layout();
    int typed = 0;
    const std::vector<Cell> numbers = copiedNumberCells(l, model);
    for (size_t i = 0; i < numbers.size() && i < size_t(buf.lrn.size()); ++i)
        if (model.view(numbers[i]).text != buf.lrn[qsizetype(i)] && model.typed(numbers[i], buf.lrn[qsizetype(i)]) == 1)
            ++typed;
    if (buf.cpgCopied && withCpGain) {
        const std::vector<Cell> cps = copiedCpCells(l);
        for (size_t i = 0; i < cps.size() && i < size_t(buf.cpg.size()); ++i) {
            QString text = buf.cpg[qsizetype(i)];
            // Values a unit reports but nobody can type ("-∞", -60..-49) are left as they are.
            bool ok = false;
            const int v = text.toInt(&ok);
            // Skipping moves on in both lists, so the later texts still meet their own cells.
            if (!ok || v < -48)
                continue;
            if (model.view(cps[i]).text != text && model.typed(cps[i], text) == 1)
                ++typed;
        }
    }
    return typed;
}

} // namespace cvm::ui::editor
