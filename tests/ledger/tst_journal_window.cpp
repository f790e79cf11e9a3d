// The journal window offscreen: opening period, period commands with a fixed today, category
// selector, transfer hiding through the settings dialog, deletion with recomputation, search
// dialog, custom columns, rights.
#include "CategoryTreeCombo.h"
#include "IniStore.h"
#include "DataGrid.h"
#include "DateEdit.h"
#include "EntryImport.h"
#include "JournalModel.h"
#include "MsgBox.h"
#include "Receipt.h"
#include "ReceiptPreview.h"
#include "TFm_Balance.h"
#include "TFm_BalanceSet.h"
#include "SpreadsheetReader.h"
#include "TrbPrintPreview.h"
#include "tst_journal_fixture.h"
#include "TestWidgets.h"
#include "WindowTest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QStandardItemModel>
#include <QtTest>

namespace {

struct WindowSet : JournalSet {
    int cash = 0, bank = 0;
    explicit WindowSet(const QString &engine)
        : JournalSet(engine)
    {
        TDM_Main::setInstance(&dm);
        cash = account(QStringLiteral("现金"));
        bank = account(QStringLiteral("银行"));
        const int service = category(QStringLiteral("服务收入"), 1);
        category(QStringLiteral("咨询"), 1, service);
        entry(QDate(2024, 3, 1), 1, 100, cash, categoryId(QStringLiteral("销售回款")), QStringLiteral("sale"));
        entry(QDate(2024, 3, 8), 2, 30, cash, categoryId(QStringLiteral("采购付款")), QStringLiteral("buy"), QStringLiteral("O'Brien"));
        entry(QDate(2024, 3, 10), 1, 20, bank, categoryId(QStringLiteral("咨询")), QStringLiteral("consult"));
        entry(QDate(2024, 3, 12), 2, 40, cash, categoryId(QStringLiteral("资金转出")), QStringLiteral("out"));
        entry(QDate(2024, 3, 12), 1, 40, bank, categoryId(QStringLiteral("资金转入")), QStringLiteral("in"));
        entry(QDate(2024, 3, 18), 2, 5, bank, 0, QStringLiteral("50% off"));
        recalcAll();
    }
    ~WindowSet() { TDM_Main::setInstance(nullptr); }
};

TCurrentLogin editor()
{
    TCurrentLogin l;
    l.LoginOk = true;
    l.UserName = QStringLiteral("李四");
    l.BalanceViewRight = 1;
    l.BalanceEditRight = 1;
    return l;
}

// A new list is counted off the GUI thread: true once its first screen is in.
bool listed(TFm_Balance &w)
{
    return QTest::qWaitFor([&w] { return !w.journalModel()->counting(); }, 5000);
}

QString titles(TFm_Balance &w)
{
    if (!listed(w))
        return QStringLiteral("(still counting)");
    QStringList out;
    for (int r = 0; r < w.journalModel()->rowCount(); ++r)
        out << w.journalModel()->rowAt(r)->Title;
    return out.join(QLatin1Char(','));
}

} // namespace

class TstJournalWindow : public QObject {
    Q_OBJECT
    testwin::Environment m_env;

private slots:
    void initTestCase()
    {
        JournalQuery::setTodayProvider([] { return QDate(2024, 3, 17); }); // a Sunday
    }
    void init()
    {
        testwin::Environment::reset();
        TFm_BalanceSet::setShowTransInfo(true);
    }

