/*
 * Shows the outstanding amounts per counterparty on two tabs, a sums grid and an aging grid whose
 * balance is split into AgingRow::BucketCount age buckets. SumClick hands one read of both pages
 * to the ListLoader, which runs it off the GUI thread. The answer reaches showPages, which refills
 * both models and keeps each grid's current name. showPages also stores the rows and the date
 * used, and PrintClick and ExportClick later read that state for the tab on show. A read starts
 * once at construction and again on every journalChanged, with the name then in the filter.
 */
#include "TFm_OutstandingReport.h"

#include "DM_Main.h"
#include "DataGrid.h"
#include "DebtReports.h"
#include "ListWindowKit.h"
#include "MsgBox.h"
#include "StyleGrid.h"
#include "TFm_ExportToExcel.h"
#include "ToolIcons.h"
#include "TrbPrintPreview.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Builds one read-only model row with each value stored under Qt::EditRole, so the cells keep the
// raw value rather than display text; the model takes the items over on appendRow.
QList<QStandardItem *> rowItems(const QVariantList &values)
{
    QList<QStandardItem *> items;
    for (const QVariant &v : values) {
        auto *cell = new QStandardItem;
        cell->setData(v, Qt::EditRole);
        cell->setEditable(false);
        items << cell;
    }
    return items;
}

// Field names "Age1".."AgeN", one per bucket: with a BucketCount of 4 this gives Age1..Age4. The
// same list names the aging headers, the aging grid's columns and the export fields, so all three
// stay in step.
QStringList bucketFields()
{
    QStringList f;
    for (int i = 0; i < AgingRow::BucketCount; ++i)
        f << QStringLiteral("Age%1").arg(i + 1);
    return f;
}

} // namespace

TFm_OutstandingReport::TFm_OutstandingReport(const DebtBook &book, QWidget *parent)
    : QWidget(parent), m_book(book), m_loader(new ListLoader<BackgroundReader>(DM_Main->ADOC_NSM.connectionString(), this))
{
    setObjectName(book.kind == DebtKind::Receivable ? QStringLiteral("Fm_ReportShouldReceiveByCustomer")
                                                    : QStringLiteral("Fm_ReportShouldPayByProvider"));
    setWindowTitle(book.outstandingCaption);
    resize(900, 600);

    QToolBar *bar = ListWindow::commandBar(this);
    ListWindow::addCommand(bar, QStringLiteral("ActPrint"), QStringLiteral("打印(&P)"), [this] { PrintClick(); });
    ListWindow::addCommand(bar, QStringLiteral("ActExport"), QStringLiteral("导出(&E)"), [this] { ExportClick(); });
    ListWindow::addCloseCommand(bar, this);
    auto *filter = new QToolBar(this);
    filter->addWidget(new QLabel(QStringLiteral(" 客户名称 "), filter));
    m_name = new QLineEdit(filter);
    m_name->setObjectName(QStringLiteral("EdtName"));
    m_name->setMaxLength(120);
    m_name->setMaximumWidth(200);
    filter->addWidget(m_name);
    auto *sum = new QPushButton(QStringLiteral("汇总(&F)"), filter);
    sum->setObjectName(QStringLiteral("BtnSum"));
    filter->addWidget(sum);
    connect(sum, &QPushButton::clicked, this, &TFm_OutstandingReport::SumClick);
    connect(m_name, &QLineEdit::returnPressed, this, &TFm_OutstandingReport::SumClick);

    m_model = new QStandardItemModel(this);
    // The header labels are the field names the grid columns and findRow look up, and their order
    // must match the values appended in showPages: name, should, settled, balance.
    m_model->setHorizontalHeaderLabels({QStringLiteral("CustomerName"), book.should, book.real, QStringLiteral("Balance")});
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("GridOutstanding"));
    m_grid->setColumns({DataGridColumn::rowNumber(),
                        DataGridColumn::text(QStringLiteral("CustomerName"), book.outstandingNameCaption).withWidth(240),
                        DataGridColumn::money(book.should, book.shouldCaption).withSum().withWidth(120),
                        DataGridColumn::money(book.real, book.realCaption).withSum().withWidth(120),
                        DataGridColumn::money(QStringLiteral("Balance"), QStringLiteral("差额")).withSum().withWidth(120)});
    m_grid->setModel(m_model);
    m_grid->setFooterVisible(true);
    StyleGrid(m_grid);
    m_grid->useLayoutOf(this, DataGrid::MainLayout);

    m_agingModel = new QStandardItemModel(this);
    // Column order is name, balance, then one column per bucket, the same order in which showPages
    // appends an AgingRow's values.
    m_agingModel->setHorizontalHeaderLabels(QStringList{QStringLiteral("CustomerName"), QStringLiteral("Balance")} + bucketFields());
    m_agingGrid = new DataGrid(this);
    m_agingGrid->setObjectName(QStringLiteral("GridAging"));
    QList<DataGridColumn> cols{DataGridColumn::rowNumber(),
                               DataGridColumn::text(QStringLiteral("CustomerName"), book.outstandingNameCaption).withWidth(240),
                               DataGridColumn::money(QStringLiteral("Balance"), QStringLiteral("差额")).withSum().withWidth(110)};
    for (int i = 0; i < AgingRow::BucketCount; ++i)
        cols << DataGridColumn::money(bucketFields()[i], OutstandingStore::bucketCaptions()[i]).withSum().withWidth(110);
    m_agingGrid->setColumns(cols);
    m_agingGrid->setModel(m_agingModel);
    m_agingGrid->setFooterVisible(true);
    StyleGrid(m_agingGrid);
    m_agingGrid->useLayoutOf(this, DataGrid::DetailLayout);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));
    m_pages->addTab(m_grid, QStringLiteral("汇总"));
    m_pages->addTab(m_agingGrid, QStringLiteral("账龄分析"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(filter);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_loader->busyMark());
    // Starts the first read; until it answers, both grids are empty and m_today is a null date.
    SumClick();
    DecorateCommands(this);
    // Debts changed here or on another workstation: the sums again, with the same name filter.
    connect(DM_Main, &TDM_Main::journalChanged, this, &TFm_OutstandingReport::SumClick);
}

