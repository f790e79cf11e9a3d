#pragma once
// The group tree of the counterparty window: labels editable in place, groups dragged onto other
// groups, counterparty rows dragged in from the grid. Drops are handed on as signals; the window
// stores them and rebuilds the tree.

#include <QTreeWidget>

class CustomerGroupTree : public QTreeWidget {
    Q_OBJECT
public:
    static inline const QString CustomerMime = QStringLiteral("application/x-radoda-customer-ids");

    explicit CustomerGroupTree(QWidget *parent = nullptr);
    static int groupId(const QTreeWidgetItem *item);
    QTreeWidgetItem *itemOfGroup(int groupId) const;

signals:
    void customersDropped(const QList<int> &customerIds, int groupId);
    void groupDropped(int groupId, int targetGroupId);
    void dragStateChanged(bool dragging);

protected:
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dragLeaveEvent(QDragLeaveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
};
