#pragma once
// Running balances of the journal: Balance.TotalBalance (all accounts), Balance.AccountBalance (the
// entry's own account) and Account.Balance (the account's current balance).
//
// Rules:
// - Entry order: BalanceDate ascending, then BalanceID. Entries without a date come first (the order
//   of the server the data came from), among themselves by BalanceID.
// - Sign: Type 1 adds Money, every other Type (also NULL) subtracts it; NULL Money counts as 0.
// - Every recomputation first writes the pending shifts of the running balances into the rows
//   (BalanceShift::fold); the stored balances are then the running balances.
// - A recomputation from a date starts from the stored balance of the last entry before that date
//   (NULL reads as 0; with no dated entry before it, the last undated entry; with none, 0) and
//   rewrites the entries dated on or after it. Only rows whose value changes are written.
// - Check: the sum of the whole scope (total or account) with the same sign rule, from the monthly
//   sums that triggers keep in BalanceMonthSum plus the entries of the start date's month (or, when
//   that disagrees or the set keeps no monthly sums, one aggregate query over the scope).
//   When the start value plus the rewritten part disagrees with it, the stored balances before the
//   date are wrong and the whole scope is rebuilt from 0 over every entry, undated ones included.
//   That rebuild agrees with the sum by construction, so it runs at most once and never repeats.
// - Amounts are exact (Money); results are identical on SQLite and PostgreSQL.
// - Every operation runs in one transaction (joining the caller's when there is one) and throws
//   DbError when a statement fails; nothing is then changed.
//
// SQLite: one ordered read, one prepared UPDATE per changed row (through the sqlite3 handle when
// built with libsqlite3), with a large page cache while it runs. PostgreSQL: one set-based
// UPDATE ... FROM with a running SUM() OVER the entry order, unchanged rows dropped before the join.
//
// Cost: a full rebuild writes every row; an account's entries are spread over the whole table, so
// rebuilding accounts one by one rewrites the table once per account (on SQLite about 0.4 s per
// account of a 10^6-entry journal). Callers that recompute the total and several accounts from a
// date use recalcAll (TDM_Main::RecalcAll): one pass, one check query, same result.

#include "Database.h"
#include "Money.h"

#include <QDate>

class BalanceRecalc {
public:
    struct Outcome {
        // Balance after the last entry of the scope (the total; or the account's, stored into
        // Account.Balance). For recalcAll: the total.
        Money finalBalance;
        // True when the whole scope was rebuilt: asked for, or the check failed.
        bool rebuiltFully = false;
        // Balance rows written (changed values only).
        qint64 rowsWritten = 0;
    };

    // TotalBalance of the entries dated on or after fromDate (an invalid date: all entries).
    static Outcome recalcTotal(const Database &db, const QDate &fromDate);
    // TotalBalance of every entry, from 0.
    static Outcome recalcTotalAll(const Database &db);
    // AccountBalance of the account's entries dated on or after fromDate; stores Account.Balance.
    static Outcome recalcAccount(const Database &db, int accountId, const QDate &fromDate);
    // AccountBalance of every entry of the account, from 0; stores Account.Balance.
    static Outcome recalcAccountAll(const Database &db, int accountId);
    // TotalBalance and the AccountBalance of every account in one ordered pass from fromDate (an
    // invalid date: everything), and Account.Balance of every account (0 without entries). Same
    // result as recalcTotal plus recalcAccount for each account, at the cost of one of them.
    static Outcome recalcAll(const Database &db, const QDate &fromDate);

    // Refills BalanceMonthSum from the entries (the account set's creation, or sums found stale).
    static void rebuildMonthSums(const Database &db);

    // The signed amount of an entry as an SQL expression (sign rule above).
    static QString signedMoneySql();
};
