/*
 * Draws the selected unit as a row of slot columns, with the boxes of a selected communication
 * interface below, and turns clicks into signals and hovering into tips. The page holds the chosen
 * parameter; both pictures keep a reference to the page and ask for it at each paint. Unit, slot
 * and box are looked up in the SystemModel each time, so a changed model or parameter needs
 * refresh() to size, show or hide and repaint the pictures. readShownValues() has the console
 * fetch values first and then refreshes in the same way.
 */
#include "ui/editor/appearance_page.h"

#include "app/console.h"
#include "model/const_data.h"
#include "model/system_model.h"
#include "monitor/polling_busy.h"
#include "monitor/polling_cycle.h"
#include "monitor/status_reader.h"
#include "routing/group_routing.h"
#include "routing/routing_numbers.h"
#include "ui/pictures.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace cvm::ui {

namespace {

constexpr int kHeaderH = 34; // unit caption and slot letters
constexpr int kSideW = 24;   // rack ears
const QColor kBody(0x3A, 0x40, 0x4A);
const QColor kLabelOn(0x1E, 0x8C, 0x3C);
const QColor kLabelOff(0x5C, 0x63, 0x6E);

struct ParamButton {
    DispParam p;
    const char* text;
};
// The table order is the order on the tool bar. Each enum value becomes the button's id in the
// group, so a clicked id converts straight back to a DispParam.
constexpr ParamButton kParamButtons[] = {
    {DispParam::RoutingNo, "Routing No."},
    {DispParam::Group, "Group No."},
    {DispParam::Phantom, "+48V"},
    {DispParam::Pad, "PAD"},
    {DispParam::Limiter, "Limiter"},
    {DispParam::Gain, "Gain"},
    {DispParam::Src, "SRC"},
};

// Looked up afresh on every call instead of being kept in a member, so the widgets hold no unit
// pointer between events. The result can be null, and callers must allow for that.
const VxbUnit* selectedUnit(Console& c)
{
    return c.model().unitById(c.model().seldUnit);
}

// One label: its LED-like lamp and its text, white on the lamp colour (readable both ways).
void drawLabel(QPainter& p, const QRect& r, const ParamLabel& l)
{
    p.setPen(Qt::NoPen);
    p.setBrush(l.on ? kLabelOn : kLabelOff);
    p.drawRoundedRect(r, 3, 3);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, l.text);
}

// Only routing and group numbers have tips. A value of 0, another parameter or a lookup that
// answers "err" gives an empty string, which the caller takes as the sign to hide the tip.
QString tipFor(Console& c, DispParam p, const ParamLabel& l, int value)
{
    Q_UNUSED(l);
    if (value == 0)
        return {};
    QString tip;
    if (p == DispParam::RoutingNo)
        tip = c.routingNumbers().strRtLst4Tip(value, false);
    else if (p == DispParam::Group)
        tip = c.groupRouting().strGrpLst4Tip(value);
    return tip == QLatin1String("err") ? QString() : tip;
}

// Finds the number behind a label by the same index rule as moduleLabel(), so that tip and label
// speak of the same entry: intercom port 2 reads element 18 of intcmRtno. An index past the end
// gives 0, and so does a parameter without tips.
int rawValue(DispParam p, const Module& m, int i)
{
    if (p == DispParam::RoutingNo) {
        const auto& v = m.isIntercom() ? m.intcmRtno : m.rtno;
        const size_t k = size_t(m.isIntercom() ? 9 * i : i);
        return k < v.size() ? v[k] : 0;
    }
    if (p == DispParam::Group)
        return size_t(i) < m.grp_exslt_dir.size() ? m.grp_exslt_dir[size_t(i)] : 0;
    return 0;
}

} // namespace

// --- the page ------------------------------------------------------------------------------------------

