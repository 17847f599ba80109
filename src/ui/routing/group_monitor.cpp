/*
 * Shows which channels belong to a chosen group and keeps that view current. A button click, or
 * the first opening with the model's default group, goes through selectGroup, which stores the
 * number, moves the highlight and calls refresh. refresh asks groupMonitorRows for the texts and
 * writes them into table cells that the constructor created once. The change feed calls the same
 * refresh, also while the window is hidden, because closing hides it and keeps the subscription.
 */
#include "ui/routing/group_monitor.h"
#include "base/log_line.h"
#include "base/status_texts.h"

#include "app/console.h"
#include "base/message_tables.h"
#include "routing/group_routing.h"
#include "routing/routing_text.h"
#include "ui/ui_texts.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace cvm::ui {

std::array<GroupMemberRow, 9> groupMonitorRows(const GroupRouting& groups, int grp)
{
    std::array<GroupMemberRow, 9> rows{};
    for (int i = 0; i < 9; ++i) {
        // Each pass fills a new row and stores it after a successful lookup, so texts written
        // before a failed one never reach the result.
        GroupMemberRow r;
        if (!groups.GetGrpChStrings(grp, i, r[0], r[1], r[2], r[3]))
            break;
        rows[size_t(i)] = r;
    }
    return rows;
}

GroupMonitorWindow::GroupMonitorWindow(Console& console, QWidget* parent) : QWidget(parent, Qt::Window), c_(console)
{
    setObjectName(QStringLiteral("groupMonitor"));
    for (int i = 0; i < 12; ++i) {
        auto* b = new QPushButton(QStringLiteral("L") + QString::number(i + 1), this);
        b->setObjectName(QStringLiteral("groupButton") + QString::number(i));
        b->setGeometry(5 + 36 * i, 8, 34, 18);
        b->setFlat(true);
        b->setFocusPolicy(Qt::TabFocus);
        buttons_[size_t(i)] = b;
        // Needs the pointer stored just above, because styleButton finds the button through the
        // array.
        styleButton(i, false);
        connect(b, &QPushButton::clicked, this, [this, i] { selectGroup(i + 1); });
    }
    table_ = new QTableWidget(9, 4, this);
    table_->setObjectName(QStringLiteral("groupGrid"));
    QString nameHeader = c_.texts().text(MsgTable::TextOther, 3);
    if (nameHeader.isEmpty())
        nameHeader = QStringLiteral("Channel Name");
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Unit ID"), QStringLiteral("Slot / Box"), QStringLiteral("Ch"), nameHeader});
    const int widths[4] = {50, 110, 40, 228};
    for (int c = 0; c < 4; ++c)
        table_->setColumnWidth(c, widths[c]);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(22);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    // Every cell gets its item here because refresh writes through item(r, c) without a null
    // check, and a cell without an item returns null.
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 4; ++c)
            table_->setItem(r, c, new QTableWidgetItem);
    // The columns add up to 428 pixels. The button strip takes 36 * 12 = 432, so the wider of the
    // two sets the table and window width.
    const int tableWidth = 50 + 110 + 40 + 228 + table_->verticalHeader()->width() + 4;
    const int tableHeight = table_->horizontalHeader()->height() + 9 * 22 + 4;
    table_->setGeometry(5, 32, std::max(tableWidth, 36 * 12), tableHeight);
    setFixedSize(std::max(tableWidth, 36 * 12) + 10, 32 + tableHeight + 6);
    sub_ = c_.feed().subscribe([this](const Change& ch) {
        if (ch.what == ChangeKind::Groups || ch.what == ChangeKind::Routing || ch.what == ChangeKind::Names ||
            ch.what == ChangeKind::Units)
            refresh();
    });
}

void GroupMonitorWindow::styleButton(int i, bool selected)
{
    const QString normal =
        QStringLiteral("QPushButton { background: #191970; color: #F5F5F5; border: none; font-weight: bold; }"
                       "QPushButton:hover { background: #4169E1; }"
                       "QPushButton:pressed { background: #B0C4DE; color: #191970; }");
    const QString chosen =
        QStringLiteral("QPushButton { background: #B0C4DE; color: #191970; border: none; font-weight: bold; }");
    buttons_[size_t(i)]->setStyleSheet(selected ? chosen : normal);
}

void GroupMonitorWindow::selectGroup(int grp)
{
    // grp - 1 indexes the twelve buttons, so a number out of range leaves the selection and the
    // grid as they were.
    if (grp < 1 || grp > 12)
        return;
    // The old highlight goes first. This order also lets the same group be chosen again: its
    // button is reset, then marked.
    if (monGrpNo_ >= 1)
        styleButton(monGrpNo_ - 1, false);
    monGrpNo_ = grp;
    styleButton(grp - 1, true);
    refresh();
}

void GroupMonitorWindow::refresh()
{
    // The feed can report a change before the window was first opened, when no group is chosen
    // yet.
    if (monGrpNo_ == 0)
        return;
    const auto rows = groupMonitorRows(c_.groupRouting(), monGrpNo_);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 4; ++c)
            table_->item(r, c)->setText(rows[size_t(r)][size_t(c)]);
}

void GroupMonitorWindow::openWindow()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    setWindowTitle(kAppName + QStringLiteral(" - Group Monitor"));
    // The model's default group counts once; later openings keep the group chosen last and reread
    // its members.
    if (!opened_) {
        opened_ = true;
        selectGroup(c_.model().GetDefaultMonGrp());
    } else {
        refresh();
    }
    show();
    raise();
    logLine(c_.ui(),
            c_.texts()
                .text(MsgTable::CurrStsStrs, StatusText::ConsoleWindowOpened)
                .replace(QStringLiteral("VXB-CVM"), QStringLiteral("Group Monitor")),
            LogColour::WhiteSmoke);
}

void GroupMonitorWindow::closeEvent(QCloseEvent* e)
{
    // Refusing the event keeps Qt from closing the window itself, so the selection and the table
    // are still there for the next openWindow.
    e->ignore();
    hide();
    logLine(c_.ui(),
            c_.texts()
                .text(MsgTable::CurrStsStrs, StatusText::ConsoleWindowClosed)
                .replace(QStringLiteral("VXB-CVM"), QStringLiteral("Group Monitor")),
            LogColour::WhiteSmoke);
}

void GroupMonitorWindow::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    // Position changes while hidden, such as placement before the first show, are not passed on.
    if (isVisible())
        Q_EMIT moved(pos());
}

} // namespace cvm::ui
