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

std::array<Money, AgingRow::BucketCount> OutstandingStore::allocate(QVector<Debt> debts, Money settled, const QDate &today)
{
    std::array<Money, AgingRow::BucketCount> buckets{};
    std::stable_sort(debts.begin(), debts.end(), [](const Debt &a, const Debt &b) {
        if (a.date.isValid() != b.date.isValid())
            return !a.date.isValid();
        return a.date < b.date;
    });
    Money pool = settled;
    for (const Debt &d : std::as_const(debts)) {
        if (d.should.isNegative())
            pool += -d.should;
    }
    for (const Debt &d : std::as_const(debts)) {
        if (d.should <= Money())
            continue;
        Money open = d.should;
        if (pool > Money()) {
            const Money take = pool < open ? pool : open;
            open -= take;
            pool -= take;
        }
        if (open.isZero())
            continue;
        const int bucket = d.date.isValid() ? bucketOf(int(d.date.daysTo(today))) : AgingRow::BucketCount - 1;
        buckets[bucket] += open;
    }
    // Settled beyond every debt (or a negative settled amount): the newest bucket carries it, so
    // that the buckets always add up to the outstanding amount.
    buckets[0] -= pool;
    return buckets;
}

QVector<AgingRow> OutstandingStore::aging(const QString &nameFilter, const QDate &today) const
{
    const DebtBook &b = m_book;
    QVariantList params;
    const QString where = nameCondition(nameFilter, params);
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT COALESCE(%1, ''), HappenDate, %2, Balance FROM %3%4")
                                .arg(b.counterparty, b.should, b.table, where),
                            params);
    struct Group {
        QVector<Debt> debts;
        Money settled, balance;
    };
    QHash<QString, Group> groups;
    while (q.next()) {
        Group &g = groups[q.value(0).toString()];
        const Money should = m_db.money(q.value(2));
        const Money balance = m_db.money(q.value(3));
        g.debts.append({Database::date(q.value(1)), should});
        g.settled += should - balance;
        g.balance += balance;
    }
    QVector<AgingRow> out;
    out.reserve(groups.size());
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        AgingRow r;
        r.name = it.key();
        r.balance = it->balance;
        r.buckets = allocate(it->debts, it->settled, today);
        out.append(r);
    }
    std::sort(out.begin(), out.end(), [](const AgingRow &a, const AgingRow &b) { return a.name < b.name; });
    return out;
}
