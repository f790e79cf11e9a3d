// The entry editor offscreen, opened from the journal: validation, new entries, moving an entry to
// another account and date, AutoCalcAccountBalance against "保存并添加", OperatorIsLoginUser, the
// custom-field panel, a store the database refuses.
#include "AmountEdit.h"
#include "CategoryTreeCombo.h"
#include "DateEdit.h"
#include "JournalModel.h"
#include "MsgBox.h"
#include "DataGrid.h"
#include "TMvDBComboBox.h"
#include "TFm_Balance.h"
#include "TFm_BalanceEdit.h"
#include "tst_journal_fixture.h"
#include "TestWidgets.h"
#include "WindowTest.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// Checks inside a dialog handler, which must return the dialog's result.
#define SOFT_COMPARE(a, b) QTest::qCompare(a, b, #a, #b, __FILE__, __LINE__)
// qVerify and qCompare record a failure and return a bool instead of leaving the function.
#define SOFT_VERIFY(c) QTest::qVerify(bool(c), #c, "", __FILE__, __LINE__)

namespace {

// Two accounts and five entries, recomputed by recalcAll. Cash gets +100, -30 and -5 (65 in all);
// bank gets +50 and -10 (40 in all).
struct EditSet : JournalSet {
    int cash = 0, bank = 0;
    // ID of the 30 cash expense on 2024-03-09, the entry that moveEntry and customPanel edit.
    qint64 moved = 0;
    explicit EditSet(const QString &engine)
        : JournalSet(engine)
    {
        // Registered before any entry is added. The destructor clears it, so the pointer does not
        // outlive dm.
        TDM_Main::setInstance(&dm);
        cash = account(QStringLiteral("现金"));
        bank = account(QStringLiteral("银行"));
        entry(QDate(2024, 3, 1), 1, 100, cash, categoryId(QStringLiteral("销售回款")), QStringLiteral("a"));
        entry(QDate(2024, 3, 3), 1, 50, bank, categoryId(QStringLiteral("销售回款")), QStringLiteral("b"));
        // Category 0 leaves this entry without a category.
        entry(QDate(2024, 3, 5), 2, 10, bank, 0, QStringLiteral("c"));
        moved = entry(QDate(2024, 3, 9), 2, 30, cash, categoryId(QStringLiteral("采购付款")), QStringLiteral("d"));
        entry(QDate(2024, 3, 12), 2, 5, cash, 0, QStringLiteral("e"));
        recalcAll();
        // An extra valid operator, so the owner drop-down has a name to offer and select.
        db().exec(QStringLiteral("INSERT INTO EmpInfo (UserName, UserType, IsValid) VALUES ('王五', 1, 1)"));
    }
    ~EditSet() { TDM_Main::setInstance(nullptr); }
    // Writes a key in the System section of the configuration.
    void setting(const char *item, const char *value)
    {
        TDM_Main::WriteSysConfig(db(), QStringLiteral("System"), QString::fromLatin1(item), QString::fromLatin1(value));
    }
    // Five entries exist after construction. The tests compare against that count to see whether a
    // save happened.
    int count() const { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Balance")).toInt(); }
};

// A logged-in user with view and edit rights on the journal. This is the name the operator box
// uses when the login-user setting is on.
TCurrentLogin editor()
{
    TCurrentLogin l;
    l.LoginOk = true;
    l.UserName = QStringLiteral("李四");
    l.BalanceViewRight = 1;
    l.BalanceEditRight = 1;
    return l;
}

// An empty date clears the editor, and anything else is read as ISO. The account is chosen by item
// data, the AccountID.
void fill(QDialog *d, const QString &date, const QString &amount, int account, const QString &title)
{
    auto *dateEdit = child<DateEdit>(d, "EdBalanceDate");
    if (date.isEmpty())
        dateEdit->clear();
    else
        dateEdit->setDate(QDate::fromString(date, Qt::ISODate));
    child<AmountEdit>(d, "EdMoney")->setText(amount);
    auto *acc = child<QComboBox>(d, "CbAccount");
    // findData gives -1 for an unknown ID, which leaves no account selected.
    acc->setCurrentIndex(acc->findData(account));
    child<QLineEdit>(d, "EdTitle")->setText(title);
}

} // namespace

class TstBalanceEdit : public QObject {
    Q_OBJECT
    testwin::Environment m_env;

private slots:
    void initTestCase()
    {
        // Every new entry defaults to this fixed date, and it becomes AddDate.
        JournalQuery::setTodayProvider([] { return QDate(2024, 3, 20); });
    }
    void init()
    {
        testwin::Environment::reset();
    }

