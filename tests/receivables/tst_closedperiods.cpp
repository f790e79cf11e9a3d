// Closed periods on every path that writes dated rows (journal, accounts, transfers, receivables,
// payables, settlements), and the change-log rows of each kind of write.

#include "AccountStore.h"
#include "CategoryTree.h"
#include "ChangeLog.h"
#include "ClosedPeriod.h"
#include "EntryImport.h"
#include "JournalStore.h"
#include "OperationContext.h"
#include "TransferStore.h"
#include "tst_debt_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <iterator>

using namespace debttest;

namespace {
// The last day of the closed period; a date equal to it counts as closed, which the entry add path
// checks.
const QDate Closing(2026, 3, 31);
// Falls before Closing, so rows dated here are locked once the books close.
const QDate InClosed(2026, 3, 15);
// Falls after Closing, so rows dated here stay writable.
const QDate InOpen(2026, 4, 15);

// Parses one change-log data column into a JSON object so the log tests can read single fields.
QJsonObject object(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// Rows stored before the books were closed, one of each kind, half of them in the later closed period.
struct Closed : Book {
    // Ids of the journal entries dated InClosed and InOpen; the other ids below pair up the same
    // way for transfers, debts and settlements.
    qint64 oldEntry = 0, openEntry = 0;
    int oldTransfer = 0, openTransfer = 0, oldDebt = 0, openDebt = 0, oldReg = 0, openReg = 0;

    // Every row is written while the books are still open, and only the last step closes them; if
    // the close came first, the InClosed writes would be refused.
    explicit Closed(const QString &engine)
        : Book(engine)
    {
        settings(true, true);
        BalanceEntry e = JournalStore::newEntry(2, InClosed);
        e.AccountID = cash;
        e.Amount = yuan(10);
        JournalStore::saveEntry(dm, e);
        oldEntry = e.BalanceID;
        e = JournalStore::newEntry(2, InOpen);
        e.AccountID = cash;
        e.Amount = yuan(20);
        JournalStore::saveEntry(dm, e);
        openEntry = e.BalanceID;
        oldTransfer = transfer(InClosed);
        openTransfer = transfer(InOpen);
        DebtStore store(dm, DebtBook::receivables());
        DebtRecord d = debt(cash, InClosed, yuan(100));
        store.save(d, login);
        oldDebt = d.id;
        d = debt(cash, InOpen, yuan(100));
        store.save(d, login);
        openDebt = d.id;
        // The settlement dated InClosed plus one day belongs to openDebt, a debt dated in the open
        // period, so that debt has a settlement inside the closed period.
        SettlementRecord s = settlement(openDebt, cash, InClosed.addDays(1), yuan(5));
        store.saveSettlement(s, login);
        oldReg = s.RegID;
        s = settlement(openDebt, cash, InOpen, yuan(5));
        store.saveSettlement(s, login);
        openReg = s.RegID;
        ClosedPeriod::close(db(), Closing, true, QDate(2026, 12, 13));
    }
    // Moves three yuan from cash to bank on the given date and returns the new transfer id.
    int transfer(const QDate &date)
    {
        TransferRecord t;
        t.SourceAccount = cash;
        t.DestAccount = bank;
        t.TransferDate = date;
        t.Money = yuan(3);
        return TransferStore(dm).create(t);
    }
};

// The counts of the tables a refused write must leave alone, and the old entry as the log shows it.
struct Baseline {
    QMap<QString, int> rows;
    QString oldEntry;

    // Counts each table a refused write could touch, including ChangeLog so that a log row left by
    // a rolled-back write shows up as a difference.
    void take(Closed &set)
    {
        for (const char *t : {"Balance", "AccountTransfer", "Account", "AccountReceivable", "AccountPayable", "ReceiveReg",
                              "ChangeLog"})
            rows[QString::fromLatin1(t)] = set.count(QString::fromLatin1(t));
        // Snapshot of the old entry as the change log would record it; comparing it before and
        // after catches an in-place edit that leaves the row counts unchanged.
        oldEntry = ChangeLog::snapshot(set.db(), QStringLiteral("Balance"), QStringLiteral("BalanceID"), set.oldEntry);
    }
};

// Stores a row after reopening the books, closes them again and takes the baseline anew.
template <class Store>
auto storedWhileOpen(Closed &set, Baseline &before, Store store)
{
    // Reopening with an empty date lets the store callback write dates that the close would
    // otherwise refuse.
    ClosedPeriod::reopen(set.db(), QDate(), true);
    const auto stored = store();
    // Closes again at the same date as the fixture, so the path's later write meets the same
    // closed period.
    ClosedPeriod::close(set.db(), Closing, true, QDate(2026, 12, 13));
    // Baseline taken again so the row just stored counts as existing state and not as a leaked
    // write.
    before.take(set);
    return stored;
}

// Dereferences the load result without a check, so the id must already exist in the journal.
BalanceEntry entryOf(Closed &set, qint64 id)
{
    return *JournalStore::load(set.db(), id);
}

// The first row, dated 2026-03-20, lies in the closed period and the second, dated 2026-04-20, in
// the open one, so one batch straddles the closing date.
ImportTable twoImportRows()
{
    ImportTable table;
    table.headings = {QStringLiteral("发生日期"), QStringLiteral("收入")};
    table.rows = {{QStringLiteral("2026-03-20"), QStringLiteral("5")}, {QStringLiteral("2026-04-20"), QStringLiteral("6")}};
    return table;
}

ImportOptions importOptions(Closed &set)
{
    ImportOptions opt;
    opt.defaultAccountId = set.cash;
    return opt;
}

// Every path that writes dated rows, each trying one write the closed period forbids: the store
// throws DbError with the refusal. A path returns a text only when a step before that write went
// wrong.
struct RefusalPath {
    // Used in the data-driven row name next to the engine name.
    const char *name;
    // Receives the baseline so a path that must first store a row can take the baseline again
    // through storedWhileOpen.
    QString (*run)(Closed &set, Baseline &before);
    // Text expected before ClosedMessage in the caught error; only the import path sets one.
    const char *messagePrefix = "";
};

// Each run that returns an empty string without throwing makes the test fail, because an empty
// refusal never equals prefix plus ClosedMessage.
const RefusalPath refusalPaths[] = {
    {"entry add", [](Closed &set, Baseline &) {
         // Dated exactly on the closing date, which checks that the boundary day is itself closed.
         BalanceEntry e = JournalStore::newEntry(1, Closing);
         e.AccountID = set.cash;
         e.Amount = yuan(1);
         JournalStore::saveEntry(set.dm, e);
         return QString();
     }},
    {"entry edit", [](Closed &set, Baseline &) {
         // Only the title changes and the date stays in the closed period, so an edit that leaves
         // the date alone is still refused.
         BalanceEntry e = entryOf(set, set.oldEntry);
         e.Title = QStringLiteral("改摘要");
         JournalStore::saveEntry(set.dm, e);
         return QString();
     }},
    {"entry move in", [](Closed &set, Baseline &) {
         BalanceEntry e = entryOf(set, set.openEntry);
         // Moving an open entry into the closed period is refused just as a new entry there would
         // be.
         e.BalanceDate = InClosed;
         JournalStore::saveEntry(set.dm, e);
         return QString();
     }},
    {"entry delete", [](Closed &set, Baseline &) {
         // The open entry is listed first; the unchanged Balance count proves the whole call is
         // refused and the open entry is not deleted before the old one is refused.
         JournalStore::deleteEntries(set.dm, {set.openEntry, set.oldEntry}, QDate(2026, 12, 13));
         return QString();
     }},
    {"transfer add", [](Closed &set, Baseline &) {
         set.transfer(InClosed);
         return QString();
     }},
    {"transfer edit", [](Closed &set, Baseline &) {
         TransferStore store(set.dm);
         TransferRecord t = *store.load(set.openTransfer);
         t.TransferDate = InClosed;
         store.update(t);
         return QString();
     }},
    {"transfer move out", [](Closed &set, Baseline &) {
         TransferStore store(set.dm);
         // The reverse direction: moving a closed transfer out to an open date is also refused.
         TransferRecord t = *store.load(set.oldTransfer);
         t.TransferDate = InOpen;
         store.update(t);
         return QString();
     }},
    {"transfer delete", [](Closed &set, Baseline &) {
         TransferStore(set.dm).remove(set.oldTransfer);
         return QString();
     }},
    {"account add", [](Closed &set, Baseline &) {
         AccountRecord a;
         a.AccountName = QStringLiteral("新帐户");
         // The account's opening date falls in the closed period, so the add is refused.
         a.StartDate = InClosed;
         a.Money = yuan(50);
         AccountStore(set.dm).add(a);
         return QString();
     }},
    {"account opening amount", [](Closed &set, Baseline &before) {
         AccountStore store(set.dm);
         AccountRecord a = storedWhileOpen(set, before, [&] {
             AccountRecord r;
             r.AccountName = QStringLiteral("老帐户");
             // A start date of 1 January lies in the closed period, so after the fixture closes
             // again the opening amount is locked.
             r.StartDate = QDate(2026, 1, 1);
             r.Money = yuan(50);
             store.add(r);
             return r;
         });
         // Renaming keeps the opening entry as it is, so it is allowed...
         a.AccountName = QStringLiteral("老帐户二");
         store.update(a);
         // Exactly one new log row shows that the rename was written and logged; the baseline is
         // then taken again so the refused change is measured from the renamed state.
         if (set.count(QStringLiteral("ChangeLog")) != before.rows[QStringLiteral("ChangeLog")] + 1)
             return QStringLiteral("the rename left no log row");
         before.take(set);
         // ...changing the opening amount in the closed period is not.
         a.Money = yuan(60);
         store.update(a);
         return QString();
     }},
    {"receivable add", [](Closed &set, Baseline &) {
         DebtRecord d = debt(set.cash, Closing, yuan(9));
         DebtStore(set.dm, DebtBook::receivables()).save(d, set.login);
         return QString();
     }},
    {"receivable edit", [](Closed &set, Baseline &) {
         DebtStore store(set.dm, DebtBook::receivables());
         DebtRecord d = *store.load(set.oldDebt);
         // Moving a closed debt's date into the open period is refused as well.
         d.HappenDate = InOpen;
         store.save(d, set.login);
         return QString();
     }},
    {"receivable delete", [](Closed &set, Baseline &) {
         // its first settlement lies in the closed period
         DebtStore(set.dm, DebtBook::receivables()).remove(set.openDebt);
         return QString();
     }},
    {"receivable audit", [](Closed &set, Baseline &) {
         // Auditing a debt dated in the closed period is refused even though the audit date lies
         // in the open period.
         DebtStore(set.dm, DebtBook::receivables()).audit(set.oldDebt, 1, InOpen);
         return QString();
     }},
    {"receivable audit cancel", [](Closed &set, Baseline &before) {
         DebtStore store(set.dm, DebtBook::receivables());
         // audited while the period was open
         storedWhileOpen(set, before, [&] {
             // The audit is dated InClosed, so once the books close again cancelling it would undo
             // a write that lies in the closed period.
             store.audit(set.oldDebt, 1, InClosed);
             return 0;
         });
         store.cancelAudit(set.oldDebt);
         return QString();
     }},
    {"payable audit", [](Closed &set, Baseline &before) {
         DebtStore store(set.dm, DebtBook::payables());
         const int id = storedWhileOpen(set, before, [&] {
             // A payable dated InClosed, stored while the books are open, so the later audit meets
             // a debt inside the closed period.
             DebtRecord d = debt(set.cash, InClosed, yuan(9), yuan(0));
             store.save(d, set.login);
             return d.id;
         });
         store.audit(id, 1, InOpen);
         return QString();
     }},
    {"payable add", [](Closed &set, Baseline &) {
         DebtRecord d = debt(set.cash, InClosed, yuan(9), yuan(0));
         DebtStore(set.dm, DebtBook::payables()).save(d, set.login);
         return QString();
     }},
    {"settlement add", [](Closed &set, Baseline &) {
         // Attaches a closed-period settlement to a debt that is itself in the open period; the
         // settlement's own date is what gets refused.
         SettlementRecord s = settlement(set.openDebt, set.cash, InClosed, yuan(1));
         DebtStore(set.dm, DebtBook::receivables()).saveSettlement(s, set.login);
         return QString();
     }},
    {"settlement edit", [](Closed &set, Baseline &) {
         DebtStore store(set.dm, DebtBook::receivables());
         SettlementRecord s = *store.loadSettlement(set.oldReg);
         // Moving a closed settlement out to an open date is refused.
         s.RegDate = InOpen;
         store.saveSettlement(s, set.login);
         return QString();
     }},
    {"settlement move in", [](Closed &set, Baseline &) {
         DebtStore store(set.dm, DebtBook::receivables());
         SettlementRecord s = *store.loadSettlement(set.openReg);
         s.RegDate = InClosed;
         store.saveSettlement(s, set.login);
         return QString();
     }},
    {"settlement delete", [](Closed &set, Baseline &) {
         // Deleting a settlement dated in the closed period.
         DebtStore(set.dm, DebtBook::receivables()).removeSettlement(set.oldReg);
         return QString();
     }},
    {"import", [](Closed &set, Baseline &) {
         EntryImporter imp(set.db());
         const ImportTable table = twoImportRows();
         // The preview shows the row of the closed period refused...
         QVector<ImportRow> rows = imp.prepare(table, imp.proposeMapping(table.headings), importOptions(set));
         // The preview must mark only the row dated in the closed period, with exactly
         // ClosedMessage, and leave the open row unmarked.
         if (rows[0].refused != ClosedPeriod::ClosedMessage || !rows[1].refused.isEmpty())
             return QString(QStringLiteral("preview: ") + rows[0].refused + QLatin1Char('/') + rows[1].refused);
         // ...and a batch prepared before the close is refused as a whole.
         rows[0].refused.clear();
         rows[0].include = true;
         // Unchanged Balance and ChangeLog counts afterwards show that the open row of the same
         // batch is not kept either.
         imp.store(set.dm, rows, QStringLiteral("in.csv"), importOptions(set));
         return QString();
     }, "导入出错：第2行，"},
    {"import undo", [](Closed &set, Baseline &before) {
         EntryImporter imp(set.db());
         const ImportTable table = twoImportRows();
         // Both rows are imported while the books are open, so the batch contains an entry in the
         // closed period and undoing it after the close is refused.
         const qint64 batch = storedWhileOpen(set, before, [&] {
             return imp.store(set.dm, imp.prepare(table, imp.proposeMapping(table.headings), importOptions(set)),
                              QStringLiteral("in.csv"), importOptions(set)).batchId;
         });
         // Undo deletes entries, so it falls under the same rule as entry delete.
         EntryImporter::undoBatch(set.dm, batch);
         return QString();
     }},
};

} // namespace

class TestClosedPeriods : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so each one writes as the same user.
    void init() { OperationContext::setUser(QStringLiteral("出纳甲")); }

