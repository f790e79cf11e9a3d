// Running balances: entry order, partial rewrite, the check and its single full rebuild, undated
// entries and odd types, exactness over many entries, and the data module's signals.

#include "BalanceOracle.h"
#include "BalanceRecalc.h"
#include "DM_Main.h"
#include "Schema.h"
#include "TestDb.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// One way of recomputing everything from a date: the documented operations one by one through the
// data module, or the combined single pass.
enum class Method { Separate, Combined };

struct Fixture {
    testdb::EmptyDb empty;
    TDM_Main dm;
    const Database &db;

    explicit Fixture(const QString &engine)
        : empty(engine)
        , db(dm.ADOC_NSM)
    {
        QString err;
        if (!dm.ADOC_NSM.open(empty.connStr(), &err))
            qFatal("open: %s", qPrintable(err));
        Schema::createAccountSet(dm.ADOC_NSM);
    }

    int addAccount(const QString &name, const QDate &start = QDate(2024, 1, 1), Money money = Money())
    {
        return int(db.insert(QStringLiteral("INSERT INTO Account (AccountName, StartDate, Money, Balance, IsDel) VALUES (?, ?, ?, ?, 0)"),
                             {name, db.toDb(start), db.toDb(money), db.toDb(money)}, QStringLiteral("AccountID")));
    }
    qint64 addEntry(const QVariant &date, const QVariant &type, const std::optional<Money> &money, const QVariant &account)
    {
        return db.insert(QStringLiteral("INSERT INTO Balance (BalanceDate, Type, Money, AccountID) VALUES (?, ?, ?, ?)"),
                         {date, type, db.toDb(money), account}, QStringLiteral("BalanceID"));
    }
    qint64 addEntry(const QDate &date, int type, Money money, int account)
    {
        return addEntry(db.toDb(date), type, money, account);
    }

    std::optional<Money> total(qint64 id) const
    {
        return db.moneyOrNull(db.scalar(QStringLiteral("SELECT TotalBalance FROM Balance WHERE BalanceID = ?"), {id}));
    }
    std::optional<Money> accountBalance(qint64 id) const
    {
        return db.moneyOrNull(db.scalar(QStringLiteral("SELECT AccountBalance FROM Balance WHERE BalanceID = ?"), {id}));
    }
    std::optional<Money> accountRow(int accountId) const
    {
        return db.moneyOrNull(db.scalar(QStringLiteral("SELECT Balance FROM Account WHERE AccountID = ?"), {accountId}));
    }
    void setStored(qint64 id, const char *column, const std::optional<Money> &v)
    {
        db.exec(QStringLiteral("UPDATE Balance SET %1 = ? WHERE BalanceID = ?").arg(QLatin1String(column)), {db.toDb(v), id});
    }

    // Total and every account from `from` (an invalid date: everything). Returns whether any of the
    // calls had to rebuild fully and how many Balance rows were written.
    std::pair<bool, qint64> recalcEverything(Method method, const QDate &from)
    {
        if (method == Method::Combined) {
            const auto o = BalanceRecalc::recalcAll(db, from);
            return {o.rebuiltFully, o.rowsWritten};
        }
        bool full = false;
        qint64 rows = 0;
        const auto t = from.isValid() ? BalanceRecalc::recalcTotal(db, from) : BalanceRecalc::recalcTotalAll(db);
        full |= t.rebuiltFully;
        rows += t.rowsWritten;
        QSqlQuery q = db.exec(QStringLiteral("SELECT AccountID FROM Account ORDER BY AccountID"));
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        for (int id : ids) {
            const auto a = from.isValid() ? BalanceRecalc::recalcAccount(db, id, from) : BalanceRecalc::recalcAccountAll(db, id);
            full |= a.rebuiltFully;
            rows += a.rowsWritten;
        }
        return {full, rows};
    }
};

Money units(qint64 u) { return Money::fromUnits(u); }

void addEnginesAndMethods()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("method");
    for (const QString &e : testdb::engines()) {
        QTest::newRow(qPrintable(e + QStringLiteral(" separate"))) << e << int(Method::Separate);
        QTest::newRow(qPrintable(e + QStringLiteral(" combined"))) << e << int(Method::Combined);
    }
}

} // namespace

