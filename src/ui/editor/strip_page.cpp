/*
 * Builds the editor page for one selected module slot or box and keeps it in step with the model.
 * A selection goes into model_, is read from the units if the link is free, and rebuild() then
 * turns the resulting layout into widgets, with one Slot recorded per cell. refreshSlot() writes
 * the model's current view of a cell into its widget, while typing, toggling, stepping and Apply
 * go back through model_. Changes made elsewhere arrive in onFeed(), which picks a rebuild or a
 * refresh. layout_, slots_ and rowsHost_ describe the same set of widgets, so they are replaced
 * together in rebuild().
 */
#include "ui/editor/strip_page.h"

#include "app/console.h"
#include "model/const_data.h"
#include "monitor/meters.h"
#include "monitor/polling_cycle.h"
#include "monitor/status_reader.h"
#include "params/mic_params.h"
#include "routing/routing_numbers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace cvm::ui::editor {

namespace {

QString toggleStyle(ToggleKind t, bool on)
{
    if (!on)
        return QStringLiteral("QPushButton { font-weight: normal; color: black; }");
    // Red marks the lit state of these three kinds; other lit toggles are green. An unlit toggle
    // has returned above with plain black text.
    const bool red = t == ToggleKind::Phantom || t == ToggleKind::Power || t == ToggleKind::MadiLegacy;
    return QStringLiteral("QPushButton { font-weight: bold; color: ivory; background-color: %1; }")
        .arg(red ? QStringLiteral("darkred") : QStringLiteral("darkgreen"));
}

// Caption placed in front of a button in the module-wide row. Kinds not listed give an empty
// string, and rebuild() then still adds a label, only without text.
QString wideCaption(ToggleKind t)
{
    switch (t) {
    case ToggleKind::MadiSrc:
        return QStringLiteral("SRC");
    case ToggleKind::MadiLegacy:
        return QStringLiteral("LEGACY");
    case ToggleKind::MadiOptical:
        return QStringLiteral("OPTICAL");
    default:
        return {};
    }
}

// Kinds whose typed text is passed through asciiDigits before it reaches the model. makeCell()
// also relies on this list: those that are not Routing, Group, Listen or BoxGpi, so the three gain
// kinds, get step buttons.
bool isNumberBox(CellKind k)
{
    return k == CellKind::Routing || k == CellKind::Group || k == CellKind::Listen || k == CellKind::BoxGpi ||
           k == CellKind::Gain || k == CellKind::InGain || k == CellKind::CpGain;
}

} // namespace

CopyBuffer& StripPage::copyBuffer()
{
    // One buffer serves every StripPage, so a strip copied on one page can be offered for pasting
    // on another. It is created on the first call and lives until the program ends.
    static CopyBuffer buffer;
    return buffer;
}

