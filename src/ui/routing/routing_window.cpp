/*
 * Shows the routing list window: a tool row on top, the slot panels on the left and the routing
 * grid on the right. User actions go to the session, which changes the model, and the window then
 * redraws from the session's grid and from freshly built panel data. Changes made elsewhere arrive
 * through onFeed() and end in the same redraw methods. The first openWindow() fills the window,
 * and feed changes before that are ignored. Closing only hides it, so the widgets and the session
 * live on.
 */
#include "ui/routing/routing_window.h"
#include "base/log_line.h"
#include "base/status_texts.h"

#include "app/console.h"
#include "base/message_tables.h"
#include "config_file/config_files.h"
#include "monitor/polling_busy.h"
#include "monitor/polling_cycle.h"
#include "routing/routing_text.h"
#include "ui/routing/routing_print.h"
#include "ui/routing/routing_views.h"
#include "ui/routing/row_state_icon.h"
#include "ui/routing/slot_panels.h"
#include "ui/ui_texts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>

namespace cvm::ui {

namespace {

// Built-in headers in column order. buildUi() replaces the status and the two channel name headers
// when the message table has a text for them.
const char* const kHeaders[ColCount] = {"Status",         "Routing No.", "Unit ID", "Slot / Box", "Ch",
                                        "Input Ch Name",  "Grp No.",     "Unit ID", "Slot / Box", "Ch",
                                        "Output Ch Name", "Sub- Ch"};
// Pixel widths in the same column order as the headers.
constexpr int kColumnWidth[ColCount] = {46, 76, 50, 110, 40, 150, 56, 50, 110, 40, 150, 52};

QColor named(const QString& n)
{
    return QColor::fromString(n);
}

} // namespace

RoutingWindow::RoutingWindow(Console& console, QWidget* parent)
    : QWidget(parent, Qt::Window), c_(console), session_(console), printer_(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("routingWindow"));
    printer_.setPageSize(QPageSize(QPageSize::A4));
    printer_.setPageOrientation(QPageLayout::Landscape);
    printer_.setPageMargins(QMarginsF(10, 15, 10, 10), QPageLayout::Millimeter);
    // The widgets have to exist before the callbacks and the feed subscription below, because
    // their handlers write to them.
    buildUi();
    session_.onEditModeChanged = [this](bool on) {
        updateModeTexts();
        Q_EMIT editModeChanged(on);
    };
    session_.onFailure = [this] { forceClose(); };
    sub_ = c_.feed().subscribe([this](const Change& ch) { onFeed(ch); });
    resize(973, 700);
}

RoutingWindow::~RoutingWindow() = default;

QTableWidget* RoutingWindow::table() const
{
    return table_;
}

QString RoutingWindow::text7(int i) const
{
    return c_.texts().text(MsgTable::RoutingListTexts, i);
}

