#include "BalanceRecalc.h"
#include "BalanceShift.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <optional>
#include <vector>

namespace {

// The sums of a scope: over every entry, and over the entries dated on or after the start date.
struct Sums {
    Money all;
    Money tail;
};

// The entries one running balance runs over: the whole journal, or one account's entries.
struct Scope {
    bool total = true;
    int accountId = 0;

    QString column() const { return total ? QStringLiteral("TotalBalance") : QStringLiteral("AccountBalance"); }
    // Condition text to put in front of the date condition, with its parameters.
    QString cond() const { return total ? QString() : QStringLiteral("AccountID = ? AND "); }
    QVariantList params() const { return total ? QVariantList() : QVariantList{accountId}; }
};

// PostgreSQL: planner and memory settings for the statements of one recomputation, put back
// afterwards (they are local to the transaction, which may be the caller's).
class PgSettings {
public:
    explicit PgSettings(const Database &db)
        : m_db(db), m_active(db.sql().hasLocalSettings())
    {
        // The window sorts and the join of a journal of 10^6 entries fit in about 100 MB.
        set(QStringLiteral("work_mem"), QStringLiteral("256MB"));
        // No compiling of the statements: a server compiling a recomputation from a date spends more
        // on it than the statement takes (0.86 s against 0.50 s for a month of 10^7 entries).
        set(QStringLiteral("jit"), QStringLiteral("off"));
    }
    // Few rows to write (an account, or a range from a date): fetch each row by its key rather than
    // hashing the whole table.
    void preferKeyLookups()
    {
        set(QStringLiteral("enable_hashjoin"), QStringLiteral("off"));
        set(QStringLiteral("enable_mergejoin"), QStringLiteral("off"));
    }
    ~PgSettings()
    {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            try {
                m_db.scalar(QStringLiteral("SELECT set_config(?, ?, true)"), {it->first, it->second});
            } catch (const DbError &e) {
                // the transaction failed and rolls back, and its settings with it
                qWarning("recomputation: setting %s not restored: %s", qPrintable(it->first), qPrintable(e.message()));
            }
        }
    }
    PgSettings(const PgSettings &) = delete;
    PgSettings &operator=(const PgSettings &) = delete;

private:
    void set(const QString &name, const QString &value)
    {
        if (!m_active)
            return;
        const QString old = m_db.scalar(QStringLiteral("SELECT current_setting(?)"), {name}).toString();
        m_db.scalar(QStringLiteral("SELECT set_config(?, ?, true)"), {name, value});
        m_saved.append({name, old});
    }

    const Database &m_db;
    bool m_active;
    QList<QPair<QString, QString>> m_saved;
};

// SQLite: while a recomputation runs, a page cache that holds the journal (the pages are read once
// and written once instead of going back and forth through the small default cache), and
// memory-mapped reads; the connection's own settings come back afterwards.
class SqliteCacheScope {
public:
    explicit SqliteCacheScope(const Database &db)
        : m_db(db), m_active(db.sql().hasPageCache())
    {
        if (!m_active)
            return;
        m_cache = db.scalar(QStringLiteral("PRAGMA cache_size"));
        m_mmap = db.scalar(QStringLiteral("PRAGMA mmap_size"));
        db.exec(QStringLiteral("PRAGMA cache_size = -262144")); // KiB: 256 MiB at most, taken as needed
        db.exec(QStringLiteral("PRAGMA mmap_size = 1073741824"));
    }
    ~SqliteCacheScope()
    {
        if (!m_active)
            return;
        try {
            m_db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_cache.toLongLong()));
            m_db.exec(QStringLiteral("PRAGMA mmap_size = %1").arg(m_mmap.toLongLong()));
        } catch (const DbError &e) {
            // The connection keeps the larger cache until it closes.
            qWarning("recomputation: page cache not restored: %s", qPrintable(e.message()));
        }
    }
    SqliteCacheScope(const SqliteCacheScope &) = delete;
    SqliteCacheScope &operator=(const SqliteCacheScope &) = delete;

private:
    const Database &m_db;
    bool m_active;
    QVariant m_cache;
    QVariant m_mmap;
};

