/*
 * Converts a channel address between its typed text and zero-based fields. Parsing peels the
 * optional sub-channel off first, then splits the rest at the dots and checks each part, while
 * text() adds the ones back. For example "3.b.12/2" becomes unitId 2, slot 1, ch 11 and sub 1.
 */
#include "params/channel_address.h"

#include "model/type_text.h"

#include <QStringList>

namespace cvm::params {

QString ChannelAddress::text() const
{
    QString s = QString::number(unitId + 1) + QLatin1Char('.');
    s += box ? QStringLiteral("BX") + BoxIdStr(boxId) : QString(QChar(char16_t(u'A' + slot)));
    s += QLatin1Char('.') + QString::number(ch + 1);
    if (sub >= 0)
        s += QLatin1Char('/') + QString::number(sub + 1);
    return s;
}

bool parseChannelAddress(QStringView text, ChannelAddress& out, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("bad channel address \"%1\": %2").arg(text.toString(), why);
        return false;
    };
    ChannelAddress a;
    // Just the ends of the whole text are trimmed here; the sub-channel must be cut off before the
    // dot split, or it would stay attached to the channel number.
    QStringView rest = text.trimmed();
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        bool ok = false;
        const int k = rest.mid(slash + 1).toInt(&ok);
        if (!ok || k < 1 || k > 8)
            return fail(QStringLiteral("the sub-channel is 1..8"));
        a.sub = k - 1;
        rest = rest.left(slash);
    }
    const QList<QStringView> parts = rest.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return fail(QStringLiteral("expected UNIT.SLOT.CH"));
    bool ok = false;
    const int unit = parts[0].toInt(&ok);
    if (!ok || unit < 1 || unit > 16)
        return fail(QStringLiteral("the unit is 1..16"));
    a.unitId = unit - 1;
    const QStringView slot = parts[1];
    // A bare "BX" without an ID fails the size test and ends in the slot error below.
    if (slot.size() > 2 && slot.left(2).compare(u"BX", Qt::CaseInsensitive) == 0) {
        uint8_t id = 0;
        if (!Text2BoxID(slot.mid(2).toString(), id))
            return fail(QStringLiteral("the box ID is 0..15"));
        a.box = true;
        a.boxId = id;
    } else if (slot.size() == 1 && slot[0].toUpper() >= QLatin1Char('A') && slot[0].toUpper() <= QLatin1Char('K')) {
        a.slot = slot[0].toUpper().unicode() - u'A';
    } else {
        return fail(QStringLiteral("the slot is A..K or BX and a box ID"));
    }
    const int ch = parts[2].toInt(&ok);
    if (!ok || ch < 1 || ch > 128)
        return fail(QStringLiteral("the channel is 1..128"));
    a.ch = ch - 1;
    // The result is copied out only after the last check, so a failed parse leaves the caller's
    // address as it was.
    out = a;
    return true;
}

} // namespace cvm::params
