// The receivables and payables windows offscreen: the stored preset at opening, the editor's
// refusals and save, the audit commands with the colour and the frozen settlements, rights, and the
// outstanding-amount window with its aging page.
#include "DataGrid.h"
#include "DateEdit.h"
#include "AmountEdit.h"
#include "IniStore.h"
#include "MsgBox.h"
#include "Receipt.h"
#include "ReceiptPreview.h"
#include "TFm_AccountPayable.h"
#include "TFm_AccountReceivable.h"
#include "TFm_DebtEdit.h"
#include "TFm_ReportShouldReceiveByCustomer.h"
#include "TFm_SettlementReg.h"
#include "BusyMark.h"
#include "TestWidgets.h"
#include "TrbPrintPreview.h"
#include "tst_debt_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>

using namespace debttest;

namespace {

// Looks up an action of the window by object name and triggers it, as a menu or toolbar click
// would.
void trigger(QWidget *w, const char *name)
{
    child<QAction>(w, QString::fromLatin1(name))->trigger();
}

} // namespace

// Each slot builds its own account set, writes the list preset to the settings and drives the
// window through its actions; message boxes and modal dialogs are answered by scripts instead of a
// user.
class TestDebtWindows : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function: message boxes are scripted, and what earlier
    // tests recorded or queued is cleared so no message or dialog script leaks into the next test.
    void init()
    {
        MsgBox::setScriptMode(true);
        MsgBox::clearShown();
        MsgBox::clearAnswers();
        ModalScript::clear();
    }

    void storedPreset_data()
    {
        // Index 6 and index 1 are presets the window knows; 9 lies outside its list and "abc" is
        // no number.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("open");
        QTest::newRow("this month") << QStringLiteral("6") << true;
        QTest::newRow("all") << QStringLiteral("1") << true;
        QTest::newRow("outside") << QStringLiteral("9") << false;
        QTest::newRow("text") << QStringLiteral("abc") << false;
    }
    // The stored preset opens the list; an index outside the list or text opens it empty and
    // closed, and "检索(&S)" then loads it.
    void storedPreset()
    {
        QFETCH(QString, stored);
        QFETCH(bool, open);
        WindowBook b(QStringLiteral("sqlite"));
        DebtStore s(b.dm, DebtBook::receivables());
        // Dated today, so both valid presets include it and the list shows exactly one row when
        // open.
        DebtRecord r = debt(b.cash, QDate::currentDate(), yuan(10), yuan(0));
        s.save(r, b.login);
        WriteIni(QStringLiteral("System"), QStringLiteral("ReceiveListIndex"), stored);

        TFm_AccountReceivable w(b.login);
        waitUntilLoaded(&w); // the debts are read off the GUI thread
        QCOMPARE(w.isListOpen(), open);
        auto *grid = child<DataGrid>(&w, QStringLiteral("GridDebt"));
        QCOMPARE(grid->rowCount(), open ? 1 : 0);
        child<DateEdit>(&w, QStringLiteral("DateBegin"))->clear(); // empty inputs: from 2000-01-01 to year end
        child<DateEdit>(&w, QStringLiteral("DateEnd"))->clear();
        w.SearchClick();
        QVERIFY(w.isListOpen());
        waitUntilLoaded(&w);
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(w.period(), (Period{QDate(2000, 1, 1), QDate(QDate::currentDate().year(), 12, 31)}));
        QCOMPARE(ReadIni(QStringLiteral("System"), QStringLiteral("ReceiveListIndex")), stored); // searching keeps it

        // Choosing a preset, unlike searching, stores its index; preset 7 starts the period on
        // January 1 of this year.
        child<QAction>(&w, QStringLiteral("N_Preset7"))->trigger();
        QCOMPARE(ReadIni(QStringLiteral("System"), QStringLiteral("ReceiveListIndex")), QStringLiteral("7"));
        QCOMPARE(w.period().begin, QDate(QDate::currentDate().year(), 1, 1));
    }

    // The debts are read off the GUI thread: the rows on show stay with "正在统计…" meanwhile, and
    // a period asked for before the previous answer came wins.
    void listReadInBackground_data() { testdb::addEngines(); }
    // Two debts, one this month and one two months back, so a three-month search shows two rows
    // and the this-month preset one.
    void listReadInBackground()
    {
        QFETCH(QString, engine);
        WindowBook b(engine);
        DebtStore s(b.dm, DebtBook::receivables());
        DebtRecord now = debt(b.cash, QDate::currentDate(), yuan(10), yuan(0));
        s.save(now, b.login);
        DebtRecord earlier = debt(b.cash, QDate::currentDate().addMonths(-2), yuan(20), yuan(0));
        s.save(earlier, b.login);
        WriteIni(QStringLiteral("System"), QStringLiteral("ReceiveListIndex"), QStringLiteral("6")); // this month
        TFm_AccountReceivable w(b.login);
        waitUntilLoaded(&w);
        auto *grid = child<DataGrid>(&w, QStringLiteral("GridDebt"));
        auto *busy = child<QLabel>(&w, QStringLiteral("LblBusy"));
        QCOMPARE(grid->rowCount(), 1);

        child<DateEdit>(&w, QStringLiteral("DateBegin"))->setDate(QDate::currentDate().addMonths(-3));
        // Checked right after the click, before events run, so the read is still in flight.
        w.SearchClick();
        QVERIFY(w.isReading());
        QVERIFY(busy->isVisibleTo(&w));
        QCOMPARE(busy->text(), QStringLiteral("正在统计…"));
        QCOMPARE(grid->rowCount(), 1); // the rows on show stay meanwhile
        // A picture only for the sqlite run and only when RADODA_SHOTS names a folder.
        if (const QString shots = qEnvironmentVariable("RADODA_SHOTS"); !shots.isEmpty() && engine == QLatin1String("sqlite")) {
            w.resize(1100, 500);
            w.grab().save(shots + QStringLiteral("/Fm_AccountReceivable-reading.png"));
        }
        child<QAction>(&w, QStringLiteral("N_Preset6"))->trigger(); // this month again, before the answer
        waitUntilLoaded(&w);
        QTest::qWait(50); // the longer period's late answer changes nothing
        QCOMPARE(grid->rowCount(), 1);
        // Only this month's debt; had the late three-month answer landed, the grid would show both
        // debts.
        QCOMPARE(w.currentDebtId(), now.id);
        // 10.00 is this month's debt alone; with the earlier one it would read 30.00.
        QCOMPARE(grid->footerText(grid->columnIndex(QStringLiteral("应收"))), QStringLiteral("10.00"));
        QVERIFY(!w.isReading());

        // Preset 6 also put this month's dates into the inputs, so this search repeats the one-row
        // list.
        w.SearchClick(); // the inputs now hold this month: the same list again
        waitUntilLoaded(&w);
        child<DateEdit>(&w, QStringLiteral("DateBegin"))->setDate(QDate::currentDate().addMonths(-3));
        w.SearchClick();
        waitUntilLoaded(&w);
        // Widened again, the search now waits for its own answer and lists both debts.
        QCOMPARE(grid->rowCount(), 2);
    }

    void editorRefusalsThenSave()
    {
        WindowBook b(QStringLiteral("sqlite"));
        // Preset 1 lists every debt, so the new one shows whatever its date.
        WriteIni(QStringLiteral("System"), QStringLiteral("PayListIndex"), QStringLiteral("1"));
        TFm_AccountPayable w(b.login);
        waitUntilLoaded(&w); // the debts are read off the GUI thread
        QStringList seen;
        ModalScript::push([&](QDialog *d) -> int {
            auto *dlg = qobject_cast<TFm_DebtEdit *>(d);
            // The script answers only the payables editor; any other dialog is rejected and the
            // comparison below then fails.
            if (!dlg || d->objectName() != QStringLiteral("Fm_PayEdit"))
                return QDialog::Rejected;
            auto *ok = child<QPushButton>(d, QStringLiteral("BtnOk"));
            // Each press of Ok is refused with the first check still failing, so the six presses
            // before the last collect the refusals in the editor's order.
            ok->click(); // nothing typed
            child<DateEdit>(d, QStringLiteral("DateHappen"))->setDate(QDate::currentDate());
            ok->click();
            // A name holding a quote, a semicolon and an SQL comment is just a counterparty name;
            // the PayReg table must stay empty afterwards.
            child<QComboBox>(d, QStringLiteral("CbxCustomerName"))->setCurrentText(QStringLiteral("供应商'; DROP TABLE PayReg;--"));
            ok->click();
            // The thousands separator is accepted: 1,000.50.
            child<AmountEdit>(d, QStringLiteral("EdtShould"))->setText(QStringLiteral("1,000.50"));
            ok->click();
            // Text that is no amount gets its own message, distinct from a missing amount.
            child<AmountEdit>(d, QStringLiteral("EdtReal"))->setText(QStringLiteral("abc"));
            ok->click();
            child<AmountEdit>(d, QStringLiteral("EdtReal"))->setText(QStringLiteral("0.50"));
            ok->click();
            auto *account = child<QComboBox>(d, QStringLiteral("CbxAccount"));
            account->setCurrentIndex(account->findData(b.bank));
            // Read before the last press, so it holds only the six refusals and not what the
            // successful save shows.
            seen = MsgBox::shown();
            ok->click();
            return d->result();
        });
        trigger(&w, "ActAdd");
        waitUntilLoaded(&w);
        const DebtBook &p = DebtBook::payables();
        QCOMPARE(seen, (QStringList{p.msgNoHappenDate, p.msgNoCounterparty, p.msgNoShould, p.msgNoReal,
                                    QStringLiteral("实付金额不是正确的金额，请修改！"), p.msgNoAccount}));
        auto *grid = child<DataGrid>(&w, QStringLiteral("GridDebt"));
        QCOMPARE(grid->rowCount(), 1);
        // 1,000.50 owed less 0.50 paid at entry.
        QCOMPARE(grid->cellText(0, grid->columnIndex(QStringLiteral("余额"))), QStringLiteral("1,000.00"));
        QCOMPARE(grid->footerText(grid->columnIndex(QStringLiteral("应付"))), QStringLiteral("1,000.50"));
        // The editor's save writes the debt only; no settlement row comes with it.
        QCOMPARE(b.count(QStringLiteral("PayReg")), 0);
    }

    void auditCommands()
    {
        WindowBook b(QStringLiteral("sqlite"));
        DebtStore s(b.dm, DebtBook::receivables());
        DebtRecord r = debt(b.cash, QDate::currentDate(), yuan(100), yuan(0));
        s.save(r, b.login);
        // Preset 6 is this month, which holds the debt dated today.
        WriteIni(QStringLiteral("System"), QStringLiteral("ReceiveListIndex"), QStringLiteral("6"));
        TFm_AccountReceivable w(b.login);
        waitUntilLoaded(&w); // the debts are read off the GUI thread
        auto *grid = child<DataGrid>(&w, QStringLiteral("GridDebt"));
        auto *regNew = child<QAction>(&w, QStringLiteral("ActRegNew"));
        QCOMPARE(grid->rowCount(), 1);
        QVERIFY(regNew->isEnabled());

        trigger(&w, "ActAudit");
        waitUntilLoaded(&w);
        QCOMPARE(MsgBox::lastShown(), DebtStore::AuditDoneMessage);
        // The audit stamps state 1, the login's user and today's date on the stored debt.
        const DebtRecord audited = *s.load(r.id);
        QCOMPARE(audited.ExamState, 1);
        QCOMPARE(audited.ExamUserNum, b.login.UserID);
        QCOMPARE(audited.ExamDate, QDate::currentDate());
        // Audited debts take no new settlement, so the command is disabled.
        QVERIFY(!regNew->isEnabled());
        const QModelIndex cell = grid->view()->model()->index(0, grid->columnIndex(QStringLiteral("单位名称")));
        // Audited rows show the counterparty in dark green, RGB 0, 102, 0.
        QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(0, 102, 0));

        // Cleared so the next comparison sees only the two refusals.
        MsgBox::clearShown();
        trigger(&w, "ActEdit");
        trigger(&w, "ActDelete");
        QCOMPARE(MsgBox::shown(), (QStringList{DebtStore::AuditedEditMessage, DebtStore::AuditedDeleteMessage}));
        // The edit command is refused before any editor dialog opens.
        QCOMPARE(ModalScript::opened().size(), 0);
        // The refused deletion leaves the debt stored.
        QVERIFY(s.load(r.id));

        trigger(&w, "ActUnAudit");
        waitUntilLoaded(&w);
        QCOMPARE(MsgBox::lastShown(), DebtStore::AuditCancelledMessage);
        QVERIFY(regNew->isEnabled());
        // After cancelling, the row has no foreground colour of its own any more.
        QVERIFY(!grid->view()->model()->index(0, 1).data(Qt::ForegroundRole).isValid());

        // A receipt equal to the balance, through the dialog.
        ModalScript::push([&](QDialog *d) -> int {
            // Only the receivables settlement dialog is answered; any other dialog is rejected.
            if (d->objectName() != QStringLiteral("Fm_ReceiveReg"))
                return QDialog::Rejected;
            child<AmountEdit>(d, QStringLiteral("EdtMoney"))->setText(QStringLiteral("100"));
            child<QPushButton>(d, QStringLiteral("BtnOk"))->click();
            return d->result();
        });
        regNew->trigger();
        waitUntilLoaded(&w);
        auto *regGrid = child<DataGrid>(&w, QStringLiteral("GridReg"));
        QCOMPARE(regGrid->rowCount(), 1);
        QCOMPARE(regGrid->footerText(regGrid->columnIndex(QStringLiteral("登记金额 "))), QStringLiteral("100.00"));
        // 100 owed, nothing paid at entry, 100 received: 0.00 left.
        QCOMPARE(grid->cellText(0, grid->columnIndex(QStringLiteral("余额"))), QStringLiteral("0.00"));
    }

    // "打印收据" prints the selected receipt of a receivable, also once the receivable is audited;
    // payments have no such command.
    void printReceipt()
    {
        WindowBook b(QStringLiteral("sqlite"));
        DebtStore s(b.dm, DebtBook::receivables());
        DebtRecord r = debt(b.cash, QDate::currentDate(), yuan(100), yuan(0));
        s.save(r, b.login);
        WriteIni(QStringLiteral("System"), QStringLiteral("ReceiveListIndex"), QStringLiteral("6"));
        TFm_AccountReceivable w(b.login);
        waitUntilLoaded(&w); // the debts are read off the GUI thread
        auto *print = child<QAction>(&w, QStringLiteral("ActRegPrintReceipt"));
        // The command needs a selected receipt, and the debt has none yet.
        QVERIFY(!print->isEnabled()); // no receipt yet
        SettlementRecord reg = settlement(r.id, b.cash, QDate::currentDate(), yuan(60));
        reg.Person = QStringLiteral("张三");
        s.saveSettlement(reg, b.login);
        // Audited after the receipt was registered, to show printing stays allowed on an audited
        // receivable.
        trigger(&w, "ActAudit");
        waitUntilLoaded(&w);
        QVERIFY(print->isEnabled());
        QVERIFY(child<QAction>(&w, QStringLiteral("N_RegPrintReceipt"))->isEnabled());
        // Collects the receipts previewed while the command runs, instead of showing a preview
        // window.
        const QVector<Receipt> shown = receiptsPreviewedBy([&] { print->trigger(); });
        QCOMPARE(shown.size(), 1);
        // The payer is the person typed in the settlement, and the account is shown by its name.
        QCOMPARE(shown[0].payer, QStringLiteral("张三"));
        QCOMPARE(shown[0].amount, yuan(60));
        QCOMPARE(shown[0].account, QStringLiteral("现金"));

        TFm_AccountPayable p(b.login);
        waitUntilLoaded(&p); // the debts are read off the GUI thread
        // The payables window has no print-receipt action at all.
        QVERIFY(!p.findChild<QAction *>(QStringLiteral("ActRegPrintReceipt")));
    }

    void rights()
    {
        WindowBook b(QStringLiteral("sqlite"));
        // Without the audit right and the receivables edit right, only viewing and printing
        // remain.
        b.login.ExamRight = 0;
        b.login.ReceiveEditRight = 0;
        TFm_AccountReceivable w(b.login);
        waitUntilLoaded(&w); // the debts are read off the GUI thread
        for (const char *name : {"ActAudit", "ActUnAudit", "N_Audit", "ActAdd", "ActDelete", "ActEdit", "N_Add", "ActRegNew"})
            QVERIFY2(!child<QAction>(&w, QString::fromLatin1(name))->isEnabled(), name);
        QVERIFY(child<QAction>(&w, QStringLiteral("ActPrint"))->isEnabled());
        // Payables use PayEditRight, still 1, so adding there stays enabled.
        TFm_AccountPayable p(b.login); // its own right; no audit item in its menu
        waitUntilLoaded(&p); // the debts are read off the GUI thread
        QVERIFY(child<QAction>(&p, QStringLiteral("ActAdd"))->isEnabled());
        QVERIFY(!p.findChild<QAction *>(QStringLiteral("N_Audit")));
    }

    void outstandingWindow_data() { testdb::addEngines(); }
    void outstandingWindow()
    {
        QFETCH(QString, engine);
        WindowBook b(engine);
        DebtStore s(b.dm, DebtBook::receivables());
        // Three debts: one customer with debts 10 and 400 days old, and one whose name ends in a
        // percent sign, 40 days old.
        for (const auto &[name, days, should] : {std::tuple{QStringLiteral("甲"), 10, 100}, std::tuple{QStringLiteral("甲"), 400, 50},
                                                 std::tuple{QStringLiteral("乙%"), 40, 30}}) {
            DebtRecord r = debt(b.cash, QDate::currentDate().addDays(-days), yuan(should), yuan(0), QDate(), name);
            s.save(r, b.login);
        }
        // This window reads no preset; it loads all outstanding debts on opening.
        TFm_ReportShouldReceiveByCustomer w;
        QCOMPARE(w.windowTitle(), QStringLiteral("应收款统计(按客户)"));
        waitUntilLoaded(&w);
        auto *grid = child<DataGrid>(&w, QStringLiteral("GridOutstanding"));
        // One row per customer, so the first customer's two debts make one row.
        QCOMPARE(grid->rowCount(), 2);
        // 100 + 50 + 30 outstanding.
        QCOMPARE(grid->footerText(grid->columnIndex(QStringLiteral("差额"))), QStringLiteral("180.00"));
        auto *aging = child<DataGrid>(&w, QStringLiteral("GridAging"));
        // The 400-day debt falls into the bucket over 365 days and the 40-day debt into 31 to 90
        // days.
        QCOMPARE(aging->footerText(aging->columnIndex(QStringLiteral("365天以上"))), QStringLiteral("50.00"));
        QCOMPARE(aging->footerText(aging->columnIndex(QStringLiteral("31-90天"))), QStringLiteral("30.00"));
        // The percent sign is matched as a character, so only the customer whose name contains it
        // remains.
        child<QLineEdit>(&w, QStringLiteral("EdtName"))->setText(QStringLiteral("%"));
        child<QPushButton>(&w, QStringLiteral("BtnSum"))->click();
        // The sum runs in the background, and the busy label shows meanwhile.
        QVERIFY(child<QLabel>(&w, QStringLiteral("LblBusy"))->isVisibleTo(&w));
        waitUntilLoaded(&w);
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->cellText(0, grid->columnIndex(QStringLiteral("客户名称"))), QStringLiteral("乙%"));
        QCOMPARE(aging->rowCount(), 1);
    }
};

// QTEST_MAIN creates a QApplication, which the windows need.
QTEST_MAIN(TestDebtWindows)
#include "tst_debt_windows.moc"