void RoutingWindow::buildUi()
{
    auto* top = new QHBoxLayout;
    modeButton_ = new QPushButton(this);
    modeButton_->setObjectName(QStringLiteral("modeButton"));
    modeLabel_ = new QLabel(this);
    modeLabel_->setObjectName(QStringLiteral("modeLabel"));
    modeLabel_->setMinimumWidth(90);
    QFont bold = modeLabel_->font();
    bold.setBold(true);
    modeLabel_->setFont(bold);
    orderButton_ = new QPushButton(this);
    orderButton_->setObjectName(QStringLiteral("orderButton"));
    orderLabel_ = new QLabel(this);
    orderLabel_->setMinimumWidth(100);
    applyButton_ = new QPushButton(this);
    applyButton_->setObjectName(QStringLiteral("applyButton"));
    copyOption_ = new QCheckBox(this);
    copyOption_->setObjectName(QStringLiteral("copyNamesOption"));
    copyNamesButton_ = new QPushButton(this);
    copyNamesButton_->setObjectName(QStringLiteral("copyToNumberNames"));
    printChoice_ = new QComboBox(this);
    printChoice_->setObjectName(QStringLiteral("printChoice"));
    top->addWidget(modeButton_);
    top->addWidget(modeLabel_);
    top->addSpacing(12);
    top->addWidget(orderButton_);
    top->addWidget(orderLabel_);
    top->addSpacing(12);
    top->addWidget(applyButton_);
    top->addWidget(copyOption_);
    top->addStretch();
    top->addWidget(copyNamesButton_);
    top->addWidget(printChoice_);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    unitJump_ = new QComboBox(left);
    unitJump_->setObjectName(QStringLiteral("unitJump"));
    leftLayout->addWidget(unitJump_);
    panelArea_ = new QScrollArea(left);
    panelArea_->setWidgetResizable(true);
    // Created without a parent; setWidget() below hands it to the scroll area, which then owns it.
    panelHost_ = new QWidget;
    panelLayout_ = new QVBoxLayout(panelHost_);
    panelLayout_->setContentsMargins(2, 2, 2, 2);
    panelLayout_->setSpacing(2);
    panelArea_->setWidget(panelHost_);
    leftLayout->addWidget(panelArea_);

    table_ = new RoutingTable(this);
    table_->setObjectName(QStringLiteral("routingGrid"));
    table_->setColumnCount(ColCount);
    QStringList headers;
    for (const char* h : kHeaders)
        headers << QString::fromLatin1(h);
    // An empty message text keeps the built-in header.
    headers[ColStatus] = text7(8).isEmpty() ? headers[ColStatus] : text7(8);
    if (!text7(9).isEmpty())
        headers[ColSrcNm] = text7(9);
    if (!text7(10).isEmpty())
        headers[ColDsnNm] = text7(10);
    table_->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < ColCount; ++c)
        table_->setColumnWidth(c, kColumnWidth[c]);
    table_->verticalHeader()->setVisible(false);
    table_->verticalHeader()->setDefaultSectionSize(20);
    table_->setSelectionBehavior(QAbstractItemView::SelectItems);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt's own drop support stays on in both modes. Whether a drop is taken is decided by the
    // table's acceptDrops flag, which updateModeTexts() sets.
    table_->setAcceptDrops(true);
    table_->viewport()->setAcceptDrops(true);
    table_->setDragDropMode(QAbstractItemView::DropOnly);
    // These triggers open an editor only on cells that fillGrid() has flagged as editable.
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    table_->setIconSize(QSize(15, 15));

    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(table_);
    split->setStretchFactor(1, 1);
    split->setSizes({250, 720});

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(split, 1);

    modeButton_->setText(text7(0) + QStringLiteral("(Ctrl+E)"));
    orderButton_->setText(text7(3) + QStringLiteral("(Ctrl+S)"));
    applyButton_->setText(c_.texts().text(MsgTable::VxbStdText, 8));
    copyOption_->setText(c_.texts().text(MsgTable::VxbStdText, 9));
    copyNamesButton_->setText(c_.texts().text(MsgTable::EditorTexts, 8) + QStringLiteral(" >> ") +
                              c_.texts().text(MsgTable::EditorTexts, 9));
    // onPrintChoice() goes by these positions: 0 is the caption, then page setup, preview and
    // print.
    printChoice_->addItems({text7(11), text7(12) + QStringLiteral("..."), text7(13) + QStringLiteral("..."),
                            text7(14) + QStringLiteral("...")});

    connect(modeButton_, &QPushButton::clicked, this, &RoutingWindow::toggleEditMode);
    connect(orderButton_, &QPushButton::clicked, this, &RoutingWindow::toggleOrder);
    connect(applyButton_, &QPushButton::clicked, this, &RoutingWindow::applyEdits);
    connect(copyNamesButton_, &QPushButton::clicked, this, &RoutingWindow::copyNamesToNumbers);
    connect(copyOption_, &QCheckBox::toggled, this, [this](bool on) { session_.copyNames = on; });
    connect(printChoice_, &QComboBox::activated, this, &RoutingWindow::onPrintChoice);
    connect(table_, &RoutingTable::codesDropped, this, [this](const QList<int>& codes, int row) {
        session_.drop(codes, row);
        fillGrid();
        refreshPanelRows();
    });
    connect(table_, &QWidget::customContextMenuRequested, this, &RoutingWindow::showRemoveMenu);
    // This signal also fires when the program writes a cell, so onCellEdited() ignores it while
    // fillGrid() runs.
    connect(table_, &QTableWidget::cellChanged, this, &RoutingWindow::onCellEdited);
    // The combo entries and unitLabels_ are added together in rebuildPanels(), so one index serves
    // both.
    connect(unitJump_, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < int(unitLabels_.size()))
            panelArea_->ensureWidgetVisible(unitLabels_[size_t(i)], 0, 0);
    });
    // The shortcuts belong to the window and work whichever of its widgets has the focus.
    auto key = [this](const QKeySequence& k, auto fn) {
        auto* s = new QShortcut(k, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, fn);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_E), [this] { toggleEditMode(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { toggleOrder(); });
    // Home only moves the focus to Apply; it doesn't start it.
    key(QKeySequence(Qt::Key_Home), [this] { applyButton_->setFocus(); });
    // Comes last because it writes to the buttons, the labels and the table created above.
    updateModeTexts();
}