std::optional<Money> firstMoney(const Database &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = db.exec(sql, params);
    if (!q.next())
        return std::nullopt;
    return db.money(q.value(0));
}

// The stored balance of the last entry of the scope before `from` in entry order (NULL reads as 0).
Money startValue(const Database &db, const Scope &scope, const QDate &from)
{
    QVariantList p = scope.params();
    p << db.toDb(from);
    if (auto v = firstMoney(db, QStringLiteral("SELECT %1 FROM Balance WHERE %2BalanceDate < ? "
                                               "ORDER BY BalanceDate DESC, BalanceID DESC LIMIT 1")
                                    .arg(scope.column(), scope.cond()),
                            p))
        return *v;
    // No dated entry before it: undated entries come first in the entry order.
    if (auto v = firstMoney(db, QStringLiteral("SELECT %1 FROM Balance WHERE %2BalanceDate IS NULL "
                                               "ORDER BY BalanceID DESC LIMIT 1")
                                    .arg(scope.column(), scope.cond()),
                            scope.params()))
        return *v;
    return Money();
}

// The one aggregate query of the check. Without a date, tail = all.
Sums scopeSums(const Database &db, const Scope &scope, const QDate &from)
{
    const QString sg = BalanceRecalc::signedMoneySql();
    QString where = scope.total ? QString() : QStringLiteral(" WHERE AccountID = ?");
    Sums s;
    if (!from.isValid()) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT SUM(%1) FROM Balance%2").arg(sg, where), scope.params());
        if (q.next())
            s.all = db.money(q.value(0));
        s.tail = s.all;
        return s;
    }
    QVariantList p{db.toDb(from)};
    p += scope.params();
    QSqlQuery q = db.exec(QStringLiteral("SELECT SUM(%1), SUM(CASE WHEN BalanceDate >= ? THEN %1 ELSE 0 END) FROM Balance%2")
                              .arg(sg, where),
                          p);
    if (q.next()) {
        s.all = db.money(q.value(0));
        s.tail = db.money(q.value(1));
    }
    return s;
}

bool hasMonthSums(const Database &db)
{
    return db.columnLength(QStringLiteral("BalanceMonthSum"), QStringLiteral("Month")) > 0;
}

// The same sums from the monthly sums: the months before the date's month, plus the entries from
// the first of that month on (an index range). Nothing when the account set keeps no monthly sums.
std::optional<Sums> quickScopeSums(const Database &db, const Scope &scope, const QDate &from)
{
    if (!from.isValid() || !hasMonthSums(db))
        return std::nullopt;
    const QDate first(from.year(), from.month(), 1);
    const QString account = scope.total ? QString() : QStringLiteral(" AND AccountID = ?");
    QVariantList p{first.toString(QStringLiteral("yyyy-MM"))};
    p += scope.params();
    Sums s;
    s.all = db.money(db.scalar(QStringLiteral("SELECT SUM(Total) FROM BalanceMonthSum WHERE Month < ?%1").arg(account), p));
    const QString sg = BalanceRecalc::signedMoneySql();
    QVariantList r{db.toDb(from), db.toDb(first)};
    r += scope.params();
    QSqlQuery q = db.exec(QStringLiteral("SELECT SUM(%1), SUM(CASE WHEN BalanceDate >= ? THEN %1 ELSE 0 END) FROM Balance "
                                         "WHERE BalanceDate >= ?%2")
                              .arg(sg, account),
                          r);
    if (q.next()) {
        s.all += db.money(q.value(0));
        s.tail = db.money(q.value(1));
    }
    return s;
}

// Entry order over the rows selected: undated entries first on every engine.
QString orderBy(const Database &db, const QString &prefix = QString())
{
    return db.sql().orderNullsFirst(prefix + QStringLiteral("BalanceDate"), prefix + QStringLiteral("BalanceID"));
}

void bindMoney(const Database &db, PreparedLoop &c, int pos, Money m)
{
    if (db.sql().moneyIsInteger())
        c.bindInt(pos, m.raw()); // the stored form: ten-thousandths
    else
        c.bind(pos, db.toDb(m));
}

