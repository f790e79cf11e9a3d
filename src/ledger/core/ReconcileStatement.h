#pragma once
// The balance reconciliation statement (银行存款余额调节表) of a bank account at the end of a month, in
// the layout Chinese cashiers use: the day book's balance plus what the bank received and the
// company not yet (银行已收、企业未收), less what the bank paid and the company not yet; beside it the
// statement's balance plus what the company received and the bank not yet, less what the company
// paid and the bank not yet. Both adjusted balances agree when every difference is explained.
//
// An item is outstanding at the month's end when it is dated by then and not matched with a
// counterpart dated by then (an entry of the 30th cleared by the bank on the 2nd is outstanding in
// the first month). Items count from the account's first statement line on: the day book before
// the bank's statements were read is not reconciled.

#include "Kinds.h"
#include "Money.h"
#include "ReportData.h"

#include <QDate>
#include <QString>
#include <QVector>

class Database;

struct ReconcileItem {
    QDate date;
    QString title;
    Money amount;
};

struct ReconcileSheet {
    int accountId = 0;
    QString company, accountName, accountNo;
    QDate monthEnd;
    Money bookBalance;           // the bank day book's balance at the month's end
    Money bankBalance;           // the statement's balance at the month's end
    bool bankBalanceShown = false; // the statement shows balances (else summed from its lines)
    QVector<ReconcileItem> bankReceived;  // 银行已收、企业未收
    QVector<ReconcileItem> bankPaid;      // 银行已付、企业未付
    QVector<ReconcileItem> bookReceived;  // 企业已收、银行未收
    QVector<ReconcileItem> bookPaid;      // 企业已付、银行未付

    static Money sum(const QVector<ReconcileItem> &items);
    Money adjustedBook() const { return bookBalance + sum(bankReceived) - sum(bankPaid); }
    Money adjustedBank() const { return bankBalance + sum(bookReceived) - sum(bookPaid); }
    bool agrees() const { return adjustedBook() == adjustedBank(); }
};

namespace ReconcileStatement {

// The statement of the account for the month of `month` (any day of it). Throws DbError.
ReconcileSheet compute(const Database &db, int accountId, const QDate &month);

// "银行存款余额调节表" for the report engine: the two sides beside each other, every outstanding item
// with date, summary and amount, the adjusted balances; when they differ a line "余额不符" with the
// difference, printed red.
ReportData report(const ReconcileSheet &sheet);

inline const QString DisagreeText = QStringLiteral("余额不符");

} // namespace ReconcileStatement
