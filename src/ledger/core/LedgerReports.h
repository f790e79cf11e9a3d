#pragma once
// The printed lists of the account and transfer windows, described for the report engine from the
// rows their stores read. Each window hands the result to TrbPrintPreview::showReport.

#include "AccountStore.h"
#include "JournalKeys.h"
#include "Receipt.h"
#include "ReportData.h"
#include "ReportDefs.h"
#include "TransferStore.h"

#include <QVector>
#include <optional>

namespace LedgerReports {

// "帐户列表": the accounts as given (every account, in key order, from AccountStore::list()),
// landscape letter paper, footer "打印日期：".
ReportData accountList(const QVector<AccountRecord> &accounts);

// "转帐明细": the transfers as given (TransferStore::list(), with their account names), A4, the
// total of the amounts, footer "打印日期：". A transfer without an amount counts as 0.
ReportData transferList(const QVector<TransferRecord> &transfers);

// The journal's entries of a period (every entry when both dates are invalid; one bound may be
// open), all accounts, in entry order, as the printed journal "收支明细" lists them.
QVector<ReportDefs::JournalLine> journalLines(const Database &db, const QDate &from, const QDate &to);
// The entries a journal list shows (its condition and order, JournalModel::keyOrder()), in that
// order: the printed journal of the window, read on any connection. Throws DbError.
QVector<ReportDefs::JournalLine> journalLines(const Database &db, const JournalKeyOrder &order);

// The receipt "收款收据" of one income entry: the payer (the counterparty of a receivable the entry
// came from, the payer of its registered receipt; blank for a typed entry, to be written by hand),
// date, summary (the entry's text, else its category), amount, account, operator, voucher and the
// company's name. Nothing for an entry that is gone or not an income entry. Throws DbError.
std::optional<Receipt> entryReceipt(const Database &db, qint64 balanceId);
// The receipts of those of the entries that are income entries, in the order given (the others
// have none and are passed over). Throws DbError.
QVector<Receipt> entryReceipts(const Database &db, const QVector<qint64> &balanceIds);

} // namespace LedgerReports
