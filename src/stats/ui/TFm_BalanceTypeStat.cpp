#include "TFm_BalanceTypeStat.h"

#include "DataGrid.h"
#include "DM_Main.h"
#include "Kinds.h"
#include "MsgBox.h"
#include "StatComputation.h"
#include "StatWindowParts.h"
#include "StyleGrid.h"
#include "TChartPage.h"
#include "TFm_ExportToExcel.h"
#include "WaitCursor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using StatWindowParts::button;

TFm_BalanceTypeStat::TFm_BalanceTypeStat(int type, QWidget *parent)
    : TFm_BalanceTypeStat(DM_Main->ADOC_NSM, type, parent)
{
}

TFm_BalanceTypeStat::TFm_BalanceTypeStat(const Database &db, int type, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("Fm_BalanceTypeStat"));
    setWindowTitle(QStringLiteral("分类汇总"));
    resize(760, 520);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabTable"));
    auto *pl = new QVBoxLayout(page);
    m_model = new StatTableModel(StatTable::fromRows(QVector<StatSummary::CategoryRow>()).fields, this);
    m_grid = new DataGrid(page);
    m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
    m_grid->setColumns({
        DataGridColumn::number(QStringLiteral("RecId"), QStringLiteral("序号")).withWidth(50),
        DataGridColumn::text(QStringLiteral("TypeName"), QStringLiteral("收支分类")).withWidth(200).withFooterText(QStringLiteral("合计：")),
        DataGridColumn::money(QStringLiteral("Money"), QStringLiteral("金额"), QStringLiteral("0.00;-0.00"))
            .withWidth(130)
            .withSum(QStringLiteral("0.00;-0.00")),
        DataGridColumn::text(QStringLiteral("Percent"), QStringLiteral("百分比")).withWidth(110).withAlignment(Qt::AlignRight | Qt::AlignVCenter),
    });
    m_grid->setGroupingAllowed(false);
    m_grid->setModel(m_model);
    StyleGrid(m_grid);
    pl->addWidget(m_grid, 1);
    m_calc = new StatComputation(m_db, this);
    pl->addWidget(m_calc->busyMark());

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("统计时期")));
    m_year = new QSpinBox;
    m_year->setObjectName(QStringLiteral("SpinEdit1"));
    // Up to the current year: a cashier must be able to choose it.
    m_year->setRange(2000, std::max(2000, QDate::currentDate().year()));
    bottom->addWidget(m_year);
    bottom->addWidget(new QLabel(QStringLiteral("年")));
    m_month = new QSpinBox;
    m_month->setObjectName(QStringLiteral("SpinEdit2"));
    m_month->setRange(1, 12);
    bottom->addWidget(m_month);
    bottom->addWidget(new QLabel(QStringLiteral("月")));
    bottom->addSpacing(12);
    bottom->addWidget(new QLabel(QStringLiteral("类型")));
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("CbxType"));
    m_type->addItems({QStringLiteral("收入"), QStringLiteral("支出")});
    m_type->setCurrentIndex(type == toInt(EntryType::Expense) ? 1 : 0);
    bottom->addWidget(m_type);
    bottom->addStretch(1);
    auto *btnStat = button("BtnStat", QStringLiteral("统计(&S)"));
    auto *btnExport = button("BtnExport", QStringLiteral("导出(&E)"));
    auto *btnClose = button("BtnClose", QStringLiteral("关闭(&C)"));
    bottom->addWidget(btnStat);
    bottom->addWidget(btnExport);
    bottom->addWidget(btnClose);
    pl->addLayout(bottom);
    m_tabs->addTab(page, QStringLiteral("统计表"));

    m_chart = new TChartPage;
    m_tabs->addTab(m_chart, QStringLiteral("统计图"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);

    connect(btnStat, &QPushButton::clicked, this, &TFm_BalanceTypeStat::BtnStatClick);
    connect(btnExport, &QPushButton::clicked, this, &TFm_BalanceTypeStat::BtnExportClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_chart, &TChartPage::closeRequested, this, &QDialog::reject);

    // As the window is shown: the current month, the footer, the table page and one computation.
    const QDate today = QDate::currentDate();
    m_year->setValue(today.year());
    m_month->setValue(today.month());
    m_grid->setFooterVisible(true);
    BtnStatClick();
}

const StatTable &TFm_BalanceTypeStat::table() const
{
    return m_model->table();
}

void TFm_BalanceTypeStat::BtnStatClick()
{
    const int type = toInt(m_type->currentIndex() == 1 ? EntryType::Expense : EntryType::Income);
    m_chart->setTitleEdit(type == toInt(EntryType::Income) ? QStringLiteral("分类汇总情况(收入)") : QStringLiteral("分类汇总情况(支出)"));
    const int year = m_year->value(), month = m_month->value();
    m_calc->run<QVector<StatSummary::CategoryRow>>(
        [year, month, type](const Database &db) { return StatSummary::categorySummary(db, year, month, type); },
        [this](const QVector<StatSummary::CategoryRow> &rows) { showRows(rows); });
}

void TFm_BalanceTypeStat::showRows(const QVector<StatSummary::CategoryRow> &rows)
{
    m_model->setTable(StatTable::fromRows(rows));
    QStringList labels;
    QVector<double> values;
    for (const auto &r : rows) {
        labels << r.TypeName;
        values << r.money.toDouble();
    }
    m_chart->setRows(labels, values);
    m_tabs->setCurrentIndex(0);
}

void TFm_BalanceTypeStat::BtnExportClick()
{
    const StatTable &t = table();
    RowsTableSource source(t.fields, t.rows);
    TFm_ExportToExcel::run(this, {QStringLiteral("RecId"), QStringLiteral("TypeName"), QStringLiteral("Money"), QStringLiteral("Percent")},
                           {QStringLiteral("序号"), QStringLiteral("收支分类"), QStringLiteral("金额"), QStringLiteral("百分比")},
                           QStringLiteral("分类汇总"), source);
}
