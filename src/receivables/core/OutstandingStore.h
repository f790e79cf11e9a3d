#pragma once
// Outstanding amounts per counterparty name: what was owed, what was settled (owed − outstanding,
// so it holds the money settled at entry time and every registered settlement) and what is still
// outstanding; and the same outstanding amounts split by the age of the debt. Read only.

#include "DebtBook.h"
#include "Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

class Database;

struct OutstandingRow {
    QString name;        // the counterparty name as stored; NULL and empty are one empty name
    Money should, settled, balance;
};

struct AgingRow {
    static constexpr int BucketCount = 5;
    QString name;
    Money balance;                           // the outstanding amount, = sum of the buckets
    std::array<Money, BucketCount> buckets;  // 0–30, 31–90, 91–180, 181–365, over 365 days
};

class OutstandingStore {
public:
    OutstandingStore(const Database &db, const DebtBook &book) : m_db(db), m_book(book) {}

    static const QStringList &bucketCaptions();
    // The bucket of a debt `days` old (a debt dated in the future counts as new).
    static int bucketOf(int days);

    // One row per name containing nameFilter (matched literally; blank: every name), by name.
    QVector<OutstandingRow> byCounterparty(const QString &nameFilter) const;

    // One debt of a counterparty for the aging: its date (invalid: undated, counts as oldest) and amount owed.
    struct Debt {
        QDate date;
        Money should;
    };
    // Splits what a counterparty still owes over the age buckets: the settled amount pays the oldest
    // debts first; a negative amount owed counts as settled; what was settled beyond all debts
    // (an overpayment) lowers the newest bucket.
    static std::array<Money, AgingRow::BucketCount> allocate(const QVector<Debt> &debts, Money settled, const QDate &today);
    // The same over the amounts owed per bucket (positive amounts only) and the settled amount
    // including every negative amount owed. Paying bucket by bucket from the oldest is the same as
    // paying debt by debt: every debt of an older bucket is older than those of a newer one.
    static std::array<Money, AgingRow::BucketCount> allocateBuckets(const std::array<Money, AgingRow::BucketCount> &owed,
                                                                    Money settled);
    // The aging of every name containing nameFilter, by name.
    QVector<AgingRow> aging(const QString &nameFilter, const QDate &today) const;

private:
    QString nameCondition(const QString &nameFilter, QVariantList &params) const;
    const Database &m_db;
    const DebtBook &m_book;
};
