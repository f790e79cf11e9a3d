#pragma once
// DataGrid: the one grid of the program. A list window hands it any QAbstractItemModel (a lazy SQL
// model, a QStandardItemModel, a core list model) and a list of column definitions; the grid shows
// the computed row number "序号", display formats, a footer with sums, grouping by a column with
// group counts and sums, multi-selection and double-click, the shared colours (StyleGrid) and keeps
// its column layout (order, widths, visibility) in a layout file.
//
// How cells are read as money and dates: DataGridValues.h (the same conversion as the database
// layer; setMoneyStorage() names the engine of a model that hands over stored values). The column
// layout file: DataGridLayoutFile.
// A model colours the text of a whole row by answering Qt::ForegroundRole on its first column.
//
// Rows: every "row" in this API is a row of the source model (its position in the model), not a
// position on screen. A flat list is shown by a table view, which keeps nothing per row but its
// height (ten million rows open at once); grouped rows by a tree view made while grouping is on. The grid keeps lazy models lazy: it fetches more rows only as the user
// scrolls, except while grouping or sorting is on, and except for footer sums without a provider.

#include "DataGridColumn.h"
#include "DataGridValues.h"
#include "Money.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QMap>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractItemModel;
class QMenu;
class QLabel;
class QToolButton;
class QAbstractItemView;
class QHeaderView;
class QTableView;
class QTreeView;
class DataGridModel;
class DataGridFooter;

class DataGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int MoneyRawRole = DataGridValues::MoneyRawRole;
    static constexpr int FieldNameRole = DataGridValues::FieldNameRole;
    enum LayoutSlot { MainLayout, DetailLayout };
    using FooterProvider = DataGridValues::FooterProvider;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override; // saves the layout when a layout file is set

    // --- columns ---------------------------------------------------------------------------------
    void setColumns(const QList<DataGridColumn> &columns);
    const QList<DataGridColumn> &columns() const;
    int columnCount() const;
    int columnIndex(const QString &fieldOrCaption) const; // by field, then caption; -1 when none
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    void setColumnUserCanShow(int column, bool userCanShow);
    void setColumnCaption(int column, const QString &caption);
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    int visualIndex(int column) const;      // position on screen, 0 = leftmost
    void moveColumn(int column, int toVisualIndex);
    QList<int> visibleColumns() const;      // visible columns in screen order (for export and print)

    // --- model and rows --------------------------------------------------------------------------
    void setModel(QAbstractItemModel *model); // not owned; may be replaced or reset at any time
    QAbstractItemModel *model() const;
    int rowCount() const;                     // rows the source model has loaded so far
    int currentRow() const;                   // -1 when none (or a group row is current)
    void setCurrentRow(int row);              // fetches up to that row when the model is lazy
    QList<int> selectedRows() const;          // ascending
    bool severalRowsSelected() const;         // cheap: for enabling commands on every selection change
    void selectRows(const QList<int> &rows);
    // First row whose `field` equals `value` (compared as text), fetching further rows of a lazy
    // model as needed; -1 when none. For moving back to a remembered key after a reload. The field
    // is a grid column's field or caption, or else any column of the model by its header name.
    int findRow(const QString &field, const QVariant &value);
    // After a reload: the row of that key (0 or less: none) is current, else the first row.
    void selectKeyOrFirst(const QString &field, qint64 key);
    // A value of the model by field name (grid column or model column), e.g. a key the grid does not show.
    QVariant fieldValue(int row, const QString &field) const;
    QString cellText(int row, int column) const;  // as shown
    // The text as drawn at the column's current width: an amount that does not fit is drawn as
    // "#" marks (its tool tip has it whole), never with digits cut off.
    QString shownCellText(int row, int column) const;
    QVariant cellValue(int row, int column) const; // the model's value
    int rowNumberOf(int row) const;               // the "序号" shown for that row

    // --- footer ----------------------------------------------------------------------------------
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    void setFooterProvider(FooterProvider provider); // called on model reset and refreshFooter()
    // The sums computed off the GUI thread (DataGridValues::FooterSource): "正在统计…" until they come,
    // "合计失败" and footerFailed(message) when they cannot be had.
    void setFooterSource(DataGridValues::FooterSource source);
    bool footerPending() const;
    void refreshFooter();
    QString footerText(int column) const;
    QString shownFooterText(int column) const;   // as drawn, see shownCellText

    // --- grouping and sorting ----------------------------------------------------------------------
    void setGroupColumn(int column);   // -1 ends grouping; loads all rows of a lazy model
    int groupColumn() const;
    int groupCount() const;
    QString groupText(int group) const;         // the group row as shown
    QString groupValueText(int group) const;    // the grouped column's value of that group
    int groupRecordCount(int group) const;
    Money groupSum(int group, int column) const;
    QList<int> groupRows(int group) const;
    void setGroupingAllowed(bool allowed);
    void sortByColumn(int column, Qt::SortOrder order); // a RowNumber column or -1 = list order
    int sortColumn() const;

    // --- looks (StyleGrid sets the shared colours) ----------------------------------------------
    void setHeaderColor(const QColor &c);
    QColor headerColor() const;
    void setGroupPanelColor(const QColor &c);
    QColor groupPanelColor() const;
    void setGroupRowColor(const QColor &c);
    QColor groupRowColor() const;

    // --- layout files ----------------------------------------------------------------------------
    // CfgDir() + windowName + "MainCfg.Ini" (or "DetailCfg.Ini").
    static QString layoutPath(const QString &windowName, LayoutSlot slot = MainLayout);
    bool saveLayout(const QString &path) const;
    bool restoreLayout(const QString &path); // false when the file is missing; bad entries are skipped
    // Restores now from that file (and again after every setColumns) and saves there when the grid
    // is destroyed.
    void setLayoutFile(const QString &path);
    void useLayoutOf(const QWidget *window, LayoutSlot slot = MainLayout); // by window->objectName()
    QString layoutFile() const;

    // --- access ----------------------------------------------------------------------------------
    void setContextMenu(QMenu *menu); // shown on right click over the rows (not owned)
    // Ctrl+C copies the selected rows as tab-separated text of the visible columns, as shown.
    QString selectionAsText() const;
    // The header's context menu for that column ("按此列分组", "取消分组", "取消排序", "显示列" with
    // one check item per column); shown on right click over the header. The caller owns it.
    QMenu *createHeaderMenu(int column, QWidget *parent = nullptr);
    QAbstractItemView *view() const; // the view shown now: a table, or a tree while grouping
    QWidget *footerWidget() const;
    QWidget *groupPanel() const;

    // How the model's plain integers are money: ten-thousandths (SQLite storage, the default) or
    // whole units (a server engine's integers); set it to the database's moneyStorage().
    void setMoneyStorage(MoneyStorage storage);
    MoneyStorage moneyStorage() const;

