// Category tree: order repair, levels, adding, moving, saving, refused deletions; and the window.
#include "CategoryTree.h"
#include "DM_Main.h"
#include "DataGrid.h"
#include "MsgBox.h"
#include "Schema.h"
#include "StoreRefusal.h"
#include "TFm_BalanceType.h"
#include "TestAccountSet.h"
#include "WindowTest.h"

#include <QAction>
#include <QLineEdit>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

struct CatSet : testdb::AccountSetDb {
    explicit CatSet(const QString &engine)
        : AccountSetDb(engine)
    {
    }
    // Inserts a category with IsStat fixed at 1 and returns the id generated for the BalanceTypeID
    // column. A parent of 0 places it directly under the root of its Type, where 1 is income and 2
    // is expense.
    int add(const QString &name, int type, int parent, int sortNum = 0, int system = 0)
    {
        return int(db().insert(QStringLiteral("INSERT INTO BalanceType (BalanceTypeName, Type, ParentBalanceTypeID, SortNum, "
                                              "IsStat, IsSystemType) VALUES (?,?,?,?,1,?)"),
                               {name, type, parent, sortNum, system}, QStringLiteral("BalanceTypeID")));
    }
    // A Balance row needs a date, an amount and account 1 to be a complete entry. Every other
    // table gets only the category id, which is enough for the category to count as used.
    void useIn(const QString &table, int categoryId)
    {
        if (table == QLatin1String("Balance"))
            db().exec(QStringLiteral("INSERT INTO Balance (BalanceDate, Type, Money, BalanceTypeID, AccountID) VALUES (?,2,?,?,1)"),
                      {db().toDb(QDate(2024, 1, 1)), db().toDb(Money::fromUnits(5)), categoryId});
        else
            db().exec(QStringLiteral("INSERT INTO %1 (BalanceTypeID) VALUES (?)").arg(table), {categoryId});
    }
    // A NULL SortNum reads back as 0 through toInt, so an unrepaired row cannot be told apart from
    // one explicitly set to 0.
    int sortNum(int id) const
    {
        return db().scalar(QStringLiteral("SELECT SortNum FROM BalanceType WHERE BalanceTypeID=?"), {id}).toInt();
    }
};

// Keeps the order of the rows, so comparing the lists checks sibling order as well as membership.
QStringList names(const QVector<CategoryRecord> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.BalanceTypeName;
    return out;
}

} // namespace

