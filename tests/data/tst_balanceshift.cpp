// The exact rewrite of running balances after a few entries are written: every kind of write
// (new, amount, date, account, type, undated, deleted, several in one transaction) leaves every
// stored balance equal to an independent summation, without the recomputation; a balance that was
// wrong before the write is caught by the monthly sums and repaired by the recomputation.

#include "BalanceRecalc.h"
#include "BalanceShift.h"
#include "DM_Main.h"
#include "EntryWriter.h"
#include "Schema.h"
#include "BalanceOracle.h"
#include "TestDb.h"

#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace {

struct Fixture {
    testdb::EmptyDb empty;
    TDM_Main dm;
    const Database &db;
    int cash = 0, bank = 0, card = 0;
    QVector<qint64> ids; // the entries in the order they were made

    explicit Fixture(const QString &engine)
        : empty(engine)
        , db(dm.ADOC_NSM)
    {
        QString err;
        if (!dm.ADOC_NSM.open(empty.connStr(), &err))
            qFatal("open: %s", qPrintable(err));
        Schema::createAccountSet(dm.ADOC_NSM);
        cash = addAccount(QStringLiteral("现金"));
        bank = addAccount(QStringLiteral("银行"));
        card = addAccount(QStringLiteral("卡"));
        const int accounts[] = {cash, bank, card, 0};
        // two entries on most days, a few undated ones, both signs, one entry without amount
        for (int i = 0; i < 24; ++i) {
            const QVariant date = i % 11 == 5 ? QVariant(QMetaType(QMetaType::QString)) : db.toDb(QDate(2024, 3, 1 + i / 2));
            const int account = accounts[i % 4];
            const QVariant money = i == 7 ? db.toDb(std::optional<Money>()) : db.toDb(Money::fromCents(1000 + 137 * i));
            ids << db.insert(QStringLiteral("INSERT INTO Balance (BalanceDate, Type, Money, AccountID) VALUES (?, ?, ?, ?)"),
                             {date, i % 3 == 0 ? 2 : 1, money, account > 0 ? QVariant(account) : QVariant(QMetaType(QMetaType::Int))},
                             QStringLiteral("BalanceID"));
        }
        BalanceRecalc::recalcAll(db, QDate());
    }
    int addAccount(const QString &name)
    {
        return int(db.insert(QStringLiteral("INSERT INTO Account (AccountName, Balance, IsDel) VALUES (?, 0, 0)"), {name},
                             QStringLiteral("AccountID")));
    }

    // Every running balance (as read, with the pending shifts; `stored`: the stored columns alone)
    // and account balance against a summation of the rows; the differences as text.
    QStringList wrongBalances(bool stored = false) const
    {
        QStringList wrong;
        const QString sql = QStringLiteral("SELECT BalanceID, AccountID, Type, Money, TotalBalance, AccountBalance FROM Balance "
                                           "ORDER BY %1")
                                .arg(db.sql().orderNullsFirst(QStringLiteral("BalanceDate"), QStringLiteral("BalanceID")));
        QSqlQuery q = db.exec(stored ? sql : testdb::running(sql));
        Money total;
        QHash<int, Money> accounts;
        while (q.next()) {
            const Money m = db.money(q.value(3));
            const Money s = q.value(2).toInt() == 1 ? m : -m;
            total += s;
            if (db.moneyOrNull(q.value(4)) != std::optional<Money>(total))
                wrong << QStringLiteral("total of %1").arg(q.value(0).toLongLong());
            if (!q.value(1).isNull()) {
                Money &a = accounts[q.value(1).toInt()];
                a += s;
                if (db.moneyOrNull(q.value(5)) != std::optional<Money>(a))
                    wrong << QStringLiteral("account balance of %1").arg(q.value(0).toLongLong());
            }
        }
        for (int account : {cash, bank, card})
            if (db.money(db.scalar(QStringLiteral("SELECT Balance FROM Account WHERE AccountID = ?"), {account})) != accounts.value(account))
                wrong << QStringLiteral("account %1").arg(account);
        return wrong;
    }
};

using Write = std::function<void(Fixture &, EntryWriter &)>;

BalanceEntry entry(QDate date, int type, qint64 cents, int account)
{
    BalanceEntry e;
    e.BalanceDate = date;
    e.Type = type;
    e.Amount = Money::fromCents(cents);
    e.AccountID = account;
    e.Title = QStringLiteral("测试");
    return e;
}

void edit(Fixture &f, EntryWriter &w, int index, const std::function<void(BalanceEntry &)> &change)
{
    auto e = EntryWriter::load(f.db, f.ids.at(index));
    QVERIFY(e);
    change(*e);
    w.write(*e);
}

} // namespace

Q_DECLARE_METATYPE(Write)

