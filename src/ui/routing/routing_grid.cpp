/*
 * Turns the routing list into display rows and answers questions about them. rebuild clears the
 * rows and fills them through addNumber and addUnnumbered, which take their cell texts from
 * endTexts and the group cell from fillGroup. rowOfNumber, hasEdits and dropTarget read the rows
 * of the last rebuild, so they are stale after a model change until rebuild runs again.
 * nextUnusedNumber reads the routing list directly. The drag code functions and parseGroupCell
 * stand apart and use no grid state.
 */
#include "ui/routing/routing_grid.h"

#include "base/message_tables.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "model/type_text.h"
#include "routing/routing_channel.h"

#include <algorithm>

namespace cvm::ui {

namespace {

// A tentative source (dropped, not applied) carries its unit ID + 100.
uint8_t realUnit(uint8_t u)
{
    // 103 becomes 3, while 255 stays as it is because it means no unit.
    return u >= 100 && u != 255 ? static_cast<uint8_t>(u - 100) : u;
}

// Compares without regard to order: both lists are taken by value and sorted here, so the same
// destinations added in another sequence do not count as an edit.
bool sameDestinations(std::vector<DsnCh> a, std::vector<DsnCh> b)
{
    auto key = [](const DsnCh& d) { return std::tuple(d.ch.unit, d.ch.slot, d.ch.ch, d.subch); };
    auto less = [&](const DsnCh& x, const DsnCh& y) { return key(x) < key(y); };
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    return a == b;
}

} // namespace

// Packs four numbers into one int. Unit 2, slot 5, panel 1, row 30 give 40000000 + 1000000 + 200 +
// 30 = 41000230. To come back unchanged, the slot or box must be below 100, the panel below 1000
// and the row below 200, otherwise a field carries into the next. Units up to 106 fit a 32-bit int
// with any such values.
int DragCode::encode(int unitId, int slotOrBox, int panel, int row)
{
    return unitId * 20000000 + slotOrBox * 200000 + panel * 200 + row;
}

DragCode DragCode::decode(int code)
{
    DragCode d;
    // A negative code gives the same all-zero result as code 0, so a caller that must tell them
    // apart has to test the code first.
    if (code < 0)
        return d;
    d.unitId = code / 20000000;
    d.slotOrBox = (code / 200000) % 100;
    d.panel = (code / 200) % 1000;
    d.row = code % 200;
    return d;
}

// Fills the texts from left to right and stops at what cannot be found: an unknown unit or
// negative channel leaves all four empty, a missing module or box leaves just the unit number.
// Units and module channels count from 0 inside and from 1 on screen.
std::array<QString, 4> RoutingGrid::endTexts(int unitId, int slotOrBox, int ch, bool output) const
{
    std::array<QString, 4> t;
    const VxbUnit* u = model_.unitById(unitId);
    if (!u || ch < 0)
        return t;
    t[0] = QString::number(unitId + 1);
    if (slotOrBox < kBoxSlotBase) {
        const Module* m = u->VxbMod(slotOrBox);
        if (!m)
            return t;
        t[1] = ConstData::slotLetter(slotOrBox) + QStringLiteral(": ") + ConstData::modStr(m->type);
        t[2] = QString::number(ch + 1);
        // An intercom 4-wire port has two name entries, input first: port index 3 uses entry 6 as
        // a source and entry 7 as a destination.
        const int idx = m->type == ModType::Intcm4W ? 2 * ch + (output ? 1 : 0) : ch;
        // A non-empty nameT entry wins over name; an index beyond both lists gives an empty text.
        t[3] = idx < m->nameT.size() && !m->nameT[idx].isEmpty() ? m->nameT[idx]
                                                                 : (idx < m->name.size() ? m->name[idx] : QString());
        return t;
    }
    // Box addresses start at kBoxSlotBase, so subtracting it gives the box ID, which is shown in
    // hexadecimal below.
    const CcsBox* b = u->box(u->idxOfBox(static_cast<uint8_t>(slotOrBox - kBoxSlotBase)));
    if (!b)
        return t;
    t[1] = QString::number(b->id, 16) + QStringLiteral(": ") + BoxType2Str(b->type, b->chnum, true);
    // These two types number their channels from 1. On the others the first two channels have
    // texts of their own and numbering starts after them: channel index 2 shows "1", index 5 shows
    // "4".
    if (b->type == BoxType::Audio44 || b->type == BoxType::Audio8)
        t[2] = QString::number(ch + 1);
    else if (ch < 2)
        t[2] = texts_.text(MsgTable::VxbStdText, ch == 0 ? 4 : 11);
    else
        t[2] = QString::number(ch - 1);
    t[3] = ch < CcsBox::kChannels && !b->nameT[size_t(ch)].isEmpty() ? b->nameT[size_t(ch)] : b->ReadBoxName(ch);
    return t;
}

void RoutingGrid::fillGroup(RtGridRow& row, const ChAddr& src) const
{
    const RtChannel rc = findRtChannel(model_, src.unit, src.slot, src.ch);
    const uint8_t* cur = rc.valid() ? rc.group(false) : nullptr;
    const uint8_t* pend = rc.valid() ? rc.group(true) : nullptr;
    if (!cur || !pend)
        return;
    // The pending group decides the text. Current 3 and pending 5 show "L5", current 3 and pending
    // 0 show "del", and both 0 leave the cell empty. The first two are italic because the values
    // differ.
    if (*pend != 0)
        row.text[ColGrp] = QStringLiteral("L") + QString::number(*pend);
    else if (*cur != 0)
        row.text[ColGrp] = QStringLiteral("del");
    row.groupItalic = *pend != *cur;
}

void RoutingGrid::fillSource(RtGridRow& row, const ChAddr& src, const Routing& entry) const
{
    const auto t = endTexts(src.unit, src.slot, src.ch, false);
    row.text[ColSrcUid] = t[0];
    row.text[ColSrcSltBx] = t[1];
    row.text[ColSrcCh] = t[2];
    // A name given to the routing entry replaces the channel's own name.
    row.text[ColSrcNm] = entry.name.isEmpty() ? t[3] : entry.name;
    row.src = src;
    row.srcChannelParity = src.ch % 2;
    fillGroup(row, src);
}

// Compares source and destinations, not the name. The source keeps its + 100 mark here, so a
// tentative source differs from the same channel stored without it. A number absent from either
// list counts as unchanged.
bool RoutingGrid::changedSinceSnapshot(int n) const
{
    const Routing* now = model_.rtlst.byNumber(n);
    const Routing* then = model_.rtlst_bk.byNumber(n);
    if (!now || !then)
        return false;
    return !(now->src == then->src) || !sameDestinations(now->dsns, then->dsns);
}

void RoutingGrid::addNumber(int n, bool edit)
{
    const Routing* entry = model_.rtlst.byNumber(n);
    if (!entry)
        return;
    RtRowState state = RtRowState::Unused;
    if (entry->hasSrc())
        state = entry->dNum() > 0 ? RtRowState::Complete : RtRowState::NoOutput;
    else if (entry->dNum() > 0)
        state = RtRowState::NoInput;
    // Overrides whichever state was found above, so an edited number no longer shows whether it is
    // complete.
    if (edit && changedSinceSnapshot(n))
        state = RtRowState::Edited;
    // A number without destinations still needs one row to be visible and to take drops. With
    // three destinations it gets three rows, and the number and source stand in the first.
    const int count = std::max(1, entry->dNum());
    for (int i = 0; i < count; ++i) {
        RtGridRow row;
        row.number = n;
        row.first = i == 0;
        row.state = state;
        if (row.first) {
            row.text[ColRtNo] = QString::number(n);
            if (entry->hasSrc())
                fillSource(row, ChAddr(realUnit(entry->src.unit), entry->src.slot, entry->src.ch), *entry);
            else
                row.text[ColSrcNm] = entry->name;
        }
        if (i < entry->dNum()) {
            const DsnCh& d = entry->dsns[size_t(i)];
            row.dsn = d;
            const auto t = endTexts(d.ch.unit, d.ch.slot, d.ch.ch, true);
            row.text[ColDsnUid] = t[0];
            row.text[ColDsnSltBx] = t[1];
            row.text[ColDsnCh] = t[2];
            row.text[ColDsnNm] = t[3];
            // Sub-channels 0 to 7 show as 1 to 8; 255 means none and leaves the cell empty.
            if (d.subch != 255)
                row.text[ColSubCh] = QString::number(d.subch + 1);
        }
        // Continuation rows follow the colour of their number's first row.
        if (!row.first)
            row.srcChannelParity = rows_.back().srcChannelParity;
        rows_.push_back(row);
    }
}

void RoutingGrid::addUnnumbered(const ChAddr& in, bool edit)
{
    RtGridRow row;
    row.number = 0;
    row.text[ColRtNo] = QStringLiteral("--");
    const auto t = endTexts(in.unit, in.slot, in.ch, false);
    row.text[ColSrcUid] = t[0];
    row.text[ColSrcSltBx] = t[1];
    row.text[ColSrcCh] = t[2];
    row.text[ColSrcNm] = t[3];
    // dropTarget hands this address back when outputs are dropped on the row.
    row.src = in;
    fillGroup(row, in);
    // An input that still carries a current number was disconnected in this edit.
    const RtChannel rc = findRtChannel(model_, in.unit, in.slot, in.ch);
    const int32_t* cur = rc.valid() ? rc.own(false) : nullptr;
    row.state = edit && cur && *cur != 0 ? RtRowState::Edited : RtRowState::NoNumber;
    rows_.push_back(row);
}

void RoutingGrid::rebuild(RtOrder order, bool edit)
{
    order_ = order;
    rows_.clear();
    trailingStart_ = 0;
    if (order == RtOrder::ByNumber) {
        for (int n = 1; n <= kMaxRtNo; ++n)
            addNumber(n, edit);
        return;
    }
    // Indexed directly by routing number, hence the extra element. It keeps a number from being
    // listed twice.
    std::array<bool, kMaxRtNo + 1> listed{};
    auto addInput = [&](int unitId, int slotOrBox, int ch) {
        const RtChannel rc = findRtChannel(model_, unitId, slotOrBox, ch);
        const int32_t* pend = rc.valid() ? rc.own(true) : nullptr;
        const int n = pend ? *pend : 0;
        const Routing* entry = model_.rtlst.byNumber(n);
        // The channel's pending number is believed only if the list entry names this very channel
        // as its source. Otherwise the input is shown as "--" and the number stays free for its
        // real source or for the trailing rows.
        const bool carries = entry && entry->hasSrc() && realUnit(entry->src.unit) == unitId &&
                             entry->src.slot == slotOrBox && entry->src.ch == ch;
        if (carries && !listed[size_t(n)]) {
            listed[size_t(n)] = true;
            addNumber(n, edit);
        } else {
            addUnnumbered(ChAddr(uint8_t(unitId), uint8_t(slotOrBox), uint8_t(ch)), edit);
        }
    };
    const bool fs96 = model_.isFs96();
    for (const VxbUnit& u : model_.vxbs.units) {
        for (int s = 0; s < 11; ++s) {
            const Module* m = u.VxbMod(s);
            if (!m)
                continue;
            const int n = moduleInputCount(*m, fs96);
            for (int ch = 0; ch < n; ++ch)
                if (!madiChannelMissing(*m, fs96, ch))
                    addInput(u.id, s, ch);
        }
        for (const CcsBox& b : u.boxes) {
            for (int ch = 0; ch < CcsBox::kChannels; ++ch) {
                if (!isBoxInputCh(b, ch))
                    continue;
                // Listen-only channels get no row.
                RtChannel rc = findRtChannel(model_, u.id, kBoxSlotBase + b.id, ch);
                if (rc.valid() && !rc.listenOnly())
                    addInput(u.id, kBoxSlotBase + b.id, ch);
            }
        }
    }
    // Must be taken after the last input row and before the remaining numbers are added, since
    // dropTarget uses it as the border between the two parts.
    trailingStart_ = static_cast<int>(rows_.size());
    for (int n = 1; n <= kMaxRtNo; ++n)
        if (!listed[size_t(n)])
            addNumber(n, edit);
}

// Call it with 1 or more: "--" rows carry number 0 and count as first rows, so 0 would find the
// first of them.
int RoutingGrid::rowOfNumber(int n) const
{
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].number == n && rows_[i].first)
            return static_cast<int>(i);
    return -1;
}