// SQLite: one ordered read, then one prepared UPDATE per changed row. Returns the rows written;
// *final receives the balance after the last entry.
qint64 writeRowwise(const Database &db, const Scope &scope, const QDate &from, Money start, Money *final)
{
    QVariantList p = scope.params();
    QString dateCond = QStringLiteral("1 = 1");
    if (from.isValid()) {
        dateCond = QStringLiteral("BalanceDate >= ?");
        p << db.toDb(from);
    }
    std::vector<std::pair<qint64, qint64>> changes; // BalanceID, new value (raw)
    {
        const auto q = db.prepareLoop(QStringLiteral("SELECT BalanceID, Type, Money, %1 FROM Balance WHERE %2%3 ORDER BY %4")
                                        .arg(scope.column(), scope.cond(), dateCond, orderBy(db)));
        for (int i = 0; i < p.size(); ++i)
            q->bind(i, p.at(i));
        Money running = start;
        while (q->next()) {
            const Money m = q->money(2).value_or(Money());
            if (!q->isNull(1) && q->int64(1) == 1)
                running += m;
            else
                running -= m;
            if (q->money(3) != running)
                changes.emplace_back(q->int64(0), running.raw());
        }
        *final = running;
    }
    if (changes.empty())
        return 0;
    const auto upd = db.prepareLoop(QStringLiteral("UPDATE Balance SET %1 = ? WHERE BalanceID = ?").arg(scope.column()));
    for (const auto &[id, value] : changes) {
        bindMoney(db, *upd, 0, Money::fromRaw(value));
        upd->bindInt(1, id);
        upd->execOnce();
    }
    return qint64(changes.size());
}

// PostgreSQL: one UPDATE ... FROM with the running sum over the entry order; changed rows only.
qint64 writeSetBased(const Database &db, const Scope &scope, const QDate &from, Money start)
{
    QVariantList p{db.toDb(start)};
    p += scope.params();
    QString dateCond = QStringLiteral("TRUE");
    if (from.isValid()) {
        dateCond = QStringLiteral("BalanceDate >= ?");
        p << db.toDb(from);
    }
    const QString col = scope.column();
    // Unchanged rows are dropped before the join, so a run with little to do writes little.
    const QString sql = QStringLiteral(
        "UPDATE Balance AS b SET %1 = s.v "
        "FROM (SELECT BalanceID, v FROM (SELECT BalanceID, %1 AS old, CAST(? AS numeric(19,4)) + SUM(%2) OVER (ORDER BY %3 "
        "ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS v "
        "FROM Balance WHERE %4%5) AS w WHERE w.old IS DISTINCT FROM w.v) AS s "
        "WHERE b.BalanceID = s.BalanceID")
        .arg(col, BalanceRecalc::signedMoneySql(),
             // A range from a date holds no undated entry; the plain order can then use the index.
             from.isValid() ? QStringLiteral("BalanceDate, BalanceID") : orderBy(db),
             scope.cond(), dateCond);
    return db.execAffected(sql, p);
}

qint64 writeScope(const Database &db, const Scope &scope, const QDate &from, Money start, Money *final)
{
    if (db.sql().setBasedRecalc())
        return writeSetBased(db, scope, from, start);
    return writeRowwise(db, scope, from, start, final);
}

BalanceRecalc::Outcome runScope(const Database &db, const Scope &scope, const QDate &from)
{
    SqliteCacheScope cache(db);
    Database::Transaction tx(db);
    // The stored balances hold every shift before they are read and rewritten.
    BalanceShift::fold(db);
    PgSettings pg(db);
    BalanceRecalc::Outcome out;
    bool full = !from.isValid();
    Sums sums;
    Money start;
    if (!full) {
        start = startValue(db, scope, from);
        // The rewritten part ends at start + tail; it must agree with the sum of every entry.
        // Otherwise a stored balance before the date is wrong: rebuild the scope once, from 0.
        // The monthly sums answer first; when they disagree, the entries themselves are summed
        // (and the monthly sums rebuilt, in case they were the stale part).
        const std::optional<Sums> quick = quickScopeSums(db, scope, from);
        if (quick && start + quick->tail == quick->all) {
            sums = *quick;
        } else {
            sums = scopeSums(db, scope, from);
            if (quick && quick->all != sums.all)
                BalanceRecalc::rebuildMonthSums(db);
            full = start + sums.tail != sums.all;
        }
    } else if (db.sql().setBasedRecalc()) {
        // A rebuild that was asked for needs no check. Row by row it yields the final balance itself.
        sums = scopeSums(db, scope, from);
    }
    out.rebuiltFully = full;
    if (!scope.total || !full)
        pg.preferKeyLookups();
    Money final = sums.all; // equal to start + tail after the check, and to the full rebuild
    out.rowsWritten = full ? writeScope(db, scope, QDate(), Money(), &final) : writeScope(db, scope, from, start, &final);
    out.finalBalance = final;
    if (!scope.total)
        db.exec(QStringLiteral("UPDATE Account SET Balance = ? WHERE AccountID = ?"),
                {db.toDb(out.finalBalance), scope.accountId});
    tx.commit();
    return out;
}