    // Validation keeps the dialog open with its input; a valid entry is stored and balanced.
    void newEntry_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("no date") << "" << "12" << "请输入发生日期!";
        QTest::newRow("no amount") << "2024-03-04" << "  " << "请输入金额!";
        // When both fields are missing only the date message appears, so the date is checked
        // first.
        QTest::newRow("both missing: date first") << "" << "" << "请输入发生日期!";
        // Shown as 123.46 but stored as 123.4568, balances would stop adding up on screen.
        QTest::newRow("more than two decimals") << "2024-03-04" << "123.45678" << "金额最多只能有两位小数!";
        // This is 10^14, one cent above the limit the message names.
        QTest::newRow("too large names the limit") << "2024-03-04" << "100000000000000"
                                                   << "金额太大，不能超过99,999,999,999,999.99!";
        QTest::newRow("valid") << "2024-03-04" << "12.34" << "";
    }
    void newEntry()
    {
        QFETCH(QString, date);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        EditSet s(QStringLiteral("sqlite"));
        TFm_Balance w(editor());
        // Waits until the background count finishes before opening the editor.
        QTRY_VERIFY(!w.journalModel()->counting()); // the list is counted off the GUI thread
        int result = -1;
        QString kept;
        ModalScript::push([&](QDialog *d) -> int {
            SOFT_COMPARE(d->objectName(), QStringLiteral("Fm_BalanceEdit"));
            // A new entry starts on today's date from the fixed provider.
            SOFT_COMPARE(child<DateEdit>(d, "EdBalanceDate")->date(), QDate(2024, 3, 20));
            SOFT_COMPARE(child<TMvDBComboBox>(d, "CbVoucherWord")->items(), JournalStore::voucherWords());
            SOFT_COMPARE(child<TMvDBComboBox>(d, "CbVoucherWord")->dropDownCount(), 8);
            SOFT_COMPARE(child<TMvDBComboBox>(d, "CbVoucherWord")->isReadOnly(), false);
            fill(d, date, amount, s.bank, QStringLiteral("it's 100%"));
            child<TMvDBComboBox>(d, "CbVoucherWord")->setText(QStringLiteral("银收字"));
            child<QPushButton>(d, "BtnOk")->click();
            result = d->result();
            kept = child<QLineEdit>(d, "EdTitle")->text();
            return result;
        });
        // The income command, so the stored entry has Type 1.
        child<QAction>(&w, "N_AddIncome")->trigger();
        if (!message.isEmpty()) {
            QCOMPARE(MsgBox::shown(), QStringList{message});
            QCOMPARE(result, int(QDialog::Rejected));
            // A refused entry keeps the typed title, and nothing is stored.
            QCOMPARE(kept, QStringLiteral("it's 100%"));
            QCOMPARE(s.count(), 5);
            return;
        }
        QCOMPARE(MsgBox::shown(), QStringList());
        QCOMPARE(s.count(), 6);
        // The new entry has the highest ID.
        const qint64 id = s.db().scalar(QStringLiteral("SELECT MAX(BalanceID) FROM Balance")).toLongLong();
        const BalanceEntry e = *JournalStore::load(s.db(), id);
        QCOMPARE(e.Type, 1);
        QCOMPARE(e.Amount, Money::fromCents(1234));
        QCOMPARE(e.AddDate, QDate(2024, 3, 20));
        QCOMPARE(e.Title, QStringLiteral("it's 100%"));
        QCOMPARE(e.VoucherWord, QStringLiteral("银收字"));
        // An entry typed in the editor has no OperType.
        QVERIFY(e.OperType.isNull());
        QCOMPARE(s.balanceErrors(), QString());
    }

