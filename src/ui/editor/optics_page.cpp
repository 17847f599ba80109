/*
 * Paints the optical power and temperature readings as a table with one row per unit and reports
 * presses on the received-power fields as links of the topology. The figures widget stores no
 * readings: each paint takes the units and readings from the console and has opticRow() format
 * them. Painting and hit testing share the same column and row sizes. A press travels from a point
 * to a row and side, then to the neighbour unit and its link index, which the page emits; the
 * release emits -1. refresh() has to be called for new data to show.
 */
#include "ui/editor/optics_page.h"

#include "app/console.h"
#include "model/system_model.h"
#include "monitor/optics.h"
#include "ui/editor/optics_model.h"
#include "ui/editor/topology_model.h"
#include "ui/ui_texts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace cvm::ui {

// The table of figures, drawn row by row.
class OpticsFigures : public QWidget {
public:
    // These sizes serve the painting, the size hint and rxFieldAt() alike, so a changed column
    // moves its click area with it.
    static constexpr int kRowH = 22;
    static constexpr int kHeadH = 40;
    static constexpr int kCaptionW = 124;
    static constexpr int kValueW = 106;
    static constexpr int kExtraW = 52;
    static constexpr int kTempW = 96;

    OpticsFigures(Console& c, std::function<bool()> meter, OpticsPage* page)
        : QWidget(page), c_(c), meter_(std::move(meter)), page_(page)
    {
        setObjectName(QStringLiteral("opticsFigures"));
        // Adds up to 124 + 424 + 52 + 192 + 10 = 802 pixels, below which the scroll area scrolls
        // sideways instead of squeezing the columns.
        setMinimumWidth(kCaptionW + 4 * kValueW + kExtraW + 2 * kTempW + 10);
    }

    QSize sizeHint() const override
    {
        // Room for at least one row even without units; three units give 40 + 66 + 6 = 112.
        return QSize(minimumWidth(), kHeadH + std::max(1, int(c_.model().vxbs.uNum())) * kRowH + 6);
    }

    // The received-power field under a point: row and side (0 up, 1 down); false elsewhere.
    bool rxFieldAt(QPoint p, int& row, int& side) const
    {
        // Tested before the division, which rounds towards zero: y = 30 would give -10 / 22 = 0
        // and pass for the first row.
        if (p.y() < kHeadH)
            return false;
        // For example y = 90 gives 50 / 22 = 2, the third row. The row is written even if the test
        // below then returns false, so callers must look at the result first.
        row = (p.y() - kHeadH) / kRowH;
        const int x = p.x() - kCaptionW;
        if (row >= c_.model().vxbs.uNum() || x < 0 || x >= 2 * kValueW)
            return false;
        // x is 0 to 211 here, so the quotient is 0 for the up column and 1 for the down column.
        side = x / kValueW;
        return true;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xF4, 0xF4, 0xF4));
        const MessageTables& t = c_.texts();
        p.setPen(Qt::black);
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        int x = 4;
        p.drawText(QRect(x, 2, kCaptionW, kHeadH - 4), Qt::AlignLeft | Qt::AlignVCenter,
                   tableText(t, MsgTable::EditorTexts, 15, QStringLiteral("Unit")));
        x = kCaptionW;
        const QString ud = tableText(t, MsgTable::EditorTexts, 19, QStringLiteral("UP / DOWN"));
        p.drawText(QRect(x, 2, 2 * kValueW, 18), Qt::AlignCenter,
                   tableText(t, MsgTable::EditorTexts, 16, QStringLiteral("Rx Optical Power [dBm]")));
        p.drawText(QRect(x + 2 * kValueW, 2, 2 * kValueW, 18), Qt::AlignCenter,
                   tableText(t, MsgTable::EditorTexts, 17, QStringLiteral("Tx Optical Power [dBm]")));
        const int tempX = kCaptionW + 4 * kValueW + kExtraW;
        p.drawText(QRect(tempX, 2, 2 * kTempW, 18), Qt::AlignCenter,
                   tableText(t, MsgTable::EditorTexts, 18, QStringLiteral("Temperature [°C]")));
        p.setFont(font());
        for (int i = 0; i < 2; ++i) {
            p.drawText(QRect(kCaptionW + 2 * i * kValueW, 20, 2 * kValueW, 18), Qt::AlignCenter, ud);
        }
        p.drawText(QRect(tempX, 20, 2 * kTempW, 18), Qt::AlignCenter, ud);

        const SystemModel& m = c_.model();
        const auto& readings = c_.optics().readings();
        // Asked anew at each paint, so a switch of display needs no more than a repaint. Without a
        // callback the coloured dots are drawn.
        const bool meter = meter_ && meter_();
        for (int r = 0; r < m.vxbs.uNum(); ++r) {
            const VxbUnit& u = m.vxbs.units[size_t(r)];
            // Readings are indexed by unit id, not by table row; the mask keeps the index within 0
            // to 15.
            const OpticalReading& rd = readings[u.id & 15];
            const OpticRow row = opticRow(u.id, u.name, rd);
            const int y = kHeadH + r * kRowH;
            if (r % 2)
                p.fillRect(QRect(0, y, width(), kRowH), QColor(0xE6, 0xE6, 0xE6));
            p.setPen(Qt::black);
            p.drawText(QRect(4, y, kCaptionW - 8, kRowH), Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(row.caption, Qt::ElideRight, kCaptionW - 8));
            const QString vals[4] = {row.rxUp, row.rxDown, row.txUp, row.txDown};
            for (int k = 0; k < 4; ++k) {
                const QRect cell(kCaptionW + k * kValueW, y, kValueW, kRowH);
                // Only the two received columns have an indicator, and an invalid reading gets
                // none, as its numbers mean nothing.
                if (k < 2 && rd.valid)
                    drawIndicator(p, cell, k == 0 ? rd.rxUp : rd.rxDown, meter);
                // drawIndicator() leaves its own pen behind, in dot mode none at all, and the text
                // would not be visible with that.
                p.setPen(Qt::black);
                p.drawText(cell.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, vals[k]);
            }
            p.drawText(QRect(kCaptionW + 4 * kValueW, y, kExtraW, kRowH), Qt::AlignCenter, row.extra);
            drawTemperature(p, QRect(tempX, y, kTempW, kRowH), rd.tempUp, row.tempUp, rd.valid);
            drawTemperature(p, QRect(tempX + kTempW, y, kTempW, kRowH), rd.tempDown, row.tempDown, rd.valid);
        }
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        int row = 0, side = 0;
        if (!rxFieldAt(e->position().toPoint(), row, side))
            return;
        const VxbUnit* u = c_.model().vxbs.unitAt(row);
        if (!u)
            return;
        const OpticalReading& rd = c_.optics().readings()[u->id & 15];
        // One value packs both neighbours, the up side in the low four bits and the down side
        // above them: 0x52 means unit 2 up and unit 5 down.
        const int neighbour = side == 0 ? (rd.neighbours & 15) : (rd.neighbours >> 4);
        const TopologyMap& topo = c_.optics().topology();
        Q_EMIT page_->linkPressed(topologyLinkIndex(topo.unitTplgyMap, topo.loop, u->id, uint8_t(neighbour)));
    }

    // Sent for every release, also after a press that hit no field, so receivers must accept -1
    // without a link before it.
    void mouseReleaseEvent(QMouseEvent*) override { Q_EMIT page_->linkPressed(-1); }

