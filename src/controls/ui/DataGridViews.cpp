// The views of a DataGrid: a table for a flat list (it keeps nothing per row but a height, so ten
// million rows open, jump and sort without the GUI thread laying out every row) and a tree, made
// while grouping is on, for the group rows and their records. Both show the grid's one model; the
// column header's state (widths, order, hidden columns, sort mark) goes along when they change.

#include "DataGrid.h"

#include "DataGridDelegate.h"
#include "DataGridFooter.h"
#include "DataGridModel.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>

QHeaderView *DataGrid::header() const
{
    return m_tree && m_view == m_tree ? m_tree->header() : m_table->horizontalHeader();
}

void DataGrid::createTable()
{
    m_table = new QTableView(this);
    m_table->setShowGrid(false); // the delegate draws the cell lines, as in the tree
    m_table->setWordWrap(false);
    m_table->setCornerButtonEnabled(false);
    m_table->setTabKeyNavigation(false); // Tab leaves the grid, as from a list
    QHeaderView *rows = m_table->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setMinimumSectionSize(8);
    setUpView(m_table, m_table->horizontalHeader());
    m_view = m_table;
    m_footer->setView(m_table, m_table->horizontalHeader());
}

void DataGrid::setUpView(QAbstractItemView *v, QHeaderView *h)
{
    v->setObjectName(QStringLiteral("GridView"));
    v->setModel(m_model);
    v->setAlternatingRowColors(true);
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setItemDelegate(new DataGridDelegate(m_model, v));
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    h->setSectionsMovable(true);
    h->setFirstSectionMovable(true);
    h->setStretchLastSection(false);
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(true);
    h->setSortIndicator(-1, Qt::AscendingOrder);
    h->setDefaultAlignment(Qt::AlignCenter);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(h, &QWidget::customContextMenuRequested, this, &DataGrid::showHeaderMenu);
    connect(h, &QHeaderView::sectionClicked, this, [this](int section) {
        Qt::SortOrder order = Qt::AscendingOrder;
        if (m_model->sortColumn() == section && m_model->sortOrder() == Qt::AscendingOrder)
            order = Qt::DescendingOrder;
        sortByColumn(section, order);
    });
    auto repaintFooter = [this] { m_footer->update(); };
    connect(h, &QHeaderView::sectionResized, this, repaintFooter);
    connect(h, &QHeaderView::sectionMoved, this, repaintFooter);
    connect(h, &QHeaderView::geometriesChanged, this, repaintFooter);
    connect(v->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintFooter);
    connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &idx) {
        const int r = m_model->sourceRowOf(idx);
        if (r >= 0)
            emit doubleClicked(r);
    });
    v->installEventFilter(this);
    connect(v, &QWidget::customContextMenuRequested, this, [this, v](const QPoint &pos) {
        if (m_contextMenu)
            m_contextMenu->popup(v->viewport()->mapToGlobal(pos));
    });
    // Only the view shown speaks for the grid (the table stays on the model while the tree shows it).
    connect(v->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, v] {
        if (v == m_view)
            onCurrentChanged();
    });
    connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, v] {
        if (v == m_view)
            emit selectionChanged();
    });
}

void DataGrid::useTreeView(bool tree)
{
    if (tree == (m_tree != nullptr))
        return;
    auto *box = static_cast<QBoxLayout *>(layout());
    const bool focused = m_view->hasFocus();
    if (tree) {
        m_tree = new QTreeView(this);
        m_tree->setUniformRowHeights(true);
        m_tree->setAllColumnsShowFocus(true);
        m_tree->setExpandsOnDoubleClick(true);
        m_tree->setRootIsDecorated(true);
        setUpView(m_tree, m_tree->header());
        m_tree->header()->restoreState(m_table->horizontalHeader()->saveState());
        m_tree->header()->setStyleSheet(m_table->horizontalHeader()->styleSheet());
        box->replaceWidget(m_table, m_tree);
        m_table->hide();
        m_view = m_tree;
        m_footer->setView(m_tree, m_tree->header());
        afterModelReset(); // groups spanned and open
    } else {
        m_table->horizontalHeader()->restoreState(m_tree->header()->saveState());
        box->replaceWidget(m_tree, m_table);
        m_table->show();
        m_view = m_table;
        m_footer->setView(m_table, m_table->horizontalHeader());
        QTreeView *old = std::exchange(m_tree, nullptr);
        old->hide();
        old->disconnect(this);
        old->selectionModel()->disconnect(this);
        old->setModel(nullptr); // no layout of the flat list in a view that goes
        old->deleteLater();
    }
    if (focused)
        m_view->setFocus();
}
