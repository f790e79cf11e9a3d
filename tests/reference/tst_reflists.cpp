// The reference lists on their one list window and editor: add, edit, delete and the confirmations
// of every list, their documented differences, refused deletions of rows in use, operators' soft
// delete and protected administrator row, departments' "保存并添加", and the company data form.
#include "DataGrid.h"
#include "MsgBox.h"
#include "RefFixture.h"
#include "RefListDef.h"
#include "RefListStore.h"
#include "LookupStore.h"
#include "TFm_CompanyInfo.h"
#include "TFm_RefList.h"
#include "WindowTest.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

namespace {

// Fills the inputs of the next editor from `values` (column -> text) and presses `button`.
void scriptEditor(const QMap<QString, QString> &values, const QString &button = QStringLiteral("BtnOk"))
{
    // Each key is tried as an "Edt" line edit, then a "Mem" memo, then a "Date" line edit; a key
    // that matches none of them is skipped. QMap iterates in key order. Returning d->result()
    // makes a cancel report 0.
    ModalScript::push([values, button](QDialog *d) {
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (auto *e = d->findChild<QLineEdit *>(QStringLiteral("Edt") + it.key()))
                e->setText(it.value());
            else if (auto *m = d->findChild<QPlainTextEdit *>(QStringLiteral("Mem") + it.key()))
                m->setPlainText(it.value());
            else if (auto *t = d->findChild<QLineEdit *>(QStringLiteral("Date") + it.key()))
                t->setText(it.value());
        }
        d->findChild<QPushButton *>(button)->click();
        return d->result();
    });
}

// Expects def.fields to be non-empty; the first field's column is the one the tests fill with the
// row's name.
QString firstColumn(const RefListDef &def) { return def.fields.first().column; }

// Reads the first field's column from every grid row, in grid order.
QStringList listed(const TFm_RefList &w)
{
    QStringList out;
    const int col = w.grid()->columnIndex(w.def().fields.first().column);
    for (int r = 0; r < w.grid()->rowCount(); ++r)
        out << w.grid()->cellText(r, col);
    return out;
}

} // namespace

class TstRefLists : public QObject {
    Q_OBJECT
private slots:
    // Called before every test function and data row, so each starts from a reset environment.
    void init()
    {
        testwin::Environment::reset();
    }