void RoutingWindow::updateModeTexts()
{
    const bool edit = session_.editMode();
    modeLabel_->setText(text7(edit ? 7 : 6));
    modeLabel_->setStyleSheet(edit ? QStringLiteral("color: #DC143C;") : QStringLiteral("color: #1B7F1B;"));
    orderLabel_->setText(text7(session_.order() == RtOrder::ByNumber ? 4 : 5));
    applyButton_->setEnabled(edit);
    // In edit mode the button stays enabled even if the console's mode no longer allows editing,
    // so the operator can still leave.
    modeButton_->setEnabled(edit || session_.editAllowed());
    // From here the table's drag handlers accept or refuse panel rows.
    table_->acceptDrops = edit;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, named(edit ? QStringLiteral("WhiteSmoke") : QStringLiteral("LightGray")));
    setPalette(pal);
    setAutoFillBackground(true);
}

void RoutingWindow::openWindow()
{
    // The first opening has to build everything, since onFeed() has skipped all changes up to now.
    // Later openings show the existing widgets.
    if (!opened_) {
        opened_ = true;
        setWindowTitle(kAppName + QStringLiteral(" - Routings"));
        refreshAll(true);
    }
    show();
    raise();
    activateWindow();
    // The shared "window opened" text names the console, so that name is replaced by this
    // window's.
    logLine(c_.ui(),
            c_.texts()
                .text(MsgTable::CurrStsStrs, StatusText::ConsoleWindowOpened)
                .replace(QStringLiteral("VXB-CVM"), QStringLiteral("Routing")),
            LogColour::WhiteSmoke);
}

void RoutingWindow::refreshAll(bool renew)
{
    // Renewing builds the panels from nothing; otherwise only their rows are brought up to date.
    if (renew)
        rebuildPanels();
    else
        refreshPanelRows();
    // fillGrid() draws the rows the session holds, so they have to be rebuilt first.
    session_.refresh();
    fillGrid();
    updateModeTexts();
}

