// Transfers: the row and its two entries, balances after create, edit and delete, atomicity,
// validation; and the transfer dialog and list.
#include "AccountStore.h"
#include "DM_Main.h"
#include "DataGrid.h"
#include "MsgBox.h"
#include "Schema.h"
#include "TFm_AccountTransfer.h"
#include "TFm_TransferList.h"
#include "TestAccountSet.h"
#include "TransferStore.h"
#include "BalanceOracle.h"
#include "ListWindowChecks.h"
#include "WindowScript.h"
#include "WindowTest.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// One row of the Balance table as entriesOf reads it, with the fields in the order of that query's
// columns; type is 2 for the outgoing entry and 1 for the incoming one.
struct Entry {
    int type;
    int account;
    QDate date;
    Money money;
    Money accountBalance;
    QString title;
    QString owner;
    int category;
};

// Test data with three accounts, each with its own opening amount and start date (现金 1000, 工行 200,
// 建行 0), so every running total starts at 1200; the account and transfer stores both work on the
// fixture's dm.
struct TrSet : testdb::AccountSetDb {
    AccountStore accounts{dm};
    TransferStore transfers{dm};
    int a = 0, b = 0, c = 0;
    explicit TrSet(const QString &engine)
        : AccountSetDb(engine)
    {
        // The ids kept in a, b and c are what accounts.add returns and are used by every test as
        // source and destination.
        a = account(QStringLiteral("现金"), 1000, QDate(2024, 1, 1));
        b = account(QStringLiteral("工行"), 200, QDate(2024, 1, 2));
        c = account(QStringLiteral("建行"), 0, QDate(2024, 1, 3));
    }
    // Adds an account whose opening amount is a whole number of units and returns the new id from
    // AccountStore::add.
    int account(const QString &name, int units, QDate start)
    {
        AccountRecord r;
        r.AccountName = name;
        r.StartDate = start;
        r.Money = Money::fromUnits(units);
        return accounts.add(r);
    }
    // Creates a transfer and returns the record after create has filled in TransferID. The default
    // owner holds a single quote, a double quote, a semicolon and "--", so each transfer also
    // checks that such text is stored and read back unchanged.
    TransferRecord transfer(int from, int to, QDate d, int units, const QString &man = QStringLiteral("李'四\"; --"))
    {
        TransferRecord t;
        t.SourceAccount = from;
        t.DestAccount = to;
        t.TransferDate = d;
        t.Money = Money::fromUnits(units);
        t.TransferMan = man;
        t.Remark = QStringLiteral("备用金");
        transfers.create(t);
        return t;
    }
    // Reads the journal entries a transfer wrote (OperType 101, PriKey is the transfer id).
    // Because they are sorted by Type descending, index 0 is the outgoing entry (Type 2) and index
    // 1 is the incoming one (Type 1).
    QVector<Entry> entriesOf(int transferId) const
    {
        QVector<Entry> out;
        QSqlQuery q = db().exec(testdb::running(QStringLiteral("SELECT Type, AccountID, BalanceDate, Money, AccountBalance, Title, Owner, BalanceTypeID "
                                                              "FROM Balance WHERE OperType=101 AND PriKey=? ORDER BY Type DESC")),
                                {transferId});
        while (q.next())
            out.append({q.value(0).toInt(), q.value(1).toInt(), Database::date(q.value(2)), db().money(q.value(3)),
                        db().money(q.value(4)), q.value(5).toString(), q.value(6).toString(), q.value(7).toInt()});
        return out;
    }
    // The balance that AccountStore keeps for the account; it is not summed from the entries.
    Money balanceOf(int id) const { return accounts.load(id)->Balance; }
    // TotalBalance of the newest entry, ordered by date and then by id, which is the running total
    // over all accounts after the last posting.
    Money lastTotal() const
    {
        return db().money(db().scalar(testdb::running(QStringLiteral("SELECT TotalBalance FROM Balance ORDER BY BalanceDate DESC, BalanceID DESC"))));
    }
};

} // namespace

class TstTransfers : public QObject {
    Q_OBJECT
private slots:
    // Resets the shared window environment before each test, so message boxes and scripted dialogs
    // from one test cannot reach the next.
    void init()
    {
        testwin::Environment::reset();
    }