    // The documented differences, one row per list.
    void differences_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("editorCaption");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("required");
        QTest::addColumn<QStringList>("gridCaptions");
        QTest::addColumn<bool>("child");
        QTest::addColumn<bool>("print");
        QTest::newRow("banks") << "TFm_BankInfo" << "银行机构" << "银行信息" << "您确信要删除当前记录吗?" << ""
                               << QStringList{"序号", "银行名称"} << false << false;
        QTest::newRow("clearing") << "TFm_ClearingType" << "结算方式" << "结算方式维护" << "您确信要删除当前记录吗?" << ""
                                  << QStringList{"序号", "结算名称", "备注"} << false << false;
        QTest::newRow("abstracts") << "TFm_AbstractDic" << "摘要维护" << "摘要维护" << "您确信要删除当前记录吗?" << ""
                                   << QStringList{"序号", "摘要", "备注"} << false << false;
        QTest::newRow("departments") << "TFm_Dept" << "部门信息" << "部门信息" << "您确信要删除当前记录吗?" << "请输入部门名称!"
                                     << QStringList{"序号", "部门名称", "部门编码", "备注"} << false << false;
        QTest::newRow("operators") << "TFm_User" << "经办人信息" << "经办人员信息" << "您确认要删除当前记录吗?" << "请输入姓名!"
                                   << QStringList{"序号", "用户名", "所在部门", "联系电话"} << false << false;
        QTest::newRow("projects") << "TFm_ProjectInfo" << "项目管理" << "项目信息" << "您确认要删除当前记录吗" << "项目简称不能为空!"
                                  << QStringList{"序号", "项目简称", "项目全名", "开始日期", "结束日期", "备注"} << true << true;
    }
    // Checks the definition's texts, then the window built from it: title, object name, visible
    // grid captions, window type, print action and the editor's caption.
    void differences()
    {
        QFETCH(QString, key);
        QFETCH(QString, caption);
        QFETCH(QString, editorCaption);
        QFETCH(QString, confirm);
        QFETCH(QString, required);
        QFETCH(QStringList, gridCaptions);
        QFETCH(bool, child);
        QFETCH(bool, print);
        const RefListDef *def = RefLists::find(key);
        QVERIFY(def);
        QCOMPARE(def->confirmDelete, confirm);
        QCOMPARE(def->requiredMessage, required);
        RefSet s(QStringLiteral("sqlite"));
        TFm_RefList w(*def);
        QCOMPARE(w.windowTitle(), caption);
        // mid(4) drops "TFm_": "TFm_BankInfo" gives "Fm_BankInfo".
        QCOMPARE(w.objectName(), QStringLiteral("Fm_") + key.mid(4));
        QStringList shown;
        for (int c : w.grid()->visibleColumns())
            shown << w.grid()->columns().at(c).caption;
        QCOMPARE(shown, gridCaptions);
        QCOMPARE(w.windowType() == Qt::Dialog, !child);
        QCOMPARE(w.findChild<QAction *>(QStringLiteral("ActPrint")) != nullptr, print);
        QString seenCaption;
        // Records the editor's title and rejects it, so nothing is saved.
        ModalScript::push([&](QDialog *d) { seenCaption = d->windowTitle(); return int(QDialog::Rejected); });
        w.AddClick();
        QCOMPARE(seenCaption, editorCaption);
    }

    // Add, edit and delete on every list and engine, through the window.
    void pattern_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("key");
        const QStringList engines = qEnvironmentVariableIsEmpty("RADODA_TEST_PG") ? QStringList{"sqlite"} : QStringList{"sqlite", "pg"};
        for (const QString &e : engines)
            for (const RefListDef &d : RefLists::all())
                QTest::newRow(qPrintable(e + QLatin1Char(' ') + d.key)) << e << d.key;
    }
    // Adds, adds a duplicate, cancels an edit, edits, then declines and confirms a delete, each
    // checked against the table.
    void pattern()
    {
        QFETCH(QString, engine);
        QFETCH(QString, key);
        RefSet s(engine);
        const RefListDef &def = *RefLists::find(key);
        s.db().exec(QStringLiteral("DELETE FROM ") + def.table); // the seeded banks and operators
        TFm_RefList w(def);
        const QString col = firstColumn(def);
        // Quotes, a semicolon and a DROP TABLE fragment test that the name is stored literally; it
        // is cut to the column's length so the editor does not refuse it as too long.
        QString text = QStringLiteral("名称 'quoted' ; DROP TABLE %1; --").arg(def.table);
        RefListStore store(s.db(), def);
        text.truncate(std::min<int>(int(text.size()), store.columnLength(col)));

        // Add: the row is stored with the list's presets and shown.
        scriptEditor({{col, text}, {QStringLiteral("Remark"), QStringLiteral("备注")}});
        w.AddClick();
        QCOMPARE(listed(w), QStringList{text});
        QCOMPARE(s.count(def.table, col + QStringLiteral("=?"), {text}), 1);
        // Only one row exists, so each preset column and value must appear on exactly that row.
        for (auto it = def.insertDefaults.cbegin(); it != def.insertDefaults.cend(); ++it)
            QCOMPARE(s.count(def.table, it.key() + QStringLiteral("=?"), {it.value()}), 1);
        // A second row of the same name is stored too.
        scriptEditor({{col, text}});
        w.AddClick();
        // A duplicate name is accepted and stored as a second row.
        QCOMPARE(s.count(def.table), 2);

        // Edit the current row; cancel changes nothing.
        w.grid()->setCurrentRow(0);
        scriptEditor({{col, QStringLiteral("改名")}}, QStringLiteral("BtnCancel"));
        w.EditClick();
        // Cancel left both rows with the original name.
        QCOMPARE(s.count(def.table, col + QStringLiteral("=?"), {text}), 2);
        w.grid()->setCurrentRow(0);
        scriptEditor({{col, QStringLiteral("改名")}});
        w.EditClick();
        QCOMPARE(s.count(def.table, col + QStringLiteral("=?"), {QStringLiteral("改名")}), 1);

        // Delete: the list's own confirmation; "No" keeps the row.
        const int before = s.count(def.table, def.listFilter);
        w.grid()->setCurrentRow(0);
        MsgBox::queueAnswer(false);
        w.DeleteClick();
        QCOMPARE(MsgBox::lastShown(), def.confirmDelete);
        QCOMPARE(s.count(def.table, def.listFilter), before);
        MsgBox::queueAnswer(true);
        w.DeleteClick();
        QCOMPARE(s.count(def.table, def.listFilter), before - 1);
        QCOMPARE(w.grid()->rowCount(), 1);
        // No queued answer is left, so each DeleteClick asked exactly once.
        QCOMPARE(MsgBox::pendingAnswers(), 0);
    }

    // Required names and overlong texts are refused in the editor's words and the input stays.
    void editorRefusals_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("department without name") << "TFm_Dept" << "DeptName" << "  " << "请输入部门名称!";
        QTest::newRow("operator without name") << "TFm_User" << "UserName" << "" << "请输入姓名!";
        QTest::newRow("project without short name") << "TFm_ProjectInfo" << "ProjectName" << "" << "项目简称不能为空!";
        QTest::newRow("long remark") << "TFm_ClearingType" << "Remark" << QString(256, QLatin1Char('x'))
                                     << "备注不能超过255个字符，请修改！";
    }
    // The value goes to a "Mem" memo if the column has one, otherwise to its "Edt" line edit;
    // after OK the dialog must still be open with result 0, show only the list's message and leave
    // the row count unchanged.
    void editorRefusals()
    {
        QFETCH(QString, key);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, message);
        RefSet s(QStringLiteral("sqlite"));
        const RefListDef &def = *RefLists::find(key);
        const int before = s.count(def.table);
        TFm_RefList w(def);
        bool stayedOpen = false;
        ModalScript::push([&](QDialog *d) {
            if (auto *m = d->findChild<QPlainTextEdit *>(QStringLiteral("Mem") + column))
                m->setPlainText(value);
            else
                d->findChild<QLineEdit *>(QStringLiteral("Edt") + column)->setText(value);
            d->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
            stayedOpen = d->result() == 0 && d->isVisible();
            // Rejects the dialog so the window can go on once the checks are recorded.
            return int(QDialog::Rejected);
        });
        w.AddClick();
        QVERIFY(stayedOpen);
        QCOMPARE(MsgBox::shown(), QStringList{message});
        QCOMPARE(s.count(def.table), before);
    }

    // Rows that entries or people still name by key are not deleted.
    void deletionRefusedWhileInUse_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("useSql"); // '?' = the row's key
        QTest::addColumn<QString>("message");
        const QStringList engines = qEnvironmentVariableIsEmpty("RADODA_TEST_PG") ? QStringList{"sqlite"} : QStringList{"sqlite", "pg"};
        for (const QString &e : engines) {
            QTest::newRow(qPrintable(e + " project")) << e << "TFm_ProjectInfo"
                << "INSERT INTO Balance (BalanceDate, Type, Money, AccountID, ProjectID) VALUES ('2024-01-01', 2, 0, 1, ?)"
                << "该项目已被收支记录使用，不能删除！";
            QTest::newRow(qPrintable(e + " clearing type")) << e << "TFm_ClearingType"
                << "INSERT INTO Balance (BalanceDate, Type, Money, AccountID, ClearingTypeID) VALUES ('2024-01-01', 2, 0, 1, ?)"
                << "该结算方式已被收支记录使用，不能删除！";
            QTest::newRow(qPrintable(e + " department")) << e << "TFm_Dept"
                << "INSERT INTO EmpInfo (UserName, DeptID, IsValid, UserType) VALUES ('x', ?, 1, 1)"
                << "该部门下还有人员，不能删除！";
        }
    }
    // Saves a row through the store, binds its key into the given statement to make it referenced,
    // then expects the window's delete to be refused with the list's message and the row kept.
    void deletionRefusedWhileInUse()
    {
        QFETCH(QString, engine);
        QFETCH(QString, key);
        QFETCH(QString, useSql);
        QFETCH(QString, message);
        RefSet s(engine);
        const RefListDef &def = *RefLists::find(key);
        RefListStore store(s.db(), def);
        RefRow row = store.newRow();
        row.values.insert(firstColumn(def), QStringLiteral("在用"));
        // save writes the new key into row.key, used by the statement and the grid lookup below.
        store.save(row);
        s.db().exec(useSql, {row.key});
        TFm_RefList w(def);
        w.grid()->setCurrentRow(w.grid()->findRow(def.keyColumn, row.key));
        MsgBox::queueAnswer(true);
        w.DeleteClick();
        QCOMPARE(MsgBox::lastShown(), message);
        QCOMPARE(s.count(def.table, def.keyColumn + QStringLiteral("=?"), {row.key}), 1);
        // Once no longer used, it goes.
        s.db().exec(QStringLiteral("DELETE FROM Balance"));
        s.db().exec(QStringLiteral("DELETE FROM EmpInfo WHERE UserName='x'"));
        QCOMPARE(store.remove(row.key), RefListStore::RemoveResult::Removed);
    }

    void operatorsSoftDeleteAndAdminRow_data() { testdb::addEngines(); }
    // Clears operators, adds one department and inserts an admin row directly with UserType 0; the
    // window is built afterwards so it lists that row.
    void operatorsSoftDeleteAndAdminRow()
    {
        QFETCH(QString, engine);
        RefSet s(engine);
        const RefListDef &def = *RefLists::find(QStringLiteral("TFm_User"));
        s.db().exec(QStringLiteral("DELETE FROM EmpInfo"));
        s.db().exec(QStringLiteral("INSERT INTO DeptInfo (DeptName) VALUES ('财务部')"));
        const int admin = int(s.db().insert(QStringLiteral("INSERT INTO EmpInfo (UserName, UserType, IsValid) VALUES ('admin', 0, 1)"),
                                            {}, QStringLiteral("UserID")));
        TFm_RefList w(def);
        // Add with a department chosen by name.
        ModalScript::push([](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("EdtUserName"))->setText(QStringLiteral("李四"));
            auto *dept = d->findChild<QComboBox *>(QStringLiteral("CbDept"));
            dept->setCurrentIndex(dept->findText(QStringLiteral("财务部")));
            d->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
            return d->result();
        });
        w.AddClick();
        // The grid shows the department's name for the chosen combo entry.
        QCOMPARE(w.grid()->cellText(w.grid()->currentRow(), w.grid()->columnIndex(QStringLiteral("DeptName"))),
                 QStringLiteral("财务部"));
        QCOMPARE(LookupStore(s.db()).operatorNames(LookupStore::Operators::Valid), (QStringList{"admin", "李四"}));

        // The administrator row: neither edited nor deleted, whatever the store is asked.
        w.grid()->setCurrentRow(w.grid()->findRow(def.keyColumn, admin));
        w.EditClick();
        QCOMPARE(MsgBox::lastShown(), RefLists::AdminEditRefused);
        w.DeleteClick();
        QCOMPARE(MsgBox::lastShown(), RefLists::AdminDeleteRefused);
        RefListStore store(s.db(), def);
        // The store refuses on its own, returning Protected and throwing DbError on save, not only
        // through the window.
        QCOMPARE(store.remove(admin), RefListStore::RemoveResult::Protected);
        RefRow adminRow = *store.load(admin);
        adminRow.values.insert(QStringLiteral("UserName"), QStringLiteral("changed"));
        QVERIFY_THROWS_EXCEPTION(DbError, store.save(adminRow));
        // The admin row is still there, unchanged and valid.
        QCOMPARE(s.count(QStringLiteral("EmpInfo"), QStringLiteral("UserName='admin' AND IsValid=1")), 1);

        // Deleting an operator keeps the row, marked invalid; it leaves the list and the drop-downs.
        w.grid()->setCurrentRow(w.grid()->findRow(QStringLiteral("UserName"), QStringLiteral("李四")));
        MsgBox::queueAnswer(true);
        w.DeleteClick();
        // The deleted operator's row remains, with IsValid set to 0.
        QCOMPARE(s.count(QStringLiteral("EmpInfo"), QStringLiteral("UserName=? AND IsValid=0"), {QStringLiteral("李四")}), 1);
        QCOMPARE(listed(w), QStringList{"admin"});
        QCOMPARE(LookupStore(s.db()).operatorNames(LookupStore::Operators::Valid), QStringList{"admin"});
        // Filters over stored entries still know the name.
        QCOMPARE(LookupStore(s.db()).operatorNames(LookupStore::Operators::All), (QStringList{"admin", "李四"}));
    }

    // Save-and-add stores the row, clears the name and keeps the dialog open; an empty second
    // press is refused; Cancel then closes without adding the empty new row.
    void departmentSaveAndAdd()
    {
        RefSet s(QStringLiteral("sqlite"));
        const RefListDef &def = *RefLists::find(QStringLiteral("TFm_Dept"));
        TFm_RefList w(def);
        QString afterSaveAdd;
        ModalScript::push([&](QDialog *d) {
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("EdtDeptName"));
            name->setText(QStringLiteral("销售部"));
            d->findChild<QPushButton *>(QStringLiteral("BtnSaveAdd"))->click();
            // With the name cleared and the dialog open this gives "" and true, rendered as "|1".
            afterSaveAdd = QStringLiteral("%1|%2").arg(name->text()).arg(d->isVisible() && d->result() == 0);
            d->findChild<QPushButton *>(QStringLiteral("BtnSaveAdd"))->click(); // empty: refused
            name->setText(QStringLiteral("采购部"));
            d->findChild<QPushButton *>(QStringLiteral("BtnSaveAdd"))->click();
            d->findChild<QPushButton *>(QStringLiteral("BtnCancel"))->click(); // discards only the empty new one
            return d->result();
        });
        w.AddClick();
        QCOMPARE(afterSaveAdd, QStringLiteral("|1"));
        QCOMPARE(MsgBox::shown(), QStringList{"请输入部门名称!"});
        QCOMPARE(listed(w), (QStringList{"销售部", "采购部"}));
    }

    void projectWindowSpecifics()
    {
        RefSet s(QStringLiteral("sqlite"));
        const RefListDef &def = *RefLists::find(QStringLiteral("TFm_ProjectInfo"));
        TFm_RefList w(def);
        // "修改(&E)" on an empty list starts a new row; dates are stored as dates.
        scriptEditor({{QStringLiteral("ProjectName"), QStringLiteral("P1")}, {QStringLiteral("StartDate"), QStringLiteral("2024-03-05")}});
        w.EditClick();
        // The new project is stored with IsComplete 0.
        QCOMPARE(s.count(QStringLiteral("ProjectInfo"), QStringLiteral("ProjectName='P1' AND IsComplete=0")), 1);
        RefListStore store(s.db(), def);
        // The start date reads back from the store as a QDate, not as text.
        QCOMPARE(store.list().first().values.value(QStringLiteral("StartDate")).toDate(), QDate(2024, 3, 5));
        // The report puts the project name in column 1 and a print-date footer.
        const ReportData report = RefListStore::projectReport(store.list());
        QCOMPARE(report.title, QStringLiteral("项目列表"));
        QCOMPARE(report.rows.first().at(1).toString(), QStringLiteral("P1"));
        QCOMPARE(report.footer, ReportFooter::PrintDate);
        // A context menu with the accelerators.
        QStringList menu;
        // Only actions named with the "N_" prefix form the context menu; three are expected.
        for (QAction *a : w.findChildren<QAction *>())
            if (a->objectName().startsWith(QLatin1String("N_")))
                menu << a->text();
        QCOMPARE(menu, (QStringList{"添加(&A)", "删除(&D)", "修改(&E)"}));
    }

    // The window is sized and shown so the toolbar has geometry; a click 5 pixels in from its
    // right edge must open the abstract editor, recorded by ModalScript::opened().
    void abstractToolbarClickAdds()
    {
        RefSet s(QStringLiteral("sqlite"));
        TFm_RefList w(*RefLists::find(QStringLiteral("TFm_AbstractDic")));
        w.resize(600, 300);
        w.show();
        auto *bar = w.findChild<QToolBar *>(QStringLiteral("ToolBar"));
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 5, bar->height() / 2));
        QCOMPARE(ModalScript::opened(), QStringList{"Fm_AbstractEdit"});
    }

    void companyData_data() { testdb::addEngines(); }
    // Each form sits in its own scope, so it is destroyed before the next opens or the table is
    // counted.
    void companyData()
    {
        QFETCH(QString, engine);
        RefSet s(engine);
        // Cancel on an empty table leaves it empty.
        {
            TFm_CompanyInfo f;
            f.findChild<QLineEdit *>(QStringLiteral("EdtShortName"))->setText(QStringLiteral("typed"));
            // Cancel saves nothing even with a name typed.
            f.findChild<QPushButton *>(QStringLiteral("BtnCancel"))->click();
        }
        QCOMPARE(s.count(QStringLiteral("CompanyInfo")), 0);
        {
            TFm_CompanyInfo f;
            f.findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
            QCOMPARE(MsgBox::lastShown(), CompanyStore::ShortNameRequired);
            QCOMPARE(f.result(), 0);
            f.findChild<QLineEdit *>(QStringLiteral("EdtShortName"))->setText(QStringLiteral("甲 'co'"));
            f.findChild<QPlainTextEdit *>(QStringLiteral("MemRemark"))->setPlainText(QStringLiteral("备注"));
            f.findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
            // With a short name the form accepts and saves the row.
            QCOMPARE(f.result(), int(QDialog::Accepted));
        }
        {
            TFm_CompanyInfo f; // shows the stored row; OK updates it, no second row
            QCOMPARE(f.findChild<QLineEdit *>(QStringLiteral("EdtShortName"))->text(), QStringLiteral("甲 'co'"));
            f.findChild<QLineEdit *>(QStringLiteral("EdtFullName"))->setText(QStringLiteral("甲有限公司"));
            f.findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
        }
        // The third form loaded the stored row and OK updated it: still one row, holding the new
        // full name and the remark from the second form.
        QCOMPARE(s.count(QStringLiteral("CompanyInfo")), 1);
        QCOMPARE(s.count(QStringLiteral("CompanyInfo"), QStringLiteral("FullName=? AND Remark=?"),
                         {QStringLiteral("甲有限公司"), QStringLiteral("备注")}),
                 1);
    }

private:
    // Lives as long as the test object; init resets it between tests.
    testwin::Environment m_env;
};

// Runs every private slot; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TstRefLists)
#include "tst_reflists.moc"
