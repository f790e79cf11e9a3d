#include "OutstandingStore.h"

#include "Database.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

const QStringList &OutstandingStore::bucketCaptions()
{
    static const QStringList c = {QStringLiteral("0-30天"), QStringLiteral("31-90天"), QStringLiteral("91-180天"),
                                  QStringLiteral("181-365天"), QStringLiteral("365天以上")};
    return c;
}

int OutstandingStore::bucketOf(int days)
{
    if (days <= 30)
        return 0;
    if (days <= 90)
        return 1;
    if (days <= 180)
        return 2;
    if (days <= 365)
        return 3;
    return 4;
}

QString OutstandingStore::nameCondition(const QString &nameFilter, QVariantList &params) const
{
    const QString text = nameFilter.trimmed();
    if (text.isEmpty())
        return QString();
    params << Database::containsPattern(text);
    return QStringLiteral(" WHERE ") + m_db.likeClause(m_book.counterparty);
}

QVector<OutstandingRow> OutstandingStore::byCounterparty(const QString &nameFilter) const
{
    const DebtBook &b = m_book;
    QVariantList params;
    const QString where = nameCondition(nameFilter, params);
    // Grouped by the name itself, in the order of the counterparty index (no sorting); NULL and
    // empty names are one row, as the list shows them alike.
    // SUM leaves NULL amounts out: they count as 0.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT %1, SUM(%2), SUM(Balance) FROM %3%4 GROUP BY %1").arg(b.counterparty, b.should, b.table, where),
                            params);
    QVector<OutstandingRow> out;
    int empty = -1; // the row of the NULL or empty name
    while (q.next()) {
        const Money should = m_db.money(q.value(1)), balance = m_db.money(q.value(2));
        const OutstandingRow r{q.value(0).toString(), should, should - balance, balance};
        if (r.name.isEmpty() && empty >= 0) {
            out[empty].should += r.should;
            out[empty].settled += r.settled;
            out[empty].balance += r.balance;
            continue;
        }
        if (r.name.isEmpty())
            empty = int(out.size());
        out.append(r);
    }
    std::sort(out.begin(), out.end(), [](const OutstandingRow &a, const OutstandingRow &b) { return a.name < b.name; });
    return out;
}

std::array<Money, AgingRow::BucketCount> OutstandingStore::allocateBuckets(const std::array<Money, AgingRow::BucketCount> &owed,
                                                                           Money settled)
{
    std::array<Money, AgingRow::BucketCount> buckets = owed;
    Money pool = settled;
    for (int b = AgingRow::BucketCount - 1; b >= 0 && pool > Money(); --b) {
        const Money take = pool < buckets[b] ? pool : buckets[b];
        buckets[b] -= take;
        pool -= take;
    }
    // Settled beyond every debt (or a negative settled amount): the newest bucket carries it, so
    // that the buckets always add up to the outstanding amount.
    buckets[0] -= pool;
    return buckets;
}

std::array<Money, AgingRow::BucketCount> OutstandingStore::allocate(const QVector<Debt> &debts, Money settled, const QDate &today)
{
    std::array<Money, AgingRow::BucketCount> owed{};
    Money pool = settled;
    for (const Debt &d : debts) {
        if (d.should.isNegative()) {
            pool += -d.should; // a credit counts as settled
            continue;
        }
        // An undated debt counts as the oldest.
        owed[d.date.isValid() ? bucketOf(int(d.date.daysTo(today))) : AgingRow::BucketCount - 1] += d.should;
    }
    return allocateBuckets(owed, pool);
}

QVector<AgingRow> OutstandingStore::aging(const QString &nameFilter, const QDate &today) const
{
    const DebtBook &b = m_book;
    // Per name in the order of the counterparty index: the debts dated on or after each bucket's
    // oldest day (C0 ... C3), all debts (P), credits, settled amounts and balances. A bucket is the
    // difference of two such sums; an undated debt counts as the oldest.
    QVariantList params;
    static constexpr int Edges[] = {30, 90, 180, 365};
    // SUM leaves NULL amounts out (they count as 0), a NULL amount or date compares as false.
    const QString &should = b.should;
    QString sums;
    for (int i = 0; i < 4; ++i) {
        sums += QStringLiteral("SUM(CASE WHEN %1 > 0 AND HappenDate >= ? THEN %1 ELSE 0 END), ").arg(should);
        params << m_db.toDb(today.addDays(-Edges[i]));
    }
    const QString where = nameCondition(nameFilter, params);
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT %1, %2SUM(CASE WHEN %3 > 0 THEN %3 ELSE 0 END), "
                                           "SUM(CASE WHEN %3 < 0 THEN %3 ELSE 0 END), SUM(%3), SUM(Balance) FROM %4%5 GROUP BY %1")
                                .arg(b.counterparty, sums, should, b.table, where),
                            params);
    struct Group {
        std::array<Money, AgingRow::BucketCount> owed{};
        Money settled, balance;
    };
    // NULL and empty names are one group.
    QHash<QString, Group> groups;
    while (q.next()) {
        Group &g = groups[q.value(0).toString()];
        Money before; // the debts of the newer buckets
        for (int bk = 0; bk < AgingRow::BucketCount; ++bk) {
            const Money upTo = m_db.money(q.value(1 + bk));
            g.owed[bk] += upTo - before;
            before = upTo;
        }
        // Credits count as settled, as does what was received (owed less the balance).
        const Money balance = m_db.money(q.value(8));
        g.settled += -m_db.money(q.value(6)) + m_db.money(q.value(7)) - balance;
        g.balance += balance;
    }
    QVector<AgingRow> out;
    out.reserve(groups.size());
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        AgingRow r;
        r.name = it.key();
        r.balance = it->balance;
        r.buckets = allocateBuckets(it->owed, it->settled);
        out.append(r);
    }
    std::sort(out.begin(), out.end(), [](const AgingRow &a, const AgingRow &b) { return a.name < b.name; });
    return out;
}
