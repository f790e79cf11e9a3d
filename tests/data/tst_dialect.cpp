// Each piece of engine-specific SQL gives the same result on every engine.
#include "Database.h"
#include "TestDb.h"

#include <QtTest>

// Each test runs once for each engine that testdb::addEngines lists, on a fresh empty database, so
// keys and counts start from nothing.
class TestDialect : public QObject {
    Q_OBJECT
private slots:
    // The dialect's prepared loop: bound values and NULLs go in and come out exact, a bind after a
    // run starts the next run, an error names the statement. SQLite runs it on its own library.
    void preparedLoop_data() { testdb::addEngines(); }
    void preparedLoop()
    {
        QFETCH(QString, engine);
        testdb::EmptyDb empty(engine);
        auto db = empty.connect();
        // Only SQLite reports a native loop; the rest of the test expects identical results either
        // way.
        QCOMPARE(db->sql().hasNativeLoop(), engine == QLatin1String("sqlite"));
        db->exec(QStringLiteral("CREATE TABLE T (K integer, M %1, S varchar(20))").arg(db->sql().moneyColumnType()));
        // This is the negative edge of the money range, the same value the second test stores;
        // parse returns an optional, which is taken as present.
        const Money big = *Money::parse(QStringLiteral("-10099999985324.4568"));
        {
            // The braces end the insert loop's lifetime before the select loop is prepared on the
            // same connection.
            const auto ins = db->prepareLoop(QStringLiteral("INSERT INTO T (K, M, S) VALUES (?, ?, ?)"));
            for (int k = 1; k <= 3; ++k) {
                ins->bindInt(0, k);
                // Row 1 holds the big amount, row 2 the dialect's money NULL and row 3 three
                // cents; row 3 also gets a NULL text through a null QVariant.
                ins->bind(1, k == 2 ? db->sql().moneyNull() : db->toDb(k == 1 ? big : Money::fromCents(k)));
                ins->bind(2, k == 3 ? QVariant() : QVariant(QStringLiteral("第%1行").arg(k)));
                // Each execOnce runs with the three values bound just before it, so one prepared
                // statement serves every row.
                ins->execOnce();
            }
        }
        const auto sel = db->prepareLoop(QStringLiteral("SELECT K, M, S FROM T WHERE K >= ? ORDER BY K"));
        // The second pass rebinds after the first pass has run to the end: from 1 it yields keys
        // 1, 2 and 3, and from 3 only key 3.
        for (int from : {1, 3}) {
            sel->bindInt(0, from);
            QList<qint64> keys;
            while (sel->next()) {
                keys << sel->int64(0);
                if (sel->int64(0) == 1)
                    QCOMPARE(sel->money(1), std::optional<Money>(big));
                QCOMPARE(sel->isNull(1), sel->int64(0) == 2);
                QCOMPARE(sel->isNull(2), sel->int64(0) == 3);
            }
            QCOMPARE(keys, from == 1 ? (QList<qint64>{1, 2, 3}) : (QList<qint64>{3}));
            // Another next after the end stays false instead of restarting the run.
            QVERIFY(!sel->next());
        }
        // A bad column must raise DbError no later than the first next, whichever step the engine
        // reports it at.
        QVERIFY_THROWS_EXCEPTION(DbError, db->prepareLoop(QStringLiteral("SELECT NoSuchColumn FROM T"))->next());
    }

