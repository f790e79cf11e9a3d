#pragma once
// Which running balances a change of journal entries needs rewritten, and from which date. Every
// store that adds, moves or removes entries tells the planner where each touched entry was and is
// now (EntryWriter does it for the rows it writes), then hands the plan to TDM_Main::ApplyRecalc.
//
// An undated entry comes first in the entry order (see BalanceRecalc), so touching one means
// recomputing from the first entry. An entry without account touches only the total.

#include <QDate>
#include <QPair>
#include <QVector>

struct RecalcPlan {
    // Accounts in the order first touched, each from its earliest touched date; an invalid date
    // means from the first entry (an undated entry was touched).
    QVector<QPair<int, QDate>> accounts;
    // The total from this date; invalid and totalAll false: no total to recompute.
    QDate totalFrom;
    bool refreshJournal = false;
    // The total from the first entry.
    bool totalAll = false;

    bool isEmpty() const { return accounts.isEmpty() && !totalFrom.isValid() && !totalAll; }
    bool operator==(const RecalcPlan &) const = default;
};

class RecalcPlanner {
public:
    // totalNoLaterThan: the total is recomputed from this date at the latest (a deletion recomputes
    // the total from the earliest deleted date, today at the latest); invalid: no such bound.
    explicit RecalcPlanner(const QDate &totalNoLaterThan = QDate());

    // An entry of accountId (0: without account) that was or now is dated `date` (invalid: undated).
    void touch(int accountId, const QDate &date);
    bool isEmpty() const { return !m_any; }
    RecalcPlan plan(bool refreshJournal = false) const;

private:
    QDate m_bound;
    bool m_any = false;
    bool m_totalAll = false;
    QDate m_totalFrom;
    struct Account {
        int id;
        bool all;
        QDate from;
    };
    QVector<Account> m_accounts;
};
