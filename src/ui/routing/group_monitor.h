#pragma once
// The group monitor: twelve group buttons and a read-only grid of the chosen group's nine member
// positions (unit, slot or box, channel, channel name). Created once, hidden on close, refreshed from
// the change feed whenever groups, numbers or names change.

#include "base/change_feed.h"

#include <QString>
#include <QWidget>
#include <array>

class QPushButton;
class QTableWidget;

namespace cvm {
class Console;
class GroupRouting;
} // namespace cvm

namespace cvm::ui {

using GroupMemberRow = std::array<QString, 4>;

// The nine rows of group `grp` (1..12). A member whose channel cannot be found ends the list: it and
// the rows after it are empty, so no row of an earlier group stays behind.
std::array<GroupMemberRow, 9> groupMonitorRows(const GroupRouting& groups, int grp);

class GroupMonitorWindow : public QWidget {
    Q_OBJECT
public:
    GroupMonitorWindow(Console& console, QWidget* parent = nullptr);

    void openWindow();
    void forceClose() { hide(); }
    // Shows group `grp` (1..12) and marks its button.
    void selectGroup(int grp);
    int selectedGroup() const { return monGrpNo_; }
    void refresh();
    QTableWidget* table() const { return table_; }
    QPushButton* groupButton(int i) const { return buttons_[size_t(i)]; }

Q_SIGNALS:
    void moved(const QPoint& pos);

protected:
    void closeEvent(QCloseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    void styleButton(int i, bool selected);

    Console& c_;
    ChangeFeed::Subscription sub_;
    std::array<QPushButton*, 12> buttons_{};
    QTableWidget* table_ = nullptr;
    int monGrpNo_ = 0; // 0 = none shown yet
    bool opened_ = false;
};

} // namespace cvm::ui