// Edited states exist only after a rebuild with edit set, but a differing group counts in either
// mode.
bool RoutingGrid::hasEdits() const
{
    return std::any_of(rows_.begin(), rows_.end(),
                       [](const RtGridRow& r) { return r.state == RtRowState::Edited || r.groupItalic; });
}

int RoutingGrid::nextUnusedNumber() const
{
    for (int n = 1; n <= kMaxRtNo; ++n) {
        const Routing* r = model_.rtlst.byNumber(n);
        if (r && !r->hasSrc() && r->dNum() == 0)
            return n;
    }
    return 0;
}

DropTarget RoutingGrid::dropTarget(int row, bool input) const
{
    DropTarget t;
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        t.warning = 7;
        return t;
    }
    // In input order, inputs go only onto the numbers listed after the input rows.
    if (order_ == RtOrder::ByInput && input && row < trailingStart_) {
        t.warning = 15;
        return t;
    }
    const RtGridRow& r = rows_[size_t(row)];
    if (r.number != 0) {
        t.number = r.number;
        return t;
    }
    // Reached only by outputs dropped in input order: "--" rows do not exist in number order, and
    // inputs dropped on them were turned away above. The number is just proposed here; nothing in
    // the model changes.
    t.number = nextUnusedNumber();
    if (t.number == 0) {
        t.warning = 16;
        return t;
    }
    t.onUnnumberedInput = true;
    t.input = r.src;
    return t;
}