class TstCategories : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so each one starts from a freshly reset window environment.
    void init()
    {
        testwin::Environment::reset();
    }

    // The data function adds one row per database engine, so the test below runs once on each
    // engine.
    void sortNumRepairGivesKeyOrder_data() { testdb::addEngines(); }
    void sortNumRepairGivesKeyOrder()
    {
        QFETCH(QString, engine);
        CatSet s(engine);
        const int a = s.add(QStringLiteral("甲"), 2, 0, 0);
        const int b = s.add(QStringLiteral("乙"), 2, 0, 0);
        const int c = s.add(QStringLiteral("丙"), 2, a, 0);
        // Afterwards a and c hold 0 and b holds NULL, so the repair has to handle both forms.
        // Repair gives each row its own id as SortNum; for example, if a gets id 40, sortNum(a)
        // becomes 40.
        s.db().exec(QStringLiteral("UPDATE BalanceType SET SortNum=NULL WHERE BalanceTypeID=?"), {b});
        CategoryTree tree(s.db());
        tree.repairSortNum();
        // The tree is reloaded after the repair so that the children lists below are built from
        // the repaired SortNum values.
        tree.reload();
        QCOMPARE(s.sortNum(a), a);
        QCOMPARE(s.sortNum(b), b);
        QCOMPARE(s.sortNum(c), c);
        const QStringList first = names(tree.children(2, 0));
        QVERIFY(first.indexOf(QStringLiteral("甲")) < first.indexOf(QStringLiteral("乙")));
        // The child stays under its own parent after the repair; it is not moved to the root.
        QCOMPARE(names(tree.children(2, a)), QStringList{QStringLiteral("丙")});
        // The seeded expense categories stay at the expense root, the income ones at the income root.
        QVERIFY(first.contains(QStringLiteral("资金转出")));
        QVERIFY(!first.contains(QStringLiteral("资金转入")));
    }

    void levelsAndAdding_data() { testdb::addEngines(); }
    void levelsAndAdding()
    {
        QFETCH(QString, engine);
        CatSet s(engine);
        CategoryTree tree(s.db());
        tree.reload();
        // Levels count from the root's children: l1 is level 1, l2 is level 2 and l3 is level 3,
        // which is the deepest level allowed.
        const int l1 = tree.addChild(1, 0);
        const int l2 = tree.addChild(1, l1);
        const int l3 = tree.addChild(1, l2);
        QVERIFY(l1 > 0 && l2 > 0 && l3 > 0);
        QCOMPARE(tree.level(l1), 1);
        QCOMPARE(tree.level(l3), 3);
        QVERIFY(tree.canAddChild(l2));
        QVERIFY(!tree.canAddChild(l3));
        QCOMPARE(tree.addChild(1, l3), 0); // a fourth level is refused
        // The sibling of l3 takes l3's parent and Type. It gets the default name, IsStat 1,
        // IsSystemType 0 and a SortNum equal to its own id, and that SortNum places it after the
        // existing siblings.
        const int sib = tree.addSibling(l3);
        QVERIFY(sib > 0);

        const auto rec = tree.find(sib);
        QVERIFY(rec);
        QCOMPARE(rec->BalanceTypeName, CategoryTree::NewCategoryName);
        QCOMPARE(rec->ParentBalanceTypeID, l2);
        QCOMPARE(rec->Type, 1);
        QCOMPARE(rec->IsStat, 1);
        QCOMPARE(rec->IsSystemType, 0);
        QCOMPARE(rec->SortNum, sib);
        QCOMPARE(tree.children(1, l2).last().BalanceTypeID, sib); // placed last among its siblings
        // A child of the expense root is an expense category.
        const int exp = tree.addChild(2, 0);
        QCOMPARE(tree.find(exp)->Type, 2);
        QCOMPARE(tree.find(exp)->ParentBalanceTypeID, 0);
    }

    void moving_data()
    {
        testdb::addEngines();
    }
    void moving()
    {
        QFETCH(QString, engine);
        CatSet s(engine);
        // The parent and its children get distinct SortNum values, 10, 20 and 30, so each move
        // below can be traced by its numbers.
        const int p = s.add(QStringLiteral("父"), 2, 0, 500);
        const int a = s.add(QStringLiteral("A"), 2, p, 10);
        const int b = s.add(QStringLiteral("B"), 2, p, 20);
        const int c = s.add(QStringLiteral("C"), 2, p, 30);
        CategoryTree tree(s.db());
        tree.reload();
        QVERIFY(!tree.moveUp(a));   // first stays first
        QVERIFY(!tree.moveDown(c)); // last stays last
        QCOMPARE(s.sortNum(a), 10);
        QCOMPARE(s.sortNum(c), 30);
        // Moving down exchanges SortNum with the next sibling: A's 10 and B's 20 trade places. The
        // resulting order is B(10), A(20), C(30).
        QVERIFY(tree.moveDown(a));
        QCOMPARE(names(tree.children(2, p)), (QStringList{"B", "A", "C"}));
        QCOMPARE(s.sortNum(a), 20); // the two values are exchanged
        QCOMPARE(s.sortNum(b), 10);
        QCOMPARE(s.sortNum(c), 30);
        // C swaps with its previous sibling A, so C gets 20 and A gets 30, which gives the order
        // B, C, A.
        QVERIFY(tree.moveUp(c));
        QCOMPARE(names(tree.children(2, p)), (QStringList{"B", "C", "A"}));

        // Siblings with equal order values still move.
        const int q = s.add(QStringLiteral("父2"), 2, 0, 600);
        // X and Y both have SortNum 7, so a plain exchange of the two values would leave them in
        // the same order. The move still has to place Y before X.
        const int x = s.add(QStringLiteral("X"), 2, q, 7);
        s.add(QStringLiteral("Y"), 2, q, 7);
        // The reload is needed because these rows were inserted directly into the database after
        // the tree had been read.
        tree.reload();
        QVERIFY(tree.moveDown(x));
        QCOMPARE(names(tree.children(2, q)), (QStringList{"Y", "X"}));
    }

    void removal_data()
    {
        testdb::addEngines();
    }
    void removal()
    {
        QFETCH(QString, engine);
        CatSet s(engine);
        const int parent = s.add(QStringLiteral("有子类"), 2, 0);
        const int child = s.add(QStringLiteral("子类"), 2, parent);
        const int used = s.add(QStringLiteral("已用"), 2, 0);
        const int usedByReceivable = s.add(QStringLiteral("应收已用"), 1, 0);
        // One category is used in Balance, and an income category is used only in
        // AccountReceivable. A seeded category is used in Balance, and another seeded one stays
        // unused.
        s.useIn(QStringLiteral("Balance"), used);
        s.useIn(QStringLiteral("AccountReceivable"), usedByReceivable);
        const int transferOut = s.dm.FindBalanceTypeIdByName(QStringLiteral("资金转出"));
        const int travel = s.dm.FindBalanceTypeIdByName(QStringLiteral("差旅费"));
        s.useIn(QStringLiteral("Balance"), transferOut);

        CategoryTree tree(s.db());
        tree.reload();
        // The cases run in order, and the order matters. The parent is refused while its child
        // exists and is removed once the child is gone. Removing the child a second time reports
        // NotFound.
        const struct {
            int id;
            CategoryTree::RemoveResult expected;
        } cases[] = {
            {parent, CategoryTree::RemoveResult::HasChildren},
            {used, CategoryTree::RemoveResult::InUse},
            {usedByReceivable, CategoryTree::RemoveResult::InUse},
            {transferOut, CategoryTree::RemoveResult::InUse},
            {travel, CategoryTree::RemoveResult::Removed}, // an unused system category may go
            {child, CategoryTree::RemoveResult::Removed},
            {parent, CategoryTree::RemoveResult::Removed}, // no children any more
            {child, CategoryTree::RemoveResult::NotFound},
        };
        for (const auto &c : cases)
            QCOMPARE(tree.remove(c.id), c.expected);
        // A refused removal leaves the record in the tree.
        QVERIFY(tree.find(used));
        QVERIFY(!tree.find(travel));
    }

    void saving_data()
    {
        testdb::addEngines();
    }
    void saving()
    {
        QFETCH(QString, engine);
        CatSet s(engine);
        CategoryTree tree(s.db());
        tree.reload();
        const int id = tree.addChild(2, 0);
        CategoryRecord r = *tree.find(id);
        // The name contains a quote and a second statement. Because the Balance table still exists
        // afterwards, the text was stored as a value and not run as SQL.
        r.BalanceTypeName = QStringLiteral("餐费'); DROP TABLE Balance;--");
        r.Remark = QStringLiteral("说明 \" ' %");
        r.IsStat = 0;
        // find returns the saved values right away, so save updates the tree's own records as well
        // as the database.
        tree.save(r);
        QCOMPARE(tree.find(id)->BalanceTypeName, r.BalanceTypeName);
        QCOMPARE(tree.find(id)->Remark, r.Remark);
        QCOMPARE(tree.find(id)->IsStat, 0);
        QVERIFY(s.db().tableExists(QStringLiteral("Balance")));

        // A name of only spaces is refused with the same message as an empty name. The next case,
        // 121 characters, is one over the 120-character limit.
        r.BalanceTypeName = QStringLiteral("   ");
        QCOMPARE(testdb::refusalOf([&] { tree.save(r); }), QStringLiteral("分类类目名称不能为空，请输入！"));
        r.BalanceTypeName = QString(121, QLatin1Char('x'));
        QCOMPARE(testdb::refusalOf([&] { tree.save(r); }), QStringLiteral("分类类目名称不能超过120个字符，请修改！"));
        // Neither refused save changed the stored name.
        QCOMPARE(tree.find(id)->BalanceTypeName, QStringLiteral("餐费'); DROP TABLE Balance;--"));

        // A system category keeps its name; its other fields are stored.
        const int sys = s.dm.FindBalanceTypeIdByName(QStringLiteral("初始余额"));
        CategoryRecord sr = *tree.find(sys);
        sr.BalanceTypeName = QStringLiteral("改名");
        sr.Remark = QStringLiteral("期初");
        // The new name of this system category is dropped without a refusal, while the remark is
        // written.
        tree.save(sr);
        QCOMPARE(tree.find(sys)->BalanceTypeName, QStringLiteral("初始余额"));
        QCOMPARE(tree.find(sys)->Remark, QStringLiteral("期初"));

        // Deleted elsewhere after the list was read: saving says so instead of "stored".
        s.db().exec(QStringLiteral("DELETE FROM BalanceType WHERE BalanceTypeID=?"), {id});
        r = CategoryRecord{id, QStringLiteral("餐费"), 0, 2};
        QCOMPARE(testdb::refusalOf([&] { tree.save(r); }), QStringLiteral("该分类已不存在，可能已被其他用户删除。"));
        // A refused save of a vanished row also removes that row from the tree.
        QVERIFY(!tree.find(id));
    }

    // --- the window ---------------------------------------------------------------------------

    void window()
    {
        // The window is tested only on sqlite, because this test has no data function.
        CatSet s(QStringLiteral("sqlite"));
        const testwin::CurrentDataModule current(s.dm);
        // Setting every SortNum to 0 forces the window to repair the order when it opens, which
        // the count below checks.
        s.db().exec(QStringLiteral("UPDATE BalanceType SET SortNum=0"));
        TFm_BalanceType w(s.db());
        w.show();
        auto *tree = w.findChild<QTreeWidget *>(QStringLiteral("TreeBalanceType"));
        auto *add = w.findChild<QAction *>(QStringLiteral("ActAdd"));
        auto *del = w.findChild<QAction *>(QStringLiteral("ActDelete"));
        auto *up = w.findChild<QAction *>(QStringLiteral("ActMoveUp"));
        auto *addChild = w.findChild<QAction *>(QStringLiteral("N_AddChild"));
        auto *name = w.findChild<QLineEdit *>(QStringLiteral("EdtName"));
        auto *save = w.findChild<QPushButton *>(QStringLiteral("BtnSave"));
        auto *cancel = w.findChild<QPushButton *>(QStringLiteral("BtnCancel"));
        auto *status = w.findChild<QLabel *>(QStringLiteral("LblStatus"));
        // Widgets and actions are looked up by object name, so renaming one in the form breaks
        // this test at this check.
        QVERIFY(tree && add && del && up && addChild && name && save && cancel && status);
        // Opening repairs the order and selects the income root.
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BalanceType WHERE SortNum=0")).toInt(), 0);
        // The two top-level items are the income root (index 0) and the expense root (index 1).
        QCOMPARE(tree->topLevelItemCount(), 2);
        auto *list = w.findChild<DataGrid *>(QStringLiteral("GridBalanceType"));
        QCOMPARE(list->rowCount(), 3); // the income categories
        // The footer of the name column shows how many rows the grid lists, here 3.
        QCOMPARE(list->footerText(list->columnIndex(QStringLiteral("BalanceTypeName"))), QStringLiteral("3"));
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("收入"));
        // With a root selected, only adding a child is offered. A root has no siblings to add,
        // cannot be deleted and cannot be moved.
        QVERIFY(!add->isEnabled() && !del->isEnabled() && !up->isEnabled());
        QVERIFY(addChild->isEnabled());

        // A system category: the name is locked.
        w.selectCategory(s.dm.FindBalanceTypeIdByName(QStringLiteral("资金转入")));
        QVERIFY(!name->isEnabled());
        QVERIFY(add->isEnabled() && del->isEnabled());

        // Add a child of the expense root, rename, save.
        tree->setCurrentItem(tree->topLevelItem(1));
        // The new child becomes the current item, which is why the following checks read
        // tree->currentItem().
        addChild->trigger();
        QCOMPARE(tree->currentItem()->text(0), CategoryTree::NewCategoryName);
        QCOMPARE(tree->currentItem()->parent(), tree->topLevelItem(1));
        QVERIFY(name->isEnabled());
        name->setText(QStringLiteral("招待费"));
        save->click();
        QCOMPARE(status->text(), QStringLiteral("已保存..."));
        QVERIFY(s.dm.FindBalanceTypeIdByName(QStringLiteral("招待费")) > 0);
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("招待费"));
        name->setText(QStringLiteral("别的"));
        // Cancel reloads the editor from the stored record, discarding the unsaved "别的".
        cancel->click();
        QCOMPARE(status->text(), QStringLiteral("已取消..."));
        QCOMPARE(name->text(), QStringLiteral("招待费"));
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("招待费"));

        // Deleting a used category is refused; an unused one asks first.
        w.selectCategory(s.dm.FindBalanceTypeIdByName(QStringLiteral("招待费")));
        // The queued answer confirms the next question in advance, so the delete goes ahead. After
        // it, the lookup by name returns 0.
        MsgBox::queueAnswer(true);
        del->trigger();
        QCOMPARE(MsgBox::lastShown(), CategoryTree::ConfirmDeleteMessage);
        QCOMPARE(s.dm.FindBalanceTypeIdByName(QStringLiteral("招待费")), 0);
        // The category gets a Balance entry first, so this delete is refused with the in-use
        // message without asking.
        s.useIn(QStringLiteral("Balance"), s.dm.FindBalanceTypeIdByName(QStringLiteral("差旅费")));
        w.selectCategory(s.dm.FindBalanceTypeIdByName(QStringLiteral("差旅费")));
        del->trigger();
        QCOMPARE(MsgBox::lastShown(), CategoryTree::InUseMessage);
        QVERIFY(s.dm.FindBalanceTypeIdByName(QStringLiteral("差旅费")) > 0);

        // Third level: no "添加子类".
        w.selectCategory(s.dm.FindBalanceTypeIdByName(QStringLiteral("差旅费")));
        // The first trigger adds a level-2 child under the level-1 category and selects it. The
        // second adds a level-3 child below that one, and at level 3 adding a child is disabled.
        addChild->trigger();
        addChild->trigger();
        QVERIFY(!addChild->isEnabled());
        // A node with children cannot be deleted, neither from the toolbar nor the menu.
        const int travel = s.dm.FindBalanceTypeIdByName(QStringLiteral("差旅费"));
        w.selectCategory(travel);
        QVERIFY(!del->isEnabled());
        // The context-menu delete action follows the same rule as the toolbar action.
        QVERIFY(!w.findChild<QAction *>(QStringLiteral("N_Delete"))->isEnabled());
        QVERIFY(s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BalanceType WHERE BalanceTypeID=?"), {travel}).toInt() == 1);

        // Moving: the first income category does not move up; moving it down swaps it in the tree.
        QTreeWidgetItem *income = tree->topLevelItem(0);
        const QString first = income->child(0)->text(0), second = income->child(1)->text(0);
        // The first income child cannot move up, so triggering up leaves the order unchanged.
        tree->setCurrentItem(income->child(0));
        up->trigger();
        QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), first);
        w.findChild<QAction *>(QStringLiteral("ActMoveDown"))->trigger();
        QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), second);
        QCOMPARE(tree->topLevelItem(0)->child(1)->text(0), first);
        // The selection follows the moved item to its new position.
        QCOMPARE(tree->currentItem()->text(0), first);
        // A screenshot of the window is written to the temp directory.
        w.grab().save(QDir::temp().filePath(QStringLiteral("Fm_BalanceType.png")));

        // Opened without a connection: the error is reported, the window still opens.
        s.dm.ADOC_NSM.close();
        MsgBox::clearShown();
        TFm_BalanceType lost(s.db());
        QCOMPARE(MsgBox::shown().size(), 1);
    }

private:
    // This environment member lives as long as the test object, across all test functions.
    testwin::Environment m_env;
};

// QTEST_MAIN creates the application object and runs every private slot in declaration order.
QTEST_MAIN(TstCategories)
#include "tst_categories.moc"
