/*
 * Sets up a YearlyStatWindow for the category summary of one month. The constructor hands the base
 * a Setup with the grid columns, the month picker and the income/expense choice, then calls start.
 * ask computes the month's category rows and the uncounted-categories line through the base's
 * StatComputation. It packs them into a Reading for show, which feeds both table and chart.
 * exportTable writes the current table to a spreadsheet.
 */
#include "TFm_BalanceTypeStat.h"

#include "DM_Main.h"
#include "Kinds.h"
#include "StatComputation.h"
#include "TFm_ExportToExcel.h"

// Delegates to the second constructor with the data module's connection.
TFm_BalanceTypeStat::TFm_BalanceTypeStat(int type, QWidget *parent)
    : TFm_BalanceTypeStat(DM_Main->ADOC_NSM, type, parent)
{
}

// The Setup is built by a lambda invoked in place, so the base class is constructed with it before
// this body runs.
TFm_BalanceTypeStat::TFm_BalanceTypeStat(const Database &db, int type, QWidget *parent)
    : YearlyStatWindow(db,
                       [type] {
                           Setup s;
                           s.objectName = QStringLiteral("Fm_BalanceTypeStat");
                           s.title = QStringLiteral("分类汇总");
                           s.size = QSize(760, 520);
                           // The field list comes from an empty row set, so it matches what
                           // fromRows produces for real rows.
                           s.fields = StatTable::fromRows(QVector<StatSummary::CategoryRow>()).fields;
                           const QString fmt = QStringLiteral("0.00;-0.00");
                           s.columns = {
                               DataGridColumn::number(QStringLiteral("RecId"), QStringLiteral("序号")).withWidth(50),
                               DataGridColumn::text(QStringLiteral("TypeName"), QStringLiteral("收支分类")).withWidth(200).withFooterText(QStringLiteral("合计：")),
                               DataGridColumn::money(QStringLiteral("Money"), QStringLiteral("金额"), fmt).withWidth(130).withSum(fmt),
                               DataGridColumn::text(QStringLiteral("Percent"), QStringLiteral("百分比")).withWidth(110).withAlignment(Qt::AlignRight | Qt::AlignVCenter),
                           };
                           s.withMonth = true;
                           s.typeItems = {QStringLiteral("收入"), QStringLiteral("支出")};
                           // A type equal to Expense selects index 1 ("支出"); any other type
                           // selects 0 ("收入").
                           s.typeIndex = type == toInt(EntryType::Expense) ? 1 : 0;
                           s.showTableAfterStat = true;
                           return s;
                       }(),
                       parent)
{
    start();
}

void TFm_BalanceTypeStat::ask(int year, int month, int typeIndex)
{
    // The reverse of the Setup mapping: index 1 is Expense, any other index Income.
    const int type = toInt(typeIndex == 1 ? EntryType::Expense : EntryType::Income);
    const QString title = type == toInt(EntryType::Income) ? QStringLiteral("分类汇总情况(收入)") : QStringLiteral("分类汇总情况(支出)");
    using Result = std::pair<QVector<StatSummary::CategoryRow>, QString>; // rows, "不参与统计的分类" line
    computation()->run<Result>(
        [year, month, type](const Database &db) {
            // The uncounted range runs from the month's first day to the day before the next
            // month's first, e.g. month 2 of 2024 gives 2024-02-01 to 2024-02-29.
            const QDate first = StatSummary::monthStart(year, month);
            return Result{StatSummary::categorySummary(db, year, month, type),
                          StatSummary::uncountedLine(StatSummary::uncounted(db, first, first.addMonths(1).addDays(-1), type), type)};
        },
        [this, title](const Result &result) {
            const QVector<StatSummary::CategoryRow> &rows = result.first;
            Reading r;
            r.uncounted = result.second;
            r.table = StatTable::fromRows(rows);
            r.chartTitle = title;
            // Labels and values are appended in row order, so each slice or bar matches its table
            // row.
            for (const auto &row : rows) {
                r.labels << row.TypeName;
                r.values << row.money.toDouble();
            }
            show(r);
        });
}

void TFm_BalanceTypeStat::exportTable()
{
    const StatTable &t = table();
    RowsTableSource source(t.fields, t.rows);
    // Field names and their headers are given in the same order as the grid's columns.
    TFm_ExportToExcel::run(this, {QStringLiteral("RecId"), QStringLiteral("TypeName"), QStringLiteral("Money"), QStringLiteral("Percent")},
                           {QStringLiteral("序号"), QStringLiteral("收支分类"), QStringLiteral("金额"), QStringLiteral("百分比")},
                           QStringLiteral("分类汇总"), source);
}
