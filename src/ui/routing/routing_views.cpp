/*
 * Carries slot panel rows to the routing grid by drag and drop. The list packs its selected rows
 * as drag codes under a private MIME type; the table takes only that type, only while its
 * acceptDrops flag is on, and emits the decoded codes with the row under the cursor.
 */
#include "ui/routing/routing_views.h"

#include "ui/routing/routing_grid.h"

#include <QDataStream>
#include <QDragEnterEvent>
#include <QMimeData>

namespace cvm::ui {

QByteArray encodeDragCodes(const QList<int>& codes)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // The count goes first and decodeDragCodes() reads in the same order; three codes make 16
    // bytes.
    s << qint32(codes.size());
    for (int c : codes)
        s << qint32(c);
    return out;
}

QList<int> decodeDragCodes(const QByteArray& data)
{
    QDataStream s(data);
    qint32 n = 0;
    s >> n;
    QList<int> codes;
    // A drop from elsewhere may carry anything: at most one panel's rows are read.
    for (int i = 0; i < n && i < 200 && s.status() == QDataStream::Ok; ++i) {
        // A code is kept only if its read succeeded: a count of 5 followed by two codes gives
        // those two.
        qint32 c = 0;
        s >> c;
        if (s.status() == QDataStream::Ok)
            codes << c;
    }
    return codes;
}

SlotRowList::SlotRowList(int unitId, int slotOrBox, int panelIndex, QWidget* parent)
    : QListWidget(parent), unitId_(unitId), slotOrBox_(slotOrBox), panelIndex_(panelIndex)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

QList<int> SlotRowList::selectedCodes() const
{
    QList<int> rows;
    for (const QListWidgetItem* it : selectedItems())
        rows << row(it);
    // selectedItems() promises no row order, and a drop spread over several numbers follows the
    // order of the codes.
    std::sort(rows.begin(), rows.end());
    QList<int> codes;
    for (int r : rows)
        codes << DragCode::encode(unitId_, slotOrBox_, panelIndex_, r);
    return codes;
}

QStringList SlotRowList::mimeTypes() const
{
    return {QString::fromLatin1(kDragCodesMime)};
}

QMimeData* SlotRowList::mimeData(const QList<QListWidgetItem*>& items) const
{
    (void)items;
    auto* m = new QMimeData;
    m->setData(QString::fromLatin1(kDragCodesMime), encodeDragCodes(selectedCodes()));
    return m;
}

void SlotRowList::mousePressEvent(QMouseEvent* e)
{
    // Emitted first, so the other panels are cleared before this list changes its own selection.
    Q_EMIT pressed(this);
    QListWidget::mousePressEvent(e);
}

void RoutingTable::dragEnterEvent(QDragEnterEvent* e)
{
    if (acceptDrops && e->mimeData()->hasFormat(QString::fromLatin1(kDragCodesMime)))
        e->acceptProposedAction();
    else
        e->ignore();
}

void RoutingTable::dragMoveEvent(QDragMoveEvent* e)
{
    // rowAt() gives -1 below the last row, where no drop is possible.
    if (acceptDrops && e->mimeData()->hasFormat(QString::fromLatin1(kDragCodesMime)) &&
        rowAt(e->position().toPoint().y()) >= 0) {
        const int r = rowAt(e->position().toPoint().y());
        selectRow(r);
        e->acceptProposedAction();
    } else {
        e->ignore();
    }
}

void RoutingTable::dropEvent(QDropEvent* e)
{
    const int r = rowAt(e->position().toPoint().y());
    // The drop repeats the tests before any data is read.
    if (!acceptDrops || r < 0 || !e->mimeData()->hasFormat(QString::fromLatin1(kDragCodesMime))) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    Q_EMIT codesDropped(decodeDragCodes(e->mimeData()->data(QString::fromLatin1(kDragCodesMime))), r);
}

} // namespace cvm::ui