    // Moving an entry to another account and an earlier date rewrites both accounts and the total.
    void moveEntry_data() { testdb::addEngines(); }
    void moveEntry()
    {
        QFETCH(QString, engine);
        EditSet s(engine);
        TFm_Balance w(editor());
        QTRY_VERIFY(!w.journalModel()->counting()); // the list is counted off the GUI thread
        // Selects the row of the moved entry so that the edit button opens it.
        w.grid()->setCurrentRow(w.journalModel()->rowOfBalanceId(s.moved));
        ModalScript::push([&](QDialog *d) -> int {
            SOFT_COMPARE(child<QLineEdit>(d, "EdTitle")->text(), QStringLiteral("d"));
            // The editor opens with the stored title and category. fill does not change the
            // category.
            SOFT_COMPARE(child<CategoryTreeCombo>(d, "CbBalanceType")->currentName(), QStringLiteral("采购付款"));
            fill(d, QStringLiteral("2024-03-02"), QStringLiteral("35"), s.bank, QStringLiteral("moved"));
            child<QPushButton>(d, "BtnOk")->click();
            return d->result();
        });
        child<QToolButton>(&w, "BtnEdit")->click();
        const BalanceEntry e = *JournalStore::load(s.db(), s.moved);
        QCOMPARE(e.AccountID, s.bank);
        QCOMPARE(e.BalanceDate, QDate(2024, 3, 2));
        QCOMPARE(e.BalanceTypeID, s.categoryId(QStringLiteral("采购付款")));
        QCOMPARE(s.balanceErrors(), QString());
        // Cash loses the 30 expense: 100 - 5 = 95. Bank gains a 35 expense: 50 - 10 - 35 = 5.
        QCOMPARE(s.accountBalance(s.cash), Money::fromUnits(95));
        QCOMPARE(s.accountBalance(s.bank), Money::fromUnits(5));
        QTRY_VERIFY(!w.journalModel()->counting()); // the list read again replaces the one on show
        // After the reload the same entry is still current, and its new title is shown.
        QCOMPARE(w.currentBalanceId(), s.moved);
        QCOMPARE(w.grid()->cellText(w.grid()->currentRow(), JournalModel::ColTitle), QStringLiteral("moved"));
    }