QString RoutingGrid::rowColour(const RtGridRow& row, RtOrder order)
{
    // Neighbouring numbers, or neighbouring channels in input order, alternate between two shades:
    // number 7 has parity 1 and is LightGray when complete. The other states, apart from Edited,
    // have one fixed colour.
    const int parity = order == RtOrder::ByNumber ? row.number % 2 : row.srcChannelParity;
    switch (row.state) {
    case RtRowState::Complete:
        return parity == 0 ? QStringLiteral("WhiteSmoke") : QStringLiteral("LightGray");
    case RtRowState::NoOutput:
        return QStringLiteral("LightYellow");
    case RtRowState::NoInput:
        return QStringLiteral("LightPink");
    case RtRowState::Unused:
        return QStringLiteral("LightBlue");
    case RtRowState::Edited:
        return parity == 0 ? QStringLiteral("LightGreen") : QStringLiteral("DarkSeaGreen");
    case RtRowState::NoNumber:
        return QStringLiteral("Moccasin");
    }
    return QStringLiteral("WhiteSmoke");
}

QString RoutingGrid::stateMark(RtRowState s)
{
    switch (s) {
    case RtRowState::Complete:
        return QStringLiteral("circle");
    case RtRowState::NoOutput:
        return QStringLiteral("triangle");
    case RtRowState::NoInput:
        return QStringLiteral("square");
    case RtRowState::Unused:
        return QString();
    case RtRowState::Edited:
        return QStringLiteral("star");
    case RtRowState::NoNumber:
        return QStringLiteral("cross");
    }
    return QString();
}

// Accepts "L5", "l5" and plain "5" alike. On failure, as for "L0" or "L13", group keeps its old
// value.
bool RoutingGrid::parseGroupCell(const QString& textIn, int& group)
{
    const QString text = textIn.trimmed();
    if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("--")) {
        group = 0;
        return true;
    }
    QString digits = text;
    if (digits.startsWith(QLatin1Char('L')) || digits.startsWith(QLatin1Char('l')))
        digits = digits.mid(1);
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok || n < 1 || n > kMaxGroups)
        return false;
    group = n;
    return true;
}

} // namespace cvm::ui