class TestRecalc : public QObject {
    Q_OBJECT
private slots:
    // A new account with opening amount 100, through the data module as the account editor calls it.
    void openingEntryAndSignals_data() { testdb::addEngines(); }
    void openingEntryAndSignals()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        const QDate start(2023, 5, 6);
        const int acc = f.addAccount(QStringLiteral("现金"), start, units(100));
        const qint64 opening = f.addEntry(start, 1, units(100), acc);
        f.db.exec(QStringLiteral("UPDATE Account SET Balance = NULL WHERE AccountID = ?"), {acc});

        QSignalSpy accounts(&f.dm, &TDM_Main::accountsChanged);
        QSignalSpy journal(&f.dm, &TDM_Main::journalChanged);
        f.dm.RecalcAccountBalance(acc, true, start);
        f.dm.RecalcTotalBalance(start);

        QCOMPARE(f.accountBalance(opening), units(100));
        QCOMPARE(f.total(opening), units(100));
        QCOMPARE(f.accountRow(acc), units(100));
        QCOMPARE(testdb::balanceMismatch(f.db), QString());
        QCOMPARE(accounts.count(), 1);
        QCOMPARE(journal.count(), 2);
        QCOMPARE(journal.at(0).at(0).toBool(), true);  // refreshJournal passed through
        QCOMPARE(journal.at(1).at(0).toBool(), false); // total only: no forced reload

