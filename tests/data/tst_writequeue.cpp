// Writers of one SQLite account set in arrival order: the queue file's tickets, a writer that
// dies, the bounded wait, and the notice a waiting save gives through Database.

#include "Database.h"
#include "Schema.h"
#include "SqliteWal.h"
#include "TestDb.h"
#include "WriteQueue.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// How many tickets the queue of this database has handed out.
quint64 ticketsTaken(const QString &databaseFile)
{
    QFile f(databaseFile + QStringLiteral("-writers"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    quint64 n = 0;
    return f.read(reinterpret_cast<char *>(&n), sizeof n) == qint64(sizeof n) ? n : 0;
}

} // namespace

class TestWriteQueue : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString file(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    // Writers that line up while one writes get in one after the other, in the order they came,
    // each only when the one before it is done.
    void arrivalOrder()
    {
        const QString db = file("order.db");
        WriteQueue first;
        first.open(db);
        QVERIFY(first.enter(1000));
        QMutex m;
        QList<int> order;
        QList<QThread *> threads;
        for (int i = 1; i <= 5; ++i) {
            threads << QThread::create([&, i] {
                WriteQueue q;
                q.open(db);
                if (!q.enter(20000))
                    return;
                {
                    QMutexLocker lock(&m);
                    order << i;
                }
                QThread::msleep(5); // writing
                q.leave();
            });
            threads.last()->start();
            QTRY_COMPARE(ticketsTaken(db), quint64(i + 1)); // in line before the next one comes
        }
        QThread::msleep(20);
        QCOMPARE(order, QList<int>());
        first.leave();
        for (QThread *t : threads) {
            QVERIFY(t->wait(20000));
            delete t;
        }
        QCOMPARE(order, (QList<int>{1, 2, 3, 4, 5}));
    }

    // A writer that goes away (its file closed, as when the program dies) frees its place; a
    // writer behind one that does not finish gives up after its wait, and the queue goes on.
    void goneAndGivenUp()
    {
        const QString db = file("gone.db");
        WriteQueue a, b, c;
        a.open(db);
        b.open(db);
        c.open(db);
        QVERIFY(a.enter(1000));
        QVERIFY(!b.enter(50)); // a keeps writing
        a.close();
        QVERIFY(b.enter(1000));
        b.leave();
        QVERIFY(c.enter(1000));
        c.leave();
        // no file next to an in-memory database: no queue, no wait
        WriteQueue mem;
        mem.open(QStringLiteral(":memory:"));
        QVERIFY(mem.enter(0));
    }

    // A save that waits is announced once the wait lasts half a second, and the end of the wait
    // too; here the waiting save ends the other one itself when it is told it waits.
    void waitIsAnnounced()
    {
        testdb::EmptyDb empty(QStringLiteral("sqlite"));
        auto a = empty.connect();
        auto b = empty.connect();
        Schema::createAccountSet(*a);
        auto holding = std::make_unique<Database::Transaction>(*a);
        a->exec(QStringLiteral("INSERT INTO Diary (DiaryDate) VALUES (?)"), {a->toDb(QDate(2024, 1, 2))});
        QList<bool> notices;
        Database::setWriteWaitNotice([&](bool waiting) {
            if (notices.isEmpty() || notices.last() != waiting)
                notices << waiting;
            holding.reset(); // the other workstation's save ends (rolled back)
        });
        {
            Database::Transaction tx(*b);
            b->exec(QStringLiteral("INSERT INTO Diary (DiaryDate) VALUES (?)"), {b->toDb(QDate(2024, 1, 3))});
            tx.commit();
        }
        Database::setWriteWaitNotice({});
        QCOMPARE(notices, (QList<bool>{true, false}));
        QCOMPARE(b->scalar(QStringLiteral("SELECT COUNT(*) FROM Diary")).toInt(), 1);
        // without a wait nothing is announced
        notices.clear();
        Database::setWriteWaitNotice([&](bool waiting) { notices << waiting; });
        {
            Database::Transaction tx(*a);
            tx.commit();
        }
        Database::setWriteWaitNotice({});
        QCOMPARE(notices, QList<bool>());
    }

    // The log is copied back after the commits, not by SQLite inside them: written on by one save
    // after another, it still never grows much past the checkpoint length.
    void logStaysShort()
    {
        testdb::EmptyDb empty(QStringLiteral("sqlite"));
        auto a = empty.connect();
        a->exec(QStringLiteral("CREATE TABLE Filler (t TEXT)"));
        const int pageSize = a->scalar(QStringLiteral("PRAGMA page_size")).toInt();
        const QString text(pageSize, QLatin1Char('x')); // about one page a row
        const int saves = 4 * SqliteWal::CheckpointPages / 50;
        for (int i = 0; i < saves; ++i) {
            Database::Transaction tx(*a);
            for (int r = 0; r < 50; ++r)
                a->exec(QStringLiteral("INSERT INTO Filler (t) VALUES (?)"), {text});
            tx.commit();
        }
        QVERIFY(a->scalar(QStringLiteral("SELECT COUNT(*) FROM Filler")).toInt() == saves * 50);
        const QString wal = Database::parseConnectionString(empty.connStr()).value(QStringLiteral("database")) + QStringLiteral("-wal");
        QVERIFY(QFileInfo::exists(wal));
        QCOMPARE_LT(QFileInfo(wal).size(), qint64(2 * SqliteWal::CheckpointPages) * pageSize);
    }
};

QTEST_GUILESS_MAIN(TestWriteQueue)
#include "tst_writequeue.moc"