    void createWritesBothEntries_data() { testdb::addEngines(); }
    // A transfer of 500 from 现金 to 工行 gives 现金 1000-500=500 and 工行 200+500=700, while the total
    // stays 1200.
    void createWritesBothEntries()
    {
        QFETCH(QString, engine);
        TrSet s(engine);
        const TransferRecord t = s.transfer(s.a, s.b, QDate(2024, 2, 1), 500);
        QVERIFY(t.TransferID > 0);
        const auto e = s.entriesOf(t.TransferID);
        QCOMPARE(e.size(), 2);
        // Each entry's title is built from the two account names, source first and then
        // destination.
        const QString title = QStringLiteral("资金转帐:现金-->工行");
        QCOMPARE(e[0].type, 2);
        QCOMPARE(e[0].account, s.a);
        QCOMPARE(e[0].category, s.dm.FindBalanceTypeIdByName(QStringLiteral("资金转出")));
        QCOMPARE(e[1].type, 1);
        QCOMPARE(e[1].account, s.b);
        QCOMPARE(e[1].category, s.dm.FindBalanceTypeIdByName(QStringLiteral("资金转入")));
        for (const Entry &x : e) {
            QCOMPARE(x.date, QDate(2024, 2, 1));
            QCOMPARE(x.money, Money::fromUnits(500));
            QCOMPARE(x.title, title);
            QCOMPARE(x.owner, QStringLiteral("李'四\"; --"));
        }
        QCOMPARE(e[0].accountBalance, Money::fromUnits(500));
        QCOMPARE(e[1].accountBalance, Money::fromUnits(700));
        QCOMPARE(s.balanceOf(s.a), Money::fromUnits(500));
        QCOMPARE(s.balanceOf(s.b), Money::fromUnits(700));
        // 1200 is 1000+200+0: money only moves between accounts.
        QCOMPARE(s.lastTotal(), Money::fromUnits(1200)); // a transfer leaves the total unchanged
        QCOMPARE(testdb::balanceMismatch(s.db()), QString());
        const auto stored = s.transfers.load(t.TransferID);
        QCOMPARE(stored->SourceName, QStringLiteral("现金"));
        QCOMPARE(stored->Remark, QStringLiteral("备用金"));
    }

    // The row and both entries are one: a failure stores none of them.
    void failedCreateStoresNothing_data() { testdb::addEngines(); }
    // Renaming Balance makes the entry writes fail after the transfer row could already be
    // inserted, so the counts below show that this row is undone too.
    void failedCreateStoresNothing()
    {
        QFETCH(QString, engine);
        TrSet s(engine);
        s.db().exec(QStringLiteral("ALTER TABLE Balance RENAME TO BalanceGone"));
        TransferRecord t;
        t.SourceAccount = s.a;
        t.DestAccount = s.b;
        t.TransferDate = QDate(2024, 2, 1);
        t.Money = Money::fromUnits(5);
        QVERIFY_THROWS_EXCEPTION(DbError, s.transfers.create(t));
        // The table is renamed back before the checks, because the checks and the fixture's
        // teardown query Balance again.
        s.db().exec(QStringLiteral("ALTER TABLE BalanceGone RENAME TO Balance"));
        // On failure the record passed in keeps TransferID 0.
        QCOMPARE(t.TransferID, 0);
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM AccountTransfer")).toInt(), 0);
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Balance WHERE OperType=101")).toInt(), 0);
    }

    void edit_data()
    {
        testdb::addEngines();
    }
    void edit()
    {
        QFETCH(QString, engine);
        TrSet s(engine);
        TransferRecord t = s.transfer(s.a, s.b, QDate(2024, 3, 1), 100);
        // A second transfer from 工行 to 现金 on 2024-02-01 lies between the old and new dates of t,
        // so its stored running balance must be recalculated.
        const TransferRecord other = s.transfer(s.b, s.a, QDate(2024, 2, 1), 10);
        // Earlier day and another amount: both entries move, balances follow from that day.
        t.TransferDate = QDate(2024, 1, 15);
        t.Money = Money::fromUnits(300);
        // After the move: 现金 1000-300=700 on 01-15 and then +10 gives 710; 工行 200+300=500 on 01-15
        // and then -10 gives 490, which is also the running balance of the other transfer's
        // outgoing entry.
        s.transfers.update(t);
        auto e = s.entriesOf(t.TransferID);
        QCOMPARE(e.size(), 2);
        QCOMPARE(e[0].date, QDate(2024, 1, 15));
        QCOMPARE(e[1].money, Money::fromUnits(300));
        QCOMPARE(e[0].accountBalance, Money::fromUnits(700));
        QCOMPARE(e[1].accountBalance, Money::fromUnits(500));
        QCOMPARE(s.entriesOf(other.TransferID)[0].accountBalance, Money::fromUnits(490)); // later entry of b
        QCOMPARE(s.balanceOf(s.a), Money::fromUnits(710));
        QCOMPARE(s.balanceOf(s.b), Money::fromUnits(490));

        // Another destination: the incoming entry moves to that account and the title follows.
        t.DestAccount = s.c;
        // Along with the new destination, a new owner is set to show that update rewrites the
        // owner on the existing outgoing entry too.
        t.TransferMan = QStringLiteral("王五");
        s.transfers.update(t);
        e = s.entriesOf(t.TransferID);
        QCOMPARE(e[1].account, s.c);
        QCOMPARE(e[1].title, QStringLiteral("资金转帐:现金-->建行"));
        QCOMPARE(e[0].owner, QStringLiteral("王五"));
        // 工行 no longer receives the 300, leaving 200-10=190, and 建行 gets 0+300=300.
        QCOMPARE(s.balanceOf(s.b), Money::fromUnits(190));
        QCOMPARE(s.balanceOf(s.c), Money::fromUnits(300));
        QCOMPARE(s.lastTotal(), Money::fromUnits(1200));
        QCOMPARE(testdb::balanceMismatch(s.db()), QString());
        QCOMPARE(s.transfers.load(t.TransferID)->DestName, QStringLiteral("建行"));
    }

