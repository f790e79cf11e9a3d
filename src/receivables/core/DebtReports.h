#pragma once
// The printed receivables and payables lists and the outstanding-amount reports, described for the
// report engine from the rows the stores read. The windows hand them to TrbPrintPreview::showReport.

#include "DebtStore.h"
#include "OutstandingStore.h"
#include "ReportData.h"

#include <QVector>

namespace DebtReports {

// "应收列表" / "应付列表": landscape letter paper, the rows as given, footer "打印日期：".
ReportData debtList(const DebtBook &book, const QVector<DebtRecord> &rows);
// "应收款统计" / "应付款统计": A4 portrait, one line per name, page numbers in the footer.
ReportData outstanding(const DebtBook &book, const QVector<OutstandingRow> &rows);
// "账龄分析": the outstanding amount per name and its age buckets, A4 landscape, page numbers.
ReportData aging(const DebtBook &book, const QVector<AgingRow> &rows, const QDate &today);

} // namespace DebtReports
