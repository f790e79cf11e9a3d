// Counterparties: the group tree rules, moving rows onto groups, literal search, the editor's
// checks, kind captions, the register window's commands and the address export read back.
#include "AddressExport.h"
#include "BusyMark.h"
#include "CustomerGroupTree.h"
#include "CustomerKind.h"
#include "CustomerListModel.h"
#include "CustomerStore.h"
#include "DataGrid.h"
#include "ListWindowChecks.h"
#include "MsgBox.h"
#include "RefFixture.h"
#include "SpreadsheetReader.h"
#include "TFm_CustomerEdit.h"
#include "TFm_CustomerInfo.h"
#include "TFm_Customersearch.h"
#include "TFm_ExportAddress.h"
#include "WindowScript.h"
#include "WindowTest.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

// Registers CustomerSearch with the meta-type system so QTest::addColumn<CustomerSearch> and
// QFETCH can carry the struct through data rows as a QVariant.
Q_DECLARE_METATYPE(CustomerSearch)

namespace {

// Builds an unsaved record with only name, group and kind set; kind defaults to 2, the
// counterparty kind most tests here work with.
CustomerRecord customer(const QString &name, int group, int kind = 2)
{
    CustomerRecord r;
    r.CustomerName = name;
    r.GroupID = group;
    r.CustomerKind = kind;
    return r;
}

// Reads CustomerID from the record after save, so the result depends on save writing the new key
// back into the record it is given.
int addCustomer(CustomerStore &store, const QString &name, int group, int kind = 2)
{
    CustomerRecord r = customer(name, group, kind);
    store.save(r);
    return r.CustomerID;
}

// Keeps the rows' order, so comparisons against a QStringList check order as well as content.
QStringList namesOf(const QVector<CustomerRecord> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.CustomerName;
    return out;
}

// Fills the editor that opens next and presses OK.
void scriptEditor(const QString &name, const QString &remark = QString())
{
    // The lambda captures by value because it runs later, when the next modal dialog opens; it
    // returns d->result(), so an OK the dialog refuses reports 0.
    ModalScript::push([name, remark](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("EdtCustomerName"))->setText(name);
        // A null remark, the default, leaves the memo untouched; an explicitly empty string clears
        // it.
        if (!remark.isNull())
            d->findChild<QPlainTextEdit *>(QStringLiteral("MemRemark"))->setPlainText(remark);
        d->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
        return d->result();
    });
}

} // namespace

