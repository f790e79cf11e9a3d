#include "BalanceShift.h"

#include <QLoggingCategory>
#include <QSet>

#include <algorithm>

Q_LOGGING_CATEGORY(lcShift, "radoda.balance")

namespace {

// A place in the entry order: the stored BalanceDate (NULL: undated, before every dated entry) and
// the key.
struct Place {
    QVariant date;
    qint64 id = 0;
};

// Condition for the rows after the place, with its values.
QString afterPlace(const Place &p, QVariantList &params)
{
    if (p.date.isNull()) {
        params << p.id;
        return QStringLiteral("(BalanceDate IS NOT NULL OR BalanceID > ?)");
    }
    params << p.date << p.date << p.id;
    return QStringLiteral("BalanceDate >= ? AND (BalanceDate > ? OR BalanceID > ?)");
}

// Condition for the rows up to the place, the row at it included.
QString upToPlace(const Place &p, QVariantList &params)
{
    if (p.date.isNull()) {
        params << p.id;
        return QStringLiteral("BalanceDate IS NULL AND BalanceID <= ?");
    }
    params << p.date << p.date << p.id;
    return QStringLiteral("(BalanceDate IS NULL OR BalanceDate < ? OR (BalanceDate = ? AND BalanceID <= ?))");
}

bool placeBefore(const Place &a, const Place &b)
{
    if (a.date.isNull() != b.date.isNull())
        return a.date.isNull();
    if (!a.date.isNull()) {
        const QDateTime da = Database::dateTime(a.date), dbt = Database::dateTime(b.date);
        if (da != dbt)
            return da < dbt;
    }
    return a.id < b.id;
}

// What a write does to the later running balances: at the place, `delta` is added to every later
// balance of the total and of the account (0: none).
struct Step {
    Place place;
    int account = 0;
    Money delta;
};

// Adds to the running balances of the rows between two places (after `from`, up to `to` when
// given) what the steps up to `from` add together: `total` to every total balance, and each
// account's sum to that account's balances; the written entries are left out (their own balances
// are set afterwards). Rows of other accounts are not touched when the total does not move.
void shiftBetween(const Database &db, const Place &from, const Place *to, Money total, const QMap<int, Money> &accounts,
                  const QString &except, const QVariantList &exceptIds)
{
    QVariantList p;
    QStringList set;
    if (!total.isZero()) {
        set << QStringLiteral("TotalBalance = TotalBalance + ?");
        p << db.toDb(total);
    }
    QString cases;
    QVariantList moved;
    for (auto a = accounts.cbegin(); a != accounts.cend(); ++a) {
        if (a.value().isZero())
            continue;
        cases += QStringLiteral(" WHEN ? THEN AccountBalance + ?");
        p << a.key() << db.toDb(a.value());
        moved << a.key();
    }
    if (!cases.isEmpty())
        set << QStringLiteral("AccountBalance = CASE AccountID%1 ELSE AccountBalance END").arg(cases);
    if (set.isEmpty())
        return;
    QString where = afterPlace(from, p);
    if (to)
        where += QStringLiteral(" AND ") + upToPlace(*to, p);
    if (total.isZero()) {
        where += QStringLiteral(" AND AccountID IN (%1)").arg(Database::placeholders(moved.size()));
        p += moved;
    }
    p += exceptIds;
    db.execAffected(QStringLiteral("UPDATE Balance SET %1 WHERE %2%3").arg(set.join(QStringLiteral(", ")), where, except), p);
}

// Every step's delta reaches every later row once: the rows are cut at the steps' places, and each
// stretch gets what the steps before it add together, in one UPDATE.
void shiftSteps(const Database &db, QVector<Step> steps, const QString &except, const QVariantList &exceptIds)
{
    steps.removeIf([](const Step &s) { return s.delta.isZero(); });
    std::stable_sort(steps.begin(), steps.end(), [](const Step &a, const Step &b) { return placeBefore(a.place, b.place); });
    Money total;
    QMap<int, Money> accounts;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step &s = steps.at(i);
        total += s.delta;
        if (s.account > 0)
            accounts[s.account] += s.delta;
        const Place *next = i + 1 < steps.size() ? &steps.at(i + 1).place : nullptr;
        if (next && !placeBefore(s.place, *next))
            continue; // the same place: no row between
        shiftBetween(db, s.place, next, total, accounts, except, exceptIds);
    }
}