    // AutoCalcAccountBalance "0": OK leaves the balances; "保存并添加" recomputes and starts a new
    // entry of the same type; OperatorIsLoginUser puts the login name on every entry.
    void saveAndAdd_data()
    {
        QTest::addColumn<QString>("autoCalc");
        QTest::addColumn<QString>("loginOwner");
        QTest::newRow("auto off, free operator") << "0" << "0";
        QTest::newRow("auto on, login operator") << "1" << "1";
    }
    void saveAndAdd()
    {
        QFETCH(QString, autoCalc);
        QFETCH(QString, loginOwner);
        EditSet s(QStringLiteral("sqlite"));
        s.setting("AutoCalcAccountBalance", qPrintable(autoCalc));
        s.setting("OperatorIsLoginUser", qPrintable(loginOwner));
        // With OperatorIsLoginUser on, the operator box is disabled and filled with the login
        // name.
        const bool byLogin = loginOwner == QLatin1String("1");
        TFm_Balance w(editor());
        QTRY_VERIFY(!w.journalModel()->counting()); // the list is counted off the GUI thread
        QStringList errorsAfter;
        ModalScript::push([&](QDialog *d) -> int {
            auto *owner = child<QComboBox>(d, "CbOwner");
            SOFT_COMPARE(owner->isEnabled(), !byLogin);
            SOFT_COMPARE(owner->currentText(), byLogin ? QStringLiteral("李四") : QString());
            if (!byLogin)
                owner->setCurrentText(QStringLiteral("王五"));
            fill(d, QStringLiteral("2024-03-02"), QStringLiteral("7"), s.cash, QStringLiteral("first"));
            // Save-and-add recomputes balances whatever the setting, so the first check is always
            // clean.
            child<QPushButton>(d, "BtnSaveAdd")->click();
            errorsAfter << s.balanceErrors();
            // The next entry: same type, day and account, empty amount; the type shows at the top.
            SOFT_COMPARE(child<DateEdit>(d, "EdBalanceDate")->date(), QDate(2024, 3, 2));
            SOFT_COMPARE(child<QComboBox>(d, "CbAccount")->currentData().toInt(), s.cash);
            SOFT_COMPARE(child<QLabel>(d, "LblEntryType")->text(), QStringLiteral("支出"));
            SOFT_VERIFY(child<AmountEdit>(d, "EdMoney")->text().isEmpty());
            // The next entry's operator starts empty again, or with the login name when the
            // setting is on.
            SOFT_COMPARE(owner->currentText(), byLogin ? QStringLiteral("李四") : QString());
            fill(d, QStringLiteral("2024-03-02"), QStringLiteral("8"), s.cash, QStringLiteral("second"));
            if (!byLogin)
                owner->setCurrentText(QStringLiteral("王五"));
            child<QPushButton>(d, "BtnOk")->click();
            errorsAfter << s.balanceErrors();
            return d->result();
        });
        // The add button here opens an expense editor, as the type label and Type 2 checks show.
        child<QToolButton>(&w, "BtnAdd")->click();
        // 5 + 2 = 7 entries.
        QCOMPARE(s.count(), 7);
        QCOMPARE(errorsAfter.at(0), QString());
        // After OK the balances agree only when AutoCalcAccountBalance is "1".
        QCOMPARE(errorsAfter.at(1).isEmpty(), autoCalc == QLatin1String("1"));
        QSqlQuery q = s.db().exec(QStringLiteral("SELECT Type, Owner FROM Balance WHERE Title IN ('first', 'second')"));
        while (q.next()) {
            QCOMPARE(q.value(0).toInt(), 2);
            QCOMPARE(q.value(1).toString(), byLogin ? QStringLiteral("李四") : QStringLiteral("王五"));
        }
        // A stored entry keeps its operator when edited, also with the login-user setting.
        s.db().exec(QStringLiteral("UPDATE Balance SET Owner = 'O''Neil' WHERE Title = 'first'"));
        const qint64 first = s.db().scalar(QStringLiteral("SELECT BalanceID FROM Balance WHERE Title = 'first'")).toLongLong();
        const TCurrentLogin login = editor();
        TFm_BalanceEdit d(login);
        // OpenExisting returns true when the entry was loaded.
        QVERIFY(d.OpenExisting(first));
        // The stored operator is shown, not the login name.
        QCOMPARE(child<QComboBox>(&d, "CbOwner")->currentText(), QStringLiteral("O'Neil"));
        child<QPushButton>(&d, "BtnOk")->click();
        QCOMPARE(JournalStore::load(s.db(), first)->Owner, QStringLiteral("O'Neil"));
    }