// --- total and every account in one pass --------------------------------------------------------

struct AccountState {
    Sums sums;
    Money start;
};

qint64 writeAllRowwise(const Database &db, const QDate &from, Money totalStart, const QHash<int, AccountState> &accounts)
{
    struct Change {
        qint64 id;
        qint64 total;
        std::optional<Money> account;
    };
    std::vector<Change> changes;
    {
        QHash<qint64, Money> running;
        for (auto it = accounts.cbegin(); it != accounts.cend(); ++it)
            running.insert(it.key(), it->start);
        Money total = totalStart;
        const auto q = db.prepareLoop(QStringLiteral("SELECT BalanceID, AccountID, Type, Money, TotalBalance, AccountBalance "
                                                     "FROM Balance%1 ORDER BY %2")
                                          .arg(from.isValid() ? QStringLiteral(" WHERE BalanceDate >= ?") : QString(), orderBy(db)));
        if (from.isValid())
            q->bind(0, db.toDb(from));
        // Accounts follow each other in runs only by chance; remember the last one looked up.
        qint64 lastAccount = -1;
        Money *r = nullptr;
        while (q->next()) {
            const Money m = q->money(3).value_or(Money());
            const Money sm = (!q->isNull(2) && q->int64(2) == 1) ? m : -m;
            total += sm;
            std::optional<Money> account = q->money(5);
            bool changed = q->money(4) != total;
            if (!q->isNull(1)) { // an entry without an account has no account balance
                const qint64 acc = q->int64(1);
                if (acc != lastAccount || !r) {
                    r = &running[acc];
                    lastAccount = acc;
                }
                *r += sm;
                if (account != *r) {
                    account = *r;
                    changed = true;
                }
            }
            if (changed)
                changes.push_back({q->int64(0), total.raw(), account});
        }
    }
    if (changes.empty())
        return 0;
    const auto upd = db.prepareLoop(QStringLiteral("UPDATE Balance SET TotalBalance = ?, AccountBalance = ? WHERE BalanceID = ?"));
    for (const Change &c : changes) {
        bindMoney(db, *upd, 0, Money::fromRaw(c.total));
        if (c.account)
            bindMoney(db, *upd, 1, *c.account);
        else
            upd->bind(1, QVariant());
        upd->bindInt(2, c.id);
        upd->execOnce();
    }
    return qint64(changes.size());
}

