// Lengths of texts across the stores: every store measures a text against its column by the one
// rule (characters as the engines count them, the window's message naming the field) before the
// engine sees it. A text exactly at the limit made of characters outside the basic plane (two UTF-16
// units each) is stored whole; one character more is refused with the message and nothing is stored.
#include "AccountStore.h"
#include "BankStatement.h"
#include "CapitalStore.h"
#include "CategoryTree.h"
#include "CurrentLogin.h"
#include "CustomerStore.h"
#include "DebtBook.h"
#include "DebtStore.h"
#include "FieldLimits.h"
#include "JournalStore.h"
#include "NoteStore.h"
#include "RefListDef.h"
#include "RefListStore.h"
#include "StoreRefusal.h"
#include "TestAccountSet.h"
#include "TransferStore.h"
#include "UserInfoStore.h"

#include <QtTest>

#include <functional>

namespace {

// 𠮷: a Chinese character outside the basic plane.
const QString Wide = QStringLiteral("\U00020BB7");

// Test database for one engine, with an account store on its dm, a logged-in user and two accounts
// made before any case writes. The cases that need accounts that already exist use the ids in cash
// and bank: transfer ends, debts, entries and bank statements.
struct Set : testdb::AccountSetDb {
    AccountStore accounts{dm};
    TCurrentLogin login;
    // Ids returned by accounts.add for the two accounts the constructor creates; they stay 0 until
    // then.
    int cash = 0, bank = 0;

