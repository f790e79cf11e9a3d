// Several workstations on one account set: closed periods enforced by the entry writer inside the
// write transaction, the change log written with every write, and the notices that reach another
// connection as one accountsChanged / journalChanged.

#include "ChangeLog.h"
#include "ChangeWatcher.h"
#include "ClosedPeriod.h"
#include "DM_Main.h"
#include "EntryWriter.h"
#include "OperationContext.h"
#include "StoreRefusal.h"
#include "TestAccountSet.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Closing is the date the tests close the books to, and Today is passed in as today's date so that
// the "later than today" refusal does not depend on the clock. Entries dated on Closing fall
// inside the closed period, and Closing.addDays(1) is the first open day, as
// writerRefusesClosedPeriod shows.
const QDate Closing(2026, 3, 31);
const QDate Today(2026, 12, 13);

// Adds an account that is not deleted, with a default Money for both its money and balance
// columns, and returns the key the insert reads back from AccountID.
int addAccount(const Database &db, const QString &name)
{
    return int(db.insert(QStringLiteral("INSERT INTO Account (AccountName, Money, Balance, IsDel) VALUES (?, ?, ?, 0)"),
                         {name, db.toDb(Money()), db.toDb(Money())}, QStringLiteral("AccountID")));
}

// Writes one entry through EntryWriter in its own transaction and returns the BalanceID that
// write() gives it. With id 0 it starts from an empty entry and sets the origin (OperType, PriKey)
// that removeByOrigin looks for. With an id it dereferences the stored entry, so that id must
// exist, and fields not set here keep their stored values while the origin stays untouched.
qint64 writeEntry(const Database &db, int account, const QDate &date, qint64 units, const QString &title = QString(),
                  qint64 id = 0, QVariant operType = {}, QVariant priKey = {})
{
    // This transaction can be opened inside a caller's open one. rollbackLeavesNoLog shows that
    // its commit keeps nothing once the outer transaction is dropped, and
    // writerRefusesClosedPeriod relies on that too.
    Database::Transaction tx(db);
    RecalcPlanner planner;
    BalanceEntry e = id ? *EntryWriter::load(db, id) : BalanceEntry();
    e.AccountID = account;
    e.BalanceDate = date;
    e.Amount = Money::fromRaw(units); // ten-thousandths
    e.Title = title;
    if (!id) {
        e.OperType = operType;
        e.PriKey = priKey;
    }
    // write() throws DbError for a closed-period date or a row changed elsewhere, so the commit
    // below is skipped; the tests then find no added rows or log rows.
    EntryWriter(db, planner).write(e);
    tx.commit();
    return e.BalanceID;
}

// Runs fn(writer) inside one committed write transaction and returns what it returns.
template <typename Fn>
auto withWriter(const Database &db, Fn fn)
{
    Database::Transaction tx(db);
    RecalcPlanner planner;
    EntryWriter writer(db, planner);
    auto result = fn(writer);
    tx.commit();
    return result;
}

