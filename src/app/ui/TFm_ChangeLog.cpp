/*
 * Builds the change-log window: a command bar, a filter bar (period, user, table, text), and a
 * splitter holding the log grid over a before/after detail table. Two background loaders read from
 * the main connection: one fills the user and table choices, the other reads the log rows together
 * with the names the keys stand for. reload copies the filters and starts a read; showRows
 * rebuilds the model, selects the previously current row again by its LogID, then refreshes the
 * detail through showDetail. Write notices from DM_Main restart a single-shot timer whose timeout
 * reloads quietly when the window is visible, or marks the list stale so showEvent reloads it.
 */
#include "TFm_ChangeLog.h"

#include "ChangeLogDetail.h"
#include "DM_Main.h"
#include "DataGrid.h"
#include "DateEdit.h"
#include "MsgBox.h"
#include "StyleGrid.h"
#include "ListWindowKit.h"
#include "TFm_ExportToExcel.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

namespace {
// Fields, Captions and Widths are parallel by index: the constructor pairs Fields[i] with
// Captions[i] and Widths[i], showRows builds its cells in the same order, and the export takes
// Fields and Captions, so all three must keep the same length and order.
const QStringList Fields{QStringLiteral("LogTime"),   QStringLiteral("UserName"),  QStringLiteral("Workstation"),
                         QStringLiteral("Source"),    QStringLiteral("TableName"), QStringLiteral("RecordKey"),
                         QStringLiteral("Action"),    QStringLiteral("Changes")};
const QStringList Captions{QStringLiteral("时间"),     QStringLiteral("用户"),   QStringLiteral("工作站"),
                           QStringLiteral("窗口/命令"), QStringLiteral("数据表"), QStringLiteral("关键字"),
                           QStringLiteral("操作"),     QStringLiteral("修改内容")};
const int Widths[] = {140, 90, 170, 110, 80, 60, 50, 560};
// The raw rows of the current log row, kept on its first cell for the detail below the list.
constexpr int TableRole = Qt::UserRole + 1;
// Qt::UserRole itself holds the row's LogID, which showRows uses to find the current row again;
// these roles sit above it so the stored values don't overwrite each other.
constexpr int BeforeRole = Qt::UserRole + 2;
constexpr int AfterRole = Qt::UserRole + 3;
} // namespace

// Cuts every connection from the grid to this window, so showDetail can't run against a model or
// detail table that is already being torn down.
TFm_ChangeLog::~TFm_ChangeLog()
{
    // The grid's current row goes away with its model while the window's children are destroyed;
    // the detail pane must not hear of it then.
    disconnect(m_grid, nullptr, this, nullptr);
}

