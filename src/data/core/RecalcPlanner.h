#pragma once
// Which running balances a change of journal entries needs rewritten, and from which date. Every
// store that adds, moves or removes entries tells the planner where each touched entry was and is
// now (EntryWriter does it for the rows it writes), then hands the plan to TDM_Main::ApplyRecalc.
//
// An undated entry comes first in the entry order (see BalanceRecalc), so touching one means
// recomputing from the first entry. An entry without account touches only the total.

#include "Money.h"

#include <QDate>
#include <QPair>
#include <QVariant>
#include <QVector>

// One entry written, as the exact rewrite of the running balances needs it: where it stood in the
// entry order and what it counted (signed amount) before, and the same after. A place is the stored
// BalanceDate value (NULL: undated) and the key; account 0: an entry without account.
struct EntryMove {
    qint64 balanceId = 0;
    bool before = false; // the entry existed before the write
    QVariant oldDate;
    int oldAccount = 0;
    Money oldSigned;
    bool after = false; // the entry exists after the write
    QVariant newDate;
    int newAccount = 0;
    Money newSigned;
};

struct RecalcPlan {
    // Accounts in the order first touched, each from its earliest touched date; an invalid date
    // means from the first entry (an undated entry was touched).
    QVector<QPair<int, QDate>> accounts;
    // The total from this date; invalid and totalAll false: no total to recompute.
    QDate totalFrom;
    bool refreshJournal = false;
    // The total from the first entry.
    bool totalAll = false;
    // Every entry written, when each one told the planner exactly what it was and is (see
    // RecalcPlanner::moved); empty when some change is known by its date only. The running
    // balances can then be shifted instead of summed again (BalanceShift). Plans compare by the
    // recomputation they ask for.
    QVector<EntryMove> moves;

    bool isEmpty() const { return accounts.isEmpty() && !totalFrom.isValid() && !totalAll; }
    bool operator==(const RecalcPlan &o) const
    {
        return accounts == o.accounts && totalFrom == o.totalFrom && refreshJournal == o.refreshJournal
            && totalAll == o.totalAll;
    }
};

class RecalcPlanner {
public:
    // totalNoLaterThan: the total is recomputed from this date at the latest (a deletion recomputes
    // the total from the earliest deleted date, today at the latest); invalid: no such bound.
    explicit RecalcPlanner(const QDate &totalNoLaterThan = QDate());

    // An entry of accountId (0: without account) that was or now is dated `date` (invalid: undated).
    void touch(int accountId, const QDate &date);
    // An entry written (EntryWriter): touches where it was and is, and keeps the move for the exact
    // rewrite. A plain touch() makes the plan a date-based one.
    void moved(const EntryMove &m);
    bool isEmpty() const { return !m_any; }
    RecalcPlan plan(bool refreshJournal = false) const;

private:
    void touchPlace(int accountId, const QDate &date);
    QDate m_bound;
    bool m_any = false;
    bool m_dateOnly = false; // some change came through touch() alone
    QVector<EntryMove> m_moves;
    bool m_totalAll = false;
    QDate m_totalFrom;
    struct Account {
        int id;
        bool all;
        QDate from;
    };
    QVector<Account> m_accounts;
};