private:
    static void drawIndicator(QPainter& p, const QRect& cell, double dBm, bool meter)
    {
        if (meter) {
            // A pointer on the scale from -25 dBm, 2 pixels per dBm.
            const QRect scale(cell.left() + 4, cell.top() + 4, 50, cell.height() - 8);
            p.fillRect(scale, QColor(0xFF, 0xFF, 0xFF));
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawRect(scale.adjusted(0, 0, -1, -1));
            // The scale is 50 pixels wide, so the limit of 49 keeps the pointer inside it; -16 dBm
            // stands at pixel 18.
            const int px = scale.left() + opticPointerX(dBm, scale.width() - 1);
            p.setPen(QPen(opticLevelColour(opticPowerLevel(dBm)).darker(130), 2));
            p.drawLine(px, scale.top(), px, scale.bottom());
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(opticLevelColour(opticPowerLevel(dBm)));
        p.drawEllipse(QRect(cell.left() + 6, cell.top() + 5, cell.height() - 10, cell.height() - 10));
        // A brush left set would make the drawRect() in drawTemperature() fill its frame and cover
        // the bar.
        p.setBrush(Qt::NoBrush);
    }

    static void drawTemperature(QPainter& p, const QRect& cell, double t, const QString& text, bool valid)
    {
        // The text is empty for temperatures too high to be shown, and the bar is left out with
        // it.
        if (valid && !text.isEmpty()) {
            const TemperatureBar bar = temperatureBar(t);
            const QRect frame(cell.left() + 4, cell.top() + 6, 40, cell.height() - 12);
            p.fillRect(frame, Qt::white);
            // The frame is 40 pixels wide, so 65 degrees, half full, paints 20 of them.
            p.fillRect(QRect(frame.left(), frame.top(), int(frame.width() * bar.fill), frame.height()), bar.colour);
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawRect(frame.adjusted(0, 0, -1, -1));
        }
        p.setPen(Qt::black);
        p.drawText(cell.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    }

    Console& c_;
    std::function<bool()> meter_;
    // Kept apart from the parent, because the scroll area takes the widget over and parentWidget()
    // is then no longer the page.
    OpticsPage* page_;
};

OpticsPage::OpticsPage(Console& console, std::function<bool()> meterDisplay, QWidget* parent)
    : QWidget(parent), figures_(new OpticsFigures(console, std::move(meterDisplay), this)), chartArea_(new QVBoxLayout)
{
    setObjectName(QStringLiteral("opticsPage"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(figures_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The figures take all spare height; the chart area below has no stretch and gets what its
    // content asks for.
    lay->addWidget(scroll, 1);
    chartArea_->setContentsMargins(0, 0, 0, 0);
    lay->addLayout(chartArea_);
}

void OpticsPage::refresh()
{
    // The size hint depends on the number of units, so the layout is told before the repaint.
    figures_->updateGeometry();
    figures_->update();
}

} // namespace cvm::ui

namespace cvm::ui {
// Defined here because turning the pointer into a QWidget needs the full OpticsFigures class.
QWidget* OpticsPage::figures() const
{
    return figures_;
}
} // namespace cvm::ui