qint64 writeAllSetBased(const Database &db, const QDate &from, Money totalStart, const QHash<int, AccountState> &accounts)
{
    // The accounts' start values travel as two bound arrays.
    QStringList ids, starts;
    for (auto it = accounts.cbegin(); it != accounts.cend(); ++it) {
        ids << QString::number(it.key());
        starts << it->start.toDecimalString();
    }
    // Parameters in the order of the text: total start, date (when given), account ids, starts.
    QVariantList p{db.toDb(totalStart)};
    QString dateCond = QStringLiteral("TRUE");
    if (from.isValid()) {
        dateCond = QStringLiteral("BalanceDate >= ?");
        p << db.toDb(from);
    }
    p << QVariant(QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}'))
      << QVariant(QLatin1Char('{') + starts.join(QLatin1Char(',')) + QLatin1Char('}'));
    const QString order = from.isValid() ? QStringLiteral("x.BalanceDate, x.BalanceID") : orderBy(db, QStringLiteral("x."));
    const QString sql = QStringLiteral(
        "UPDATE Balance AS b SET TotalBalance = s.t, AccountBalance = s.a "
        "FROM (SELECT BalanceID, t, a FROM (SELECT x.BalanceID, x.oldT, x.oldA, "
        "CAST(? AS numeric(19,4)) + SUM(x.sg) OVER (ORDER BY %1 ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS t, "
        // an entry without an account keeps its account balance
        "CASE WHEN x.AccountID IS NULL THEN x.oldA ELSE "
        "st.v + SUM(x.sg) OVER (PARTITION BY x.AccountID ORDER BY %1 ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) END AS a "
        "FROM (SELECT BalanceID, BalanceDate, AccountID, TotalBalance AS oldT, AccountBalance AS oldA, %2 AS sg "
        "FROM Balance WHERE %3) AS x "
        "LEFT JOIN unnest(CAST(? AS integer[]), CAST(? AS numeric(19,4)[])) AS st(AccountID, v) "
        "ON st.AccountID = x.AccountID) AS w "
        "WHERE w.oldT IS DISTINCT FROM w.t OR w.oldA IS DISTINCT FROM w.a) AS s "
        "WHERE b.BalanceID = s.BalanceID")
        .arg(order, BalanceRecalc::signedMoneySql(), dateCond);
    return db.execAffected(sql, p);
}

struct AllSums {
    Sums total;
    QHash<int, AccountState> accounts;

    bool sameSums(const AllSums &o) const
    {
        if (total.all != o.total.all)
            return false;
        for (auto it = o.accounts.cbegin(); it != o.accounts.cend(); ++it)
            if (accounts.value(it.key()).sums.all != it->sums.all)
                return false;
        return true;
    }

    void add(const QVariant &account, Money all, Money tail)
    {
        total.all += all;
        total.tail += tail;
        if (!account.isNull() && account.toInt() != -1) {
            Sums &a = accounts[account.toInt()].sums;
            a.all += all;
            a.tail += tail;
        }
    }
};

AllSums exactAllSums(const Database &db, const QDate &from)
{
    const QString sg = BalanceRecalc::signedMoneySql();
    QSqlQuery q = from.isValid() ? db.exec(QStringLiteral("SELECT AccountID, SUM(%1), SUM(CASE WHEN BalanceDate >= ? THEN %1 ELSE 0 END) "
                                                          "FROM Balance GROUP BY AccountID")
                                               .arg(sg),
                                           {db.toDb(from)})
                                 : db.exec(QStringLiteral("SELECT AccountID, SUM(%1), SUM(%1) FROM Balance GROUP BY AccountID").arg(sg));
    AllSums s;
    while (q.next())
        s.add(q.value(0), db.money(q.value(1)), db.money(q.value(2)));
    return s;
}

std::optional<AllSums> quickAllSums(const Database &db, const QDate &from)
{
    if (!hasMonthSums(db))
        return std::nullopt;
    const QDate first(from.year(), from.month(), 1);
    AllSums s;
    QSqlQuery m = db.exec(QStringLiteral("SELECT AccountID, SUM(Total) FROM BalanceMonthSum WHERE Month < ? GROUP BY AccountID"),
                          {first.toString(QStringLiteral("yyyy-MM"))});
    while (m.next()) {
        // An account whose earlier entries sum to nothing and that has none later needs no pass.
        if (const Money all = db.money(m.value(1)); !all.isZero() || m.value(0).toInt() == -1)
            s.add(m.value(0), all, Money());
    }
    const QString sg = BalanceRecalc::signedMoneySql();
    // Grouped by +AccountID: grouping by the account index's first column would have an engine scan
    // that whole index (every entry) rather than read the last weeks by date and group them.
    QSqlQuery q = db.exec(QStringLiteral("SELECT +AccountID, SUM(%1), SUM(CASE WHEN BalanceDate >= ? THEN %1 ELSE 0 END) "
                                         "FROM Balance WHERE BalanceDate >= ? GROUP BY +AccountID")
                              .arg(sg),
                          {db.toDb(from), db.toDb(first)});
    while (q.next())
        s.add(q.value(0), db.money(q.value(1)), db.money(q.value(2)));
    return s;
}

