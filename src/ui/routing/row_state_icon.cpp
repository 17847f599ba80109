/*
 * Draws the small mark that stands for a routing row's state, with shapes scaled to the box the
 * caller gives. paintRowStateMark draws on a painter it is handed, and rowStateIcon runs it on a
 * transparent pixmap, so an icon and a direct drawing share one set of shapes. Unused paints
 * nothing, so its icon is fully transparent.
 */
#include "ui/routing/row_state_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace cvm::ui {

void paintRowStateMark(QPainter& p, const QRectF& box, RtRowState state)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The 12 % inset leaves room for the outline, which is centred on the shape's edge: in a 15
    // pixel box the shape is 11.4 wide and the pen 1.25.
    const QRectF r = box.adjusted(box.width() * 0.12, box.height() * 0.12, -box.width() * 0.12, -box.height() * 0.12);
    QPen pen(Qt::black);
    pen.setWidthF(std::max(0.8, box.width() / 12.0));
    p.setPen(pen);
    switch (state) {
    case RtRowState::Complete:
        p.setBrush(QColor(0x1e, 0x7d, 0x32));
        p.drawEllipse(r);
        break;
    case RtRowState::NoOutput: {
        p.setBrush(QColor(0xf5, 0xb3, 0x00));
        const QPolygonF tri{QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()};
        p.drawPolygon(tri);
        break;
    }
    case RtRowState::NoInput:
        p.setBrush(QColor(0xc6, 0x28, 0x28));
        p.drawRect(r);
        break;
    case RtRowState::Unused:
        break;
    case RtRowState::Edited: {
        p.setBrush(QColor(0x15, 0x65, 0xc0));
        QPainterPath star;
        const QPointF c = r.center();
        const double outer = r.width() / 2, inner = outer * 0.45;
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart, starting straight up because y grows downwards; even
            // ones lie on the outer radius, odd ones on the inner.
            const double a = -M_PI / 2 + i * M_PI / 5;
            const double rad = i % 2 == 0 ? outer : inner;
            const QPointF pt(c.x() + rad * std::cos(a), c.y() + rad * std::sin(a));
            if (i == 0)
                star.moveTo(pt);
            else
                star.lineTo(pt);
        }
        star.closeSubpath();
        p.drawPath(star);
        break;
    }
    case RtRowState::NoNumber: {
        QPen x(QColor(0xb7, 0x1c, 0x1c));
        x.setWidthF(std::max(1.2, box.width() / 7.0));
        p.setPen(x);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
        break;
    }
    }
    p.restore();
}

QIcon rowStateIcon(RtRowState state)
{
    QPixmap pm(15, 15);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintRowStateMark(p, QRectF(0, 0, 15, 15), state);
    // The painter has to be finished with the pixmap before QIcon takes it.
    p.end();
    return QIcon(pm);
}

} // namespace cvm::ui