    explicit Set(const QString &engine)
        : AccountSetDb(engine)
    {
        // Store calls that take a login (debt and settlement saves) get a logged-in user with id 1
        // and a name from here.
        login.LoginOk = true;
        login.UserID = 1;
        login.UserName = QStringLiteral("出纳甲");
        cash = account(QStringLiteral("现金"));
        bank = account(QStringLiteral("工行"));
    }
    // Adds an account with only a name and a start date and returns what add returns, which the
    // other calls use as the account id.
    int account(const QString &name)
    {
        AccountRecord r;
        r.AccountName = name;
        r.StartDate = QDate(2024, 1, 1);
        return accounts.add(r);
    }
};

using Write = std::function<void(Set &, const QString &)>;

// One row of the stores test. name labels the data row. table and column give both the declared
// length and the query that counts stored rows. caption is the field name the refusal message must
// carry, and write pushes a text through the store under test.
struct Case {
    const char *name;
    const char *table;
    const char *column;
    const char *caption;
    Write write;
};

// Saves a receivable for the counterparty; the settlement that follows points at d.id, so it
// relies on save having filled the id in.
void debt(Set &s, const QString &counterparty, const QString &person)
{
    DebtStore store(s.dm, DebtBook::receivables());
    DebtRecord d;
    d.HappenDate = QDate(2024, 3, 1);
    d.Counterparty = counterparty;
    d.Should = Money::fromUnits(10);
    d.AccountID = s.cash;
    store.save(d, s.login);
    // A null person stops after the debt (the "receivable" case passes QString()); any other text
    // also records a settlement carrying it as Person.
    if (person.isNull())
        return;
    SettlementRecord r;
    r.DebtID = d.id;
    r.RegDate = QDate(2024, 3, 2);
    r.AccountID = s.cash;
    r.Amount = Money::fromUnits(1);
    r.Person = person;
    store.saveSettlement(r, s.login);
}

// Built once as a function-local static, so an index given out by stores_data names the same case
// when stores looks it up.
const QList<Case> &cases()
{
    static const QList<Case> all = {
        {"account name", "Account", "AccountName", "帐户名称", [](Set &s, const QString &t) { s.account(t); }},
        {"account remark", "Account", "Remark", "备注",
         [](Set &s, const QString &t) {
             // A second account with a fixed name carries the remark, so only the Remark column
             // holds the text under test.
             AccountRecord r;
             r.AccountName = QStringLiteral("农行");
             r.StartDate = QDate(2024, 1, 1);
             r.Remark = t;
             s.accounts.add(r);
         }},
        {"transfer person", "AccountTransfer", "TransferMan", "经办人",
         [](Set &s, const QString &t) {
             // A transfer between the two accounts Set made, with the tested text as the person
             // who handled it.
             TransferRecord r;
             r.SourceAccount = s.cash;
             r.DestAccount = s.bank;
             r.TransferDate = QDate(2024, 2, 1);
             r.Money = Money::fromUnits(5);
             r.TransferMan = t;
             TransferStore(s.dm).create(r);
         }},
        {"category", "BalanceType", "BalanceTypeName", "分类类目名称",
         [](Set &s, const QString &t) {
             // The row made by addChild is fetched, renamed and saved, so the length check is
             // reached through the tree's save path.
             CategoryTree tree(s.db());
             CategoryRecord r = *tree.find(tree.addChild(1, 0));
             r.BalanceTypeName = t;
             tree.save(r);
         }},
        {"entry summary", "Balance", "Title", "摘要",
         [](Set &s, const QString &t) {
             // An entry on the cash account whose summary is the tested text; saveAndAddEntry
             // takes the database manager rather than a store object.
             BalanceEntry e = JournalStore::newEntry(1, QDate(2024, 2, 1));
             e.AccountID = s.cash;
             e.Amount = Money::fromUnits(3);
             e.Title = t;
             JournalStore::saveAndAddEntry(s.dm, e);
         }},
        {"custom field name", "BalanceCustomField", "FieldName1", "自定义字段一名称",
         [](Set &s, const QString &t) {
             // Custom field names go through a load, change, store round trip; FieldName[0] is
             // kept in the FieldName1 column.
             BalanceCustomFieldDef def = JournalStore::loadCustomFields(s.db());
             def.FieldName[0] = t;
             JournalStore::storeCustomFields(s.db(), def);
         }},
        {"setting", "SysConfig", "ItemValue", "设置值",
         [](Set &s, const QString &t) { TDM_Main::WriteSysConfig(s.db(), QStringLiteral("Test"), QStringLiteral("Item"), t); }},
        {"receivable", "AccountReceivable", "CustomerName", "单位名称", [](Set &s, const QString &t) { debt(s, t, QString()); }},
        {"settlement person", "ReceiveReg", "PayMan", "付款人",
         [](Set &s, const QString &t) { debt(s, QStringLiteral("甲公司"), t); }},
        {"asset", "CapitalAsserts", "CapitalName", "资产名称",
         [](Set &s, const QString &t) {
             // An asset record with only its name set.
             CapitalRecord r;
             r.CapitalName = t;
             CapitalStore(s.db()).save(r);
         }},
        {"asset type", "CapitalType", "CapitalTypeName", "分类名称",
         [](Set &s, const QString &t) {
             // The same CapitalStore save, called with a type record instead of an asset.
             CapitalTypeRecord r;
             r.CapitalTypeName = t;
             CapitalStore(s.db()).save(r);
         }},
        {"note subject", "NoteMain", "Subject", "主题",
         [](Set &s, const QString &t) {
             // A note needs a category first; the id returned by addCategory becomes the note's
             // NoteTypeID.
             NoteStore notes(s.db());
             NoteRecord r;
             r.NoteTypeID = notes.addCategory(0, 1);
             r.Subject = t;
             r.NoteDate = QDateTime(QDate(2024, 2, 1), QTime(9, 0));
             notes.add(r);
         }},
        {"note category", "NoteType", "TypeName", "类别名称",
         [](Set &s, const QString &t) { NoteStore(s.db()).addCategory(0, 1, t); }},
        {"customer", "CustomerInfo", "CustomerName", "名称",
         [](Set &s, const QString &t) {
             // A customer record with only its name set.
             CustomerRecord r;
             r.CustomerName = t;
             CustomerStore(s.db()).save(r);
         }},
        {"customer group", "CustomerGroup", "GroupName", "组名",
         [](Set &s, const QString &t) { CustomerStore(s.db()).addGroup(0, 0, t, 1); }},
        {"bank list", "BankInfo", "BankName", "银行名称",
         [](Set &s, const QString &t) {
             // The bank list is a reference list looked up by its form name; the new row's values
             // are keyed by column name.
             RefListStore store(s.db(), *RefLists::find(QStringLiteral("TFm_BankInfo")));
             RefRow row = store.newRow();
             row.values.insert(QStringLiteral("BankName"), t);
             store.save(row);
         }},
        {"login user", "UserInfo", "UserName", "用户姓名",
         [](Set &s, const QString &t) {
             UserRecord u;
             u.UserName = t;
             // A random login name for each write, so the two writes of one test are unlikely to
             // share a login name while UserName is the text under test.
             u.LoginName = QStringLiteral("u%1").arg(QRandomGenerator::global()->bounded(1000000));
             u.IsValid = 1;
             UserInfoStore::Save(s.db(), u, QString());
         }},
        {"statement line", "BankStatementLine", "Title", "摘要",
         [](Set &s, const QString &t) {
             // A one-line statement file whose date range covers just its line, stored against the
             // bank account.
             StatementFile f;
             StatementLine l;
             l.FileRow = 2;
             l.LineDate = QDate(2024, 2, 1);
             l.Amount = Money::fromUnits(4);
             l.Title = t;
             f.lines << l;
             f.from = f.to = l.LineDate;
             BankStatement::store(s.db(), s.bank, f, QStringLiteral("对账单.csv"), 1, QString());
         }},
    };
    return all;
}

} // namespace