// The stored balance (column) of the entry just before the place, within the account when given;
// 0 when there is none. Undated entries come first.
// Undated entries are ordered by BalanceDate too (all NULL): that order is the date index's own, so
// the last undated entry is found at the index's end; ordered by the key alone, PostgreSQL may walk
// the whole key index backwards looking for one (4 ms for 10^4 entries without any undated one).
QString balanceBefore(const QString &column, const Place &place, int account, QVariantList &params)
{
    const QString acc = account > 0 ? QStringLiteral("AccountID = ? AND ") : QString();
    QString sql;
    if (place.date.isNull()) {
        sql = QStringLiteral("COALESCE((SELECT %1 FROM Balance WHERE %2BalanceDate IS NULL AND BalanceID < ? "
                             "ORDER BY BalanceDate DESC, BalanceID DESC LIMIT 1), 0)")
                  .arg(column, acc);
        if (account > 0)
            params << account;
        params << place.id;
        return sql;
    }
    sql = QStringLiteral("COALESCE((SELECT %1 FROM Balance WHERE %2BalanceDate <= ? AND (BalanceDate < ? OR BalanceID < ?) "
                         "ORDER BY BalanceDate DESC, BalanceID DESC LIMIT 1), "
                         "(SELECT %1 FROM Balance WHERE %2BalanceDate IS NULL ORDER BY BalanceDate DESC, BalanceID DESC LIMIT 1), 0)")
              .arg(column, acc);
    if (account > 0)
        params << account;
    params << place.date << place.date << place.id;
    if (account > 0)
        params << account;
    return sql;
}

// The written entry's own balances: the entry before it plus its amount. Entries are set in entry
// order, so an entry before it that was written too is already right.
void setOwn(const Database &db, const EntryMove &m)
{
    const Place place{m.newDate, m.balanceId};
    QVariantList p;
    QString set = QStringLiteral("TotalBalance = %1 + ?").arg(balanceBefore(QStringLiteral("TotalBalance"), place, 0, p));
    p << db.toDb(m.newSigned);
    if (m.newAccount > 0) {
        set += QStringLiteral(", AccountBalance = %1 + ?").arg(balanceBefore(QStringLiteral("AccountBalance"), place, m.newAccount, p));
        p << db.toDb(m.newSigned);
    }
    p << m.balanceId;
    db.execAffected(QStringLiteral("UPDATE Balance SET %1 WHERE BalanceID = ?").arg(set), p);
}

// The guard's figures for the total (account 0) or an account: the stored balance of the last
// entry (nothing without an entry or with a NULL balance there) and the sum of the monthly sums.
struct Guard {
    int account = 0;
    std::optional<Money> last;
    Money sum;
};

