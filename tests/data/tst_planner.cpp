#include "EntryWriter.h"
#include "RecalcPlanner.h"
#include "Schema.h"
#include "TestDb.h"

#include <QTest>

// Which running balances a change needs rewritten: the planner's rule over the places an entry was
// and is now, and the places the entry writer reports for the rows it stores, moves and deletes.
namespace {

using Touches = QVector<QPair<int, QDate>>;

const QDate d1(2024, 3, 1), d2(2024, 3, 9);

} // namespace

Q_DECLARE_METATYPE(RecalcPlan)

class TestPlanner : public QObject {
    Q_OBJECT
private slots:
    void plan_data()
    {
        QTest::addColumn<QDate>("bound"); // the total at the latest from (deletions: today)
        QTest::addColumn<Touches>("touches");
        QTest::addColumn<RecalcPlan>("plan");
        QTest::newRow("nothing") << QDate() << Touches{} << RecalcPlan{};
        QTest::newRow("new entry") << QDate() << Touches{{5, d2}} << RecalcPlan{{{5, d2}}, d2, false};
        QTest::newRow("new entry without account") << QDate() << Touches{{0, d2}} << RecalcPlan{{}, d2, false};
        QTest::newRow("same account, later date") << QDate() << Touches{{5, d1}, {5, d2}} << RecalcPlan{{{5, d1}}, d1, false};
        QTest::newRow("moved to another account, earlier date")
            << QDate() << Touches{{5, d2}, {6, d1}} << RecalcPlan{{{5, d2}, {6, d1}}, d1, false};
        QTest::newRow("moved away from any account") << QDate() << Touches{{5, d1}, {0, d2}} << RecalcPlan{{{5, d1}}, d1, false};
        QTest::newRow("had no account, later date") << QDate() << Touches{{0, d1}, {6, d2}} << RecalcPlan{{{6, d2}}, d1, false};
        QTest::newRow("undated entry: its account and the total from the first entry")
            << QDate() << Touches{{5, d2}, {5, QDate()}} << RecalcPlan{{{5, QDate()}}, QDate(), false, true};
        // A deletion recomputes the total from today at the latest.
        const QDate today(2024, 3, 28), later(2030, 1, 1);
        QTest::newRow("deleted after today") << today << Touches{{1, later}} << RecalcPlan{{{1, later}}, today, false};
        QTest::newRow("deleted before today") << today << Touches{{1, d1}} << RecalcPlan{{{1, d1}}, d1, false};
        QTest::newRow("deleted with an undated one")
            << today << Touches{{1, later}, {0, QDate()}} << RecalcPlan{{{1, later}}, QDate(), false, true};
    }
    void plan()
    {
        QFETCH(QDate, bound);
        QFETCH(Touches, touches);
        QFETCH(RecalcPlan, plan);
        RecalcPlanner planner(bound);
        for (const auto &[account, date] : touches)
            planner.touch(account, date);
        QCOMPARE(planner.isEmpty(), touches.isEmpty());
        QCOMPARE(planner.plan(false), plan);
        plan.refreshJournal = true;
        QCOMPARE(planner.plan(true), plan);
    }

    // The writer reports the stored place of an entry it moves as well as the new one: the editor
    // keeps no record of where the entry was.
    void writerReportsStoredPlace_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("toAccount"); // 1, 2 or 0 (none)
        QTest::addColumn<QDate>("toDate");
        QTest::addColumn<RecalcPlan>("plan");
        for (const QString &e : testdb::engines()) {
            QTest::newRow(qPrintable(e + QStringLiteral(" other account, earlier")))
                << e << 2 << d1 << RecalcPlan{{{1, d2}, {2, d1}}, d1, false};
            QTest::newRow(qPrintable(e + QStringLiteral(" same account, later")))
                << e << 1 << QDate(2024, 4, 1) << RecalcPlan{{{1, d2}}, d2, false};
            QTest::newRow(qPrintable(e + QStringLiteral(" no account, undated")))
                << e << 0 << QDate() << RecalcPlan{{{1, d2}}, QDate(), false, true};
        }
    }
    void writerReportsStoredPlace()
    {
        QFETCH(QString, engine);
        QFETCH(int, toAccount);
        QFETCH(QDate, toDate);
        QFETCH(RecalcPlan, plan);
        testdb::EmptyDb empty(engine);
        auto db = empty.connect();
        Schema::createAccountSet(*db);
        BalanceEntry e;
        e.AccountID = 1;
        e.BalanceDate = d2;
        e.Amount = Money::fromUnits(5);
        {
            RecalcPlanner planner;
            Database::Transaction tx(*db);
            EntryWriter(*db, planner).write(e);
            tx.commit();
            QCOMPARE(planner.plan(), (RecalcPlan{{{1, d2}}, d2, false}));
        }
        // Moving it touches where it was stored and where it goes.
        BalanceEntry moved = *EntryWriter::load(*db, e.BalanceID);
        moved.AccountID = toAccount;
        moved.BalanceDate = toDate;
        RecalcPlanner planner;
        {
            Database::Transaction tx(*db);
            EntryWriter(*db, planner).write(moved);
            tx.commit();
        }
        QCOMPARE(planner.plan(), plan);
        // Deleting it touches where it is now.
        RecalcPlanner deletion(QDate(2024, 12, 31));
        {
            Database::Transaction tx(*db);
            QVERIFY(EntryWriter(*db, deletion).remove(e.BalanceID));
            tx.commit();
        }
        RecalcPlanner expected(QDate(2024, 12, 31));
        expected.touch(toAccount, toDate);
        QCOMPARE(deletion.plan(), expected.plan());
    }
};

QTEST_GUILESS_MAIN(TestPlanner)
#include "tst_planner.moc"
