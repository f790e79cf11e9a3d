#pragma once
// Bank reconciliation (银行对账): the bank day book's entries of an account held against the lines of
// the bank's statement. A match groups one statement line with one or several entries (a deposit
// of several receipts), or several lines with one entry; the sides agree in direction and sum.
//
// Automatic matching pairs a line with an unmatched entry of the same account, direction and
// amount dated within a window of days (SysConfig Reconcile/DateWindow, 3 by default): an entry
// carrying the line's reference number (结算号 or 凭证号) first, then the nearest date. A line or an
// entry that could go to more than one counterpart equally well is left for the user.
//
// Matching and unmatching are writes like the others: one write transaction (serialized between
// workstations), a change-log row per match, the journal's notice after the commit. Nothing dated
// in a closed period is matched or unmatched.

#include "BankStatement.h"
#include "Kinds.h"
#include "Money.h"

#include <QDate>
#include <QString>
#include <QVector>

class Database;
class TDM_Main;

// One entry of the bank day book as reconciliation shows it.
struct BookItem {
    qint64 BalanceID = 0;
    QDate BalanceDate;
    EntryType Type = EntryType::Income;
    Money Amount;
    QString Title, ClearingNo, VoucherNo;
    qint64 MatchID = 0; // 0: not matched
};

struct AutoMatchResult {
    int matched = 0;    // pairs matched now
    int ambiguous = 0;  // lines with more than one equally good entry, left for the user
    int unmatched = 0;  // lines without any entry
    int closed = 0;     // pairs left because they lie in a closed period
};

namespace BankReconcile {

static constexpr int DefaultWindowDays = 3;
// The date window of automatic matching (SysConfig Reconcile/DateWindow).
int windowDays(const Database &db);
void setWindowDays(const Database &db, int days);

// The entries of the account dated from..to (an invalid bound is open), in journal order, with
// their match. Entries without an amount are left out.
QVector<BookItem> bookItems(const Database &db, int accountId, const QDate &from, const QDate &to);

// What the 银行对账 window lists for an account and a month: the entries and statement lines of the
// month, and before them the ones of earlier months still unmatched (from the account's first
// statement line on), each side in date order.
struct MonthView {
    QVector<BookItem> book;
    QVector<StatementLine> bank;
};
MonthView monthView(const Database &db, int accountId, const QDate &month);

// Matches the unmatched statement lines of the account dated from..to (invalid: open) with
// unmatched entries. One write transaction. Throws DbError.
AutoMatchResult autoMatch(TDM_Main &dm, int accountId, const QDate &from, const QDate &to, int windowDays, int userNum);

// Matches the lines with the entries by hand: one line with one or more entries, or several lines
// with one entry, all of the account, unmatched, of one direction, with equal sums, none in a
// closed period. Returns the new match's key. Throws DbError with the user's message.
qint64 match(TDM_Main &dm, int accountId, const QVector<qint64> &lineIds, const QVector<qint64> &balanceIds, int userNum);

// Removes the matches (their lines and entries become unmatched). Returns how many. Throws DbError
// (nothing removed) when one holds a line or entry in a closed period.
int unmatch(TDM_Main &dm, const QVector<qint64> &matchIds);

// The entries among these that are matched (to warn before a change that would end the match).
QVector<qint64> matchedEntries(const Database &db, const QVector<qint64> &balanceIds);

inline const QString SelectBothMessage = QStringLiteral("请在日记账和对账单两边各选择要对账的记录。");
inline const QString ManyToManyMessage =
    QStringLiteral("只能一条对账单记录对多条日记账记录，或多条对账单记录对一条日记账记录。");
inline const QString AlreadyMatchedMessage = QStringLiteral("所选记录中有已对账的记录，请先取消对账。");
inline const QString DirectionMessage = QStringLiteral("所选记录的收支方向不一致，不能对账。");

} // namespace BankReconcile