void RoutingWindow::rebuildPanels()
{
    for (SlotRowList* l : lists_)
        (void)l;
    // A layout doesn't own its widgets, so the widget and its layout item are deleted separately.
    // The stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem* it = panelLayout_->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    // These vectors still point to the widgets just deleted, so they are emptied before anything
    // reads them.
    lists_.clear();
    unitLabels_.clear();
    unitJump_->clear();
    const auto panels = buildSlotPanels(c_.model(), c_.texts());
    // Unit ids count from 0, so -1 makes the first panel start a new unit.
    int lastUnit = -1;
    for (const SlotPanel& p : panels) {
        // A heading is added whenever the unit changes, which gives one per unit as long as a
        // unit's panels follow each other.
        if (p.unitId != lastUnit) {
            lastUnit = p.unitId;
            // Ids are shown one higher than stored: unit 0 reads "Unit ID 1".
            auto* label = new QLabel(QStringLiteral("Unit ID %1").arg(p.unitId + 1), panelHost_);
            QFont f = label->font();
            f.setBold(true);
            label->setFont(f);
            label->setAutoFillBackground(true);
            QPalette pal = label->palette();
            // The colour alternates with the number of headings so far: the first is
            // LightSteelBlue, the second Gainsboro.
            pal.setColor(QPalette::Window, named(unitLabels_.size() % 2 ? QStringLiteral("Gainsboro")
                                                                        : QStringLiteral("LightSteelBlue")));
            pal.setColor(QPalette::WindowText, Qt::black);
            label->setPalette(pal);
            label->setContentsMargins(4, 2, 4, 2);
            panelLayout_->addWidget(label);
            unitLabels_.push_back(label);
            unitJump_->addItem(QStringLiteral("Unit ID %1").arg(p.unitId + 1));
        }
        auto* frame = new QWidget(panelHost_);
        frame->setAutoFillBackground(true);
        QPalette pal = frame->palette();
        pal.setColor(QPalette::Window, named(p.colour));
        pal.setColor(QPalette::WindowText, Qt::black);
        frame->setPalette(pal);
        auto* v = new QVBoxLayout(frame);
        v->setContentsMargins(3, 2, 3, 3);
        v->setSpacing(1);
        auto* head = new QHBoxLayout;
        auto* slot = new QLabel(p.slotText, frame);
        QFont f = slot->font();
        f.setBold(true);
        slot->setFont(f);
        auto* type = new QLabel(p.typeText, frame);
        auto* expand = new QToolButton(frame);
        expand->setText(QStringLiteral("+"));
        expand->setFixedSize(20, 18);
        head->addWidget(slot);
        head->addWidget(type, 1);
        head->addWidget(expand);
        v->addLayout(head);
        auto* list = new SlotRowList(p.unitId, p.slotOrBox, p.panelIndex, frame);
        list->setFixedHeight(46);
        v->addWidget(list);
        // The button's own text holds the state: "+" means collapsed. The list is the context
        // object, so the connection ends with it.
        connect(expand, &QToolButton::clicked, list, [list, expand] {
            const bool open = expand->text() == QLatin1String("+");
            expand->setText(open ? QStringLiteral("-") : QStringLiteral("+"));
            const int rows = list->count();
            // Open lists get 14 pixels a row plus 6, within limits: 20 rows give 286, 2 rows stay
            // at 46, and 40 rows stop at 460 and scroll.
            list->setFixedHeight(open ? std::clamp(rows * 14 + 6, 46, 460) : 46);
        });
        // lists_ is read at the time of the press, so panels added later in this loop are covered
        // too.
        connect(list, &SlotRowList::pressed, this, [this](SlotRowList* self) {
            // One panel's selection at a time.
            for (SlotRowList* other : lists_)
                if (other != self)
                    other->clearSelection();
        });
        panelLayout_->addWidget(frame);
        // Kept in panel order, because refreshPanelRows() pairs lists and panels by index.
        lists_.push_back(list);
    }
    // Takes up the spare height, so that a few panels stay together at the top.
    panelLayout_->addStretch();
    // The new lists are still empty and get their rows here. Their number now matches the panels,
    // so this call doesn't lead back into a rebuild.
    refreshPanelRows();
}

void RoutingWindow::refreshPanelRows()
{
    const auto panels = buildSlotPanels(c_.model(), c_.texts());
    // With a different number of panels the pairing by index no longer holds. rebuildPanels()
    // makes new lists and calls this method again.
    if (panels.size() != lists_.size()) {
        rebuildPanels();
        return;
    }
    for (size_t i = 0; i < panels.size(); ++i) {
        SlotRowList* list = lists_[i];
        const auto& rows = panels[i].rows;
        // Items are replaced only when the row count differs; otherwise they are updated in place,
        // which keeps the user's selection.
        if (list->count() != int(rows.size())) {
            list->clear();
            for (size_t r = 0; r < rows.size(); ++r)
                list->addItem(QString());
        }
        for (size_t r = 0; r < rows.size(); ++r) {
            QListWidgetItem* it = list->item(int(r));
            it->setText(rows[r].text);
            QFont f = list->font();
            f.setItalic(rows[r].changed);
            it->setFont(f);
            // A pending change takes precedence: a changed row is red even if it has a number.
            // Blue marks other numbered rows, black the rest.
            it->setForeground(rows[r].changed    ? QColor(0xC0, 0x00, 0x00)
                              : rows[r].numbered ? QColor(0x00, 0x30, 0xB0)
                                                 : QColor(Qt::black));
        }
    }
}