StripPage::StripPage(Console& console, bool boxPage, QWidget* parent)
    : QWidget(parent), c_(console), boxPage_(boxPage), actions_(console), model_(console, actions_)
{
    auto* v = new QVBoxLayout(this);
    header_ = new QLabel(this);
    header_->setObjectName(QStringLiteral("stripHeader"));
    header_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    v->addWidget(header_);
    wideRow_ = new QHBoxLayout;
    v->addLayout(wideRow_);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    v->addWidget(scroll_, 1);
    auto* bottom = new QHBoxLayout;
    copyNames_ = new QCheckBox(QStringLiteral("Copy source names"), this);
    apply_ = new QPushButton(QStringLiteral("Apply"), this);
    apply_->setObjectName(boxPage ? QStringLiteral("applyBox") : QStringLiteral("applyModule"));
    bottom->addWidget(copyNames_);
    bottom->addStretch(1);
    bottom->addWidget(apply_);
    v->addLayout(bottom);
    // A hidden check box keeps its tick. Testing visibility as well stops a tick made on one strip
    // from acting on a later strip whose layout does not offer the box.
    connect(apply_, &QPushButton::clicked, this,
            [this] { runAndRefresh([this] { model_.apply(copyNames_->isVisible() && copyNames_->isChecked()); }); });
    // Ctrl+C / Ctrl+V on the page copy and paste the output-channel settings (a focused text box keeps
    // its own text copy).
    auto* copyKey = new QShortcut(QKeySequence::Copy, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(copyKey, &QShortcut::activated, this, [this] { copy(); });
    auto* pasteKey = new QShortcut(QKeySequence::Paste, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(pasteKey, &QShortcut::activated, this, [this] {
        // paste() makes no check of its own, so the shortcut has to ask first. copy() needs no
        // such test because copyStrip reports whether it could copy.
        if (pasteEnabled())
            paste();
    });
    sub_ = c_.feed().subscribe([this](const Change& ch) { onFeed(ch); });
    // Comes last because rebuild() and the refresh() it ends with use the header, the wide row,
    // the scroll area, the check box and the Apply button created above.
    rebuild();
}

StripPage::~StripPage() = default;

void StripPage::showChannelStrip(int unitListIdx, int slotOrBox)
{
    // The order matters: readSelected() takes its target from the model's selection, and rebuild()
    // must see whatever the read has changed, such as the number of channels.
    model_.select(unitListIdx, slotOrBox);
    readSelected();
    rebuild();
    // A page already being watched has to move the watch to the new selection. A hidden, unwatched
    // page leaves it alone until showEvent().
    if (watched_ || isVisible())
        setWatched(true);
    Q_EMIT copyPasteStateChanged();
}

void StripPage::setWatched(bool on)
{
    watched_ = on;
    Watch w = c_.watch();
    // With nothing selected, switching on changes only watched_, and a later showChannelStrip()
    // installs the watch. Switching off clears the watch only if it still names this page's kind.
    // When the user moves between the two tabs, the hide of one page therefore cannot wipe the
    // watch the other has just set, whichever event comes first.
    if (on && model_.unit()) {
        w.strip = boxPage_ ? Watch::Strip::Box : Watch::Strip::Module;
        w.unit = model_.unitListIdx();
        w.slotOrBox = model_.slotOrBox();
    } else if (!on && w.strip == (boxPage_ ? Watch::Strip::Box : Watch::Strip::Module)) {
        w.strip = Watch::Strip::None;
        w.unit = w.slotOrBox = -1;
    }
    c_.setWatch(w);
}

void StripPage::showEvent(QShowEvent* e)
{
    setWatched(true);
    QWidget::showEvent(e);
}

void StripPage::hideEvent(QHideEvent* e)
{
    setWatched(false);
    QWidget::hideEvent(e);
}

void StripPage::readSelected()
{
    // Reads run only when the link is free: OFF-LINE (answered from the model) or steady polling.
    const bool canRead = c_.state().offLine() || c_.steady();
    const VxbUnit* u = model_.unit();
    // When any of these conditions fails, nothing is read and the page shows what the model
    // already holds.
    if (!canRead || !u || c_.polling().busyGate().held())
        return;
    if (const Module* m = model_.module()) {
        c_.status().UpdateChParams(model_.unitListIdx(), model_.slotOrBox(), ReadOccasion::Selected);
        if (m->ioType() != IoClass::NoAudio)
            c_.routingNumbers().UpdateRtNosMod(u->id, model_.slotOrBox(), RtNoRead{});
        // The module is looked up afresh after the reads above. Remote sources are read only if it
        // is still there and has outputs.
        if (c_.micParams().micRemote() && (m = model_.module()) != nullptr &&
            (m->ioType() == IoClass::Output || m->ioType() == IoClass::Both)) {
            // MADI sources are read in groups of eight over half the channel count: a count of 128
            // gives 128 / 2 / 8 = 8 groups, numbered 0 to 7. Other modules give 0 and are read
            // with one call that passes -1 as the group.
            const int groups = m->type == ModType::Madi ? c_.model().NumOfMADI_Ch() / 2 / 8 : 0;
            if (groups == 0)
                c_.micParams().ReadRemoteSources(model_.unitListIdx(), model_.slotOrBox(), -1, ReadOccasion::Selected);
            for (int g = 0; g < groups; ++g)
                c_.micParams().ReadRemoteSources(model_.unitListIdx(), model_.slotOrBox(), g, ReadOccasion::Selected);
        }
    } else if (model_.box()) {
        // The box calls take the box index, not slotOrBox(), which for a box is an offset number.
        c_.status().UpdateBoxChParams(model_.unitListIdx(), model_.boxIdx(), ReadOccasion::Selected);
        c_.routingNumbers().UpdateRtNosBox(u->id, model_.boxIdx(), 7, RtNoRead{});
    }
}

// Replaces all cell widgets. Needed when the set of rows may differ; for new values alone
// refresh() is enough and keeps the user's focus.
void StripPage::rebuild()
{
    layout_ = model_.layout();
    // Slots hold plain pointers to the widgets, so they are dropped before those widgets are
    // deleted below.
    slots_.clear();
    header_->setText(layout_.header);
    // takeAt() hands over the layout item but does not delete the widget in it, so both are
    // deleted here. For the stretch at the end widget() is null, and deleting null does nothing.
    while (QLayoutItem* it = wideRow_->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    rowsHost_ = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rowsHost_);
    // Channel rows share the captions' columns; the panel lines (listen numbers, cross-point gains, GPI
    // numbers) have columns of their own below them.
    auto* grid = new QGridLayout;
    auto* panel = new QGridLayout;
    for (QGridLayout* g : {grid, panel}) {
        g->setHorizontalSpacing(4);
        g->setVerticalSpacing(2);
        // A far, empty column takes up the spare width, which keeps the real columns packed to the
        // left. It works as long as cells stay below column 63.
        g->setColumnStretch(63, 1);
        rowsLayout->addLayout(g);
    }
    rowsLayout->addStretch(1);
    // Column 0 belongs to the row labels, so caption i stands in column i + 1, above cell i of
    // each channel row.
    int col = 1;
    for (const QString& cap : layout_.captions) {
        QWidget* w = nullptr;
        if (cap == QLatin1String("Gain")) {
            // The gain caption switches the "Pad Added" view (gains of padded channels shown 25 dB lower).
            auto* b = new QPushButton(cap, rowsHost_);
            b->setObjectName(QStringLiteral("padAddedCaption"));
            b->setFlat(true);
            b->setCheckable(true);
            b->setChecked(c_.micParams().padAdded());
            b->setToolTip(QStringLiteral("Pad Added"));
            b->setStyleSheet(QStringLiteral("QPushButton { font-weight: bold; text-align: left; padding: 0; }"
                                            "QPushButton:checked { color: darkred; }"));
            // Connected after setChecked(), so restoring the stored state neither writes it back
            // nor starts a refresh halfway through the rebuild.
            connect(b, &QPushButton::toggled, this, [this](bool on) {
                c_.micParams().setPadAdded(on);
                refresh();
            });
            w = b;
        } else {
            auto* l = new QLabel(cap, rowsHost_);
            l->setStyleSheet(QStringLiteral("font-weight: bold;"));
            w = l;
        }
        grid->addWidget(w, 0, col++);
    }
    int panelRow = 0;
    // Listen cells need an "Out 1" to "Out 8" heading. It takes row 0 of the panel grid, so the
    // panel lines then start at row 1 instead of 0.
    const bool listens = std::any_of(layout_.rows.begin(), layout_.rows.end(), [](const Row& r) {
        return std::any_of(r.cells.begin(), r.cells.end(), [](const Cell& c) { return c.kind == CellKind::Listen; });
    });
    if (listens) {
        for (int k = 1; k <= 8; ++k) {
            auto* l = new QLabel(QStringLiteral("Out %1").arg(k), rowsHost_);
            l->setStyleSheet(QStringLiteral("font-weight: bold;"));
            panel->addWidget(l, 0, k);
        }
        panelRow = 1;
    }
    // Room for 1024 cells, to avoid regrowing. Correctness does not depend on it: makeCell() uses
    // its Slot reference only during the call, and the handlers capture copies of the cell, not
    // the address of a Slot.
    slots_.reserve(64 * 16);
    int row = 1;
    for (const Row& r : layout_.rows) {
        QGridLayout* g = r.channel >= 0 ? grid : panel;
        // A reference to the counter of the chosen grid, so the increment at the end of the loop
        // advances only that grid. Rows with a negative channel are panel lines.
        int& at = r.channel >= 0 ? row : panelRow;
        QWidget* label = rowLabel(r);
        g->addWidget(label, at, 0);
        col = 1;
        for (const Cell& c : r.cells) {
            // The slot is stored first so that makeCell() can fill in its widget pointers in
            // place.
            slots_.push_back(Slot{c});
            if (QWidget* w = makeCell(c, slots_.back()))
                g->addWidget(w, at, col);
            ++col;
        }
        ++at;
    }
    for (const Cell& c : layout_.wide) {
        slots_.push_back(Slot{c});
        // makeCell() gives the widget rowsHost_ as parent, but adding it to wideRow_ moves it to
        // the page itself. It therefore does not go away with the old rows, which is why the loop
        // near the top deletes the wide row's contents.
        QWidget* w = makeCell(c, slots_.back());
        if (qobject_cast<QPushButton*>(w))
            wideRow_->addWidget(new QLabel(wideCaption(c.toggle), this));
        wideRow_->addWidget(w);
    }
    if (const Module* m = model_.module(); m && m->type == ModType::Madi)
        addMadiBlockButtons(grid);
    wideRow_->addStretch(1);
    scroll_->setWidget(rowsHost_); // deletes the previous rows
    copyNames_->setVisible(layout_.copyCheckBox);
    // Toggles, boxes and level lamps have been created blank; this first refresh gives them their
    // text, colour and visibility.
    refresh();
}

QWidget* StripPage::rowLabel(const Row& r)
{
    const Module* m = model_.module();
    // Only channel rows of a module other than GPI can be put on the level meter. Boxes and panel
    // lines get a plain label.
    const bool meterChoice = m && r.channel >= 0 && m->type != ModType::Gpi;
    if (!meterChoice) {
        auto* l = new QLabel(r.label, rowsHost_);
        // Both forms of label carry the channel number as a property, by which
        // addMadiBlockButtons() finds the row to scroll to.
        l->setProperty("channel", r.channel);
        return l;
    }
    // Clicking a channel's label puts it on the status bar's level meter; clicking it again releases it.
    auto* b = new QPushButton(r.label, rowsHost_);
    b->setFlat(true);
    b->setProperty("channel", r.channel);
    // Without focus, a click here does not take the caret out of a box being edited.
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 2px; }"));
    const int ch = r.channel;
    connect(b, &QPushButton::clicked, this, [this, ch] {
        const VxbUnit* u = model_.unit();
        if (!u)
            return;
        const SystemModel& sm = c_.model();
        // Compared at the moment of the click, so a meter choice made elsewhere counts too. If the
        // meter already shows this unit, slot and channel, `!same` is false and the click releases
        // it; otherwise it selects.
        const bool same = sm.lvlUnit == u->id && sm.lvlSlot == model_.slotOrBox() && sm.lvlCh == ch;
        c_.meters().LvlMeterChSelect(u->id, uint8_t(model_.slotOrBox()), uint8_t(ch), !same);
    });
    return b;
}

void StripPage::addMadiBlockButtons(QGridLayout* grid)
{
    // Block k scrolls to channel 16 k; at 96 kHz blocks 2, 3, 6 and 7 hold no channels.
    const bool fs96 = c_.model().isFs96();
    for (int k = 0; k < 8; ++k) {
        // The caption counts from 1 while the search below counts from 0: button k = 2 reads "33"
        // and looks for channel 32.
        auto* b = new QPushButton(QString::number(16 * k + 1), this);
        b->setObjectName(QStringLiteral("madiBlock%1").arg(k));
        b->setFixedWidth(40);
        b->setEnabled(!(fs96 && (k == 2 || k == 3 || k == 6 || k == 7)));
        // The handler keeps a plain pointer to the grid. rebuild() deletes these buttons with the
        // wide row before it deletes the old rows and their grid, so no button is left pointing at
        // a grid that has gone.
        connect(b, &QPushButton::clicked, this, [this, grid, k] {
            for (int r = 0; r < grid->rowCount(); ++r) {
                // Row 0 holds the captions and has nothing in column 0, so there the item is null.
                // A widget in this column without the "channel" property would read as 0 and be
                // taken for the start of block 0.
                QLayoutItem* it = grid->itemAtPosition(r, 0);
                QWidget* label = it ? it->widget() : nullptr;
                if (label && label->property("channel").toInt() == 16 * k) {
                    scroll_->ensureWidgetVisible(label, 0, 0);
                    // ensureWidgetVisible() may leave the row at the bottom edge; setting the
                    // scroll bar to the label's y moves it to the top. The bar stops at its
                    // maximum, so the last rows may stay lower.
                    scroll_->verticalScrollBar()->setValue(label->y());
                    return;
                }
            }
        });
        wideRow_->addWidget(b);
    }
}

// Creates the widget for a cell and connects its input to the model. s.widget is the widget that
// carries the value, while the returned one goes into the layout; they differ only for gain boxes,
// which are wrapped together with their step buttons.
QWidget* StripPage::makeCell(const Cell& cell, Slot& s)
{
    QWidget* parent = rowsHost_;
    switch (cell.kind) {
    case CellKind::Text:
    case CellKind::Indicator: {
        auto* l = new QLabel(cell.text, parent);
        s.widget = l;
        return l;
    }
    case CellKind::Level: {
        auto* l = new QLabel(parent);
        l->setFixedSize(12, 12);
        l->setFrameShape(QFrame::Box);
        s.widget = l;
        return l;
    }
    case CellKind::Toggle: {
        auto* b = new QPushButton(parent);
        b->setFixedWidth(48);
        // Reachable with the Tab key, but a mouse click does not pull focus out of a text box.
        b->setFocusPolicy(Qt::TabFocus);
        // `cell` refers into layout_, which the next rebuild replaces, so the handler needs its
        // own copy.
        const Cell copy = cell;
        connect(b, &QPushButton::clicked, this, [this, copy] { runAndRefresh([this, copy] { model_.toggle(copy); }); });
        s.widget = b;
        return b;
    }
    default:
        break;
    }
    auto* e = new QLineEdit(parent);
    e->setMaxLength(cell.kind == CellKind::Name ? 32 : 6);
    e->setFixedWidth(cell.kind == CellKind::Name ? 150 : (cell.kind == CellKind::CpGain ? 36 : 44));
    const Cell copy = cell;
    // textEdited is emitted for the user's typing and not for setText(), so values written by
    // refreshSlot() do not return as edits.
    connect(e, &QLineEdit::textEdited, this, [this, e, copy](const QString& text) {
        QString shown = text;
        if (isNumberBox(copy.kind)) {
            // If asciiDigits changes the text, the result replaces what was typed and the caret
            // goes to the end, so box and model hold the same string.
            shown = asciiDigits(text);
            if (shown != text) {
                const QSignalBlocker block(e);
                e->setText(shown);
                e->setCursorPosition(int(shown.size()));
            }
        }
        // Storing the text can bring a change back through onFeed() while typed() is still
        // running. typing_ makes refreshSlot() leave this box's text alone during that time.
        typing_ = e;
        model_.typed(copy, shown);
        typing_ = nullptr;
        for (Slot& sl : slots_)
            if (sl.widget == e) {
                // Once edited, the box no longer shows the value that was copied, so its copy mark
                // goes. Its colour is then updated with the text kept.
                sl.copied = false;
                refreshSlot(sl, true);
            }
    });
    s.widget = e;
    // From here on only Gain, InGain and CpGain remain; they get the up and down buttons.
    if (!isNumberBox(cell.kind) || cell.kind == CellKind::Routing || cell.kind == CellKind::Group ||
        cell.kind == CellKind::Listen || cell.kind == CellKind::BoxGpi)
        return e;
    auto* host = new QWidget(parent);
    auto* h = new QHBoxLayout(host);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    e->setParent(host);
    h->addWidget(e);
    s.up = new QPushButton(QStringLiteral("▲"), host);
    s.down = new QPushButton(QStringLiteral("▼"), host);
    for (QPushButton* b : {s.up, s.down}) {
        b->setFixedSize(18, 20);
        b->setFocusPolicy(Qt::NoFocus);
        h->addWidget(b);
    }
    connect(s.up, &QPushButton::clicked, this,
            [this, copy] { runAndRefresh([this, copy] { model_.step(copy, true); }); });
    connect(s.down, &QPushButton::clicked, this,
            [this, copy] { runAndRefresh([this, copy] { model_.step(copy, false); }); });
    return host;
}

void StripPage::refreshSlot(Slot& s, bool keepText)
{
    const CellView v = model_.view(s.cell);
    // A stepped box is shown or hidden through its host, so that the buttons go with it. A hidden
    // cell is not updated further and catches up on the first refresh that shows it.
    QWidget* outer = s.up ? s.up->parentWidget() : s.widget;
    outer->setVisible(v.visible);
    if (!v.visible)
        return;
    switch (s.cell.kind) {
    case CellKind::Text:
    case CellKind::Indicator:
        static_cast<QLabel*>(s.widget)->setText(v.text);
        if (s.cell.kind == CellKind::Indicator)
            s.widget->setStyleSheet(v.on ? QStringLiteral("color: darkred; font-weight: bold;") : QString());
        return;
    case CellKind::Level:
        s.widget->setStyleSheet(QStringLiteral("background-color: %1;").arg(ledColour(v.led).name()));
        return;
    case CellKind::Toggle: {
        auto* b = static_cast<QPushButton*>(s.widget);
        b->setText(v.text);
        b->setEnabled(v.editable);
        b->setStyleSheet(toggleStyle(s.cell.toggle, v.on));
        return;
    }
    default:
        break;
    }
    auto* e = static_cast<QLineEdit*>(s.widget);
    // A box being typed in keeps its text and caret; its colour still follows the pending state.
    if (!keepText && e != typing_ && !e->hasFocus() && e->text() != v.text)
        e->setText(v.text);
    e->setReadOnly(!v.editable);
    // Bold marks a pending value only where the box can be edited; the background colour comes
    // from boxColour, which also takes the copy mark into account.
    const bool bold = v.editable && v.pending;
    e->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: black; font-weight: %2; }")
                         .arg(boxColour(v, s.copied), bold ? QStringLiteral("bold") : QStringLiteral("normal")));
    if (s.up) {
        s.up->setEnabled(v.editable);
        s.down->setEnabled(v.editable);
    }
}

