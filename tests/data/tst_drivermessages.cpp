// A failed statement inside a PostgreSQL transaction: the error reaches the caller, the driver's
// "Unable to free statement" lines for the statements freed before the rollback do not reach the
// log, and other messages still do. The engines' errors reach the user in the program's own words.

#include "Database.h"
#include "TestDb.h"

#include <QRegularExpression>
#include <QTest>

#include <list>

class TestDriverMessages : public QObject {
    Q_OBJECT

private slots:
    // The same fault gives the same message on both engines, without the engine's English.
    void errorsInUsersWords_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("setup");     // run on the connection before the failing statement
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");   // the start of the message
        for (const QString &e : testdb::engines()) {
            const bool pg = e == QLatin1String("pg");
            const QByteArray tag = e.toLatin1() + ": ";
            QTest::newRow(tag + "read-only") << e
                << (pg ? QStringLiteral("SET default_transaction_read_only = on") : QStringLiteral("PRAGMA query_only = 1"))
                << QStringLiteral("INSERT INTO T (ID, Name) VALUES (2, 'b')") << QStringLiteral("帐套只能读取，不能写入");
            QTest::newRow(tag + "duplicate key") << e << QString()
                << QStringLiteral("INSERT INTO T (ID, Name) VALUES (1, 'b')") << QStringLiteral("已有相同的记录");
            QTest::newRow(tag + "missing value") << e << QString()
                << QStringLiteral("INSERT INTO T (ID, Name) VALUES (2, NULL)") << QStringLiteral("缺少必须填写的内容");
            QTest::newRow(tag + "unknown to us") << e << QString()
                << QStringLiteral("SELECT Nope FROM T") << QStringLiteral("数据库操作失败（数据库返回：");
        }
    }
    void errorsInUsersWords()
    {
        QFETCH(QString, engine);
        QFETCH(QString, setup);
        QFETCH(QString, statement);
        QFETCH(QString, message);
        testdb::EmptyDb empty(engine);
        auto db = empty.connect();
        db->exec(QStringLiteral("CREATE TABLE T (ID integer PRIMARY KEY, Name varchar(10) NOT NULL)"));
        db->exec(QStringLiteral("INSERT INTO T (ID, Name) VALUES (1, 'a')"));
        if (!setup.isEmpty())
            db->exec(setup);
        try {
            db->exec(statement);
            QFAIL("the statement did not fail");
        } catch (const DbError &e) {
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
            QVERIFY2(!e.message().contains(QLatin1String("Unable to")), qPrintable(e.message())); // no driver text
        }
    }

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
