#pragma once
// The model DataGrid shows: the source model's rows under the grid's column definitions, with
// formatted texts, the row number, an optional sort order and optional group rows (two levels:
// group rows on top, the records below them). Flat and unsorted, it follows the source row for row
// and passes lazy fetching through; sorted or grouped, it loads the whole source and rebuilds itself
// on every change of the source.

#include "DataGridColumn.h"
#include "DataGridValues.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QPointer>
#include <QVector>

#include <utility>

class DataGridModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit DataGridModel(QObject *parent = nullptr);

    void setColumns(const QList<DataGridColumn> &columns);
    const QList<DataGridColumn> &columns() const { return m_cols; }
    DataGridColumn &columnRef(int column) { return m_cols[column]; }
    void setSource(QAbstractItemModel *source);
    QAbstractItemModel *source() const { return m_src; }

    void setGroupColumn(int column);
    int groupColumn() const { return m_groupCol; }
    void setSort(int column, Qt::SortOrder order);
    int sortColumn() const { return m_sortCol; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    bool sortedBySource() const { return m_sortedBySource; }
    void setGroupRowColor(const QColor &c) { m_groupRowColor = c; }
    void setMoneyStorage(MoneyStorage storage);
    MoneyStorage moneyStorage() const { return m_storage; }

    // rows of the source
    int sourceRowOf(const QModelIndex &index) const; // -1 for a group row
    QModelIndex indexOfSourceRow(int sourceRow, int column = 0) const;
    bool isGroupRow(const QModelIndex &index) const;
    int rowNumberOf(int sourceRow) const;
    QVariant value(int sourceRow, int column) const;
    QString text(int sourceRow, int column) const;
    std::optional<Money> money(int sourceRow, int column) const;
    void fetchAll();
    bool sourceCanFetchMore() const;
    // Sorted or grouped, changes of the source are gathered and applied once, after the event that
    // made them (a window appending many rows does not rebuild the groups per row). The accessors
    // below bring the model up to date first.
    void ensureBuilt();

    // groups
    int groupCount() const { return int(m_groups.size()); }
    QString groupText(int group) const;
    QString groupValueText(int group) const;
    QList<int> groupRows(int group) const;
    Money groupSum(int group, int column) const;

    // footer
    void setFooterProvider(DataGridValues::FooterProvider p);
    void setFooterSource(DataGridValues::FooterSource source);
    bool footerPending() const { return m_footerPending; }
    QString footerError() const { return m_footerError; }
    void invalidateFooter();
    void refreshFooter() { m_providerDirty = true; invalidateFooter(); }
    QString footerText(int column);          // computes when out of date
    QString cachedFooterText(int column) const; // as last computed (for painting)
    bool footerOutOfDate() const { return m_footerDirty; }
    // True once after a reset that stood for the first rows of an empty list (see LargeFirstRows).
    bool takeFirstRowsReset() { return std::exchange(m_firstRowsReset, false); }
    static constexpr int LargeFirstRows = 4096;
    // A flat list shows at most this many new rows at once; more come over the next turns of the
    // event loop (or at once, when a row further on is asked for).
    static constexpr int GrowStep = 1 << 19;
    bool growing() const { return m_shown >= 0; }
    void showEverySourceRow(); // the rest of a growing list at once (a reset)

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    void footerChanged();
    // The footer's source could not compute the sums (the reason, for the window's status line).
    void footerFailed(const QString &message);
    void rebuilt(); // after every reset of this model (groups and sort rebuilt)

private:
    struct Group {
        QString text;       // value text of the group
        QVector<int> rows;  // source rows, in display order
        int firstNumber = 1; // row number of its first record
        QVector<Money> sums; // per grid column (only those with a group sum are filled)
    };
    bool derived() const { return m_groupCol >= 0 || (m_sortCol >= 0 && !m_sortedBySource); }
    bool sourceSorts(int column) const;
    void resolveColumns();
    void rebuild();         // recomputes order and groups (assumes a reset is in progress)
    void resetAll();        // begin/rebuild/end
    // The end of a reset begun with m_resetting set: columns resolved, order and groups rebuilt; the
    // footer asked for anew when the columns or the source changed.
    void finishReset(bool columnsOrSourceChanged);
    void scheduleRebuild(); // derived mode: empty now, rebuilt after the current event
    // A row's value in a column as the sort compares it.
    struct SortKey {
        int row = 0;
        std::optional<Money> money;
        QDate date;
        QVariant value;
        QString text;
    };
    SortKey sortKey(int column, int row) const;
    int compareKeys(int column, const SortKey &x, const SortKey &y) const;
    int compareRows(int column, int a, int b) const;
    void computeFooter();
    void connectSource();
    void sourceRowsComing(const QModelIndex &parent, int first, int last);
    void sourceRowsCame(const QModelIndex &parent);
    void growTo(int rows);  // shows the source rows up to `rows` (while growing)
    void growStep();
    void scheduleGrowth();

    QPointer<QAbstractItemModel> m_src;
    QList<DataGridColumn> m_cols;
    QVector<int> m_srcCol;   // grid column -> source column (-1: none)
    int m_groupCol = -1;
    int m_sortCol = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_sortedBySource = false; // the source lists its rows in the sort order itself
    QVector<int> m_order;    // derived mode: display order of source rows
    QVector<int> m_number;   // derived mode: source row -> row number
    QVector<Group> m_groups;
    QColor m_groupRowColor{240, 242, 245};
    MoneyStorage m_storage = MoneyStorage::TenThousandths;
    bool m_resetting = false;
    bool m_insertAsReset = false;  // a large first insertion shown as a reset
    bool m_firstRowsReset = false;
    bool m_pending = false;
    int m_shown = -1;               // flat list still growing: the source rows shown so far
    bool m_insertHidden = false;    // the source's insertion is shown by the growth
    bool m_growthScheduled = false;

    void requestFooter();

    DataGridValues::FooterProvider m_provider;
    DataGridValues::FooterSource m_source;
    bool m_footerPending = false;
    quint64 m_footerRequest = 0;
    QString m_footerError;
    bool m_footerDirty = true;
    bool m_providerDirty = true;
    QMap<int, Money> m_providerSums;
    QVector<QString> m_footer;
};
