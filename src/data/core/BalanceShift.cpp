#include "BalanceShift.h"

#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <limits>

Q_LOGGING_CATEGORY(lcShift, "radoda.balance")

namespace {

// A place in the entry order: the stored BalanceDate (NULL: undated, before every dated entry) and
// the key; `at` is the date's wall-clock time in milliseconds, read once (a fold sorts hundreds of
// places, and reading the date for every comparison took half its time).
struct Place {
    Place() = default;
    Place(const QVariant &d, qint64 key) : date(d), id(key)
    {
        if (!d.isNull()) {
            const QDateTime t = Database::dateTime(d);
            at = t.date().toJulianDay() * 86400000LL + t.time().msecsSinceStartOfDay();
        }
    }
    QVariant date;
    qint64 id = 0;
    qint64 at = 0;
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
    if (!a.date.isNull() && a.at != b.at)
        return a.at < b.at;
    return a.id < b.id;
}

// What a write does to the later running balances: at the place, `delta` is added to every later
// balance of the total and of the account (0: none).
struct Step {
    Place place;
    int account = 0;
    Money delta;
    bool total = true; // the total moves too (a pending shift of an account alone: false)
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

// The stretches of rows the steps cut the entry order into, in order: `stretch(from, to, total,
// accounts)` for the rows after `from` up to `to` (nullptr: to the end), with what the steps up to
// `from` add together to the total and to each account.
template <typename Stretch>
void forEachStretch(QVector<Step> steps, Stretch stretch)
{
    steps.removeIf([](const Step &s) { return s.delta.isZero(); });
    std::stable_sort(steps.begin(), steps.end(), [](const Step &a, const Step &b) { return placeBefore(a.place, b.place); });
    Money total;
    QMap<int, Money> accounts;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step &s = steps.at(i);
        if (s.total)
            total += s.delta;
        if (s.account > 0)
            accounts[s.account] += s.delta;
        const Place *next = i + 1 < steps.size() ? &steps.at(i + 1).place : nullptr;
        if (next && !placeBefore(s.place, *next))
            continue; // the same place: no row between
        stretch(s.place, next, total, accounts);
    }
}

// Every step's delta reaches every later row once: each stretch gets what the steps before it add
// together, in one UPDATE.
void shiftSteps(const Database &db, const QVector<Step> &steps, const QString &except, const QVariantList &exceptIds)
{
    forEachStretch(steps, [&](const Place &from, const Place *to, Money total, const QMap<int, Money> &accounts) {
        shiftBetween(db, from, to, total, accounts, except, exceptIds);
    });
}

// What the pending shifts add to the running balance of the row `row` (a table name or alias of
// Balance) in the scope `scope` (an SQL expression: 0 for the total, the row's AccountID for its
// account): the shifts at places before the row.
// The dated shifts are summed over a range of the place index that ends at the row's date, so that
// rows before every pending shift (most of the journal) find nothing at once.
QString pendingBefore(const QString &row, const QString &scope)
{
    return QStringLiteral("(COALESCE((SELECT SUM(BP.Delta) FROM BalancePending BP WHERE BP.AccountID = %2 AND "
                          "BP.BalanceDate <= %1.BalanceDate AND (BP.BalanceDate < %1.BalanceDate OR BP.BalanceID < %1.BalanceID)), 0) + "
                          "COALESCE((SELECT SUM(BP.Delta) FROM BalancePending BP WHERE BP.AccountID = %2 AND BP.BalanceDate IS NULL "
                          "AND (%1.BalanceDate IS NOT NULL OR BP.BalanceID < %1.BalanceID)), 0))")
        .arg(row, scope);
}

// PostgreSQL: every stretch of a fold in one statement, the stretches' bounds and sums bound as
// arrays (each account's sum of a stretch in a JSON object built by the server); each stretch as an
// UPDATE of its own cost a round trip apiece (a third of a fold of 128 shifts). The stretches are
// read first (OFFSET 0 keeps them apart), then each one's rows by the date index. Dated places
// only: false when a place is undated (the stretches then go one by one).
bool foldAsOneStatement(const Database &db, const QVector<Step> &steps)
{
    if (!db.sql().setBasedRecalc())
        return false;
    for (const Step &s : steps)
        if (s.place.date.isNull())
            return false;
    const auto stamp = [](const QVariant &d) {
        return QLatin1Char('"') + Database::dateTime(d).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('"');
    };
    QStringList fromDate, fromId, toDate, toId, total, stretch, dStretch, dAccount, dAmount;
    forEachStretch(steps, [&](const Place &from, const Place *to, Money sum, const QMap<int, Money> &accounts) {
        const QString n = QString::number(stretch.size());
        stretch << n;
        fromDate << stamp(from.date);
        fromId << QString::number(from.id);
        // the last stretch runs to the end
        toDate << (to ? stamp(to->date) : QStringLiteral("infinity"));
        toId << (to ? QString::number(to->id) : QString::number(std::numeric_limits<qint64>::max()));
        total << sum.toDecimalString();
        for (auto a = accounts.cbegin(); a != accounts.cend(); ++a) {
            if (a.value().isZero())
                continue;
            dStretch << n;
            dAccount << QString::number(a.key());
            dAmount << a.value().toDecimalString();
        }
    });
    if (stretch.isEmpty())
        return true;
    const auto array = [](const QStringList &l) { return QVariant(QLatin1Char('{') + l.join(QLatin1Char(',')) + QLatin1Char('}')); };
    // Each stretch's rows by the date index, whatever the estimates (a range per stretch is guessed
    // at 1 % of the table: a few hundred stretches would have the server scan the table and compile
    // the statement first); the settings are the transaction's and are restored afterwards.
    static const QStringList off{QStringLiteral("jit"), QStringLiteral("enable_seqscan"), QStringLiteral("enable_hashjoin"),
                                 QStringLiteral("enable_mergejoin")};
    QStringList saved;
    db.forEachRow(QStringLiteral("SELECT current_setting(?), current_setting(?), current_setting(?), current_setting(?), "
                                 "set_config(?, 'off', true), set_config(?, 'off', true), set_config(?, 'off', true), "
                                 "set_config(?, 'off', true)"),
                  {off[0], off[1], off[2], off[3], off[0], off[1], off[2], off[3]}, [&](const QSqlQuery &q) {
                      for (int i = 0; i < 4; ++i)
                          saved << q.value(i).toString();
                  });
    db.execAffected(
        QStringLiteral("UPDATE Balance B SET TotalBalance = B.TotalBalance + S.t, "
                       "AccountBalance = B.AccountBalance + COALESCE((S.acc ->> CAST(B.AccountID AS text))::numeric, 0) "
                       "FROM (SELECT U.fd, U.fi, U.td, U.ti, U.t, A.acc "
                       "FROM unnest(?::int[], ?::timestamp[], ?::bigint[], ?::timestamp[], ?::bigint[], ?::numeric[]) AS U(n, fd, fi, td, ti, t) "
                       "LEFT JOIN (SELECT D.n, jsonb_object_agg(D.acct, D.a) AS acc "
                       "FROM unnest(?::int[], ?::int[], ?::numeric[]) AS D(n, acct, a) GROUP BY D.n) A ON A.n = U.n OFFSET 0) S "
                       "WHERE B.BalanceDate >= S.fd AND B.BalanceDate <= S.td "
                       "AND (B.BalanceDate, B.BalanceID) > (S.fd, S.fi) AND (B.BalanceDate, B.BalanceID) <= (S.td, S.ti) "
                       "AND (S.t <> 0 OR (S.acc -> CAST(B.AccountID AS text)) IS NOT NULL)"),
        {array(stretch), array(fromDate), array(fromId), array(toDate), array(toId), array(total), array(dStretch), array(dAccount),
         array(dAmount)});
    if (saved.size() == 4)
        db.forEachRow(QStringLiteral("SELECT set_config(?, ?, true), set_config(?, ?, true), set_config(?, ?, true), set_config(?, ?, true)"),
                      {off[0], saved[0], off[1], saved[1], off[2], saved[2], off[3], saved[3]}, [](const QSqlQuery &) {});
    return true;
}

// The running balance of the entry just before the place, within the account when given; 0 when
// there is none. Undated entries come first.
// Undated entries are ordered by BalanceDate too (all NULL): that order is the date index's own, so
// the last undated entry is found at the index's end; ordered by the key alone, PostgreSQL may walk
// the whole key index backwards looking for one (4 ms for 10^4 entries without any undated one).
QString balanceBefore(const Place &place, int account, QVariantList &params)
{
    const QString acc = account > 0 ? QStringLiteral("Q.AccountID = ? AND ") : QString();
    const QString value = BalanceShift::balanceSql(QStringLiteral("Q"), account > 0);
    QString sql;
    if (place.date.isNull()) {
        sql = QStringLiteral("COALESCE((SELECT %1 FROM Balance Q WHERE %2Q.BalanceDate IS NULL AND Q.BalanceID < ? "
                             "ORDER BY Q.BalanceDate DESC, Q.BalanceID DESC LIMIT 1), 0)")
                  .arg(value, acc);
        if (account > 0)
            params << account;
        params << place.id;
        return sql;
    }
    sql = QStringLiteral("COALESCE((SELECT %1 FROM Balance Q WHERE %2Q.BalanceDate <= ? AND (Q.BalanceDate < ? OR Q.BalanceID < ?) "
                         "ORDER BY Q.BalanceDate DESC, Q.BalanceID DESC LIMIT 1), "
                         "(SELECT %1 FROM Balance Q WHERE %2Q.BalanceDate IS NULL ORDER BY Q.BalanceDate DESC, Q.BalanceID DESC LIMIT 1), 0)")
              .arg(value, acc);
    if (account > 0)
        params << account;
    params << place.date << place.date << place.id;
    if (account > 0)
        params << account;
    return sql;
}

// The written entry's own balances: the entry before it plus its amount, less what the pending
// shifts before it add. Entries are set in entry order, so an entry before it that was written too
// is already right.
void setOwn(const Database &db, const EntryMove &m)
{
    const Place place{m.newDate, m.balanceId};
    QVariantList p;
    QString set = QStringLiteral("TotalBalance = %1 + ? - %2")
                      .arg(balanceBefore(place, 0, p), pendingBefore(QStringLiteral("Balance"), QStringLiteral("0")));
    p << db.toDb(m.newSigned);
    if (m.newAccount > 0) {
        set += QStringLiteral(", AccountBalance = %1 + ? - %2")
                   .arg(balanceBefore(place, m.newAccount, p),
                        pendingBefore(QStringLiteral("Balance"), QStringLiteral("Balance.AccountID")));
        p << db.toDb(m.newSigned);
    }
    p << m.balanceId;
    db.execAffected(QStringLiteral("UPDATE Balance SET %1 WHERE BalanceID = ?").arg(set), p);
}

// Records the steps as pending shifts: each of the total and, for an entry of an account, of the
// account.
void recordSteps(const Database &db, const QVector<Step> &steps)
{
    QStringList rows;
    QVariantList p;
    for (const Step &s : steps) {
        if (s.delta.isZero())
            continue;
        const QVariant date = s.place.date.isNull() ? db.toDb(QDate()) : s.place.date;
        rows << QStringLiteral("(?, ?, ?, ?)");
        p << 0 << date << s.place.id << db.toDb(s.delta);
        if (s.account > 0) {
            rows << QStringLiteral("(?, ?, ?, ?)");
            p << s.account << date << s.place.id << db.toDb(s.delta);
        }
    }
    if (!rows.isEmpty())
        db.execAffected(QStringLiteral("INSERT INTO BalancePending (AccountID, BalanceDate, BalanceID, Delta) VALUES %1")
                            .arg(rows.join(QStringLiteral(", "))),
                        p);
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
// undated entry (undated entries come first, so they count only when none is dated); and how many
// shifts are pending.
QVector<Guard> readGuards(const Database &db, const QList<int> &accounts, qint64 *pending)
{
    QStringList rows;
    QVariantList p;
    for (int account : QList<int>{0} + accounts) {
        const QString column = BalanceShift::balanceSql(QStringLiteral("L"), account > 0);
        const QString acc = account > 0 ? QStringLiteral("L.AccountID = ? AND ") : QString();
        const QString dated = QStringLiteral("FROM Balance L WHERE %1L.BalanceDate IS NOT NULL").arg(acc);
        const QString undated = QStringLiteral("FROM Balance L WHERE %1L.BalanceDate IS NULL").arg(acc);
        rows << QStringLiteral("SELECT %1, (SELECT SUM(Total) FROM BalanceMonthSum%2), "
                               "(SELECT %3 %4 ORDER BY L.BalanceDate DESC, L.BalanceID DESC LIMIT 1), "
                               "CASE WHEN EXISTS (SELECT 1 %4) THEN 1 ELSE 0 END, "
                               "(SELECT %3 %5 ORDER BY L.BalanceDate DESC, L.BalanceID DESC LIMIT 1), "
                               "CASE WHEN EXISTS (SELECT 1 %5) THEN 1 ELSE 0 END, (SELECT COUNT(*) FROM BalancePending)")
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
        *pending = q.value(6).toLongLong();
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
    recordSteps(db, steps);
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
    qint64 pending = 0;
    for (const Guard &g : readGuards(db, ids, &pending)) {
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
    else if (pending > FoldAt)
        fold(db);
    tx.commit();
    return agree;
}

void BalanceShift::fold(const Database &db)
{
    if (!db.tableExists(QStringLiteral("BalancePending")))
        return; // a set the upgrade has not reached
    Database::Transaction tx(db);
    QVector<Step> steps;
    db.forEachRow(QStringLiteral("SELECT AccountID, BalanceDate, BalanceID, Delta FROM BalancePending"), {}, [&](const QSqlQuery &q) {
        const int account = q.value(0).toInt();
        steps << Step{Place{q.value(1).isNull() ? QVariant() : q.value(1), q.value(2).toLongLong()}, account,
                      db.money(q.value(3)), account == 0};
    });
    if (!steps.isEmpty()) {
        if (!foldAsOneStatement(db, steps))
            shiftSteps(db, steps, QString(), {});
        db.exec(QStringLiteral("DELETE FROM BalancePending"));
    }
    tx.commit();
}

QString BalanceShift::balanceSql(const QString &row, bool account)
{
    return QStringLiteral("(%1.%2 + CASE WHEN EXISTS (SELECT 1 FROM BalancePending) THEN %3 ELSE 0 END)")
        .arg(row, account ? QStringLiteral("AccountBalance") : QStringLiteral("TotalBalance"),
             pendingBefore(row, account ? row + QStringLiteral(".AccountID") : QStringLiteral("0")));
}
