/*
 * Turns the selected module or box into rows of cells, reads the cells' values from the system
 * model and carries edits back to it. layout() decides which cells exist; view() then resolves a
 * cell to its current and pending fields, shows the pending one and marks it when the two differ.
 * typed() prepares pending values, while toggle(), step() and apply() run their work through
 * EditorActions, and edits are announced on the change feed. The selection is kept as numbers and
 * looked up anew in the model, so cells and rows hold no pointers into it.
 */
#include "ui/editor/strip_model.h"

#include "app/console.h"
#include "app/whole_changes.h"
#include "config_file/config_files.h"
#include "model/box_order.h"
#include "model/const_data.h"
#include "model/gain_rule.h"
#include "model/module_views.h"
#include "model/type_text.h"
#include "monitor/status_reader.h"
#include "params/intercom_params.h"
#include "params/mic_params.h"
#include "params/names.h"
#include "params/param_keys.h"
#include "routing/routing_channel.h"
#include "routing/routing_edits.h"
#include "routing/routing_numbers.h"
#include "ui/editor/copy_buffer.h"
#include "ui/editor/editor_actions.h"

#include <algorithm>

namespace cvm::ui::editor {

using params::kSelLimiter;
using params::kSelPad;
using params::kSelPhantom;

namespace {

// Result of an edit that found nothing to act on or is not allowed in the present mode. It has to
// differ from 1, which the apply steps take as success.
constexpr int kNoCell = -20;

// Gives null instead of an element when the index is negative or past the end, so callers can test
// the pointer. The deduced type follows the container: a const vector yields a pointer to const.
template <class V> auto* elem(V& v, int i)
{
    return i >= 0 && size_t(i) < v.size() ? &v[size_t(i)] : nullptr;
}

Cell cell(CellKind k, int index, int sub = 0)
{
    Cell c;
    c.kind = k;
    c.index = index;
    c.sub = sub;
    return c;
}
Cell toggleCell(ToggleKind t, int index, CellKind k = CellKind::Toggle)
{
    Cell c = cell(k, index);
    c.toggle = t;
    return c;
}
Cell textCell(const QString& text)
{
    Cell c;
    c.text = text;
    return c;
}

bool isOutputModule(const Module& m)
{
    return m.type == ModType::LineOut || m.type == ModType::Aes3Out || m.type == ModType::Aes3Bid ||
           m.type == ModType::Madi;
}

// The mic parameter calls know three switches, and modules without mics reuse them: line power
// goes by the phantom selector and termination by the pad selector. What is not listed,
// GpiDirection included, falls to the limiter selector.
int selectorOf(ToggleKind t)
{
    switch (t) {
    case ToggleKind::Phantom:
    case ToggleKind::Power:
        return kSelPhantom;
    case ToggleKind::Pad:
    case ToggleKind::Termination:
        return kSelPad;
    default:
        return kSelLimiter;
    }
}

} // namespace

StripModel::StripModel(Console& console, EditorActions& actions) : c_(console), actions_(actions) {}

// Stores the numbers unchecked. A position or slot that does not exist shows up later as a null
// from unit(), mod() or bx(), which is why the methods below test those results.
void StripModel::select(int unitListIdx, int slotOrBox)
{
    unitIdx_ = unitListIdx;
    slotOrBox_ = slotOrBox;
}

const VxbUnit* StripModel::unit() const
{
    return c_.model().vxbs.unitAt(unitIdx_);
}

Module* StripModel::mod() const
{
    VxbUnit* u = c_.model().vxbs.unitAt(unitIdx_);
    // Null while a box is selected, so code that tries mod() first and bx() second reaches exactly
    // one of them.
    return u && !isBox() ? u->VxbMod(slotOrBox_) : nullptr;
}

CcsBox* StripModel::bx() const
{
    VxbUnit* u = c_.model().vxbs.unitAt(unitIdx_);
    if (!u || !isBox() || slotOrBox_ >= kBoxBase + 16)
        return nullptr;
    // Numbers 20 to 35 stand for box IDs 0 to 15. The ID is first turned into a position in the
    // unit's box list, because box() takes the position: 23 means ID 3, which may sit at position
    // 0.
    return u->box(u->idxOfBox(uint8_t(slotOrBox_ - kBoxBase)));
}

const Module* StripModel::module() const
{
    return mod();
}
const CcsBox* StripModel::box() const
{
    return bx();
}

int StripModel::boxIdx() const
{
    const VxbUnit* u = unit();
    // This is the position in the unit's box list, not the box ID. The parameter, name and routing
    // calls for boxes take it together with the unit ID.
    return u && isBox() ? u->idxOfBox(uint8_t(slotOrBox_ - kBoxBase)) : -1;
}

int StripModel::unitId() const
{
    const VxbUnit* u = unit();
    // The unit's ID, as opposed to unitIdx_, its position in the list. Edits are addressed by ID
    // while feed changes carry the position, so the two must not be swapped.
    return u ? u->id : -1;
}

bool StripModel::editingAllowed() const
{
    return c_.state().mode == 0 || c_.state().mode == 2;
}

// --- layout ----------------------------------------------------------------------------------------------

StripLayout StripModel::layout() const
{
    StripLayout l;
    const VxbUnit* u = unit();
    // IDs count from 0 in the model and from 1 on the screen: the unit with ID 0 is shown as
    // "ID1".
    const QString unitText =
        u ? QStringLiteral("ID%1: %2").arg(u->id + 1).arg(u->name) : QStringLiteral("No unit is selected.");
    if (const Module* m = mod()) {
        l.header = QStringLiteral("%1  %2  %3  %4")
                       .arg(params::slotLetter(slotOrBox_), ConstData::modStr(m->type),
                            StatusReader::VerFpgaStr(m->ver), unitText);
        l.copyKind = copyKindOfModule(m->type);
        l.copyCheckBox = isOutputModule(*m) && m->type != ModType::Madi;
        if (m->isIntercom())
            intercomRows(*m, l);
        else
            moduleRows(*m, l);
    } else if (const CcsBox* b = bx()) {
        // The box ID is written in hexadecimal, so ID 10 appears as "a".
        l.header = QStringLiteral("Box %1  %2  %3")
                       .arg(QString::number(b->id, 16), BoxType2Str(b->type, b->chnum, false), unitText);
        l.copyKind = copyKindOfBox(b->type);
        l.copyCheckBox = b->type == BoxType::Audio44 || b->type == BoxType::Audio8;
        boxRows(*b, l);
    } else {
        l.header = isBox() ? QStringLiteral("No box is selected.") : QStringLiteral("No module is selected.");
    }
    return l;
}

void StripModel::moduleRows(const Module& m, StripLayout& l) const
{
    const bool fs96 = c_.model().isFs96();
    const bool remote = c_.micParams().micRemote();
    const int inputs = moduleInputCount(m, fs96);
    const bool outputsAfterInputs = m.ioType() == IoClass::Both;
    auto base = [&](Row& r, int ch, bool withRouting) {
        r.cells.push_back(cell(CellKind::Name, ch));
        r.cells.push_back(cell(CellKind::Level, ch));
        if (withRouting)
            r.cells.push_back(cell(CellKind::Routing, ch));
    };
    auto micCells = [&](Row& r, int ch) {
        r.cells.push_back(cell(CellKind::Gain, ch));
        r.cells.push_back(toggleCell(ToggleKind::Phantom, ch));
        r.cells.push_back(toggleCell(ToggleKind::Pad, ch));
        r.cells.push_back(toggleCell(ToggleKind::Limiter, ch));
    };
    switch (m.type) {
    case ModType::MicIn:
        l.captions = {"Name", "Level", "RtNo", "Grp", "Gain", "+48", "PAD", "Lmt"};
        break;
    case ModType::Gpi:
        l.captions = {"Name", "Level", "GPI No", "Dir"};
        break;
    case ModType::CommIf:
        l.captions = {};
        break;
    default:
        l.captions = {"Name", "Level", "RtNo", "Grp", "Gain", "+48", "PAD", "Lmt"};
        if (m.type == ModType::Aes3In)
            l.captions = {"Name", "Level", "RtNo", "Grp", "SRC", "EMP", "Error"};
        else if (m.ioType() == IoClass::Output)
            l.captions = {"Name", "Level", "RtNo", "", "Gain", "+48", "PAD", "Lmt"};
        break;
    }
    // The head-amp columns of outputs exist only while remote head-amp control is on.
    if (!remote && (m.ioType() == IoClass::Output || m.ioType() == IoClass::Both) && m.type != ModType::Aes3Bid)
        l.captions = l.captions.mid(0, 4);
    if (m.type == ModType::CommIf) {
        l.wide.push_back(textCell(QStringLiteral("Box type: %1").arg(BoxType2Str(CommIfView(m).boxType(), 0, false))));
        // The IDs of the attached boxes in the order they are shown; an interface has no channels of its own.
        for (uint8_t p : shownBoxPositions(m))
            l.wide.push_back(textCell(p == 255 ? QStringLiteral("--") : BoxIdStr(CommIfView(m).boxIdAt(p))));
        return;
    }
    if (m.type == ModType::Madi) {
        l.wide.push_back(toggleCell(ToggleKind::MadiSrc, 0));
        l.wide.push_back(toggleCell(ToggleKind::MadiLegacy, 0));
        l.wide.push_back(toggleCell(ToggleKind::MadiOptical, 0));
    }
    // Outputs fed by the same mic: only the first offers its head-amp controls.
    std::vector<std::pair<int, int>> seenSources;
    // The first channel that counts as an output on a module with both directions: 64 for MADI
    // whatever the sample rate, otherwise the number of inputs.
    const int half = m.type == ModType::Madi ? 64 : inputs;
    for (int ch = 0; ch < m.chnum; ++ch) {
        // Skipped channels leave no gap in the rows but keep their index, so a row's place in the
        // list need not equal its channel; Row::channel and the cell indexes are what count.
        if (madiChannelMissing(m, fs96, ch))
            continue;
        Row r;
        r.channel = ch;
        const bool isInput = ch < half && (m.ioType() == IoClass::Input || outputsAfterInputs);
        // Outputs that follow inputs are numbered from 1 again. With the split at 64, channel 70
        // gives 70 - 64 = 6 and the label "out 7", while its cells still use index 70.
        const int shown = outputsAfterInputs && !isInput ? ch - half : ch;
        r.label = QString::number(shown + 1);
        if (outputsAfterInputs)
            r.label = (isInput ? QStringLiteral("in ") : QStringLiteral("out ")) + r.label;
        base(r, ch, m.ioType() != IoClass::NoAudio);
        if (m.type == ModType::Gpi) {
            r.cells.push_back(toggleCell(ToggleKind::GpiDirection, ch));
        } else if (isInput) {
            r.cells.push_back(cell(CellKind::Group, ch));
            if (m.type == ModType::MicIn)
                micCells(r, ch);
            const bool aesIn = m.type == ModType::Aes3In || m.type == ModType::Aes3Bid;
            // Sample rate conversion, emphasis and error belong to a pair of channels, so only the
            // even channel carries the cells, with the pair number as index: channels 4 and 5
            // share index 2, shown on the row of channel 4.
            if (aesIn && ch % 2 == 0) {
                r.cells.push_back(toggleCell(ToggleKind::Src, ch / 2));
                r.cells.push_back(toggleCell(ToggleKind::Emphasis, ch / 2, CellKind::Indicator));
                r.cells.push_back(toggleCell(ToggleKind::Error, ch / 2, CellKind::Indicator));
            }
        } else if (remote) {
            // For MADI the mic lookup counts outputs from 0, so channel 64 is passed as 0. The
            // same shift by 64 returns wherever a gain, a phantom, pad or limiter switch, or a
            // gain step is sent to the mic parameters.
            const int arg = m.type == ModType::Madi ? ch - 64 : ch;
            const auto t = c_.micParams().micTarget(unitId(), slotOrBox_, arg);
            if (t) {
                // Packs the place of the mic into one number, with 500 keeping boxes apart from
                // slots: unit ID 2 gives 2003 for slot 3 and 2503 for the box at position 3. The
                // mic's channel forms the second half of the key.
                const std::pair<int, int> key{t->unitId * 1000 + (t->where.box ? 500 + t->where.boxIdx : t->where.slot),
                                              t->where.ch};
                if (std::find(seenSources.begin(), seenSources.end(), key) == seenSources.end()) {
                    seenSources.push_back(key);
                    // The empty text fills the group column, which outputs do not use, so that the
                    // gain and its switches stand under their captions.
                    r.cells.push_back(textCell(QString()));
                    micCells(r, ch);
                }
            }
        }
        l.rows.push_back(std::move(r));
    }
}

void StripModel::intercomRows(const Module& m, StripLayout& l) const
{
    const bool fourWire = m.type == ModType::Intcm4W;
    l.captions = fourWire ? QStringList{"Name", "Level", "RtNo", "Grp", " Gain"}
                          : QStringList{"Name", "Level", "RtNo", "Grp", "Powr", "Term", "Type"};
    // The layout has room for two ports, and the listen and cross-point rows below are built for
    // the same number.
    const int ports = std::min<int>(m.chnum, 2);
    for (int c = 0; c < ports; ++c) {
        Row r;
        r.channel = c;
        r.label = fourWire ? QStringLiteral("%1R").arg(c + 1) : QString::number(c + 1);
        // A 4-wire port has separate names and levels for its two directions: entry 2c for the row
        // marked R and 2c + 1 for the row marked T. The second port (c = 1) thus uses entries 2
        // and 3, while routing, group and gain go by the port number itself.
        r.cells.push_back(cell(CellKind::Name, fourWire ? 2 * c : c));
        r.cells.push_back(cell(CellKind::Level, fourWire ? 2 * c : c));
        r.cells.push_back(cell(CellKind::Routing, c));
        r.cells.push_back(cell(CellKind::Group, c));
        if (fourWire) {
            r.cells.push_back(cell(CellKind::InGain, c));
        } else {
            r.cells.push_back(toggleCell(ToggleKind::Power, c));
            if (m.type == ModType::Intcm2W)
                r.cells.push_back(toggleCell(ToggleKind::Termination, c));
            else
                r.cells.push_back(textCell(QString()));
            r.cells.push_back(textCell(IntercomView(m).isDual() ? QStringLiteral("Dual") : QStringLiteral("Single")));
        }
        l.rows.push_back(std::move(r));
        if (fourWire) {
            Row t;
            t.channel = c;
            t.label = QStringLiteral("%1T").arg(c + 1);
            t.cells.push_back(cell(CellKind::Name, 2 * c + 1));
            t.cells.push_back(cell(CellKind::Level, 2 * c + 1));
            l.rows.push_back(std::move(t));
        }
    }
    for (int c = 0; c < ports; ++c) {
        Row lsn, cp;
        lsn.label = QStringLiteral("Listen %1").arg(c + 1);
        cp.label = QStringLiteral("C.P. %1").arg(c + 1);
        // Listen numbers count from 1 within their port, while the cross-point controls run from 0
        // across the ports: for the second port (c = 1) and k = 3 the listen cell has sub 3 and
        // the gain has index 8 + 3 - 1 = 10.
        for (int k = 1; k <= 8; ++k) {
            lsn.cells.push_back(cell(CellKind::Listen, c, k));
            cp.cells.push_back(cell(CellKind::CpGain, c * 8 + k - 1));
        }
        l.rows.push_back(std::move(lsn));
        l.rows.push_back(std::move(cp));
    }
}

void StripModel::boxRows(const CcsBox& b, StripLayout& l) const
{
    auto micCells = [&](Row& r, int ch) {
        r.cells.push_back(cell(CellKind::Gain, ch));
        r.cells.push_back(toggleCell(ToggleKind::Phantom, ch));
        r.cells.push_back(toggleCell(ToggleKind::Pad, ch));
        r.cells.push_back(toggleCell(ToggleKind::Limiter, ch));
    };
    if (b.type == BoxType::Audio44 || b.type == BoxType::Audio8) {
        const bool blankPhantom = b.type == BoxType::Audio8 && b.chnum == 128;
        l.captions = {"Name", "Level", "RtNo", "Grp", "Gain", blankPhantom ? "" : "+48v", "PAD", "Lmt"};
        // Capped at the number of routing entries a box holds, because these rows all carry a
        // routing cell.
        const int count = std::min<int>(b.BoxChMax(), CcsBox::kRtnos);
        for (int ch = 0; ch < count; ++ch) {
            Row r;
            r.channel = ch;
            r.label = QString::number(ch + 1);
            r.cells.push_back(cell(CellKind::Name, ch));
            r.cells.push_back(cell(CellKind::Level, ch));
            r.cells.push_back(cell(CellKind::Routing, ch));
            // Output channels stop after the routing cell; group and head-amp controls exist for
            // inputs only.
            if (isBoxInputCh(b, ch)) {
                r.cells.push_back(cell(CellKind::Group, ch));
                micCells(r, ch);
            }
            l.rows.push_back(std::move(r));
        }
        return;
    }
    if (b.type != BoxType::Commentary && b.type != BoxType::Remote)
        return;
    l.captions = {"Name", "Level", "RtNo", "Grp", "Gain", "+48", "PAD", "Lmt"};
    Row ha;
    ha.channel = 0;
    if (b.type == BoxType::Remote) {
        ha.label = QStringLiteral("HA");
        // A remote box shows no name, routing number or group for its head amp. Empty texts hold
        // those columns so that the gain lands in the fifth one, under its caption.
        ha.cells = {textCell(QString()), cell(CellKind::Level, 0), textCell(QString()), textCell(QString())};
    } else {
        // The label comes from the message table; an empty entry falls back to the English text,
        // so the row is not left without a label.
        ha.label = c_.texts().text(MsgTable::VxbStdText, 4);
        if (ha.label.isEmpty())
            ha.label = QStringLiteral("Mic 1");
        ha.cells = {cell(CellKind::Name, 0), cell(CellKind::Level, 0), cell(CellKind::Routing, 0),
                    cell(CellKind::Group, 0)};
    }
    micCells(ha, 0);
    l.rows.push_back(std::move(ha));
    if (b.type == BoxType::Commentary && b.hasSecondMic()) {
        Row second;
        second.channel = 1;
        second.label = c_.texts().text(MsgTable::VxbStdText, 11);
        if (second.label.isEmpty())
            second.label = QStringLiteral("Mic 2");
        // The second mic gets name, level, routing and group only; the head-amp cells are added to
        // the first row alone.
        second.cells = {cell(CellKind::Name, 1), cell(CellKind::Level, 1), cell(CellKind::Routing, 1),
                        cell(CellKind::Group, 1)};
        l.rows.push_back(std::move(second));
        Row gpi;
        gpi.label = QStringLiteral("GPI");
        for (int k = 0; k < 3; ++k)
            gpi.cells.push_back(cell(CellKind::BoxGpi, k));
        l.rows.push_back(std::move(gpi));
    }
    boxIntercomRows(b, l);
}

void StripModel::boxIntercomRows(const CcsBox& b, StripLayout& l) const
{
    // Intercom channels start at box channel 2, after the two places for mics. If boxIntercomEnd
    // gives 6, there are 4 rows, "IC 1" to "IC 4", for box channels 2 to 5.
    const int channels = boxIntercomEnd(b) - 2;
    for (int c = 0; c < channels; ++c) {
        const int ch = c + 2;
        Row r;
        r.channel = ch;
        r.label = QStringLiteral("IC %1").arg(c + 1);
        r.cells = {cell(CellKind::Name, ch), cell(CellKind::Level, ch)};
        const bool talk = c < BoxChannels(b).talkSources();
        // A channel that is no talk source has no routing number; the empty text keeps its group
        // cell in the fourth column.
        r.cells.push_back(talk ? cell(CellKind::Routing, ch) : textCell(QString()));
        r.cells.push_back(cell(CellKind::Group, ch));
        l.rows.push_back(std::move(r));
        Row lsn, cp;
        lsn.label = QStringLiteral("Listen %1").arg(c + 1);
        cp.label = QStringLiteral("C.P. %1").arg(c + 1);
        for (int k = 1; k <= 8; ++k) {
            // Two ways of counting meet here: the listen cell uses the box channel, starting at 2,
            // while the cross-point gain counts from the first intercom channel. For "IC 2" and k
            // = 1 that is listen channel 3 but gain index 8.
            lsn.cells.push_back(cell(CellKind::Listen, ch, k));
            cp.cells.push_back(cell(CellKind::CpGain, c * 8 + k - 1));
        }
        l.rows.push_back(std::move(lsn));
        l.rows.push_back(std::move(cp));
    }
}

// --- fields ----------------------------------------------------------------------------------------------

bool StripModel::numberFields(const Cell& cl, int32_t*& cur, int32_t*& pend) const
{
    // Both pointers are cleared first, and true is returned only when both were found. Callers may
    // dereference them only after a true result, since a lookup can fail halfway.
    cur = pend = nullptr;
    if (cl.kind == CellKind::BoxGpi) {
        CcsBox* b = bx();
        if (!b || cl.index < 0 || cl.index > 2)
            return false;
        // The three GPI numbers of a box live in entries 2 to 4 of its routing arrays, so GPI
        // index 0 reads entry 2.
        cur = &b->rtno[size_t(cl.index + 2)];
        pend = &b->rtnoT[size_t(cl.index + 2)];
        return true;
    }
    if (cl.kind != CellKind::Routing && cl.kind != CellKind::Listen)
        return false;
    const RtChannel rc = findRtChannel(c_.model(), unitId(), slotOrBox_, cl.index);
    if (!rc.valid())
        return false;
    if (cl.kind == CellKind::Listen) {
        cur = rc.listen(cl.sub, false);
        pend = rc.listen(cl.sub, true);
    } else if (rc.own(false)) {
        // A module channel is an output when it lies past the inputs on a module that is neither
        // an intercom nor input only; a box decides by the channel itself.
        const bool output = rc.mod ? cl.index >= moduleInputCount(*rc.mod, c_.model().isFs96()) &&
                                         !rc.mod->isIntercom() && rc.mod->ioType() != IoClass::Input
                                   : !isBoxInputCh(*rc.box, cl.index);
        // Only outputs of modules take their number straight from the module's routing arrays.
        // Inputs, intercom ports and box channels in both directions use the number the channel
        // lookup gives.
        if (!output || !rc.mod) {
            cur = rc.own(false);
            pend = rc.own(true);
        } else {
            cur = elem(rc.mod->rtno, cl.index);
            pend = elem(rc.mod->rtnoT, cl.index);
        }
    }
    return cur && pend;
}

bool StripModel::byteFields(const Cell& cl, uint8_t*& cur, uint8_t*& pend) const
{
    cur = pend = nullptr;
    switch (cl.kind) {
    case CellKind::Group: {
        const RtChannel rc = findRtChannel(c_.model(), unitId(), slotOrBox_, cl.index);
        if (rc.valid()) {
            cur = rc.group(false);
            pend = rc.group(true);
        }
        break;
    }
    case CellKind::Gain: {
        MicParams& mic = c_.micParams();
        std::optional<MicParams::Target> t;
        // The gain belongs to the mic that is found for the channel. For an output that is the mic
        // feeding it, possibly in another unit, so editing here changes the gain at the source.
        // Without a target the pointers stay null and the cell is hidden.
        if (isBox()) {
            t = mic.boxMicTarget(unitId(), boxIdx(), cl.index);
        } else if (const Module* m = mod()) {
            t = mic.micTarget(unitId(), slotOrBox_, m->type == ModType::Madi ? cl.index - 64 : cl.index);
        }
        if (t) {
            cur = mic.currentGain(*t);
            pend = mic.pendingGain(*t);
        }
        break;
    }
    case CellKind::InGain:
        if (Module* m = mod()) {
            // The input gain of a 4-wire port sits at every ninth entry of the module's gain
            // array: port 0 at entry 0, port 1 at entry 9. The cross-point gains are in the same
            // array, and cpControlIndex gives their places.
            cur = elem(m->intcmGain, cl.index * 9);
            pend = elem(m->intcmGainT, cl.index * 9);
        }
        break;
    case CellKind::CpGain:
        if (Module* m = mod()) {
            const int i = IntercomParams::cpControlIndex(cl.index);
            cur = elem(m->intcmGain, i);
            pend = elem(m->intcmGainT, i);
        } else if (CcsBox* b = bx()) {
            // Boxes hold a different number of cross-point gains by type. A control past that
            // number yields no fields, so its cell is hidden and nothing outside the array is
            // touched.
            if (cl.index < IntercomParams::boxCpGainCount(*b)) {
                cur = &b->intcmGain[size_t(cl.index)];
                pend = &b->intcmGainT[size_t(cl.index)];
            }
        }
        break;
    default:
        break;
    }
    return cur && pend;
}

bool StripModel::toggleState(const Cell& cl, bool& on) const
{
    // The return value says whether the switch exists for this cell; its state comes back in `on`,
    // which is false whenever the switch is missing.
    on = false;
    MicParams& mic = c_.micParams();
    switch (cl.toggle) {
    case ToggleKind::Phantom:
    case ToggleKind::Pad:
    case ToggleKind::Limiter: {
        std::optional<MicParams::Target> t;
        if (isBox())
            t = mic.boxMicTarget(unitId(), boxIdx(), cl.index);
        else if (const Module* m = mod())
            t = mic.micTarget(unitId(), slotOrBox_, m->type == ModType::Madi ? cl.index - 64 : cl.index);
        if (!t)
            return false;
        on = mic.micBit(*t, selectorOf(cl.toggle));
        return true;
    }
    default:
        break;
    }
    // The remaining switches exist on modules only, so with a box selected the lookup fails here.
    const Module* m = mod();
    if (!m)
        return false;
    switch (cl.toggle) {
    case ToggleKind::Power:
        on = IntercomView(*m).linePower().on(cl.index);
        return true;
    case ToggleKind::Termination:
        on = IntercomView(*m).termination().on(cl.index);
        return true;
    case ToggleKind::Emphasis:
        on = Aes3View(*m).emphasis().on(cl.index);
        return true;
    case ToggleKind::Src:
        on = Aes3View(*m).src().on(cl.index);
        return true;
    case ToggleKind::Error:
        on = Aes3View(*m).errors().on(cl.index);
        return true;
    case ToggleKind::GpiDirection:
        if (size_t(cl.index) >= m->grp_exslt_dir.size())
            return false;
        on = m->grp_exslt_dir[size_t(cl.index)] == 1;
        return true;
    case ToggleKind::MadiSrc:
        on = MadiView(*m).src().on();
        return true;
    case ToggleKind::MadiLegacy:
        on = MadiView(*m).legacy().on();
        return true;
    case ToggleKind::MadiOptical:
        on = MadiView(*m).optical().on();
        return true;
    default:
        return false;
    }
}

CellView StripModel::view(const Cell& cl) const
{
    // The defaults describe a visible, read-only cell that is not pending. A cell whose field
    // cannot be found is returned hidden, so a layout may name more than the model holds.
    CellView v;
    const bool edit = editingAllowed();
    switch (cl.kind) {
    case CellKind::Text:
        v.text = cl.text;
        return v;
    case CellKind::Name: {
        const QStringList* cur = nullptr;
        const QStringList* pend = nullptr;
        QString c, p;
        if (const Module* m = mod()) {
            cur = &m->name;
            pend = &m->nameT;
            if (cl.index >= cur->size()) {
                v.visible = false;
                return v;
            }
            c = cur->at(cl.index);
            // The list of pending names may be shorter than the current one. A missing entry is
            // taken as unchanged, so the current name is shown and the box is not marked.
            p = cl.index < pend->size() ? pend->at(cl.index) : c;
        } else if (const CcsBox* b = bx()) {
            if (cl.index < 0 || cl.index >= CcsBox::kChannels) {
                v.visible = false;
                return v;
            }
            c = b->name[size_t(cl.index)];
            p = b->nameT[size_t(cl.index)];
        }
        v.text = p;
        v.pending = p != c;
        v.editable = edit;
        return v;
    }
    case CellKind::Level: {
        // A channel without a peak value keeps 0 and takes the LED colour for that, so level cells
        // stay visible.
        int peak = 0;
        if (const Module* m = mod()) {
            if (const auto* p = elem(m->peak, cl.index))
                peak = *p;
        } else if (const CcsBox* b = bx()) {
            if (cl.index >= 0 && cl.index < CcsBox::kPeaks)
                peak = b->peak[size_t(cl.index)];
        }
        v.led = ledColourOfPeak(peak);
        return v;
    }
    case CellKind::Routing:
    case CellKind::Listen:
    case CellKind::BoxGpi: {
        int32_t *cur, *pend;
        if (!numberFields(cl, cur, pend)) {
            v.visible = false;
            return v;
        }
        v.text = *pend == 0 ? QString() : QString::number(*pend);
        v.pending = *pend != *cur;
        // The third GPI number of a box cannot be edited while the box has nofdr set; the other
        // two are not affected.
        v.editable = edit && !(cl.kind == CellKind::BoxGpi && cl.index == 2 && bx() && bx()->nofdr);
        return v;
    }
    case CellKind::Group:
    case CellKind::Gain:
    case CellKind::InGain:
    case CellKind::CpGain: {
        uint8_t *cur, *pend;
        if (!byteFields(cl, cur, pend)) {
            v.visible = false;
            return v;
        }
        v.pending = *pend != *cur;
        v.editable = edit;
        if (cl.kind == CellKind::Group) {
            v.text = *pend == 0 ? QString() : QString::number(*pend);
        } else if (cl.kind == CellKind::Gain) {
            // The figure shown for a gain can depend on the pad, so the pad state of the same
            // channel is fetched by way of a copied cell. It counts only while padAdded() is on;
            // if no mic is found, padOn stays false.
            bool padOn = false;
            Cell pad = cl;
            pad.kind = CellKind::Toggle;
            pad.toggle = ToggleKind::Pad;
            toggleState(pad, padOn);
            v.text = QString::number(gain::shownMicDb(*pend, c_.micParams().padAdded() && padOn));
            v.steps = true;
        } else if (cl.kind == CellKind::InGain) {
            v.text = QString::number(gain::intcmInDb(*pend));
            v.steps = true;
        } else {
            v.text = gain::cpGainText(*pend);
            v.steps = true;
            // Editing is allowed in modes 0 and 2, so for old intercom modules this takes mode 2
            // away again and leaves cross-point gains editable in mode 0 alone.
            if (const Module* m = mod(); m && m->isOldIntercom() && c_.state().mode != 0)
                v.editable = false;
        }
        return v;
    }
    case CellKind::Toggle:
    case CellKind::Indicator: {
        if (!toggleState(cl, v.on)) {
            v.visible = false;
            return v;
        }
        if (cl.kind == CellKind::Indicator) {
            v.text =
                v.on ? (cl.toggle == ToggleKind::Emphasis ? QStringLiteral("EMP") : QStringLiteral("ERR")) : QString();
            return v;
        }
        if (cl.toggle == ToggleKind::GpiDirection)
            v.text = v.on ? QStringLiteral("Out") : QStringLiteral("In");
        else
            v.text = v.on ? QStringLiteral("ON") : QStringLiteral("OFF");
        v.editable = edit;
        return v;
    }
    }
    return v;
}

int StripModel::pendingCount() const
{
    int n = 0;
    // Builds the whole layout and views every row cell, so the count agrees with what the strip
    // marks as pending. The wide cells are left out because switches and fixed texts carry no
    // pending value. A mic that feeds several outputs has its gain counted once, as only the first
    // of them gets the cell.
    const StripLayout l = layout();
    for (const Row& r : l.rows)
        for (const Cell& c : r.cells)
            if (view(c).pending)
                ++n;
    return n;
}

// --- edits -----------------------------------------------------------------------------------------------

int StripModel::typed(const Cell& cl, const QString& text)
{
    const int id = unitId();
    if (id < 0)
        return kNoCell;
    // Only the numeric kinds use the converted text. Names are passed on as typed, so full-width
    // characters in them survive.
    const QString t = asciiDigits(text);
    const bool empty = t.trimmed().isEmpty();
    const int value = params::readTypedInt(t);
    int rc = kNoCell;
    switch (cl.kind) {
    case CellKind::Name:
        rc = isBox() ? c_.names().changeBoxChName(id, boxIdx(), cl.index, text)
                     : c_.names().changeModChName(id, slotOrBox_, cl.index, text);
        break;
    case CellKind::Routing:
    case CellKind::Listen:
    case CellKind::BoxGpi: {
        int32_t *cur, *pend;
        if (numberFields(cl, cur, pend)) {
            // An emptied number box clears the number (it shows empty for 0).
            *pend = empty ? 0 : value;
            rc = 1;
        }
        break;
    }
    case CellKind::Group: {
        uint8_t *cur, *pend;
        // Clamped before the cast to uint8_t, since a bare cast would wrap a typed 256 round to 0,
        // which means no group. An emptied box does set 0.
        if (byteFields(cl, cur, pend)) {
            *pend = uint8_t(empty ? 0 : gain::clampByte(value));
            rc = 1;
        }
        break;
    }
    case CellKind::Gain: {
        const Module* m = mod();
        rc = isBox() ? c_.micParams().changeBoxGain(id, boxIdx(), cl.index, value)
                     : c_.micParams().ChangingModGain(id, slotOrBox_,
                                                      m && m->type == ModType::Madi ? cl.index - 64 : cl.index, value);
        break;
    }
    case CellKind::InGain:
        // The edit is addressed by its place in the gain array, nine entries per port, the same
        // place byteFields reads.
        rc = c_.intercomParams().ChangingModIntcmGain(id, slotOrBox_, cl.index * 9, gain::typedIntcmInCode(value));
        break;
    case CellKind::CpGain:
        rc = isBox() ? c_.intercomParams().changeBoxCpGain(id, boxIdx(), cl.index, gain::typedCpCode(value))
                     : c_.intercomParams().changeModCpGain(id, slotOrBox_, cl.index, gain::typedCpCode(value));
        break;
    default:
        break;
    }
    // Announced only when a pending value was really taken. The change names the unit's list
    // position and the slot or box, so listeners can tell which strip it concerns.
    if (rc == 1) {
        Change ch = Change::of(ChangeKind::Pending, unitIdx_, slotOrBox_);
        c_.feed().publish(ch);
    }
    return rc;
}

int StripModel::toggle(const Cell& cl)
{
    // Indicators share the ToggleKind values but have their own cell kind, so a click on EMP or
    // ERR ends here.
    if (cl.kind != CellKind::Toggle || !editingAllowed())
        return kNoCell;
    // The action number is chosen by switch and by module or box, following the sharing in
    // selectorOf: power runs as phantom, termination as pad and GPI direction as limiter.
    int id = ActionId::ModPhantom;
    switch (cl.toggle) {
    case ToggleKind::Phantom:
    case ToggleKind::Power:
        id = isBox() ? ActionId::BoxPhantom : ActionId::ModPhantom;
        break;
    case ToggleKind::Pad:
    case ToggleKind::Termination:
        id = isBox() ? ActionId::BoxPad : ActionId::ModPad;
        break;
    case ToggleKind::Limiter:
    case ToggleKind::GpiDirection:
        id = isBox() ? ActionId::BoxLimiter : ActionId::ModLimiter;
        break;
    case ToggleKind::Src:
    case ToggleKind::MadiSrc:
        id = ActionId::ModSrc;
        break;
    case ToggleKind::MadiLegacy:
        id = ActionId::MadiLegacy;
        break;
    case ToggleKind::MadiOptical:
        id = ActionId::MadiOptical;
        break;
    default:
        return kNoCell;
    }
    return actions_.run(id, [&] { return runToggle(cl); });
}

int StripModel::runToggle(const Cell& cl)
{
    const int id = unitId();
    const Module* m = mod();
    int rc = kNoCell;
    if (isBox()) {
        // A box has only the three mic switches, so the selector alone is enough; on modules,
        // sample rate conversion and the MADI switches need calls of their own, and the rest go by
        // selector.
        rc = c_.micParams().ContMicParamBox(id, boxIdx(), cl.index, selectorOf(cl.toggle));
    } else if (m) {
        switch (cl.toggle) {
        case ToggleKind::Src:
            rc = c_.intercomParams().ExecuteChgSrcMod(id, slotOrBox_, cl.index);
            break;
        case ToggleKind::MadiSrc:
            rc = c_.intercomParams().ExecuteChgMADI_Params(id, slotOrBox_, IntercomParams::kMadiSrc);
            break;
        case ToggleKind::MadiLegacy:
            rc = c_.intercomParams().ExecuteChgMADI_Params(id, slotOrBox_, IntercomParams::kMadiLegacy);
            break;
        case ToggleKind::MadiOptical:
            rc = c_.intercomParams().ExecuteChgMADI_Params(id, slotOrBox_, IntercomParams::kMadiOptical);
            break;
        default:
            rc = c_.micParams().ContMicParamMod(selectorOf(cl.toggle), id, slotOrBox_,
                                                m->type == ModType::Madi ? cl.index - 64 : cl.index);
            break;
        }
    }
    // Published whatever the result, so that the strip is drawn again from the model even when the
    // switch was refused.
    c_.feed().publish(isBox() ? ChangeKind::BoxParams : ChangeKind::ModuleParams, unitIdx_, slotOrBox_);
    return rc;
}

int StripModel::step(const Cell& cl, bool up)
{
    if (!editingAllowed())
        return kNoCell;
    int id = 0;
    switch (cl.kind) {
    case CellKind::Gain:
    case CellKind::InGain:
        id = isBox() ? ActionId::BoxGainStep : ActionId::ModGainStep;
        break;
    case CellKind::CpGain:
        id = isBox() ? ActionId::BoxCpStep : ActionId::ModCpStep;
        break;
    default:
        return kNoCell;
    }
    return actions_.run(id, [&] { return runStep(cl, up); });
}

int StripModel::runStep(const Cell& cl, bool up)
{
    const int id = unitId();
    // Direction and channel travel in one number: twice the index, plus 1 for down. Stepping
    // channel 3 down sends 7, stepping it up sends 6. The step calls below all use this form.
    const int dir = up ? 0 : 1;
    int rc = kNoCell;
    const Module* m = mod();
    switch (cl.kind) {
    case CellKind::Gain:
        if (isBox())
            rc = c_.micParams().stepBoxGain1dB(id, boxIdx(), cl.index * 2 + dir);
        else if (m)
            rc = c_.micParams().Chg1dBModGain(id, slotOrBox_,
                                              (m->type == ModType::Madi ? cl.index - 64 : cl.index) * 2 + dir);
        break;
    case CellKind::InGain:
        rc = c_.intercomParams().Chg1dBModInGain(id, slotOrBox_, cl.index * 2 + dir);
        break;
    case CellKind::CpGain:
        rc = isBox() ? c_.intercomParams().stepBoxCpGain1dB(id, boxIdx(), cl.index * 2 + dir)
                     : c_.intercomParams().stepModCpGain1dB(id, slotOrBox_, cl.index * 2 + dir);
        break;
    default:
        break;
    }
    c_.feed().publish(isBox() ? ChangeKind::BoxParams : ChangeKind::ModuleParams, unitIdx_, slotOrBox_);
    return rc;
}

int StripModel::apply(bool copyNames)
{
    if (!editingAllowed() || unitId() < 0)
        return kNoCell;
    // The routing apply copies the source names to the outputs while the copy check box says so.
    Watch w = c_.watch();
    (isBox() ? w.copyNamesBox : w.copyNamesMod) = copyNames;
    // Has to be set before the action runs, because the routing apply inside it is what uses the
    // flag. Only the flag of the strip kind in use is changed; the rest of the Watch is kept.
    c_.setWatch(w);
    return actions_.run(isBox() ? ActionId::BoxApply : ActionId::ModuleApply, [&] {
        // Counted before applying, as afterwards the pending values should match the current ones
        // and the count would say nothing. A result of 1 becomes kDoneWithChanges when something
        // was waiting; other results pass unchanged.
        const bool any = pendingCount() > 0;
        const int rc = isBox() ? applyBox() : applyModule();
        c_.feed().publish(ChangeKind::Routing, unitIdx_, slotOrBox_);
        c_.feed().publish(isBox() ? ChangeKind::BoxParams : ChangeKind::ModuleParams, unitIdx_, slotOrBox_);
        return rc == 1 && any ? kDoneWithChanges : rc;
    });
}

int StripModel::applyModule()
{
    const int id = unitId();
    const int slot = slotOrBox_;
    const Module* m = mod();
    if (!m)
        return kNoCell;
    // The order is gains, then routing, then names. A step that does not return 1 ends the apply,
    // so after a failed gain change neither routing nor names are sent.
    c_.wholeChanges().begin(WholeChange::ModuleApply);
    // Output modules have gains to apply only under remote head-amp control, where their gain
    // cells belong to the mics that feed them.
    const bool remote = c_.micParams().micRemote() && isOutputModule(*m);
    int rc = 1;
    if (m->type == ModType::MicIn || remote)
        rc = c_.micParams().ApplyMicGainChgMod(id, slot, MicParams::Refresh::Yes, true, {});
    else if (m->isIntercom())
        rc = c_.intercomParams().ApplyIntcmGainChgMod(id, slot, true, 0);
    if (rc != 1)
        return rc;
    // A copy and not a reference, because ApplyModule works on the same array and the comparison
    // further down needs the earlier numbers.
    std::vector<int32_t> before = m->rtno;
    rc = c_.routingEdits().ApplyModule(id, slot);
    if (rc != 1)
        return rc;
    // Looked up again after the routing apply instead of relying on the old pointer; if the module
    // is no longer there, the names are not applied.
    if ((m = mod()) == nullptr)
        return kNoCell;
    if (c_.names().ApplyChNameChgMod(id, slot))
        c_.feed().publish(ChangeKind::Names, unitIdx_, slot);
    // New routing can mean that outputs are fed by other mics, so their sources are read again,
    // but only when the numbers really differ. This call takes the unit's list position, unlike
    // the calls above, which take its ID.
    if (remote && before != m->rtno)
        c_.micParams().ReadRemoteSources(unitIdx_, slot, -1, ReadOccasion::Selected);
    return 1;
}

int StripModel::applyBox()
{
    const int id = unitId();
    const int idx = boxIdx();
    const CcsBox* b = bx();
    if (!b)
        return kNoCell;
    c_.wholeChanges().begin(WholeChange::BoxApply);
    int rc = c_.micParams().ApplyMicGainChgBox(id, idx, true, 0);
    // Intercom gains are applied only for the two box types that have intercom rows, and only
    // after the mic gains succeeded. The order and the early returns match applyModule.
    if (rc == 1 && (b->type == BoxType::Commentary || b->type == BoxType::Remote))
        rc = c_.intercomParams().ApplyIntcmGainChgBox(id, idx, true, {0, 0, 0, 0});
    if (rc != 1)
        return rc;
    rc = c_.routingEdits().ApplyBox(id, idx);
    if (rc != 1)
        return rc;
    // The names change is published only when the call reports that it applied some, which spares
    // the other pages a full redraw.
    if (c_.names().ApplyChNameChgBox(id, idx))
        c_.feed().publish(ChangeKind::Names, unitIdx_, slotOrBox_);
    return 1;
}

} // namespace cvm::ui::editor
