#pragma once
// The smallest exact rewrite of the running balances after a few entries were written: an entry
// that leaves its place in the entry order takes its signed amount off every later running balance
// of the total and of its account, one that arrives adds it to every later one (one ranged UPDATE
// each, exact in integer money), and each written entry gets the balance of the entry before it
// plus its own amount. The monthly sums guard the result: afterwards the last running balance of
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
};
