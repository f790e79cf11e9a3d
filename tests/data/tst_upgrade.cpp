/*
 * Builds the base tables with Schema::create, puts them into one of several prepared states, runs
 * TDM_Main::UpgradeSchema, and checks what it seeded and added. It then checks that a second
 * upgrade leaves every listed table unchanged, even on a read-only connection. The remaining tests
 * use a freshly created account set for the SysConfig read and write functions, for values that
 * hold quotes and SQL text, and for the category lookups by name and by parent, including a
 * category that is its own parent.
 */
#include "DM_Main.h"
#include "Schema.h"
#include "TestDb.h"

#include <QSqlRecord>
#include <QTest>

// The schema upgrade run at every connection, the SysConfig settings store and the shared category
// queries, on every engine.
namespace {

// The tables dump compares, skipping any that do not exist. BalanceMonthSum and BalanceStatMonth
// are not listed, so the repeat-upgrade comparison does not cover them.
const QStringList allTables = {
    QStringLiteral("Account"), QStringLiteral("Balance"), QStringLiteral("BalanceType"), QStringLiteral("AccountTransfer"),
    QStringLiteral("BalanceCustomField"), QStringLiteral("AccountReceivable"), QStringLiteral("ReceiveReg"),
    QStringLiteral("AccountPayable"), QStringLiteral("PayReg"), QStringLiteral("CustomerInfo"),
    QStringLiteral("CustomerGroup"), QStringLiteral("ProjectInfo"), QStringLiteral("ClearingType"),
    QStringLiteral("BankInfo"), QStringLiteral("AbstractDic"), QStringLiteral("DeptInfo"), QStringLiteral("EmpInfo"),
    QStringLiteral("CompanyInfo"), QStringLiteral("SexDic"), QStringLiteral("UserInfo"), QStringLiteral("CapitalType"),
    QStringLiteral("CapitalAsserts"), QStringLiteral("NoteType"), QStringLiteral("NoteMain"), QStringLiteral("Diary"),
    QStringLiteral("SysConfig"), QStringLiteral("ImportBatch"), QStringLiteral("ImportBatchEntry"),
    QStringLiteral("ChangeLog")};

// The right columns the upgrade adds to UserInfo, each checked for existence and for its value per
// user.
const QStringList rights = {
    QStringLiteral("ExamRight"), QStringLiteral("AccountViewRight"), QStringLiteral("AccountEditRight"),
    QStringLiteral("BalanceViewRight"), QStringLiteral("BalanceEditRight"), QStringLiteral("ReceiveViewRight"),
    QStringLiteral("ReceiveEditRight"), QStringLiteral("PayViewRight"), QStringLiteral("PayEditRight"),
    QStringLiteral("CapitalViewRight"), QStringLiteral("CapitalEditRight"), QStringLiteral("BalanceReportRight"),
    QStringLiteral("ReceiveReportRight"), QStringLiteral("PayReportRight")};

// Every row of every table, with the table's columns, in a stable order.
QStringList dump(const Database &db)
{
    QStringList out;
    for (const QString &t : allTables) {
        if (!db.tableExists(t))
            continue;
        // A header line of the lower-cased column list, so a table that gains or loses a column
        // differs even when it has no rows.
        out << t + QLatin1Char(':') + db.columnsOf(t).join(QLatin1Char(',')).toLower();
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1").arg(t));
        QStringList rows;
        while (q.next()) {
            QStringList vals;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                vals << (r.isNull(i) ? QStringLiteral("<null>") : r.value(i).toString());
            rows << vals.join(QLatin1Char('|'));
        }
        // SELECT * has no ORDER BY, so rows are sorted to make two dumps of the same data compare
        // equal.
        rows.sort();
        out << rows;
    }
    return out;
}

QStringList column(const Database &db, const QString &sql)
{
    QStringList out;
    QSqlQuery q = db.exec(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

int count(const Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

void addCategory(const Database &db, const QString &name, int parent)
{
    // Adds an expense-side (Type 2), counted (IsStat 1), non-system category. A parent of 0 is top
    // level, as on the seeded rows.
    db.exec(QStringLiteral("INSERT INTO BalanceType (BalanceTypeName, ParentBalanceTypeID, Type, IsStat, IsSystemType) "
                           "VALUES (?, ?, 2, 1, 0)"),
            {name, parent});
}

} // namespace

class TestUpgrade : public QObject {
    Q_OBJECT
private slots:
    void upgrade_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("before"); // state of the base database before the first upgrade
        for (const QString &e : testdb::engines()) {
            // Five starting states for each engine.
            for (const char *b : {"empty", "users", "half-added category column", "own category", "journal"})
                QTest::newRow(qPrintable(e + QLatin1Char(' ') + QLatin1String(b))) << e << QString::fromLatin1(b);
        }
    }
    void upgrade()
    {
        QFETCH(QString, engine);
        QFETCH(QString, before);
        testdb::EmptyDb empty(engine);
        auto db = empty.connect();
        Schema::create(*db);
        // The base tables lack these, so the later checks show that the upgrade added them.
        QVERIFY(!db->tableExists(QStringLiteral("SysConfig")));
        QVERIFY(!db->tableExists(QStringLiteral("ImportBatch")));
        QVERIFY(!db->hasColumn(QStringLiteral("UserInfo"), QStringLiteral("ExamRight")));
        if (before == QLatin1String("users")) {
            for (const char *n : {"Admin", "张三", "李四"})
                db->exec(QStringLiteral("INSERT INTO UserInfo (UserName, LoginName, IsValid, UserType) VALUES (?, ?, 1, 1)"),
                         {QString::fromUtf8(n), QString::fromUtf8(n)});
        } else if (before == QLatin1String("half-added category column")) {
            // The column already exists, so the upgrade has to cope with a column that was only
            // partly added before.
            db->exec(QStringLiteral("ALTER TABLE ReceiveReg ADD COLUMN BalanceTypeID integer"));
        } else if (before == QLatin1String("own category")) {
            // A category already present: the upgrade then seeds no categories, as the check after
            // it shows.
            addCategory(*db, QStringLiteral("房租"), 0);
        } else if (before == QLatin1String("journal")) {
            const QString ins = QStringLiteral("INSERT INTO Balance (BalanceDate, Type, Money, AccountID) VALUES (?, ?, ?, ?)");
            // Four entries: account 3 January 10 (type 1), account 3 January 2.50 (type 2), no
            // account February 4 (type 1), and account 3 with no date 1 (type 2).
            db->exec(ins, {db->toDb(QDate(2024, 1, 5)), 1, db->toDb(Money::fromUnits(10)), 3});
            db->exec(ins, {db->toDb(QDate(2024, 1, 25)), 2, db->toDb(Money::fromCents(250)), 3});
            db->exec(ins, {db->toDb(QDate(2024, 2, 1)), 1, db->toDb(Money::fromUnits(4)), QVariant()});
            db->exec(ins, {db->toDb(QDate()), 2, db->toDb(Money::fromUnits(1)), 3});
        }

        TDM_Main::UpgradeSchema(*db);
        // The journal's monthly sums start from the entries already there.
        if (before == QLatin1String("journal"))
            QCOMPARE(column(*db, QStringLiteral("SELECT CAST(AccountID AS varchar(5)) || ':' || Month FROM BalanceMonthSum "
                                                "ORDER BY AccountID, Month")),
                     (QStringList{QStringLiteral("-1:2024-02"), QStringLiteral("3:"), QStringLiteral("3:2024-01")}));
        // The expected 1050 cents is 10 − 2.50 + 4 − 1, type 2 entries counting against type 1.
        // With no entries the sum is read as a default Money.
        QCOMPARE(db->money(db->scalar(QStringLiteral("SELECT SUM(Total) FROM BalanceMonthSum"))),
                 before == QLatin1String("journal") ? Money::fromCents(1050) : Money());
        // ... and so do the statistics' monthly sums (every amount on its side, and the entries).
        QCOMPARE(db->money(db->scalar(QStringLiteral("SELECT SUM(Total) FROM BalanceStatMonth"))),
                 before == QLatin1String("journal") ? Money::fromCents(1750) : Money());
        // Four rows with entries for the four journal entries; the two January entries of account
        // 3 fall on different sides.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM BalanceStatMonth WHERE Entries > 0")).toInt(),
                 before == QLatin1String("journal") ? 4 : 0);

        // seed rows
        if (before == QLatin1String("own category")) {
            QCOMPARE(column(*db, QStringLiteral("SELECT BalanceTypeName FROM BalanceType")), QStringList{QStringLiteral("房租")});
        } else {
            // Each row is Name:Type:IsStat:Parent:IsSystemType, in ID order, so 办公用品 gets ID 6 and
            // 差旅费 ID 7, which categories relies on.
            QCOMPARE(column(*db, QStringLiteral("SELECT BalanceTypeName || ':' || CAST(Type AS varchar(5)) || ':' || "
                                                "CAST(IsStat AS varchar(5)) || ':' || CAST(ParentBalanceTypeID AS varchar(5)) "
                                                "|| ':' || CAST(IsSystemType AS varchar(5)) FROM BalanceType ORDER BY BalanceTypeID")),
                     QStringList({QStringLiteral("销售回款:1:1:0:1"), QStringLiteral("资金转入:1:0:0:1"),
                                  QStringLiteral("初始余额:1:0:0:1"), QStringLiteral("采购付款:2:1:0:1"),
                                  QStringLiteral("资金转出:2:0:0:1"), QStringLiteral("办公用品:2:0:0:1"),
                                  QStringLiteral("差旅费:2:0:0:1")}));
        }
        QCOMPARE(column(*db, QStringLiteral("SELECT BankName FROM BankInfo ORDER BY BankID")),
                 QStringList({QStringLiteral("中国银行"), QStringLiteral("中国工商银行"), QStringLiteral("中国建设银行"),
                              QStringLiteral("中国农业银行"), QStringLiteral("交通银行")}));
        QCOMPARE(column(*db, QStringLiteral("SELECT CAST(SexID AS varchar(5)) || SexName FROM SexDic ORDER BY SexID DESC")),
                 QStringList({QStringLiteral("1男"), QStringLiteral("0女")}));
        // Exactly one row, whose five name, visible and type columns are checked by number.
        QSqlQuery cf = db->exec(QStringLiteral("SELECT * FROM BalanceCustomField"));
        QVERIFY(cf.next());
        const QStringList names = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                                   QStringLiteral("五")};
        for (int i = 1; i <= 5; ++i) {
            QCOMPARE(cf.value(QStringLiteral("FieldName%1").arg(i)).toString(), QStringLiteral("自定义字段") + names[i - 1]);
            QCOMPARE(cf.value(QStringLiteral("Visible%1").arg(i)).toInt(), 0);
            QCOMPARE(cf.value(QStringLiteral("Type%1").arg(i)).toInt(), 1);
        }
        QVERIFY(!cf.next());

        // every described index, also the later ones on the tables the set had
        const QString indexes = engine == QLatin1String("pg")
                                    ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()")
                                    : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'");
        // Index names are matched case-insensitively, since the engines may store them in a
        // different case.
        const QStringList present = column(*db, indexes);
        for (const char *i : {"IX_AccountReceivable_Customer", "IX_AccountPayable_Provider", "IX_Balance_Stat"})
            QVERIFY2(present.contains(QString::fromLatin1(i), Qt::CaseInsensitive), i);

        // late columns and the settings table
        for (const char *t : {"ReceiveReg", "PayReg", "AccountReceivable", "AccountPayable"})
            QVERIFY2(db->hasColumn(QString::fromLatin1(t), QStringLiteral("BalanceTypeID")), t);
        for (const QString &r : rights)
            QVERIFY2(db->hasColumn(QStringLiteral("UserInfo"), r), qPrintable(r));
        QVERIFY(db->tableExists(QStringLiteral("SysConfig")));
        // ItemValue holds 100 characters; settings relies on this when it writes a 101-character
        // value.
        QCOMPARE(db->columnLength(QStringLiteral("SysConfig"), QStringLiteral("ItemValue")), 100);
        // the record of imports (existing tables keep their shape)
        QVERIFY(db->tableExists(QStringLiteral("ImportBatch")));
        QVERIFY(db->tableExists(QStringLiteral("ImportBatchEntry")));
        QCOMPARE(db->columnLength(QStringLiteral("ImportBatch"), QStringLiteral("FileName")), 255);

        // user 1 holds every right, the others none
        if (before == QLatin1String("users")) {
            QSqlQuery q = db->exec(QStringLiteral("SELECT * FROM UserInfo ORDER BY UserID"));
            int rows = 0;
            while (q.next()) {
                ++rows;
                // Only UserID 1 holds every right; the row count below shows that all three
                // inserted users were seen.
                const int expected = q.value(QStringLiteral("UserID")).toInt() == 1 ? 1 : 0;
                for (const QString &r : rights)
                    QCOMPARE(q.value(r).toInt(), expected);
            }
            QCOMPARE(rows, 3);
        }

        // later connections change nothing
        const QStringList first = dump(*db);
        TDM_Main::UpgradeSchema(*db);
        // on a current database the upgrade only reads: it succeeds on a read-only connection
        auto second = empty.connect();
        // A second connection to the same database is made read-only, so any write the upgrade
        // tried on it would fail.
        second->exec(engine == QLatin1String("pg") ? QStringLiteral("SET default_transaction_read_only = on")
                                                   : QStringLiteral("PRAGMA query_only = ON"));
        TDM_Main::UpgradeSchema(*second);
        QCOMPARE(dump(*second), first);
    }

