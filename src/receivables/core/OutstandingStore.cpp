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
    // NULL and empty names are one group, as the list shows them alike.
    const QString name = QStringLiteral("COALESCE(%1, '')").arg(b.counterparty);
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT %1, SUM(COALESCE(%2, 0)), SUM(COALESCE(%2, 0) - COALESCE(Balance, 0)), "
                                           "SUM(COALESCE(Balance, 0)) FROM %3%4 GROUP BY %1")
                                .arg(name, b.should, b.table, where),
                            params);
    QVector<OutstandingRow> out;
    while (q.next())
        out.append({q.value(0).toString(), m_db.money(q.value(1)), m_db.money(q.value(2)), m_db.money(q.value(3))});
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
    // The bucket of each row from its date (NULL: the oldest), summed per name and bucket in SQL.
    QVariantList params;
    static constexpr int Edges[] = {30, 90, 180, 365};
    QString bucket = QStringLiteral("CASE");
    for (int i = 0; i < 4; ++i) {
        bucket += QStringLiteral(" WHEN HappenDate >= ? THEN %1").arg(i);
        params << m_db.toDb(today.addDays(-Edges[i]));
    }
    bucket += QStringLiteral(" ELSE 4 END");
    const QString where = nameCondition(nameFilter, params);
    const QString should = QStringLiteral("COALESCE(%1, 0)").arg(b.should);
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT COALESCE(%1, ''), %2, SUM(CASE WHEN %3 > 0 THEN %3 ELSE 0 END), "
                                           "SUM(CASE WHEN %3 < 0 THEN 0 - %3 ELSE 0 END), SUM(%3 - COALESCE(Balance, 0)), "
                                           "SUM(COALESCE(Balance, 0)) FROM %4%5 GROUP BY 1, 2")
                                .arg(b.counterparty, bucket, should, b.table, where),
                            params);
    struct Group {
        std::array<Money, AgingRow::BucketCount> owed{};
        Money settled, balance;
    };
    QHash<QString, Group> groups;
    while (q.next()) {
        Group &g = groups[q.value(0).toString()];
        const int bk = qBound(0, q.value(1).toInt(), AgingRow::BucketCount - 1);
        g.owed[bk] += m_db.money(q.value(2));
        g.settled += m_db.money(q.value(3)) + m_db.money(q.value(4));
        g.balance += m_db.money(q.value(5));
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