class TestBalanceShift : public QObject {
    Q_OBJECT
private slots:
    void writesStayExact_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<Write>("write");
        const QList<QPair<const char *, Write>> writes = {
            {"new entry in the middle", [](Fixture &f, EntryWriter &w) { auto e = entry(QDate(2024, 3, 5), 1, 5000, f.bank); w.write(e); }},
            {"new entry after all", [](Fixture &f, EntryWriter &w) { auto e = entry(QDate(2024, 5, 1), 2, 700, f.cash); w.write(e); }},
            {"new entry before all", [](Fixture &f, EntryWriter &w) { auto e = entry(QDate(2023, 1, 1), 1, 9900, f.card); w.write(e); }},
            {"new undated entry", [](Fixture &f, EntryWriter &w) { auto e = entry(QDate(), 1, 333, f.cash); w.write(e); }},
            {"new entry without account", [](Fixture &f, EntryWriter &w) { auto e = entry(QDate(2024, 3, 6), 2, 4400, 0); w.write(e); }},
            {"amount changed", [](Fixture &f, EntryWriter &w) { edit(f, w, 9, [](BalanceEntry &e) { e.Amount = Money::fromCents(1); }); }},
            {"amount removed", [](Fixture &f, EntryWriter &w) { edit(f, w, 10, [](BalanceEntry &e) { e.Amount.reset(); }); }},
            {"type flipped", [](Fixture &f, EntryWriter &w) { edit(f, w, 12, [](BalanceEntry &e) { e.Type = e.Type == 1 ? 2 : 1; }); }},
            {"moved earlier", [](Fixture &f, EntryWriter &w) { edit(f, w, 20, [](BalanceEntry &e) { e.BalanceDate = QDate(2024, 3, 2); }); }},
            {"moved later and changed", [](Fixture &f, EntryWriter &w) {
                 edit(f, w, 2, [](BalanceEntry &e) { e.BalanceDate = QDate(2024, 3, 11); e.Amount = Money::fromCents(123456); });
             }},
            {"moved to another account", [](Fixture &f, EntryWriter &w) { edit(f, w, 13, [&](BalanceEntry &e) { e.AccountID = f.card; }); }},
            {"account taken away", [](Fixture &f, EntryWriter &w) { edit(f, w, 14, [](BalanceEntry &e) { e.AccountID = 0; }); }},
            {"account given", [](Fixture &f, EntryWriter &w) { edit(f, w, 3, [&](BalanceEntry &e) { e.AccountID = f.bank; }); }},
            {"undated gets a date", [](Fixture &f, EntryWriter &w) { edit(f, w, 5, [](BalanceEntry &e) { e.BalanceDate = QDate(2024, 3, 4); }); }},
            {"dated loses its date", [](Fixture &f, EntryWriter &w) { edit(f, w, 17, [](BalanceEntry &e) { e.BalanceDate = QDate(); }); }},
            {"deleted", [](Fixture &f, EntryWriter &w) { QVERIFY(w.remove(f.ids.at(8))); }},
            {"undated deleted", [](Fixture &f, EntryWriter &w) { QVERIFY(w.remove(f.ids.at(16))); }},
            {"several in one transaction", [](Fixture &f, EntryWriter &w) {
                 auto a = entry(QDate(2024, 3, 7), 1, 2500, f.cash);
                 auto b = entry(QDate(2024, 3, 7), 2, 2500, f.bank); // a transfer's two sides
                 w.write(a);
                 w.write(b);
                 edit(f, w, 4, [](BalanceEntry &e) { e.BalanceDate = QDate(2024, 3, 9); });
                 QCOMPARE(w.removeAll({f.ids.at(1), f.ids.at(22)}), 2);
             }},
            {"a pair moved together to another day", [](Fixture &f, EntryWriter &w) {
                 auto a = entry(QDate(2024, 3, 4), 2, 800, f.cash);
                 auto b = entry(QDate(2024, 3, 4), 1, 800, f.bank);
                 w.write(a);
                 w.write(b);
                 for (BalanceEntry *e : {&a, &b}) {
                     e->BalanceDate = QDate(2024, 3, 10);
                     e->Amount = Money::fromCents(950);
                     w.write(*e);
                 }
             }},
            {"two entries passing each other", [](Fixture &f, EntryWriter &w) {
                 edit(f, w, 6, [](BalanceEntry &e) { e.BalanceDate = QDate(2024, 3, 9); });
                 edit(f, w, 18, [&](BalanceEntry &e) { e.BalanceDate = QDate(2024, 3, 3); e.AccountID = f.cash; });
                 edit(f, w, 11, [](BalanceEntry &e) { e.BalanceDate = QDate(); });
             }},
        };
        for (const QString &engine : testdb::engines())
            for (const auto &[name, write] : writes)
                QTest::newRow(qPrintable(engine + QLatin1Char(' ') + QLatin1String(name))) << engine << write;
    }
    void writesStayExact()
    {
        QFETCH(QString, engine);
        QFETCH(Write, write);
        Fixture f(engine);
        QCOMPARE(f.wrongBalances(), QStringList());
        // the shift alone does it: the check agrees, nothing is logged
        QTest::failOnWarning(QRegularExpression(QStringLiteral("disagree")));
        Database::Transaction tx(f.db);
        RecalcPlanner planner;
        EntryWriter w(f.db, planner);
        write(f, w);
        const RecalcPlan plan = planner.plan(false);
        QVERIFY(!plan.moves.isEmpty());
        QVERIFY(BalanceShift::apply(f.db, plan.moves));
        tx.commit();
        QCOMPARE(f.wrongBalances(), QStringList());
        // folded into the rows, the stored balances alone are the running ones
        BalanceShift::fold(f.db);
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT COUNT(*) FROM BalancePending")).toInt(), 0);
        QCOMPARE(f.wrongBalances(true), QStringList());
    }

    // Many writes one after the other, of every kind and place: the shifts pile up and are folded
    // into the rows once more than FoldAt are pending; every running balance is right after each
    // write, and the stored ones alone after the last fold.
    // (With undated entries among the places, and without: a fold then takes another way.)
    void manyWritesFoldOnTheWay_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("undated");
        for (const QString &engine : testdb::engines()) {
            QTest::newRow(qPrintable(engine + QStringLiteral(" dated"))) << engine << false;
            QTest::newRow(qPrintable(engine + QStringLiteral(" undated too"))) << engine << true;
        }
    }
    void manyWritesFoldOnTheWay()
    {
        QFETCH(QString, engine);
        QFETCH(bool, undated);
        Fixture f(engine);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("disagree")));
        const int accounts[] = {f.cash, f.bank, f.card, 0};
        qint64 mostPending = 0;
        bool folded = false;
        for (int i = 0; i < 150; ++i) {
            Database::Transaction tx(f.db);
            RecalcPlanner planner;
            EntryWriter w(f.db, planner);
            const QDate date = undated && i % 13 == 4 ? QDate() : QDate(2024, 3, 1 + (i * 7) % 14);
            // without undated places, the fixture's undated entries are left alone
            const int target = (i * (i % 3 == 1 ? 5 : 3)) % f.ids.size();
            const bool leave = !undated && !EntryWriter::load(f.db, f.ids.at(target))->BalanceDate.isValid();
            switch (leave ? 0 : i % 3) {
            case 0: {
                auto e = entry(date, 1 + i % 2, 500 + 91 * i, accounts[i % 4]);
                w.write(e);
                f.ids << e.BalanceID;
                break;
            }
            case 1:
                edit(f, w, target, [&](BalanceEntry &e) {
                    e.BalanceDate = date;
                    e.Amount = Money::fromCents(300 + 17 * i);
                    e.AccountID = accounts[(i + 1) % 4];
                });
                break;
            default:
                w.remove(f.ids.takeAt(target));
            }
            QVERIFY(BalanceShift::apply(f.db, planner.plan(false).moves));
            tx.commit();
            QCOMPARE(f.wrongBalances(), QStringList());
            const qint64 pending = f.db.scalar(QStringLiteral("SELECT COUNT(*) FROM BalancePending")).toLongLong();
            folded = folded || pending < mostPending;
            mostPending = std::max(mostPending, pending);
        }
        QVERIFY(folded);
        QVERIFY(mostPending <= BalanceShift::FoldAt);
        BalanceShift::fold(f.db);
        QCOMPARE(f.wrongBalances(true), QStringList());
    }

    // An amount changed behind the program's back before the write: the running balances no longer
    // add up, the last ones disagree with the monthly sums, the disagreement is logged, and the data
    // module's plan recomputes instead, leaving every balance right.
    void wrongBeforeFallsBack_data() { testdb::addEngines(); }
    void wrongBeforeFallsBack()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.db.exec(QStringLiteral("UPDATE Balance SET Money = Money + 1 WHERE BalanceID = ?"), {f.ids.at(0)});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("disagrees with its monthly sums")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("disagree with the monthly sums")));
        Database::Transaction tx(f.db);
        RecalcPlanner planner;
        auto e = entry(QDate(2024, 3, 3), 1, 100, f.cash);
        EntryWriter(f.db, planner).write(e);
        f.dm.ApplyRecalc(planner.plan(false));
        tx.commit();
        QCOMPARE(f.wrongBalances(), QStringList());
    }

    // A date known without the entry (a plain touch) makes a date-based plan: no moves.
    void plainTouchPlansByDate()
    {
        RecalcPlanner planner;
        EntryMove m;
        m.balanceId = 1;
        m.after = true;
        m.newDate = QStringLiteral("2024-03-01");
        m.newAccount = 2;
        planner.moved(m);
        QCOMPARE(planner.plan().moves.size(), 1);
        QCOMPARE(planner.plan(), (RecalcPlan{{{2, QDate(2024, 3, 1)}}, QDate(2024, 3, 1), false}));
        planner.touch(2, QDate(2024, 2, 1));
        QVERIFY(planner.plan().moves.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBalanceShift)
#include "tst_balanceshift.moc"