AppearancePage::AppearancePage(Console& console, QWidget* parent)
    : QWidget(parent), c_(console), buttons_(new QWidget(this)), group_(new QButtonGroup(this)),
      unit_(new UnitPicture(console, *this)), boxes_(new BoxPicture(console, *this))
{
    setObjectName(QStringLiteral("appearancePage"));
    buttons_->setObjectName(QStringLiteral("appearanceButtons"));
    auto* barLay = new QHBoxLayout(buttons_);
    barLay->setContentsMargins(0, 0, 0, 0);
    // A tool bar: in a narrow window the buttons that do not fit move into its extension menu.
    auto* bar = new QToolBar(buttons_);
    bar->setObjectName(QStringLiteral("appearanceBar"));
    barLay->addWidget(bar, 1);
    for (const ParamButton& b : kParamButtons) {
        auto* t = new QToolButton(bar);
        t->setText(QString::fromLatin1(b.text));
        t->setCheckable(true);
        t->setObjectName(QStringLiteral("dispParam%1").arg(int(b.p)));
        group_->addButton(t, int(b.p));
        bar->addWidget(t);
    }
    // disp_ already has its in-class value here, so the checked button matches the parameter of
    // the first paint.
    group_->button(int(disp_))->setChecked(true);
    bar->addSeparator();
    auto* read = new QToolButton(bar);
    read->setObjectName(QStringLiteral("dispRead"));
    read->setText(QStringLiteral("Read"));
    read->setToolTip(QStringLiteral("Read the shown values from the units again"));
    bar->addWidget(read);
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { setDispParam(DispParam(id)); });
    connect(read, &QToolButton::clicked, this, &AppearancePage::readShownValues);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    // Created without a parent, as are the two pictures: the layout makes the pictures children of
    // inner, and the scroll area takes ownership of inner in setWidget().
    auto* inner = new QWidget;
    auto* il = new QVBoxLayout(inner);
    il->setContentsMargins(0, 0, 0, 0);
    il->addWidget(unit_, 0, Qt::AlignLeft);
    il->addWidget(boxes_, 0, Qt::AlignLeft);
    il->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    lay->addWidget(buttons_);
    lay->addWidget(scroll, 1);
    // The picture reports only a slot number; the unit's id is added at the moment of the click.
    // The page passes the signal on and leaves the selection in the model alone, so the receiver
    // has to change it.
    connect(unit_, &UnitPicture::slotClicked, this, [this](int slot) {
        if (const VxbUnit* u = selectedUnit(c_))
            Q_EMIT slotClicked(u->id, slot);
    });
    connect(boxes_, &BoxPicture::boxClicked, this, [this](int boxIdx) {
        if (const VxbUnit* u = selectedUnit(c_))
            Q_EMIT boxClicked(u->id, boxIdx);
    });
}

QAbstractButton* AppearancePage::paramButton(DispParam p) const
{
    return group_->button(int(p));
}

void AppearancePage::setDispParam(DispParam p)
{
    disp_ = p;
    // setChecked() does not raise idClicked, so a call from code and a click on the button both
    // pass through here once, without a loop.
    if (QAbstractButton* b = group_->button(int(p)))
        b->setChecked(true);
    refresh();
}

void AppearancePage::refresh()
{
    // The pictures have the sizes the copy gives the clipboard.
    unit_->setFixedSize(unit_->sizeHint());
    boxes_->setFixedSize(boxes_->sizeHint());
    // Without boxes the size hint is 0 x 0. Hiding the widget also makes picture() fall back to
    // the unit.
    boxes_->setVisible(!boxes_->shownBoxes().empty());
    unit_->update();
    boxes_->update();
}

// Routing and group numbers go through one console call; other parameters are read module by
// module and then box by box, leaving out those that would show no label. The token is held until
// the method returns, so the refresh at the end still runs under it.
void AppearancePage::readShownValues()
{
    SystemModel& m = c_.model();
    const VxbUnit* u = selectedUnit(c_);
    // The reads use the link: not while a polling step or another action has it.
    BusyToken token(c_.polling().busyGate());
    if (!u || !token)
        return;
    if (disp_ == DispParam::RoutingNo || disp_ == DispParam::Group) {
        c_.readAllRoutingNumbers();
    } else {
        // The status reader is called with a list index, not with the unit's id. The mask keeps
        // the lookup within entries 0 to 15.
        const int listIdx = m.IdxOfUid[u->id & 15];
        const int slots = std::min<int>(pictureSlots(*u), u->nos);
        for (int s = 0; s < slots; ++s) {
            // The first read that does not return 1 ends the module loop and spares the remaining
            // slots. The box loop below runs all the same.
            const Module* mod = u->VxbMod(s);
            if (mod && moduleLabelCount(disp_, *mod, labelsPerSlot(*u)) > 0 &&
                c_.status().UpdateChParams(listIdx, s, ReadOccasion::Polling) != 1)
                break;
        }
        for (int b : boxes_->shownBoxes())
            if (const CcsBox* box = u->box(b); box && boxLabelCount(disp_, *box) > 0)
                c_.status().UpdateBoxChParams(listIdx, b, ReadOccasion::Polling);
    }
    refresh();
}