// The table name is spliced into the SQL text, so only the fixed table names used by these tests
// go here.
int count(const Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

// Parses a log row's before or after JSON. Empty or non-object text gives an empty object, whose
// value() turns into an empty string.
QJsonObject object(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

} // namespace

class TestWorkstations : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before every test function and every data row. It sets the user name that
    // every log row records, and clears the default source so each row's Source comes from the
    // window scope or the command that wrote it.
    void init()
    {
        OperationContext::setUser(QStringLiteral("出纳甲"));
        OperationContext::setDefaultSource(QString());
    }

    // One data row per engine; each row builds a fresh account set, so no closing date or log row
    // carries over.
    void closeAndReopen_data() { testdb::addEngines(); }
    void closeAndReopen()
    {
        QFETCH(QString, engine);
        testdb::AccountSetDb set(engine);
        const Database &db = set.db();
        const auto close = [&](const QDate &date, bool admin, const QDate &today) {
            return testdb::refusalOf([&] { ClosedPeriod::close(db, date, admin, today); });
        };
        const auto reopen = [&](const QDate &date, bool admin) {
            return testdb::refusalOf([&] { ClosedPeriod::reopen(db, date, admin); });
        };
        // On an open set each refusal is checked in turn: not an administrator, a date after
        // today, an empty date, and a reopen with nothing closed. None of them writes the closing
        // date.
        QCOMPARE(close(Closing, false, Today), QStringLiteral("只有系统管理员才能结账！"));
        QCOMPARE(close(Today.addDays(1), true, Today), QStringLiteral("结账日期不能晚于今天！"));
        QCOMPARE(close(QDate(), true, Today), QStringLiteral("请输入结账日期！"));
        QCOMPARE(reopen(QDate(), true), QStringLiteral("尚未结账，无需反结账！"));
        QCOMPARE(close(Closing, true, Today), QString());
        QCOMPARE(ClosedPeriod::read(db), Closing);
        // A second close must be strictly later than the stored closing date; the same date is
        // refused.
        QCOMPARE(close(Closing, true, Today), QStringLiteral("已结账至2026-03-31，结账日期必须晚于该日期！"));
        QCOMPARE(reopen(QDate(2026, 2, 28), false), QStringLiteral("只有系统管理员才能反结账！"));
        // A reopen must be strictly earlier than the stored date. Reopening to 2026-02-28 moves
        // the date back, and an empty date then clears it entirely.
        QCOMPARE(reopen(Closing, true), QStringLiteral("已结账至2026-03-31，反结账日期必须早于该日期！"));
        QCOMPARE(ClosedPeriod::read(db), Closing); // the refusals changed nothing
        QCOMPARE(reopen(QDate(2026, 2, 28), true), QString());
        QCOMPARE(ClosedPeriod::read(db), QDate(2026, 2, 28));
        QCOMPARE(reopen(QDate(), true), QString());
        QVERIFY(!ClosedPeriod::read(db).isValid());

        // Each close and reopen is in the log, named by its command, with the dates before and after.
        ChangeLog::Filter f;
        // Only the three changes that went through are logged: the close, the reopen to 2026-02-28
        // and the reopen to no date. The list comes newest first, so rows[2] is the close and
        // rows[0] is the last reopen.
        f.table = QStringLiteral("SysConfig");
        const QVector<ChangeLog::Row> rows = ChangeLog::list(db, f);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[2].Source, QStringLiteral("期末结账"));
        QCOMPARE(rows[2].RecordKey, QStringLiteral("System/ClosingDate"));
        QCOMPARE(object(rows[2].AfterData).value(QStringLiteral("ItemValue")).toString(), QStringLiteral("2026-03-31"));
        QCOMPARE(rows[1].Source, QStringLiteral("反结账"));
        QCOMPARE(object(rows[1].BeforeData).value(QStringLiteral("ItemValue")).toString(), QStringLiteral("2026-03-31"));
        QCOMPARE(object(rows[1].AfterData).value(QStringLiteral("ItemValue")).toString(), QStringLiteral("2026-02-28"));
        QCOMPARE(rows[0].UserName, QStringLiteral("出纳甲"));
    }

    // Every way the writer touches a row in the closed period is refused, and leaves no trace.
    void writerRefusesClosedPeriod_data()
    {
        // Rows are named "<engine> <path>", so every path runs on every engine.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("path");
        for (const QString &e : testdb::engines()) {
            for (const char *p : {"add", "add undated", "edit inside", "move in", "move out", "delete", "delete by origin",
                                  "add many", "delete many"})
                QTest::newRow(qPrintable(e + QLatin1Char(' ') + QLatin1String(p))) << e << QString::fromLatin1(p);
        }
    }
    void writerRefusesClosedPeriod()
    {
        QFETCH(QString, engine);
        QFETCH(QString, path);
        testdb::AccountSetDb set(engine);
        const Database &db = set.db();
        const int cash = addAccount(db, QStringLiteral("现金"));
        // old is in March, inside the period closed below, and has origin 101/7 for the "delete by
        // origin" path. open is in April, after Closing.
        const qint64 old = writeEntry(db, cash, QDate(2026, 3, 10), 100, QStringLiteral("三月"), 0, 101, 7);
        const qint64 open = writeEntry(db, cash, QDate(2026, 4, 10), 200, QStringLiteral("四月"));
        ClosedPeriod::close(db, Closing, true, Today);
        // The baselines are counted after the close, so the close's own log row is already
        // included.
        const int entries = count(db, QStringLiteral("Balance"));
        const int logRows = count(db, QStringLiteral("ChangeLog"));

        // The writer shares the outer transaction. The writeEntry paths open a nested one on the
        // same database, so whichever way the refusal is thrown, the outer transaction is dropped
        // without a commit.
        RecalcPlanner planner;
        try {
            Database::Transaction tx(db);
            EntryWriter w(db, planner);
            if (path == QLatin1String("add")) {
                // Dated on Closing itself: the closing day is part of the closed period.
                writeEntry(db, cash, Closing, 1);
            } else if (path == QLatin1String("add undated")) {
                // An entry with no date is refused too while a period is closed.
                writeEntry(db, cash, QDate(), 1);
            } else if (path == QLatin1String("edit inside")) {
                writeEntry(db, cash, QDate(2026, 3, 10), 999, QStringLiteral("改"), old);
            } else if (path == QLatin1String("move in")) {
                // Moving the April entry into March is refused because of its new date. Moving the
                // March entry to May is refused because of its stored date.
                writeEntry(db, cash, QDate(2026, 3, 1), 200, QString(), open);
            } else if (path == QLatin1String("move out")) {
                writeEntry(db, cash, QDate(2026, 5, 1), 100, QString(), old);
            } else if (path == QLatin1String("delete")) {
                w.remove(old);
            } else if (path == QLatin1String("add many")) {
                // Three entries after Closing, with only the middle one dated on Closing. failed
                // comes back as the first and last index of the refused entries, so (1, 1) names
                // just the middle one.
                QVector<BalanceEntry> many(3);
                for (BalanceEntry &e : many) {
                    e.AccountID = cash;
                    e.BalanceDate = Closing.addDays(1);
                    e.Amount = Money::fromRaw(1);
                }
                many[1].BalanceDate = Closing;
                QPair<int, int> failed;
                try {
                    w.insertAll(many, &failed);
                } catch (const DbError &) {
                    // Checked before rethrowing, so the outer catch still checks the message.
                    QCOMPARE(failed, qMakePair(1, 1));
                    throw;
                }
            } else if (path == QLatin1String("delete many")) {
                w.removeAll({open, old});
            } else {
                w.removeByOrigin(101, 7);
            }
            tx.commit();
            // Reached only if the chosen path stored something without throwing.
            QFAIL("stored in a closed period");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), ClosedPeriod::ClosedMessage);
        }
        // No path leaves a row or a log row behind, not even the valid entries of "add many".
        QCOMPARE(count(db, QStringLiteral("Balance")), entries);
        QCOMPARE(count(db, QStringLiteral("ChangeLog")), logRows);
        QCOMPARE(EntryWriter::load(db, old)->Amount, std::optional<Money>(Money::fromRaw(100)));
        // open is refused in "move in" and kept in "delete many", so its date must still be the
        // April one.
        QCOMPARE(EntryWriter::load(db, open)->BalanceDate, QDate(2026, 4, 10));

        // The open period stays open: the day after the closing date takes entries.
        QVERIFY(writeEntry(db, cash, Closing.addDays(1), 5) > 0);
    }

    // A close and a write on two connections: the write waits for the close and is then refused;
    // a write that holds the lock first is kept and the close comes after it.
    void closeRacesWrite_data() { testdb::addEngines(); }
    // b is a second connection to the same set. Its write waits up to 300 for the write lock and
    // then throws DbError with LockTimeoutMessage.
    void closeRacesWrite()
    {
        QFETCH(QString, engine);
        testdb::AccountSetDb set(engine);
        const Database &a = set.db();
        const int cash = addAccount(a, QStringLiteral("现金"));
        auto b = set.empty.connect();
        b->setWriteWait(300);
        {
            // The close holds the lock inside a transaction that is still open on a, so b cannot
            // write while the closing date is still unseen; it times out instead.
            Database::Transaction closing(a);
            ClosedPeriod::close(a, Closing, true, Today);
            try {
                writeEntry(*b, cash, QDate(2026, 3, 5), 1);
                QFAIL("wrote past an uncommitted close");
            } catch (const DbError &e) {
                QCOMPARE(e.message(), SqlDialect::LockTimeoutMessage);
            }
            closing.commit();
        }
        // Once the close is committed, b reads the closing date and gets ClosedMessage rather than
        // a timeout.
        try {
            writeEntry(*b, cash, QDate(2026, 3, 5), 1);
            QFAIL("wrote into a closed period");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), ClosedPeriod::ClosedMessage);
        }
        // Neither of b's writes was stored.
        QCOMPARE(count(a, QStringLiteral("Balance")), 0);

        // The other order: the write holds the lock, the close waits for it, the entry stays.
        ClosedPeriod::reopen(a, QDate(), true);
        // Gives the main module's connection the same bound, so the close below is expected to
        // give up rather than block.
        set.dm.ADOC_NSM.setWriteWait(300);
        {
            Database::Transaction writing(*b);
            // b's uncommitted write now holds the lock.
            writeEntry(*b, cash, QDate(2026, 3, 6), 2);
            try {
                ClosedPeriod::close(a, Closing, true, Today);
                QFAIL("closed past an uncommitted write");
            } catch (const DbError &e) {
                QCOMPARE(e.message(), SqlDialect::LockTimeoutMessage);
            }
            writing.commit();
        }
        // After b commits, the close goes through and keeps the 2026-03-06 entry, which now lies
        // inside the closed period.
        ClosedPeriod::close(a, Closing, true, Today);
        QCOMPARE(count(a, QStringLiteral("Balance")), 1);
    }

    // Insert, change and delete of an entry: one log row each, in the writing transaction, with who,
    // where, from which window, and the row before and after.
    void logRowsOfEntryWrites_data() { testdb::addEngines(); }
    void logRowsOfEntryWrites()
    {
        QFETCH(QString, engine);
        testdb::AccountSetDb set(engine);
        const Database &db = set.db();
        const int cash = addAccount(db, QStringLiteral("现金"));
        OperationContext::Scope window(QStringLiteral("收支管理"));
        // The quotes and SQL-like text check that the title is stored and logged as text. 125000
        // ten-thousandths is 12.5, which the log shows as "12.5".
        const qint64 id = writeEntry(db, cash, QDate(2026, 5, 2), 125000, QStringLiteral("房租 \"引号\" ' OR 1=1"));
        // The change moves the date to 2026-05-03, sets 130000 (logged as "13") and replaces the
        // title.
        writeEntry(db, cash, QDate(2026, 5, 3), 130000, QStringLiteral("房租"), id);
        QVERIFY(withWriter(db, [&](EntryWriter &w) { return w.remove(id); }));
        // An empty filter lists every row, newest first: delete, update, insert.
        const QVector<ChangeLog::Row> rows = ChangeLog::list(db, {});
        QCOMPARE(rows.size(), 3);
        const ChangeLog::Row &ins = rows[2], &upd = rows[1], &del = rows[0];
        QCOMPARE(ins.Action, ChangeLog::Inserted);
        QCOMPARE(upd.Action, ChangeLog::Updated);
        QCOMPARE(del.Action, ChangeLog::Deleted);
        for (const ChangeLog::Row &r : rows) {
            QCOMPARE(r.TableName, QStringLiteral("Balance"));
            QCOMPARE(r.RecordKey, QString::number(id));
            QCOMPARE(r.UserName, QStringLiteral("出纳甲"));
            QCOMPARE(r.Source, QStringLiteral("收支管理"));
            QCOMPARE(r.Workstation, OperationContext::workstation());
            // LogTime is text that begins with the four-digit year of the write.
            QCOMPARE(r.LogTime.left(4).toInt(), QDate::currentDate().year());
        }
        // An insert logs no before data and a delete logs no after data.
        QVERIFY(ins.BeforeData.isEmpty());
        QCOMPARE(object(ins.AfterData).value(QStringLiteral("Money")).toString(), QStringLiteral("12.5"));
        QCOMPARE(object(ins.AfterData).value(QStringLiteral("Title")).toString(), QStringLiteral("房租 \"引号\" ' OR 1=1"));
        QCOMPARE(object(upd.BeforeData).value(QStringLiteral("BalanceDate")).toString(), QStringLiteral("2026-05-02"));
        QCOMPARE(object(upd.AfterData).value(QStringLiteral("BalanceDate")).toString(), QStringLiteral("2026-05-03"));
        QCOMPARE(object(upd.AfterData).value(QStringLiteral("Money")).toString(), QStringLiteral("13"));
        QCOMPARE(object(del.BeforeData).value(QStringLiteral("Title")).toString(), QStringLiteral("房租"));
        QVERIFY(del.AfterData.isEmpty());

        // Filters: user, table, text (a quote is text, not SQL).
        ChangeLog::Filter f;
        f.text = QStringLiteral("' OR 1=1");
        // The text filter matches the logged data. Only the insert's after data and the update's
        // before data still hold the quoted title, so the result is 2.
        QCOMPARE(ChangeLog::list(db, f).size(), 2); // after the insert, before the change
        f = {};
        f.user = QStringLiteral("别人");
        QCOMPARE(ChangeLog::list(db, f).size(), 0);
        f = {};
        // from and to are inclusive, so today's bounds match all three rows.
        f.from = QDate::currentDate();
        f.to = QDate::currentDate();
        QCOMPARE(ChangeLog::list(db, f).size(), 3);
        f.from = f.to = QDate::currentDate().addDays(1);
        QCOMPARE(ChangeLog::list(db, f).size(), 0);
        // tables() lists each table name found in the log once.
        QCOMPARE(ChangeLog::tables(db), QStringList{QStringLiteral("Balance")});
    }

    // Many new entries at once (the import): keys never given before, one log row each, texts as
    // write() stores them; a refusal or an engine's error names the entries and keeps nothing; and
    // the many deleted at once, each logged.
    void manyAtOnce_data() { testdb::addEngines(); }
    void manyAtOnce()
    {
        QFETCH(QString, engine);
        testdb::AccountSetDb set(engine);
        const Database &db = set.db();
        const int cash = addAccount(db, QStringLiteral("现金"));
        const qint64 kept = writeEntry(db, cash, QDate(2026, 5, 1), 10000);
        const qint64 gone = writeEntry(db, cash, QDate(2026, 5, 1), 10000);
        QVERIFY(withWriter(db, [&](EntryWriter &w) { return w.remove(gone); }));
        // The baseline counts gone's insert and delete rows as well as kept's insert.
        const int logBefore = count(db, QStringLiteral("ChangeLog"));
        // More rows than one statement of a server takes.
        constexpr int n = 1500;
        QVector<BalanceEntry> many(n);
        for (int i = 0; i < n; ++i) {
            BalanceEntry &e = many[i];
            // Every 7th entry has account 0, every 11th has no date, and every 13th has no amount
            // and type 0; i = 0 hits all three. The others alternate Income and Expense by parity.
            e.AccountID = i % 7 ? cash : 0;
            e.BalanceDate = i % 11 ? QDate(2026, 6, 1 + i % 28) : QDate();
            e.Amount = i % 13 ? std::optional<Money>(Money::fromRaw(12345678 + i)) : std::nullopt;
            e.Type = e.Amount ? toInt(i % 2 ? EntryType::Income : EntryType::Expense) : 0;
            e.Title = QStringLiteral("导入%1 ' OR 1=1 --").arg(i);
        }
        many[5].Title = QStringLiteral("NUL") + QChar(0) + QStringLiteral("字");
        // rows is taken by value, so every attempt starts from a fresh copy. insertAll fills the
        // copy's BalanceIDs, and the copy is returned.
        const auto attempt = [&](QVector<BalanceEntry> rows, QPair<int, int> *failed) {
            return withWriter(db, [&](EntryWriter &w) {
                w.insertAll(rows, failed);
                return rows;
            });
        };

        // Refusals name their entry; an engine's error names the rows of its statement.
        QVector<BalanceEntry> refused = many;
        // A 121-character title is refused by the writer itself, and failed names exactly index
        // 700.
        refused[700].Title = QString(121, QLatin1Char('x'));
        QPair<int, int> failed;
        QVERIFY_THROWS_EXCEPTION(DbError, attempt(refused, &failed));
        QCOMPARE(failed, qMakePair(700, 700));
        // A trigger that aborts on the title 'boom' makes the engine fail one row in the middle of
        // a statement. SQLite takes the trigger body inline, while the other engine needs a
        // plpgsql function plus the trigger below.
        db.exec(engine == QLatin1String("sqlite")
                    ? QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON Balance WHEN NEW.Title = 'boom' "
                                     "BEGIN SELECT RAISE(ABORT, 'boom'); END")
                    : QStringLiteral("CREATE FUNCTION boom() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                     "IF NEW.Title = 'boom' THEN RAISE EXCEPTION 'boom'; END IF; RETURN NEW; END $$"));
        if (engine != QLatin1String("sqlite"))
            db.exec(QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON Balance FOR EACH ROW EXECUTE FUNCTION boom()"));
        refused = many;
        refused[1400].Title = QStringLiteral("boom");
        QVERIFY_THROWS_EXCEPTION(DbError, attempt(refused, &failed));
        // The engine's error names a range of rows that holds 1400 but starts after 0, so the
        // batch went out in more than one statement and only the failing statement is named.
        QVERIFY2(failed.first <= 1400 && 1400 <= failed.second && failed.first > 0,
                 qPrintable(QStringLiteral("%1..%2").arg(failed.first).arg(failed.second)));
        // Both failed attempts left only kept and no new log rows.
        QCOMPARE(count(db, QStringLiteral("Balance")), 1);
        QCOMPARE(count(db, QStringLiteral("ChangeLog")), logBefore);

        // The trigger is still present, but no title is 'boom', so the full batch goes through;
        // nullptr means no failure range is asked for.
        const QVector<BalanceEntry> stored = attempt(many, nullptr);
        QSet<qint64> keys;
        for (int i = 0; i < n; ++i) {
            QVERIFY(stored[i].BalanceID > gone); // a key once given is never given again
            keys.insert(stored[i].BalanceID);
        }
        QCOMPARE(keys.size(), n);
        QCOMPARE(count(db, QStringLiteral("Balance")), 1 + n);
        QCOMPARE(count(db, QStringLiteral("ChangeLog")), logBefore + n);
        // Samples: index 0 is empty in every column, 5 has the NUL title, 11 has no date, 13 has
        // no amount, and 1499 is the last entry.
        for (int i : {0, 5, 11, 13, 1499}) {
            BalanceEntry back = *EntryWriter::load(db, stored[i].BalanceID);
            BalanceEntry want = many[i];
            want.BalanceID = stored[i].BalanceID;
            want.Title.remove(QChar(0));
            QCOMPARE(back.BalanceDate, want.BalanceDate);
            QCOMPARE(back.Amount, want.Amount);
            QCOMPARE(back.Type, want.Type);
            QCOMPARE(back.AccountID, want.AccountID);
            QCOMPARE(back.Title, want.Title);
            // Each entry's own log row holds its title as stored, without the NUL.
            const QString after = db.scalar(QStringLiteral("SELECT AfterData FROM ChangeLog WHERE RecordKey = ?"),
                                            {QString::number(want.BalanceID)}).toString();
            QCOMPARE(object(after).value(QStringLiteral("Title")).toString(), want.Title);
        }
        // The engine's own numbering goes on after them.
        QVERIFY(writeEntry(db, cash, QDate(2026, 7, 1), 1) > *std::max_element(keys.cbegin(), keys.cend()));

        QVector<qint64> ids;
        for (const BalanceEntry &e : stored)
            ids << e.BalanceID;
        // removeAll returns the number actually removed, so the count is n and gone is not
        // counted.
        ids << gone; // already gone: not counted
        QCOMPARE(withWriter(db, [&](EntryWriter &w) { return w.removeAll(ids); }), n);
        QCOMPARE(count(db, QStringLiteral("Balance")), 2);
        // n delete rows with before data, plus the one from removing gone earlier.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ChangeLog WHERE Action = ? AND BeforeData IS NOT NULL"),
                           {ChangeLog::Deleted}).toInt(), n + 1);
        QVERIFY(EntryWriter::load(db, kept));
    }

    void rollbackLeavesNoLog_data() { testdb::addEngines(); }
    // WriteSysConfig also logs a row, as upgradeAddsChangeLog shows. Dropping the outer
    // transaction undoes the entry, the setting and both log rows, even though writeEntry
    // committed its nested transaction.
    void rollbackLeavesNoLog()
    {
        QFETCH(QString, engine);
        testdb::AccountSetDb set(engine);
        const Database &db = set.db();
        const int cash = addAccount(db, QStringLiteral("现金"));
        {
            Database::Transaction tx(db);
            writeEntry(db, cash, QDate(2026, 5, 2), 1);
            TDM_Main::WriteSysConfig(db, QStringLiteral("System"), QStringLiteral("AutoAddIncome"), QStringLiteral("0"));
        } // no commit
        QCOMPARE(count(db, QStringLiteral("Balance")), 0);
        QCOMPARE(count(db, QStringLiteral("ChangeLog")), 0);
    }

    // A commit on one connection reaches the other one as one accountsChanged and one
    // journalChanged, however many rows and tables it wrote; its own connection hears nothing, and a
    // rollback sends nothing.
    void noticeReachesOtherConnection_data() { testdb::addEngines(); }
    void noticeReachesOtherConnection()
    {
        QFETCH(QString, engine);
        testdb::AccountSetDb set(engine);
        // The writing module watches too, so ownJournal can show that it does not hear its own
        // commits.
        set.dm.StartChangeWatch();
        const Database &db = set.db();
        const int cash = addAccount(db, QStringLiteral("现金"));
        TDM_Main other;
        // other is a separate module with its own connection to the same set and its own watcher.
        QVERIFY(other.ADOC_NSM.open(set.empty.connStr()));
        other.StartChangeWatch();
        QSignalSpy accounts(&other, &TDM_Main::accountsChanged);
        QSignalSpy journal(&other, &TDM_Main::journalChanged);
        QSignalSpy ownJournal(&set.dm, &TDM_Main::journalChanged);
        // With no notice channel the watcher must be polled by hand. poll() returns true when it
        // found changes, and false when nothing is new.
        const bool polled = db.noticeChannel().isEmpty();

        // Three commits of 30 entries each, plus a log row on Account, must still arrive as one
        // journalChanged and one accountsChanged.
        for (int round = 0; round < 3; ++round) { // three commits in a row: one reload
            Database::Transaction tx(db);
            for (int i = 0; i < 30; ++i)
                writeEntry(db, cash, QDate(2026, 6, 1), i + 1);
            ChangeLog::record(db, QStringLiteral("Account"), QString::number(cash), ChangeLog::Updated, {}, {});
            tx.commit();
        }
        if (polled)
            QVERIFY(other.changeWatcher()->poll());
        QTRY_COMPARE(journal.count(), 1);
        // The first argument of the single journalChanged is true here.
        QCOMPARE(journal.first().first().toBool(), true);
        QCOMPARE(accounts.count(), 1);
        if (polled)
            QVERIFY(!other.changeWatcher()->poll());
        // Waits three gather periods so that a late second signal would be counted.
        QTest::qWait(3 * ChangeWatcher::GatherMs);
        QCOMPARE(journal.count(), 1);
        QCOMPARE(ownJournal.count(), 0);

        {
            Database::Transaction tx(db);
            writeEntry(db, cash, QDate(2026, 6, 2), 1);
        } // rolled back
        if (polled)
            QVERIFY(!other.changeWatcher()->poll());
        QTest::qWait(3 * ChangeWatcher::GatherMs);
        QCOMPARE(journal.count(), 1);
        QCOMPARE(accounts.count(), 1);
    }

    // An editor holds an entry while another workstation changes it: its save is refused instead of
    // overwriting; loaded again, it saves.
    void editedElsewhere_data() { testdb::addEngines(); }
    void editedElsewhere()
    {
        QFETCH(QString, engine);
        testdb::AccountSetDb set(engine);
        const Database &a = set.db();
        const int cash = addAccount(a, QStringLiteral("现金"));
        const qint64 id = writeEntry(a, cash, QDate(2026, 5, 2), 10000, QStringLiteral("原摘要"));
        // held is a copy taken before b changes the entry, so it holds the old row.
        BalanceEntry held = *EntryWriter::load(a, id);
        auto b = set.empty.connect();
        // b changes the amount and the title of the same entry.
        writeEntry(*b, cash, QDate(2026, 5, 2), 20000, QStringLiteral("乙改"), id);
        held.Title = QStringLiteral("甲改");
        RecalcPlanner planner;
        try {
            Database::Transaction tx(a);
            // Saving the stale copy is refused with ChangedMeanwhileMessage, and b's title stays.
            EntryWriter(a, planner).write(held);
            tx.commit();
            QFAIL("overwrote a change made elsewhere");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), EntryWriter::ChangedMeanwhileMessage);
        }
        QCOMPARE(EntryWriter::load(a, id)->Title, QStringLiteral("乙改"));
        // Reloading takes in b's change, so the same edit now saves.
        held = *EntryWriter::load(a, id);
        held.Title = QStringLiteral("甲改");
        // This transaction lasts to the end of the function; it is committed before b reads.
        Database::Transaction tx(a);
        EntryWriter(a, planner).write(held);
        tx.commit();
        QCOMPARE(EntryWriter::load(*b, id)->Title, QStringLiteral("甲改"));
    }

    void upgradeAddsChangeLog_data() { testdb::addEngines(); }
    void upgradeAddsChangeLog()
    {
        QFETCH(QString, engine);
        testdb::AccountSetDb set(engine);
        const Database &db = set.db();
        // Dropping ChangeLog gives a set without a log, and UpgradeSchema must create the table
        // again.
        db.exec(QStringLiteral("DROP TABLE ChangeLog"));
        TDM_Main::UpgradeSchema(db);
        QVERIFY(db.tableExists(QStringLiteral("ChangeLog")));
        TDM_Main::WriteSysConfig(db, QStringLiteral("System"), QStringLiteral("AutoAddIncome"), QStringLiteral("1"));
        // Exactly one log row: the setting written just after the upgrade.
        QCOMPARE(count(db, QStringLiteral("ChangeLog")), 1);
    }
};

// Runs the tests with a non-GUI application, whose event loop the signal spies, QTRY_COMPARE and
// qWait need.
QTEST_GUILESS_MAIN(TestWorkstations)
#include "tst_workstations.moc"