// The read lambda runs on another thread, so it captures copies of the kind, name and date, not
// this or m_book. Taking today once here makes the aging split and the m_today later used for
// printing refer to the same day.
void TFm_OutstandingReport::SumClick()
{
    // The store is made on the reader's own connection; the book is one of the two static ones.
    const DebtKind kind = m_book.kind;
    const QString name = m_name->text();
    const QDate today = QDate::currentDate();
    m_loader->load<Pages>(
        [kind, name, today](const Database &db) {
            OutstandingStore store(db, DebtBook::of(kind));
            return Pages{store.byCounterparty(name), store.aging(name, today)};
        },
        [this, today](Pages pages) { showPages(pages, today); },
        [this, today](const QString &message) {
            showPages(Pages(), today);
            MsgBox::error(this, message);
        });
}

// Each grid's current counterparty is read from model column 0, which holds CustomerName in both
// models. It is made current again only if the new rows still contain that name, else the grid's
// own default stands.
void TFm_OutstandingReport::showPages(const Pages &pages, const QDate &today)
{
    // The current counterparty of each page stays current.
    const auto currentName = [](DataGrid *grid) {
        const int row = grid->currentRow();
        return row < 0 ? QVariant() : grid->model()->index(row, 0).data(Qt::EditRole);
    };
    const QVariant keep = currentName(m_grid), keepAging = currentName(m_agingGrid);
    // Stored for PrintClick, so a printed aging report states the day the buckets were computed
    // for, not the day of printing.
    m_today = today;
    m_rows = pages.rows;
    m_aging = pages.aging;
    m_model->removeRows(0, m_model->rowCount());
    for (const OutstandingRow &r : std::as_const(m_rows))
        m_model->appendRow(rowItems({r.name, QVariant::fromValue(r.should), QVariant::fromValue(r.settled), QVariant::fromValue(r.balance)}));
    m_agingModel->removeRows(0, m_agingModel->rowCount());
    for (const AgingRow &r : std::as_const(m_aging)) {
        QVariantList values{r.name, QVariant::fromValue(r.balance)};
        for (Money m : r.buckets)
            values << QVariant::fromValue(m);
        m_agingModel->appendRow(rowItems(values));
    }
    // The footer sums are recomputed only after the models are fully refilled.
    m_grid->refreshFooter();
    m_agingGrid->refreshFooter();
    if (keep.isValid() && m_grid->findRow(QStringLiteral("CustomerName"), keep) >= 0)
        m_grid->setCurrentRow(m_grid->findRow(QStringLiteral("CustomerName"), keep));
    if (keepAging.isValid() && m_agingGrid->findRow(QStringLiteral("CustomerName"), keepAging) >= 0)
        m_agingGrid->setCurrentRow(m_agingGrid->findRow(QStringLiteral("CustomerName"), keepAging));
}

void TFm_OutstandingReport::PrintClick()
{
    // Index 1 is the aging tab, the second one added in the constructor; any other index prints
    // the sums.
    if (m_pages->currentIndex() == 1)
        TrbPrintPreview::showReport(this, DebtReports::aging(m_book, m_aging, m_today));
    else
        TrbPrintPreview::showReport(this, DebtReports::outstanding(m_book, m_rows));
}

void TFm_OutstandingReport::ExportClick()
{
    // The aging export lists fields and captions in the same order: number, name, balance, then
    // the buckets in bucketFields order.
    if (m_pages->currentIndex() == 1) {
        QStringList fields{QStringLiteral("RecId"), QStringLiteral("CustomerName"), QStringLiteral("Balance")};
        QStringList captions{QStringLiteral("序号"), m_book.outstandingNameCaption, QStringLiteral("差额")};
        fields << bucketFields();
        captions << OutstandingStore::bucketCaptions();
        TFm_ExportToExcel::run(this, fields, captions, m_book.outstandingCaption + QStringLiteral("账龄分析"), m_agingModel);
        return;
    }
    TFm_ExportToExcel::run(this,
                           {QStringLiteral("RecId"), QStringLiteral("CustomerName"), m_book.should, m_book.real, QStringLiteral("Balance")},
                           {QStringLiteral("序号"), m_book.outstandingNameCaption, m_book.shouldCaption, m_book.realCaption,
                            QStringLiteral("差额")},
                           m_book.outstandingCaption, m_model);
}
