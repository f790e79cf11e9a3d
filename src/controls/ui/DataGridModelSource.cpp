// How DataGridModel follows its source's changes, and how a flat list shows a great many new rows:
// a step of them at once and the rest over the next turns of the event loop, so that no single
// turn pays for telling the view about millions of rows (the view keeps a size per row).

#include "DataGridModel.h"

#include <QTimer>

void DataGridModel::connectSource()
{
    QAbstractItemModel *s = m_src;
    if (!s)
        return;
    connect(s, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_shown = -1;
        m_order.clear();
        m_number.clear();
        m_groups.clear();
        endResetModel();
        invalidateFooter();
        emit rebuilt();
    });
    connect(s, &QAbstractItemModel::rowsAboutToBeInserted, this, &DataGridModel::sourceRowsComing);
    connect(s, &QAbstractItemModel::rowsInserted, this, &DataGridModel::sourceRowsCame);
    connect(s, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &p, int first, int last) {
        if (p.isValid() || derived() || m_resetting)
            return;
        if (m_shown >= 0)
            growTo(m_src->rowCount()); // every row shown before some go
        beginRemoveRows(QModelIndex(), first, last);
    });
    connect(s, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &p, int, int) {
        if (p.isValid() || m_resetting)
            return;
        if (derived())
            scheduleRebuild();
        else
            endRemoveRows();
        invalidateFooter();
    });
    connect(s, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (m_resetting)
            return;
        beginResetModel();
        m_resetting = true;
        m_shown = -1;
        m_order.clear();
        m_number.clear();
        m_groups.clear();
    });
    connect(s, &QAbstractItemModel::modelReset, this, [this] {
        if (!m_resetting) { // a reset announced only afterwards
            beginResetModel();
            m_resetting = true;
        }
        finishReset(true);
    });
    connect(s, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &tl, const QModelIndex &br) {
        if (m_resetting || tl.parent().isValid())
            return;
        if (derived()) {
            scheduleRebuild();
        } else if (!m_cols.isEmpty()) {
            const int lastRow = m_shown >= 0 ? std::min(br.row(), m_shown - 1) : br.row();
            if (tl.row() <= lastRow)
                emit dataChanged(index(tl.row(), 0), index(lastRow, int(m_cols.size()) - 1));
        }
        invalidateFooter();
    });
    auto structural = [this] {
        if (!m_resetting) {
            resetAll();
            invalidateFooter();
        }
    };
    connect(s, &QAbstractItemModel::layoutChanged, this, structural);
    connect(s, &QAbstractItemModel::rowsMoved, this, structural);
    connect(s, &QAbstractItemModel::columnsInserted, this, structural);
    connect(s, &QAbstractItemModel::columnsRemoved, this, structural);
    connect(s, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int, int) {
        if (o == Qt::Horizontal && !m_resetting)
            resetAll();
    });
}

void DataGridModel::sourceRowsComing(const QModelIndex &p, int first, int last)
{
    if (p.isValid() || derived() || m_resetting)
        return;
    const int before = m_src->rowCount();
    const int added = last - first + 1;
    if (m_shown >= 0) {
        if (first >= m_shown) {
            m_insertHidden = true; // behind what is shown: the growth takes them along
            return;
        }
        growTo(before); // rows come in among those shown: show every earlier one first
    }
    if (before == 0 && added >= LargeFirstRows) {
        // An empty list that gets many rows at once is shown anew: a view takes a reset of
        // ten million rows in a fraction of the time it takes their insertion.
        beginResetModel();
        m_resetting = true;
        m_insertAsReset = true;
        return;
    }
    if (first == before && added > GrowStep) {
        m_insertHidden = true; // shown a step at a time once they are in
        m_shown = before;
        return;
    }
    beginInsertRows(QModelIndex(), first, last);
}

void DataGridModel::sourceRowsCame(const QModelIndex &p)
{
    if (!p.isValid() && m_insertAsReset) {
        m_insertAsReset = false;
        m_resetting = false;
        m_firstRowsReset = true;
        if (m_src->rowCount() > GrowStep) {
            m_shown = GrowStep;
            scheduleGrowth();
        }
        endResetModel();
        invalidateFooter();
        return;
    }
    if (p.isValid() || m_resetting)
        return;
    if (std::exchange(m_insertHidden, false)) {
        growStep();
    } else if (derived()) {
        scheduleRebuild();
    } else {
        endInsertRows();
    }
    invalidateFooter();
}

void DataGridModel::growTo(int rows)
{
    if (m_shown < 0)
        return;
    if (rows > m_shown) {
        beginInsertRows(QModelIndex(), m_shown, rows - 1);
        m_shown = rows;
        endInsertRows();
    }
    if (m_src && m_shown >= m_src->rowCount())
        m_shown = -1;
}

void DataGridModel::growStep()
{
    if (m_shown < 0 || !m_src)
        return;
    growTo(std::min(m_src->rowCount(), m_shown + GrowStep));
    if (m_shown >= 0)
        scheduleGrowth();
}

void DataGridModel::scheduleGrowth()
{
    if (m_growthScheduled)
        return;
    m_growthScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_growthScheduled = false;
        growStep();
    });
}

void DataGridModel::showEverySourceRow()
{
    if (m_shown < 0 || !m_src)
        return;
    beginResetModel();
    m_shown = -1;
    m_firstRowsReset = true; // the columns are measured on one screen, as for the first rows
    endResetModel();
}
