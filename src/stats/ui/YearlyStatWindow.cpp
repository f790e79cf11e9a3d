/*
 * Builds the shared two-tab window: a table page with grid, uncounted line, year spin (plus a
 * month spin when Setup asks), type combo and three buttons, and a chart page from setup.chart.
 * BtnStatClick reads the inputs and calls the subclass's ask(); the subclass answers with show(),
 * which refills the model, the uncounted label and the chart. Export is left wholly to the
 * subclass's exportTable(). A subclass constructor must call start() itself once it is built.
 */
#include "YearlyStatWindow.h"

#include "DataGrid.h"
#include "StatComputation.h"
#include "StatWindowParts.h"
#include "StyleGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

YearlyStatWindow::YearlyStatWindow(const Database &db, const Setup &setup, QWidget *parent)
    : QDialog(parent)
    , m_setup(setup)
{
    setObjectName(setup.objectName);
    setWindowTitle(setup.title);
    resize(setup.size);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabTable"));
    auto *pl = new QVBoxLayout(page);
    // The model's fields come from the setup and must match the field names used by setup.columns.
    m_model = new StatTableModel(setup.fields, this);
    m_grid = new DataGrid(page);
    m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
    m_grid->setColumns(setup.columns);
    m_grid->setGroupingAllowed(false);
    m_grid->setModel(m_model);
    StyleGrid(m_grid);
    pl->addWidget(m_grid, 1);
    m_uncounted = StatWindowParts::uncountedLabel();
    pl->addWidget(m_uncounted);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("统计时期")));
    m_year = new QSpinBox;
    m_year->setObjectName(QStringLiteral("SpinEdit1"));
    // Up to the current year: a cashier must be able to choose it.
    m_year->setRange(2000, std::max(2000, QDate::currentDate().year()));
    bottom->addWidget(m_year);
    bottom->addWidget(new QLabel(QStringLiteral("年")));
    // Without a month m_month stays null; start() and BtnStatClick test it and pass 0 as the
    // month.
    if (setup.withMonth) {
        m_month = new QSpinBox;
        m_month->setObjectName(QStringLiteral("SpinEdit2"));
        m_month->setRange(1, 12);
        bottom->addWidget(m_month);
        bottom->addWidget(new QLabel(QStringLiteral("月")));
    }
    bottom->addSpacing(12);
    bottom->addWidget(new QLabel(QStringLiteral("类型")));
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("CbxType"));
    m_type->addItems(setup.typeItems);
    // setup.typeIndex defaults to 0, the first of setup.typeItems.
    m_type->setCurrentIndex(setup.typeIndex);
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

    m_chart = new TChartPage(setup.chart);
    m_tabs->addTab(m_chart, QStringLiteral("统计图"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    m_calc = new StatComputation(db, this);
    layout->addWidget(m_calc->busyMark());

    connect(btnStat, &QPushButton::clicked, this, &YearlyStatWindow::BtnStatClick);
    connect(btnExport, &QPushButton::clicked, this, &YearlyStatWindow::BtnExportClick);
    // The close button and the chart page's close request both reject the dialog.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_chart, &TChartPage::closeRequested, this, &QDialog::reject);
    m_grid->setFooterVisible(true);
}

void YearlyStatWindow::start()
{
    const QDate today = QDate::currentDate();
    m_year->setValue(today.year());
    if (m_month)
        m_month->setValue(today.month());
    BtnStatClick();
}

const StatTable &YearlyStatWindow::table() const
{
    return m_model->table();
}

void YearlyStatWindow::BtnStatClick()
{
    // The month is 0 when the window has no month spin.
    ask(m_year->value(), m_month ? m_month->value() : 0, m_type->currentIndex());
}

void YearlyStatWindow::show(const Reading &r)
{
    m_model->setTable(r.table);
    m_uncounted->setText(r.uncounted);
    m_chart->setTitleEdit(r.chartTitle);
    m_chart->setRows(r.labels, r.values);
    // Only when the setup asks does a finished statistic switch back to the table tab; otherwise
    // the chart tab stays shown if it was chosen.
    if (m_setup.showTableAfterStat)
        m_tabs->setCurrentIndex(0);
}

void YearlyStatWindow::BtnExportClick()
{
    exportTable();
}