void RoutingWindow::fillGrid()
{
    // Writing the cells below fires cellChanged for each; without this flag the window would take
    // its own text for user edits.
    filling_ = true;
    // Read before the row count changes. It is -1 for an empty table, and neither that nor 0 needs
    // the scroll position restored.
    const int firstRow = table_->rowAt(0);
    const auto& rows = session_.grid().rows();
    const bool edit = session_.editMode();
    table_->setRowCount(int(rows.size()));
    QFont boldFont = table_->font();
    boldFont.setBold(true);
    for (int r = 0; r < int(rows.size()); ++r) {
        const RtGridRow& row = rows[size_t(r)];
        const QColor bg = named(RoutingGrid::rowColour(row, session_.order()));
        for (int c = 0; c < ColCount; ++c) {
            // Existing items are reused, so only cells new to the table get one; setItem() hands
            // it to the table.
            QTableWidgetItem* it = table_->item(r, c);
            if (!it) {
                it = new QTableWidgetItem;
                table_->setItem(r, c, it);
            }
            // The state is shown as an icon, so the status cell has no text.
            it->setText(c == ColStatus ? QString() : row.text[size_t(c)]);
            it->setBackground(bg);
            it->setForeground(Qt::black);
            if (c == ColStatus)
                it->setIcon(row.first ? rowStateIcon(row.state) : QIcon());
            QFont f = c == ColRtNo ? boldFont : table_->font();
            // Set on every pass, because a reused item could still have the italic of an earlier
            // row.
            f.setItalic(c == ColGrp && row.groupItalic);
            it->setFont(f);
            // These conditions have to stay within those of editCell(), or the user could type
            // into a cell whose edit is then refused. The output name, for example, is open only
            // on a whole-channel row, with sub-channel 255.
            bool editable = false;
            if (edit) {
                if (c == ColSrcNm)
                    editable = row.first && (row.number != 0 || row.src.isSet());
                else if (c == ColGrp)
                    editable = row.first && row.src.isSet();
                else if (c == ColDsnNm)
                    editable = row.dsn.ch.isSet() && row.dsn.subch == 255;
            }
            Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (editable)
                fl |= Qt::ItemIsEditable;
            it->setFlags(fl);
        }
    }
    // The scroll position stays where it was.
    if (firstRow > 0 && firstRow < table_->rowCount())
        table_->scrollToItem(table_->item(firstRow, 0), QAbstractItemView::PositionAtTop);
    // Cleared only after the last write to the table; from here on a cell change counts as the
    // user's.
    filling_ = false;
}

void RoutingWindow::onCellEdited(int row, int col)
{
    if (filling_)
        return;
    const QTableWidgetItem* it = table_->item(row, col);
    if (!it)
        return;
    // The result isn't needed: the redraw below writes the model's text back, so a refused entry
    // disappears.
    session_.editCell(row, col, it->text());
    fillGrid();
    refreshPanelRows();
}

void RoutingWindow::showRemoveMenu(const QPoint& pos)
{
    const QModelIndex idx = table_->indexAt(pos);
    // No menu opens on an empty area or on a cell with nothing to remove, which includes every
    // cell in monitor mode.
    if (!idx.isValid() || !session_.canRemove(idx.row(), idx.column()))
        return;
    QMenu menu(this);
    QAction* remove = menu.addAction(c_.texts().text(MsgTable::VxbStdText, 3));
    // exec() returns null when the menu is dismissed, which matches no action. The feed can change
    // the grid while the menu is open, and remove() therefore checks the cell again.
    if (menu.exec(table_->viewport()->mapToGlobal(pos)) == remove) {
        session_.remove(idx.row(), idx.column());
        fillGrid();
        refreshPanelRows();
    }
}

void RoutingWindow::toggleEditMode()
{
    if (session_.editMode()) {
        // The operator may refuse to drop the edits, and entering can fail as well. The redraw
        // below therefore goes by the session's actual mode, not by the one asked for.
        session_.leaveEditMode(0);
    } else {
        session_.enterEditMode();
    }
    fillGrid();
    refreshPanelRows();
    updateModeTexts();
}

void RoutingWindow::toggleOrder()
{
    // The order concerns the grid only, so the slot panels need no redraw.
    session_.toggleOrder();
    fillGrid();
    updateModeTexts();
}

void RoutingWindow::applyEdits()
{
    session_.apply();
    // A failed apply can hide the window through onFailure, and the tables then need no redraw.
    if (isVisible()) {
        fillGrid();
        refreshPanelRows();
    }
    updateModeTexts();
}

void RoutingWindow::copyNamesToNumbers()
{
    session_.copyNamesToNumbers();
    fillGrid();
}

bool RoutingWindow::leaveEditModeForModeChange()
{
    // False means the operator kept the edits, so the caller can tell that edit mode is still on.
    const bool ok = session_.leaveEditMode(0, true, true);
    if (ok && isVisible())
        refreshAll(false);
    return ok;
}

void RoutingWindow::forceClose()
{
    // Pending edits are dropped without a question. After a failed apply the session has already
    // left edit mode, and only the hiding remains.
    if (session_.editMode())
        session_.leaveEditMode(0, false, true);
    // hide() doesn't go through closeEvent(), so its question isn't asked.
    hide();
}

