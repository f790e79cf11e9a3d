/*
 * Assembles a grid widget from a grouping panel, an item view and a footer, around a DataGridModel
 * that wraps the caller's source model. Row numbers in the public calls are source rows;
 * viewIndexOfRow and sourceRowOf translate them to and from view indexes once the model groups or
 * sorts. Grouping swaps the view for a tree, footer sums are computed on demand and refreshed
 * through a queued signal, and amount columns widen as rows and sums arrive. A layout file, when
 * set, is restored when columns are set or the file is assigned, and it is saved in the
 * destructor.
 */
#include "DataGrid.h"

#include "DataGridFooter.h"
#include "DataGridLayoutFile.h"
#include "DataGridDelegate.h"
#include "DataGridModel.h"
#include "WaitCursor.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>


namespace {
// An amount column is widened to its widest value among the first `maxRows` rows (or, once summed,
// its footer sum), never narrowed: an amount is shown whole rather than as "####". A row number
// column is widened to the list's largest number.
void widenMoneyColumnsOf(DataGrid *grid, QWidget *view, DataGridModel *model, bool footer, int maxRows)
{
    // Rows are measured in the view's font and footer sums in a bold copy of the footer's font.
    const QFontMetrics fm(view->font());
    QFont bold = grid->footerWidget()->font(); // the footer draws its sums bold
    bold.setBold(true);
    const QFontMetrics footerFm(bold);
    // A footer pass measures no rows, only the sums; a row pass measures at most maxRows rows from
    // the top.
    const int rows = footer ? 0 : std::min(model->rowCount(), maxRows);
    // The room allowed beyond the text is the style's focus frame margin on both sides plus 12
    // pixels.
    const int margin = 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 12;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const DataGridColumn::Kind kind = model->columns().at(c).effectiveKind();
        if (!grid->isColumnVisible(c))
            continue;
        if (kind == DataGridColumn::Kind::RowNumber && !footer) {
            // the largest number the list shows (ten million rows take eight digits)
            const int widest = fm.horizontalAdvance(QString::number(grid->rowCount()));
            if (widest + margin > grid->columnWidth(c))
                grid->setColumnWidth(c, widest + margin);
            continue;
        }
        if (kind != DataGridColumn::Kind::Money)
            continue;
        // The footer text of a column is read only in a footer pass; since widths only grow, a
        // narrower later value never shrinks a column.
        int widest = footer ? footerFm.horizontalAdvance(model->footerText(c)) : 0;
        for (int r = 0; r < rows; ++r)
            widest = std::max(widest, fm.horizontalAdvance(model->index(r, c).data(Qt::DisplayRole).toString()));
        if (widest + margin > grid->columnWidth(c))
            grid->setColumnWidth(c, widest + margin);
    }
}
} // namespace

// --- DataGrid ------------------------------------------------------------------------------------

