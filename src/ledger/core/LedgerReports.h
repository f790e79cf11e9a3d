#pragma once
// The printed lists of the account and transfer windows, described for the report engine from the
// rows their stores read. Each window hands the result to TrbPrintPreview::showReport.

#include "AccountStore.h"
#include "ReportData.h"
#include "TransferStore.h"

#include <QVector>

namespace LedgerReports {

// "帐户列表": the accounts as given (every account, in key order, from AccountStore::list()),
// landscape letter paper, footer "打印日期：".
ReportData accountList(const QVector<AccountRecord> &accounts);

// "转帐明细": the transfers as given (TransferStore::list(), with their account names), A4, the
// total of the amounts, footer "打印日期：". A transfer without an amount counts as 0.
ReportData transferList(const QVector<TransferRecord> &transfers);

} // namespace LedgerReports