// Updates the existing widgets in place. layout_ is not computed again, so a change in the rows
// themselves needs rebuild().
void StripPage::refresh()
{
    header_->setText(layout_.header);
    for (Slot& s : slots_)
        refreshSlot(s);
    apply_->setEnabled(model_.editingAllowed() && (model_.module() || model_.box()));
    copyNames_->setEnabled(model_.editingAllowed());
}

// Runs a user action, then brings the page up to date. Only the row count and the header decide on
// a rebuild, so an action that takes a strip from 8 rows to 16 rebuilds, while one that changes
// values just refreshes.
void StripPage::runAndRefresh(const std::function<void()>& f)
{
    f();
    // The action may have changed what the strip holds (a read-back of another count): rebuild then.
    const StripLayout now = model_.layout();
    if (now.rows.size() != layout_.rows.size() || now.header != layout_.header)
        rebuild();
    else
        refresh();
}

void StripPage::onFeed(const Change& ch)
{
    switch (ch.what) {
    // A change in the unit list can alter what the selection refers to, so the rows are built anew
    // without asking whether this strip is touched.
    case ChangeKind::Units:
        rebuild();
        Q_EMIT copyPasteStateChanged();
        return;
    // The mode affects what may be edited, not which rows exist, so a refresh will do.
    case ChangeKind::Mode:
        refresh();
        Q_EMIT copyPasteStateChanged();
        return;
    case ChangeKind::ModuleParams:
    case ChangeKind::BoxParams:
    case ChangeKind::Pending:
    case ChangeKind::Names:
    case ChangeKind::Routing:
    case ChangeKind::Groups:
    case ChangeKind::Gpi:
    case ChangeKind::Meters:
        // Value changes of other strips are ignored here; this keeps frequent ones such as meters
        // cheap.
        if (ch.touches(model_.unitListIdx(), model_.slotOrBox()))
            refresh();
        return;
    default:
        return;
    }
}

