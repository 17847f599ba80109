/*
 * Paints the program's icons in code, so they can be made at the pixel size asked for without
 * image files. Each function starts from a transparent square canvas, turns on antialiasing and
 * draws back to front, later shapes covering earlier ones. Almost all measures are fractions of
 * the size, which keeps the proportions the same at each scale. Nothing is cached: a call paints a
 * new pixmap, and as QPixmap is used, the GUI application must exist first.
 */
#include "ui/pictures.h"

#include "model/const_data.h"

#include <QPainter>
#include <QPainterPath>

namespace cvm::ui::Pictures {

namespace {

// A new pixmap has undefined content, so it is cleared before painting; the parts left unpainted
// stay see-through.
QPixmap canvas(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

void smooth(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
}

QColor moduleColour(uint8_t type)
{
    // Tested ahead of the input/output class, so the communication interface has its own blue
    // whatever ioType returns for it. Types of no listed class end up grey.
    if (type == ModType::CommIf)
        return QColor(0x2F, 0x6F, 0xD0);
    switch (ConstData::ioType(type)) {
    case IoClass::Input:
        return QColor(0x3C, 0xA5, 0x5C);
    case IoClass::Output:
        return QColor(0xE0, 0x8A, 0x2E);
    case IoClass::Both:
        return QColor(0x1F, 0x9E, 0x9A);
    case IoClass::Intercom:
        return QColor(0x8A, 0x5C, 0xC8);
    case IoClass::Gpi:
        return QColor(0x5E, 0x74, 0x8C);
    default:
        return QColor(0x9A, 0x9A, 0x9A);
    }
}

} // namespace

QPixmap unit(const QString& type, int size)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    smooth(p);
    // Just this exact type string gives the tall body with six cards. Any other text, an empty one
    // included, gives the low body with four.
    const bool big = type == QLatin1String("VXB-64");
    const qreal h = big ? size * 0.78 : size * 0.5;
    // The body is centred vertically: at size 48 the low form is 24 high and starts at 12.
    const QRectF body(size * 0.04, (size - h) / 2, size * 0.92, h);
    p.setPen(QPen(QColor(0x20, 0x24, 0x2A), size / 24.0));
    p.setBrush(QColor(0x3A, 0x40, 0x4A));
    p.drawRoundedRect(body, size / 12.0, size / 12.0);
    // Rack ears and a row of slot cards.
    p.setBrush(QColor(0x8A, 0x93, 0xA0));
    p.drawRect(QRectF(body.left(), body.top(), size * 0.07, body.height()));
    p.drawRect(QRectF(body.right() - size * 0.07, body.top(), size * 0.07, body.height()));
    const int slots = big ? 6 : 4;
    // The cards keep 11% of the size free at both ends, clear of the 7% ears. At size 100 with
    // four cards, (92 - 22) / 4 gives a pitch of 17.5, of which 70%, or 12.25, is card and the
    // rest gap.
    const qreal slotW = (body.width() - size * 0.22) / slots;
    for (int i = 0; i < slots; ++i) {
        const QRectF card(body.left() + size * 0.11 + i * slotW, body.top() + h * 0.18, slotW * 0.7, h * 0.64);
        p.setBrush(QColor(0x56, 0x5E, 0x6A));
        p.drawRect(card);
    }
    // The small green light goes on last, over the cards, and without an outline.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4C, 0xE0, 0x6A));
    p.drawEllipse(QPointF(body.right() - size * 0.14, body.top() + h * 0.2), size * 0.035, size * 0.035);
    return pm;
}

QPixmap module(uint8_t type, int size)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    smooth(p);
    const QRectF card(size * 0.2, size * 0.06, size * 0.6, size * 0.88);
    // An empty slot is only a dashed outline; it returns before a colour or front panel is chosen.
    if (type == ModType::None) {
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), size / 16.0, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(card, size / 10.0, size / 10.0);
        return pm;
    }
    const QColor base = moduleColour(type);
    // darker(160) divides the brightness by 1.6, giving an edge in the module's own hue.
    p.setPen(QPen(base.darker(160), size / 20.0));
    p.setBrush(base);
    p.drawRoundedRect(card, size / 10.0, size / 10.0);
    // The front panel tells the family apart where the colour alone would not: round connectors for
    // audio, a headset for intercom, a pin row for GPI, a linked pair for the communication interface.
    const QColor ink(0xF4, 0xF4, 0xF4);
    const qreal cx = size * 0.5;
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Handled before the switch, as in moduleColour, because this type is told apart by itself and
    // not by its class.
    if (type == ModType::CommIf) {
        p.setPen(QPen(ink, size * 0.06));
        p.drawLine(QPointF(cx, size * 0.3), QPointF(cx, size * 0.7));
        p.setPen(Qt::NoPen);
        // The two blocks are drawn after the line and cover its ends, so the link seems to run
        // from one to the other.
        p.drawRect(QRectF(cx - size * 0.12, size * 0.18, size * 0.24, size * 0.17));
        p.drawRect(QRectF(cx - size * 0.12, size * 0.65, size * 0.24, size * 0.17));
        return pm;
    }
    switch (ConstData::ioType(type)) {
    case IoClass::Intercom:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, size * 0.07, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so 0
        // to 180 * 16 is the upper half: the headband.
        p.drawArc(QRectF(cx - size * 0.17, size * 0.24, size * 0.34, size * 0.4), 0, 180 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // The ear pads are filled shapes, so pen and brush are swapped back before them. The
        // single dot below is the microphone.
        p.drawRoundedRect(QRectF(cx - size * 0.2, size * 0.42, size * 0.1, size * 0.18), size * 0.03, size * 0.03);
        p.drawRoundedRect(QRectF(cx + size * 0.1, size * 0.42, size * 0.1, size * 0.18), size * 0.03, size * 0.03);
        p.drawEllipse(QPointF(cx, size * 0.78), size * 0.06, size * 0.06);
        break;
    case IoClass::Gpi:
        // Four pins start at 0.18 and step by 0.17; the last ends at 0.79, inside the card, whose
        // lower edge is at 0.94.
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(cx - size * 0.08, size * (0.18 + 0.17 * i), size * 0.16, size * 0.1));
        break;
    default:
        // Centres at 0.27, 0.50 and 0.73 lie evenly about the middle. Classes without a case of
        // their own get these connectors too.
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(cx, size * (0.27 + 0.23 * i)), size * 0.09, size * 0.09);
        break;
    }
    return pm;
}