// Reads the start values and tells whether each agrees with its sums.
bool startsAgree(const Database &db, const QDate &from, AllSums &s, Money &totalStart)
{
    totalStart = startValue(db, Scope{true, 0}, from);
    if (totalStart + s.total.tail != s.total.all)
        return false;
    for (auto it = s.accounts.begin(); it != s.accounts.end(); ++it) {
        it->start = startValue(db, Scope{false, it.key()}, from);
        if (it->start + it->sums.tail != it->sums.all)
            return false;
    }
    return true;
}

} // namespace

void BalanceRecalc::rebuildMonthSums(const Database &db)
{
    if (db.sql().balanceMonthSumTriggers().isEmpty())
        return;
    Database::Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM BalanceMonthSum"));
    db.exec(QStringLiteral("INSERT INTO BalanceMonthSum (AccountID, Month, Total) SELECT COALESCE(AccountID, -1), %1, SUM(%2) "
                           "FROM Balance GROUP BY COALESCE(AccountID, -1), %1")
                .arg(db.sql().monthKey(QStringLiteral("BalanceDate")), signedMoneySql()));
    tx.commit();
}

QString BalanceRecalc::signedMoneySql()
{
    return QStringLiteral("CASE WHEN Type = 1 THEN COALESCE(Money, 0) ELSE -COALESCE(Money, 0) END");
}

BalanceRecalc::Outcome BalanceRecalc::recalcTotal(const Database &db, const QDate &fromDate)
{
    return runScope(db, Scope{true, 0}, fromDate);
}

BalanceRecalc::Outcome BalanceRecalc::recalcTotalAll(const Database &db)
{
    return runScope(db, Scope{true, 0}, QDate());
}

BalanceRecalc::Outcome BalanceRecalc::recalcAccount(const Database &db, int accountId, const QDate &fromDate)
{
    return runScope(db, Scope{false, accountId}, fromDate);
}

BalanceRecalc::Outcome BalanceRecalc::recalcAccountAll(const Database &db, int accountId)
{
    return runScope(db, Scope{false, accountId}, QDate());
}

BalanceRecalc::Outcome BalanceRecalc::recalcAll(const Database &db, const QDate &fromDate)
{
    SqliteCacheScope cache(db);
    Database::Transaction tx(db);
    BalanceShift::fold(db);
    PgSettings pg(db);
    const bool partial = fromDate.isValid();

    // The one aggregate of the check: every account's sums (entries without an account count
    // for the total only). The monthly sums answer first, as for one scope.
    AllSums sums;
    bool full = !partial;
    Money totalStart;
    if (partial) {
        const std::optional<AllSums> quick = quickAllSums(db, fromDate);
        if (quick) {
            sums = *quick;
            full = !startsAgree(db, fromDate, sums, totalStart);
        }
        if (!quick || full) {
            sums = exactAllSums(db, fromDate);
            if (quick && !quick->sameSums(sums))
                rebuildMonthSums(db);
            full = !startsAgree(db, fromDate, sums, totalStart);
        }
    } else {
        sums = exactAllSums(db, QDate());
    }
    Sums &total = sums.total;
    QHash<int, AccountState> &accounts = sums.accounts;
    if (full) {
        totalStart = Money();
        for (auto it = accounts.begin(); it != accounts.end(); ++it)
            it->start = Money();
    }

    Outcome out;
    out.rebuiltFully = full;
    const QDate from = full ? QDate() : fromDate;
    if (!full)
        pg.preferKeyLookups();
    out.rowsWritten = db.sql().setBasedRecalc() ? writeAllSetBased(db, from, totalStart, accounts)
                                                          : writeAllRowwise(db, from, totalStart, accounts);
    out.finalBalance = total.all;

    // Account.Balance of every account; an account without entries has 0.
    std::vector<std::pair<int, Money>> balances;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT AccountID, Balance FROM Account"));
        while (q.next()) {
            const int id = q.value(0).toInt();
            const Money b = accounts.value(id).sums.all;
            if (db.moneyOrNull(q.value(1)) != b)
                balances.emplace_back(id, b);
        }
    }
    for (const auto &[id, b] : balances)
        db.exec(QStringLiteral("UPDATE Account SET Balance = ? WHERE AccountID = ?"), {db.toDb(b), id});
    tx.commit();
    return out;
}