void RoutingWindow::closeEvent(QCloseEvent* e)
{
    // Warning 3 is the question for closing. If the operator refuses, the window stays open with
    // its edits.
    if (session_.editMode() && !session_.leaveEditMode(3)) {
        e->ignore();
        return;
    }
    // The close is turned down even when it goes ahead: the window is only hidden, and the next
    // openWindow() shows the same widgets.
    e->ignore();
    hide();
    logLine(c_.ui(),
            c_.texts()
                .text(MsgTable::CurrStsStrs, StatusText::ConsoleWindowClosed)
                .replace(QStringLiteral("VXB-CVM"), QStringLiteral("Routing")),
            LogColour::WhiteSmoke);
}

void RoutingWindow::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    // Reported only while visible, so the initial resize() in the constructor isn't passed on as a
    // user's change.
    if (isVisible())
        Q_EMIT geometryChangedByUser(geometry());
}

void RoutingWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (isVisible())
        Q_EMIT geometryChangedByUser(geometry());
}

void RoutingWindow::onFeed(const Change& ch)
{
    if (!opened_)
        return;
    switch (ch.what) {
    case ChangeKind::Units:
        // Edit mode ends without a question and without resetting the pending values, since the
        // units they were made for may have changed.
        if (session_.editMode())
            session_.leaveEditMode(0, false, false);
        // Other units can mean other slots, so the panels are built anew and not just updated.
        refreshAll(true);
        break;
    case ChangeKind::Routing:
    case ChangeKind::Groups:
    case ChangeKind::Names:
    case ChangeKind::Pending:
        // A hidden window skips the redraw for these changes.
        if (isVisible()) {
            session_.refresh();
            fillGrid();
            refreshPanelRows();
        }
        break;
    case ChangeKind::Mode:
        // Whether editing is allowed depends on the console's mode, so the edit button has to
        // follow it.
        updateModeTexts();
        break;
    default:
        break;
    }
}

RoutingPrintInfo RoutingWindow::printInfo() const
{
    RoutingPrintInfo info;
    info.fileName = c_.configFiles().filename;
    info.changed = c_.configFiles().set_changed;
    info.changedWord = text7(2);
    QStringList h = RoutingListPrint::defaultHeaders();
    // These are the headers buildUi() may have replaced, so they are taken from the table to make
    // the printout match the screen.
    for (int c : {int(ColStatus), int(ColSrcNm), int(ColDsnNm)})
        if (const QTableWidgetItem* it = table_->horizontalHeaderItem(c))
            h[c] = it->text();
    info.headers = h;
    info.at = QDateTime::currentDateTime();
    return info;
}

bool RoutingWindow::printTo(QPrinter& printer)
{
    // The paper is checked before anything is drawn; on a refusal the printer isn't touched.
    if (!RoutingListPrint::paperAccepted(printer.pageLayout())) {
        c_.ui().ShowWarningDialog(c_.texts().text(MsgTable::RoutingListWarnings, 2), DialogButtons::Ok,
                                  DialogIcon::Warning, false);
        return false;
    }
    // The print takes its rows from the session's grid, so that is brought up to date with the
    // model first.
    session_.refresh();
    return RoutingListPrint(session_.grid(), printInfo()).print(printer);
}

void RoutingWindow::pageSetup()
{
    // The dialog writes its settings into printer_, where the preview and the print dialog find
    // them.
    QPageSetupDialog dlg(&printer_, this);
    dlg.exec();
}

void RoutingWindow::printPreview()
{
    if (!RoutingListPrint::paperAccepted(printer_.pageLayout())) {
        // Called for its warning only: the same paper test fails there and nothing is printed.
        printTo(printer_);
        return;
    }
    QPrintPreviewDialog dlg(&printer_, this);
    dlg.resize(700, 500);
    // The preview asks for a repaint whenever its settings change, and each request prints the
    // list again into the preview's printer.
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { printTo(*p); });
    dlg.exec();
}

void RoutingWindow::printWithDialog()
{
    QPrintDialog dlg(&printer_, this);
    // A cancelled dialog prints nothing.
    if (dlg.exec() == QDialog::Accepted)
        printTo(printer_);
}

void RoutingWindow::onPrintChoice(int index)
{
    // The box goes back to its caption, so the same command can be chosen again. Setting the index
    // in code doesn't emit activated(), so this method isn't called a second time.
    printChoice_->setCurrentIndex(0);
    if (index == 1)
        pageSetup();
    else if (index == 2)
        printPreview();
    else if (index == 3)
        printWithDialog();
}

} // namespace cvm::ui