DataGrid::DataGrid(QWidget *parent) : QWidget(parent)
{
    // The model is created first because the footer and the table are built on it.
    m_model = new DataGridModel(this);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("GroupPanel"));
    m_panel->setAutoFillBackground(true);
    auto *pl = new QHBoxLayout(m_panel);
    pl->setContentsMargins(8, 3, 4, 3);
    m_panelLabel = new QLabel(m_panel);
    m_panelClear = new QToolButton(m_panel);
    m_panelClear->setObjectName(QStringLiteral("BtnClearGroup"));
    m_panelClear->setText(QStringLiteral("取消分组"));
    m_panelClear->setAutoRaise(true);
    pl->addWidget(m_panelLabel, 1);
    pl->addWidget(m_panelClear);
    // The panel's button ungroups the same way the header menu's ungroup action does.
    connect(m_panelClear, &QToolButton::clicked, this, [this] { setGroupColumn(-1); });

    m_footer = new DataGridFooter(m_model, this);
    m_footer->setObjectName(QStringLiteral("Footer"));
    createTable();

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_panel);
    lay->addWidget(m_view, 1);
    lay->addWidget(m_footer);

    // Footer sums are brought up to date after the event that changed them, never while painting.
    connect(m_model, &DataGridModel::footerChanged, this, [this] {
        // Reading footerText(0) computes the sums when they are stale and the footer is shown;
        // columns are widened only if that read left the sums current.
        if (m_model->footerOutOfDate() && !m_footer->isHidden())
            m_model->footerText(0);
        if (!m_model->footerOutOfDate() && !m_footer->isHidden())
            widenMoneyColumns(true);
        m_footer->update();
    }, Qt::QueuedConnection);
    connect(m_model, &DataGridModel::rebuilt, this, &DataGrid::afterModelReset);
    connect(m_model, &DataGridModel::footerFailed, this, &DataGrid::footerFailed);
    // After a reset, currentRow is read again and currentRowChanged is emitted if the row differs.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::onCurrentChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // The first rows of a list that came empty: one screen measured, as for rowsInserted below.
        widenMoneyColumnsOf(this, m_view, m_model, false, m_model->takeFirstRowsReset() ? 200 : 2000);
    });
    // The first rows of a list that came empty (read off the GUI thread) widen them too, measured
    // on one screen only: measuring further would read rows the window does not show yet.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        // Only a top-level insertion that starts at row 0 and reaches the last row, that is, rows
        // arriving in an empty list, triggers this.
        if (!parent.isValid() && first == 0 && last + 1 == m_model->rowCount())
            widenMoneyColumnsOf(this, m_view, m_model, false, 200);
    });

    applyStyle();
    updateGroupPanel();
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the current view are handled here.
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->matches(QKeySequence::Copy)) {
            copySelection();
            return true;
        }
        // In the tree view, Home and End keep their own meaning.
        if (watched == m_table && (k->key() == Qt::Key_Home || k->key() == Qt::Key_End) && !(k->modifiers() & Qt::ControlModifier)) {
            // Home and End go to the first and last record, as in a list (a table would go along the row).
            QKeyEvent toRow(QEvent::KeyPress, k->key(), k->modifiers() | Qt::ControlModifier, k->text(), k->isAutoRepeat());
            // The rewritten event is sent straight to the table and the original one is consumed.
            QCoreApplication::sendEvent(m_table, &toRow);
            return true;
        }
        // Plain Enter activates the current record by its source row; with no current row, the key
        // goes on to the view.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            const int r = currentRow();
            if (r >= 0) {
                emit rowActivated(r);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

DataGrid::~DataGrid()
{
    // On destruction with a layout file set, the current layout is written back to that file.
    if (!m_layoutFile.isEmpty())
        saveLayout(m_layoutFile);
}

// --- columns -------------------------------------------------------------------------------------

void DataGrid::setColumns(const QList<DataGridColumn> &columns)
{
    // The layout file is restored last, so saved widths, order and visibility override the
    // defaults that applyColumnLook sets.
    m_model->setColumns(columns);
    applyColumnLook();
    updateSortIndicator();
    updateGroupPanel();
    if (!m_layoutFile.isEmpty())
        restoreLayout(m_layoutFile);
}

const QList<DataGridColumn> &DataGrid::columns() const { return m_model->columns(); }
int DataGrid::columnCount() const { return int(m_model->columns().size()); }

int DataGrid::columnIndex(const QString &name) const
{
    // Fields are matched case-insensitively first, skipping columns with no field; only then are
    // captions matched exactly.
    const auto &cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i)
        if (!cols.at(i).field.isEmpty() && cols.at(i).field.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < cols.size(); ++i)
        if (cols.at(i).caption == name)
            return i;
    return -1;
}