signals:
    void doubleClicked(int row);   // a record row (never a group row) was double-clicked
    void rowActivated(int row);    // Enter on a record row
    void currentRowChanged(int row);
    void selectionChanged();
    void footerFailed(const QString &message); // the footer source's reason

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void widenMoneyColumns(bool footer);
    void showHeaderMenu(const QPoint &pos);
    void updateGroupPanel();
    void updateSortIndicator();
    void applyColumnLook();
    void applyStyle();
    void afterModelReset();
    void onCurrentChanged();
    QModelIndex viewIndexOfRow(int row, int column = 0) const;
    int sourceColumnOf(const QString &field) const;
    void copySelection() const;
    // The views (DataGridViews.cpp).
    QHeaderView *header() const; // the column header of the view shown
    void setUpView(QAbstractItemView *view, QHeaderView *header);
    void createTable();
    void useTreeView(bool tree);

    DataGridModel *m_model = nullptr;
    QAbstractItemView *m_view = nullptr; // m_table or m_tree
    QTableView *m_table = nullptr;
    QTreeView *m_tree = nullptr;         // only while grouping
    DataGridFooter *m_footer = nullptr;
    QWidget *m_panel = nullptr;
    QLabel *m_panelLabel = nullptr;
    QToolButton *m_panelClear = nullptr;
    QMenu *m_contextMenu = nullptr;
    QString m_layoutFile;
    bool m_groupingAllowed = true;
    int m_lastCurrentRow = -2;
    QColor m_headerColor{245, 246, 248};
    QColor m_panelColor{232, 235, 240};
    QColor m_groupRowColor{240, 242, 245};
};
