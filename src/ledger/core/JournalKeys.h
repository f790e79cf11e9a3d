#pragma once
// The keys (BalanceID) of the journal's entries in a chosen order, read in slices: each slice starts
// after the last key read, so reading on costs the same at the first screen and at the ten-millionth
// entry. Entries without a value of the order (an undated entry, an expense in the income column)
// come first when ascending and last when descending; ties go by entry. The cursor is a plain value:
// a copy can go on reading on another connection (a background reader) and be taken back.

#include "JournalQuery.h"

#include <QVariant>
#include <QVector>

class Database;

struct JournalKeyOrder {
    enum class By { Date, Income, Payout, Balance };
    SqlCondition cond;
    By by = By::Date;
    bool descending = false;
    bool accountBalance = false; // Balance: AccountBalance (one account), else TotalBalance
};

class JournalKeyCursor {
public:
    JournalKeyCursor() = default;
    explicit JournalKeyCursor(JournalKeyOrder order);

    // Appends up to `limit` keys (0: every remaining one) to `out`. Throws DbError.
    void read(const Database &db, QVector<qint64> &out, int limit);
    bool done() const { return m_phase == Phase::Done; }
    void finish() { m_phase = Phase::Done; }
    const JournalKeyOrder &order() const { return m_order; }

private:
    enum class Phase { LeadingNulls, Values, TrailingNulls, Done };
    int readPhase(const Database &db, QVector<qint64> &out, int limit);
    QString expression() const;
    QVariant bound(const Database &db, const QVariant &v) const;

    JournalKeyOrder m_order;
    Phase m_phase = Phase::Done;
    QVariant m_lastValue;
    qint64 m_lastId = 0;
};
