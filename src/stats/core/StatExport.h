#pragma once
// The dedicated spreadsheet files of the monthly trend and the yearly category table (a merged
// title line, headers in row 2, data from row 3), and the printed operator summary.

#include "ReportData.h"
#include "SheetExport.h"
#include "StatSummary.h"

namespace StatExport {

// "个人收支明细": 序号, 年份, 月份, 收入, 支出, 差额; amounts "￥#,##0.00;￥-#,##0.00".
bool writeTrend(const QString &fileName, const QVector<StatSummary::TrendRow> &rows,
                const SheetExport::Progress &progress = {}, QString *error = nullptr);
// "年度收支分类汇总": 序号, 收支分类, 一月 .. 十二月, 总计.
bool writeYear(const QString &fileName, const QVector<StatSummary::YearRow> &rows,
               const SheetExport::Progress &progress = {}, QString *error = nullptr);

inline const QString TrendMoneyFormat = QStringLiteral("￥#,##0.00;￥-#,##0.00");
inline const QString YearMoneyFormat = QStringLiteral("0.00;-0.00");

// "按经办人员统计" on A4: 序号, 经办人员, 收入, 支出, 差额 ("0.00;-0.00", right-aligned), footer
// "打印日期：" with the print date (today when invalid).
ReportData userReport(const QVector<StatSummary::UserRow> &rows, const QDate &printDate = QDate());

} // namespace StatExport
