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

// Adds delta to the total balance, and to the account's balance when account > 0, of every row
// after the place except the written entries (their own balances are set afterwards).
void shiftAfter(const Database &db, const Place &place, int account, Money delta, const QString &except,
                const QVariantList &exceptIds)
{
    if (delta.isZero())
        return;
    QVariantList p{db.toDb(delta)};
    QString set = QStringLiteral("TotalBalance = TotalBalance + ?");
    if (account > 0) {
        set += QStringLiteral(", AccountBalance = CASE WHEN AccountID = ? THEN AccountBalance + ? ELSE AccountBalance END");
        p << account << db.toDb(delta);
    }
    const QString where = afterPlace(place, p);
    p += exceptIds;
    db.execAffected(QStringLiteral("UPDATE Balance SET %1 WHERE %2%3").arg(set, where, except), p);
}

// The stored balance (column) of the entry just before the place, within the account when given;
// 0 when there is none. Undated entries come first.
QString balanceBefore(const QString &column, const Place &place, int account, QVariantList &params)
{
    const QString acc = account > 0 ? QStringLiteral("AccountID = ? AND ") : QString();
    QString sql;
    if (place.date.isNull()) {
        sql = QStringLiteral("COALESCE((SELECT %1 FROM Balance WHERE %2BalanceDate IS NULL AND BalanceID < ? "
                             "ORDER BY BalanceID DESC LIMIT 1), 0)")
                  .arg(column, acc);
        if (account > 0)
            params << account;
        params << place.id;
        return sql;
    }
    sql = QStringLiteral("COALESCE((SELECT %1 FROM Balance WHERE %2BalanceDate <= ? AND (BalanceDate < ? OR BalanceID < ?) "
                         "ORDER BY BalanceDate DESC, BalanceID DESC LIMIT 1), "
                         "(SELECT %1 FROM Balance WHERE %2BalanceDate IS NULL ORDER BY BalanceID DESC LIMIT 1), 0)")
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

// The stored balance of the last entry of the scope (account 0: the total), or nothing without an
// entry or with a NULL balance there.
std::optional<Money> lastBalance(const Database &db, int account)
{
    const QString column = account > 0 ? QStringLiteral("AccountBalance") : QStringLiteral("TotalBalance");
    const QString acc = account > 0 ? QStringLiteral("AccountID = ? AND ") : QString();
    const QVariantList p = account > 0 ? QVariantList{account} : QVariantList();
    for (const QString &sql : {QStringLiteral("SELECT %1 FROM Balance WHERE %2BalanceDate IS NOT NULL "
                                              "ORDER BY BalanceDate DESC, BalanceID DESC LIMIT 1"),
                               QStringLiteral("SELECT %1 FROM Balance WHERE %2BalanceDate IS NULL ORDER BY BalanceID DESC LIMIT 1")}) {
        bool found = false;
        std::optional<Money> v;
        db.forEachRow(sql.arg(column, acc), p, [&](const QSqlQuery &q) {
            found = true;
            v = db.moneyOrNull(q.value(0));
        });
        if (found)
            return v;
    }
    return Money();
}

Money monthSum(const Database &db, int account)
{
    if (account > 0)
        return db.money(db.scalar(QStringLiteral("SELECT SUM(Total) FROM BalanceMonthSum WHERE AccountID = ?"), {account}));
    return db.money(db.scalar(QStringLiteral("SELECT SUM(Total) FROM BalanceMonthSum")));
}

bool placeLess(const EntryMove &a, const EntryMove &b)
{
    if (a.newDate.isNull() != b.newDate.isNull())
        return a.newDate.isNull();
    if (!a.newDate.isNull()) {
        const QDateTime da = Database::dateTime(a.newDate), dbt = Database::dateTime(b.newDate);
        if (da != dbt)
            return da < dbt;
    }
    return a.balanceId < b.balanceId;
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
    for (const EntryMove &m : moves) {
        if (m.before) {
            shiftAfter(db, Place{m.oldDate, m.balanceId}, m.oldAccount, -m.oldSigned, except, written);
            if (m.oldAccount > 0)
                accounts.insert(m.oldAccount);
        }
        if (m.after) {
            shiftAfter(db, Place{m.newDate, m.balanceId}, m.newAccount, m.newSigned, except, written);
            if (m.newAccount > 0)
                accounts.insert(m.newAccount);
        }
    }
    QVector<EntryMove> placed;
    for (const EntryMove &m : moves)
        if (m.after)
            placed << m;
    std::sort(placed.begin(), placed.end(), placeLess);
    for (const EntryMove &m : placed)
        setOwn(db, m);

    // The guard: the last running balances against the monthly sums.
    bool agree = lastBalance(db, 0) == std::optional<Money>(monthSum(db, 0));
    QList<int> ids(accounts.cbegin(), accounts.cend());
    std::sort(ids.begin(), ids.end());
    for (int account : std::as_const(ids)) {
        const Money sum = monthSum(db, account);
        if (lastBalance(db, account) != std::optional<Money>(sum)) {
            agree = false;
            qCWarning(lcShift) << "running balance of account" << account << "disagrees with its monthly sums; recomputing";
            continue;
        }
        db.execAffected(QStringLiteral("UPDATE Account SET Balance = ? WHERE AccountID = ?"), {db.toDb(sum), account});
    }
    if (!agree)
        qCWarning(lcShift) << "running balances disagree with the monthly sums after a write; recomputing from the dates";
    tx.commit();
    return agree;
}
