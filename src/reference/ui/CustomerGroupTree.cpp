/*
 * Tree of customer groups that accepts two kinds of drop: customer ids carried under CustomerMime,
 * and its own group items. It moves nothing itself. It emits customersDropped or groupDropped with
 * the target group's id and leaves the change to the receiver. It reports dragStateChanged true on
 * enter and false on leave or drop.
 */
#include "CustomerGroupTree.h"

#include <QDataStream>
#include <QDropEvent>
#include <QMimeData>

CustomerGroupTree::CustomerGroupTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeGroup"));
    setHeaderLabel(QStringLiteral("分组"));
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

int CustomerGroupTree::groupId(const QTreeWidgetItem *item)
{
    // The group id is stored under Qt::UserRole in column 0; a null item gives 0.
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

QTreeWidgetItem *CustomerGroupTree::itemOfGroup(int id) const
{
    // Walks every item depth-first and returns the first with that id; the iterator needs a
    // non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<CustomerGroupTree *>(this)); *it; ++it)
        if (groupId(*it) == id)
            return *it;
    return nullptr;
}

void CustomerGroupTree::dragEnterEvent(QDragEnterEvent *e)
{
    if (e->mimeData()->hasFormat(CustomerMime) || e->source() == this) {
        emit dragStateChanged(true);
        e->acceptProposedAction();
        return;
    }
    e->ignore();
}

void CustomerGroupTree::dragMoveEvent(QDragMoveEvent *e)
{
    // Drops are accepted only over an item, so the empty area below the items refuses them.
    if (itemAt(e->position().toPoint()) && (e->mimeData()->hasFormat(CustomerMime) || e->source() == this))
        e->acceptProposedAction();
    else
        e->ignore();
}

void CustomerGroupTree::dragLeaveEvent(QDragLeaveEvent *e)
{
    emit dragStateChanged(false);
    QTreeWidget::dragLeaveEvent(e);
}

void CustomerGroupTree::dropEvent(QDropEvent *e)
{
    QTreeWidgetItem *target = itemAt(e->position().toPoint());
    emit dragStateChanged(false);
    if (!target) {
        e->ignore();
        return;
    }
    const int targetId = groupId(target);
    if (e->mimeData()->hasFormat(CustomerMime)) {
        QList<int> ids;
        // The payload must be a QList<int> written with QDataStream.
        QDataStream in(e->mimeData()->data(CustomerMime));
        in >> ids;
        e->acceptProposedAction();
        emit customersDropped(ids, targetId);
        return;
    }
    if (e->source() == this && currentItem()) {
        // The tree is rebuilt from the database; the view does not move the item itself.
        e->setDropAction(Qt::IgnoreAction);
        e->accept();
        emit groupDropped(groupId(currentItem()), targetId);
        return;
    }
    e->ignore();
}