class TstCustomers : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before every test function and every data row, so each one starts from a
    // reset testwin::Environment.
    void init()
    {
        testwin::Environment::reset();
    }

    // One row per kind with the seven texts in the order of the column comment; kind 9 stands for
    // any kind outside 1 to 3 and expects the default texts.
    void kindCaptions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("texts"); // title, name label, editor caption, tab, editor label, search caption, search label
        QTest::newRow("1 suppliers") << 1 << QStringList{"供应商资料", "供应商名称", "供应商资料", "供应商资料", "供应商名称", "供应商查询", "供应商名称"};
        QTest::newRow("2 counterparties") << 2 << QStringList{"往来单位资料", "单位名称", "往来单位资料", "往来单位料", "单位名称", "客户查询", "客户名称"};
        QTest::newRow("3 information") << 3 << QStringList{"往来单位信息", "往来单位名称", "往来单位信息", "往来单位信息", "单位名称", "往来单位查询", "往来单位名称"};
        QTest::newRow("other") << 9 << QStringList{"客户信息", "客户名称", "客户信息", "客户信息", "客户名称", "查询", "客户名称"};
    }
    // Checks customerKindTexts directly, then that the register's title and second grid column,
    // the editor's title and first tab, and the search dialog's title carry the same texts.
    void kindCaptions()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, texts);
        const CustomerKindTexts t = customerKindTexts(kind);
        QCOMPARE((QStringList{t.windowTitle, t.nameLabel, t.editCaption, t.editTab, t.editNameLabel, t.searchCaption,
                              t.searchNameLabel}),
                 texts);
        // The windows show them.
        RefSet s(QStringLiteral("sqlite"));
        CustomerStore store(s.db());
        // Arguments are kind, parent (0 for the root), name and user number, as the count in
        // groupTreeRefusesCycles confirms.
        store.addGroup(kind, 0, QStringLiteral("G"), 1);
        TFm_CustomerInfo w(kind, TCurrentLogin{});
        QCOMPARE(w.windowTitle(), texts[0]);
        QCOMPARE(w.grid()->columns().at(1).caption, texts[1]);
        TFm_CustomerEdit edit(store, customer(QString(), 0, kind));
        QCOMPARE(edit.windowTitle(), texts[2]);
        QCOMPARE(edit.findChild<QTabWidget *>()->tabText(0), texts[3]);
        TFm_Customersearch search(kind);
        QCOMPARE(search.windowTitle(), texts[5]);
    }

    void groupTreeRefusesCycles_data() { testdb::addEngines(); }
    // Tree A > B > C plus a root D of the same kind and one kind-1 group; moves are checked before
    // and after B's subtree is carried under D.
    void groupTreeRefusesCycles()
    {
        QFETCH(QString, engine);
        RefSet s(engine);
        CustomerStore store(s.db());
        const int a = store.addGroup(2, 0, QStringLiteral("A"), 1);
        const int b = store.addGroup(2, a, QStringLiteral("B"), 1);
        const int c = store.addGroup(2, b, QStringLiteral("C"), 1);
        const int d = store.addGroup(2, 0, QStringLiteral("D"), 1);
        const int other = store.addGroup(1, 0, QStringLiteral("supplier group"), 1);
        using R = CustomerStore::MoveGroupResult;
        QCOMPARE(store.moveGroup(a, a), R::OntoItselfOrDescendant);
        QCOMPARE(store.moveGroup(a, c), R::OntoItselfOrDescendant); // its grandchild
        QCOMPARE(store.moveGroup(a, b), R::OntoItselfOrDescendant);
        QCOMPARE(store.moveGroup(a, other), R::NotFound);           // a tree of another kind
        // The refused moves left A where it was.
        QCOMPARE(store.group(a)->ParentGroupID, 0);
        QCOMPARE(store.moveGroup(b, d), R::Moved);                   // B (with C) under D
        QCOMPARE(store.group(b)->ParentGroupID, d);
        // C keeps B as parent, so moving a group carries its whole subtree with it.
        QCOMPARE(store.group(c)->ParentGroupID, b);
        // C's ancestors are now B, D and the root; A is not among them, so A can go under C.
        QCOMPARE(store.moveGroup(a, c), R::Moved);                   // now allowed: C left A's subtree
        QCOMPARE(store.group(a)->ParentGroupID, c);
        store.moveGroupToRoot(a);
        QCOMPARE(store.group(a)->ParentGroupID, 0);
        // Renaming, and an empty name is accepted; an overlong one is refused and changes nothing.
        store.renameGroup(d, QString());
        QCOMPARE(store.group(d)->GroupName, QString());
        // A 121-character name throws DbError, and the check on the next line shows the earlier
        // empty name was kept.
        QVERIFY_THROWS_EXCEPTION(DbError, store.renameGroup(d, QString(121, QLatin1Char('x'))));
        QCOMPARE(store.group(d)->GroupName, QString());
        const int empty = store.addGroup(2, 0, QString(), 7);
        // The count also proves addGroup stores GroupType 1 with the given kind and user number,
        // and that an empty name is stored as '' rather than NULL, since GroupName='' would not
        // match a NULL.
        QCOMPARE(s.count(QStringLiteral("CustomerGroup"), QStringLiteral("GroupID=? AND GroupName='' AND UserNum=7 AND GroupType=1 "
                                                                          "AND CustomerKind=2"), {empty}),
                 1);
    }

    void groupDeletionOrder_data() { testdb::addEngines(); }
    // removeGroup tests held customers before children, refuses until both are gone, and reports
    // NotFound for a group already removed; the table ends empty.
    void groupDeletionOrder()
    {
        QFETCH(QString, engine);
        RefSet s(engine);
        CustomerStore store(s.db());
        const int parent = store.addGroup(2, 0, QStringLiteral("P"), 1);
        const int child = store.addGroup(2, parent, QStringLiteral("C"), 1);
        const int held = addCustomer(store, QStringLiteral("X"), parent);
        using R = CustomerStore::RemoveGroupResult;
        QCOMPARE(store.removeGroup(parent), R::HasCustomers); // data first, though it also has a child
        store.remove({held});
        QCOMPARE(store.removeGroup(parent), R::HasChildren);
        QCOMPARE(store.removeGroup(child), R::Removed);
        QCOMPARE(store.removeGroup(parent), R::Removed);
        QCOMPARE(store.removeGroup(parent), R::NotFound);
        QCOMPARE(s.count(QStringLiteral("CustomerGroup")), 0);

        // The window: confirmation, then the refusal in the documented words.
        const int g = store.addGroup(2, 0, QStringLiteral("G"), 1);
        addCustomer(store, QStringLiteral("Y"), g);
        TFm_CustomerInfo w(2, TCurrentLogin{});
        waitUntilLoaded(&w);
        w.selectGroup(g);
        // Answers yes to the confirmation; the group still stays because it holds customer Y, and
        // both messages appear in that order.
        MsgBox::queueAnswer(true);
        w.DeleteGroupClick();
        QCOMPARE(MsgBox::shown(), (QStringList{CustomerStore::ConfirmDeleteGroup, CustomerStore::GroupHasCustomers}));
        QCOMPARE(s.count(QStringLiteral("CustomerGroup")), 1);
    }

    void dropRowsOntoGroup_data() { testdb::addEngines(); }
    // Moves 1201 rows in one call, checks kind adoption on a drop, a drop onto a removed group,
    // then the same through the window's drop handlers and its tree.
    void dropRowsOntoGroup()
    {
        QFETCH(QString, engine);
        RefSet s(engine);
        CustomerStore store(s.db());
        const int from = store.addGroup(2, 0, QStringLiteral("from"), 1);
        const int to = store.addGroup(2, 0, QStringLiteral("to"), 1);
        const int supplierGroup = store.addGroup(1, 0, QStringLiteral("suppliers"), 1);
        // More rows than one statement carries keys.
        {
            // The 1201 inserts run inside one transaction, committed once at the end.
            Database::Transaction tx(s.db());
            for (int i = 0; i < 1201; ++i)
                addCustomer(store, QStringLiteral("c%1").arg(i), from);
            tx.commit();
        }
        const int stays = addCustomer(store, QStringLiteral("stays"), from);
        QList<int> ids;
        for (const auto &r : store.list(CustomerListQuery::group(from)))
            if (r.CustomerID != stays)
                ids << r.CustomerID;
        // The return value is the number of rows moved: all 1201, with "stays" left out of the id
        // list.
        QCOMPARE(store.moveToGroup(ids, to), 1201);
        QCOMPARE(s.count(QStringLiteral("CustomerInfo"), QStringLiteral("GroupID=?"), {to}), 1201);
        // Only "stays" remains in the source group.
        QCOMPARE(store.list(CustomerListQuery::group(from)).size(), 1);

        // A row found by a search (another kind) takes the kind of the group it is dropped on.
        const int supplier = addCustomer(store, QStringLiteral("supplier"), supplierGroup, 1);
        store.moveToGroup({supplier}, to);
        // The supplier row, kind 1, now has kind 2 from its new group.
        QCOMPARE(store.load(supplier)->CustomerKind, 2);

        // A group deleted meanwhile: refused, nothing moves.
        store.removeGroup(supplierGroup);
        // Throws DbError and nothing is moved.
        QVERIFY_THROWS_EXCEPTION(DbError, store.moveToGroup({stays}, supplierGroup));
        QCOMPARE(store.load(stays)->GroupID, from);

        // The window: the drop files the rows and shows the target group.
        TFm_CustomerInfo w(2, TCurrentLogin{});
        waitUntilLoaded(&w);
        w.selectGroup(from);
        waitUntilLoaded(&w);
        QCOMPARE(w.listModel()->rowCount(), 1);
        w.dropCustomersOnGroup({stays}, to);
        waitUntilLoaded(&w);
        QCOMPARE(w.currentGroupId(), to);
        // 1203 rows: the 1201 moved at first, the supplier and "stays".
        QCOMPARE(w.listModel()->rowCount(), 1203);
        QCOMPARE(store.load(stays)->GroupID, to);
        // A group dropped onto its own child is refused with a message; the tree stays.
        const int child = store.addGroup(2, to, QStringLiteral("child"), 1);
        // Dropping "to" onto its own child is refused with the store's message and "to" stays at
        // the root.
        w.dropGroupOnGroup(to, child);
        QCOMPARE(MsgBox::lastShown(), CustomerStore::GroupOntoItself);
        QCOMPARE(store.group(to)->ParentGroupID, 0);
        w.dropGroupOnGroup(child, from);
        QCOMPARE(store.group(child)->ParentGroupID, from);
        // The tree widget reparents the child's item under "from" as well as the stored row.
        QCOMPARE(w.groupTree()->itemOfGroup(child)->parent(), w.groupTree()->itemOfGroup(from));
    }

    // sqlite always runs; pg rows are added only when RADODA_TEST_PG is set. The first search
    // field is the name text; "inputs combine" adds a fifth field that narrows the result.
    void searchIsLiteral_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<CustomerSearch>("search");
        QTest::addColumn<QStringList>("found");
        const QStringList engines = qEnvironmentVariableIsEmpty("RADODA_TEST_PG") ? QStringList{"sqlite"} : QStringList{"sqlite", "pg"};
        for (const QString &e : engines) {
            auto row = [&](const char *name, CustomerSearch s, QStringList found) {
                // Each row name joins engine and case, so the names stay unique across engines.
                QTest::newRow(qPrintable(e + QLatin1Char(' ') + QLatin1String(name))) << e << s << found;
            };
            // "50%" finds "50% off" but not "500 off", so % is matched literally and not as a
            // wildcard.
            row("percent", {QStringLiteral("50%"), {}, {}, {}, {}}, {QStringLiteral("50% off")});
            // "a_b" does not find "axb", so the underscore is not a one-character wildcard either.
            row("underscore", {QStringLiteral("a_b"), {}, {}, {}, {}}, {QStringLiteral("a_b")});
            row("quote", {QStringLiteral("O'Brien"), {}, {}, {}, {}}, {QStringLiteral("O'Brien & Co")});
            row("sql fragment", {QStringLiteral("' OR 1=1 --"), {}, {}, {}, {}}, {});
            // Finds rows of kind 2 in g1 and kind 1 in g2, so the search spans kinds and groups.
            row("all kinds and groups", {QStringLiteral("公司"), {}, {}, {}, {}}, {QStringLiteral("甲公司"), QStringLiteral("乙公司")});
            // Only the second row's fax holds "88", so both inputs must match.
            row("inputs combine", {QStringLiteral("公司"), {}, {}, {}, QStringLiteral("88")}, {QStringLiteral("乙公司")});
            row("backslash", {QStringLiteral("\\"), {}, {}, {}, {}}, {QStringLiteral("back\\slash")});
        }
    }
    // Seeds eight kind-2 rows in g1 and one kind-1 row in g2, then compares the names the search
    // returns.
    void searchIsLiteral()
    {
        QFETCH(QString, engine);
        QFETCH(CustomerSearch, search);
        QFETCH(QStringList, found);
        RefSet s(engine);
        CustomerStore store(s.db());
        const int g1 = store.addGroup(2, 0, QStringLiteral("g1"), 1);
        const int g2 = store.addGroup(1, 0, QStringLiteral("g2"), 1);
        for (const char *n : {"50% off", "500 off", "a_b", "axb", "O'Brien & Co", "OBrien", "甲公司", "back\\slash"})
            addCustomer(store, QString::fromUtf8(n), g1);
        CustomerRecord other = customer(QStringLiteral("乙公司"), g2, 1);
        other.FaxNum = QString();
        store.save(other);
        // The fax is written by a direct UPDATE after the save, so the search reads a value the
        // store itself did not write.
        s.db().exec(QStringLiteral("UPDATE CustomerInfo SET FaxNum='0571-88' WHERE CustomerID=?"), {other.CustomerID});
        QCOMPARE(namesOf(store.list(CustomerListQuery::searchFor(search))), found);
        // Nine rows remain, so the SQL-fragment search changed nothing.
        QCOMPARE(s.count(QStringLiteral("CustomerInfo")), 9);
    }

    void editorChecksAndKeepsInput_data() { testdb::addEngines(); }
    // Covers adding without a group, the editor's refusals keeping what was typed, refusing to
    // edit several rows, editing one and deleting several.
    void editorChecksAndKeepsInput()
    {
        QFETCH(QString, engine);
        RefSet s(engine);
        CustomerStore store(s.db());
        TFm_CustomerInfo w(2, TCurrentLogin{});
        waitUntilLoaded(&w);
        // Without a group nothing can be added.
        w.AddClick();
        waitUntilLoaded(&w);
        QCOMPARE(MsgBox::lastShown(), CustomerStore::NoGroupYet);
        const int g = store.addGroup(2, 0, QStringLiteral("G"), 1);
        // A second window, built after the group exists, takes the remaining steps.
        TFm_CustomerInfo win(2, TCurrentLogin{});
        waitUntilLoaded(&win);
        win.selectGroup(g);

        // Empty name, then an overlong remark: refused in the window's words, dialog kept open.
        QString stillTyped;
        // One scripted session: OK with an empty name, then a 256-character remark, then an
        // accepted remark. stillTyped keeps the typed name only when both refusals left the result
        // at 0.
        ModalScript::push([&](QDialog *d) {
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("EdtCustomerName"));
            auto *ok = d->findChild<QPushButton *>(QStringLiteral("BtnOk"));
            ok->click();
            const bool emptyRefused = MsgBox::lastShown() == CustomerStore::NameRequired && d->result() == 0;
            name->setText(QStringLiteral("新单位 'x'; DROP TABLE CustomerInfo"));
            d->findChild<QPlainTextEdit *>(QStringLiteral("MemRemark"))->setPlainText(QString(256, QLatin1Char('r')));
            ok->click();
            stillTyped = emptyRefused && d->result() == 0 ? name->text() : QString();
            d->findChild<QPlainTextEdit *>(QStringLiteral("MemRemark"))->setPlainText(QStringLiteral("ok"));
            ok->click();
            return d->result();
        });
        win.AddClick();
        waitUntilLoaded(&win);
        // The quotes and semicolon are stored exactly as typed.
        QCOMPARE(stillTyped, QStringLiteral("新单位 'x'; DROP TABLE CustomerInfo"));
        QVERIFY(MsgBox::shown().contains(QStringLiteral("备注不能超过255个字符，请修改！")));
        const auto rows = store.list(CustomerListQuery::group(g));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].CustomerName, stillTyped);
        QCOMPARE(rows[0].CustomerKind, 2);
        // After the add, the window's current customer is the new row.
        QCOMPARE(win.currentCustomerId(), rows[0].CustomerID);

        // Edit: several selected rows are refused; one row is edited in place.
        addCustomer(store, QStringLiteral("second"), g);
        win.selectGroup(g);
        // ShowAllClick switches the list to every row of the kind, the mode the assertion after
        // the edit expects to survive the reload.
        win.ShowAllClick();
        waitUntilLoaded(&win);
        win.grid()->selectRows({0, 1});
        win.EditClick();
        waitUntilLoaded(&win);
        QCOMPARE(MsgBox::lastShown(), CustomerStore::SelectOneToEdit);
        // The refusal is shown as a warning.
        QCOMPARE(MsgBox::shownKinds().last(), MsgBox::Kind::Warning);
        win.grid()->setCurrentRow(1);
        win.grid()->selectRows({1});
        scriptEditor(QStringLiteral("second, renamed"));
        win.EditClick();
        waitUntilLoaded(&win);
        QCOMPARE(namesOf(store.list(CustomerListQuery::kind(2))), (QStringList{stillTyped, QStringLiteral("second, renamed")}));
        QCOMPARE(win.listQuery().mode, CustomerListQuery::Mode::Kind); // the reload kept the list shown

        // Delete several selected rows at once after the confirmation.
        win.grid()->selectRows({0, 1});
        MsgBox::queueAnswer(true);
        win.DeleteClick();
        QCOMPARE(MsgBox::lastShown(), CustomerStore::ConfirmDeleteCustomers);
        // Both selected rows were deleted after the one confirmation.
        QCOMPARE(s.count(QStringLiteral("CustomerInfo")), 0);
    }

    // The window opens on the first group, g1. An empty search keeps the list; a name search spans
    // kinds; "show all" lists only the window's kind across groups.
    void searchAndShowAllInWindow()
    {
        RefSet s(QStringLiteral("sqlite"));
        CustomerStore store(s.db());
        const int g1 = store.addGroup(2, 0, QStringLiteral("g1"), 1);
        const int g2 = store.addGroup(2, 0, QStringLiteral("g2"), 1);
        addCustomer(store, QStringLiteral("one"), g1);
        addCustomer(store, QStringLiteral("two"), g2);
        addCustomer(store, QStringLiteral("supplier two"), g2, 1);
        TFm_CustomerInfo w(2, TCurrentLogin{});
        waitUntilLoaded(&w);
        QCOMPARE(w.currentGroupId(), g1);
        QCOMPARE(namesOf(w.listModel()->rows()), QStringList{"one"});
        // Empty search: list unchanged.
        ModalScript::push([](QDialog *d) { d->accept(); return int(QDialog::Accepted); });
        w.SearchClick();
        waitUntilLoaded(&w);
        QCOMPARE(namesOf(w.listModel()->rows()), QStringList{"one"});
        ModalScript::push([](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("EdtName"))->setText(QStringLiteral("two"));
            d->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
            return d->result();
        });
        w.SearchClick();
        waitUntilLoaded(&w);
        // "supplier two" has kind 1 yet is found, while the kind-2 "show all" below leaves it out.
        QCOMPARE(namesOf(w.listModel()->rows()), (QStringList{"two", "supplier two"}));
        w.ShowAllClick();
        waitUntilLoaded(&w);
        QCOMPARE(namesOf(w.listModel()->rows()), (QStringList{"one", "two"}));

        // Web site and mail go to the desktop.
        QList<QUrl> opened;
        // urlOpener() returns an assignable reference; the recorder is swapped in and the previous
        // opener restored before any QCOMPARE, since a failed comparison returns from the test
        // early.
        const auto previous = TFm_CustomerInfo::urlOpener();
        TFm_CustomerInfo::urlOpener() = [&](const QUrl &u) { opened << u; return true; };
        s.db().exec(QStringLiteral("UPDATE CustomerInfo SET Url='www.example.com', Email='a@example.com'"));
        // Reloads so the rows carry the site and mail written by the UPDATE above.
        w.ShowAllClick();
        waitUntilLoaded(&w);
        w.OpenUrlClick();
        w.SendMailClick();
        TFm_CustomerInfo::urlOpener() = previous;
        QCOMPARE(opened.size(), 2);
        // The site, stored without a scheme, still opens with that host; the mail address gets the
        // mailto: scheme.
        QCOMPARE(opened[0].host(), QStringLiteral("www.example.com"));
        QCOMPARE(opened[1].toString(), QStringLiteral("mailto:a@example.com"));

        // Groups through the shared input box: a child of the current group.
        ModalScript::push([](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("Edit"))->setText(QStringLiteral("sub"));
            d->accept();
            return int(QDialog::Accepted);
        });
        w.selectGroup(g1);
        // Passing true adds the new group as a child of the selected g1.
        w.AddGroupClick(true);
        const auto groups = store.groups(2);
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.last().GroupName, QStringLiteral("sub"));
        QCOMPARE(groups.last().ParentGroupID, g1);
        // Rename in place posts the label.
        w.groupTree()->itemOfGroup(g2)->setText(0, QStringLiteral("g2 renamed"));
        QCOMPARE(store.group(g2)->GroupName, QStringLiteral("g2 renamed"));
    }

    // The register's commands with their popup-menu twins (web site and mail in the menu only), and
    // 退出 that closes the window's MDI host.
    void registerCommands()
    {
        RefSet s(QStringLiteral("sqlite"));
        CustomerStore(s.db()).addGroup(2, 0, QStringLiteral("g1"), 1);
        auto *w = new TFm_CustomerInfo(2, TCurrentLogin{});
        waitUntilLoaded(w);
        // An empty string means each listed toolbar action has a popup-menu twin.
        QCOMPARE(testwin::missingMenuTwin(w, {QStringLiteral("ActAdd"), QStringLiteral("ActDelete"), QStringLiteral("ActEdit"),
                                              QStringLiteral("ActSearch"), QStringLiteral("ActPrint")}),
                 QString());
        for (const char *name : {"N_OpenUrl", "N_SendMail"})
            QVERIFY(w->findChild<QAction *>(QString::fromLatin1(name)));
        QCOMPARE(w->findChild<QAction *>(QStringLiteral("N_Search"))->text(), QStringLiteral("查询(&C)"));
        // Saves a screenshot of the window at 1100 by 500.
        shoot(*w, QStringLiteral("Fm_CustomerInfo.png"), QSize(1100, 500));
        QVERIFY(testwin::exitClosesMdiHost(w));
    }

    // Writes two records to an xlsx file and reads every cell back: fields given as indices 10, 0,
    // 5, 7 come out as columns for indices 0, 5, 7, 10; with the header that makes 3 rows by 4
    // columns.
    void addressExportReadBack()
    {
        QVector<CustomerRecord> rows(2);
        rows[0].CustomerName = QStringLiteral("甲公司");
        rows[0].ContactMan = QStringLiteral("张三");
        rows[0].ZipCode = QStringLiteral("310000");
        // A remark that starts with "=" must read back as the same text, not as a computed value.
        rows[0].Remark = QStringLiteral("=1+1 'quoted'");
        rows[1].CustomerName = QStringLiteral("乙公司");
        rows[1].Email = QStringLiteral("b@example.com");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("地址本.xlsx"));
        QString error;
        // Fields given out of order are written in the list's order.
        QVERIFY2(AddressExport::write(file, {10, 0, 5, 7}, rows, {}, &error), qPrintable(error));
        SpreadsheetReader r;
        QVERIFY(r.open(file, &error));
        const QStringList expected[] = {{"名称", "邮编", "电子信箱", "备注"},
                                        {"甲公司", "310000", "", "=1+1 'quoted'"},
                                        {"乙公司", "", "b@example.com", ""}};
        QCOMPARE(r.rowCount(), 3);
        QCOMPARE(r.columnCount(), 4);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                QCOMPARE(r.text(row + 1, col + 1), expected[row].at(col));
        // An empty field list fails and reports NoFieldMessage.
        QVERIFY(!AddressExport::write(file, {}, rows, {}, &error));
        QCOMPARE(error, AddressExport::NoFieldMessage);
    }

    // Steps the export wizard: Next without a file, the second page, Next without fields, then
    // "check all" and finish; the file is written with ".xlsx" appended to the name typed.
    void exportWizard()
    {
        RefSet s(QStringLiteral("sqlite"));
        CustomerStore store(s.db());
        const int g = store.addGroup(2, 0, QStringLiteral("g"), 1);
        for (int i = 1; i <= 3; ++i)
            addCustomer(store, QStringLiteral("单位%1").arg(i), g);
        TFm_CustomerInfo w(2, TCurrentLogin{});
        waitUntilLoaded(&w);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("book"));
        QStringList steps;
        ModalScript::push([&](QDialog *d) {
            auto *next = d->findChild<QPushButton *>(QStringLiteral("BtnNext"));
            auto *prior = d->findChild<QPushButton *>(QStringLiteral("BtnPrior"));
            next->click(); // no file yet
            // On the first page the back button is hidden, recorded as "0".
            steps << MsgBox::lastShown() << QString::number(prior->isVisible());
            d->findChild<QLineEdit *>(QStringLiteral("EdtFileName"))->setText(file);
            next->click();
            // On the field page Next reads as the finish caption and the back button shows,
            // recorded as "1".
            steps << next->text() << QString::number(prior->isVisible());
            next->click(); // no field checked
            steps << MsgBox::lastShown();
            d->findChild<QPushButton *>(QStringLiteral("BtnCheckAll"))->click();
            next->click();
            return d->result();
        });
        w.ExportClick();
        QCOMPARE(steps, (QStringList{AddressExport::NoFileMessage, "0", "完成", "1", AddressExport::NoFieldMessage}));
        QCOMPARE(MsgBox::lastShown(), AddressExport::DoneMessage + file + QStringLiteral(".xlsx"));
        SpreadsheetReader r;
        QVERIFY(r.open(file + QStringLiteral(".xlsx")));
        // One header row plus the three customers; all 11 fields are written, the last one the
        // remark.
        QCOMPARE(r.rowCount(), 4);
        QCOMPARE(r.columnCount(), 11);
        QCOMPARE(r.text(1, 11), QStringLiteral("备注"));
        QCOMPARE(r.text(4, 1), QStringLiteral("单位3"));
    }

private:
    // The environment lives as long as the test object; init resets it between tests.
    testwin::Environment m_env;
};


// QTEST_MAIN runs every private slot; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TstCustomers)
#include "tst_customers.moc"
