/*
 * A combo box whose popup is a tree of BalanceType categories held in a QStandardItemModel.
 * fillWithRoots and fillOfType clear the model, put a blank item first and add categories
 * recursively by parent id. The select methods search that tree and point the combo at the item
 * they find. currentId and currentKind read the IdRole and KindRole data of the current item. Call
 * a fill first, since the select methods only see what the last fill built.
 */
#include "CategoryTreeCombo.h"

#include "Database.h"

#include <QHeaderView>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTreeView>

#include <functional>

CategoryTreeCombo::CategoryTreeCombo(QWidget *parent)
    : QComboBox(parent), m_model(new QStandardItemModel(this))
{
    auto *tree = new QTreeView(this);
    tree->setHeaderHidden(true);
    tree->setItemsExpandable(true);
    tree->setRootIsDecorated(true);
    setModel(m_model);
    setView(tree);
    setMaxVisibleItems(20);
    setMinimumContentsLength(12);
}

// The depth limit stops the recursion when parent links form a loop. Rows are collected into a
// vector before recursing, so each nested query runs after this one is fully read. The r.first !=
// parentId guard skips a category that names itself as its parent.
void CategoryTreeCombo::addChildren(const Database &db, QStandardItem *parent, int type, int parentId, int depth)
{
    if (depth > 32)
        return; // a category that is its own ancestor
    QSqlQuery q = db.exec(QStringLiteral("SELECT BalanceTypeID, BalanceTypeName FROM BalanceType "
                                         "WHERE Type = ? AND ParentBalanceTypeID = ? ORDER BY SortNum, BalanceTypeID"),
                          {type, parentId});
    QVector<QPair<int, QString>> rows;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString()});
    for (const auto &r : rows) {
        auto *item = new QStandardItem(r.second);
        item->setData(r.first, IdRole);
        item->setData(Node, KindRole);
        item->setEditable(false);
        parent->appendRow(item);
        if (r.first != parentId)
            addChildren(db, item, type, r.first, depth + 1);
    }
}

// Type 1 is the income root and type 2 the expense root. Both roots and the blank line carry id 0,
// so currentId() is 0 for them and only Node items yield a real id.
void CategoryTreeCombo::fillWithRoots(const Database &db)
{
    m_model->clear();
    auto *blank = new QStandardItem(QStringLiteral("    "));
    blank->setData(0, IdRole);
    blank->setData(Blank, KindRole);
    m_model->appendRow(blank);
    const QString rootNames[2] = {QStringLiteral("收入"), QStringLiteral("支出")};
    for (int type = 1; type <= 2; ++type) {
        auto *root = new QStandardItem(rootNames[type - 1]);
        root->setData(0, IdRole);
        root->setData(type == 1 ? IncomeRoot : ExpenseRoot, KindRole);
        root->setEditable(false);
        m_model->appendRow(root);
        addChildren(db, root, type, 0, 0);
    }
    selectBlank();
}

// One type's top-level categories hang directly under the invisible root, without a heading item.
void CategoryTreeCombo::fillOfType(const Database &db, int type)
{
    m_model->clear();
    auto *blank = new QStandardItem(QString());
    blank->setData(0, IdRole);
    blank->setData(Blank, KindRole);
    m_model->appendRow(blank);
    addChildren(db, m_model->invisibleRootItem(), type, 0, 0);
    selectBlank();
}

// Expands every level before opening, so nested categories show without clicking.
void CategoryTreeCombo::showPopup()
{
    if (auto *tree = qobject_cast<QTreeView *>(view()))
        tree->expandAll();
    QComboBox::showPopup();
}

// A combo's current index is a row under rootModelIndex. To pick a nested item, the root is moved
// to the item's parent and the row is set there. The root is then restored to the top, so the
// popup shows the whole tree again.
void CategoryTreeCombo::selectItem(QStandardItem *item)
{
    if (!item)
        return;
    const QModelIndex idx = item->index();
    setRootModelIndex(idx.parent());
    setCurrentIndex(idx.row());
    setRootModelIndex(QModelIndex());
}

// Walks depth-first in model order, each parent before its children. Returns the first match or
// nullptr.
QStandardItem *CategoryTreeCombo::find(const std::function<bool(QStandardItem *)> &pred) const
{
    std::function<QStandardItem *(QStandardItem *)> walk = [&](QStandardItem *parent) -> QStandardItem * {
        for (int r = 0; r < parent->rowCount(); ++r) {
            QStandardItem *c = parent->child(r);
            if (pred(c))
                return c;
            if (QStandardItem *f = walk(c))
                return f;
        }
        return nullptr;
    };
    return walk(m_model->invisibleRootItem());
}

void CategoryTreeCombo::selectBlank()
{
    selectItem(m_model->item(0));
}

// An id of 0 or less selects the blank line and counts as found. An unknown id also falls back to
// the blank line but returns false. Only Node items match, so the roots with id 0 can never be
// chosen by id.
bool CategoryTreeCombo::selectId(int balanceTypeId)
{
    if (balanceTypeId <= 0) {
        selectBlank();
        return true;
    }
    QStandardItem *item = find([&](QStandardItem *i) { return i->data(KindRole).toInt() == Node && i->data(IdRole).toInt() == balanceTypeId; });
    if (!item) {
        selectBlank();
        return false;
    }
    selectItem(item);
    return true;
}

// Compares trimmed text, so selectName("") matches the blank line (its "    " trims to empty) and
// root names can match too. When nothing matches, the selection is left as it was.
bool CategoryTreeCombo::selectName(const QString &name)
{
    QStandardItem *item = find([&](QStandardItem *i) { return i->text().trimmed() == name.trimmed(); });
    if (!item)
        return false;
    selectItem(item);
    return true;
}

int CategoryTreeCombo::currentId() const
{
    return currentData(IdRole).toInt();
}

CategoryTreeCombo::Kind CategoryTreeCombo::currentKind() const
{
    return Kind(currentData(KindRole).toInt());
}

QString CategoryTreeCombo::currentName() const
{
    return currentText().trimmed();
}
