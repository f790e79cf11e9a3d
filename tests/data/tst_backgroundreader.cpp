// Reads off the GUI thread: results arrive on the caller's thread, a superseded or cancelled read
// never reports, a running statement is interrupted, errors are reported, both engines.
#include "BackgroundReader.h"
#include "Database.h"
#include "TestDb.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

class TestBackgroundReader : public QObject {
    Q_OBJECT

    // A statement that runs for a long time unless interrupted.
    static QString slowQuery(const Database &db)
    {
        return db.dialect() == Dialect::PostgreSQL
            ? QStringLiteral("SELECT pg_sleep(60)")
            : QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 2000000000) "
                             "SELECT COUNT(*) FROM c");
    }

private slots:
    void results_data() { testdb::addEngines(); }
    void results()
    {
        QFETCH(QString, engine);
        testdb::EmptyDb empty(engine);
        auto db = empty.connect();
        db->exec(QStringLiteral("CREATE TABLE T (N integer)"));
        db->exec(QStringLiteral("INSERT INTO T (N) VALUES (1), (2), (3)"));

        BackgroundReader reader(empty.connStr());
        QSignalSpy busy(&reader, &BackgroundReader::busyChanged);
        std::optional<qint64> sum;
        QThread *deliveredOn = nullptr;
        QThread *ranOn = nullptr;
        reader.read<qint64>(
            [&ranOn](const Database &d) {
                ranOn = QThread::currentThread();
                return d.scalar(QStringLiteral("SELECT SUM(N) FROM T")).toLongLong();
            },
            [&](qint64 v) {
                sum = v;
                deliveredOn = QThread::currentThread();
            });
        QVERIFY(reader.isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(sum.has_value(), 30000);
        QCOMPARE(*sum, 6);
        QCOMPARE(deliveredOn, QThread::currentThread());
        QVERIFY(ranOn && ranOn != QThread::currentThread());
        QVERIFY(!reader.isBusy());
        QCOMPARE(busy.count(), 2);

        // A failing read reports the engine's message and does not call `done`.
        QString error;
        bool doneCalled = false;
        reader.read<int>([](const Database &d) { return d.scalar(QStringLiteral("SELECT X FROM NoSuchTable")).toInt(); },
                         [&](int) { doneCalled = true; }, [&](const QString &e) { error = e; });
        QTRY_VERIFY_WITH_TIMEOUT(!error.isEmpty(), 30000);
        QVERIFY(!doneCalled);
    }

    void supersededAndCancelled_data() { testdb::addEngines(); }
    void supersededAndCancelled()
    {
        QFETCH(QString, engine);
        testdb::EmptyDb empty(engine);
        auto db = empty.connect();
        BackgroundReader reader(empty.connStr());

        // A slow read superseded by a quick one: only the quick one reports, and the slow
        // statement is interrupted (the quick answer would otherwise wait a minute behind it).
        QStringList reported;
        QStringList errors;
        const QString slow = slowQuery(*db);
        reader.read<QString>([slow](const Database &d) { d.exec(slow); return QStringLiteral("slow"); },
                             [&](QString v) { reported << v; }, [&](const QString &e) { errors << e; });
        QTest::qWait(300); // let it start
        reader.read<QString>([](const Database &d) { return d.scalar(QStringLiteral("SELECT 'quick'")).toString(); },
                             [&](QString v) { reported << v; }, [&](const QString &e) { errors << e; });
        QTRY_VERIFY_WITH_TIMEOUT(!reported.isEmpty(), 30000);
        QCOMPARE(reported, QStringList{QStringLiteral("quick")});
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));

        // Cancelled: nothing reports, the reader is idle at once and answers the next read.
        reader.read<QString>([slow](const Database &d) { d.exec(slow); return QStringLiteral("slow"); },
                             [&](QString v) { reported << v; }, [&](const QString &e) { errors << e; });
        QTest::qWait(300);
        reader.cancel();
        QVERIFY(!reader.isBusy());
        reader.read<QString>([](const Database &d) { return d.scalar(QStringLiteral("SELECT 'after'")).toString(); },
                             [&](QString v) { reported << v; });
        QTRY_VERIFY_WITH_TIMEOUT(reported.size() == 2, 30000);
        QCOMPARE(reported.last(), QStringLiteral("after"));
        QVERIFY(errors.isEmpty());
    }

    // A reader destroyed while its read runs neither blocks for the whole statement nor reports.
    void destroyedWhileReading_data() { testdb::addEngines(); }
    void destroyedWhileReading()
    {
        QFETCH(QString, engine);
        testdb::EmptyDb empty(engine);
        auto db = empty.connect();
        bool reported = false;
        {
            BackgroundReader reader(empty.connStr());
            const QString slow = slowQuery(*db);
            reader.read<int>([slow](const Database &d) { d.exec(slow); return 1; }, [&](int) { reported = true; },
                             [&](const QString &) { reported = true; });
            QTest::qWait(300);
        }
        QTest::qWait(50);
        QVERIFY(!reported);
    }

    // A connection that cannot be made is reported as a failure, not as an empty result.
    void unreachable()
    {
        BackgroundReader reader(QStringLiteral("Driver=QSQLITE;Database=/nonexistent-folder/x/y.db"));
        QString error;
        reader.read<int>([](const Database &) { return 1; }, [](int) { QFAIL("no result expected"); },
                         [&](const QString &e) { error = e; });
        QTRY_VERIFY_WITH_TIMEOUT(!error.isEmpty(), 30000);
    }
};

QTEST_GUILESS_MAIN(TestBackgroundReader)
#include "tst_backgroundreader.moc"