    // The drop-downs offer the open accounts, the settlement methods, projects and operators, each
    // after a blank item, and the categories of the entry's type. An entry on a closed account, with
    // a category of the other type and a settlement method that is gone still shows what it holds,
    // and storing it keeps them.
    void listsAndKeysTheListsLeaveOut_data() { testdb::addEngines(); }
    void listsAndKeysTheListsLeaveOut()
    {
        QFETCH(QString, engine);
        EditSet s(engine);
        // Marked deleted with IsDel, so the account is closed.
        const int closed = s.account(QStringLiteral("旧户"));
        s.db().exec(QStringLiteral("UPDATE Account SET IsDel = 1 WHERE AccountID = ?"), {closed});
        s.db().exec(QStringLiteral("INSERT INTO ClearingType (ClearingTypeName) VALUES (?)"), {QStringLiteral("支票")});
        s.db().exec(QStringLiteral("INSERT INTO ProjectInfo (ProjectName) VALUES (?)"), {QStringLiteral("O'Neil 工程")});
        const int project = s.db().scalar(QStringLiteral("SELECT MAX(ProjectID) FROM ProjectInfo")).toInt();
        const int income = s.categoryId(QStringLiteral("销售回款"));
        // An expense booked on the closed account with an income category.
        const qint64 id = s.entry(QDate(2024, 3, 4), 2, 9, closed, income, QStringLiteral("odd"));
        // 777 names no settlement method.
        s.db().exec(QStringLiteral("UPDATE Balance SET ClearingTypeID = 777, ProjectID = ? WHERE BalanceID = ?"), {project, id});

        const TCurrentLogin login = editor();
        TFm_BalanceEdit d(login);
        QVERIFY(d.OpenExisting(id));
        auto *acc = child<QComboBox>(&d, "CbAccount");
        // The first item is three spaces, standing for no choice.
        QCOMPARE(acc->itemText(0), QStringLiteral("   "));
        QCOMPARE(acc->itemText(1), QStringLiteral("现金"));
        QCOMPARE(acc->itemText(2), QStringLiteral("银行"));
        QCOMPARE(acc->currentText(), QStringLiteral("旧户")); // offered only for this entry
        // Four items: the blank, the two open accounts and the closed one.
        QCOMPARE(acc->count(), 4);
        auto *clearing = child<QComboBox>(&d, "CbClearingType");
        QCOMPARE(clearing->itemText(1), QStringLiteral("支票"));
        QCOMPARE(clearing->currentText(), QStringLiteral("777")); // gone: its key stands in
        QCOMPARE(child<QComboBox>(&d, "CbProject")->currentText(), QStringLiteral("O'Neil 工程"));
        QVERIFY(child<QComboBox>(&d, "CbOwner")->findText(QStringLiteral("王五")) >= 0);
        // Tab goes on row by row: from 经办人员 to 所属项目.
        const auto nextByTab = [](QWidget *from) {
            QWidget *w = from;
            do
                w = w->nextInFocusChain();
            while (w != from && (from->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled()));
            return w;
        };
        auto *projectBox = child<QComboBox>(&d, "CbProject");
        QWidget *afterOwner = nextByTab(child<QComboBox>(&d, "CbOwner"));
        // The project box or a widget inside it, such as an editable combo's line edit.
        QVERIFY2(afterOwner == projectBox || projectBox->isAncestorOf(afterOwner), qPrintable(afterOwner->objectName()));
        auto *category = child<CategoryTreeCombo>(&d, "CbBalanceType");
        QCOMPARE(category->currentName(), QStringLiteral("销售回款"));
        QCOMPARE(category->currentId(), income);
        // an expense picker: the income category is there once, as the entry's own extra item
        const auto items = [&](const char *name) {
            return category->treeModel()->findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive).size();
        };
        QCOMPARE(items("销售回款"), 1);
        QCOMPARE(items("采购付款"), 1);
        // This name appears nowhere in the expense picker.
        QCOMPARE(items("资金转入"), 0);