    void everyPathRefuses_data()
    {
        QTest::addColumn<QString>("engine");
        // Carries the index and not the struct, so each data row names one refusal path.
        QTest::addColumn<int>("path"); // index in refusalPaths
        for (const QString &e : engines()) {
            for (int i = 0; i < int(std::size(refusalPaths)); ++i)
                QTest::newRow(qPrintable(e + QLatin1Char(' ') + QLatin1String(refusalPaths[i].name))) << e << i;
        }
    }
    void everyPathRefuses()
    {
        QFETCH(QString, engine);
        QFETCH(int, path);
        Closed set(engine);
        Baseline before;
        // The baseline is taken after the fixture has closed the books, so the fixture's own rows
        // and log entries are not counted as changes.
        before.take(set);
        QString refusal;
        try {
            // A path that throws anything other than DbError is not caught here and fails the
            // test.
            refusal = refusalPaths[path].run(set, before);
        } catch (const DbError &e) {
            refusal = e.message();
        }
        QCOMPARE(refusal, QString::fromUtf8(refusalPaths[path].messagePrefix) + ClosedPeriod::ClosedMessage);
        Baseline after;
        after.take(set);
        // Equal counts in all seven tables, ChangeLog among them, show that the refused write left
        // no partial rows or log rows behind.
        QCOMPARE(after.rows, before.rows);
        QCOMPARE(after.oldEntry, before.oldEntry);
    }