    // Opens on this month; the period commands set both fields and reload.
    void periodCommands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QString>("expected");
        QTest::newRow("this week on a Sunday") << "N_ThisWeek" << QDate(2024, 3, 18) << "50% off";
        QTest::newRow("last week") << "N_LastWeek" << QDate(2024, 3, 11) << "out,in,50% off";
        QTest::newRow("this month") << "N_ThisMonth" << QDate(2024, 3, 1) << "sale,buy,consult,out,in,50% off";
        QTest::newRow("all records") << "N_ShowAll" << QDate() << "sale,buy,consult,out,in,50% off";
    }
    void periodCommands()
    {
        QFETCH(QString, action);
        QFETCH(QDate, from);
        QFETCH(QString, expected);
        WindowSet s(QStringLiteral("sqlite"));
        s.entry(QDate(2023, 12, 31), 1, 1, s.cash, 0, QStringLiteral("old"));
        TFm_Balance w(editor());
        QVERIFY(listed(w));
        QCOMPARE(w.objectName(), QStringLiteral("Fm_Balance"));
        QCOMPARE(child<DateEdit>(&w, "EdDateFrom")->date(), QDate(2024, 3, 1));
        QCOMPARE(titles(w), QStringLiteral("sale,buy,consult,out,in,50% off"));
        child<QLineEdit>(&w, "EdTitle")->setText(QStringLiteral("x"));
        child<QAction>(&w, qPrintable(action))->trigger();
        QCOMPARE(child<DateEdit>(&w, "EdDateFrom")->date(), from);
        QCOMPARE(child<DateEdit>(&w, "EdDateTo")->date(), from.isValid() ? QDate(2024, 12, 31) : QDate());
        if (action == QLatin1String("N_ShowAll")) {
            QVERIFY(child<QLineEdit>(&w, "EdTitle")->text().isEmpty());
            expected.prepend(QStringLiteral("old,"));
        } else {
            child<QLineEdit>(&w, "EdTitle")->clear();
            w.ReloadJournal();
        }
        QCOMPARE(titles(w), expected);
    }

    // Sorting by an amount is the database's: the journal lists its keys in that order (no value
    // last when descending), a reload keeps it, 取消排序 gives the journal's own order back.
    void sortByAmount()
    {
        WindowSet s(QStringLiteral("sqlite"));
        TFm_Balance w(editor());
        QVERIFY(listed(w));
        QSignalSpy sorting(w.journalModel(), &JournalModel::sortingChanged);
        w.grid()->sortByColumn(JournalModel::ColPayout, Qt::DescendingOrder);
        QCOMPARE(w.journalModel()->sortColumn(), int(JournalModel::ColPayout));
        QVERIFY(!w.findChild<QLabel *>(QStringLiteral("LblBusy"))->isHidden()); // "正在排序…" meanwhile
        const QString byPayout = QStringLiteral("out,buy,50% off,in,consult,sale");
        QTRY_COMPARE(titles(w), byPayout); // the new order's first screen comes from the key reader
        QTRY_VERIFY(w.findChild<QLabel *>(QStringLiteral("LblBusy"))->isHidden());
        QCOMPARE(sorting.size(), 2);
        w.ReloadJournal();
        QCOMPARE(titles(w), byPayout);
        const QString out = qEnvironmentVariable("RADODA_SHOTS");
        if (!out.isEmpty()) {
            w.resize(1200, 400);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.grab().save(out + QStringLiteral("/Fm_Balance-sorted-by-payout.png"));
        }
        w.grid()->sortByColumn(-1, Qt::AscendingOrder);
        QTRY_COMPARE(titles(w), QStringLiteral("sale,buy,consult,out,in,50% off"));
    }

    // Category selector, operator text with a quote, footer sums and the balance column.
    void filtersInWindow_data() { testdb::addEngines(); }
    void filtersInWindow()
    {
        QFETCH(QString, engine);
        WindowSet s(engine);
        TFm_Balance w(editor());
        QVERIFY(listed(w));
        auto *cat = child<CategoryTreeCombo>(&w, "CbBalanceType");
        QVERIFY(cat->selectName(QStringLiteral("服务收入")));
        w.ReloadJournal();
        QCOMPARE(titles(w), QStringLiteral("consult"));
        QVERIFY(cat->selectName(QStringLiteral("支出")));
        w.ReloadJournal();
        QCOMPARE(titles(w), QStringLiteral("buy,out,50% off"));
        DataGrid *g = w.grid();
        // The sums are read off the GUI thread: "正在统计…" until they come.
        QTRY_COMPARE(g->footerText(JournalModel::ColPayout), QStringLiteral("75.00"));
        QCOMPARE(g->footerText(JournalModel::ColBalanceTypeName), QStringLiteral("合计："));
        cat->selectBlank();
        child<QComboBox>(&w, "CbOwner")->setCurrentText(QStringLiteral("o'b"));
        w.ReloadJournal();
        QCOMPARE(titles(w), QStringLiteral("buy"));
        child<QComboBox>(&w, "CbOwner")->setCurrentText(QString());
        // One account: its own running balance in "余额".
        w.SelectAccount(s.bank);
        QCOMPARE(child<QToolButton>(&w, "BtnAccount")->text(), QStringLiteral("银行"));
        QCOMPARE(titles(w), QStringLiteral("consult,in,50% off"));
        QCOMPARE(g->cellText(2, JournalModel::ColBalance), QStringLiteral("55.00"));
        w.SelectAccount(0);
        QVERIFY(listed(w));
        QCOMPARE(g->cellText(5, JournalModel::ColBalance), QStringLiteral("85.00"));
        // Grouped by account: count and the income and expense sums of each group.
        g->setGroupColumn(JournalModel::ColAccountName);
        QCOMPARE(g->groupCount(), 2);
        const int bankGroup = g->groupValueText(0) == QStringLiteral("银行") ? 0 : 1;
        QCOMPARE(g->groupRecordCount(bankGroup), 3);
        QVERIFY(g->groupText(bankGroup).contains(QStringLiteral("   收入合计：60.00")));
        QVERIFY(g->groupText(bankGroup).contains(QStringLiteral("   支出合计：5.00")));
        g->setGroupColumn(-1);
    }

    // A new filter is counted off the GUI thread: the list is empty and "正在统计…" shows meanwhile;
    // a second filter before the first one's answer wins, the entry current before stays current and
    // the footer sums are the later filter's.
    void filterInBackground_data() { testdb::addEngines(); }
    void filterInBackground()
    {
        QFETCH(QString, engine);
        WindowSet s(engine);
        TFm_Balance w(editor());
        QVERIFY(listed(w));
        w.grid()->setCurrentRow(4);
        const qint64 in = w.currentBalanceId();
        QCOMPARE(w.journalModel()->rowAt(4)->Title, QStringLiteral("in"));
        QSignalSpy counting(w.journalModel(), &JournalModel::countingChanged);
        auto *busy = child<QLabel>(&w, "LblBusy");
        QVERIFY(child<CategoryTreeCombo>(&w, "CbBalanceType")->selectName(QStringLiteral("支出")));
        w.ReloadJournal();
        QCOMPARE(w.journalModel()->rowCount(), 0);
        QVERIFY(!busy->isHidden());
        QCOMPARE(busy->text(), QStringLiteral("正在统计…"));
        child<QToolButton>(&w, "BtnExport")->click(); // no empty file while the list is counted
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("正在统计记录，请稍后再导出。"));
        QCOMPARE(ModalScript::opened(), QStringList());
        child<CategoryTreeCombo>(&w, "CbBalanceType")->selectBlank();
        w.SelectAccount(s.bank); // asked before the first filter's answer
        QCOMPARE(titles(w), QStringLiteral("consult,in,50% off"));
        QTest::qWait(50); // a late answer to the first filter changes nothing
        QCOMPARE(titles(w), QStringLiteral("consult,in,50% off"));
        QVERIFY(busy->isHidden());
        QCOMPARE(counting.size(), 2); // one busy time for both
        QCOMPARE(w.currentBalanceId(), in);
        QTRY_COMPARE(w.grid()->footerText(JournalModel::ColIncome), QStringLiteral("60.00"));
        QCOMPARE(w.grid()->footerText(JournalModel::ColPayout), QStringLiteral("5.00"));
        // The amount columns widen to the rows of a list that came from the reader.
        s.entry(QDate(2024, 3, 19), 1, 98765432109876LL, s.bank, 0, QStringLiteral("big"));
        s.recalcAll();
        w.ReloadJournal();
        QCOMPARE(titles(w), QStringLiteral("consult,in,50% off,big"));
        const QFontMetrics fm(w.grid()->font());
        for (int c : {int(JournalModel::ColIncome), int(JournalModel::ColBalance)}) {
            QVERIFY2(w.grid()->columnWidth(c) >= fm.horizontalAdvance(w.grid()->cellText(3, c)) + 12, qPrintable(w.grid()->cellText(3, c)));
        }
        // The busy state of a new filter, as a picture.
        const QString out = qEnvironmentVariable("RADODA_SHOTS");
        if (!out.isEmpty()) {
            w.resize(1200, 400);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.ShowAllRecords();
            QCoreApplication::sendPostedEvents(w.grid(), QEvent::MetaCall); // the footer's own update, not the answer
            w.grab().save(out + QStringLiteral("/Fm_Balance-counting.png"));
            QVERIFY(listed(w));
        }
    }

    // The category drop-down is a tree: a node two levels down is chosen with the mouse.
    void categoryTreePopup()
    {
        WindowSet s(QStringLiteral("sqlite"));
        TFm_Balance w(editor());
        QVERIFY(listed(w));
        w.show();
        auto *cat = child<CategoryTreeCombo>(&w, "CbBalanceType");
        QCOMPARE(cat->currentText(), QStringLiteral("    "));
        cat->showPopup();
        auto *view = qobject_cast<QTreeView *>(cat->view());
        QVERIFY(view);
        const QModelIndexList hits = cat->treeModel()->match(cat->treeModel()->index(0, 0), Qt::DisplayRole,
                                                             QStringLiteral("咨询"), 1, Qt::MatchRecursive | Qt::MatchExactly);
        QCOMPARE(hits.size(), 1);
        QTRY_VERIFY(view->isVisible());
        const QRect r = view->visualRect(hits.first());
        QVERIFY(r.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        QTRY_COMPARE(cat->currentName(), QStringLiteral("咨询"));
        QCOMPARE(cat->currentKind(), CategoryTreeCombo::Node);
        w.ReloadJournal();
        QCOMPARE(titles(w), QStringLiteral("consult"));
    }

    // The settings dialog hides transfers in the all-accounts list, not in one account's.
    void transferHiding()
    {
        WindowSet s(QStringLiteral("sqlite"));
        TFm_Balance w(editor());
        QVERIFY(listed(w));
        QCOMPARE(titles(w), QStringLiteral("sale,buy,consult,out,in,50% off"));
        ModalScript::push([](QDialog *d) -> int {
            auto *box = child<QCheckBox>(d, "CB_HideTransInfo");
            if (box->isChecked())
                return int(QDialog::Rejected);
            box->setChecked(true);
            child<QPushButton>(d, "BtnOk")->click();
            return d->result();
        });
        child<QToolButton>(&w, "BtnSet")->click();
        QCOMPARE(ReadIni(QStringLiteral("System"), QStringLiteral("ShowTransInfo")), QStringLiteral("0"));
        QCOMPARE(titles(w), QStringLiteral("sale,buy,consult,50% off"));
        w.SelectAccount(s.cash);
        QCOMPARE(titles(w), QStringLiteral("sale,buy,out"));
    }

    // Three rows of two accounts deleted at once: every balance right afterwards; "No" keeps all.
    void deleteSelected_data() { testdb::addEngines(); }
    void deleteSelected()
    {
        QFETCH(QString, engine);
        WindowSet s(engine);
        TFm_Balance w(editor());
        QVERIFY(listed(w));
        w.grid()->selectRows({1, 2, 5});
        MsgBox::queueAnswer(false);
        child<QToolButton>(&w, "BtnDelete")->click();
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("您确认要删除所选收支记录吗?"));
        QCOMPARE(w.journalModel()->rowCount(), 6);
        w.grid()->selectRows({1, 2, 5});
        MsgBox::queueAnswer(true);
        child<QToolButton>(&w, "BtnDelete")->click();
        QCOMPARE(titles(w), QStringLiteral("sale,out,in"));
        QCOMPARE(s.balanceErrors(), QString());
        QCOMPARE(s.accountBalance(s.bank), Money::fromUnits(40));
    }

    // Search: quotes and percent signs in every text field are plain characters.
    void searchDialog_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("summary percent") << "EdTitle" << "50%" << "50% off";
        QTest::newRow("summary quote") << "EdTitle" << "'" << "";
        QTest::newRow("operator quote") << "CbOwner" << "O'" << "buy";
        QTest::newRow("operator percent") << "CbOwner" << "%" << "";
        QTest::newRow("custom quote") << "EdCustomField" << "a'b" << "consult";
        QTest::newRow("custom percent") << "EdCustomField" << "%" << "";
        QTest::newRow("account list") << "CbAccount" << "银行" << "consult,in,50% off";
        QTest::newRow("category list") << "CbBalanceType" << "咨询" << "consult";
    }
    void searchDialog()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        WindowSet s(QStringLiteral("sqlite"));
        s.db().exec(QStringLiteral("UPDATE Balance SET CustomField4 = ? WHERE Title = 'consult'"), {QStringLiteral("xa'by")});
        TFm_Balance w(editor());
        QVERIFY(listed(w));
        ModalScript::push([&](QDialog *d) -> int {
            if (auto *box = d->findChild<QComboBox *>(input))
                box->setCurrentText(text);
            else
                child<QLineEdit>(d, qPrintable(input))->setText(text);
            child<QPushButton>(d, "BtnOk")->click();
            return d->result();
        });
        child<QToolButton>(&w, "BtnSearch")->click();
        QCOMPARE(ModalScript::opened().last(), QStringLiteral("Fm_BalanceSearch"));
        QCOMPARE(titles(w), expected);
        // The filters keep their values; the next reload lists by them again.
        w.ReloadJournal();
        QVERIFY(listed(w));
        QCOMPARE(w.journalModel()->rowCount(), 6);
    }

    // The custom-field dialog switches a number column on (caption, footer sum) and off again; a
    // hidden custom column cannot be offered to the user.
    void customColumns()
    {
        WindowSet s(QStringLiteral("sqlite"));
        s.db().exec(QStringLiteral("UPDATE Balance SET CustomField2 = '2.5' WHERE Title IN ('sale', 'buy')"));
        TFm_Balance w(editor());
        QVERIFY(listed(w));
        DataGrid *g = w.grid();
        const int col = JournalModel::ColCustom2;
        QVERIFY(!g->isColumnVisible(col));
        QVERIFY(!g->columns().at(col).userCanShow);
        ModalScript::push([](QDialog *d) -> int {
            child<QLineEdit>(d, "EdFieldName2")->setText(QStringLiteral("件数"));
            child<QComboBox>(d, "CbType2")->setCurrentIndex(1);
            child<QCheckBox>(d, "CkVisible2")->setChecked(true);
            child<QPushButton>(d, "BtnOk")->click();
            return d->result();
        });
        child<QToolButton>(&w, "BtnCustomField")->click();
        QVERIFY(g->isColumnVisible(col));
        QCOMPARE(g->columns().at(col).caption, QStringLiteral("件数"));
        QTRY_COMPARE(g->footerText(col), QStringLiteral("5.00"));
        QCOMPARE(g->cellText(0, col), QStringLiteral("2.5"));
        ModalScript::push([](QDialog *d) -> int {
            child<QCheckBox>(d, "CkVisible2")->setChecked(false);
            child<QPushButton>(d, "BtnOk")->click();
            return d->result();
        });
        child<QToolButton>(&w, "BtnCustomField")->click();
        QVERIFY(!g->isColumnVisible(col));
    }

    // Without the edit right the changing commands are disabled and double-click does nothing.
    void rights_data()
    {
        QTest::addColumn<int>("editRight");
        QTest::newRow("view only") << 0;
        QTest::newRow("edit") << 1;
    }
    void rights()
    {
        QFETCH(int, editRight);
        WindowSet s(QStringLiteral("sqlite"));
        TCurrentLogin login = editor();
        login.BalanceEditRight = editRight;
        TFm_Balance w(login);
        QVERIFY(listed(w));
        for (const char *name : {"BtnAdd", "BtnDelete", "BtnEdit", "BtnBalanceType", "BtnCustomField", "BtnSet", "BtnImport"})
            QCOMPARE(child<QToolButton>(&w, name)->isEnabled(), bool(editRight));
        for (const char *name : {"N_PopAddIncome", "N_PopAddPayout", "N_PopDelete", "N_PopEdit"})
            QCOMPARE(child<QAction>(&w, name)->isEnabled(), bool(editRight));
        for (const char *name : {"BtnSearch", "BtnRetrieve", "BtnAccount", "BtnExit"})
            QVERIFY(child<QToolButton>(&w, name)->isEnabled());
        w.grid()->setCurrentRow(0);
        emit w.grid()->doubleClicked(0);
        QCOMPARE(ModalScript::opened(), editRight ? QStringList{QStringLiteral("Fm_BalanceEdit")} : QStringList());
    }

    // The tool bar holds print, the day book, the receipt and the import side by side; the import's
    // menu also undoes a recent import.
    void toolBar()
    {
        WindowSet s(QStringLiteral("sqlite"));
        TFm_Balance w(editor());
        QVERIFY(listed(w));
        auto *print = child<QToolButton>(&w, "BtnPrint");
        QLayout *bar = nullptr;
        for (QLayout *l : w.findChildren<QLayout *>())
            bar = l->indexOf(print) >= 0 ? l : bar;
        QVERIFY(bar);
        QCOMPARE(bar->indexOf(child<QToolButton>(&w, "BtnPrintDayBook")), bar->indexOf(print) + 1);
        QCOMPARE(bar->indexOf(child<QToolButton>(&w, "BtnPrintReceipt")), bar->indexOf(print) + 2);
        auto *import = child<QToolButton>(&w, "BtnImport");
        QCOMPARE(bar->indexOf(import), bar->indexOf(print) + 3);
        QCOMPARE(import->text(), QStringLiteral("导入(&I)"));
        QVERIFY(import->menu() && import->menu()->actions().contains(child<QAction>(&w, "ActUndoImport")));
    }

    // Another window's change of entries reaches the open journal.
    void refreshesOnSignal()
    {
        WindowSet s(QStringLiteral("sqlite"));
        TFm_Balance w(editor());
        QVERIFY(listed(w));
        w.grid()->setCurrentRow(3);
        const qint64 current = w.currentBalanceId();
        s.entry(QDate(2024, 3, 2), 1, 7, s.cash, 0, QStringLiteral("elsewhere"));
        s.dm.RecalcTotalBalance(QDate(2024, 3, 2));
        QTRY_COMPARE(w.journalModel()->rowCount(), 7);
        QTRY_COMPARE(w.currentBalanceId(), current);
        // The same list read again stays on show while it is counted; the entry current when the
        // new list comes stays current.
        w.ReloadJournal();
        QVERIFY(w.journalModel()->counting());
        QCOMPARE(w.journalModel()->rowCount(), 7);
        QVERIFY(!child<QLabel>(&w, "LblBusy")->isHidden());
        w.grid()->setCurrentRow(5);
        const qint64 moved = w.currentBalanceId();
        QVERIFY(listed(w));
        QCOMPARE(w.journalModel()->rowCount(), 7);
        QCOMPARE(w.currentBalanceId(), moved);
    }

    // "打印(&P)" previews "收支明细" of the listed rows; "导出(&O)" writes the journal's field list with
    // the visible rows, numbers as numbers and dates as dates.
    void printAndExport()
    {
        WindowSet s(QStringLiteral("sqlite"));
        TFm_Balance w(editor());
        QVERIFY(listed(w));
        QCOMPARE(w.journalModel()->rowCount(), 6);
        int pages = 0;
        ModalScript::push([&](QDialog *d) -> int {
            auto *p = qobject_cast<TrbPrintPreview *>(d);
            pages = p ? p->pageCount() : -1;
            return int(QDialog::Rejected);
        });
        child<QToolButton>(&w, "BtnPrint")->click();
        QTRY_COMPARE(pages, 1); // the rows are read off the GUI thread

        const QString file = m_env.filePath(QStringLiteral("journal.xlsx"));
        ModalScript::push([&](QDialog *d) -> int {
            child<QLineEdit>(d, "EdtFileName")->setText(file);
            child<QPushButton>(d, "BtnNext")->click();
            child<QPushButton>(d, "BtnSelectAll")->click();
            child<QPushButton>(d, "BtnNext")->click();
            return d->result();
        });
        child<QToolButton>(&w, "BtnExport")->click();
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("数据已导出到") + file);
        SpreadsheetReader r;
        QVERIFY(r.open(file));
        QCOMPARE(r.rowCount(), 7);
        const QStringList header{"序号", "发生日期", "凭证字", "凭证号", "结算方式", "结算号", "所属帐户",
                                 "收支分类", "收入", "支出", "余额", "收支人员", "说明", "项目名称"};
        QCOMPARE(r.columnCount(), header.size());
        for (int c = 0; c < header.size(); ++c)
            QCOMPARE(r.text(1, c + 1), header.at(c));
        // First row: 2024-03-01, income 100 on 现金, balance 100.
        QCOMPARE(r.value(2, 2).toDate(), QDate(2024, 3, 1));
        QCOMPARE(r.value(2, 9).toDouble(), 100.0);
        QCOMPARE(r.text(2, 7), QStringLiteral("现金"));
        QCOMPARE(r.text(2, 13), QStringLiteral("sale"));
        QCOMPARE(r.text(3, 12), QStringLiteral("O'Brien"));
        r.close();

        // The export re-imports without touching the mapping: every column but "序号" and "余额" finds
        // its field, and every row is recognised as the entry it came from.
        ImportTable table;
        QString why;
        QVERIFY2(importfile::read(file, table, &why), qPrintable(why));
        EntryImporter importer(s.db());
        const QVector<int> mapping = importer.proposeMapping(table.headings);
        for (int c = 0; c < header.size(); ++c) {
            const bool unmapped = header.at(c) == QStringLiteral("序号") || header.at(c) == QStringLiteral("余额");
            QVERIFY2((mapping.at(c) == 0) == unmapped, qPrintable(header.at(c)));
        }
        ImportOptions opt;
        opt.defaultAccountId = importer.accountId(QStringLiteral("现金"));
        const QVector<ImportRow> rows = importer.prepare(table, mapping, opt);
        QCOMPARE(rows.size(), 6);
        for (const ImportRow &row : rows)
            QVERIFY2(row.duplicate && row.refused.isEmpty() && row.note.isEmpty(), qPrintable(row.entry.Title + row.refused + row.note));
    }

    // "打印" reads the listed rows off the GUI thread ("正在统计…" and 取消 meanwhile) in the list's
    // order; a second 打印 before the first answer wins, 取消 drops the read and opens nothing.
    void printReadInBackground_data() { testdb::addEngines(); }
    void printReadInBackground()
    {
        QFETCH(QString, engine);
        WindowSet s(engine);
        TFm_Balance w(editor());
        QVERIFY(listed(w));
        QStringList printed; // 说明 of every line of every preview, and its subtitle
        auto expectPreview = [&] {
            ModalScript::push([&](QDialog *d) -> int {
                auto *p = qobject_cast<TrbPrintPreview *>(d);
                QStringList titles;
                for (const QVariantList &row : p->engine().data().rows)
                    titles << row.value(3).toString();
                printed << p->engine().data().subtitle + QLatin1Char('|') + titles.join(QLatin1Char(','));
                return int(QDialog::Rejected);
            });
        };
        auto *print = child<QToolButton>(&w, "BtnPrint");
        auto *busy = child<QLabel>(&w, "LblBusy");
        auto *cancel = child<QToolButton>(&w, "BtnCancelPrint");
        QVERIFY(cancel->isHidden());
        const QString out = qEnvironmentVariable("RADODA_SHOTS");
        if (!out.isEmpty()) {
            w.resize(1200, 400);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
        }

        print->click();
        QVERIFY(!busy->isHidden());
        QCOMPARE(busy->text(), QStringLiteral("正在统计…"));
        QVERIFY(!cancel->isHidden());
        if (!out.isEmpty())
            w.grab().save(out + QStringLiteral("/Fm_Balance-printing.png"));
        cancel->click();
        QVERIFY(busy->isHidden());
        QVERIFY(cancel->isHidden());
        QTest::qWait(50);
        QCOMPARE(ModalScript::opened(), QStringList());

        expectPreview();
        print->click();
        w.SelectAccount(s.bank); // the list changes before the first answer: only the later one opens
        w.grid()->sortByColumn(JournalModel::ColIncome, Qt::DescendingOrder);
        print->click();
        QTRY_COMPARE(printed.size(), 1);
        QTest::qWait(50);
        QCOMPARE(ModalScript::opened().size(), 1);
        QCOMPARE(printed.first(), QStringLiteral("期间：2024-03-01 至 2024-12-31    帐户：银行|in,consult,50% off"));
        QTRY_VERIFY(busy->isHidden());
        QVERIFY(cancel->isHidden());

        // A window closed while its rows are read opens nothing.
        {
            TFm_Balance other(editor());
            QVERIFY(listed(other));
            child<QToolButton>(&other, "BtnPrint")->click();
        }
        QTest::qWait(50);
        QCOMPARE(ModalScript::opened().size(), 1);
    }

    // "打印收据" follows the current entry: only an income entry has a receipt, previewed as such.
    void printReceipt()
    {
        WindowSet s(QStringLiteral("sqlite"));
        TCurrentLogin login = editor();
        login.BalanceEditRight = 0; // printing needs no edit right
        TFm_Balance w(login);
        QVERIFY(listed(w));
        auto *button = child<QToolButton>(&w, "BtnPrintReceipt");
        auto *pop = child<QAction>(&w, "N_PopPrintReceipt");
        w.grid()->setCurrentRow(1); // "buy", an expense
        QVERIFY(!button->isEnabled());
        QVERIFY(!pop->isEnabled());
        w.grid()->setCurrentRow(0); // "sale", 100 received on 现金
        QVERIFY(button->isEnabled());
        QVERIFY(pop->isEnabled());
        int pages = 0;
        QVector<Receipt> shown = receiptsPreviewedBy([&] { button->click(); }, &pages);
        QCOMPARE(pages, 1);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].summary, QStringLiteral("sale"));
        QCOMPARE(shown[0].amount, Money::fromUnits(100));
        QCOMPARE(shown[0].account, QStringLiteral("现金"));
        QCOMPARE(shown[0].date, QDate(2024, 3, 1));

        // Several rows selected: one preview of the income entries among them, in journal order.
        w.grid()->setCurrentRow(1);      // the current row is an expense
        w.grid()->selectRows({0, 1, 2}); // sale, buy, consult
        QVERIFY(button->isEnabled());
        shown = receiptsPreviewedBy([&] { button->click(); });
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].summary, QStringLiteral("sale"));
        QCOMPARE(shown[1].summary, QStringLiteral("consult"));
        // Only expenses selected: nothing to print, and the window says so.
        w.grid()->selectRows({1, 3}); // buy, out
        button->click();
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("所选记录中没有收入记录，没有可打印的收据。"));
    }

    void screenshot()
    {
        WindowSet s(QStringLiteral("sqlite"));
        TFm_Balance w(editor());
        QVERIFY(listed(w));
        w.resize(1200, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString out = qEnvironmentVariable("RADODA_SHOTS");
        if (!out.isEmpty())
            w.grab().save(out + QStringLiteral("/Fm_Balance.png"));
    }
};

QTEST_MAIN(TstJournalWindow)
#include "tst_journal_window.moc"
