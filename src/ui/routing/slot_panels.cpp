/*
 * Turns the model's units, modules and boxes into plain panel data that can be drawn without
 * looking at the model again. buildSlotPanels walks the units and calls modulePanel or boxPanel,
 * which step a counter through ChkInOutMod or ChkInOutBox until no further row is reported. For
 * each row they find a label, the current and pending routing numbers and a name, and makeRow
 * turns these into text and flags. The result holds copies, so it has to be built again after the
 * model changes.
 */
#include "ui/routing/slot_panels.h"

#include "base/message_tables.h"
#include "model/channel_rows.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "model/type_text.h"
#include "routing/routing_channel.h"

namespace cvm::ui {

namespace {

QString moduleColour(uint8_t type)
{
    switch (type) {
    case ModType::MicIn:
        return QStringLiteral("LightBlue");
    case ModType::LineIn:
        return QStringLiteral("Plum");
    case ModType::LineOut:
        return QStringLiteral("LightCoral");
    case ModType::Aes3In:
        return QStringLiteral("LightGreen");
    case ModType::Aes3Out:
        return QStringLiteral("DarkSeaGreen");
    case ModType::IntcmSngl:
    case ModType::Intcm2W:
        return QStringLiteral("Orange");
    case ModType::Aes3Bid:
        return QStringLiteral("Aquamarine");
    case ModType::Intcm4W:
        return QStringLiteral("Khaki");
    case ModType::Madi:
        return QStringLiteral("YellowGreen");
    default:
        return QStringLiteral("LightSlateGray");
    }
}

QString boxColour(uint8_t type)
{
    switch (type) {
    case BoxType::Commentary:
        return QStringLiteral("Azure");
    case BoxType::Remote:
        return QStringLiteral("LemonChiffon");
    case BoxType::Audio44:
    case BoxType::Audio8:
        return QStringLiteral("MistyRose");
    default:
        return QStringLiteral("LightSlateGray");
    }
}

// A pending name wins only when it is not empty, so an emptied pending entry still shows the
// current name; an index outside both lists gives an empty string.
QString nameAt(const QStringList& names, const QStringList& pending, int i)
{
    if (i >= 0 && i < pending.size() && !pending[i].isEmpty())
        return pending[i];
    return i >= 0 && i < names.size() ? names[i] : QString();
}

// Shows the pending number, not the current one: label 3 with current 10, pending 12 and name
// Vocal gives "3[12]: Vocal" and sets changed. Zero counts as no number and prints as "--", and so
// does a null pend, which also keeps changed false.
SlotPanelRow makeRow(const QString& label, const int32_t* cur, const int32_t* pend, const QString& name, int dir)
{
    SlotPanelRow r;
    const int32_t n = pend ? *pend : 0;
    r.text = label + QStringLiteral("[") + (n != 0 ? QString::number(n) : QStringLiteral("--")) +
             QStringLiteral("]: ") + name;
    r.dir = dir;
    r.changed = cur && pend && *cur != *pend;
    r.numbered = n != 0;
    return r;
}

// The talk row ("in") and listen rows ("o1".."o8") of an intercom channel.
void intercomRow(const RtChannel& rc, int sub, QString& label, const int32_t*& cur, const int32_t*& pend)
{
    label = sub == 0 ? QStringLiteral("in") : QStringLiteral("o") + QString::number(sub);
    cur = sub == 0 ? rc.own(false) : rc.listen(sub, false);
    pend = sub == 0 ? rc.own(true) : rc.listen(sub, true);
}

SlotPanel modulePanel(SystemModel& model, const VxbUnit& u, int s, const Module& m, int index)
{
    SlotPanel p;
    p.unitId = u.id;
    p.slotOrBox = s;
    p.panelIndex = index;
    p.slotText = ConstData::slotLetter(s);
    p.typeText = ConstData::modStr(m.type);
    p.colour = moduleColour(m.type);
    const bool fs96 = model.isFs96();
    for (int order = 0; order < 200; ++order) {
        int ch = 0, sub = 0;
        // order counts displayed rows, while ch and sub come back as the channel and the intercom
        // part that row stands for; 200 only bounds the loop.
        const int dir = ChkInOutMod(m, fs96, order, ch, sub);
        if (dir == RowDir::None)
            break;
        QString label, name;
        const int32_t *cur = nullptr, *pend = nullptr;
        if (m.isIntercom()) {
            intercomRow(findRtChannel(model, u.id, s, ch), sub, label, cur, pend);
            // An Intcm4W channel has two name entries, one for talk and one that its listen rows
            // share: channel 3 reads entry 6 for "in" and entry 7 for "o1" onwards. The other
            // intercom types have one per channel.
            name = nameAt(m.name, m.nameT, m.type == ModType::Intcm4W ? 2 * ch + (sub == 0 ? 0 : 1) : ch);
        } else {
            // Madi outputs sit in the upper half of the channels and are numbered from 1 again:
            // with chnum 128, channel 64 is out1.
            if (m.type == ModType::Madi)
                label = dir == RowDir::Input ? QStringLiteral("in") + QString::number(ch + 1)
                                             : QStringLiteral("out") + QString::number(ch - m.chnum / 2 + 1);
            else
                label = QString::number(ch + 1);
            // Both arrays must reach the channel, or the pointers stay null and the row shows no
            // number.
            if (size_t(ch) < m.rtno.size() && size_t(ch) < m.rtnoT.size()) {
                cur = &m.rtno[size_t(ch)];
                pend = &m.rtnoT[size_t(ch)];
            }
            name = nameAt(m.name, m.nameT, ch);
        }
        p.rows.push_back(makeRow(label, cur, pend, name, dir));
    }
    return p;
}

SlotPanel boxPanel(SystemModel& model, const MessageTables& texts, const VxbUnit& u, const CcsBox& b, int index)
{
    SlotPanel p;
    p.unitId = u.id;
    p.slotOrBox = kBoxSlotBase + b.id;
    p.panelIndex = index;
    p.slotText = QStringLiteral("BOX ") + QString::number(b.id, 16).toUpper();
    p.typeText = BtId2BtName(b.type, b.chnum, 0);
    p.colour = boxColour(b.type);
    for (int order = 0; order < 200; ++order) {
        int ch = 0, sub = 0;
        const int dir = ChkInOutBox(b, order, ch, sub);
        if (dir == RowDir::None)
            break;
        const RtChannel rc = findRtChannel(model, u.id, p.slotOrBox, ch);
        QString label;
        const int32_t *cur = nullptr, *pend = nullptr;
        if (rc.isIntercom()) {
            intercomRow(rc, sub, label, cur, pend);
        } else {
            if ((b.type == BoxType::Commentary || b.type == BoxType::Remote) && ch < 2)
                label = texts.text(MsgTable::VxbStdText, ch == 0 ? 4 : 11);
            else
                label = QString::number(ch + 1);
            if (ch < CcsBox::kRtnos) {
                cur = &b.rtno[size_t(ch)];
                pend = &b.rtnoT[size_t(ch)];
            }
        }
        // The bound is tested before nameT is indexed; past it, or with an empty pending name,
        // ReadBoxName supplies the text.
        const QString name =
            ch < CcsBox::kChannels && !b.nameT[size_t(ch)].isEmpty() ? b.nameT[size_t(ch)] : b.ReadBoxName(ch);
        p.rows.push_back(makeRow(label, cur, pend, name, dir));
    }
    return p;
}

} // namespace

std::vector<SlotPanel> buildSlotPanels(SystemModel& model, const MessageTables& texts)
{
    std::vector<SlotPanel> panels;
    for (const VxbUnit& u : model.vxbs.units) {
        for (int s = 0; s < 11; ++s) {
            const Module* m = u.VxbMod(s);
            const uint8_t cls = m ? m->ioType() : IoClass::NoAudio;
            // The class test is a range, so it relies on the order of the IoClass values; an empty
            // slot counts as NoAudio and gets no panel. The size before the push is the new
            // panel's index, which keeps panelIndex equal to its position in the vector.
            if (m && cls >= IoClass::Input && cls <= IoClass::Intercom)
                panels.push_back(modulePanel(model, u, s, *m, static_cast<int>(panels.size())));
        }
        for (const CcsBox& b : u.boxes)
            panels.push_back(boxPanel(model, texts, u, b, static_cast<int>(panels.size())));
    }
    return panels;
}

} // namespace cvm::ui
