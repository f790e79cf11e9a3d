/*
 * Builds the monthly trend dialog. A table tab holds the grid, the uncounted-categories line and
 * the export and close buttons; a chart tab holds a TChartPage with bar and line views. The
 * constructor turns the first key and the month-after key into m_start and m_end, then calls
 * compute. compute runs the trend and uncounted queries through StatComputation. It hands the rows
 * to showRows, which keeps them in m_rows, refills the model and gives the chart an income and a
 * payout series. BtnExportClick writes m_rows to a file and restores the grid's current row.
 */
#include "TFm_FinanceStat.h"

#include "DataGrid.h"
#include "MsgBox.h"
#include "StatComputation.h"
#include "StatExport.h"
#include "StatWindowParts.h"
#include "StyleGrid.h"
#include "TChartPage.h"
#include "WaitCursor.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// m_end comes from the month-after key, so it is the day after the range's last month; the
// uncounted query below stops one day before it.
TFm_FinanceStat::TFm_FinanceStat(const Database &db, const QString &firstKey, const QString &monthAfterKey,
                                 const QString &lastKey, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_start(StatSummary::keyDate(firstKey))
    , m_end(StatSummary::keyDate(monthAfterKey))
{
    setObjectName(QStringLiteral("Fm_FinanceStat"));
    setWindowTitle(QStringLiteral("统计"));
    resize(820, 560);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabTable"));
    auto *pl = new QVBoxLayout(page);
    m_model = new StatTableModel(StatTable::fromRows(QVector<StatSummary::TrendRow>()).fields, this);
    m_grid = new DataGrid(page);
    m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
    const QString fmt = QStringLiteral(",0.00;-,0.00");
    // Income, balance and all three sums show negatives with a sign; the payout cells use the same
    // format without the minus sign.
    m_grid->setColumns({
        DataGridColumn::number(QStringLiteral("RecId"), QStringLiteral("序号")).withWidth(50),
        DataGridColumn::number(QStringLiteral("Year"), QStringLiteral("年份")).withWidth(70).withFooterText(QStringLiteral("合计：")),
        DataGridColumn::number(QStringLiteral("Month"), QStringLiteral("月份")).withWidth(60),
        DataGridColumn::money(QStringLiteral("Income"), QStringLiteral("收入"), fmt).withWidth(130).withSum(fmt),
        DataGridColumn::money(QStringLiteral("Payout"), QStringLiteral("支出"), QStringLiteral(",0.00;,0.00")).withWidth(130).withSum(fmt),
        DataGridColumn::money(QStringLiteral("Balance"), QStringLiteral("差额"), fmt).withWidth(130).withSum(fmt),
        DataGridColumn::text(QStringLiteral("Title"), QStringLiteral("Title")).hidden(false),
    });
    m_grid->setGroupingAllowed(false);
    m_grid->setModel(m_model);
    StyleGrid(m_grid);
    pl->addWidget(m_grid, 1);
    m_uncounted = StatWindowParts::uncountedLabel();
    pl->addWidget(m_uncounted);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto *btnExport = StatWindowParts::button("BtnExport", QStringLiteral("导出(&E)"));
    auto *btnClose = StatWindowParts::button("BtnClose", QStringLiteral("关闭(&C)"));
    bottom->addWidget(btnExport);
    bottom->addWidget(btnClose);
    pl->addLayout(bottom);
    m_tabs->addTab(page, QStringLiteral("统计表"));

    TChartPage::Options o;
    // Bar is the first chart kind offered and Line the second.
    o.first = ChartData::Bar;
    o.second = ChartData::Line;
    o.accelerators = false;
    o.zoomFollowsKind = false;
    o.closeCaption = QStringLiteral("退出");
    m_chart = new TChartPage(o);
    m_tabs->addTab(m_chart, QStringLiteral("统计图"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    m_calc = new StatComputation(m_db, this);
    layout->addWidget(m_calc->busyMark());

    connect(btnExport, &QPushButton::clicked, this, &TFm_FinanceStat::BtnExportClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The chart page's "退出" closes the dialog the same way as "关闭(&C)".
    connect(m_chart, &TChartPage::closeRequested, this, &QDialog::reject);

    // Below the (empty) title edit's line: the range in words.
    m_chart->setExtraTitleLines({StatSummary::trendTitle(firstKey, lastKey)});
    compute();
}

const StatTable &TFm_FinanceStat::table() const
{
    return m_model->table();
}

void TFm_FinanceStat::compute()
{
    // The lambda gets copies of the two dates rather than reading members.
    const QDate start = m_start, end = m_end;
    using Result = std::pair<QVector<StatSummary::TrendRow>, QString>; // rows, "不参与统计的分类" line
    m_calc->run<Result>(
        [start, end](const Database &db) {
            // The trend gets the month-after date as given; uncounted gets end.addDays(-1), e.g.
            // end 2024-04-01 gives 2024-03-31.
            return Result{StatSummary::trend(db, start, end),
                          StatSummary::uncountedLine(StatSummary::uncounted(db, start, end.addDays(-1)))};
        },
        [this](const Result &result) {
            m_uncounted->setText(result.second);
            showRows(result.first);
        });
}

void TFm_FinanceStat::showRows(const QVector<StatSummary::TrendRow> &rows)
{
    // Kept for export and for rows(); the model only gets a table built from them.
    m_rows = rows;
    m_model->setTable(StatTable::fromRows(m_rows));
    QStringList labels;
    ChartSeries income{QStringLiteral("收入"), QColor(Qt::red), {}};
    ChartSeries payout{QStringLiteral("支出"), QColor(Qt::blue), {}};
    for (const auto &r : std::as_const(m_rows)) {
        // The label is the month number plus "月", e.g. 3 gives "3月"; the year is not part of the
        // label.
        labels << QString::number(r.Month) + QStringLiteral("月");
        income.values << r.Income.toDouble();
        payout.values << r.Payout.toDouble();
    }
    m_chart->setSeries(labels, {income, payout});
    // The footer with the sums is turned on only once rows have been shown.
    m_grid->setFooterVisible(true);
}

void TFm_FinanceStat::BtnExportClick()
{
    // The current row is noted before the export and set back afterwards when there was one (a
    // negative value means none).
    const int keep = m_grid->currentRow();
    // The export lambda captures this local copy by reference.
    const QVector<StatSummary::TrendRow> rows = m_rows;
    StatWindowParts::runExport(this, int(rows.size()), QStringLiteral("月收支情况"),
                               [&rows](const QString &file, const SheetExport::Progress &progress, QString *error) {
                                   return StatExport::writeTrend(file, rows, progress, error, QStringLiteral("月收支情况"));
                               });
    if (keep >= 0)
        m_grid->setCurrentRow(keep);
}