    void settings_data() { testdb::addEngines(); }
    void settings()
    {
        QFETCH(QString, engine);
        testdb::EmptyDb empty(engine);
        auto db = empty.connect();
        Schema::createAccountSet(*db);
        const QString g = QStringLiteral("System");

        // a missing item is inserted exactly once with its default
        QCOMPARE(TDM_Main::ReadSysConfig(*db, g, QStringLiteral("AutoAddIncome"), QStringLiteral("1")), QStringLiteral("1"));
        QCOMPARE(TDM_Main::ReadSysConfig(*db, g, QStringLiteral("AutoAddIncome"), QStringLiteral("0")), QStringLiteral("1"));
        QCOMPARE(count(*db, QStringLiteral("SysConfig")), 1);

        // write: update an existing row, insert a missing one
        TDM_Main::WriteSysConfig(*db, g, QStringLiteral("AutoAddIncome"), QStringLiteral("0"));
        TDM_Main::WriteSysConfig(*db, g, QStringLiteral("OperatorIsLoginUser"), QStringLiteral("1"));
        QCOMPARE(count(*db, QStringLiteral("SysConfig")), 2);
        QCOMPARE(TDM_Main::ReadSysConfig(*db, g, QStringLiteral("AutoAddIncome"), QStringLiteral("1")), QStringLiteral("0"));
        QCOMPARE(TDM_Main::ReadSysConfig(*db, g, QStringLiteral("OperatorIsLoginUser"), QStringLiteral("0")), QStringLiteral("1"));

        // the member functions work on ADOC_NSM
        TDM_Main dm;
        // A member-function instance connected to the same database sees the value written through
        // the static functions.
        QVERIFY(dm.ConnectWithString(empty.connStr()));
        QCOMPARE(dm.ReadSysConfig(g, QStringLiteral("AutoAddIncome"), QStringLiteral("1")), QStringLiteral("0"));

        // an overlong value is refused and nothing is written
        QVERIFY_THROWS_EXCEPTION(DbError, TDM_Main::WriteSysConfig(*db, g, QStringLiteral("Long"), QString(101, 'x')));
        QCOMPARE(count(*db, QStringLiteral("SysConfig")), 2);
    }