    void samePiecesSameResults_data() { testdb::addEngines(); }
    void samePiecesSameResults()
    {
        QFETCH(QString, engine);
        testdb::EmptyDb empty(engine);
        auto dbp = empty.connect();
        const Database &db = *dbp;
        const SqlDialect &sql = db.sql();

        // identity and column DDL
        db.exec(QStringLiteral("CREATE TABLE T (%1, Name varchar(20), D %2, M %3)")
                    .arg(sql.identityColumn(QStringLiteral("ID")),
                         engine == QLatin1String("pg") ? QStringLiteral("timestamp") : QStringLiteral("TEXT"),
                         engine == QLatin1String("pg") ? QStringLiteral("numeric(19,4)") : QStringLiteral("INTEGER")));
        db.exec(sql.addColumn(QStringLiteral("T"), QStringLiteral("Extra"), QStringLiteral("integer")));
        QVERIFY(db.hasColumn(QStringLiteral("T"), QStringLiteral("Extra")));
        // A lower-case 't' finds table T, so the table lookup ignores case.
        QVERIFY(db.tableExists(QStringLiteral("t")));
        QVERIFY(!db.tableExists(QStringLiteral("NoSuchTable")));
        QCOMPARE(db.columnLength(QStringLiteral("T"), QStringLiteral("Name")), 20);
        // Name was declared varchar(20); the integer column has no declared length and reports -1.
        QCOMPARE(db.columnLength(QStringLiteral("T"), QStringLiteral("Extra")), -1);

        // insert returning the key; money at the edges of its range, exact both ways
        const QStringList amounts{QStringLiteral("99999999999999.9999"), QStringLiteral("-10099999985324.4568"),
                                  QStringLiteral("0.0001"), QStringLiteral("-0.0001"), QStringLiteral("0.0000")};
        QList<qint64> ids;
        const QList<QDate> dates{QDate(2024, 12, 31), QDate(), QDate(2023, 1, 5), QDate(), QDate(2024, 2, 29)};
        const QStringList names{QStringLiteral("Abc"), QStringLiteral("a%b"), QStringLiteral("a_b"), QStringLiteral("ABC'd"),
                                QStringLiteral("x\\y")};
        for (int i = 0; i < amounts.size(); ++i)
            ids << db.insert(QStringLiteral("INSERT INTO T (Name, D, M) VALUES (?, ?, ?)"),
                             {names[i], db.toDb(dates[i]), db.toDb(*Money::parse(amounts[i]))}, QStringLiteral("ID"));
        // On a fresh table the identity column hands out 1 to 5 in insertion order, and insert
        // returns each one through the named key column.
        QCOMPARE(ids, (QList<qint64>{1, 2, 3, 4, 5}));
        // Each amount comes back as the same four-place decimal string, including the sign of the
        // smallest values and 0.0000.
        for (int i = 0; i < amounts.size(); ++i)
            QCOMPARE(db.money(db.scalar(QStringLiteral("SELECT M FROM T WHERE ID = ?"), {ids[i]})).toDecimalString(), amounts[i]);
        // sums stay exact
        QCOMPARE(db.money(db.scalar(QStringLiteral("SELECT SUM(M) FROM T WHERE ID IN (1, 2, 3)"))).toDecimalString(),
                 QStringLiteral("89900000014675.5432"));
        // 1.0001 + (-10099999985324.4568 + 0.0001) = -10099999985323.4566, with the bound value
        // entering the sum through the dialect's moneyParameter placeholder.
        QCOMPARE(db.money(db.scalar(QStringLiteral("SELECT %1 + SUM(M) FROM T WHERE ID IN (2, 3)").arg(sql.moneyParameter()),
                                    {db.toDb(*Money::parse(QStringLiteral("1.0001")))}))
                     .toDecimalString(),
                 QStringLiteral("-10099999985323.4566"));

        // undated first, then by date, then the tie-breaker
        QSqlQuery q = db.exec(QStringLiteral("SELECT ID FROM T ORDER BY %1").arg(sql.orderNullsFirst(QStringLiteral("D"), QStringLiteral("ID"))));
        QList<qint64> order;
        while (q.next())
            order << q.value(0).toLongLong();
        // IDs 2 and 4 have no date, so they come first in ID order; the dated rows follow from
        // oldest to newest: 3, 5, 1.
        QCOMPARE(order, (QList<qint64>{2, 4, 3, 5, 1}));

        // year and month
        QCOMPARE(db.scalar(QStringLiteral("SELECT %1 FROM T WHERE ID = 5").arg(db.yearExpr(QStringLiteral("D")))).toInt(), 2024);
        QCOMPARE(db.scalar(QStringLiteral("SELECT %1 FROM T WHERE ID = 5").arg(db.monthExpr(QStringLiteral("D")))).toInt(), 2);

        // LIKE: case-insensitive, wildcards in the text are plain characters
        auto likeCount = [&](const QString &pattern) {
            return db.scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE %1").arg(db.likeClause(QStringLiteral("Name"))), {pattern}).toInt();
        };
        // abc matches both Abc and ABC'd regardless of case, so the count is 2.
        QCOMPARE(likeCount(Database::containsPattern(QStringLiteral("abc"))), 2);
        // The percent sign matches only itself, so only a%b counts.
        QCOMPARE(likeCount(Database::containsPattern(QStringLiteral("%"))), 1);
        QCOMPARE(likeCount(Database::containsPattern(QStringLiteral("_"))), 1);
        // A backslash in the text matches only x\y, so it is not read as an escape.
        QCOMPARE(likeCount(Database::containsPattern(QStringLiteral("\\"))), 1);
        // A prefix of A matches Abc, a%b, a_b and ABC'd but not x\y, which gives 4.
        QCOMPARE(likeCount(Database::prefixPattern(QStringLiteral("A"))), 4);

        // numeric-text test
        const QList<QPair<QString, bool>> texts{{QStringLiteral("12"), true},     {QStringLiteral(" -1.5 "), true},
                                                 {QStringLiteral("+.5"), true},    {QStringLiteral("12元"), false},
                                                 {QStringLiteral("1,000"), false}, {QStringLiteral("1.2.3"), false},
                                                 {QStringLiteral("--1"), false},   {QStringLiteral(""), false}};
        // Surrounding spaces, a sign and a leading point are accepted; a unit character, a
        // thousands comma, a second point, a doubled sign and empty text are not.
        for (const auto &t : texts) {
            // The CAST gives the bound text a varchar type on every engine before isNumericText
            // tests it.
            const bool isNumber = db.scalar(QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END FROM (SELECT CAST(? AS varchar(20)) AS v) s")
                                                .arg(sql.isNumericText(QStringLiteral("v"))),
                                            {t.first})
                                      .toInt() == 1;
            QVERIFY2(isNumber == t.second, qPrintable(t.first));
        }

        // upsert keeps the existing row
        db.exec(QStringLiteral("CREATE UNIQUE INDEX IX_T_Name ON T (Name)"));
        // Abc already exists under the new unique index, so the rewritten insert must neither fail
        // nor add a row, and the count stays at 5.
        db.exec(sql.insertIgnoringDuplicates(QStringLiteral("INSERT INTO T (Name) VALUES (?)")), {QStringLiteral("Abc")});
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 5);
    }
};

QTEST_MAIN(TestDialect)
#include "tst_dialect.moc"
