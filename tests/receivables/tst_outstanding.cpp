// Outstanding amounts per counterparty and their split by the age of the debt.
#include "OutstandingStore.h"
#include "tst_debt_fixture.h"

using namespace debttest;

Q_DECLARE_METATYPE(DebtKind)

class TestOutstanding : public QObject {
    Q_OBJECT
private slots:
    void byCounterparty_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<DebtKind>("kind");
        for (const QString &e : engines()) {
            QTest::newRow(qPrintable(e + QStringLiteral("/receivable"))) << e << DebtKind::Receivable;
            QTest::newRow(qPrintable(e + QStringLiteral("/payable"))) << e << DebtKind::Payable;
        }
    }
    // Sums per name, with the settled amount derived from the stored balance: an empty and a missing
    // name are one row, an overpaid name shows a negative outstanding amount, and the filter
    // matches quotes and percent signs literally.
    void byCounterparty()
    {
        QFETCH(QString, engine);
        QFETCH(DebtKind, kind);
        Book b(engine);
        const DebtBook &book = DebtBook::of(kind);
        DebtStore s(b.dm, book);
        auto add = [&](const QString &name, Money should, Money real) -> int {
            DebtRecord r = debt(b.cash, QDate(2024, 1, 1), should, real, QDate(), name);
            s.save(r, b.login);
            return r.id;
        };
        add(QStringLiteral("甲'公司"), yuan(100), yuan(10));
        const int a2 = add(QStringLiteral("甲'公司"), yuan(50), yuan(0));
        QVERIFY(a2 > 0);
        add(QStringLiteral("乙100%"), yuan(30), yuan(0));
        add(QStringLiteral("乙1000"), yuan(7), yuan(0));
        // an empty name (the payables editor asks for one; older rows may lack it) next to a missing one
        b.db().exec(QStringLiteral("INSERT INTO %1 (%2, %3, Balance) VALUES (?, ?, ?)").arg(book.table, book.counterparty, book.should),
                    {QStringLiteral(""), b.db().toDb(yuan(5)), b.db().toDb(yuan(4))});
        b.db().exec(QStringLiteral("INSERT INTO %1 (%2, %3, Balance) VALUES (NULL, ?, ?)").arg(book.table, book.counterparty, book.should),
                    {b.db().toDb(yuan(3)), b.db().toDb(yuan(3))});
        SettlementRecord over = settlement(a2, b.cash, QDate(2024, 1, 2), yuan(50));
        s.saveSettlement(over, b.login);
        over.Amount = yuan(200); // edited beyond what is owed
        s.saveSettlement(over, b.login);

        OutstandingStore o(b.db(), book);
        const auto rows = o.byCounterparty(QString());
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].name, QString());
        QCOMPARE(rows[0].should, yuan(8));
        QCOMPARE(rows[0].settled, yuan(1));
        QCOMPARE(rows[0].balance, yuan(7));
        QCOMPARE(rows[1].name, QStringLiteral("乙100%"));
        QCOMPARE(rows[3].name, QStringLiteral("甲'公司"));
        QCOMPARE(rows[3].should, yuan(150));
        QCOMPARE(rows[3].settled, yuan(210));
        QCOMPARE(rows[3].balance, yuan(-60));

        const auto quote = o.byCounterparty(QStringLiteral(" ' "));
        QCOMPARE(quote.size(), 1);
        QCOMPARE(quote[0].name, QStringLiteral("甲'公司"));
        const auto percent = o.byCounterparty(QStringLiteral("100%"));
        QCOMPARE(percent.size(), 1);
        QCOMPARE(percent[0].name, QStringLiteral("乙100%"));
        QCOMPARE(o.byCounterparty(QStringLiteral("无此单位")).size(), 0);

        // The aging of the same rows adds up to the same outstanding amounts.
        const auto aging = o.aging(QString(), QDate(2024, 3, 1));
        QCOMPARE(aging.size(), rows.size());
        for (int i = 0; i < aging.size(); ++i) {
            QCOMPARE(aging[i].name, rows[i].name);
            QCOMPARE(aging[i].balance, rows[i].balance);
            Money sum;
            for (Money m : aging[i].buckets)
                sum += m;
            QCOMPARE(sum, rows[i].balance);
        }
    }

    void buckets_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("bucket");
        QTest::newRow("future") << -3 << 0;
        QTest::newRow("today") << 0 << 0;
        QTest::newRow("30") << 30 << 0;
        QTest::newRow("31") << 31 << 1;
        QTest::newRow("90") << 90 << 1;
        QTest::newRow("91") << 91 << 2;
        QTest::newRow("180") << 180 << 2;
        QTest::newRow("181") << 181 << 3;
        QTest::newRow("365") << 365 << 3;
        QTest::newRow("366") << 366 << 4;
    }
    void buckets()
    {
        QFETCH(int, days);
        QFETCH(int, bucket);
        QCOMPARE(OutstandingStore::bucketOf(days), bucket);
        const QDate today(2024, 12, 31);
        const auto split = OutstandingStore::allocate({{today.addDays(-days), yuan(10)}}, Money(), today);
        QCOMPARE(split[bucket], yuan(10));
    }

    void fifo_data()
    {
        QTest::addColumn<qint64>("settled");
        QTest::addColumn<QList<qint64>>("expected"); // yuan per bucket
        // debts: 100 over a year old, 50 at 100 days, 30 at 10 days, one undated 20 (oldest)
        QTest::newRow("nothing settled") << qint64(0) << QList<qint64>{30, 0, 50, 0, 120};
        QTest::newRow("undated first") << qint64(20) << QList<qint64>{30, 0, 50, 0, 100};
        QTest::newRow("oldest first") << qint64(130) << QList<qint64>{30, 0, 40, 0, 0};
        QTest::newRow("all settled") << qint64(200) << QList<qint64>{0, 0, 0, 0, 0};
        QTest::newRow("overpaid") << qint64(260) << QList<qint64>{-60, 0, 0, 0, 0};
    }
    // Settled money pays the oldest debts first; an overpayment lowers the newest bucket.
    void fifo()
    {
        QFETCH(qint64, settled);
        QFETCH(QList<qint64>, expected);
        const QDate today(2024, 12, 31);
        const QVector<OutstandingStore::Debt> debts = {{today.addDays(-10), yuan(30)},
                                                       {today.addDays(-400), yuan(100)},
                                                       {QDate(), yuan(20)},
                                                       {today.addDays(-100), yuan(50)}};
        const auto split = OutstandingStore::allocate(debts, yuan(settled), today);
        for (int i = 0; i < AgingRow::BucketCount; ++i)
            QCOMPARE(split[i], yuan(expected[i]));
    }

    void agingFromStore_data() { testdb::addEngines(); }
    // Per counterparty from the stored rows, at the 30/31 and 365/366 day edges, with FIFO.
    void agingFromStore()
    {
        QFETCH(QString, engine);
        Book b(engine);
        DebtStore s(b.dm, DebtBook::receivables());
        const QDate today(2025, 1, 31);
        auto add = [&](int daysOld, qint64 should, qint64 real, const QString &name) {
            DebtRecord r = debt(b.cash, today.addDays(-daysOld), yuan(should), yuan(real), QDate(), name);
            s.save(r, b.login);
        };
        add(30, 10, 0, QStringLiteral("甲"));
        add(31, 20, 0, QStringLiteral("甲"));
        add(365, 40, 0, QStringLiteral("甲"));
        add(366, 80, 0, QStringLiteral("甲"));
        add(366, 100, 70, QStringLiteral("乙")); // the 70 received pays the 366-day debt first
        add(10, 5, 0, QStringLiteral("乙"));
        // an undated debt counts as the oldest; a credit (a negative amount owed) pays the oldest first
        const QString raw = QStringLiteral("INSERT INTO AccountReceivable (CustomerName, HappenDate, ShouldReceive, Balance) VALUES (?, ?, ?, ?)");
        b.db().exec(raw, {QStringLiteral("癸"), QVariant(), b.db().toDb(yuan(9)), b.db().toDb(yuan(9))});
        b.db().exec(raw, {QStringLiteral("癸"), b.db().toDb(today.addDays(-400)), b.db().toDb(yuan(12)), b.db().toDb(yuan(12))});
        b.db().exec(raw, {QStringLiteral("癸"), b.db().toDb(today.addDays(-3)), b.db().toDb(yuan(-15)), b.db().toDb(yuan(-15))});
        b.db().exec(raw, {QStringLiteral("癸"), b.db().toDb(today.addDays(-100)), b.db().toDb(yuan(8)), b.db().toDb(yuan(8))});
        OutstandingStore o(b.db(), DebtBook::receivables());
        const auto rows = o.aging(QString(), today);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[2].name, QStringLiteral("癸")); // names in code order: 乙, 甲, 癸
        QCOMPARE(rows[2].buckets, (std::array<Money, 5>{Money(), Money(), yuan(8), Money(), yuan(6)}));
        QCOMPARE(rows[2].balance, yuan(14));
        QCOMPARE(rows[0].name, QStringLiteral("乙"));
        QCOMPARE(rows[0].buckets, (std::array<Money, 5>{yuan(5), Money(), Money(), Money(), yuan(30)}));
        QCOMPARE(rows[1].buckets, (std::array<Money, 5>{yuan(10), yuan(20), Money(), yuan(40), yuan(80)}));
        QCOMPARE(rows[1].balance, yuan(150));
        QCOMPARE(o.aging(QStringLiteral("乙"), today).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestOutstanding)
#include "tst_outstanding.moc"
