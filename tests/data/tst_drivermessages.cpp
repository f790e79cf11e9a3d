// A failed statement inside a PostgreSQL transaction: the error reaches the caller, the driver's
// "Unable to free statement" lines for the statements freed before the rollback do not reach the
// log, and other messages still do.

#include "Database.h"
#include "TestDb.h"

#include <QRegularExpression>
#include <QTest>

#include <list>

class TestDriverMessages : public QObject {
    Q_OBJECT

private slots:
    void failedStatementInTransaction_data() { testdb::addEngines(); }
    void failedStatementInTransaction()
    {
        QFETCH(QString, engine);
        testdb::EmptyDb empty(engine);
        auto db = empty.connect();
        db->exec(QStringLiteral("CREATE TABLE T (ID integer PRIMARY KEY, Name varchar(10))"));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Unable to free statement")));
        bool failed = false;
        {
            Database::Transaction tx(*db);
            // Prepared statements still alive when the transaction breaks, freed before the rollback.
            std::list<QSqlQuery> held;
            for (int i = 0; i < 50; ++i)
                held.push_back(db->exec(QStringLiteral("INSERT INTO T (ID, Name) VALUES (?, ?)"), {i, QStringLiteral("n")}));
            try {
                db->exec(QStringLiteral("INSERT INTO T (ID, Name) VALUES (?, ?)"), {1, QStringLiteral("dup")});
            } catch (const DbError &) {
                failed = true;
            }
            held.clear();
        }
        QVERIFY(failed);
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0); // rolled back
        // the connection goes on working, and other warnings are not swallowed
        db->exec(QStringLiteral("INSERT INTO T (ID, Name) VALUES (?, ?)"), {1, QStringLiteral("ok")});
        QCOMPARE(db->scalar(QStringLiteral("SELECT Name FROM T WHERE ID = ?"), {1}).toString(), QStringLiteral("ok"));
        QTest::ignoreMessage(QtWarningMsg, "a warning of our own");
        qWarning("a warning of our own");
    }
};

QTEST_GUILESS_MAIN(TestDriverMessages)
#include "tst_drivermessages.moc"