class TestFieldLimits : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a text, its character count, the text cut to two characters and its last two
    // characters.
    void counting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("characters");
        QTest::addColumn<QString>("cutToTwo");
        QTest::addColumn<QString>("lastTwo");
        // Mixed width: 收入abc counts as 5 characters; its first two are 收入 and its last two are bc.
        QTest::newRow("plain") << QStringLiteral("收入abc") << 5 << QStringLiteral("收入") << QStringLiteral("bc");
        // Three wide characters are 6 UTF-16 units but 3 characters, and a cut to two keeps 4
        // units so no pair is split.
        QTest::newRow("outside the basic plane") << Wide + Wide + Wide << 3 << Wide + Wide << Wide + Wide;
        // a, a surrogate pair and b make 4 units and 3 characters; either cut keeps the pair
        // whole.
        QTest::newRow("emoji after a letter") << QStringLiteral("a\U0001F600b") << 3 << QStringLiteral("a\U0001F600")
                                              << QStringLiteral("\U0001F600b");
        // The NUL is not counted, so "a\0bc" is 3 characters, and a cut to two characters keeps
        // the NUL riding between a and b.
        QTest::newRow("NUL not counted") << QStringLiteral("a\u0000bc") << 3 << QStringLiteral("a\u0000b")
                                         << QStringLiteral("\u0000bc");
        // An unpaired high surrogate counts as one character of its own: with xy that makes 3, and
        // the cut keeps it with x.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("xy") << 3
                                        << QString(QChar(0xD800)) + QStringLiteral("x") << QStringLiteral("xy");
        // A null text counts 0, and both cuts give a null text.
        QTest::newRow("empty") << QString() << 0 << QString() << QString();
    }
    // Characters as the engines count them; a text cut to a length (from its start or, for the end of
    // a path, from its end) never splits a character.
    void counting()
    {
        QFETCH(QString, text);
        QFETCH(int, characters);
        QFETCH(QString, cutToTwo);
        // The limit checks come after the count: a limit equal to the count gives no problem (an
        // empty string), and one less gives the too-long message naming the caption and that
        // smaller limit.
        QCOMPARE(FieldLimits::characters(text), characters);
        QFETCH(QString, lastTwo);
        QCOMPARE(FieldLimits::cut(text, 2), cutToTwo);
        QCOMPARE(FieldLimits::tail(text, 2), lastTwo);
        QCOMPARE(FieldLimits::problem(text, characters, QStringLiteral("摘要")), QString());
        // Skipped for the empty text, where one less than zero would be a negative limit.
        if (characters > 0)
            QCOMPARE(FieldLimits::problem(text, characters - 1, QStringLiteral("摘要")),
                     FieldLimits::tooLongMessage(QStringLiteral("摘要"), characters - 1));
    }

    // One data row for each engine and case pair, named from both; it carries only the index into
    // cases().
    void stores_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("index");
        for (const QString &engine : testdb::engines())
            for (int i = 0; i < cases().size(); ++i)
                QTest::addRow("%s %s", qPrintable(engine), cases()[i].name) << engine << i;
    }
    void stores()
    {
        QFETCH(QString, engine);
        QFETCH(int, index);
        const Case &c = cases()[index];
        // The table and column names are ASCII and read as Latin-1, while the caption is Chinese
        // and read as UTF-8 further down.
        const QString table = QString::fromLatin1(c.table), column = QString::fromLatin1(c.column);
        const int length = FieldLimits(table).length(column);
        // Gets the declared length of the column; every case must have a positive one for the test
        // to mean anything.
        QVERIFY2(length > 0, "the column has a declared length");
        Set s(engine);
        // Counts the rows whose column equals the text, with the text bound as a query parameter.
        const auto stored = [&](const QString &text) {
            return s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column), {text}).toInt();
        };
        // Made of wide characters, so a limit of 50 gives 50 characters but 100 UTF-16 units. A
        // check that counted units would refuse this text.
        const QString atLimit = Wide.repeated(length);
        // refusalOf returns the refusal message, and an empty string means the write went through.
        QCOMPARE(testdb::refusalOf([&] { c.write(s, atLimit); }), QString());
        QCOMPARE(stored(atLimit), 1);
        const QString overlong = atLimit + Wide;
        QCOMPARE(testdb::refusalOf([&] { c.write(s, overlong); }),
                 FieldLimits::tooLongMessage(QString::fromUtf8(c.caption), length));
        QCOMPARE(stored(overlong), 0);
        // Checked again because cutting the overlong text to the limit would give exactly atLimit.
        // A store that truncated instead of refusing would leave two matching rows here.
        QCOMPARE(stored(atLimit), 1);
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestFieldLimits)
#include "tst_fieldlimits.moc"
