#pragma once
// The dedicated spreadsheet files of the monthly trend and the yearly category table (a merged
// title line, bold headers in row 2, data from row 3; the columns at least as wide as the cashier
// knows them, wider where the contents need it; laid out for print as every exported list), and the
// printed operator summary. sheetName: the window's title (empty: the sheet's title line).

#include "ReportData.h"
#include "SheetExport.h"
#include "StatSummary.h"

namespace StatExport {

// "个人收支明细": 序号, 年份, 月份, 收入, 支出, 差额; amounts "￥#,##0.00;￥-#,##0.00".
bool writeTrend(const QString &fileName, const QVector<StatSummary::TrendRow> &rows,
                const SheetExport::Progress &progress = {}, QString *error = nullptr, const QString &sheetName = QString());
// "年度收支分类汇总": the title line yearTitle(), 序号, 收支分类, 一月 .. 十二月, 总计, closed by the line
// "合计" with the sums of every column. kind as StatSummary::yearTable.
bool writeYear(const QString &fileName, const QVector<StatSummary::YearRow> &rows, int year, int kind,
               const SheetExport::Progress &progress = {}, QString *error = nullptr, const QString &sheetName = QString());
// "2024年度收支分类汇总（收入和支出）", "（收入）" or "（支出）" by kind (0, 1, 2).
QString yearTitle(int year, int kind);

inline const QString TrendMoneyFormat = QStringLiteral("￥#,##0.00;￥-#,##0.00");
inline const QString YearMoneyFormat = QStringLiteral("0.00;-0.00");

// "按经办人员统计" on A4 under the company's name and userCovers(): 序号, 经办人员, 收入, 支出, 差额
// (",0.00;-,0.00", right-aligned), closed by "合计：" with the three sums; footer "打印日期：" with
// the print date (today when invalid).
ReportData userReport(const QVector<StatSummary::UserRow> &rows, const QString &company, const QDate &from,
                      const QDate &to, const QDate &printDate = QDate());
// The same summary as a sheet: the title "按经办人员统计", "单位：" + company and userCovers() merged
// over the table in rows 1 to 3, the captions in row 4, the operators from row 5 (amounts
// "#,##0.00;-#,##0.00") and the line "合计" with the three sums.
bool writeUsers(const QString &fileName, const QVector<StatSummary::UserRow> &rows, const QString &company, const QDate &from,
                const QDate &to, const SheetExport::Progress &progress = {}, QString *error = nullptr);
// What the operator summary covers: "期间：2024-01-01 至 2024-01-31    经办人员：全部".
QString userCovers(const QDate &from, const QDate &to);
inline const QString UserMoneyFormat = QStringLiteral("#,##0.00;-#,##0.00");
// "2024-01-01 至 2024-01-31", an open side "起" / "今", no dates at all "全部日期".
QString periodText(const QDate &from, const QDate &to);

} // namespace StatExport