QString StripPage::headerText() const
{
    return header_->text();
}

// Gives null both for a cell not in the current layout and for one whose widget is not a text box.
// The pointer is good only until the next rebuild.
QLineEdit* StripPage::editOf(const Cell& cell) const
{
    for (const Slot& s : slots_)
        if (s.cell == cell)
            return qobject_cast<QLineEdit*>(s.widget);
    return nullptr;
}

QPushButton* StripPage::buttonOf(const Cell& cell) const
{
    for (const Slot& s : slots_)
        if (s.cell == cell)
            return qobject_cast<QPushButton*>(s.widget);
    return nullptr;
}

// Null for cells without step buttons as well as for unknown cells.
QPushButton* StripPage::stepButton(const Cell& cell, bool up) const
{
    for (const Slot& s : slots_)
        if (s.cell == cell)
            return up ? s.up : s.down;
    return nullptr;
}

// Worked out from the model and the copy mark at the time of the call, not read from the widget's
// style sheet.
QString StripPage::colourOf(const Cell& cell) const
{
    for (const Slot& s : slots_)
        if (s.cell == cell)
            return boxColour(model_.view(cell), s.copied);
    return {};
}

bool StripPage::copyEnabled() const
{
    return canCopy(model_);
}

bool StripPage::pasteEnabled() const
{
    return canPaste(model_, copyBuffer());
}

bool StripPage::copy()
{
    // When nothing could be copied, the marks of the previous copy stay.
    if (!copyStrip(model_, copyCpg_, copyBuffer()))
        return false;
    const std::vector<Cell> numbers = copiedNumberCells(layout_, model_);
    const std::vector<Cell> cps = copyBuffer().cpgCopied ? copiedCpCells(layout_) : std::vector<Cell>{};
    // Every slot is set anew, so marks from an earlier copy disappear. The marks live in slots_
    // and are lost at the next rebuild, whereas the buffer keeps its contents.
    for (Slot& s : slots_) {
        s.copied = std::find(numbers.begin(), numbers.end(), s.cell) != numbers.end() ||
                   std::find(cps.begin(), cps.end(), s.cell) != cps.end();
        refreshSlot(s);
    }
    Q_EMIT copyPasteStateChanged();
    return true;
}

// Hands back pasteStrip's result. Callers must test pasteEnabled() first, as the shortcut does.
int StripPage::paste()
{
    const int n = pasteStrip(model_, copyBuffer(), copyCpg_);
    refresh();
    return n;
}

} // namespace cvm::ui::editor
