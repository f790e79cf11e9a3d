#pragma once
// The smallest exact rewrite of the running balances after a few entries were written: an entry
// that leaves its place in the entry order takes its signed amount off every later running balance
// of the total and of its account, one that arrives adds it to every later one. A write records
// these shifts in BalancePending (a row per place and scope) instead of rewriting the later rows at
// once: a row's running balance is its stored one plus the pending shifts at places before it
// (balanceSql, which every reader of the running balances uses). Each written entry gets the
// balance of the entry before it plus its own amount. Once more than FoldAt shifts are pending, the
// write folds them all into the rows (one ranged UPDATE per stretch between their places, exact in
// integer money): one pass for many writes. The recomputation (BalanceRecalc) folds first, too.
// The monthly sums guard the result: afterwards the last running balance of
// the total and of every account touched must equal the sum the monthly sums give; when one
// disagrees (a stored balance was wrong before the write, or the sums are stale) the disagreement is
// logged and the caller recomputes from the dates instead (BalanceRecalc, which checks again and
// rebuilds what is wrong). Account.Balance of the accounts touched is set from the same sums.
//
// Runs in the caller's transaction; throws DbError when a statement fails.

#include "Database.h"
#include "RecalcPlanner.h"

class BalanceShift {
public:
    // More moves than this go through the recomputation: one ordered pass is then cheaper.
    static constexpr int MaxMoves = 32;

    // Applies the moves; false when the check disagreed or the account set keeps no monthly sums
    // (the caller then recomputes from the planned dates).
    static bool apply(const Database &db, const QVector<EntryMove> &moves);

    // Pending shifts kept before a write folds them into the rows. A fold costs about one rewrite of
    // the rows after the earliest pending place, each pending shift a little on every read of a
    // running balance after it: with eight writers on 10^6 entries 256 gave the shortest waits, and
    // two writers on a small set the most saves a second (64: a third fewer).
    static constexpr int FoldAt = 256;
    // Writes every pending shift into the stored running balances and forgets them (in the
    // caller's transaction, or one of its own).
    static void fold(const Database &db);

    // The running balance of the Balance row `row` (its table name or alias in the query) as an SQL
    // expression: TotalBalance, or AccountBalance with `account`, plus the pending shifts before it.
    // Without pending shifts it costs one look at an empty table per statement.
    static QString balanceSql(const QString &row, bool account);
};
