// The write path shared by every store: notices after commit, serialized writers on one account
// set, exact balances at every size, texts checked against their columns.
#include "AccountStore.h"
#include "BalanceOracle.h"
#include "DM_Main.h"
#include "JournalStore.h"
#include "Schema.h"
#include "TestDb.h"
#include "TransferStore.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

struct Book {
    testdb::EmptyDb empty;
    TDM_Main dm;
    AccountStore accounts{dm};
    TransferStore transfers{dm};
    explicit Book(const QString &engine)
        : empty(engine)
    {
        QString err;
        if (!dm.ADOC_NSM.open(empty.connStr(), &err))
            qFatal("open: %s", qPrintable(err));
        Schema::createAccountSet(dm.ADOC_NSM);
    }
    const Database &db() const { return dm.ADOC_NSM; }
    int account(const QString &name, Money opening, QDate start)
    {
        AccountRecord r;
        r.AccountName = name;
        r.StartDate = start;
        r.Money = opening;
        return accounts.add(r);
    }
    qint64 entry(int type, int account, QDate date, Money amount, const QString &title = QStringLiteral("x"))
    {
        BalanceEntry e = JournalStore::newEntry(type, date);
        e.AccountID = account;
        e.Amount = amount;
        e.Title = title;
        JournalStore::saveAndAddEntry(dm, e);
        return e.BalanceID;
    }
};

using testdb::balanceMismatch;

} // namespace

class TestWriters : public QObject {
    Q_OBJECT
private slots:
    void noticesAfterCommit_data() { testdb::addEngines(); }
    // A window that reloads on the notice must see stored balances: nothing is sent inside the
    // transaction, nothing for a rollback, one notice of each kind after the commit.
    void noticesAfterCommit()
    {
        QFETCH(QString, engine);
        Book b(engine);
        const int cash = b.account(QStringLiteral("现金"), Money::fromUnits(100), QDate(2024, 1, 1));
        Money seenInSlot;
        int accountsNotices = 0, journalNotices = 0;
        connect(&b.dm, &TDM_Main::accountsChanged, this, [&] {
            ++accountsNotices;
            seenInSlot = b.accounts.load(cash)->Balance;
        });
        connect(&b.dm, &TDM_Main::journalChanged, this, [&] { ++journalNotices; });

        AccountRecord rec = *b.accounts.load(cash);
        rec.Money = Money::fromUnits(500);
        {
            Database::Transaction outer(b.db());
            b.accounts.update(rec);
            b.entry(1, cash, QDate(2024, 2, 1), Money::fromUnits(7));
            QCOMPARE(accountsNotices, 0);
            QCOMPARE(journalNotices, 0);
            // no commit: the caller's later step failed
        }
        QCOMPARE(accountsNotices, 0);
        QCOMPARE(journalNotices, 0);
        QCOMPARE(b.accounts.load(cash)->Balance, Money::fromUnits(100));

        {
            Database::Transaction outer(b.db());
            b.accounts.update(rec);
            b.entry(1, cash, QDate(2024, 2, 1), Money::fromUnits(7));
            outer.commit();
        }
        QCOMPARE(accountsNotices, 1);
        QCOMPARE(journalNotices, 1);
        QCOMPARE(seenInSlot, Money::fromUnits(507));
    }

    void undatedEntriesComeFirstEverywhere_data() { testdb::addEngines(); }
    // Deleting or moving an undated entry recomputes from the first entry, whichever store does it.
    void undatedEntriesComeFirstEverywhere()
    {
        QFETCH(QString, engine);
        Book b(engine);
        const int cash = b.account(QStringLiteral("现金"), Money::fromUnits(100), QDate(2024, 1, 1));
        const int bank = b.account(QStringLiteral("银行"), Money::fromUnits(50), QDate(2024, 1, 1));
        b.entry(2, cash, QDate(2024, 3, 1), Money::fromUnits(30));
        const qint64 undated = b.entry(1, bank, QDate(), Money::fromUnits(1000));
        b.entry(2, bank, QDate(2024, 4, 1), Money::fromUnits(5));
        QCOMPARE(balanceMismatch(b.db()), QString());
        // The deleted entry was undated: its account and the total run from the first entry.
        QCOMPARE(JournalStore::deleteEntries(b.dm, {undated}, QDate(2024, 5, 1)),
                 (RecalcPlan{{{bank, QDate()}}, QDate(), false, true}));
        QCOMPARE(balanceMismatch(b.db()), QString());
    }