    // A debt of the closed period can still be settled in the open period: the settlement, its
    // journal entry and the debt's outstanding balance change; the debt's own columns do not.
    void settlingClosedDebtLater_data() { testdb::addEngines(); }
    void settlingClosedDebtLater()
    {
        QFETCH(QString, engine);
        Closed set(engine);
        DebtStore receivables(set.dm, DebtBook::receivables());
        // Copied before any settlement so the later checks compare against the debt as the fixture
        // stored it.
        const DebtRecord old = *receivables.load(set.oldDebt);
        SettlementRecord s = settlement(set.oldDebt, set.cash, InOpen, yuan(30));
        receivables.saveSettlement(s, set.login);
        // A settlement of 30 dated in the open period lowers the balance by 30 while the debt
        // itself stays dated in the closed period.
        QCOMPARE(receivables.load(set.oldDebt)->Balance, old.Balance - yuan(30));
        s.Amount = yuan(20);
        // Saving the same record again with 20 replaces the settlement: the balance ends 20 below
        // the original, not 50.
        receivables.saveSettlement(s, set.login);
        QCOMPARE(receivables.load(set.oldDebt)->Balance, old.Balance - yuan(20));
        receivables.removeSettlement(s.RegID);
        const DebtRecord after = *receivables.load(set.oldDebt);
        // Removing the settlement returns the balance to its original value, so no earlier amount
        // is left behind.
        QCOMPARE(after.Balance, old.Balance);
        QCOMPARE(after.HappenDate, old.HappenDate);
        QCOMPARE(after.Should, old.Should);
        // Settling must not mark the debt as audited.
        QVERIFY(!after.audited());
    }

