// Accounts: creation with the opening-balance entry, editing the opening amount, refused
// deletion, validation; and the account window.
#include "AccountStore.h"
#include "CurrentLogin.h"
#include "DM_Main.h"
#include "DataGrid.h"
#include "MsgBox.h"
#include "Schema.h"
#include "TFm_AccountEdit.h"
#include "TFm_AccountManage.h"
#include "TestAccountSet.h"
#include "BalanceOracle.h"
#include "WindowTest.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Fixture for one database engine. Accounts are made through the store, so each one gets its
// opening-balance entry just as the application would create it.
struct AccSet : testdb::AccountSetDb {
    // Bound to the base class's data module dm, which is already built when this member is
    // initialised.
    AccountStore store{dm};
    explicit AccSet(const QString &engine)
        : AccountSetDb(engine)
    {
    }
    // Adds an account through AccountStore::add and returns what add returns, which the tests use
    // as the AccountID. Every account gets the same fixed owner, which the grouping check in
    // accountWindow depends on. The default start date is 2024-01-10.
    int account(const QString &name, Money opening, QDate start = QDate(2024, 1, 10))
    {
        AccountRecord r;
        r.AccountName = name;
        r.StartDate = start;
        r.Money = opening;
        r.AccountOwner = QStringLiteral("张三");
        return store.add(r);
    }
    // An expense entry typed into the journal, recomputed as the entry editor does.
    void expense(int accountId, QDate d, Money m)
    {
        // Type 2 is the expense type, and the category is looked up by name. The row bypasses the
        // store, so the balances must be recomputed from d onward.
        db().exec(QStringLiteral("INSERT INTO Balance (BalanceDate, Type, Money, BalanceTypeID, AccountID, Title) VALUES (?,2,?,?,?,'x')"),
                  {db().toDb(d), db().toDb(m), dm.FindBalanceTypeIdByName(QStringLiteral("差旅费")), accountId});
        // The account's own running balance is recomputed first and the all-account total after
        // it, matching the entry editor's order.
        dm.RecalcAccountBalance(accountId, false, d);
        dm.RecalcTotalBalance(d);
    }
    // Reads the balance stored on the Account row, not a sum over its entries. A stale row
    // therefore shows up here.
    Money accountBalance(int id) const
    {
        return db().money(db().scalar(QStringLiteral("SELECT Balance FROM Account WHERE AccountID=?"), {id}));
    }
    int count(const QString &table) const
    {
        // The table name is spliced in with arg(); callers pass only fixed table names.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
};

} // namespace

