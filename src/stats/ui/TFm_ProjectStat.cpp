/*
 * Builds the by-project summary dialog: from/to date edits, stat and close buttons, a grid over
 * StatTableModel with income and payout sums, and the uncounted-categories line. The dates start
 * at the first of the current month and today. BtnStatClick checks both dates and runs
 * projectSummary and the uncounted query through StatComputation. It loads the results into the
 * model and the label.
 */
#include "TFm_ProjectStat.h"

#include "DataGrid.h"
#include "DateEdit.h"
#include "DM_Main.h"
#include "MsgBox.h"
#include "StatComputation.h"
#include "StatWindowParts.h"
#include "StyleGrid.h"
#include "WaitCursor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using StatWindowParts::button;

// Delegates to the second constructor with the data module's connection.
TFm_ProjectStat::TFm_ProjectStat(QWidget *parent)
    : TFm_ProjectStat(DM_Main->ADOC_NSM, parent)
{
}

TFm_ProjectStat::TFm_ProjectStat(const Database &db, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("Fm_ProjectStat"));
    setWindowTitle(QStringLiteral("按项目汇总"));
    resize(640, 460);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("从")));
    m_from = new DateEdit;
    m_from->setObjectName(QStringLiteral("BeginDate"));
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("到")));
    m_to = new DateEdit;
    m_to->setObjectName(QStringLiteral("EndDate"));
    top->addWidget(m_to);
    top->addStretch(1);
    auto *btnStat = button("BtnStat", QStringLiteral("统计(&S)"));
    auto *btnClose = button("BtnClose", QStringLiteral("关闭(&C)"));
    top->addWidget(btnStat);
    top->addWidget(btnClose);

    const QString fmt = QStringLiteral(",0.00;-,0.00");
    // The field list comes from an empty row set, so it matches what fromRows produces for real
    // rows.
    m_model = new StatTableModel(StatTable::fromRows(QVector<StatSummary::ProjectRow>()).fields, this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
    m_grid->setColumns({
        DataGridColumn::number(QStringLiteral("RecId"), QStringLiteral("序号")).withWidth(50),
        DataGridColumn::number(QStringLiteral("ProjectID"), QStringLiteral("项目ID")).hidden(),
        DataGridColumn::text(QStringLiteral("ProjectName"), QStringLiteral("项目名称")).withWidth(220),
        DataGridColumn::money(QStringLiteral("Income"), QStringLiteral("收入"), fmt).withWidth(130).withSum(fmt),
        DataGridColumn::money(QStringLiteral("Payout"), QStringLiteral("支出"), fmt).withWidth(130).withSum(fmt),
    });
    m_grid->setGroupingAllowed(false);
    m_grid->setModel(m_model);
    m_grid->setFooterVisible(true);
    StyleGrid(m_grid);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    m_uncounted = StatWindowParts::uncountedLabel();
    layout->addWidget(m_uncounted);
    m_calc = new StatComputation(m_db, this);
    layout->addWidget(m_calc->busyMark());

    connect(btnStat, &QPushButton::clicked, this, &TFm_ProjectStat::BtnStatClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // For example, on 2024-05-17 the range starts as 2024-05-01 to 2024-05-17.
    const QDate today = QDate::currentDate();
    m_from->setDate(QDate(today.year(), today.month(), 1));
    m_to->setDate(today);
}

const StatTable &TFm_ProjectStat::table() const
{
    return m_model->table();
}

void TFm_ProjectStat::BtnStatClick()
{
    // A blank start counts from 2000-01-01, a blank end up to today; a date that is not a real day
    // is refused before anything is counted.
    if (!m_from->isValidOrEmpty() || !m_to->isValidOrEmpty()) {
        MsgBox::info(this, QStringLiteral("请输入正确的日期!"));
        return;
    }
    // Both dates are read before the lambda, which gets copies; a blank edit is tested with
    // isValid inside.
    const QDate from = m_from->date(), to = m_to->date();
    using Result = std::pair<QVector<StatSummary::ProjectRow>, QString>; // rows, "不参与统计的分类" line
    m_calc->run<Result>(
        [from, to](const Database &db) {
            // The filled-in first and last bound the uncounted query.
            const QDate first = from.isValid() ? from : StatSummary::projectDefaultFrom();
            const QDate last = to.isValid() ? to : QDate::currentDate();
            return Result{StatSummary::projectSummary(db, from, to),
                          StatSummary::uncountedLine(StatSummary::uncounted(db, first, last, 0, true))};
        },
        [this](const Result &result) {
            // The whole table is replaced, so the footer sums follow the new rows.
            m_model->setTable(StatTable::fromRows(result.first));
            m_uncounted->setText(result.second);
        });
}
