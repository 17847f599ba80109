/*
 * Shows the units and their links in a scrollable view and lets the mouse move the units. One
 * drawing order, chain units first, serves the default places, the painting and the hit test. A
 * unit's place is its stored point if it has one, otherwise the default for its position in that
 * order. Stored points live in the caller's array, so a drag or a reset changes that array
 * directly. A press picks a unit, moves write snapped points, and the release settles the final
 * place.
 */
#include "ui/editor/topology_page.h"

#include "app/console.h"
#include "model/system_model.h"
#include "monitor/optics.h"
#include "ui/editor/topology_model.h"
#include "ui/pictures.h"
#include "ui/ui_texts.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtMath>

namespace cvm::ui {

namespace {

constexpr int kUnitW = 48; // the unit picture is square, the unit drawn across its middle
constexpr int kUnitH = 48;
constexpr int kNameH = 18;
constexpr int kNameOut = 34; // how far a name may reach past the picture on each side

void arrowHead(QPainter& p, QPointF from, QPointF to, const QColor& c)
{
    // The tip lies on `to`; the two other corners lie 9 pixels back, turned 0.45 radians to either
    // side of the line.
    const double a = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double s = 9;
    QPainterPath path;
    path.moveTo(to);
    path.lineTo(to - QPointF(s * std::cos(a - 0.45), s * std::sin(a - 0.45)));
    path.lineTo(to - QPointF(s * std::cos(a + 0.45), s * std::sin(a + 0.45)));
    path.closeSubpath();
    p.fillPath(path, c);
}

// Where a line from the middle of `box` towards `to` leaves it.
QPointF leaveBox(const QRectF& box, QPointF to)
{
    const QPointF c = box.center();
    const QPointF d = to - c;
    // t is the fraction of the way from the centre to `to`, and the nearer edge decides it. For a
    // box 56 wide and a target 120 to the right, t is 28/120 and the point lies 28 pixels from the
    // centre. It stays at most 1, so the result never passes `to`. The small limits below avoid a
    // division by zero on vertical and horizontal lines.
    double t = 1.0;
    if (std::abs(d.x()) > 1e-9)
        t = std::min(t, (box.width() / 2) / std::abs(d.x()));
    if (std::abs(d.y()) > 1e-9)
        t = std::min(t, (box.height() / 2) / std::abs(d.y()));
    return c + d * t;
}

} // namespace

// The drawing surface inside the page. It emits the page's signal for a double-click, so it needs
// the page pointer as well as a parent.
class TopologyView : public QWidget {
public:
    TopologyView(Console& c, std::array<QPoint, 16>& pos, TopologyPage* page)
        : QWidget(page), c_(c), stored_(pos), page_(page)
    {
        setObjectName(QStringLiteral("topologyView"));
        setMouseTracking(false);
    }

    // Unit IDs in drawing order: the chain, then units the chain does not reach.
    std::vector<uint8_t> order() const
    {
        std::vector<uint8_t> ids;
        const TopologyMap& t = c_.optics().topology();
        const SystemModel& m = c_.model();
        // Unused entries and IDs missing from the model are skipped here, and the map's order is
        // kept for the rest.
        for (uint8_t id : t.unitTplgyMap)
            if (id != 255 && m.unitById(id))
                ids.push_back(id);
        for (const VxbUnit& u : m.vxbs.units)
            if (std::find(ids.begin(), ids.end(), u.id) == ids.end())
                ids.push_back(u.id);
        return ids;
    }

    // Links drawn: only between units the map places next to each other.
    int chainLength() const
    {
        // Counting stops at the first entry that order() would skip. The first n entries of
        // order() are therefore the first n map positions, and paintEvent relies on this when it
        // uses one index for both links and IDs.
        int n = 0;
        for (uint8_t id : c_.optics().topology().unitTplgyMap) {
            if (id == 255 || !c_.model().unitById(id))
                break;
            ++n;
        }
        return n;
    }

    QPoint positionOf(int unitId) const
    {
        const std::vector<uint8_t> ids = order();
        const auto it = std::find(ids.begin(), ids.end(), uint8_t(unitId));
        if (it == ids.end())
            return QPoint(-1, -1);
        // The low four bits of the ID select one of the 16 places. A negative x means the unit has
        // not been moved, and the default is computed for the current number of units, so unmoved
        // units can shift when that number changes.
        const QPoint stored = stored_[size_t(unitId & 15)];
        if (stored.x() >= 0)
            return stored;
        const std::vector<QPoint> def = defaultTopologyPositions(int(ids.size()));
        return def[size_t(it - ids.begin())];
    }

    void drop(int unitId, QPoint topLeft)
    {
        std::vector<QPoint> others;
        for (uint8_t id : order()) {
            if (id == unitId)
                break; // only earlier units push a dropped one aside
            others.push_back(positionOf(id));
        }
        // Snapping must come first: default places are also multiples of 5, so two units on the
        // same spot compare equal only once the dropped one is on the grid.
        stored_[size_t(unitId & 15)] = separateTopologyPosition(snapTopologyPosition(topLeft), others);
        updateSize();
        update();
    }

    void updateSize()
    {
        // Each unit claims a full pitch from its top-left corner, which covers the picture and the
        // name below it. A single unit at (40, 40) asks for 160 by 110 pixels. The scroll area
        // uses this minimum to decide on scroll bars.
        int w = 0, h = 0;
        for (uint8_t id : order()) {
            const QPoint p = positionOf(id);
            w = std::max(w, p.x() + kTopologyPitchX);
            h = std::max(h, p.y() + kTopologyPitchY);
        }
        setMinimumSize(w, h);
    }

    // Every unit ID goes back to the default layout, also those not in the system now.
    void forget() { stored_.fill(QPoint(-1, -1)); }