QPixmap box(uint8_t boxType, int size)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    smooth(p);
    const QRectF body(size * 0.08, size * 0.22, size * 0.84, size * 0.56);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), size / 20.0));
    p.setBrush(QColor(0xD8, 0xDC, 0xE2));
    p.drawRoundedRect(body, size / 10.0, size / 10.0);
    // The outline is for the body alone; the controls that follow are plain filled shapes.
    p.setPen(Qt::NoPen);
    switch (boxType) {
    case BoxType::Commentary:
        // A fader slot and a talk key.
        p.setBrush(QColor(0x40, 0x40, 0x40));
        p.drawRect(QRectF(size * 0.22, size * 0.32, size * 0.08, size * 0.36));
        p.setBrush(QColor(0xE0, 0x40, 0x40));
        // The knob is painted over the slot, and its middle at 0.5 is also the middle of the slot.
        p.drawRect(QRectF(size * 0.16, size * 0.46, size * 0.2, size * 0.08));
        p.setBrush(QColor(0x4C, 0xA0, 0xE0));
        p.drawEllipse(QPointF(size * 0.65, size * 0.5), size * 0.12, size * 0.12);
        break;
    case BoxType::Remote:
        p.setBrush(QColor(0x4C, 0xA0, 0xE0));
        // The four keys run from 0.16 to 0.83 across, within the body's 0.08 to 0.92.
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(size * (0.16 + 0.18 * i), size * 0.4, size * 0.13, size * 0.2));
        break;
    default: {
        // Audio boxes: a row of round connectors on a strip in the direction colour (green in, orange
        // out, teal both ways).
        const QColor strip = boxType == BoxType::Audio44 ? QColor(0x1F, 0x9E, 0x9A) : QColor(0x3C, 0xA5, 0x5C);
        p.setBrush(strip);
        p.drawRoundedRect(QRectF(size * 0.12, size * 0.36, size * 0.76, size * 0.28), size * 0.05, size * 0.05);
        p.setBrush(QColor(0xF4, 0xF4, 0xF4));
        // Centres go from 0.23 to 0.77, even about the middle of the strip. Box types not named
        // above are drawn this way as well.
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QPointF(size * (0.23 + 0.18 * i), size * 0.5), size * 0.065, size * 0.065);
        break;
    }
    }
    return pm;
}

QPixmap errorIcon(int size)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD0, 0x30, 0x30));
    p.drawEllipse(QRectF(size * 0.05, size * 0.05, size * 0.9, size * 0.9));
    // Round caps extend the strokes by half the pen width, so the ends of the cross stay short of
    // the circle's edge.
    p.setPen(QPen(Qt::white, size * 0.13, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(size * 0.32, size * 0.32), QPointF(size * 0.68, size * 0.68));
    p.drawLine(QPointF(size * 0.68, size * 0.32), QPointF(size * 0.32, size * 0.68));
    return pm;
}

QPixmap warningIcon(int size)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    smooth(p);
    QPainterPath tri;
    tri.moveTo(size * 0.5, size * 0.06);
    tri.lineTo(size * 0.95, size * 0.9);
    tri.lineTo(size * 0.05, size * 0.9);
    tri.closeSubpath();
    p.setPen(QPen(QColor(0x80, 0x60, 0x00), size / 24.0));
    p.setBrush(QColor(0xF5, 0xC5, 0x18));
    p.drawPath(tri);
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), size * 0.11, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(size * 0.5, size * 0.35), QPointF(size * 0.5, size * 0.62));
    // A point is drawn as wide as the pen, and the round cap makes it the dot of the exclamation
    // mark.
    p.drawPoint(QPointF(size * 0.5, size * 0.77));
    return pm;
}

QPixmap levelDot(LedColour colour, int size)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    smooth(p);
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    p.setBrush(ledColour(colour));
    // Inset by one pixel so the fixed one-pixel outline is not cut off at the border: at size 16
    // the dot is 14 across.
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    return pm;
}

QPixmap appIcon(int size)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x19, 0x19, 0x70));
    p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
    // A fibre loop through three units.
    p.setPen(QPen(QColor(0x87, 0xCE, 0xEB), size / 14.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(size * 0.2, size * 0.2, size * 0.6, size * 0.6));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF5, 0xF5, 0xF5));
    // The units sit on the loop, whose centre is 0.5 and radius 0.3: one at the top, two at the
    // lower sides, about a third of a turn apart. Drawn after the loop, they cover it where they
    // meet.
    for (const QPointF c :
         {QPointF(size * 0.5, size * 0.2), QPointF(size * 0.24, size * 0.66), QPointF(size * 0.76, size * 0.66)})
        p.drawEllipse(c, size * 0.1, size * 0.1);
    return pm;
}

} // namespace cvm::ui::Pictures
