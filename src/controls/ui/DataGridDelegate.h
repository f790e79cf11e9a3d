#pragma once
// How DataGrid draws a cell: thin cell lines, as a ledger grid has them; an amount that does not
// fit its cell is drawn as "#" marks (MoneyFit) with the whole amount in its tool tip, never cut.

#include <QStyledItemDelegate>

class DataGridModel;

class DataGridDelegate : public QStyledItemDelegate {
public:
    DataGridDelegate(DataGridModel *model, QObject *parent);

    // The text of the cell as it is drawn with the option's geometry.
    QString shownText(QStyleOptionViewItem opt, const QModelIndex &index) const;

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *opt, const QModelIndex &index) const override;

private:
    bool isMoney(const QModelIndex &index) const;
    // Whether the option's text fits the cell as the option lays it out.
    bool fits(const QStyleOptionViewItem &opt) const;
    int textWidth(const QStyleOptionViewItem &opt) const;

    DataGridModel *m_model;
};