    void serializedWriters_data() { testdb::addEngines(); }
    // Workstation A saves a transfer dated 2024-06-01 while B adds an entry dated 2024-03-01 on
    // another account. B's save waits for A's; then every stored balance is the exact sum.
    void serializedWriters()
    {
        QFETCH(QString, engine);
        Book a(engine);
        const int cash = a.account(QStringLiteral("现金"), Money::fromUnits(1000), QDate(2024, 1, 1));
        const int bank = a.account(QStringLiteral("银行"), Money::fromUnits(1000), QDate(2024, 1, 1));
        const int other = a.account(QStringLiteral("备用"), Money::fromUnits(0), QDate(2024, 1, 1));
        a.entry(1, cash, QDate(2024, 7, 1), Money::fromUnits(1));

        QSemaphore bMayStart, bDone;
        QString bError;
        QThread *b = QThread::create([&] {
            TDM_Main dm;
            QString err;
            if (!dm.ConnectWithString(a.empty.connStr(), &err)) {
                bError = err;
                bDone.release();
                return;
            }
            bMayStart.acquire();
            try {
                BalanceEntry e = JournalStore::newEntry(1, QDate(2024, 3, 1));
                e.AccountID = other;
                e.Amount = Money::fromUnits(1000);
                JournalStore::saveAndAddEntry(dm, e);
            } catch (const DbError &e) {
                bError = e.message();
            }
            bDone.release();
        });
        b->start();
        {
            Database::Transaction tx(a.db());
            TransferRecord t;
            t.SourceAccount = cash;
            t.DestAccount = bank;
            t.TransferDate = QDate(2024, 6, 1);
            t.Money = Money::fromUnits(300);
            t.TransferMan = QStringLiteral("甲");
            a.transfers.create(t);
            bMayStart.release();
            // Give B every chance to run ahead while A's transaction is still open.
            QThread::msleep(400);
            QVERIFY(!bDone.tryAcquire());
            tx.commit();
        }
        QVERIFY(bDone.tryAcquire(1, 30000));
        b->wait();
        delete b;
        QCOMPARE(bError, QString());
        QCOMPARE(balanceMismatch(a.db()), QString());
        QCOMPARE(a.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Balance")).toInt(), 7);
    }

    void waitIsBounded_data() { testdb::addEngines(); }
    // A save that cannot get its turn within the wait says so in the cashier's words and stores
    // nothing.
    void waitIsBounded()
    {
        QFETCH(QString, engine);
        Book a(engine);
        const int cash = a.account(QStringLiteral("现金"), Money::fromUnits(10), QDate(2024, 1, 1));
        const int before = a.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Balance")).toInt();
        auto second = a.empty.connect();
        Database::Transaction holder(*second); // another workstation's save in progress
        second->exec(QStringLiteral("UPDATE Account SET Remark = ? WHERE AccountID = ?"), {QStringLiteral("busy"), cash});
        a.dm.ADOC_NSM.setWriteWait(300);
        try {
            a.entry(1, cash, QDate(2024, 2, 1), Money::fromUnits(5));
            QFAIL("the save should have waited and given up");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), SqlDialect::LockTimeoutMessage);
        }
        holder.commit();
        QCOMPARE(a.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Balance")).toInt(), before);
        a.entry(1, cash, QDate(2024, 2, 1), Money::fromUnits(5)); // its turn now
        QCOMPARE(balanceMismatch(a.db()), QString());
    }

    void exactAtEverySize_data() { testdb::addEngines(); }
    // Amounts near 10^13 with four decimals: every stored balance is the exact sum.
    void exactAtEverySize()
    {
        QFETCH(QString, engine);
        Book b(engine);
        const int cash = b.account(QStringLiteral("现金"), *Money::parse(QStringLiteral("0.0001")), QDate(2024, 1, 1));
        const int bank = b.account(QStringLiteral("银行"), *Money::parse(QStringLiteral("-99999999999.9999")), QDate(2024, 1, 1));
        b.entry(2, cash, QDate(2024, 2, 1), *Money::parse(QStringLiteral("10000000000000.0000")));
        b.entry(1, bank, QDate(2024, 1, 15), *Money::parse(QStringLiteral("675.5432")));
        b.entry(2, cash, QDate(), *Money::parse(QStringLiteral("1.2345")));
        b.entry(1, cash, QDate(2024, 3, 1), *Money::parse(QStringLiteral("14675.0001")));
        TransferRecord t;
        t.SourceAccount = bank;
        t.DestAccount = cash;
        t.TransferDate = QDate(2024, 1, 20);
        t.Money = *Money::parse(QStringLiteral("9999999999999.9999"));
        t.TransferMan = QStringLiteral("甲");
        b.transfers.create(t);
        QCOMPARE(balanceMismatch(b.db()), QString());
        b.accounts.recalc(cash);
        b.dm.RecalcAll(QDate(), true);
        QCOMPARE(balanceMismatch(b.db()), QString());
        const Money last = b.db().money(b.db().scalar(QStringLiteral("SELECT TotalBalance FROM Balance WHERE BalanceDate = ?"),
                                                      {b.db().toDb(QDate(2024, 3, 1))}));
        QCOMPARE(last.toDecimalString(), QStringLiteral("-10099999984650.6910"));
    }

    void textsAgainstColumns_data() { testdb::addEngines(); }
    // A summary longer than its column is refused with the same message on every engine and stores
    // nothing; characters are code points; NUL characters never reach the statement.
    void textsAgainstColumns()
    {
        QFETCH(QString, engine);
        Book b(engine);
        const int cash = b.account(QStringLiteral("现金"), Money::fromUnits(1), QDate(2024, 1, 1));
        const int before = b.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Balance")).toInt();
        try {
            b.entry(1, cash, QDate(2024, 2, 1), Money::fromUnits(5), QString(10000, QLatin1Char('x')));
            QFAIL("stored");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("摘要不能超过120个字符，请修改！"));
        }
        QCOMPARE(b.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Balance")).toInt(), before);
        // Characters are counted as the user sees them: 120 with emoji (180 UTF-16 units) fit, 121 not.
        const QString faces = QString(QStringLiteral("\U0001F600")).repeated(60) + QString(60, QLatin1Char('x'));
        const qint64 withFaces = b.entry(1, cash, QDate(2024, 2, 1), Money::fromUnits(5), faces);
        QCOMPARE(JournalStore::load(b.db(), withFaces)->Title, faces);
        try {
            b.entry(1, cash, QDate(2024, 2, 1), Money::fromUnits(5), faces + QStringLiteral("y"));
            QFAIL("stored 121 characters");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("摘要不能超过120个字符，请修改！"));
        }
        const qint64 id = b.entry(1, cash, QDate(2024, 2, 1), Money::fromUnits(5), QStringLiteral("a\u0000b'; DROP TABLE Balance; --"));
        QCOMPARE(JournalStore::load(b.db(), id)->Title, QStringLiteral("ab'; DROP TABLE Balance; --"));
    }
};

QTEST_MAIN(TestWriters)
#include "tst_writers.moc"
