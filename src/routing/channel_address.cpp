/*
 * Converts between channel addresses as users write them and the zero-based numbers the model
 * works with. Parsing checks the form and the number ranges alone; resolving parses first and then
 * looks the channel up in a model. Failures return false with a text for the user, and the output
 * argument is written only on success.
 */
#include "routing/channel_address.h"

#include "model/const_data.h"
#include "model/system_model.h"
#include "routing/routing_channel.h"

#include <QRegularExpression>

namespace cvm {

namespace {

// Lets a check report and return in one statement; callers that want no text pass a null pointer.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool parseChannelAddress(const QString& text, ChannelAddress& out, QString* error)
{
    // A box id is one or two decimal digits or a single hex letter, so "BX12" and "BXC" both mean
    // box 12. The listen part is optional.
    static const QRegularExpression re(
        QStringLiteral("^([0-9]{1,2})\\.([A-Ka-k]|[Bb][Xx]([0-9]{1,2}|[A-Fa-f]))\\.([0-9]{1,3})(?:/([0-9]))?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return fail(error, QStringLiteral("malformed channel address \"%1\" (UNIT.SLOT.CH, e.g. 2.C.1, 1.BX3.2, "
                                          "1.E.2/4)")
                               .arg(text));
    ChannelAddress a;
    a.unitId = m.captured(1).toInt() - 1;
    if (a.unitId < 0 || a.unitId >= kMaxUnits)
        return fail(error, QStringLiteral("unit number %1 is outside 1..16").arg(m.captured(1)));
    const QString slot = m.captured(2);
    // One character means a module slot, A to K giving 0 to 10. "2.C.1" becomes unit 1, slot 2,
    // channel 0.
    if (slot.size() == 1) {
        a.slotOrBox = slot.toUpper().at(0).unicode() - 'A';
    } else {
        const QString id = m.captured(3);
        bool ok = false;
        int boxId = id.toInt(&ok);
        // Hexadecimal is tried only after decimal fails, so "10" is ten and not sixteen.
        if (!ok)
            boxId = id.toInt(&ok, 16);
        if (!ok || boxId < 0 || boxId >= kMaxBoxesPerUnit)
            return fail(error, QStringLiteral("box id %1 is outside 0..15").arg(id));
        a.slotOrBox = kBoxSlotBase + boxId;
    }
    a.ch = m.captured(4).toInt() - 1;
    if (a.ch < 0)
        return fail(error, QStringLiteral("channel numbers start at 1"));
    if (!m.captured(5).isEmpty()) {
        a.listen = m.captured(5).toInt();
        if (a.listen < 1 || a.listen > 8)
            return fail(error, QStringLiteral("listen input %1 is outside 1..8").arg(a.listen));
    }
    out = a;
    return true;
}

bool resolveChannelAddress(const SystemModel& model, const QString& text, ChannelAddress& out, QString* error)
{
    ChannelAddress a;
    if (!parseChannelAddress(text, a, error))
        return false;
    // The lookups go through a non-const reference; the model itself is not altered here.
    auto& m = const_cast<SystemModel&>(model);
    if (!m.unitById(a.unitId))
        return fail(error, QStringLiteral("%1: there is no unit %2").arg(text).arg(a.unitId + 1));
    const RtChannel rc = findRtChannel(m, a.unitId, a.slotOrBox, a.ch);
    if (!rc.valid()) {
        // Separates a missing channel from a missing module or box. For boxes, an index at or past
        // bNum() means not found.
        VxbUnit* u = m.unitById(a.unitId);
        const bool holder = a.isBox() ? u->idxOfBox(uint8_t(a.slotOrBox - kBoxSlotBase)) < u->bNum()
                                      : u->VxbMod(a.slotOrBox) != nullptr;
        return fail(error, holder ? QStringLiteral("%1: there is no such channel").arg(text)
                                  : QStringLiteral("%1: there is no %2 there").arg(text, a.isBox() ? "box" : "module"));
    }
    if (a.listen != 0 && !rc.isIntercom())
        return fail(error, QStringLiteral("%1: only intercom channels have listen inputs").arg(text));
    out = a;
    return true;
}

QString channelAddressText(int unitId, int slotOrBox, int ch, int listen)
{
    // The reverse of parsing: unit 0, slot kBoxSlotBase + 3, channel 1 gives "1.BX3.2". Box ids
    // are written in decimal, and a listen value of 0 adds nothing.
    QString s = QString::number(unitId + 1) + QLatin1Char('.');
    s += slotOrBox >= kBoxSlotBase ? QStringLiteral("BX") + QString::number(slotOrBox - kBoxSlotBase)
                                   : ConstData::slotLetter(slotOrBox);
    s += QLatin1Char('.') + QString::number(ch + 1);
    if (listen > 0)
        s += QLatin1Char('/') + QString::number(listen);
    return s;
}

} // namespace cvm