    // One log row per written row, in the store's transaction, for each kind of write.
    void logRowsPerKindOfWrite_data() { testdb::addEngines(); }
    void logRowsPerKindOfWrite()
    {
        QFETCH(QString, engine);
        // A plain Book whose books are never closed, so each write succeeds and only logging is
        // checked.
        Book set(engine);
        set.settings(true, true);
        const Database &db = set.db();
        const auto rowsOf = [&](const QString &table) {
            ChangeLog::Filter f;
            f.table = table;
            return ChangeLog::list(db, f);
        };
        // Rows written while this scope lives carry its text as their Source, as the check on
        // rows[0].Source shows.
        OperationContext::Scope window(QStringLiteral("资金转帐"));
        TransferRecord t;
        t.SourceAccount = set.cash;
        t.DestAccount = set.bank;
        t.TransferDate = InOpen;
        t.Money = yuan(3);
        TransferStore(set.dm).create(t);
        t.Remark = QStringLiteral("改");
        TransferStore(set.dm).update(t);
        TransferStore(set.dm).remove(t.TransferID);
        // The list comes newest first: rows[0] is the deletion, rows[1] the update and rows[2] the
        // insert.
        QVector<ChangeLog::Row> rows = rowsOf(QStringLiteral("AccountTransfer"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].Action, ChangeLog::Updated);
        // The update's before data holds no Remark key and its after data does, while Money is
        // logged as the decimal text "3".
        QVERIFY(!object(rows[1].BeforeData).contains(QStringLiteral("Remark")));
        QCOMPARE(object(rows[1].AfterData).value(QStringLiteral("Remark")).toString(), QStringLiteral("改"));
        QCOMPARE(object(rows[1].AfterData).value(QStringLiteral("Money")).toString(), QStringLiteral("3"));
        QCOMPARE(rows[0].Action, ChangeLog::Deleted);
        QCOMPARE(rows[0].Source, QStringLiteral("资金转帐"));
        // Both halves written, changed and deleted.
        QCOMPARE(rowsOf(QStringLiteral("Balance")).size(), 6);

        DebtStore store(set.dm, DebtBook::receivables());
        DebtRecord d = debt(set.cash, InOpen, yuan(100));
        store.save(d, set.login);
        SettlementRecord s = settlement(d.id, set.cash, InOpen, yuan(40));
        store.saveSettlement(s, set.login);
        store.audit(d.id, 1, InOpen);
        store.cancelAudit(d.id);
        store.removeSettlement(s.RegID);
        store.remove(d.id);
        rows = rowsOf(QStringLiteral("AccountReceivable"));
        // Four rows for save, audit, cancelled audit and delete; the count leaves no row for the
        // balance change made by the settlement or its removal.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(object(rows[3].AfterData).value(QStringLiteral("CustomerName")).toString(), QStringLiteral("华东公司"));
        // rows[2] is the audit, the second-oldest write, which the log records with ExamState 1.
        QCOMPARE(object(rows[2].AfterData).value(QStringLiteral("ExamState")).toInt(), 1);
        QCOMPARE(rows[0].Action, ChangeLog::Deleted);
        rows = rowsOf(QStringLiteral("ReceiveReg"));
        QCOMPARE(rows.size(), 2);
        // The newest-first order puts the settlement's insert at rows[1], with its after data, and
        // its deletion at rows[0], with its before data.
        QCOMPARE(object(rows[1].AfterData).value(QStringLiteral("ReceiveMoney")).toString(), QStringLiteral("40"));
        QCOMPARE(object(rows[0].BeforeData).value(QStringLiteral("ReceiveMoney")).toString(), QStringLiteral("40"));

        AccountRecord a;
        a.AccountName = QStringLiteral("备用金");
        a.StartDate = InOpen;
        a.Money = yuan(7);
        AccountStore(set.dm).add(a);
        rows = rowsOf(QStringLiteral("Account"));
        // Adding the account writes one Account log row.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(object(rows[0].AfterData).value(QStringLiteral("AccountName")).toString(), QStringLiteral("备用金"));

        CategoryTree tree(db);
        const int cat = tree.addChild(2, 0);
        CategoryRecord c = *tree.find(cat);
        c.BalanceTypeName = QStringLiteral("邮电费");
        tree.save(c);
        // Add, rename and remove give three BalanceType rows, which are checked after the import
        // block.
        QCOMPARE(tree.remove(cat), CategoryTree::RemoveResult::Removed);
        {
            // The nested scope sets a different Source for the import rows.
            OperationContext::Scope cli(QStringLiteral("radoda-cli import"));
            EntryImporter imp(db);
            ImportOptions opt;
            opt.defaultAccountId = set.cash;
            ImportTable table;
            table.headings = {QStringLiteral("发生日期"), QStringLiteral("收入")};
            table.rows = {{QStringLiteral("2026-04-20"), QStringLiteral("6")}, {QStringLiteral("2026-04-21"), QStringLiteral("7")}};
            // Counted first, because the Balance log already holds the six transfer rows.
            const int before = rowsOf(QStringLiteral("Balance")).size();
            const qint64 batch = imp.store(set.dm, imp.prepare(table, imp.proposeMapping(table.headings), opt), QStringLiteral("in.csv"), opt).batchId;
            QCOMPARE(EntryImporter::undoBatch(set.dm, batch), 2);
            const QVector<ChangeLog::Row> entries = rowsOf(QStringLiteral("Balance"));
            // Two inserts and two deletions: in newest-first order entries[3] is the oldest of the
            // four, the insert of the first imported row with amount 6.
            QCOMPARE(entries.size(), before + 4);
            QCOMPARE(entries[3].Source, QStringLiteral("radoda-cli import"));
            QCOMPARE(entries[3].Action, ChangeLog::Inserted);
            QCOMPARE(object(entries[3].AfterData).value(QStringLiteral("Money")).toString(), QStringLiteral("6"));
            QCOMPARE(entries[0].Action, ChangeLog::Deleted);
        }
        rows = rowsOf(QStringLiteral("BalanceType"));
        QCOMPARE(rows.size(), 3);
        // rows[1] is the middle write, the rename, so its after data holds the new name.
        QCOMPARE(object(rows[1].AfterData).value(QStringLiteral("BalanceTypeName")).toString(), QStringLiteral("邮电费"));
    }
};

// Generates main, which runs every private slot of the test class.
QTEST_MAIN(TestClosedPeriods)
#include "tst_closedperiods.moc"
