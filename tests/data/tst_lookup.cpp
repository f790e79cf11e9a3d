/*
 * Tests LookupStore, which reads the option lists behind drop-downs from a freshly created
 * account-set schema on each engine. fill inserts a few rows for each list in a fixed order, so
 * the positions and ids in the assertions follow insertion. The checks cover which rows each list
 * keeps or drops, such as closed accounts and blank or repeated banks. They also cover the item
 * withBlank adds, and nameOf still finding rows that a list omits. Texts with quotes and SQL words
 * go in as bound parameters and must come back unchanged.
 */
#include "LookupStore.h"
#include "Schema.h"
#include "TestDb.h"

#include <QTest>

// The lists behind the drop-downs, on every engine: what each offers, in which order, the blank
// item, names of rows the lists leave out, and texts that look like SQL.
class TestLookup : public QObject {
    Q_OBJECT

    static void add(const Database &db, const QString &sql, const QVariantList &params) { db.exec(sql, params); }

    // A few rows of every list, keys in the order of insertion.
    static void fill(const Database &db)
    {
        const QString acc = QStringLiteral("INSERT INTO Account (AccountName, IsDel) VALUES (?, ?)");
        add(db, acc, {QStringLiteral("现金"), 0});
        // IsDel 1 marks a closed account: it is left out of the Open list but kept at index 1 of
        // All.
        add(db, acc, {QStringLiteral("旧户"), 1});
        // Quotes and SQL words go in as a bound value and must come back unchanged.
        add(db, acc, {QStringLiteral("O'Neil 银行' OR 1=1 --"), 0});
        const QString emp = QStringLiteral("INSERT INTO EmpInfo (UserName, IsValid) VALUES (?, ?)");
        add(db, emp, {QStringLiteral("张三"), 1});
        // IsValid is 0 here, yet operatorNames still lists this row after the first operator.
        add(db, emp, {QStringLiteral("离职者"), 0});
        add(db, QStringLiteral("INSERT INTO ClearingType (ClearingTypeName) VALUES (?)"), {QStringLiteral("支票")});
        add(db, QStringLiteral("INSERT INTO ClearingType (ClearingTypeName) VALUES (?)"), {QStringLiteral("电汇")});
        add(db, QStringLiteral("INSERT INTO ProjectInfo (ProjectName) VALUES (?)"), {QStringLiteral("一期工程")});
        const QString cust = QStringLiteral("INSERT INTO CustomerInfo (CustomerName, CustomerKind) VALUES (?, ?)");
        // Kinds are stored as their integer values; suppliers come back in insertion order,
        // skipping the customer between them.
        add(db, cust, {QStringLiteral("甲供应商"), toInt(CounterpartyKind::Supplier)});
        add(db, cust, {QStringLiteral("乙客户"), toInt(CounterpartyKind::Customer)});
        add(db, cust, {QStringLiteral("丙供应商"), toInt(CounterpartyKind::Supplier)});
        const QString bank = QStringLiteral("INSERT INTO BankInfo (BankName) VALUES (?)");
        add(db, bank, {QStringLiteral("中国银行")}); // a repeat of a seeded bank
        // A name made only of whitespace, which bankNames leaves out.
        add(db, bank, {QStringLiteral("  ")});
        add(db, bank, {QStringLiteral("招商银行")});
    }

private slots:
    void lists_data() { testdb::addEngines(); }
    void lists()
    {
        QFETCH(QString, engine);
        testdb::EmptyDb empty(engine);
        auto db = empty.connect();
        Schema::createAccountSet(*db);
        fill(*db);
        const LookupStore store(*db);

        const QVector<LookupItem> open = store.accounts(LookupStore::Accounts::Open);
        // Open keeps insertion order and drops the closed account.
        QCOMPARE(LookupStore::names(open), (QStringList{QStringLiteral("现金"), QStringLiteral("O'Neil 银行' OR 1=1 --")}));
        QCOMPARE(store.accounts(LookupStore::Accounts::All).size(), 3);
        QCOMPARE(store.accounts(LookupStore::Accounts::All)[1].name, QStringLiteral("旧户"));
        // keys are the rows' own
        QCOMPARE(store.nameOf(LookupStore::List::Account, open[1].id), std::optional<QString>(open[1].name));

        QCOMPARE(store.operatorNames(), (QStringList{QStringLiteral("张三"), QStringLiteral("离职者")}));
        QCOMPARE(LookupStore::names(store.settlementMethods()), (QStringList{QStringLiteral("支票"), QStringLiteral("电汇")}));
        QCOMPARE(LookupStore::names(store.projects()), QStringList{QStringLiteral("一期工程")});
        QCOMPARE(store.counterpartyNames(CounterpartyKind::Supplier),
                 (QStringList{QStringLiteral("甲供应商"), QStringLiteral("丙供应商")}));
        QCOMPARE(store.counterpartyNames(CounterpartyKind::Customer), QStringList{QStringLiteral("乙客户")});
        // With no kind given, every counterparty is listed.
        QCOMPARE(store.counterpartyNames().size(), 3);

        // the seeded banks first, then the new one; blanks and repeats are left out
        const QStringList banks = store.bankNames();
        // The blank and the repeated name add nothing, so six is the seeded names plus the one new
        // bank.
        QCOMPARE(banks.size(), 6);
        QCOMPARE(banks.first(), QStringLiteral("中国银行"));
        QCOMPARE(banks.last(), QStringLiteral("招商银行"));
    }

    void blankAndMissing_data() { testdb::addEngines(); }
    void blankAndMissing()
    {
        QFETCH(QString, engine);
        testdb::EmptyDb empty(engine);
        auto db = empty.connect();
        Schema::createAccountSet(*db);
        const LookupStore store(*db);

        // an empty list with the blank item holds just that item
        const auto items = LookupStore::withBlank(store.projects());
        QCOMPARE(items.size(), 1);
        // withBlank adds an item with BlankId and a three-space name even when the list is empty.
        QCOMPARE(items[0], (LookupItem{LookupStore::BlankId, QStringLiteral("   ")}));

        fill(*db);
        // Index 1 of All is the closed account, and nameOf finds it by id even though Open leaves
        // it out.
        const int closed = store.accounts(LookupStore::Accounts::All)[1].id;
        QCOMPARE(store.nameOf(LookupStore::List::Account, closed), std::optional<QString>(QStringLiteral("旧户")));
        // The operator at index 1 is the inactive one, and nameOf still returns its name.
        QCOMPARE(store.nameOf(LookupStore::List::Operator, store.operators()[1].id),
                 std::optional<QString>(QStringLiteral("离职者")));
        // Ids that no row has, negative ones included, give an empty optional instead of a name.
        QVERIFY(!store.nameOf(LookupStore::List::Project, 9999));
        QVERIFY(!store.nameOf(LookupStore::List::Counterparty, -99));
    }
};

QTEST_GUILESS_MAIN(TestLookup)
#include "tst_lookup.moc"
