#include "TFm_YearStat.h"

#include "DataGrid.h"
#include "DM_Main.h"
#include "MsgBox.h"
#include "StatComputation.h"
#include "StatExport.h"
#include "StatWindowParts.h"
#include "StyleGrid.h"
#include "TChartPage.h"
#include "WaitCursor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

TFm_YearStat::TFm_YearStat(QWidget *parent)
    : TFm_YearStat(DM_Main->ADOC_NSM, parent)
{
}

TFm_YearStat::TFm_YearStat(const Database &db, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("Fm_YearStat"));
    setWindowTitle(QStringLiteral("年度收支分类汇总表"));
    resize(1240, 560);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabTable"));
    auto *pl = new QVBoxLayout(page);
    m_model = new StatTableModel(StatTable::fromRows(QVector<StatSummary::YearRow>()).fields, this);
    m_grid = new DataGrid(page);
    m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
    const QString fmt = QStringLiteral("0.00;-0.00");
    static const char *const monthCaptions[] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                                "七月", "八月", "九月", "十月", "十一月", "十二月"};
    QList<DataGridColumn> columns{
        DataGridColumn::number(QStringLiteral("RecId"), QStringLiteral("序号")).withWidth(45),
        DataGridColumn::text(QStringLiteral("TypeName"), QStringLiteral("分类名称")).withWidth(120).withFooterText(QStringLiteral("合计：")),
    };
    for (int m = 0; m < 12; ++m)
        columns << DataGridColumn::money(StatSummary::yearMonthFields()[m], QString::fromUtf8(monthCaptions[m]), fmt).withWidth(74).withSum(fmt);
    columns << DataGridColumn::money(QStringLiteral("Total"), QStringLiteral("合计"), fmt).withWidth(95).withSum(fmt);
    m_grid->setColumns(columns);
    m_grid->setGroupingAllowed(false);
    m_grid->setModel(m_model);
    StyleGrid(m_grid);
    pl->addWidget(m_grid, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("统计时期")));
    m_year = new QSpinBox;
    m_year->setObjectName(QStringLiteral("SpinEdit1"));
    // Up to the current year: a cashier must be able to choose it.
    m_year->setRange(2000, std::max(2000, QDate::currentDate().year()));
    bottom->addWidget(m_year);
    bottom->addWidget(new QLabel(QStringLiteral("年")));
    bottom->addSpacing(12);
    bottom->addWidget(new QLabel(QStringLiteral("类型")));
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("CbxType"));
    m_type->addItems({QString(), QStringLiteral("收入"), QStringLiteral("支出")});
    bottom->addWidget(m_type);
    bottom->addStretch(1);
    auto *btnStat = StatWindowParts::button("BtnStat", QStringLiteral("统计(&S)"));
    auto *btnExport = StatWindowParts::button("BtnExport", QStringLiteral("导出(&E)"));
    auto *btnClose = StatWindowParts::button("BtnClose", QStringLiteral("关闭(&C)"));
    bottom->addWidget(btnStat);
    bottom->addWidget(btnExport);
    bottom->addWidget(btnClose);
    pl->addLayout(bottom);
    m_tabs->addTab(page, QStringLiteral("统计表"));

    TChartPage::Options o;
    o.closeCaption = QStringLiteral("退出(&X)");
    m_chart = new TChartPage(o);
    m_tabs->addTab(m_chart, QStringLiteral("统计图"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    m_calc = new StatComputation(m_db, this);
    layout->addWidget(m_calc->busyMark());

    connect(btnStat, &QPushButton::clicked, this, &TFm_YearStat::BtnStatClick);
    connect(btnExport, &QPushButton::clicked, this, &TFm_YearStat::BtnExportClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_chart, &TChartPage::closeRequested, this, &QDialog::reject);

    m_grid->setFooterVisible(true);
    m_year->setValue(QDate::currentDate().year());
    BtnStatClick();
}

const StatTable &TFm_YearStat::table() const
{
    return m_model->table();
}

void TFm_YearStat::BtnStatClick()
{
    const int year = m_year->value();
    const int kind = m_type->currentIndex();
    m_calc->run<QVector<StatSummary::YearRow>>(
        [year, kind](const Database &db) { return StatSummary::yearTable(db, year, kind); },
        [this, year](const QVector<StatSummary::YearRow> &rows) { showRows(year, rows); });
}

void TFm_YearStat::showRows(int year, const QVector<StatSummary::YearRow> &rows)
{
    m_rows = rows;
    m_model->setTable(StatTable::fromRows(m_rows));
    m_chart->setTitleEdit(QStringLiteral("%1年度收支分类汇总").arg(year));
    QStringList labels;
    QVector<double> values;
    for (const auto &r : std::as_const(m_rows)) {
        labels << r.TypeName;
        values << r.Total.toDouble();
    }
    m_chart->setRows(labels, values);
}

void TFm_YearStat::BtnExportClick()
{
    const QVector<StatSummary::YearRow> rows = m_rows;
    StatWindowParts::runExport(this, int(rows.size()), QStringLiteral("年度收支分类汇总"),
                               [&rows](const QString &file, const SheetExport::Progress &progress, QString *error) {
                                   return StatExport::writeYear(file, rows, progress, error, QStringLiteral("年度收支分类汇总"));
                               });
}