// Order matters here: the model and grid must exist before SearchClick, and the loaders before
// their busy marks go into the layout.
TFm_ChangeLog::TFm_ChangeLog(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Fm_ChangeLog"));
    setWindowTitle(QStringLiteral("操作日志"));
    resize(1000, 600);

    QToolBar *bar = ListWindow::commandBar(this);
    ListWindow::addCommand(bar, QStringLiteral("ActSearch"), QStringLiteral("查询(&Q)"), [this] { SearchClick(); });
    ListWindow::addCommand(bar, QStringLiteral("ActExport"), QStringLiteral("导出(&E)"), [this] { ExportClick(); });
    ListWindow::addCloseCommand(bar, this);

    auto *filters = new QToolBar(this);
    const auto label = [filters](const QString &text) { filters->addWidget(new QLabel(text, filters)); };
    label(QStringLiteral(" 日期从 "));
    m_from = new DateEdit(filters);
    m_from->setObjectName(QStringLiteral("EdtFrom"));
    filters->addWidget(m_from);
    label(QStringLiteral(" 到 "));
    m_to = new DateEdit(filters);
    m_to->setObjectName(QStringLiteral("EdtTo"));
    filters->addWidget(m_to);
    label(QStringLiteral(" 用户 "));
    m_user = new QComboBox(filters);
    m_user->setObjectName(QStringLiteral("CbxUser"));
    m_user->setMinimumWidth(100);
    filters->addWidget(m_user);
    label(QStringLiteral(" 数据表 "));
    m_table = new QComboBox(filters);
    m_table->setObjectName(QStringLiteral("CbxTable"));
    m_table->setMinimumWidth(100);
    filters->addWidget(m_table);
    label(QStringLiteral(" 内容 "));
    m_text = new QLineEdit(filters);
    m_text->setObjectName(QStringLiteral("EdtText"));
    m_text->setMaxLength(100);
    m_text->setMaximumWidth(160);
    filters->addWidget(m_text);
    // Enter in the text filter searches just like 查询.
    connect(m_text, &QLineEdit::returnPressed, this, &TFm_ChangeLog::SearchClick);
    // Each loader has its own busy mark, and both marks are added to the layout below.
    m_loader = new ListLoader<BackgroundReader>(DM_Main->ADOC_NSM.connectionString(), this);
    m_choices = new ListLoader<BackgroundReader>(DM_Main->ADOC_NSM.connectionString(), this);

    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels(Fields);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("GridLog"));
    // The row-number column comes first, then one text column per field with the width at the same
    // index.
    QList<DataGridColumn> cols{DataGridColumn::rowNumber()};
    for (int i = 0; i < Fields.size(); ++i)
        cols << DataGridColumn::text(Fields[i], Captions[i]).withWidth(Widths[i]);
    m_grid->setColumns(cols);
    m_grid->setModel(m_model);
    StyleGrid(m_grid);
    m_grid->useLayoutOf(this, DataGrid::MainLayout);

    // The current row's detail: each field before and after side by side, the changed ones marked.
    m_detail = new QTableWidget(0, 3, this);
    m_detail->setObjectName(QStringLiteral("GridDetail"));
    m_detail->setHorizontalHeaderLabels({QStringLiteral("字段"), QStringLiteral("修改前"), QStringLiteral("修改后")});
    m_detail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_detail->verticalHeader()->hide();
    m_detail->horizontalHeader()->setStretchLastSection(true);
    m_detail->setColumnWidth(0, 120);
    m_detail->setColumnWidth(1, 320);
    // Every change of the grid's current row refills the detail table; the destructor removes this
    // connection.
    connect(m_grid, &DataGrid::currentRowChanged, this, &TFm_ChangeLog::showDetail);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_grid);
    split->addWidget(m_detail);
    // Extra height is shared 3:2, so the list gets about 300 of 500 spare pixels and the detail
    // about 200.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(filters);
    layout->addWidget(split, 1);
    layout->addWidget(m_loader->busyMark());
    layout->addWidget(m_choices->busyMark());

    // The default period runs from the first of the current month to today; on the 17th, for
    // example, it covers days 1 to 17.
    const QDate today = QDate::currentDate();
    m_from->setDate(QDate(today.year(), today.month(), 1));
    m_to->setDate(today);
    // The choices still read "全部" at this point, so the first search covers every user and table.
    fillChoices();
    SearchClick();

    // The timer path reloads with quiet set, so a failed background refresh never pops up a
    // message the user didn't ask for.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(RefreshDelayMs);
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        if (isVisible())
            reload(true);
        else
            m_stale = true;
    });
    if (DM_Main) {
        connect(DM_Main, &TDM_Main::journalChanged, this, &TFm_ChangeLog::refreshLater);
        connect(DM_Main, &TDM_Main::accountsChanged, this, &TFm_ChangeLog::refreshLater);
    }
}

// start() on a running single-shot timer restarts it, so only the last write of a burst leads to a
// reload.
void TFm_ChangeLog::refreshLater()
{
    m_refresh.start();
}

void TFm_ChangeLog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // std::exchange reads and clears the flag in one step: one reload per show after writes, and
    // none on later shows without writes.
    if (std::exchange(m_stale, false))
        reload(true);
}

// Both boxes start with "全部" carrying empty data; the names read later are appended after it.
void TFm_ChangeLog::fillChoices()
{
    m_user->clear();
    m_table->clear();
    m_user->addItem(QStringLiteral("全部"), QString());
    m_table->addItem(QStringLiteral("全部"), QString());
    // The names in the log are read off the GUI thread too (the log only grows); "全部" meanwhile.
    m_choices->load<QPair<QStringList, QStringList>>(
        [](const Database &db) { return qMakePair(ChangeLog::users(db), ChangeLog::tables(db)); },
        [this](QPair<QStringList, QStringList> names) {
            for (const QString &u : std::as_const(names.first))
                m_user->addItem(u, u);
            // A table shows its caption but carries its stored name as data, and that name is what
            // the filter uses.
            for (const QString &t : std::as_const(names.second))
                m_table->addItem(ChangeLog::tableCaption(t), t);
        },
        [this](const QString &message) { MsgBox::error(this, message); });
}

// User and table come from the item data, not the shown text, so "全部" yields an empty string and a
// table is matched by its stored name; the text filter is trimmed.
ChangeLog::Filter TFm_ChangeLog::filter() const
{
    ChangeLog::Filter f;
    f.from = m_from->date();
    f.to = m_to->date();
    f.user = m_user->currentData().toString();
    f.table = m_table->currentData().toString();
    f.text = m_text->text().trimmed();
    return f;
}

int TFm_ChangeLog::rowCount() const
{
    return m_model->rowCount();
}