    // Two editors open on one transfer: the second save finds the row changed and stores nothing;
    // loading again and saving works.
    void changedMeanwhile_data() { testdb::addEngines(); }
    // Both copies are loaded before either one is saved, so both hold the same stored state; only
    // the first update may succeed.
    void changedMeanwhile()
    {
        QFETCH(QString, engine);
        TrSet s(engine);
        const TransferRecord t = s.transfer(s.a, s.b, QDate(2024, 3, 1), 100);
        TransferRecord mine = *s.transfers.load(t.TransferID);
        TransferRecord theirs = *s.transfers.load(t.TransferID);
        theirs.Money = Money::fromUnits(150);
        s.transfers.update(theirs);
        mine.Remark = QStringLiteral("我的");
        try {
            // The stale copy must throw DbError with ChangedMeanwhileMessage, and its Remark must
            // not reach the database.
            s.transfers.update(mine);
            QFAIL("stored over the other edit");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), TransferStore::ChangedMeanwhileMessage);
        }
        // The other editor's amount and the original remark are still there.
        QCOMPARE(*s.transfers.load(t.TransferID)->Money, Money::fromUnits(150));
        QCOMPARE(s.transfers.load(t.TransferID)->Remark, QStringLiteral("备用金"));
        TransferRecord again = *s.transfers.load(t.TransferID);
        again.Remark = QStringLiteral("我的");
        s.transfers.update(again);
        QCOMPARE(s.transfers.load(t.TransferID)->Remark, QStringLiteral("我的"));
        // 工行 shows 200+150, the amount stored by the other editor, because the reloaded save
        // changed only the remark.
        QCOMPARE(s.balanceOf(s.b), Money::fromUnits(350));
    }

    void remove_data() { testdb::addEngines(); }
    // Removing the 500 transfer gives 现金 back its 500, leaving 1000-50=950, which is also the
    // recalculated balance on the remaining transfer's outgoing entry.
    void remove()
    {
        QFETCH(QString, engine);
        TrSet s(engine);
        const TransferRecord t = s.transfer(s.a, s.b, QDate(2024, 2, 1), 500);
        const TransferRecord keep = s.transfer(s.a, s.c, QDate(2024, 3, 1), 50);
        QVERIFY(s.transfers.remove(t.TransferID));
        QVERIFY(s.entriesOf(t.TransferID).isEmpty());
        QVERIFY(!s.transfers.load(t.TransferID));
        QCOMPARE(s.balanceOf(s.a), Money::fromUnits(950));
        QCOMPARE(s.balanceOf(s.b), Money::fromUnits(200));
        QCOMPARE(s.entriesOf(keep.TransferID)[0].accountBalance, Money::fromUnits(950));
        QCOMPARE(s.lastTotal(), Money::fromUnits(1200));
        QCOMPARE(testdb::balanceMismatch(s.db()), QString());
        // A second remove of the same id returns false instead of throwing.
        QVERIFY(!s.transfers.remove(t.TransferID));
        // A transfer whose entry was deleted in the journal still goes, with the other entry.
        s.db().exec(QStringLiteral("DELETE FROM Balance WHERE OperType=101 AND PriKey=? AND Type=1"), {keep.TransferID});
        // Deleting the incoming entry of the remaining transfer by hand leaves only its outgoing
        // entry; remove still succeeds and 现金 returns to 1000.
        QVERIFY(s.transfers.remove(keep.TransferID));
        QCOMPARE(s.balanceOf(s.a), Money::fromUnits(1000));
    }

    // Each row gives source and destination ids, the amount text, the date and the message
    // validate must return; an empty message means the record is accepted.
    void validation_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("message");
        const QDate d(2024, 1, 1);
        QTest::newRow("same") << 1 << 1 << "5" << d << "源帐户与目标帐户不能相同!";
        QTest::newRow("no amount") << 1 << 2 << "" << d << "请输入转帐金额";
        QTest::newRow("no date") << 1 << 2 << "5" << QDate() << "请输入转帐日期";
        QTest::newRow("no source") << 0 << 2 << "5" << d << "请选择源帐户!";
        QTest::newRow("no destination") << 1 << 0 << "5" << d << "请选择目标帐户!";
        QTest::newRow("zero") << 1 << 2 << "0" << d << "转帐金额必须大于零!";
        QTest::newRow("negative") << 1 << 2 << "-3" << d << "转帐金额必须大于零!";
        // The smallest positive amount, 0.01, passes.
        QTest::newRow("fine") << 1 << 2 << "0.01" << d << "";
    }
    // Each case uses a new sqlite set. create is expected to throw, with no AccountTransfer row
    // stored, only when validate reports a message.
    void validation()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, amount);
        QFETCH(QDate, date);
        QFETCH(QString, message);
        TrSet s(QStringLiteral("sqlite"));
        TransferRecord t;
        t.SourceAccount = from;
        t.DestAccount = to;
        t.Money = Money::parse(amount);
        t.TransferDate = date;
        QCOMPARE(s.transfers.validate(t), message);
        if (!message.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(DbError, s.transfers.create(t));
            QCOMPARE(s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM AccountTransfer")).toInt(), 0);
        }
    }

    // --- windows ------------------------------------------------------------------------------

    // The list's commands with their popup-menu twins, a refresh that stays on the transfer when
    // the rows before it went on another workstation, and 退出 that closes the window's MDI host.
    void transferListCommands()
    {
        TrSet s(QStringLiteral("sqlite"));
        const testwin::CurrentDataModule current(s.dm);
        TransferRecord first = s.transfer(s.a, s.b, QDate(2024, 3, 1), 10);
        TransferRecord second = s.transfer(s.a, s.c, QDate(2024, 3, 2), 20);
        // Created on the heap without a parent; exitClosesMdiHost is then used to check that 退出
        // closes its host.
        auto *list = new TFm_TransferList;
        QCOMPARE(testwin::missingMenuTwin(list, {QStringLiteral("ActEdit"), QStringLiteral("ActDelete"),
                                                 QStringLiteral("ActRefresh")}),
                 QString());
        auto *grid = list->findChild<DataGrid *>(QStringLiteral("GridTransfer"));
        // Row 1 is the second transfer; once the first is removed elsewhere and the list
        // refreshed, the same transfer is on row 0 and must stay current.
        grid->setCurrentRow(1);
        QCOMPARE(list->currentTransferId(), second.TransferID);
        s.transfers.remove(first.TransferID);
        list->findChild<QAction *>(QStringLiteral("N_Refresh"))->trigger();
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(list->currentTransferId(), second.TransferID);
        shoot(*list, QStringLiteral("Fm_TransferList_kit.png"));
        QVERIFY(testwin::exitClosesMdiHost(list));
    }

    // The dialog is driven through its widgets: each failed OK shows the validation message and
    // leaves the dialog Rejected, and the last OK with all fields set stores 80 from 现金 to 工行.
    void transferDialogAndList()
    {
        TrSet s(QStringLiteral("sqlite"));
        const testwin::CurrentDataModule current(s.dm);
        {
            TFm_AccountTransfer dlg;
            auto *src = dlg.findChild<QComboBox *>(QStringLiteral("CbxSourceAccount"));
            auto *dst = dlg.findChild<QComboBox *>(QStringLiteral("CbxDestAccount"));
            auto *money = dlg.findChild<QLineEdit *>(QStringLiteral("EdtMoney"));
            auto *ok = dlg.findChild<QPushButton *>(QStringLiteral("BtnOk"));
            QVERIFY(src && dst && money && ok);
            src->setCurrentIndex(src->findText(QStringLiteral("现金")));
            dst->setCurrentIndex(dst->findText(QStringLiteral("现金")));
            money->setText(QStringLiteral("80"));
            ok->click();
            QCOMPARE(MsgBox::lastShown(), QStringLiteral("源帐户与目标帐户不能相同!"));
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            dst->setCurrentIndex(dst->findText(QStringLiteral("工行")));
            money->clear();
            ok->click();
            QCOMPARE(MsgBox::lastShown(), QStringLiteral("请输入转帐金额"));
            money->setText(QStringLiteral("80"));
            auto *date = dlg.findChild<QLineEdit *>(QStringLiteral("DateTransferDate"));
            const QString today = date->text();
            // The date field starts with a value, which is kept so it can be put back after the
            // empty-date check.
            date->clear();
            ok->click();
            QCOMPARE(MsgBox::lastShown(), QStringLiteral("请输入转帐日期"));
            date->setText(today);
            dlg.grab().save(QDir::temp().filePath(QStringLiteral("Fm_AccountTransfer.png")));
            ok->click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        // 1000-80=920 and 200+80=280.
        QCOMPARE(s.balanceOf(s.a), Money::fromUnits(920));
        QCOMPARE(s.balanceOf(s.b), Money::fromUnits(280));

        TFm_TransferList list;
        auto *grid = list.findChild<DataGrid *>(QStringLiteral("GridTransfer"));
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 1);
        list.grab().save(QDir::temp().filePath(QStringLiteral("Fm_TransferList.png")));
        QCOMPARE(grid->cellText(0, grid->columnIndex(QStringLiteral("源帐户名"))), QStringLiteral("现金"));
        QCOMPARE(grid->cellText(0, grid->columnIndex(QStringLiteral("转帐金额"))), QStringLiteral("80.00"));
        // Edit the amount through the edit dialog.
        ModalScript::push([](QDialog *d) {
            // The amount is typed with a thousands separator, and the script returns whatever
            // result the OK click leaves on the dialog.
            d->findChild<QLineEdit *>(QStringLiteral("EdtMoney"))->setText(QStringLiteral("1,080"));
            QMetaObject::invokeMethod(d->findChild<QPushButton *>(QStringLiteral("BtnOk")), "click");
            return d->result();
        });
        list.findChild<QAction *>(QStringLiteral("ActEdit"))->trigger();
        QCOMPARE(grid->cellText(0, grid->columnIndex(QStringLiteral("转帐金额"))), QStringLiteral("1,080.00"));
        // 1000-1080 gives -80, so a transfer may take an account below zero.
        QCOMPARE(s.balanceOf(s.a), Money::fromUnits(-80));
        // Delete after the confirmation.
        MsgBox::queueAnswer(true);
        // Delete asks first; the queued yes answer lets it go on, and both balances go back to
        // their opening amounts.
        list.findChild<QAction *>(QStringLiteral("ActDelete"))->trigger();
        QCOMPARE(MsgBox::lastShown(), TransferStore::ConfirmDeleteMessage);
        QCOMPARE(grid->rowCount(), 0);
        QCOMPARE(s.balanceOf(s.a), Money::fromUnits(1000));
        QCOMPARE(s.balanceOf(s.b), Money::fromUnits(200));

        // The connection is lost before OK: an error message, the dialog stays with its input.
        {
            TFm_AccountTransfer dlg;
            auto *src = dlg.findChild<QComboBox *>(QStringLiteral("CbxSourceAccount"));
            auto *dst = dlg.findChild<QComboBox *>(QStringLiteral("CbxDestAccount"));
            src->setCurrentIndex(src->findText(QStringLiteral("现金")));
            dst->setCurrentIndex(dst->findText(QStringLiteral("工行")));
            dlg.findChild<QLineEdit *>(QStringLiteral("EdtMoney"))->setText(QStringLiteral("5"));
            // Closing the connection makes the save fail inside the dialog: the failure is shown
            // as a message starting 转帐保存失败：, the dialog stays open (Rejected) and the typed amount
            // is kept.
            s.dm.ADOC_NSM.close();
            dlg.findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
            QVERIFY(MsgBox::lastShown().startsWith(QStringLiteral("转帐保存失败：")));
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("EdtMoney"))->text(), QStringLiteral("5"));
            TFm_AccountTransfer again; // opening without a connection does not fail either
        }
    }

private:
    // The test environment lives as long as the test object; init resets it before each test.
    testwin::Environment m_env;
};

QTEST_MAIN(TstTransfers)
#include "tst_transfers.moc"
