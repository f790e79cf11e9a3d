// What a cashier meets when she enters debts and settles them, on both engines: the editors offer the
// categories of their book and the journal entries carry the one chosen, a debt just settled stays in
// the list whatever its date, and no 0.00 entry reaches the journal.
#include "CategoryTree.h"
#include "CategoryTreeCombo.h"
#include "DataGrid.h"
#include "DateEdit.h"
#include "AmountEdit.h"
#include "BusyMark.h"
#include "IniStore.h"
#include "MsgBox.h"
#include "TFm_AccountPayable.h"
#include "TFm_AccountReceivable.h"
#include "TFm_DebtList.h"
#include "TestWidgets.h"
#include "tst_debt_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QAbstractItemView>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

using namespace debttest;

namespace {

// A first-level category of the type that is not the first one offered (so choosing it is seen).
int laterCategory(const Database &db, EntryType type)
{
    CategoryTree tree(db);
    tree.reload();
    const auto first = tree.children(toInt(type), 0);
    return first.size() > 1 ? first.last().BalanceTypeID : 0;
}

// The list window with its first rows in (they are read off the GUI thread).
std::unique_ptr<TFm_DebtList> openList(DebtKind kind, const TCurrentLogin &login)
{
    std::unique_ptr<TFm_DebtList> w;
    if (kind == DebtKind::Receivable)
        w = std::make_unique<TFm_AccountReceivable>(login);
    else
        w = std::make_unique<TFm_AccountPayable>(login);
    waitUntilLoaded(w.get());
    return w;
}

// With RADODA_SHOTS naming a folder: the editor with its category list open, as one picture.
void saveCategoryPicture(QDialog *d, CategoryTreeCombo *category, const QString &name)
{
    const QString dir = qEnvironmentVariable("RADODA_SHOTS");
    if (dir.isEmpty())
        return;
    d->show();
    category->showPopup();
    QCoreApplication::processEvents();
    QWidget *popup = category->view()->window();
    const QRect dialogRect(d->mapToGlobal(QPoint(0, 0)), d->size());
    const QRect popupRect(popup->mapToGlobal(QPoint(0, 0)), popup->size());
    const QRect all = dialogRect.united(popupRect);
    QPixmap picture(all.size());
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(dialogRect.topLeft() - all.topLeft(), d->grab());
    painter.drawPixmap(popupRect.topLeft() - all.topLeft(), popup->grab());
    painter.end();
    picture.save(dir + QStringLiteral("/debt-editor-categories-") + name + QStringLiteral(".png"));
    category->hidePopup();
}

} // namespace