// Unlike the timer path, a bad date gets a message here, and reload(false) reports read errors.
void TFm_ChangeLog::SearchClick()
{
    if (!m_from->isValidOrEmpty() || !m_to->isValidOrEmpty()) {
        MsgBox::info(this, QStringLiteral("请输入正确的日期！"));
        return;
    }
    reload(false);
}

bool TFm_ChangeLog::reload(bool quiet)
{
    // A half-typed date keeps the list as it is until the user searches.
    if (!m_from->isValidOrEmpty() || !m_to->isValidOrEmpty())
        return false;
    // The filter is copied by value into the read, so editing the filters while a read runs
    // doesn't change that read.
    const ChangeLog::Filter f = filter();
    // The names the keys stand for are read with the rows (accounts, categories and the like are few).
    using Read = std::pair<QVector<ChangeLog::Row>, ChangeLog::KeyNames>;
    m_loader->load<Read>([f](const Database &db) { return Read{ChangeLog::list(db, f), ChangeLog::keyNames(db)}; },
                         [this](Read read) {
                             // The key names are replaced before showRows, so the summaries and
                             // details use names read together with these rows.
                             m_names = std::move(read.second);
                             showRows(read.first);
                         },
                         [this, quiet](const QString &message) {
                             if (!quiet)
                                 MsgBox::error(this, message);
                         });
    return true;
}

void TFm_ChangeLog::showRows(const QVector<ChangeLog::Row> &rows)
{
    const QStandardItem *current = m_model->item(m_grid->currentRow());
    // 0 stands for no current row; a row is kept only when its LogID is above 0.
    const qint64 keep = current ? current->data(Qt::UserRole).toLongLong() : 0;
    m_model->removeRows(0, m_model->rowCount());
    for (const ChangeLog::Row &r : std::as_const(rows)) {
        QList<QStandardItem *> items;
        // The cell order matches Fields; the table cell shows its caption, and the Changes cell is
        // ChangeLog::summary of the before and after data with the current key names.
        for (const QString &v : {r.LogTime, r.UserName, r.Workstation, r.Source, ChangeLog::tableCaption(r.TableName),
                                 r.RecordKey, r.Action, ChangeLog::summary(r.TableName, r.BeforeData, r.AfterData, 6, &m_names)}) {
            auto *cell = new QStandardItem(v);
            cell->setEditable(false);
            items << cell;
        }
        // Only the first cell carries the LogID and the raw table, before and after data that
        // showDetail reads.
        items.first()->setData(r.LogID, Qt::UserRole);
        items.first()->setData(r.TableName, TableRole);
        items.first()->setData(r.BeforeData, BeforeRole);
        items.first()->setData(r.AfterData, AfterRole);
        m_model->appendRow(items);
    }
    // If the kept LogID is not among the new rows, for example because it was filtered out, no row
    // is selected again here.
    if (keep > 0) {
        for (int i = 0; i < m_model->rowCount(); ++i) {
            if (m_model->item(i)->data(Qt::UserRole).toLongLong() == keep) {
                m_grid->setCurrentRow(i);
                break;
            }
        }
    }
    // Called directly so the detail always matches whatever row is current after the rebuild, or
    // is emptied when there is none.
    showDetail(m_grid->currentRow());
}

void TFm_ChangeLog::showDetail(int row)
{
    // A negative row or a missing item gives no fields, and setRowCount(0) then clears the table.
    const QStandardItem *first = row >= 0 ? m_model->item(row) : nullptr;
    const QVector<ChangeLog::FieldChange> fields =
        first ? ChangeLog::details(first->data(TableRole).toString(), first->data(BeforeRole).toString(),
                                   first->data(AfterRole).toString(), &m_names)
              : QVector<ChangeLog::FieldChange>();
    m_detail->setRowCount(int(fields.size()));
    for (int i = 0; i < fields.size(); ++i) {
        const ChangeLog::FieldChange &f = fields[i];
        int c = 0;
        for (const QString &text : {f.caption, f.before, f.after}) {
            auto *cell = new QTableWidgetItem(text);
            // The caption column's tooltip shows the raw column name; the other cells show their
            // own text, which helps with long values.
            cell->setToolTip(c == 0 ? f.column : text);
            // All three cells of a changed field are bold on a pale yellow background.
            if (f.changed) {
                QFont bold = cell->font();
                bold.setBold(true);
                cell->setFont(bold);
                cell->setBackground(QColor(0xFF, 0xF2, 0xCC));
            }
            m_detail->setItem(i, c++, cell);
        }
    }
}

void TFm_ChangeLog::ExportClick()
{
    // With no rows, the user gets a message instead of an empty export.
    if (m_model->rowCount() == 0) {
        MsgBox::info(this, QStringLiteral("没有可导出的记录！"));
        return;
    }
    TFm_ExportToExcel::run(this, Fields, Captions, QStringLiteral("操作日志"), m_model);
}