    void settingsVerbatim_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("value");
        // Values with quotes, SQL fragments, backslashes, LIKE wildcards, typographic quotes, and
        // one filling all 100 characters of ItemValue; each must come back unchanged.
        const QStringList values = {QStringLiteral("O'Brien"), QStringLiteral("'); DROP TABLE SysConfig; --"),
                                    QStringLiteral("1' OR '1'='1"), QStringLiteral("\\'\"%_"), QStringLiteral("中文‘’'"),
                                    QString(100, QChar(0x5E10))};
        for (const QString &e : testdb::engines())
            for (int i = 0; i < values.size(); ++i)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(e).arg(i))) << e << values[i];
    }
    void settingsVerbatim()
    {
        QFETCH(QString, engine);
        QFETCH(QString, value);
        testdb::EmptyDb empty(engine);
        auto db = empty.connect();
        Schema::createAccountSet(*db);
        // as default (insert), as written value (update), and in the group and item names
        QCOMPARE(TDM_Main::ReadSysConfig(*db, QStringLiteral("G"), QStringLiteral("I"), value), value);
        TDM_Main::WriteSysConfig(*db, QStringLiteral("G"), QStringLiteral("I"), QStringLiteral("x"));
        TDM_Main::WriteSysConfig(*db, QStringLiteral("G"), QStringLiteral("I"), value);
        QCOMPARE(TDM_Main::ReadSysConfig(*db, QStringLiteral("G"), QStringLiteral("I"), QString()), value);
        // Only the first 50 characters are used as group and item name.
        const QString name = value.left(50);
        TDM_Main::WriteSysConfig(*db, name, name, QStringLiteral("v"));
        QCOMPARE(TDM_Main::ReadSysConfig(*db, name, name, QStringLiteral("other")), QStringLiteral("v"));
        // Two rows, ("G","I") and (name, name), and the table still there after the DROP TABLE
        // value.
        QCOMPARE(count(*db, QStringLiteral("SysConfig")), 2);
    }

    void categories_data() { testdb::addEngines(); }
    void categories()
    {
        QFETCH(QString, engine);
        testdb::EmptyDb empty(engine);
        auto db = empty.connect();
        Schema::createAccountSet(*db);
        // 办公用品 (6) > 文具 > 纸张, 笔 ; 办公用品 > 耗材 ; 差旅费 (7) has none
        const int office = TDM_Main::FindBalanceTypeIdByName(*db, QStringLiteral("办公用品"));
        // Six from the seeded order; the added categories then get 8 to 13, so O'Neil is 12.
        QCOMPARE(office, 6);
        addCategory(*db, QStringLiteral("文具"), office);
        const int stationery = TDM_Main::FindBalanceTypeIdByName(*db, QStringLiteral("文具"));
        addCategory(*db, QStringLiteral("纸张"), stationery);
        addCategory(*db, QStringLiteral("笔"), stationery);
        addCategory(*db, QStringLiteral("耗材"), office);
        addCategory(*db, QStringLiteral("O'Neil"), 0);
        // a damaged tree: a category that is its own parent
        addCategory(*db, QStringLiteral("环"), 0);
        const int loop = TDM_Main::FindBalanceTypeIdByName(*db, QStringLiteral("环"));
        // Makes the category its own parent, to check that listing its children still ends.
        db->exec(QStringLiteral("UPDATE BalanceType SET ParentBalanceTypeID = ? WHERE BalanceTypeID = ?"), {loop, loop});

        QCOMPARE(TDM_Main::FindBalanceTypeIdByName(*db, QStringLiteral("资金转入")), 2);
        // An unknown name and a name holding SQL both give 0.
        QCOMPARE(TDM_Main::FindBalanceTypeIdByName(*db, QStringLiteral("不存在")), 0);
        QCOMPARE(TDM_Main::FindBalanceTypeIdByName(*db, QStringLiteral("O'Neil")), 12);
        QCOMPARE(TDM_Main::FindBalanceTypeIdByName(*db, QStringLiteral("' OR 1=1 --")), 0);

        // Each name is enclosed in commas, grandchildren included: 纸张 and 笔 appear under 办公用品
        // through 文具.
        QCOMPARE(TDM_Main::ListSubBalanceTypeNames(*db, office), QStringLiteral(",文具,纸张,笔,耗材,"));
        QCOMPARE(TDM_Main::ListSubBalanceTypeNames(*db, stationery), QStringLiteral(",纸张,笔,"));
        // A category with no children and an unknown ID both give an empty string, not ",,".
        QCOMPARE(TDM_Main::ListSubBalanceTypeNames(*db, 7), QString());
        QCOMPARE(TDM_Main::ListSubBalanceTypeNames(*db, 9999), QString());
        // The self-parented category lists itself once and the call returns.
        QCOMPARE(TDM_Main::ListSubBalanceTypeNames(*db, loop), QStringLiteral(",环,"));
    }
};

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