class TstAccounts : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so messages and queued dialog scripts from one test do not
    // leak into the next.
    void init()
    {
        testwin::Environment::reset();
    }

    // One row per database engine from testdb, so each account test runs once on every engine.
    void newAccountGetsOpeningEntry_data()
    {
        testdb::addEngines();
    }
    void newAccountGetsOpeningEntry()
    {
        QFETCH(QString, engine);
        AccSet s(engine);
        const int a = s.account(QStringLiteral("现金"), Money::fromUnits(100));
        // The quotes and SQL text in the name check that it is stored verbatim. The opening is
        // negative and dated before the first account, so this account comes first in date order.
        const int b = s.account(QStringLiteral("O'Brien'); DROP TABLE Account;--"), Money::parseOr(QStringLiteral("-20.5")),
                                QDate(2024, 1, 5));
        // Reads every entry of account a. There must be exactly one, the opening entry.
        QSqlQuery q = s.db().exec(testdb::running(QStringLiteral("SELECT Type, BalanceDate, BalanceTypeID, Title, Money, AccountBalance, Owner, OperType "
                                                                "FROM Balance WHERE AccountID=?")),
                                  {a});
        QVERIFY(q.next());
        // Type 1 marks the opening entry as an income-side entry. Its date is the account's
        // StartDate.
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(Database::date(q.value(1)), QDate(2024, 1, 10));
        QCOMPARE(q.value(2).toInt(), s.dm.FindBalanceTypeIdByName(AccountStore::OpeningCategory));
        QCOMPARE(q.value(3).toString(), AccountStore::OpeningCategory);
        // Both the entry amount and the running account balance equal the opening amount, because
        // nothing comes before it.
        QCOMPARE(s.db().money(q.value(4)), Money::fromUnits(100));
        QCOMPARE(s.db().money(q.value(5)), Money::fromUnits(100));
        QCOMPARE(q.value(6).toString(), QStringLiteral("张三"));
        // The opening entry has no OperType.
        QVERIFY(q.value(7).isNull());
        QVERIFY(!q.next());
        QCOMPARE(s.accountBalance(a), Money::fromUnits(100));
        QCOMPARE(s.accountBalance(b), Money::parseOr(QStringLiteral("-20.5")));
        // load returns a pointer-like result, and the dereference assumes the account exists. The
        // name must come back unchanged.
        QCOMPARE(s.store.load(b)->AccountName, QStringLiteral("O'Brien'); DROP TABLE Account;--"));
        // The later-dated account's entry carries the total of both.
        QCOMPARE(s.db().money(s.db().scalar(testdb::running(QStringLiteral("SELECT TotalBalance FROM Balance WHERE AccountID=?")), {a})),
                 Money::parseOr(QStringLiteral("79.5")));
        // balanceMismatch must report nothing, so stored and recomputed balances agree.
        QCOMPARE(testdb::balanceMismatch(s.db()), QString());
    }

    // Account and opening entry are one: when the entry cannot be stored, no account remains.
    void failedOpeningEntryLeavesNoAccount_data() { testdb::addEngines(); }
    void failedOpeningEntryLeavesNoAccount()
    {
        QFETCH(QString, engine);
        AccSet s(engine);
        // Renaming the table makes the opening-entry insert inside add fail after the account row
        // would have been written.
        s.db().exec(QStringLiteral("ALTER TABLE Balance RENAME TO BalanceGone"));
        AccountRecord r;
        r.AccountName = QStringLiteral("银行");
        r.StartDate = QDate(2024, 2, 1);
        r.Money = Money::fromUnits(100);
        // add must throw, and the account insert must be undone with it.
        QVERIFY_THROWS_EXCEPTION(DbError, s.store.add(r));
        // The record's AccountID stays 0 after the failure.
        QCOMPARE(r.AccountID, 0);
        QCOMPARE(s.count(QStringLiteral("Account")), 0);
        // The table is renamed back so that the Balance count can be read. The count must be zero:
        // no opening entry survived either.
        s.db().exec(QStringLiteral("ALTER TABLE BalanceGone RENAME TO Balance"));
        QCOMPARE(s.count(QStringLiteral("Balance")), 0);
    }

    void editOpeningAmount_data() { testdb::addEngines(); }
    void editOpeningAmount()
    {
        QFETCH(QString, engine);
        AccSet s(engine);
        // Opening of 100 on 2024-01-10. The later expense of 30 brings the balance to 70.
        const int a = s.account(QStringLiteral("现金"), Money::fromUnits(100), QDate(2024, 1, 10));
        // A second account dated earlier, so it leads the all-account total.
        const int b = s.account(QStringLiteral("银行"), Money::fromUnits(1000), QDate(2024, 1, 1));
        s.expense(a, QDate(2024, 3, 1), Money::fromUnits(30));
        QCOMPARE(s.accountBalance(a), Money::fromUnits(70));

        AccountRecord r = *s.store.load(a);
        r.Money = Money::fromUnits(250);
        r.StartDate = QDate(2024, 2, 1); // the entry keeps its date
        // Raising the opening from 100 to 250 must rewrite the existing opening entry, not add a
        // new one.
        s.store.update(r);
        QSqlQuery q = s.db().exec(testdb::running(QStringLiteral("SELECT Money, BalanceDate, AccountBalance FROM Balance WHERE AccountID=? "
                                                                "ORDER BY BalanceDate, BalanceID")),
                                  {a});
        QVERIFY(q.next());
        QCOMPARE(s.db().money(q.value(0)), Money::fromUnits(250));
        // The opening entry keeps its old date even though StartDate moved to 2024-02-01.
        QCOMPARE(Database::date(q.value(1)), QDate(2024, 1, 10));
        QCOMPARE(s.db().money(q.value(2)), Money::fromUnits(250));
        QVERIFY(q.next());
        // The expense row follows the new opening: 250 - 30 = 220.
        QCOMPARE(s.db().money(q.value(2)), Money::fromUnits(220));
        QCOMPARE(s.accountBalance(a), Money::fromUnits(220));
        QCOMPARE(s.accountBalance(b), Money::fromUnits(1000));
        // The account record keeps the new opening amount.
        QCOMPARE(s.store.load(a)->Money, Money::fromUnits(250));
        // Running totals from the opening entry on are right (the entry lies before the new StartDate).
        QCOMPARE(s.db().money(s.db().scalar(testdb::running(QStringLiteral("SELECT TotalBalance FROM Balance WHERE AccountID=? AND Type=1")), {a})),
                 Money::fromUnits(1250));
        QCOMPARE(s.db().money(s.db().scalar(testdb::running(QStringLiteral("SELECT TotalBalance FROM Balance WHERE Type=2")))),
                 Money::fromUnits(1220));
        QCOMPARE(testdb::balanceMismatch(s.db()), QString());

        // An account that lost its opening entry gets it back with the amount.
        s.db().exec(QStringLiteral("DELETE FROM Balance WHERE AccountID=?"), {b});
        r = *s.store.load(b);
        r.Money = Money::fromUnits(40);
        // Updating the amount must recreate the opening entry: one row, and a balance of 40.
        s.store.update(r);
        QCOMPARE(s.accountBalance(b), Money::fromUnits(40));
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Balance WHERE AccountID=?"), {b}).toInt(), 1);
    }

    void deletion_data() { testdb::addEngines(); }
    void deletion()
    {
        QFETCH(QString, engine);
        AccSet s(engine);
        // Three accounts with zero openings. Each still gets an opening entry from add.
        const int withOpening = s.account(QStringLiteral("甲"), Money());
        const int bare = s.account(QStringLiteral("乙"), Money());
        const int inTransfer = s.account(QStringLiteral("丙"), Money());
        // Only withOpening keeps its opening entry; bare and inTransfer are left with none.
        s.db().exec(QStringLiteral("DELETE FROM Balance WHERE AccountID<>?"), {withOpening});
        // A transfer naming inTransfer as its source. The destination 999 is not a real account,
        // and only the reference to inTransfer matters.
        s.db().exec(QStringLiteral("INSERT INTO AccountTransfer (SourceAccount, DestAccount, Money) VALUES (?,?,?)"),
                    {inTransfer, 999, s.db().toDb(Money::fromUnits(1))});
        QCOMPARE(s.store.remove(withOpening), AccountStore::RemoveResult::InUse); // an opening entry counts
        QCOMPARE(s.store.remove(inTransfer), AccountStore::RemoveResult::InUse);
        // Only the account with no entry and no transfer can go.
        QCOMPARE(s.store.remove(bare), AccountStore::RemoveResult::Removed);
        // A second remove of the same ID reports NotFound rather than Removed.
        QCOMPARE(s.store.remove(bare), AccountStore::RemoveResult::NotFound);
        // Two of the three accounts remain.
        QCOMPARE(s.count(QStringLiteral("Account")), 2);
    }

    // The rows are the cross product of the four debt tables and every engine, named
    // "engine/table".
    void deletionRefusedForDebts_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("table");
        for (const QString &table : {QStringLiteral("AccountReceivable"), QStringLiteral("ReceiveReg"),
                                     QStringLiteral("AccountPayable"), QStringLiteral("PayReg")}) {
            for (const QString &engine : testdb::engines())
                QTest::newRow(qPrintable(engine + QLatin1Char('/') + table)) << engine << table;
        }
    }
    // An account named by a receivable, a payable or one of their settlements stays.
    void deletionRefusedForDebts()
    {
        QFETCH(QString, engine);
        QFETCH(QString, table);
        AccSet s(engine);
        const int used = s.account(QStringLiteral("甲"), Money());
        // Clears the opening entry, so only the debt row can keep the account in use.
        s.db().exec(QStringLiteral("DELETE FROM Balance"));
        // Only AccountID is filled in the debt table; the reference alone must block removal.
        s.db().exec(QStringLiteral("INSERT INTO %1 (AccountID) VALUES (?)").arg(table), {used});
        QCOMPARE(s.store.remove(used), AccountStore::RemoveResult::InUse);
        // With the reference gone, the same account becomes removable.
        s.db().exec(QStringLiteral("DELETE FROM %1").arg(table));
        QCOMPARE(s.store.remove(used), AccountStore::RemoveResult::Removed);
    }

    // An empty message column means validate must accept the record.
    void validation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("message");
        const QDate d(2024, 1, 1);
        QTest::newRow("empty name") << "" << d << "" << "帐户别名不能为空，请输入！";
        // A name of only spaces counts as empty, so the name is checked after trimming.
        QTest::newRow("blank name") << "   " << d << "" << "帐户别名不能为空，请输入！";
        QTest::newRow("no date") << "现金" << QDate() << "" << "开户日期不能为空，请输入！";
        // 121 characters, one over the 120 limit the message names.
        QTest::newRow("long name") << QString(121, QLatin1Char('a')) << d << "" << "帐户名称不能超过120个字符，请修改！";
        // 256 characters, one over the 255 limit the message names.
        QTest::newRow("long remark") << "现金" << d << QString(256, QLatin1Char('b')) << "备注不能超过255个字符，请修改！";
        // Quotes and SQL text are ordinary input here and must pass validation.
        QTest::newRow("fine") << "现金'--" << d << "'; DELETE FROM Account" << "";
    }
    // Runs on sqlite only; validation does not depend on the engine.
    void validation()
    {
        QFETCH(QString, name);
        QFETCH(QDate, start);
        QFETCH(QString, remark);
        QFETCH(QString, message);
        AccSet s(QStringLiteral("sqlite"));
        AccountRecord r;
        r.AccountName = name;
        r.StartDate = start;
        r.Remark = remark;
        QCOMPARE(s.store.validate(r), message);
        // A record that validate refuses must also make add throw, with no account left behind.
        // The valid row is not added.
        if (!message.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(DbError, s.store.add(r));
            QCOMPARE(s.count(QStringLiteral("Account")), 0);
        }
    }

    // --- windows ------------------------------------------------------------------------------

    // The connection is lost before OK: an error message, and the editor stays with its input.
    void editorWithLostConnection()
    {
        // No name is set on rec, so the editor starts with an empty name.
        AccSet s(QStringLiteral("sqlite"));
        AccountRecord rec;
        rec.StartDate = QDate(2024, 1, 10);
        TFm_AccountEdit dlg(s.store, rec);
        dlg.findChild<QLineEdit *>(QStringLiteral("EdtAccountName"))->setText(QStringLiteral("现金"));
        // Closes the connection after the editor was built, so the failure happens during save.
        s.dm.ADOC_NSM.close();
        dlg.findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
        // The message starts with the account-save failure prefix; the text after it is not
        // checked.
        QVERIFY(MsgBox::lastShown().startsWith(QStringLiteral("帐户保存失败：")));
        // The dialog is not accepted, and the typed name is still there.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("EdtAccountName"))->text(), QStringLiteral("现金"));
        // Opening the editor without a connection does not fail either.
        TFm_AccountEdit again(s.store, rec);
        again.findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
        QCOMPARE(again.result(), int(QDialog::Rejected));
    }

    void accountWindow()
    {
        AccSet s(QStringLiteral("sqlite"));
        // Held for the whole test, across both windows.
        const testwin::CurrentDataModule current(s.dm);
        const int a = s.account(QStringLiteral("现金"), Money::fromUnits(100));
        s.account(QStringLiteral("银行"), Money::fromUnits(50));
        TCurrentLogin login;
        // The edit right enables the changing commands; the viewer at the end lacks it.
        login.AccountEditRight = 1;
        {
            // The window lives only in this block. Its destruction comes before the layout file is
            // checked below.
            TFm_AccountManage w(login);
            w.show();
            QCOMPARE(w.objectName(), QStringLiteral("Fm_AccountManage"));
            auto *grid = w.findChild<DataGrid *>(QStringLiteral("GridAccount"));
            QVERIFY(grid);
            QCOMPARE(grid->rowCount(), 2);
            QCOMPARE(grid->cellText(0, grid->columnIndex(QStringLiteral("帐户名称"))), QStringLiteral("现金"));
            // The footer sums the balance column: 100 + 50 = 150.00.
            QCOMPARE(grid->footerText(grid->columnIndex(QStringLiteral("余额"))), QStringLiteral("150.00"));
            QCOMPARE(grid->footerText(grid->columnIndex(QStringLiteral("帐户名称"))), QStringLiteral("合计："));

            // Add through the editor: the dialog is filled and accepted by the script.
            int banks = 0;
            // The handler is given the next modal dialog the window opens and returns its result.
            ModalScript::push([&banks](QDialog *d) {
                banks = d->findChild<QComboBox *>(QStringLiteral("CbxBankName"))->count();
                d->findChild<QLineEdit *>(QStringLiteral("EdtAccountName"))->setText(QStringLiteral("新帐户"));
                // The thousands separator must be accepted; the grid shows 1000.50 afterwards.
                d->findChild<QLineEdit *>(QStringLiteral("EdtMoney"))->setText(QStringLiteral("1,000.50"));
                d->grab().save(QDir::temp().filePath(QStringLiteral("Fm_AccountEdit.png")));
                // The click is queued with invokeMethod rather than called directly.
                QMetaObject::invokeMethod(d->findChild<QPushButton *>(QStringLiteral("BtnOk")), "click");
                return d->result();
            });
            w.findChild<QAction *>(QStringLiteral("ActAdd"))->trigger();
            QCOMPARE(MsgBox::shown(), QStringList());
            QCOMPARE(banks, 5); // the seeded banks
            QCOMPARE(grid->rowCount(), 3);
            const int row = grid->findRow(QStringLiteral("AccountName"), QStringLiteral("新帐户"));
            QVERIFY(row >= 0);
            // After adding, the grid selects the new account's row.
            QCOMPARE(grid->currentRow(), row);
            QCOMPARE(grid->cellText(row, grid->columnIndex(QStringLiteral("余额"))), QStringLiteral("1000.50"));
            // Grouped by holder: count and both sums per group.
            grid->setGroupColumn(grid->columnIndex(QStringLiteral("户主")));
            int g = 0;
            while (g < grid->groupCount() && grid->groupValueText(g) != QStringLiteral("张三"))
                ++g;
            QVERIFY(g < grid->groupCount());
            // Two records, and both sums are 100 + 50 = 150.00, because no entries besides the
            // openings exist.
            QCOMPARE(grid->groupRecordCount(g), 2);
            QVERIFY2(grid->groupText(g).contains(QStringLiteral(" 初始额合计：150.00"))
                         && grid->groupText(g).contains(QStringLiteral(" 余额合计：150.00")),
                     qPrintable(grid->groupText(g)));
            // A column of -1 turns grouping off again.
            grid->setGroupColumn(-1);

            // Delete of an account in use is refused.
            grid->setCurrentRow(grid->findRow(QStringLiteral("AccountID"), a));
            // Answers yes to the delete confirmation. The in-use refusal is shown after it, and
            // the row stays.
            MsgBox::queueAnswer(true);
            w.findChild<QAction *>(QStringLiteral("ActDelete"))->trigger();
            QCOMPARE(MsgBox::shown(), (QStringList{AccountStore::ConfirmDeleteMessage, AccountStore::InUseMessage}));
            QCOMPARE(grid->rowCount(), 3);

            // Refused input keeps the editor open with the message; nothing is stored.
            MsgBox::clearShown();
            int stillOpen = 0;
            // Each refused OK must leave the dialog unaccepted, so three refusals give 3.
            ModalScript::push([&stillOpen](QDialog *d) {
                auto *ok = d->findChild<QPushButton *>(QStringLiteral("BtnOk"));
                auto *name = d->findChild<QLineEdit *>(QStringLiteral("EdtAccountName"));
                auto *date = d->findChild<QLineEdit *>(QStringLiteral("DateStartDate"));
                auto *money = d->findChild<QLineEdit *>(QStringLiteral("EdtMoney"));
                // Blank name first, then a cleared date, then an amount that is not a number. Each
                // one fixes the previous error.
                name->setText(QStringLiteral("  "));
                ok->click();
                stillOpen += d->result() != QDialog::Accepted;
                name->setText(QStringLiteral("改名"));
                date->clear();
                ok->click();
                stillOpen += d->result() != QDialog::Accepted;
                date->setText(QStringLiteral("2024-01-10"));
                money->setText(QStringLiteral("12abc"));
                ok->click();
                stillOpen += d->result() != QDialog::Accepted;
                // The dialog is finally rejected, so the account name stays unchanged.
                d->reject();
                return int(QDialog::Rejected);
            });
            // Edits the current row, which is still account a.
            w.findChild<QAction *>(QStringLiteral("ActEdit"))->trigger();
            QCOMPARE(stillOpen, 3);
            QCOMPARE(MsgBox::shown(), (QStringList{QStringLiteral("帐户别名不能为空，请输入！"), QStringLiteral("开户日期不能为空，请输入！"),
                                                   QStringLiteral("初始额不是有效的金额，请修改！")}));
            QCOMPARE(s.store.load(a)->AccountName, QStringLiteral("现金"));

            // Another workstation's change: the list follows and keeps the current account.
            s.db().exec(QStringLiteral("UPDATE Account SET Balance=? WHERE AccountID=?"), {s.db().toDb(Money::fromUnits(7)), a});
            emit s.dm.accountsChanged();
            QCOMPARE(w.currentAccountId(), a);
            QCOMPARE(grid->cellText(grid->currentRow(), grid->columnIndex(QStringLiteral("余额"))), QStringLiteral("7.00"));
            // "重新计算帐户余额" rebuilds it from the entries.
            w.findChild<QAction *>(QStringLiteral("ActRecalc"))->trigger();
            QCOMPARE(s.accountBalance(a), Money::fromUnits(100));
            QCOMPARE(grid->cellText(grid->currentRow(), grid->columnIndex(QStringLiteral("余额"))), QStringLiteral("100.00"));
            // Printing opens the report preview.
            w.findChild<QAction *>(QStringLiteral("ActPrint"))->trigger();
            // opened() records the object names of the dialogs opened, and the last one is the
            // report preview.
            QCOMPARE(ModalScript::opened().last(), QStringLiteral("rbPrintPreview"));
            w.grab().save(QDir::temp().filePath(QStringLiteral("Fm_AccountManage.png")));
        }
        // The grid layout file exists once the window is destroyed.
        QVERIFY(QFile::exists(DataGrid::layoutPath(QStringLiteral("Fm_AccountManage"))));

        // Without the edit right the changing commands are off.
        TCurrentLogin viewer;
        // Only the view right. Adding, deleting, editing and transfers are disabled, while the
        // transfer list stays available.
        viewer.AccountViewRight = 1;
        TFm_AccountManage v(viewer);
        for (const char *name : {"ActAdd", "ActDelete", "ActEdit", "ActTransfer"})
            QVERIFY2(!v.findChild<QAction *>(QString::fromLatin1(name))->isEnabled(), name);
        QVERIFY(v.findChild<QAction *>(QStringLiteral("ActTransferList"))->isEnabled());
    }

private:
    // Lives as long as the test object, across all test functions.
    testwin::Environment m_env;
};

QTEST_MAIN(TstAccounts)
#include "tst_accounts.moc"
