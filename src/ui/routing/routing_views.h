#pragma once
// The two item views of the routing list window that take part in drag and drop: a slot panel's channel
// list (drags its selected rows as drag codes) and the routing grid (takes them in edit mode).

#include <QListWidget>
#include <QTableWidget>

namespace cvm::ui {

inline constexpr const char* kDragCodesMime = "application/x-corvane-drag-codes";

class SlotRowList : public QListWidget {
    Q_OBJECT
public:
    SlotRowList(int unitId, int slotOrBox, int panelIndex, QWidget* parent = nullptr);
    int unitId() const { return unitId_; }
    int slotOrBox() const { return slotOrBox_; }
    int panelIndex() const { return panelIndex_; }
    // The drag codes of the selected rows, in row order.
    QList<int> selectedCodes() const;

Q_SIGNALS:
    void pressed(SlotRowList* self);

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    int unitId_, slotOrBox_, panelIndex_;
};

class RoutingTable : public QTableWidget {
    Q_OBJECT
public:
    using QTableWidget::QTableWidget;
    bool acceptDrops = false;

Q_SIGNALS:
    void codesDropped(const QList<int>& codes, int row);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
};

QByteArray encodeDragCodes(const QList<int>& codes);
QList<int> decodeDragCodes(const QByteArray& data);

} // namespace cvm::ui
