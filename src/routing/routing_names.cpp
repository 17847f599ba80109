// Routing-number names and the channel names derived from them; the tooltip text of a number and the
// dialog about an invalid number.

#include "base/message_tables.h"
#include "base/ui_port.h"
#include "base/warning_texts.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "model/type_text.h"
#include "routing/routing_channel.h"
#include "routing/routing_numbers.h"

namespace cvm {

namespace {

// The index has to fit both lists, so a bad one changes neither. With `current` set both entries
// get the same text, which leaves no pending name change behind.
void setModuleName(Module& m, int idx, const QString& name, bool current)
{
    if (idx < 0 || idx >= m.nameT.size() || idx >= m.name.size())
        return;
    m.nameT[idx] = name;
    if (current)
        m.name[idx] = name;
}

} // namespace

// Reads one row of number names. The second field is a zero-based start index followed by '+', and
// up to ten names follow it: "20+" puts fields[2] at index 20, which is number 21, and fields[11]
// at index 29. A row without the '+' or with a start that is no number is ignored, and an empty
// field keeps the name already stored.
void RoutingNumbers::CopyNRNdata2RtLstDirectly(const QStringList& fields)
{
    if (fields.size() < 2)
        return;
    QString startText = fields[1].trimmed();
    if (!startText.endsWith(QLatin1Char('+')))
        return;
    startText.chop(1);
    bool ok = false;
    const int start = startText.toInt(&ok);
    if (!ok || start < 0)
        return;
    for (int i = 0; i < 10 && 2 + i < fields.size(); ++i) {
        if (fields[2 + i].isEmpty())
            continue;
        if (Routing* r = model_.rtlst.at(start + i))
            r->name = fields[2 + i];
    }
}

// Names each number after its source channel. Without `merge`, a number that has no source loses
// its name; with it, that name stays. If the source cannot be resolved, GetSrcChName does not
// return 1 and the old name stays in both modes. The sources come from the routing list, so that
// must be rebuilt first.
void RoutingNumbers::CopyAllChName2NRN(bool merge)
{
    for (int i = 0; i < kMaxRtNo; ++i) {
        Routing* r = model_.rtlst.at(i);
        if (!r)
            continue;
        if (r->hasSrc()) {
            QString name;
            if (GetSrcChName(i + 1, name) == 1)
                r->name = name;
        } else if (!merge && !r->name.isEmpty()) {
            r->name.clear();
            feed().publish(Change::of(ChangeKind::Names).withParams(ParamRoutingNumber).aboutNumber(i + 1));
        }
    }
}

// Works the other way round from CopyAllChName2NRN: an input channel takes the name of its own
// current number. The name is written as current and pending together, which also replaces a
// pending name edit. An empty number name leaves the channel's name alone.
void RoutingNumbers::SetRtNoName2Channel()
{
    auto nameOf = [&](int32_t n) -> QString {
        const Routing* r = model_.rtlst.byNumber(n);
        return r ? r->name : QString();
    };
    const bool fs96 = model_.isFs96();
    for (VxbUnit& u : model_.vxbs.units) {
        for (int s = 0; s < u.nos; ++s) {
            Module* m = u.VxbMod(s);
            if (!m)
                continue;
            const int inputs = moduleInputCount(*m, fs96);
            for (int c = 0; c < inputs; ++c) {
                const RtChannel rc = findRtChannel(model_, u.id, s, c);
                const int32_t* own = rc.valid() ? rc.own(false) : nullptr;
                const QString name = own ? nameOf(*own) : QString();
                if (name.isEmpty())
                    continue;
                // A 4-wire port owns two name entries, the even one for itself, so port 1 writes
                // entry 2. The published channel stays the port index c.
                setModuleName(*m, m->type == ModType::Intcm4W ? 2 * c : c, name, true);
                publishFor(ChangeKind::Names, u.id, s, ParamName, c);
            }
        }
        for (CcsBox& b : u.boxes) {
            for (int c = 0; c < CcsBox::kChannels; ++c) {
                if (!isBoxInputCh(b, c) || (b.type == BoxType::Remote && c < 2))
                    continue;
                const RtChannel rc = findRtChannel(model_, u.id, kBoxSlotBase + b.id, c);
                const int32_t* own = rc.valid() ? rc.own(false) : nullptr;
                QString name = own ? nameOf(*own) : QString();
                if (name.isEmpty())
                    continue;
                b.RenameBox(c, name, 1);
                publishFor(ChangeKind::Names, u.id, kBoxSlotBase + b.id, ParamName, c);
            }
        }
    }
}

// Gives outputs the name of the source behind their current number, as a pending name; the current
// name is not changed. A negative code from GetSrcChName ends the copy at once, and the names
// copied before it stay pending.
int RoutingNumbers::CopyInChName2OutCh(int unitId, int slot, bool onlyNamed)
{
    VxbUnit* u = model_.unitById(unitId);
    Module* m = u ? u->VxbMod(slot) : nullptr;
    if (!m)
        return kRtNoModule;
    // Writes the source's name of number n into output name entry idx, unless the output has a pending
    // name change of its own.
    auto copy = [&](int32_t n, int idx) -> int {
        // An output without a number, or without a name entry, counts as done, so that the loops
        // below carry on with the next channel.
        if (n <= 0 || idx < 0 || idx >= m->name.size() || idx >= m->nameT.size())
            return 1;
        const Routing* r = model_.rtlst.byNumber(n);
        if (!r || (onlyNamed && r->name.isEmpty()))
            return 1;
        QString src;
        const int32_t found = GetSrcChName(n, src);
        if (found < 0)
            return found;
        if (found == 1 && m->name[idx] == m->nameT[idx] && m->nameT[idx] != src)
            m->nameT[idx] = src;
        return 1;
    };
    const uint8_t cls = m->ioType();
    if (cls == IoClass::Output || cls == IoClass::Both) {
        // The second half of a combined module is its outputs: with 16 channels the loop runs over
        // 8..15.
        const int first = cls == IoClass::Both ? m->chnum / 2 : 0;
        for (int c = first; c < m->chnum && size_t(c) < m->rtno.size(); ++c) {
            if (madiChannelMissing(*m, model_.isFs96(), c))
                continue;
            if (const int r = copy(m->rtno[size_t(c)], c); r != 1)
                return r;
        }
    } else if (cls == IoClass::Intercom && m->type == ModType::Intcm4W) {
        // Only a 4-wire port has a name of its own for what it hears (its "T" side, entry 2p + 1); a
        // single or 2-wire port has one name, its own, which its listen sources never overwrite.
        for (int p = 0; p < std::min<int>(m->chnum, 2); ++p)
            for (int k = 1; k <= 8; ++k) {
                const size_t e = size_t(9 * p + k);
                if (e >= m->intcmRtno.size())
                    break;
                // The first source name that differs from the entry wins. Once it is copied, name
                // and nameT differ, so the remaining listen numbers of the port see a pending
                // change and leave it alone.
                if (const int r = copy(m->intcmRtno[e], 2 * p + 1); r != 1)
                    return r;
            }
    }
    return 1;
}

// The box counterpart of CopyInChName2OutCh, with the same result codes. `boxIdx` is a position in
// the unit's box list, not a box ID.
int RoutingNumbers::CopyInChName2OutChBox(int unitId, int boxIdx)
{
    VxbUnit* u = model_.unitById(unitId);
    CcsBox* b = u ? u->box(boxIdx) : nullptr;
    if (!b)
        return kRtNoModule;
    auto copy = [&](int32_t n, int c) -> int {
        if (n <= 0)
            return 1;
        QString src;
        const int32_t found = GetSrcChName(n, src);
        if (found < 0)
            return found;
        if (found == 1 && b->name[size_t(c)] == b->nameT[size_t(c)] && b->nameT[size_t(c)] != src)
            b->nameT[size_t(c)] = src;
        return 1;
    };
    // A box's intercom channel has one name, its own: what it listens to never renames it.
    if (b->type == BoxType::Audio44 || b->type == BoxType::Audio8) {
        for (int c = 0; c < std::min<int>(b->BoxChMax(), CcsBox::kRtnos); ++c)
            if (!isBoxInputCh(*b, c))
                if (const int r = copy(b->rtno[size_t(c)], c); r != 1)
                    return r;
    }
    return 1;
}

// Builds the text for one number: its source and, unless `onlyInput` is set, a line for each
// destination. Units and channels are counted from 1 in the text, so unit ID 0 and channel 4
// appear as 1 and 5. The full form stays empty unless numberDisplay is 1.
QString RoutingNumbers::strRtLst4Tip(int32_t number, bool onlyInput) const
{
    if (!onlyInput && watch().numberDisplay != 1)
        return {};
    const Routing* r = model_.rtlst.byNumber(number);
    if (!r)
        return onlyInput ? QStringLiteral("err") : QString();
    auto describe = [&](int unitId, int slotOrBox, int ch) {
        const QString where =
            slotOrBox < kBoxSlotBase ? ConstData::slotLetter(slotOrBox) : SlotOrBoxStr(slotOrBox, true);
        return QString::number(unitId + 1) + QLatin1Char('-') + where + QLatin1Char('-') + QString::number(ch + 1) +
               QStringLiteral(" [") + channelName(unitId, slotOrBox, ch) + QLatin1Char(']');
    };
    QString src;
    if (r->hasSrc()) {
        // Takes off the mark of a tentative source, as GetSrcChName does: 102 means unit ID 2 and
        // is shown as 3.
        const int uid = r->src.unit >= 100 ? r->src.unit - 100 : r->src.unit;
        src = describe(uid, r->src.slot, r->src.ch);
    }
    if (onlyInput)
        return r->hasSrc() ? src : texts_.text(MsgTable::EditorTexts, 22);
    QString tip = texts_.text(MsgTable::EditorTexts, 20) + QLatin1Char('\r') + src + QLatin1Char('\r') +
                  texts_.text(MsgTable::EditorTexts, 21);
    for (const DsnCh& d : r->dsns)
        tip += QLatin1Char('\r') + describe(d.ch.unit, d.ch.slot, d.ch.ch);
    return tip;
}

// Turns a position packed by encodeRtPosition, such as RestructRoutingList returns for a bad
// number, into a message that names the channel. The position holds the unit's index in the list,
// not its ID, hence unitAt here and u->id in the text.
void RoutingNumbers::DetectAndShowInvalidRtGrpNoCh(int32_t position)
{
    int ui = 0, slot = 0, ch = 0, k = 0;
    decodeRtPosition(position, ui, slot, ch, k);
    const VxbUnit* u = model_.vxbs.unitAt(ui);
    if (!u)
        return;
    int boxType = 0;
    if (slot >= kBoxSlotBase) {
        if (const CcsBox* b = u->box(u->idxOfBox(static_cast<uint8_t>(slot - kBoxSlotBase))))
            boxType = b->type;
    }
    QString msg = texts_.text(MsgTable::WarMsgs, WarningText::InvalidNumberAt) + QLatin1Char('\n') +
                  StrUidSltCh(texts_, u->id, slot, ch, boxType);
    const Module* m = slot < kBoxSlotBase ? u->VxbMod(slot) : nullptr;
    // On an intercom module k tells the port's numbers apart: 0 is its own and is shown as "in",
    // while 3 is the third one it listens to and is shown as "o3".
    if (m && m->isIntercom())
        msg += k != 0 ? QStringLiteral("[ o") + QString::number(k) + QStringLiteral(" ]") : QStringLiteral("[ in ]");
    if (u->firmwareNumber() >= 360)
        msg += QStringLiteral("\n\n") + texts_.text(MsgTable::WarMsgs, WarningText::SetNumbersAgain);
    ui_.ShowWarningDialog(msg, DialogButtons::Ok, DialogIcon::Warning, true);
}

} // namespace cvm
