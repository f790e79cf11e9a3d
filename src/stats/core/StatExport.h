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
// "年度收支分类汇总": 序号, 收支分类, 一月 .. 十二月, 总计.
bool writeYear(const QString &fileName, const QVector<StatSummary::YearRow> &rows,
               const SheetExport::Progress &progress = {}, QString *error = nullptr, const QString &sheetName = QString());

inline const QString TrendMoneyFormat = QStringLiteral("￥#,##0.00;￥-#,##0.00");
inline const QString YearMoneyFormat = QStringLiteral("0.00;-0.00");

// "按经办人员统计" on A4: 序号, 经办人员, 收入, 支出, 差额 ("0.00;-0.00", right-aligned), footer
// "打印日期：" with the print date (today when invalid).
ReportData userReport(const QVector<StatSummary::UserRow> &rows, const QDate &printDate = QDate());

} // namespace StatExport