        // Saving must keep the closed account, the other-type category and the settlement key 777
        // that is gone.
        child<QPushButton>(&d, "BtnOk")->click();
        QCOMPARE(MsgBox::shown(), QStringList());
        const BalanceEntry e = *JournalStore::load(s.db(), id);
        QCOMPARE(e.AccountID, closed);
        QCOMPARE(e.BalanceTypeID, income);
        QCOMPARE(e.ClearingTypeID, 777);
        QCOMPARE(e.ProjectID, project);
    }

    // With a visible custom field the editor opens with the panel expanded; the button toggles it.
    // Without any, no button.
    void customPanel_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::newRow("one visible") << true;
        QTest::newRow("none visible") << false;
    }
    void customPanel()
    {
        QFETCH(bool, visible);
        EditSet s(QStringLiteral("sqlite"));
        BalanceCustomFieldDef def = JournalStore::loadCustomFields(s.db());
        // Index 3 of the zero-based arrays is the field shown as EdCustomField4.
        def.FieldName[3] = QStringLiteral("发票号");
        def.Visible[3] = visible;
        JournalStore::storeCustomFields(s.db(), def);
        const TCurrentLogin login = editor();
        TFm_BalanceEdit d(login);
        d.OpenExisting(s.moved);
        d.show();
        auto *button = child<QPushButton>(&d, "BtnCustomField");
        QCOMPARE(button->isVisible(), visible);
        QCOMPARE(d.customPanelShown(), visible);
        if (!visible)
            return;
        QCOMPARE(button->text(), QStringLiteral("自定义字段↑"));
        // While the panel is open the normal title field is hidden. EdTitle2 takes its place, and
        // only the visible field's edit is shown.
        QVERIFY(!child<QLineEdit>(&d, "EdTitle")->isVisible());
        QVERIFY(child<QLineEdit>(&d, "EdCustomField4")->isVisible());
        QVERIFY(!child<QLineEdit>(&d, "EdCustomField1")->isVisible());
        child<QLineEdit>(&d, "EdCustomField4")->setText(QStringLiteral("NO.'1'"));
        // The typed x is appended to the stored title d. After collapsing, EdTitle shows dx, so
        // both title fields share one text.
        QTest::keyClicks(child<QLineEdit>(&d, "EdTitle2"), QStringLiteral("x"));
        // A screenshot is saved only when this variable names a directory.
        const QString shots = qEnvironmentVariable("RADODA_SHOTS");
        if (!shots.isEmpty())
            d.grab().save(shots + QStringLiteral("/Fm_BalanceEdit.png"));
        button->click();
        QCOMPARE(button->text(), QStringLiteral("自定义字段↓"));
        QVERIFY(!d.customPanelShown());
        // EdTitle is visible again after collapsing and holds the text typed in EdTitle2.
        QCOMPARE(child<QLineEdit>(&d, "EdTitle")->text(), QStringLiteral("dx"));
        child<QPushButton>(&d, "BtnOk")->click();
        const BalanceEntry e = *JournalStore::load(s.db(), s.moved);
        QCOMPARE(e.CustomField[3], QStringLiteral("NO.'1'"));
        QCOMPARE(e.Title, QStringLiteral("dx"));
    }

    // A store the database refuses is reported; the dialog stays open with the input.
    void failedStoreReported()
    {
        EditSet s(QStringLiteral("sqlite"));
        // Aborts only inserts whose title is refuse, so new entries with other titles still pass.
        s.db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Balance WHEN NEW.Title = 'refuse' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const TCurrentLogin login = editor();
        TFm_BalanceEdit d(login);
        // Type 2, a new expense.
        d.OpenNew(2);
        d.show();
        fill(&d, QStringLiteral("2024-03-02"), QStringLiteral("7"), s.cash, QStringLiteral("refuse"));
        child<QPushButton>(&d, "BtnOk")->click();
        QCOMPARE(MsgBox::shown().size(), 1);
        QVERIFY(MsgBox::lastShown().startsWith(QStringLiteral("保存失败！")));
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // The dialog keeps the amount typed.
        QCOMPARE(child<AmountEdit>(&d, "EdMoney")->value(), Money::fromUnits(7));
        QCOMPARE(s.count(), 5);
        // The entry count stays at 5 and the balances still agree, so nothing was written.
        QCOMPARE(s.balanceErrors(), QString());
        child<QLineEdit>(&d, "EdTitle")->setText(QStringLiteral("fine"));
        // The same dialog, with only the title changed, now saves and closes as accepted.
        child<QPushButton>(&d, "BtnOk")->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(s.count(), 6);
    }
};

QTEST_MAIN(TstBalanceEdit)
#include "tst_balanceedit.moc"