        // The full variants give the same and signal the same way.
        f.dm.RecalcAccountBalanceAll(acc, false);
        f.dm.RecalcTotalBalanceAll();
        QCOMPARE(f.accountRow(acc), units(100));
        QCOMPARE(accounts.count(), 2);
        QCOMPARE(journal.at(2).at(0).toBool(), false);
    }

    // Entry order: date, then key; times of day count; the account balance only counts its own entries.
    void entryOrder_data() { addEnginesAndMethods(); }
    void entryOrder()
    {
        QFETCH(QString, engine);
        QFETCH(int, method);
        Fixture f(engine);
        const int a = f.addAccount(QStringLiteral("A"));
        const int b = f.addAccount(QStringLiteral("B"));
        const qint64 late = f.addEntry(QDate(2024, 1, 3), 1, units(10), a);
        const qint64 noon = f.addEntry(f.db.toDbDateTime(QDateTime(QDate(2024, 1, 2), QTime(12, 0))), 2, units(1), b);
        const qint64 first = f.addEntry(QDate(2024, 1, 2), 2, units(3), a);  // smaller date text than noon
        const qint64 second = f.addEntry(QDate(2024, 1, 2), 1, units(5), b); // same day, larger key
        // Order: first (-3), second (+5), noon (-1), late (+10).
        f.recalcEverything(Method(method), QDate(2024, 1, 1));
        QCOMPARE(f.total(first), units(-3));
        QCOMPARE(f.total(second), units(2));
        QCOMPARE(f.total(noon), units(1));
        QCOMPARE(f.total(late), units(11));
        QCOMPARE(f.accountBalance(first), units(-3));
        QCOMPARE(f.accountBalance(late), units(7));
        QCOMPARE(f.accountBalance(second), units(5));
        QCOMPARE(f.accountBalance(noon), units(4));
        QCOMPARE(f.accountRow(a), units(7));
        QCOMPARE(f.accountRow(b), units(4));
    }

    // A changed amount in the middle: only that entry and the later ones are rewritten; a wrong
    // stored balance of the last entry before the date makes the check fail and the whole
    // sequence is rebuilt once.
    void partialAndCheck_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("corruptStart");
        QTest::addColumn<int>("rowsWritten");
        for (const QString &e : testdb::engines())
            for (int m : {int(Method::Separate), int(Method::Combined)})
                for (bool corrupt : {false, true}) {
                    // Rows written, each once: sound start: the five rows from the date (separately
                    // also the three of account B whose balance changes); wrong start: the two
                    // repaired rows as well (separately: for the total and for account A).
                    const bool sep = m == int(Method::Separate);
                    const int rows = corrupt ? (sep ? 7 + 2 + 3 : 7) : (sep ? 5 + 3 : 5);
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(e, sep ? "separate" : "combined",
                                                                             corrupt ? "wrong start" : "sound start")))
                        << e << m << corrupt << rows;
                }
    }
    void partialAndCheck()
    {
        QFETCH(QString, engine);
        QFETCH(int, method);
        QFETCH(bool, corruptStart);
        QFETCH(int, rowsWritten);
        Fixture f(engine);
        const int a = f.addAccount(QStringLiteral("A"));
        const int b = f.addAccount(QStringLiteral("B"));
        QList<qint64> ids; // ten days, alternating accounts, income on even days
        for (int i = 0; i < 10; ++i)
            ids << f.addEntry(QDate(2024, 2, 1 + i), i % 2 ? 2 : 1, units(i + 1), i % 2 ? b : a);
        f.recalcEverything(Method(method), QDate());
        const Money sentinel = units(999);
        f.setStored(ids[2], "TotalBalance", sentinel); // an early row of A: stays as it is
        f.setStored(ids[2], "AccountBalance", sentinel);
        if (corruptStart) {
            f.setStored(ids[4], "TotalBalance", units(-77)); // the last entry before the date
            f.setStored(ids[4], "AccountBalance", units(-77));
        }
        f.db.exec(QStringLiteral("UPDATE Balance SET Money = ? WHERE BalanceID = ?"), {f.db.toDb(units(16)), ids[5]}); // 6 -> 16

        const auto [full, rows] = f.recalcEverything(Method(method), QDate(2024, 2, 6));

        // Totals: +1 -2 +3 -4 +5 -16 +7 -8 +9 -10
        const QList<int> totals{1, -1, 2, -2, 3, -13, -6, -14, -5, -15};
        const QList<int> perAccount{1, -2, 4, -6, 9, -22, 16, -30, 25, -40};
        QCOMPARE(full, corruptStart);
        for (int i = 0; i < 10; ++i) {
            if (i == 2 && !corruptStart) {
                QCOMPARE(f.total(ids[i]), sentinel);
                QCOMPARE(f.accountBalance(ids[i]), sentinel);
                continue;
            }
            QCOMPARE(f.total(ids[i]), units(totals[i]));
            QCOMPARE(f.accountBalance(ids[i]), units(perAccount[i]));
        }
        QCOMPARE(f.accountRow(a), units(25));
        QCOMPARE(f.accountRow(b), units(-40));
        QCOMPARE(rows, qint64(rowsWritten));

        // Now everything agrees: a second run writes nothing and does not rebuild.
        const auto [full2, rows2] = f.recalcEverything(Method(method), QDate(2024, 2, 6));
        QCOMPARE(full2, false);
        QCOMPARE(rows2, qint64(0));
    }

    // Undated entries (first in the order), a Type other than 1 and 2, NULL Type and NULL Money:
    // the first partial run rebuilds once, the result is defined and a second run agrees with it.
    void undatedAndOddTypes_data() { addEnginesAndMethods(); }
    void undatedAndOddTypes()
    {
        QFETCH(QString, engine);
        QFETCH(int, method);
        Fixture f(engine);
        const int a = f.addAccount(QStringLiteral("A"));
        const QVariant noDate = f.db.toDb(QDate());
        const qint64 dated = f.addEntry(QDate(2024, 3, 1), 1, units(10), a);
        const qint64 undated = f.addEntry(noDate, 1, units(50), a);
        const qint64 odd = f.addEntry(QDate(2024, 3, 2), 3, units(4), a);
        const qint64 nullType = f.addEntry(f.db.toDb(QDate(2024, 3, 3)), QVariant(QMetaType(QMetaType::Int)), units(1), a);
        const qint64 nullMoney = f.addEntry(f.db.toDb(QDate(2024, 3, 4)), 1, std::nullopt, a);
        const qint64 undated2 = f.addEntry(noDate, 2, units(20), a);

        // Order: undated (+50), undated2 (-20), dated (+10), odd (-4), nullType (-1), nullMoney (0).
        const auto [full, rows] = f.recalcEverything(Method(method), QDate(2024, 3, 2));
        QVERIFY(full); // nothing was stored before the date: start 0 disagrees with the sum
        Q_UNUSED(rows);
        const QList<std::pair<qint64, int>> expected{{undated, 50}, {undated2, 30}, {dated, 40}, {odd, 36}, {nullType, 35}, {nullMoney, 35}};
        for (const auto &[id, v] : expected) {
            QCOMPARE(f.total(id), units(v));
            QCOMPARE(f.accountBalance(id), units(v));
        }
        QCOMPARE(f.accountRow(a), units(35));
        QCOMPARE(testdb::balanceMismatch(f.db), QString()); // undated first, odd types subtract

        // The start may be an undated entry (no dated entry before the date): no rebuild.
        const auto [full2, rows2] = f.recalcEverything(Method(method), QDate(2024, 1, 1));
        QCOMPARE(full2, false);
        QCOMPARE(rows2, qint64(0));
    }

    // A recomputation joins the caller's transaction and goes with its rollback; the connection
    // settings it changes for its own statements are back afterwards.
    void joinsCallersTransaction_data() { testdb::addEngines(); }
    void joinsCallersTransaction()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        const int a = f.addAccount(QStringLiteral("A"));
        const qint64 id = f.addEntry(QDate(2024, 4, 1), 1, units(5), a);
        const QStringList settings = engine == QLatin1String("pg")
            ? QStringList{QStringLiteral("SHOW work_mem"), QStringLiteral("SHOW enable_hashjoin"), QStringLiteral("SHOW enable_mergejoin")}
            : QStringList{QStringLiteral("PRAGMA cache_size"), QStringLiteral("PRAGMA mmap_size")};
        auto current = [&] {
            QStringList out;
            for (const QString &sql : settings)
                out << f.db.scalar(sql).toString();
            return out;
        };
        const QStringList before = current();
        {
            Database::Transaction tx(f.db);
            BalanceRecalc::recalcAccount(f.db, a, QDate(2024, 4, 1));
            BalanceRecalc::recalcAll(f.db, QDate(2024, 4, 1));
            QCOMPARE(f.accountRow(a), units(5));
            QCOMPARE(f.total(id), units(5));
            QCOMPARE(current(), before);
        } // not committed
        QCOMPARE(f.accountBalance(id), std::optional<Money>());
        QCOMPARE(f.total(id), std::optional<Money>());
        QCOMPARE(f.accountRow(a), Money());
        QCOMPARE(current(), before);
    }

    // The monthly sums the check starts from follow every kind of write made to the journal (also
    // plain SQL, as another program would): inserts, moves between months and accounts, a changed
    // kind or amount, undated entries, entries without an account, deletions. Sums made stale
    // behind the triggers' back cost a slower check, never a wrong balance, and are rebuilt.
    void monthSums_data() { addEnginesAndMethods(); }
    void monthSums()
    {
        QFETCH(QString, engine);
        QFETCH(int, method);
        Fixture f(engine);
        const auto grouped = [&f](const QString &sql) {
            QMap<QString, Money> m;
            QSqlQuery q = f.db.exec(sql);
            while (q.next())
                if (const Money v = f.db.money(q.value(2)); !v.isZero())
                    m.insert(q.value(0).toString() + QLatin1Char('/') + q.value(1).toString(), v);
            return m;
        };
        const auto kept = [&] { return grouped(QStringLiteral("SELECT AccountID, Month, Total FROM BalanceMonthSum")); };
        const auto exact = [&] {
            const QString month = f.db.sql().monthKey(QStringLiteral("BalanceDate"));
            return grouped(QStringLiteral("SELECT COALESCE(AccountID, -1), %1, SUM(%2) FROM Balance GROUP BY COALESCE(AccountID, -1), %1")
                               .arg(month, BalanceRecalc::signedMoneySql()));
        };
        const int a = f.addAccount(QStringLiteral("A"));
        const int b = f.addAccount(QStringLiteral("B"));
        const qint64 e1 = f.addEntry(QDate(2024, 1, 31), 1, units(100), a);
        const qint64 e2 = f.addEntry(QDate(2024, 2, 1), 2, units(30), b);
        const qint64 e3 = f.addEntry(QVariant(), 1, units(7), a);
        const qint64 e4 = f.addEntry(f.db.toDb(QDate(2024, 3, 15)), 2, units(5), QVariant());
        f.addEntry(f.db.toDb(QDate(2024, 3, 16)), QVariant(), std::optional<Money>(), b);
        QCOMPARE(kept(), exact());
        f.db.exec(QStringLiteral("UPDATE Balance SET BalanceDate = ?, AccountID = ? WHERE BalanceID = ?"),
                  {f.db.toDb(QDate(2024, 2, 29)), b, e1});
        f.db.exec(QStringLiteral("UPDATE Balance SET Type = 2, Money = ? WHERE BalanceID = ?"), {f.db.toDb(units(8)), e3});
        f.db.exec(QStringLiteral("UPDATE Balance SET AccountID = ? WHERE BalanceID = ?"), {a, e4});
        f.db.exec(QStringLiteral("DELETE FROM Balance WHERE BalanceID = ?"), {e2});
        QCOMPARE(kept(), exact());
        // Writing the running balances does not touch the sums.
        f.recalcEverything(Method(method), QDate());
        QCOMPARE(kept(), exact());

        // Stale sums: the check disagrees, the entries are summed, nothing is rebuilt that was
        // sound, and the sums are right again.
        f.db.exec(QStringLiteral("UPDATE BalanceMonthSum SET Total = Total + ?"), {f.db.toDb(units(1000))});
        f.addEntry(QDate(2024, 4, 1), 1, units(50), a);
        const auto [full, rows] = f.recalcEverything(Method(method), QDate(2024, 4, 1));
        QCOMPARE(full, false);
        QVERIFY(rows > 0);
        QCOMPARE(kept(), exact());
        // -8 (undated, A) +100 (Feb, B) -5 (Mar, A) +50 (Apr, A); the entry without an account and
        // the one without a kind or an amount count in the total only.
        QCOMPARE(f.accountRow(a), units(37));
        QCOMPARE(f.accountRow(b), units(100));
        const qint64 last = f.db.scalar(QStringLiteral("SELECT MAX(BalanceID) FROM Balance")).toLongLong();
        QCOMPARE(f.total(last), units(137));
        QCOMPARE(testdb::balanceMismatch(f.db), QString());
    }

    // 10^5 entries with cents: the last running balances and Account.Balance are the exact decimal sums.
    void exactness_data() { addEnginesAndMethods(); }
    void exactness()
    {
        QFETCH(QString, engine);
        QFETCH(int, method);
        Fixture f(engine);
        const int n = 100000;
        const int accounts[3] = {f.addAccount(QStringLiteral("A")), f.addAccount(QStringLiteral("B")), f.addAccount(QStringLiteral("C"))};
        qint64 sum[3] = {0, 0, 0};
        {
            Database::Transaction tx(f.db);
            const int chunk = 200;
            QString sql = QStringLiteral("INSERT INTO Balance (BalanceDate, Type, Money, AccountID) VALUES ");
            for (int i = 0; i < chunk; ++i)
                sql += i ? QStringLiteral(", (?, ?, ?, ?)") : QStringLiteral("(?, ?, ?, ?)");
            QVariantList p;
            for (int i = 0; i < n; ++i) {
                const int k = i % 3;
                const int type = (i % 7 == 3) ? 2 : 1;
                const qint64 cents = 1 + (qint64(i) * 7919) % 99999; // 0.01 .. 999.99
                sum[k] += type == 1 ? cents : -cents;
                p << f.db.toDb(QDate(2015, 1, 1).addDays(i / 30)) << type << f.db.toDb(Money::fromCents(cents)) << accounts[k];
                if (p.size() == chunk * 4) {
                    f.db.exec(sql, p);
                    p.clear();
                }
            }
            tx.commit();
        }
        f.recalcEverything(Method(method), QDate());
        // Every stored balance, not just the last ones: a rounding on the way would show in the middle.
        QCOMPARE(testdb::balanceMismatch(f.db), QString());
        const qint64 lastId = f.db.scalar(QStringLiteral("SELECT MAX(BalanceID) FROM Balance")).toLongLong();
        const Money total = Money::fromCents(sum[0] + sum[1] + sum[2]);
        QCOMPARE(f.total(lastId), total);
        for (int k = 0; k < 3; ++k)
            QCOMPARE(f.accountRow(accounts[k]), Money::fromCents(sum[k]));
        QCOMPARE(f.total(lastId)->toPlainString(), total.toPlainString());
    }
};

QTEST_GUILESS_MAIN(TestRecalc)
#include "tst_recalc.moc"