class TestDebtEditing : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        MsgBox::setScriptMode(true);
        MsgBox::clearShown();
        MsgBox::clearAnswers();
        ModalScript::clear();
    }

    void categoriesInEditors_data() { addBookRows(); }
    // The debt editor and the settlement dialog list the categories of their book (income for
    // receivables, expense for payables); the one chosen reaches the debt, the settlement and both
    // journal entries, so the money counts in the statistics.
    void categoriesInEditors()
    {
        QFETCH(QString, engine);
        QFETCH(DebtKind, kind);
        WindowBook b(engine);
        b.settings(true, true);
        const DebtBook &book = DebtBook::of(kind);
        const int chosen = laterCategory(b.db(), book.entryType);
        QVERIFY(chosen > 0);
        WriteIni(QStringLiteral("System"), book.listIndexKey, QStringLiteral("1"));
        const auto w = openList(kind, b.login);
        int offered = 0;
        ModalScript::push([&](QDialog *d) -> int {
            auto *category = child<CategoryTreeCombo>(d, QStringLiteral("CbxBalanceType"));
            offered = category->count();
            saveCategoryPicture(d, category, QStringLiteral("%1-%2").arg(engine, book.listIndexKey));
            if (!category->selectId(chosen))
                return QDialog::Rejected;
            child<DateEdit>(d, QStringLiteral("DateHappen"))->setDate(QDate::currentDate());
            child<DateEdit>(d, QStringLiteral("DateSettle"))->setDate(QDate::currentDate());
            child<QComboBox>(d, QStringLiteral("CbxCustomerName"))->setCurrentText(QStringLiteral("华东公司"));
            child<AmountEdit>(d, QStringLiteral("EdtShould"))->setText(QStringLiteral("300"));
            child<AmountEdit>(d, QStringLiteral("EdtReal"))->setText(QStringLiteral("100"));
            auto *account = child<QComboBox>(d, QStringLiteral("CbxAccount"));
            account->setCurrentIndex(account->findData(b.cash));
            child<QPushButton>(d, QStringLiteral("BtnOk"))->click();
            return d->result();
        });
        child<QAction>(w.get(), QStringLiteral("ActAdd"))->trigger();
        waitUntilLoaded(w.get());
        QVERIFY2(offered > 1, "the debt editor offers no category"); // the blank line and the categories
        QVERIFY2(MsgBox::shown().isEmpty(), qPrintable(MsgBox::shown().join(QLatin1Char('\n'))));
        const int debtId = w->currentDebtId();
        QVERIFY(debtId > 0);
        QCOMPARE(w->store().load(debtId)->BalanceTypeID, chosen);
        const auto entry = b.entries(book.operTypeEntry, debtId);
        QCOMPARE(entry.size(), 1);
        QCOMPARE(entry[0].BalanceTypeID, chosen);

        offered = 0;
        ModalScript::push([&](QDialog *d) -> int {
            auto *category = child<CategoryTreeCombo>(d, QStringLiteral("CbxBalanceType"));
            offered = category->count();
            if (!category->selectId(chosen))
                return QDialog::Rejected;
            child<AmountEdit>(d, QStringLiteral("EdtMoney"))->setText(QStringLiteral("50"));
            child<QPushButton>(d, QStringLiteral("BtnOk"))->click();
            return d->result();
        });
        child<QAction>(w.get(), QStringLiteral("ActRegNew"))->trigger();
        QVERIFY2(offered > 1, "the settlement dialog offers no category");
        const auto regs = w->store().settlements(debtId);
        QCOMPARE(regs.size(), 1);
        QCOMPARE(regs[0].BalanceTypeID, chosen);
        const auto regEntry = b.entries(book.operTypeReg, regs[0].RegID);
        QCOMPARE(regEntry.size(), 1);
        QCOMPARE(regEntry[0].BalanceTypeID, chosen);
    }

    void settledDebtStaysInView_data() { addBookRows(); }
    // A debt of an earlier month, reached through 检索 over a longer period, stays in the list (and
    // current) after a settlement although the list's preset shows this month; 检索 again applies the
    // period as it is.
    void settledDebtStaysInView()
    {
        QFETCH(QString, engine);
        QFETCH(DebtKind, kind);
        WindowBook b(engine);
        b.settings(true, true);
        const DebtBook &book = DebtBook::of(kind);
        DebtStore s(b.dm, book);
        const QDate earlier = QDate::currentDate().addMonths(-2);
        DebtRecord old = debt(b.cash, earlier, yuan(80), yuan(0));
        s.save(old, b.login);
        WriteIni(QStringLiteral("System"), book.listIndexKey, QStringLiteral("6")); // this month
        const auto w = openList(kind, b.login);
        auto *grid = child<DataGrid>(w.get(), QStringLiteral("GridDebt"));
        QCOMPARE(grid->rowCount(), 0);
        child<DateEdit>(w.get(), QStringLiteral("DateBegin"))->setDate(earlier.addDays(-1));
        w->SearchClick();
        waitUntilLoaded(w.get());
        QCOMPARE(grid->rowCount(), 1);
        // Back to this month's dates in the inputs; the list stays as searched until 检索.
        child<DateEdit>(w.get(), QStringLiteral("DateBegin"))->setDate(QDate::currentDate());
        SettlementRecord reg = settlement(old.id, b.cash, QDate::currentDate(), yuan(80));
        s.saveSettlement(reg, b.login); // settled in full elsewhere: the list reloads
        w->ReloadList();
        waitUntilLoaded(w.get());
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(w->currentDebtId(), old.id);
        QCOMPARE(grid->cellText(0, grid->columnIndex(QStringLiteral("余额"))), QStringLiteral("0.00"));
        QCOMPARE(child<DataGrid>(w.get(), QStringLiteral("GridReg"))->rowCount(), 1);

        w->ApplyPreset(6);
        waitUntilLoaded(w.get());
        QCOMPARE(grid->rowCount(), 0); // an explicit period shows what it holds

        DebtFilter f; // the core's rule: the kept debt is listed in spite of the filters, once
        f.begin = QDate::currentDate();
        f.keepId = old.id;
        QCOMPARE(s.list(f).size(), 1);
        QCOMPARE(s.totals(f).count, 1);
        f.keepId = 0;
        QCOMPARE(s.list(f).size(), 0);
    }

    void noZeroEntries_data() { addBookRows(); }
    // A settle date without money settled writes no 0.00 entry; money added later writes one, and
    // taking the money or the date away again removes it.
    void noZeroEntries()
    {
        QFETCH(QString, engine);
        QFETCH(DebtKind, kind);
        Book b(engine);
        b.settings(true, true);
        const DebtBook &book = DebtBook::of(kind);
        DebtStore s(b.dm, book);
        DebtRecord r = debt(b.cash, QDate(2024, 4, 1), yuan(1000), yuan(0), QDate(2024, 4, 2));
        s.save(r, b.login);
        QCOMPARE(b.count(QStringLiteral("Balance")), 0);
        r.Real = yuan(400);
        s.save(r, b.login);
        QCOMPARE(b.entries(book.operTypeEntry, r.id).size(), 1);
        QCOMPARE(b.accountBalance(b.cash), b.entrySum(b.cash));
        r.Real = yuan(0);
        s.save(r, b.login);
        QCOMPARE(b.count(QStringLiteral("Balance")), 0);
        QCOMPARE(b.accountBalance(b.cash), Money());
        r.Real = yuan(400);
        s.save(r, b.login);
        r.SettleDate = QDate();
        s.save(r, b.login);
        QCOMPARE(b.count(QStringLiteral("Balance")), 0);
        QCOMPARE(b.accountBalance(b.cash), Money());
    }
};

QTEST_MAIN(TestDebtEditing)
#include "tst_debt_editing.moc"