    // Index of the link drawn in the highlight colour; link indexes start at 0, so -1 matches
    // none.
    int highlighted = -1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(0xFA, 0xFA, 0xF5));
        const TopologyMap& t = c_.optics().topology();
        const std::vector<uint8_t> ids = order();
        const int chain = chainLength();
        // A unit's picture and name together: links end at its edge, so that arrows and names stay clear.
        auto box = [this](uint8_t id) {
            const QPoint pos = positionOf(id);
            return QRectF(pos.x() - 4, pos.y() + 4, kUnitW + 8, kUnitH + kNameH - 6);
        };
        auto link = [&](int index, uint8_t a, uint8_t b) {
            const LinkStyle s = topologyLinkStyle(t.arrowAt(index), highlighted == index);
            const QRectF ra = box(a), rb = box(b);
            const QPointF from = leaveBox(ra, rb.center()), to = leaveBox(rb, ra.center());
            // Units that nearly touch leave no room for a line, so their link is left out.
            if (QLineF(from, to).length() < 4)
                return;
            p.setPen(QPen(s.colour, 2));
            p.drawLine(from, to);
            if (s.arrowToNext)
                arrowHead(p, from, to, s.colour);
            if (s.arrowToPrevious)
                arrowHead(p, to, from, s.colour);
        };
        // Links are painted before the units, so pictures and names lie on top of them. Writing i
        // + 1 < chain also covers an empty chain.
        for (int i = 0; i + 1 < chain; ++i)
            link(i, ids[size_t(i)], ids[size_t(i + 1)]);
        // With two units the closing link would run over the only other link, so a loop is drawn
        // from three units up. Its index is the last chain position, as in topologyLinkIndex.
        if (t.loop && chain > 2)
            link(chain - 1, ids[size_t(chain - 1)], ids[0]);

        const SystemModel& m = c_.model();
        for (uint8_t id : ids) {
            const VxbUnit* u = m.unitById(id);
            if (!u)
                continue;
            const QPoint pos = positionOf(id);
            p.drawPixmap(QRect(pos, QSize(kUnitW, kUnitH)), Pictures::unit(u->type, kUnitW));
            p.setPen(Qt::black);
            const QRect nameRect(pos.x() - kNameOut, pos.y() + kUnitH - 4, kUnitW + 2 * kNameOut, kNameH);
            p.drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop,
                       p.fontMetrics().elidedText(QStringLiteral("ID%1: %2").arg(int(id) + 1).arg(u->name),
                                                  Qt::ElideRight, nameRect.width()));
        }
    }

    int unitAt(QPoint at, bool nameOnly) const
    {
        const std::vector<uint8_t> ids = order();
        // Searches against the painting order, so where units overlap the one drawn on top is
        // found. The name rectangle must match the one in paintEvent.
        for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
            const QPoint pos = positionOf(*it);
            const QRect pic(pos, QSize(kUnitW, kUnitH));
            const QRect name(pos.x() - kNameOut, pos.y() + kUnitH - 4, kUnitW + 2 * kNameOut, kNameH);
            if (name.contains(at) || (!nameOnly && pic.contains(at)))
                return *it;
        }
        return -1;
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        dragged_ = unitAt(e->position().toPoint(), false);
        // Remembers where inside the unit the pointer took hold, so that the unit does not jump to
        // the pointer on the first move.
        if (dragged_ >= 0)
            grabOffset_ = e->position().toPoint() - positionOf(dragged_);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (dragged_ < 0)
            return;
        // Only snapped while moving; stepping aside and resizing the view wait for the release, so
        // a unit can be dragged across others.
        stored_[size_t(dragged_ & 15)] = snapTopologyPosition(e->position().toPoint() - grabOffset_);
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (dragged_ >= 0)
            drop(dragged_, e->position().toPoint() - grabOffset_);
        dragged_ = -1;
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // Only the name counts here, not the picture.
        const int id = unitAt(e->position().toPoint(), true);
        if (id >= 0)
            Q_EMIT page_->unitChosen(id);
    }

private:
    Console& c_;
    std::array<QPoint, 16>& stored_;
    TopologyPage* page_;
    // ID of the unit held by the mouse between press and release, otherwise -1.
    int dragged_ = -1;
    QPoint grabOffset_;
};

TopologyPage::TopologyPage(Console& console, std::array<QPoint, 16>& positions, QWidget* parent)
    : QWidget(parent), view_(new TopologyView(console, positions, this))
{
    setObjectName(QStringLiteral("topologyPage"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(view_);
    // The view grows to fill the visible area but does not shrink below the minimum that
    // updateSize() sets.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    lay->addWidget(scroll, 1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 2, 6, 4);
    reset_ =
        new QPushButton(tableText(console.texts(), MsgTable::EditorTexts, 11, QStringLiteral("Reset Topology")), this);
    reset_->setObjectName(QStringLiteral("topologyReset"));
    row->addWidget(reset_);
    row->addStretch(1);
    lay->addLayout(row);
    connect(reset_, &QPushButton::clicked, this, &TopologyPage::resetPositions);
    refresh();
}

void TopologyPage::refresh()
{
    // Places, names and link states are read again at each paint, so calling this after the model
    // or the map changes is enough.
    view_->updateSize();
    view_->update();
}

void TopologyPage::resetPositions()
{
    // The stored places must be cleared before the refresh, which measures the view from them.
    view_->forget();
    refresh();
}

void TopologyPage::highlightLink(int index)
{
    view_->highlighted = index;
    view_->update();
}

QPoint TopologyPage::unitPosition(int unitId) const
{
    return view_->positionOf(unitId);
}

void TopologyPage::dropUnit(int unitId, QPoint topLeft)
{
    view_->drop(unitId, topLeft);
}

} // namespace cvm::ui