// The guard's figures of the total and of the accounts, in one statement: a row per scope with the
// monthly sum, the last dated entry's balance and whether there is one, and the same of the last
// undated entry (undated entries come first, so they count only when none is dated).
QVector<Guard> readGuards(const Database &db, const QList<int> &accounts)
{
    QStringList rows;
    QVariantList p;
    for (int account : QList<int>{0} + accounts) {
        const QString column = account > 0 ? QStringLiteral("AccountBalance") : QStringLiteral("TotalBalance");
        const QString acc = account > 0 ? QStringLiteral("AccountID = ? AND ") : QString();
        const QString dated = QStringLiteral("FROM Balance WHERE %1BalanceDate IS NOT NULL").arg(acc);
        const QString undated = QStringLiteral("FROM Balance WHERE %1BalanceDate IS NULL").arg(acc);
        rows << QStringLiteral("SELECT %1, (SELECT SUM(Total) FROM BalanceMonthSum%2), "
                               "(SELECT %3 %4 ORDER BY BalanceDate DESC, BalanceID DESC LIMIT 1), "
                               "CASE WHEN EXISTS (SELECT 1 %4) THEN 1 ELSE 0 END, "
                               "(SELECT %3 %5 ORDER BY BalanceDate DESC, BalanceID DESC LIMIT 1), "
                               "CASE WHEN EXISTS (SELECT 1 %5) THEN 1 ELSE 0 END")
                    .arg(QString::number(rows.size()), account > 0 ? QStringLiteral(" WHERE AccountID = ?") : QString(),
                         column, dated, undated);
        if (account > 0)
            p << account << account << account << account << account;
    }
    QVector<Guard> out(accounts.size() + 1);
    db.forEachRow(rows.join(QStringLiteral(" UNION ALL ")), p, [&](const QSqlQuery &q) {
        Guard &g = out[q.value(0).toInt()];
        g.sum = db.money(q.value(1));
        if (q.value(3).toInt() == 1)
            g.last = db.moneyOrNull(q.value(2));
        else if (q.value(5).toInt() == 1)
            g.last = db.moneyOrNull(q.value(4));
        else
            g.last = Money();
    });
    for (int i = 0; i < accounts.size(); ++i)
        out[i + 1].account = accounts.at(i);
    return out;
}

} // namespace

bool BalanceShift::apply(const Database &db, const QVector<EntryMove> &moves)
{
    if (moves.isEmpty() || moves.size() > MaxMoves)
        return false;
    if (db.columnLength(QStringLiteral("BalanceMonthSum"), QStringLiteral("Month")) <= 0)
        return false;
    Database::Transaction tx(db);
    // The entries still there keep their own balances out of the shifts.
    QVariantList written;
    for (const EntryMove &m : moves)
        if (m.after)
            written << m.balanceId;
    const QString except = written.isEmpty()
        ? QString()
        : QStringLiteral(" AND BalanceID NOT IN (%1)").arg(Database::placeholders(written.size()));
    QSet<int> accounts;
    QVector<Step> steps;
    for (const EntryMove &m : moves) {
        if (m.before) {
            steps << Step{Place{m.oldDate, m.balanceId}, m.oldAccount, -m.oldSigned};
            if (m.oldAccount > 0)
                accounts.insert(m.oldAccount);
        }
        if (m.after) {
            steps << Step{Place{m.newDate, m.balanceId}, m.newAccount, m.newSigned};
            if (m.newAccount > 0)
                accounts.insert(m.newAccount);
        }
    }
    shiftSteps(db, steps, except, written);
    QVector<EntryMove> placed;
    for (const EntryMove &m : moves)
        if (m.after)
            placed << m;
    std::sort(placed.begin(), placed.end(), [](const EntryMove &a, const EntryMove &b) {
        return placeBefore(Place{a.newDate, a.balanceId}, Place{b.newDate, b.balanceId});
    });
    for (const EntryMove &m : placed)
        setOwn(db, m);

    // The guard: the last running balances against the monthly sums.
    QList<int> ids(accounts.cbegin(), accounts.cend());
    std::sort(ids.begin(), ids.end());
    bool agree = true;
    QVariantList right;
    for (const Guard &g : readGuards(db, ids)) {
        if (g.last == std::optional<Money>(g.sum)) {
            if (g.account > 0)
                right << g.account;
            continue;
        }
        agree = false;
        if (g.account > 0)
            qCWarning(lcShift) << "running balance of account" << g.account << "disagrees with its monthly sums; recomputing";
    }
    if (!right.isEmpty())
        db.execAffected(QStringLiteral("UPDATE Account SET Balance = (SELECT COALESCE(SUM(Total), 0) FROM BalanceMonthSum m "
                                       "WHERE m.AccountID = Account.AccountID) WHERE AccountID IN (%1)")
                            .arg(Database::placeholders(right.size())),
                        right);
    if (!agree)
        qCWarning(lcShift) << "running balances disagree with the monthly sums after a write; recomputing from the dates";
    tx.commit();
    return agree;
}