QPixmap AppearancePage::picture() const
{
    if (!selectedUnit(c_))
        return {};
    // 255 in seldBoxIdx stands for no selected box. isVisible() is also false while a parent
    // widget is hidden, and in that case the unit is what gets grabbed.
    if (c_.model().seldBoxIdx != 255 && boxes_->isVisible())
        return boxes_->grab();
    return unit_->grab();
}

// --- the unit picture -----------------------------------------------------------------------------------

UnitPicture::UnitPicture(Console& console, const AppearancePage& page) : c_(console), page_(page)
{
    setObjectName(QStringLiteral("unitPicture"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize UnitPicture::pictureSize(const QString& unitType)
{
    return unitType == QLatin1String("VXB-64") ? QSize(635, 187) : QSize(558, 182);
}

// Without a unit the size of a VXB-16 is used, so the widget keeps its place and paintEvent()
// fills it with the window colour.
QSize UnitPicture::sizeHint() const
{
    const VxbUnit* u = selectedUnit(c_);
    return pictureSize(u ? u->type : QStringLiteral("VXB-16"));
}

QRect UnitPicture::slotsArea() const
{
    return QRect(kSideW, kHeaderH, width() - 2 * kSideW, height() - kHeaderH - 6);
}

// On a VXB-64 the slot area is 587 x 147 pixels: nine columns of 65 and rows of min(18, 147 / 8) =
// 18 make labels of 57 x 16. On a 558 x 182 picture with eight positions, 142 / 8 gives rows of
// 17, so that all eight still fit. paintEvent() and labelAt() both use this rectangle, which keeps
// drawing and hit test together.
QRect UnitPicture::labelRect(int slot, int pos) const
{
    const VxbUnit* u = selectedUnit(c_);
    if (!u)
        return {};
    const QRect area = slotsArea();
    const int slots = pictureSlots(*u);
    const int per = labelsPerSlot(*u);
    const int w = area.width() / slots;
    const int h = std::min(18, area.height() / per);
    return QRect(area.left() + slot * w + 4, area.top() + pos * h + 1, w - 8, h - 2);
}

// Picks the slot by proportion, then tests only that column's rectangles. Columns are drawn in
// whole pixels, so in a 587-pixel area the ninth starts at 520 while slotAtX() turns to it at 522;
// the label's inset of 4 pixels, putting it at 524, covers the difference. After a false result
// slot and pos hold leftovers and must not be used.
bool UnitPicture::labelAt(QPoint p, int& slot, int& pos) const
{
    const VxbUnit* u = selectedUnit(c_);
    if (!u)
        return false;
    slot = slotAtX(p.x() - slotsArea().left(), slotsArea().width(), pictureSlots(*u));
    if (slot < 0)
        return false;
    for (pos = 0; pos < labelsPerSlot(*u); ++pos)
        if (labelRect(slot, pos).contains(p))
            return true;
    return false;
}

void UnitPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const VxbUnit* u = selectedUnit(c_);
    if (!u) {
        p.fillRect(rect(), palette().window());
        return;
    }
    const SystemModel& m = c_.model();
    p.setPen(QColor(0x20, 0x24, 0x2A));
    p.setBrush(kBody);
    p.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 6, 6);
    p.setBrush(QColor(0x8A, 0x93, 0xA0));
    p.drawRect(QRect(2, 2, kSideW - 6, height() - 4));
    p.drawRect(QRect(width() - kSideW + 4, 2, kSideW - 6, height() - 4));
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The number shown is the id plus one, so id 0 reads ID1. The name is filled in last, so a
    // percent sign in it is not taken for a place marker.
    p.drawText(QRect(kSideW, 2, width() - 2 * kSideW, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("%1   ID%2: %3")
                   .arg(unitPictureCaption(*u, m.isMrx72System()))
                   .arg(int(u->id) + 1)
                   .arg(u->name));
    f.setBold(false);
    // setPointSizeF() needs a positive size, and pointSizeF() is -1 for a font set in pixels. The
    // floor covers that case and small fonts alike: 9 points become 7.5, 7 points become 6.
    f.setPointSizeF(std::max(6.0, f.pointSizeF() - 1.5));
    p.setFont(f);
    const QRect area = slotsArea();
    const int slots = pictureSlots(*u);
    const int per = labelsPerSlot(*u);
    const int w = area.width() / slots;
    const DispParam disp = page_.dispParam();
    for (int s = 0; s < slots; ++s) {
        const QRect col(area.left() + s * w, area.top(), w, area.height());
        const Module* mod = u->VxbMod(s);
        p.setPen(QColor(0xDD, 0xE2, 0xE8));
        p.drawText(
            QRect(col.left(), 17, w, 16), Qt::AlignCenter,
            QStringLiteral("%1 %2").arg(ConstData::slotLetter(s), mod ? ConstData::modStr(mod->type) : QString()));
        // Comes before the test for an empty slot, so a selected slot without a module gets its
        // frame too.
        if (s == m.seldSlot) {
            p.setPen(QPen(QColor(0xFF, 0xD7, 0x00), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRect(col.left() + 1, 17, w - 2, height() - 21), 4, 4);
        }
        if (!mod)
            continue;
        const int n = moduleLabelCount(disp, *mod, per);
        for (int i = 0; i < n; ++i)
            drawLabel(p, labelRect(s, i), moduleLabel(disp, *mod, i));
    }
}

void UnitPicture::mousePressEvent(QMouseEvent* e)
{
    const VxbUnit* u = selectedUnit(c_);
    if (!u)
        return;
    // The slot is found from the x position alone.
    const int slot = slotAtX(int(e->position().x()) - slotsArea().left(), slotsArea().width(), pictureSlots(*u));
    // The picture can show more slots than the unit has, and a click on one beyond nos is dropped.
    // So is a click on the side strips, where slotAtX() returns -1.
    if (slot >= 0 && slot < u->nos)
        Q_EMIT slotClicked(slot);
}

bool UnitPicture::event(QEvent* e)
{
    if (e->type() != QEvent::ToolTip)
        return QWidget::event(e);
    auto* he = static_cast<QHelpEvent*>(e);
    int slot = 0, pos = 0;
    const VxbUnit* u = selectedUnit(c_);
    const Module* mod = u ? u->VxbMod(slot) : nullptr;
    QString tip;
    // The order of these tests matters: labelAt() fills in slot and pos, VxbMod() then looks up
    // that slot, and the count rejects positions where the module draws no label.
    if (u && labelAt(he->pos(), slot, pos) && (mod = u->VxbMod(slot)) &&
        pos < moduleLabelCount(page_.dispParam(), *mod, labelsPerSlot(*u)))
        tip = tipFor(c_, page_.dispParam(), moduleLabel(page_.dispParam(), *mod, pos),
                     rawValue(page_.dispParam(), *mod, pos));
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(he->globalPos(), tip, this);
    // The event counts as handled with or without a tip, so the base class does not go on to treat
    // it.
    return true;
}

// --- the boxes ------------------------------------------------------------------------------------------

BoxPicture::BoxPicture(Console& console, const AppearancePage& page) : c_(console), page_(page)
{
    setObjectName(QStringLiteral("boxPicture"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BoxPicture::boxCell(uint8_t boxType)
{
    if (boxType == BoxType::Commentary)
        return QSize(161, 187);
    if (boxType == BoxType::Remote)
        return QSize(276, 188);
    return QSize(311, 146);
}

std::vector<int> BoxPicture::shownBoxes() const
{
    std::vector<int> out;
    const VxbUnit* u = selectedUnit(c_);
    const SystemModel& m = c_.model();
    const Module* mod = u ? u->VxbMod(m.seldSlot) : nullptr;
    // Without a unit there is no module either, so an empty list also covers that case;
    // mousePressEvent() relies on it.
    if (!mod || mod->type != ModType::CommIf)
        return out;
    for (int i = 0; i < u->bNum(); ++i)
        if (u->box(i)->comm_slt == m.seldSlot)
            out.push_back(i);
    // Display order: the interface's order of positions where it has one, else the positions.
    auto rank = [&](int i) {
        // With an order that begins 3, 1, the box at position 3 gets rank 0 and the one at
        // position 1 gets rank 1, while an unlisted position 2 gets 16 + 2 = 18.
        const uint8_t pos = u->box(i)->bcch;
        const auto it = std::find(mod->bxodr.begin(), mod->bxodr.end(), pos);
        return it != mod->bxodr.end() ? int(it - mod->bxodr.begin()) : 16 + pos;
    };
    // Boxes of equal rank keep the order of the unit's box list.
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) { return rank(a) < rank(b); });
    return out;
}

QSize BoxPicture::sizeHint() const
{
    const std::vector<int> shown = shownBoxes();
    const VxbUnit* u = selectedUnit(c_);
    if (shown.empty() || !u)
        return QSize(0, 0);
    const QSize cell = boxCell(u->box(shown.front())->type);
    // Each box is drawn one pixel narrower than its cell, and the row drops that last pixel: three
    // commentary boxes need 3 * 161 - 1 = 482. The cell is taken from the first box in display
    // order.
    return QSize(int(shown.size()) * cell.width() - 1, cell.height());
}

void BoxPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const VxbUnit* u = selectedUnit(c_);
    const std::vector<int> shown = shownBoxes();
    if (!u || shown.empty())
        return;
    const DispParam disp = page_.dispParam();
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1.5));
    int x = 0;
    for (int idx : shown) {
        const CcsBox& b = *u->box(idx);
        const QSize cell = boxCell(b.type);
        const QRect r(x, 0, cell.width() - 1, cell.height());
        p.setPen(QColor(0x20, 0x24, 0x2A));
        p.setBrush(QColor(0x4A, 0x52, 0x5E));
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
        if (idx == c_.model().seldBoxIdx) {
            p.setPen(QPen(QColor(0xFF, 0xD7, 0x00), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 5, 5);
        }
        p.drawPixmap(QRect(r.left() + 6, r.top() + 20, 40, 40), Pictures::box(b.type, 40));
        p.setPen(Qt::white);
        p.setFont(font());
        p.drawText(QRect(r.left() + 6, r.top() + 2, r.width() - 12, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Box %1").arg(QString::number(b.id, 16).toUpper()));
        // Switch states of commentary and remote boxes: talk, monitor and cut lamps per channel.
        p.setFont(small);
        if (b.type == BoxType::Commentary || b.type == BoxType::Remote) {
            // Bit k of each mask lights lamp k + 1: a taksw_bm of 4 has only bit 2 set and lights
            // T3.
            for (int k = 0; k < 4; ++k) {
                const bool talk = (b.taksw_bm >> k) & 1, mon = (b.monsw_bm >> k) & 1;
                const QRect t(r.left() + 52 + k * 26, r.top() + 22, 24, 14);
                const QRect mr(t.translated(0, 16));
                drawLabel(p, t, {talk, QStringLiteral("T%1").arg(k + 1)});
                drawLabel(p, mr, {mon, QStringLiteral("M%1").arg(k + 1)});
            }
            drawLabel(p, QRect(r.left() + 52, r.top() + 54, 50, 14), {bool(b.cutsw_fdr & 1), QStringLiteral("CUT")});
        }
        // Ten labels in two columns fill five rows and end at 76 + 4 * 18 + 16 = 164, inside the
        // 187 or 188 pixels of a commentary or remote box.
        const int n = std::min(boxLabelCount(disp, b), 10);
        const int cols = b.type >= BoxType::Audio44 ? 4 : 2;
        const int lw = (r.width() - 12) / cols;
        for (int i = 0; i < n; ++i) {
            // Fills row by row. In an audio box, 311 pixels wide, lw is (310 - 12) / 4 = 74, so
            // label 5 falls in column 1 of row 1, at 80 pixels across and 94 down.
            const QRect lr(r.left() + 6 + (i % cols) * lw, r.top() + 76 + (i / cols) * 18, lw - 4, 16);
            drawLabel(p, lr, boxLabel(disp, b, i));
        }
        x += cell.width();
    }
}

// Walks the same list and cell widths as paintEvent(), so the two have to change together. With
// commentary boxes, 161 pixels each, x = 200 lies between 161 and 321 and hits the second box. A
// point past the last cell emits nothing.
void BoxPicture::mousePressEvent(QMouseEvent* e)
{
    const VxbUnit* u = selectedUnit(c_);
    int x = 0;
    for (int idx : shownBoxes()) {
        const int w = boxCell(u->box(idx)->type).width();
        if (e->position().x() >= x && e->position().x() < x + w) {
            Q_EMIT boxClicked(idx);
            return;
        }
        x += w;
    }
}

} // namespace cvm::ui
