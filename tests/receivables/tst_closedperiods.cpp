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

using namespace debttest;

namespace {
const QDate Closing(2026, 3, 31);
const QDate InClosed(2026, 3, 15);
const QDate InOpen(2026, 4, 15);

QJsonObject object(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// Rows stored before the books were closed, one of each kind, half of them in the later closed period.
struct Closed : Book {
    qint64 oldEntry = 0, openEntry = 0;
    int oldTransfer = 0, openTransfer = 0, oldDebt = 0, openDebt = 0, oldReg = 0, openReg = 0;

    explicit Closed(const QString &engine)
        : Book(engine)
    {
        settings(true, true);
        BalanceEntry e = JournalStore::newEntry(2, InClosed);
        e.AccountID = cash;
        e.Amount = yuan(10);
        JournalStore::saveEntry(dm, e, {});
        oldEntry = e.BalanceID;
        e = JournalStore::newEntry(2, InOpen);
        e.AccountID = cash;
        e.Amount = yuan(20);
        JournalStore::saveEntry(dm, e, {});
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
        SettlementRecord s = settlement(openDebt, cash, InClosed.addDays(1), yuan(5));
        store.saveSettlement(s, login);
        oldReg = s.RegID;
        s = settlement(openDebt, cash, InOpen, yuan(5));
        store.saveSettlement(s, login);
        openReg = s.RegID;
        QCOMPARE_EQ(ClosedPeriod::close(db(), Closing, true, QDate(2026, 12, 13)), QString());
    }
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
} // namespace

class TestClosedPeriods : public QObject {
    Q_OBJECT
private slots:
    void init() { OperationContext::setUser(QStringLiteral("出纳甲")); }

    void everyPathRefuses_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("path");
        for (const QString &e : engines()) {
            for (const char *p : {"entry add", "entry edit", "entry move in", "entry delete", "transfer add", "transfer edit",
                                  "transfer move out", "transfer delete", "account add", "account opening amount",
                                  "receivable add", "receivable edit", "receivable delete", "payable add",
                                  "settlement add", "settlement edit", "settlement move in", "settlement delete",
                                  "import", "import undo"})
                QTest::newRow(qPrintable(e + QLatin1Char(' ') + QLatin1String(p))) << e << QString::fromLatin1(p);
        }
    }
    void everyPathRefuses()
    {
        QFETCH(QString, engine);
        QFETCH(QString, path);
        Closed set(engine);
        TDM_Main &dm = set.dm;
        DebtStore receivables(dm, DebtBook::receivables());
        const QStringList tables{QStringLiteral("Balance"), QStringLiteral("AccountTransfer"), QStringLiteral("Account"),
                                 QStringLiteral("AccountReceivable"), QStringLiteral("AccountPayable"),
                                 QStringLiteral("ReceiveReg"), QStringLiteral("ChangeLog")};
        QMap<QString, int> before;
        for (const QString &t : tables)
            before[t] = set.count(t);
        QString entriesBefore = ChangeLog::snapshot(set.db(), QStringLiteral("Balance"), QStringLiteral("BalanceID"), set.oldEntry);

        QString refusal;
        try {
            if (path == QLatin1String("entry add")) {
                BalanceEntry e = JournalStore::newEntry(1, Closing);
                e.AccountID = set.cash;
                e.Amount = yuan(1);
                JournalStore::saveEntry(dm, e, {});
            } else if (path.startsWith(QLatin1String("entry"))) {
                if (path == QLatin1String("entry delete")) {
                    JournalStore::deleteEntries(dm, {set.openEntry, set.oldEntry}, QDate(2026, 12, 13));
                } else {
                    BalanceEntry e = *JournalStore::load(set.db(), path.endsWith(QLatin1String("in")) ? set.openEntry : set.oldEntry);
                    if (path.endsWith(QLatin1String("in")))
                        e.BalanceDate = InClosed;
                    else
                        e.Title = QStringLiteral("改摘要");
                    JournalStore::saveEntry(dm, e, {});
                }
            } else if (path == QLatin1String("transfer add")) {
                set.transfer(InClosed);
            } else if (path.startsWith(QLatin1String("transfer"))) {
                TransferStore store(dm);
                if (path == QLatin1String("transfer delete")) {
                    store.remove(set.oldTransfer);
                } else {
                    TransferRecord t = *store.load(path.endsWith(QLatin1String("out")) ? set.oldTransfer : set.openTransfer);
                    t.TransferDate = path.endsWith(QLatin1String("out")) ? InOpen : InClosed;
                    store.update(t);
                }
            } else if (path.startsWith(QLatin1String("account"))) {
                AccountStore store(dm);
                AccountRecord a;
                if (path == QLatin1String("account add")) {
                    a.AccountName = QStringLiteral("新帐户");
                    a.StartDate = InClosed;
                    a.Money = yuan(50);
                    store.add(a);
                } else {
                    a.AccountName = QStringLiteral("老帐户");
                    a.StartDate = QDate(2026, 1, 1);
                    a.Money = yuan(50);
                    set.settings(true, true);
                    ClosedPeriod::reopen(set.db(), QDate(), true);
                    store.add(a);
                    ClosedPeriod::close(set.db(), Closing, true, QDate(2026, 12, 13));
                    for (const QString &t : tables)
                        before[t] = set.count(t);
                    entriesBefore = ChangeLog::snapshot(set.db(), QStringLiteral("Balance"), QStringLiteral("BalanceID"), set.oldEntry);
                    // Renaming keeps the opening entry as it is, so it is allowed...
                    a.AccountName = QStringLiteral("老帐户二");
                    store.update(a);
                    QCOMPARE(set.count(QStringLiteral("ChangeLog")), before[QStringLiteral("ChangeLog")] + 1);
                    before[QStringLiteral("ChangeLog")] += 1;
                    before[QStringLiteral("Account")] = set.count(QStringLiteral("Account"));
                    // ...changing the opening amount in the closed period is not.
                    a.Money = yuan(60);
                    store.update(a);
                }
            } else if (path == QLatin1String("receivable add")) {
                DebtRecord d = debt(set.cash, Closing, yuan(9));
                receivables.save(d, set.login);
            } else if (path == QLatin1String("receivable edit")) {
                DebtRecord d = *receivables.load(set.oldDebt);
                d.HappenDate = InOpen;
                receivables.save(d, set.login);
            } else if (path == QLatin1String("receivable delete")) {
                receivables.remove(set.openDebt); // its first settlement lies in the closed period
            } else if (path == QLatin1String("payable add")) {
                DebtStore payables(dm, DebtBook::payables());
                DebtRecord d = debt(set.cash, InClosed, yuan(9), yuan(0));
                payables.save(d, set.login);
            } else if (path == QLatin1String("settlement add")) {
                SettlementRecord s = settlement(set.openDebt, set.cash, InClosed, yuan(1));
                receivables.saveSettlement(s, set.login);
            } else if (path == QLatin1String("settlement edit")) {
                SettlementRecord s = *receivables.loadSettlement(set.oldReg);
                s.RegDate = InOpen;
                receivables.saveSettlement(s, set.login);
            } else if (path == QLatin1String("settlement move in")) {
                SettlementRecord s = *receivables.loadSettlement(set.openReg);
                s.RegDate = InClosed;
                receivables.saveSettlement(s, set.login);
            } else if (path == QLatin1String("settlement delete")) {
                receivables.removeSettlement(set.oldReg);
            } else if (path.startsWith(QLatin1String("import"))) {
                EntryImporter imp(set.db());
                ImportOptions opt;
                opt.defaultAccountId = set.cash;
                ImportTable table;
                table.headings = {QStringLiteral("发生日期"), QStringLiteral("收入")};
                table.rows = {{QStringLiteral("2026-03-20"), QStringLiteral("5")}, {QStringLiteral("2026-04-20"), QStringLiteral("6")}};
                if (path == QLatin1String("import undo")) {
                    ClosedPeriod::reopen(set.db(), QDate(), true);
                    const qint64 batch = imp.store(dm, imp.prepare(table, imp.proposeMapping(table.headings), opt),
                                                   QStringLiteral("in.csv"), opt).batchId;
                    ClosedPeriod::close(set.db(), Closing, true, QDate(2026, 12, 13));
                    for (const QString &t : tables)
                        before[t] = set.count(t);
                    entriesBefore = ChangeLog::snapshot(set.db(), QStringLiteral("Balance"), QStringLiteral("BalanceID"), set.oldEntry);
                    EntryImporter::undoBatch(dm, batch);
                } else {
                    // The preview shows the row of the closed period refused...
                    QVector<ImportRow> rows = imp.prepare(table, imp.proposeMapping(table.headings), opt);
                    QCOMPARE(rows[0].refused, ClosedPeriod::ClosedMessage);
                    QVERIFY(rows[1].refused.isEmpty());
                    // ...and a batch prepared before the close is refused as a whole.
                    rows[0].refused.clear();
                    rows[0].include = true;
                    imp.store(dm, rows, QStringLiteral("in.csv"), opt);
                }
            }
        } catch (const DbError &e) {
            refusal = e.message();
        }
        if (path == QLatin1String("import"))
            QCOMPARE(refusal, QStringLiteral("导入出错：第2行，") + ClosedPeriod::ClosedMessage);
        else
            QCOMPARE(refusal, ClosedPeriod::ClosedMessage);
        for (const QString &t : tables)
            QCOMPARE(set.count(t), before[t]);
        QCOMPARE(ChangeLog::snapshot(set.db(), QStringLiteral("Balance"), QStringLiteral("BalanceID"), set.oldEntry), entriesBefore);
    }

    // One log row per written row, in the store's transaction, for each kind of write.
    void logRowsPerKindOfWrite_data() { testdb::addEngines(); }
    void logRowsPerKindOfWrite()
    {
        QFETCH(QString, engine);
        Book set(engine);
        set.settings(true, true);
        const Database &db = set.db();
        const auto rowsOf = [&](const QString &table) {
            ChangeLog::Filter f;
            f.table = table;
            return ChangeLog::list(db, f);
        };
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
        QVector<ChangeLog::Row> rows = rowsOf(QStringLiteral("AccountTransfer"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].Action, ChangeLog::Updated);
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
        QCOMPARE(rows.size(), 4);
        QCOMPARE(object(rows[3].AfterData).value(QStringLiteral("CustomerName")).toString(), QStringLiteral("华东公司"));
        QCOMPARE(object(rows[2].AfterData).value(QStringLiteral("ExamState")).toInt(), 1);
        QCOMPARE(rows[0].Action, ChangeLog::Deleted);
        rows = rowsOf(QStringLiteral("ReceiveReg"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(object(rows[1].AfterData).value(QStringLiteral("ReceiveMoney")).toString(), QStringLiteral("40"));
        QCOMPARE(object(rows[0].BeforeData).value(QStringLiteral("ReceiveMoney")).toString(), QStringLiteral("40"));

        AccountRecord a;
        a.AccountName = QStringLiteral("备用金");
        a.StartDate = InOpen;
        a.Money = yuan(7);
        AccountStore(set.dm).add(a);
        rows = rowsOf(QStringLiteral("Account"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(object(rows[0].AfterData).value(QStringLiteral("AccountName")).toString(), QStringLiteral("备用金"));

        CategoryTree tree(db);
        const int cat = tree.addChild(2, 0);
        CategoryRecord c = *tree.find(cat);
        c.BalanceTypeName = QStringLiteral("邮电费");
        tree.save(c);
        QCOMPARE(tree.remove(cat), CategoryTree::RemoveResult::Removed);
        {
            OperationContext::Scope cli(QStringLiteral("radoda-cli import"));
            EntryImporter imp(db);
            ImportOptions opt;
            opt.defaultAccountId = set.cash;
            ImportTable table;
            table.headings = {QStringLiteral("发生日期"), QStringLiteral("收入")};
            table.rows = {{QStringLiteral("2026-04-20"), QStringLiteral("6")}, {QStringLiteral("2026-04-21"), QStringLiteral("7")}};
            const int before = rowsOf(QStringLiteral("Balance")).size();
            const qint64 batch = imp.store(set.dm, imp.prepare(table, imp.proposeMapping(table.headings), opt), QStringLiteral("in.csv"), opt).batchId;
            QCOMPARE(EntryImporter::undoBatch(set.dm, batch), 2);
            const QVector<ChangeLog::Row> entries = rowsOf(QStringLiteral("Balance"));
            QCOMPARE(entries.size(), before + 4);
            QCOMPARE(entries[3].Source, QStringLiteral("radoda-cli import"));
            QCOMPARE(entries[3].Action, ChangeLog::Inserted);
            QCOMPARE(object(entries[3].AfterData).value(QStringLiteral("Money")).toString(), QStringLiteral("6"));
            QCOMPARE(entries[0].Action, ChangeLog::Deleted);
        }
        rows = rowsOf(QStringLiteral("BalanceType"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(object(rows[1].AfterData).value(QStringLiteral("BalanceTypeName")).toString(), QStringLiteral("邮电费"));
    }
};

QTEST_MAIN(TestClosedPeriods)
#include "tst_closedperiods.moc"
