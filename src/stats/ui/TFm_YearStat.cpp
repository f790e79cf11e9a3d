/*
 * Yearly category summary built on YearlyStatWindow: the constructor supplies the Setup (title,
 * size, fields, twelve month columns plus a total, the type choices blank, 收入 and 支出, the chart's
 * close caption). ask() computes through the base's computation object and turns the rows into a
 * Reading of table, chart title, labels and values, which the base shows. The rows are kept with
 * the year and type they were computed for, so exportTable writes what was last read. The month
 * argument is ignored because the setup has no month field.
 */
#include "TFm_YearStat.h"

#include "DM_Main.h"
#include "StatComputation.h"
#include "StatExport.h"
#include "StatWindowParts.h"

namespace {

QList<DataGridColumn> yearColumns()
{
    // Plain format without thousands separators, unlike the per-operator window, to fit the narrow
    // month columns.
    const QString fmt = QStringLiteral("0.00;-0.00");
    static const char *const monthCaptions[] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                                "七月", "八月", "九月", "十月", "十一月", "十二月"};
    QList<DataGridColumn> columns{
        DataGridColumn::number(QStringLiteral("RecId"), QStringLiteral("序号")).withWidth(45),
        DataGridColumn::text(QStringLiteral("TypeName"), QStringLiteral("分类名称")).withWidth(120).withFooterText(QStringLiteral("合计：")),
    };
    // The field name of month column m comes from yearMonthFields()[m] and its caption from
    // monthCaptions[m], so both lists are read in the same January-to-December order.
    for (int m = 0; m < 12; ++m)
        columns << DataGridColumn::money(StatSummary::yearMonthFields()[m], QString::fromUtf8(monthCaptions[m]), fmt).withWidth(74).withSum(fmt);
    columns << DataGridColumn::money(QStringLiteral("Total"), QStringLiteral("合计"), fmt).withWidth(95).withSum(fmt);
    return columns;
}

} // namespace

TFm_YearStat::TFm_YearStat(QWidget *parent)
    : TFm_YearStat(DM_Main->ADOC_NSM, parent)
{
}

TFm_YearStat::TFm_YearStat(const Database &db, QWidget *parent)
    : YearlyStatWindow(db,
                       [] {
                           Setup s;
                           s.objectName = QStringLiteral("Fm_YearStat");
                           s.title = QStringLiteral("年度收支分类汇总表");
                           s.size = QSize(1240, 560);
                           s.fields = StatTable::fromRows(QVector<StatSummary::YearRow>()).fields;
                           s.columns = yearColumns();
                           s.typeItems = {QString(), QStringLiteral("收入"), QStringLiteral("支出")};
                           s.chart.closeCaption = QStringLiteral("退出(&X)");
                           return s;
                       }(),
                       parent)
{
    // start() is called here rather than by the base constructor, because it reaches the pure
    // virtual ask(), which only works once this derived object is built.
    start();
}

void TFm_YearStat::ask(int year, int, int typeIndex)
{
    using Result = std::pair<QVector<StatSummary::YearRow>, QString>; // rows, "不参与统计的分类" line
    computation()->run<Result>(
        [year, typeIndex](const Database &db) {
            // Only index 1 or 2 passes to the uncounted query as income or expense; any other
            // index, such as the blank item 0, becomes 0, while yearTable receives the raw index.
            const int kind = typeIndex == 1 || typeIndex == 2 ? typeIndex : 0;
            return Result{StatSummary::yearTable(db, year, typeIndex),
                          StatSummary::uncountedLine(StatSummary::uncounted(db, QDate(year, 1, 1), QDate(year, 12, 31), kind), kind)};
        },
        [this, year, typeIndex](const Result &result) {
            m_rows = result.first;
            m_rowsYear = year;
            m_rowsKind = typeIndex;
            Reading r;
            r.uncounted = result.second;
            r.table = StatTable::fromRows(m_rows);
            r.chartTitle = QStringLiteral("%1年度收支分类汇总").arg(year);
            // Each row becomes one chart slice or bar from its category name and year total; a row
            // with Total 1200.50 gives the value 1200.5.
            for (const auto &row : std::as_const(m_rows)) {
                r.labels << row.TypeName;
                r.values << row.Total.toDouble();
            }
            show(r);
        });
}

void TFm_YearStat::exportTable()
{
    // The export callback captures this copy by reference and the year and type by value, so it
    // writes the last reading, not the current inputs.
    const QVector<StatSummary::YearRow> rows = m_rows;
    const int year = m_rowsYear, kind = m_rowsKind;
    StatWindowParts::runExport(this, int(rows.size()), QStringLiteral("年度收支分类汇总"),
                               [&rows, year, kind](const QString &file, const SheetExport::Progress &progress, QString *error) {
                                   return StatExport::writeYear(file, rows, year, kind, progress, error,
                                                                QStringLiteral("年度收支分类汇总"));
                               });
}