void DataGrid::applyColumnLook()
{
    QHeaderView *h = header();
    const QFontMetrics fm(h->font());
    const auto &cols = m_model->columns();
    for (int c = 0; c < cols.size(); ++c) {
        const DataGridColumn &col = cols.at(c);
        int w = col.width;
        // Without a set width, a column gets its caption plus 28 pixels, widened to fit a sample
        // amount or date, or to at least 90 pixels for text.
        if (w <= 0) {
            w = fm.horizontalAdvance(col.caption) + 28;
            if (col.effectiveKind() == DataGridColumn::Kind::Money)
                w = std::max(w, fm.horizontalAdvance(QStringLiteral("-000,000,000.00")) + 12);
            else if (col.effectiveKind() == DataGridColumn::Kind::Date)
                w = std::max(w, fm.horizontalAdvance(QStringLiteral("0000-00-00")) + 16);
            else if (col.effectiveKind() == DataGridColumn::Kind::Text)
                w = std::max(w, 90);
        }
        h->resizeSection(c, w);
        h->setSectionHidden(c, !col.visible);
    }
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= columnCount())
        return;
    // Stored in the column as well as in the header so the two agree; the footer repaints for the
    // changed set of columns.
    m_model->columnRef(column).visible = visible;
    header()->setSectionHidden(column, !visible);
    m_footer->update();
}

bool DataGrid::isColumnVisible(int column) const
{
    return column >= 0 && column < columnCount() && !header()->isSectionHidden(column);
}

void DataGrid::setColumnUserCanShow(int column, bool userCanShow)
{
    if (column >= 0 && column < columnCount())
        m_model->columnRef(column).userCanShow = userCanShow;
}

void DataGrid::setColumnCaption(int column, const QString &caption)
{
    if (column < 0 || column >= columnCount())
        return;
    m_model->columnRef(column).caption = caption;
    // The caption is changed in place, so the header is told to read that one section again.
    emit m_model->headerDataChanged(Qt::Horizontal, column, column);
}

void DataGrid::widenMoneyColumns(bool footer)
{
    widenMoneyColumnsOf(this, m_view, m_model, footer, 2000);
}

void DataGrid::setColumnWidth(int column, int width)
{
    // Zero or negative widths and out-of-range columns are ignored.
    if (column >= 0 && column < columnCount() && width > 0)
        header()->resizeSection(column, width);
}

int DataGrid::columnWidth(int column) const
{
    return column >= 0 && column < columnCount() ? header()->sectionSize(column) : 0;
}

int DataGrid::visualIndex(int column) const { return header()->visualIndex(column); }

void DataGrid::moveColumn(int column, int toVisualIndex)
{
    QHeaderView *h = header();
    if (column < 0 || column >= columnCount() || toVisualIndex < 0 || toVisualIndex >= columnCount())
        return;
    // column is logical and toVisualIndex is a visual position; the section is moved from wherever
    // column now appears.
    h->moveSection(h->visualIndex(column), toVisualIndex);
}

// --- model and rows ------------------------------------------------------------------------------

QList<int> DataGrid::visibleColumns() const
{
    QList<int> out;
    QHeaderView *h = header();
    // Walks the visual positions, so the list gives the logical indices of shown sections in
    // on-screen order.
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!h->isSectionHidden(c))
            out << c;
    }
    return out;
}

void DataGrid::setModel(QAbstractItemModel *model) { m_model->setSource(model); }
QAbstractItemModel *DataGrid::model() const { return m_model->source(); }
// Counts the source's rows, which may be more than a grouped or growing view shows at the moment.
int DataGrid::rowCount() const { return m_model->source() ? m_model->source()->rowCount() : 0; }

