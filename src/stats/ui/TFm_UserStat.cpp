/*
 * Builds the operator summary dialog: a command bar with print, export and close, a date range
 * with a search button, a grid of income, payout and balance per operator with footer sums, and
 * the uncounted-category line. BtnSearchClick hands the reading to StatComputation, whose result
 * callback stores the rows together with the period they were read for. Print and export use those
 * stored rows and dates, not the current date fields, so they match what the grid shows. The
 * constructor runs one search for the current month up to today, so the window opens filled.
 */
#include "TFm_UserStat.h"

#include "DataGrid.h"
#include "DateEdit.h"
#include "ListWindowKit.h"
#include "DM_Main.h"
#include "MsgBox.h"
#include "LookupStore.h"
#include "StatComputation.h"
#include "StatExport.h"
#include "StatWindowParts.h"
#include "StyleGrid.h"
#include "TrbPrintPreview.h"
#include "WaitCursor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

// Delegates to the main data module's connection, so both constructors end in the same setup.
TFm_UserStat::TFm_UserStat(QWidget *parent)
    : TFm_UserStat(DM_Main->ADOC_NSM, parent)
{
}

TFm_UserStat::TFm_UserStat(const Database &db, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("Fm_UserStat"));
    setWindowTitle(QStringLiteral("按经办人员统计"));
    resize(680, 480);

    // The commands, also in the list's popup menu.
    QToolBar *bar = ListWindow::commandBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *menu = new QMenu(this);
    ListWindow::addCommand(bar, QStringLiteral("ActPrint"), QStringLiteral("打印(&P)"), [this] { BtnPrintClick(); }, menu);
    ListWindow::addCommand(bar, QStringLiteral("ActExport"), QStringLiteral("导出(&E)"), [this] { BtnExportClick(); }, menu);
    bar->addSeparator();
    ListWindow::addCloseCommand(bar, this);

    auto *inputs = new QHBoxLayout;
    inputs->addWidget(new QLabel(QStringLiteral("入帐时间从")));
    m_begin = new DateEdit;
    m_begin->setObjectName(QStringLiteral("BeginDate"));
    inputs->addWidget(m_begin);
    inputs->addWidget(new QLabel(QStringLiteral("到")));
    m_end = new DateEdit;
    m_end->setObjectName(QStringLiteral("EndDate"));
    inputs->addWidget(m_end);
    auto *btnSearch = StatWindowParts::button("BtnSearch", QStringLiteral("检索(&S)"));
    inputs->addWidget(btnSearch);
    inputs->addStretch(1);

    const QString fmt = QStringLiteral(",0.00;-,0.00");
    // The model's field list is taken from converting an empty row vector, so it matches the
    // fields StatTable::fromRows produces for real rows later.
    m_model = new StatTableModel(StatTable::fromRows(QVector<StatSummary::UserRow>()).fields, this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
    m_grid->setColumns({
        DataGridColumn::number(QStringLiteral("RecId"), QStringLiteral("序号")).withWidth(50),
        DataGridColumn::text(QStringLiteral("UserName"), QStringLiteral("经办人")).withWidth(160).withFooterText(QStringLiteral("合计：")),
        DataGridColumn::money(QStringLiteral("Income"), QStringLiteral("收入"), fmt).withWidth(130).withSum(fmt),
        DataGridColumn::money(QStringLiteral("Payout"), QStringLiteral("支出"), fmt).withWidth(130).withSum(fmt),
        DataGridColumn::money(QStringLiteral("Balance"), QStringLiteral("差额"), fmt).withWidth(130).withSum(fmt),
    });
    m_grid->setGroupingAllowed(false);
    m_grid->setModel(m_model);
    m_grid->setFooterVisible(true);
    m_grid->setContextMenu(menu);
    StyleGrid(m_grid);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 4, 8, 8);
    body->addLayout(inputs);
    body->addWidget(m_grid, 1);
    m_uncounted = StatWindowParts::uncountedLabel();
    body->addWidget(m_uncounted);
    layout->addLayout(body, 1);
    // The computation object is created after the grid and the uncounted line, so its busy mark
    // sits at the bottom of the body.
    m_calc = new StatComputation(m_db, this);
    body->addWidget(m_calc->busyMark());

    connect(btnSearch, &QPushButton::clicked, this, &TFm_UserStat::BtnSearchClick);

    const QDate today = QDate::currentDate();
    // The default period runs from the first of the current month to today; on 17 March that is 1
    // March to 17 March.
    m_begin->setDate(QDate(today.year(), today.month(), 1));
    m_end->setDate(today);
    BtnSearchClick();
}

const StatTable &TFm_UserStat::table() const
{
    return m_model->table();
}

void TFm_UserStat::BtnSearchClick()
{
    // A blank date leaves that side open; a date that is not a real day is refused.
    if (!m_begin->isValidOrEmpty() || !m_end->isValidOrEmpty()) {
        MsgBox::info(this, QStringLiteral("请输入正确的日期!"));
        return;
    }
    // The lambdas capture these dates by value, so later edits of the date fields change neither
    // what this reading computes nor the period it records.
    const QDate begin = m_begin->date(), end = m_end->date();
    using Result = std::pair<QVector<StatSummary::UserRow>, QString>; // rows, "不参与统计的分类" line
    m_calc->run<Result>(
        [begin, end](const Database &db) {
            return Result{StatSummary::userSummary(db, begin, end),
                          StatSummary::uncountedLine(StatSummary::uncounted(db, begin, end))};
        },
        [this, begin, end](const Result &result) {
            // Rows and their period are replaced together only when a reading delivers its result;
            // print and export read these fields.
            m_rows = result.first;
            m_rowsFrom = begin;
            m_rowsTo = end;
            m_uncounted->setText(result.second);
            m_model->setTable(StatTable::fromRows(m_rows));
        });
}

void TFm_UserStat::BtnPrintClick()
{
    // companyName has already shown the reason when it yields nothing, so a failed read just skips
    // the preview; empty rows are still printed.
    if (const auto company = companyName())
        TrbPrintPreview::showReport(this, StatExport::userReport(m_rows, *company, m_rowsFrom, m_rowsTo));
}

void TFm_UserStat::BtnExportClick()
{
    // An empty result exports nothing and shows no message.
    if (m_rows.isEmpty())
        return;
    const auto company = companyName();
    if (!company)
        return;
    // The export callback reads these local copies of the rows and the period, not the member
    // fields.
    const QVector<StatSummary::UserRow> rows = m_rows;
    const QDate from = m_rowsFrom, to = m_rowsTo;
    StatWindowParts::runExport(this, int(rows.size()), QStringLiteral("按经办人员统计"),
                               [&](const QString &file, const SheetExport::Progress &progress, QString *error) {
                                   return StatExport::writeUsers(file, rows, *company, from, to, progress, error);
                               });
}

// A DbError from the lookup is shown in a message box and turned into nullopt, so callers only
// need to return.
std::optional<QString> TFm_UserStat::companyName()
{
    try {
        return LookupStore(m_db).companyName();
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return std::nullopt;
    }
}
