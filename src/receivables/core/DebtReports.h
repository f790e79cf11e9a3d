#pragma once
// The printed receivables and payables lists and the outstanding-amount reports, described for the
// report engine from the rows the stores read. The windows hand them to TrbPrintPreview::showReport.

#include "DebtStore.h"
#include "OutstandingStore.h"
#include "Receipt.h"
#include "ReportData.h"

#include <QVector>

namespace DebtReports {

// "应收列表" / "应付列表": landscape letter paper, the rows as given, footer "打印日期：".
ReportData debtList(const DebtBook &book, const QVector<DebtRecord> &rows);
// "应收款统计" / "应付款统计": A4 portrait, one line per name, page numbers in the footer.
ReportData outstanding(const DebtBook &book, const QVector<OutstandingRow> &rows);
// "账龄分析": the outstanding amount per name and its age buckets, A4 landscape, page numbers.
ReportData aging(const DebtBook &book, const QVector<AgingRow> &rows, const QDate &today);

// The receipt "收款收据" of one registered receipt of a receivable: the payer (its "付款人", else the
// receivable's counterparty), the date, the summary (its remark, else the journal text
// "收款登记(单位名称：…)"), the amount, the receiving account, the registering user as operator, the
// receivable's voucher number and the company's name. Nothing when the receipt is gone (or the
// store keeps payables). Throws DbError.
std::optional<Receipt> settlementReceipt(const DebtStore &store, int regId);

} // namespace DebtReports