// The rest of a growing list at once, as a reset (a view takes a reset of millions of rows in a
// fraction of the time it takes their insertion); the current row, the selection and the scrolling
// stay as they were. A growing list is flat: its rows are the source's.
static void showEveryRowOf(QAbstractItemView *view, DataGridModel *model)
{
    // The current row, the selected rows and the scroll offset are saved as view rows; because a
    // growing list is flat, they name the same records after the reset.
    const int current = view->currentIndex().row();
    QList<int> rows;
    for (const QModelIndex &i : view->selectionModel()->selectedRows())
        rows << i.row();
    const int scrolled = view->verticalScrollBar()->value();
    model->showEverySourceRow();
    QItemSelection sel;
    for (int r : std::as_const(rows))
        sel.select(model->index(r, 0), model->index(r, model->columnCount() - 1));
    view->selectionModel()->select(sel, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (current >= 0)
        view->selectionModel()->setCurrentIndex(model->index(current, 0), QItemSelectionModel::NoUpdate);
    view->verticalScrollBar()->setValue(scrolled);
}

QModelIndex DataGrid::viewIndexOfRow(int row, int column) const
{
    // Every row is made shown first only when a growing list is asked for a row it does not show
    // yet; otherwise the row is mapped directly and may come back invalid.
    if (m_model->growing() && row >= m_model->rowCount())
        showEveryRowOf(m_view, m_model);
    return m_model->indexOfSourceRow(row, column);
}

// Maps the view's current index to its source row; a negative value means there is none.
int DataGrid::currentRow() const { return m_model->sourceRowOf(m_view->currentIndex()); }

void DataGrid::setCurrentRow(int row)
{
    m_model->ensureBuilt();
    QAbstractItemModel *src = m_model->source();
    if (!src)
        return;
    // Fetches from the source until it holds the row; the break stops a source that claims to have
    // more but adds none from looping forever.
    while (row >= src->rowCount() && src->canFetchMore(QModelIndex())) {
        const int before = src->rowCount();
        src->fetchMore(QModelIndex());
        if (src->rowCount() == before)
            break;
    }
    const QModelIndex idx = viewIndexOfRow(row);
    // A row beyond every fetched row leaves the current row unchanged.
    if (!idx.isValid())
        return;
    // The row becomes the only selection and is scrolled into view.
    m_view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(idx);
}

QList<int> DataGrid::selectedRows() const
{
    QList<int> rows;
    const auto sel = m_view->selectionModel()->selectedRows();
    // View indexes with no source row (negative) are dropped; sorting and then removing duplicates
    // gives unique source rows in ascending order.
    for (const QModelIndex &i : sel) {
        const int r = m_model->sourceRowOf(i);
        if (r >= 0)
            rows << r;
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool DataGrid::severalRowsSelected() const
{
    qsizetype rows = 0;
    // Adds up range heights and stops as soon as the total passes one, without listing every row
    // of a large selection.
    for (const QItemSelectionRange &r : m_view->selectionModel()->selection()) {
        rows += r.height();
        if (rows > 1)
            return true;
    }
    return false;
}

void DataGrid::selectRows(const QList<int> &rows)
{
    m_model->ensureBuilt();
    if (!rows.isEmpty())
        viewIndexOfRow(*std::max_element(rows.cbegin(), rows.cend())); // every row there before any is taken
    QItemSelection sel;
    // Rows that map to no view index are skipped; the new selection replaces the old, and the
    // first row given, not the smallest, becomes current without changing the selection.
    for (int r : rows) {
        const QModelIndex i = viewIndexOfRow(r);
        if (i.isValid())
            sel.select(i, i.siblingAtColumn(columnCount() - 1));
    }
    m_view->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!rows.isEmpty()) {
        const QModelIndex cur = viewIndexOfRow(rows.first());
        if (cur.isValid())
            m_view->selectionModel()->setCurrentIndex(cur, QItemSelectionModel::NoUpdate);
    }
}

int DataGrid::sourceColumnOf(const QString &field) const
{
    const QAbstractItemModel *src = m_model->source();
    if (!src)
        return -1;
    for (int i = 0; i < src->columnCount(); ++i) {
        // A source column is named by its FieldNameRole header when it has one, otherwise by its
        // display header, compared case-insensitively.
        const QVariant named = src->headerData(i, Qt::Horizontal, FieldNameRole);
        if ((named.isValid() ? named : src->headerData(i, Qt::Horizontal, Qt::DisplayRole))
                .toString().compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant DataGrid::fieldValue(int row, const QString &field) const
{
    const int c = columnIndex(field);
    // A grid column gives the value unless it is a row number column, which holds no source field;
    // then the source's EditRole data is used, and src is non-null whenever sc is not negative.
    if (c >= 0 && m_model->columns().at(c).effectiveKind() != DataGridColumn::Kind::RowNumber)
        return m_model->value(row, c);
    const int sc = sourceColumnOf(field);
    QAbstractItemModel *src = m_model->source();
    return sc >= 0 ? src->index(row, sc).data(Qt::EditRole) : QVariant();
}

void DataGrid::selectKeyOrFirst(const QString &field, qint64 key)
{
    // A key of zero or less, or a key that is not found, selects the first row; an empty list
    // leaves the current row as it is.
    const int row = key > 0 ? findRow(field, key) : -1;
    if (row >= 0)
        setCurrentRow(row);
    else if (rowCount() > 0)
        setCurrentRow(0);
}

int DataGrid::findRow(const QString &field, const QVariant &value)
{
    QAbstractItemModel *src = m_model->source();
    // Returns early when the field is neither a grid column nor a source column, so the fetch loop
    // below does not run for nothing.
    if (!src || (columnIndex(field) < 0 && sourceColumnOf(field) < 0))
        return -1;
    // Values are compared as strings, so a key of 42 matches a field that holds "42" or the number
    // 42.
    const QString wanted = value.toString();
    int r = 0;
    for (;;) {
        // Scanning resumes at r after each fetch, so each row is scanned once; a fetch that adds
        // no rows ends the search.
        for (; r < src->rowCount(); ++r)
            if (fieldValue(r, field).toString() == wanted)
                return r;
        if (!src->canFetchMore(QModelIndex()))
            return -1;
        src->fetchMore(QModelIndex());
        if (src->rowCount() == r)
            return -1;
    }
}

QString DataGrid::selectionAsText() const
{
    const QList<int> cols = visibleColumns();
    QStringList lines;
    QStringList head;
    for (int c : cols)
        head << m_model->columns().at(c).caption;
    lines << head.join(QLatin1Char('\t'));
    // The text is a line of visible captions in on-screen order, then one line per selected source
    // row in ascending order; tabs and line breaks inside cells become spaces to keep it
    // tab-separated, and it ends with a newline.
    for (int r : selectedRows()) {
        QStringList cells;
        for (int c : cols)
            cells << cellText(r, c).replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void DataGrid::copySelection() const
{
    // Nothing is copied when no row is selected.
    if (!selectedRows().isEmpty())
        QGuiApplication::clipboard()->setText(selectionAsText());
}

QString DataGrid::cellText(int row, int column) const
{
    // ensureBuilt is called before reading, as in every accessor here that reads the model's rows
    // or groups.
    m_model->ensureBuilt();
    return m_model->text(row, column);
}
QVariant DataGrid::cellValue(int row, int column) const { return m_model->value(row, column); }
QString DataGrid::shownCellText(int row, int column) const
{
    m_model->ensureBuilt();
    const QModelIndex idx = viewIndexOfRow(row, column);
    const auto *d = static_cast<const DataGridDelegate *>(m_view->itemDelegate());
    if (!idx.isValid())
        return QString();
    // The delegate gets the cell's on-screen rectangle; a row outside the view has an empty one,
    // so the column's width and the first row's height are used instead.
    QStyleOptionViewItem opt;
    opt.initFrom(m_view->viewport());
    opt.widget = m_view;
    opt.rect = m_view->visualRect(idx);
    if (opt.rect.isEmpty())
        opt.rect = QRect(0, 0, columnWidth(column), m_view->sizeHintForRow(0));
    return d->shownText(opt, idx);
}
int DataGrid::rowNumberOf(int row) const
{
    m_model->ensureBuilt();
    return m_model->rowNumberOf(row);
}

void DataGrid::onCurrentChanged()
{
    const int r = currentRow();
    // Emits only when the source row differs from the last one reported, so a reset that keeps the
    // same record emits nothing.
    if (r != m_lastCurrentRow) {
        m_lastCurrentRow = r;
        emit currentRowChanged(r);
    }
}

void DataGrid::afterModelReset()
{
    // In the tree, top-level rows 0 to groupCount - 1 are the group rows; each one spans all
    // columns, and every group is opened after a rebuild.
    if (m_model->groupColumn() >= 0 && m_tree) {
        for (int g = 0; g < m_model->groupCount(); ++g)
            m_tree->setFirstColumnSpanned(g, QModelIndex(), true);
        m_tree->expandAll();
    }
    m_footer->update();
}

// --- footer --------------------------------------------------------------------------------------

void DataGrid::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
    // Showing a footer whose sums are stale computes them at once.
    if (visible && m_model->footerOutOfDate())
        m_model->footerText(0);
}
bool DataGrid::isFooterVisible() const { return !m_footer->isHidden(); }
void DataGrid::setFooterProvider(FooterProvider provider) { m_model->setFooterProvider(std::move(provider)); }
void DataGrid::setFooterSource(DataGridValues::FooterSource source) { m_model->setFooterSource(std::move(source)); }
bool DataGrid::footerPending() const { return m_model->footerPending(); }

void DataGrid::refreshFooter()
{
    m_model->refreshFooter();
}

QString DataGrid::footerText(int column) const { return m_model->footerText(column); }
QString DataGrid::shownFooterText(int column) const
{
    m_model->footerText(column); // brings the sums up to date
    return m_footer->shownText(column);
}

// --- grouping and sorting --------------------------------------------------------------------------

void DataGrid::setGroupColumn(int column)
{
    // When grouping is not allowed, any request ungroups.
    if (!m_groupingAllowed)
        column = -1;
    // The current source row is kept across regrouping and set again afterwards.
    const int keep = currentRow();
    if (column < 0)
        useTreeView(false); // the tree goes before the list is flat again (it would lay out every row)
    {
        // The wait cursor is held only while the model regroups.
        WaitCursor wait;
        m_model->setGroupColumn(column);
    }
    // Uses the tree when the model ended up grouped, and the table otherwise.
    useTreeView(m_model->groupColumn() >= 0);
    if (keep >= 0)
        setCurrentRow(keep);
    updateGroupPanel();
}

int DataGrid::groupColumn() const { return m_model->groupColumn(); }
int DataGrid::groupCount() const { m_model->ensureBuilt(); return m_model->groupCount(); }
QString DataGrid::groupText(int group) const { m_model->ensureBuilt(); return m_model->groupText(group); }
QString DataGrid::groupValueText(int group) const { m_model->ensureBuilt(); return m_model->groupValueText(group); }
int DataGrid::groupRecordCount(int group) const { m_model->ensureBuilt(); return int(m_model->groupRows(group).size()); }
Money DataGrid::groupSum(int group, int column) const { m_model->ensureBuilt(); return m_model->groupSum(group, column); }
QList<int> DataGrid::groupRows(int group) const { m_model->ensureBuilt(); return m_model->groupRows(group); }

void DataGrid::setGroupingAllowed(bool allowed)
{
    m_groupingAllowed = allowed;
    // Turning grouping off also ungroups a grid that is grouped.
    if (!allowed)
        setGroupColumn(-1);
    updateGroupPanel();
}

void DataGrid::sortByColumn(int column, Qt::SortOrder order)
{
    // The current record stays current when the grid sorts; a source that sorts itself lists its
    // rows anew, so the list starts from its top.
    const bool bySource = m_model->sortedBySource();
    const int keep = currentRow();
    m_model->setSort(column, order);
    updateSortIndicator();
    // The current record is set again only if neither the old sort nor the new one was done by the
    // source.
    if (keep >= 0 && !bySource && !m_model->sortedBySource())
        setCurrentRow(keep);
}

void DataGrid::updateSortIndicator()
{
    int shown = m_model->sortColumn();
    Qt::SortOrder order = m_model->sortOrder();
    if (shown < 0) { // the list's own order: "序号" ascending
        order = Qt::AscendingOrder;
        // When unsorted, the indicator shows ascending on the first row number column; if there is
        // no such column, shown stays -1.
        for (int c = 0; c < columnCount() && shown < 0; ++c)
            if (m_model->columns().at(c).effectiveKind() == DataGridColumn::Kind::RowNumber)
                shown = c;
    }
    header()->setSortIndicator(shown, order);
}

int DataGrid::sortColumn() const { return m_model->sortColumn(); }

void DataGrid::updateGroupPanel()
{
    // The panel shows whenever grouping is allowed: a hint when ungrouped, or the group column's
    // caption and a clear button when grouped.
    m_panel->setVisible(m_groupingAllowed);
    const int g = m_model->groupColumn();
    if (g >= 0) {
        m_panelLabel->setText(QStringLiteral("按“%1”分组").arg(m_model->columns().at(g).caption));
        m_panelClear->show();
    } else {
        m_panelLabel->setText(QStringLiteral("右键单击列标题，选择“按此列分组”"));
        m_panelClear->hide();
    }
}

void DataGrid::showHeaderMenu(const QPoint &pos)
{
    QHeaderView *h = header();
    // logicalIndexAt gives -1 outside any section, and the menu then still offers the column list;
    // the menu is deleted when it closes.
    QMenu *menu = createHeaderMenu(h->logicalIndexAt(pos), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(h->mapToGlobal(pos));
}

QMenu *DataGrid::createHeaderMenu(int col, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("HeaderMenu"));
    // Grouping is offered only for an existing column that is not a row number column.
    if (m_groupingAllowed && col >= 0 && col < columnCount()
        && m_model->columns().at(col).effectiveKind() != DataGridColumn::Kind::RowNumber) {
        QAction *a = menu->addAction(QStringLiteral("按此列分组"), this, [this, col] { setGroupColumn(col); });
        a->setObjectName(QStringLiteral("GroupByColumn"));
    }
    if (m_model->groupColumn() >= 0) {
        menu->addAction(QStringLiteral("取消分组"), this, [this] { setGroupColumn(-1); })->setObjectName(QStringLiteral("Ungroup"));
        menu->addAction(QStringLiteral("全部展开"), this, [this] {
            if (m_tree)
                m_tree->expandAll();
        });
        menu->addAction(QStringLiteral("全部折叠"), this, [this] {
            if (m_tree)
                m_tree->collapseAll();
        });
    }
    if (m_model->sortColumn() >= 0)
        menu->addAction(QStringLiteral("取消排序"), this, [this] { sortByColumn(-1, Qt::AscendingOrder); })->setObjectName(QStringLiteral("Unsort"));
    // A separator is added only when there are items above it.
    if (!menu->isEmpty())
        menu->addSeparator();
    QMenu *cols = menu->addMenu(QStringLiteral("显示列"));
    cols->setObjectName(QStringLiteral("ColumnsMenu"));
    int visibleCount = 0;
    // Visible columns are counted first so that the only visible one can be disabled below.
    for (int c = 0; c < columnCount(); ++c)
        visibleCount += isColumnVisible(c) ? 1 : 0;
    for (int c = 0; c < columnCount(); ++c) {
        const DataGridColumn &dc = m_model->columns().at(c);
        const bool vis = isColumnVisible(c);
        if (!vis && !dc.userCanShow)
            continue; // a column the window keeps hidden
        QAction *a = cols->addAction(dc.caption);
        a->setObjectName(QStringLiteral("ShowColumn%1").arg(c));
        a->setCheckable(true);
        a->setChecked(vis);
        a->setEnabled(!(vis && visibleCount == 1)); // the last visible column stays
        // Toggling shows or hides the column through setColumnVisible.
        connect(a, &QAction::toggled, this, [this, c](bool on) { setColumnVisible(c, on); });
    }
    return menu;
}

// --- looks ---------------------------------------------------------------------------------------

void DataGrid::applyStyle()
{
    QPalette pp = m_panel->palette();
    pp.setColor(QPalette::Window, m_panelColor);
    // Text is white on a panel whose lightness is below 150, and black otherwise.
    pp.setColor(QPalette::WindowText, m_panelColor.lightness() < 150 ? Qt::white : Qt::black);
    m_panel->setPalette(pp);
    m_panelClear->setPalette(pp);
    // Section borders use darker(120) of the header color, on the right and the bottom of each
    // section.
    const QString headerStyle =
        QStringLiteral("QHeaderView::section { background-color: %1; border: none;"
                       " border-right: 1px solid %2; border-bottom: 1px solid %2; padding: 3px 4px; }")
            .arg(m_headerColor.name(), m_headerColor.darker(120).name());
    m_table->horizontalHeader()->setStyleSheet(headerStyle);
    // The tree's header is styled only if a tree has been created.
    if (m_tree)
        m_tree->header()->setStyleSheet(headerStyle);
    m_footer->color = m_headerColor;
    m_model->setGroupRowColor(m_groupRowColor);
    m_footer->update();
    m_view->viewport()->update();
}

void DataGrid::setHeaderColor(const QColor &c) { m_headerColor = c; applyStyle(); }
QColor DataGrid::headerColor() const { return m_headerColor; }
void DataGrid::setGroupPanelColor(const QColor &c) { m_panelColor = c; applyStyle(); }
QColor DataGrid::groupPanelColor() const { return m_panelColor; }
void DataGrid::setGroupRowColor(const QColor &c) { m_groupRowColor = c; applyStyle(); }
QColor DataGrid::groupRowColor() const { return m_groupRowColor; }

// --- layout files --------------------------------------------------------------------------------

QString DataGrid::layoutPath(const QString &windowName, LayoutSlot slot)
{
    return DataGridLayoutFile::path(windowName, slot == MainLayout ? DataGridLayoutFile::Main : DataGridLayoutFile::Detail);
}

bool DataGrid::saveLayout(const QString &path) const
{
    return DataGridLayoutFile::save(*this, path);
}

bool DataGrid::restoreLayout(const QString &path)
{
    // The footer repaints whether or not the file was read.
    const bool read = DataGridLayoutFile::restore(*this, path);
    m_footer->update();
    return read;
}

void DataGrid::setLayoutFile(const QString &path)
{
    m_layoutFile = path;
    // An empty path turns off the layout file, so nothing is saved on destruction; a non-empty
    // path is restored at once.
    if (!path.isEmpty())
        restoreLayout(path);
}

void DataGrid::useLayoutOf(const QWidget *window, LayoutSlot slot)
{
    // The path comes from the window's objectName, so windows with the same name share a layout.
    setLayoutFile(layoutPath(window->objectName(), slot));
}

QString DataGrid::layoutFile() const { return m_layoutFile; }

// --- access --------------------------------------------------------------------------------------

void DataGrid::setContextMenu(QMenu *menu) { m_contextMenu = menu; }
QAbstractItemView *DataGrid::view() const { return m_view; }
QWidget *DataGrid::footerWidget() const { return m_footer; }
QWidget *DataGrid::groupPanel() const { return m_panel; }

void DataGrid::setMoneyStorage(MoneyStorage storage)
{
    m_model->setMoneyStorage(storage);
}

MoneyStorage DataGrid::moneyStorage() const
{
    return m_model->moneyStorage();
}
