/*
 * Fills a QComboBox whose view is a tree with categories read through a Children callback, and
 * selects items anywhere in that tree. Each item carries an id in IdRole and a Kind in KindRole.
 * Both fill functions clear the model, add a blank row first and finish by selecting it. Lookups
 * walk the model depth-first, and selectItem moves the combo's root index so that a nested item
 * can become current.
 */
#include "CategoryTreeCombo.h"

#include <QHeaderView>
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

void CategoryTreeCombo::addChildren(const Children &children, QStandardItem *parent, int type, int parentId, int depth)
{
    if (depth > 32)
        return; // a damaged tree where a category is its own ancestor
    // Asked for each (type, parentId) pair; a returned row of another type is skipped together
    // with its whole subtree.
    const QVector<Category> rows = children(type, parentId);
    for (const Category &r : rows) {
        // Below the first level the tree holds children of any type; a picker of one type shows its own.
        if (r.type != type)
            continue;
        auto *item = new QStandardItem(r.name);
        item->setData(r.id, IdRole);
        item->setData(Node, KindRole);
        item->setEditable(false);
        parent->appendRow(item);
        addChildren(children, item, type, r.id, depth + 1);
    }
}

void CategoryTreeCombo::fillWithRoots(const Children &children)
{
    m_model->clear();
    auto *blank = new QStandardItem(QStringLiteral("    "));
    blank->setData(0, IdRole);
    blank->setData(Blank, KindRole);
    m_model->appendRow(blank);
    for (const EntryType type : {EntryType::Income, EntryType::Expense}) {
        // Roots carry id 0, so currentId reports 0 for them and selectId never finds them.
        auto *root = new QStandardItem(type == EntryType::Income ? QStringLiteral("收入") : QStringLiteral("支出"));
        root->setData(0, IdRole);
        root->setData(type == EntryType::Income ? IncomeRoot : ExpenseRoot, KindRole);
        root->setEditable(false);
        m_model->appendRow(root);
        addChildren(children, root, toInt(type), 0, 0);
    }
    selectBlank();
}

void CategoryTreeCombo::fillOfType(const Children &children, EntryType type)
{
    m_model->clear();
    auto *blank = new QStandardItem(QString());
    blank->setData(0, IdRole);
    blank->setData(Blank, KindRole);
    m_model->appendRow(blank);
    // Here the categories sit at top level after the blank, with no root items.
    addChildren(children, m_model->invisibleRootItem(), toInt(type), 0, 0);
    selectBlank();
}

void CategoryTreeCombo::addExtra(int balanceTypeId, const QString &name)
{
    // Appended after everything else at top level as a Node, so selectId can find it by its id.
    auto *item = new QStandardItem(name.isEmpty() ? QString::number(balanceTypeId) : name);
    item->setData(balanceTypeId, IdRole);
    item->setData(Node, KindRole);
    item->setEditable(false);
    m_model->appendRow(item);
}

void CategoryTreeCombo::showPopup()
{
    // Expanded on each opening because the items a fill adds start collapsed.
    if (auto *tree = qobject_cast<QTreeView *>(view()))
        tree->expandAll();
    QComboBox::showPopup();
}

void CategoryTreeCombo::selectItem(QStandardItem *item)
{
    if (!item)
        return;
    const QModelIndex idx = item->index();
    // QComboBox sets the current row only among the children of its root index, so the root is
    // moved to the item's parent for the call and then set back to the top.
    setRootModelIndex(idx.parent());
    setCurrentIndex(idx.row());
    setRootModelIndex(QModelIndex());
}

QStandardItem *CategoryTreeCombo::find(const std::function<bool(QStandardItem *)> &pred) const
{
    // Depth-first, each parent before its children, so the first match in display order is
    // returned; walk is a std::function so that the lambda can call itself.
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

bool CategoryTreeCombo::selectId(int balanceTypeId)
{
    // Zero or negative ids mean no category and count as found.
    if (balanceTypeId <= 0) {
        selectBlank();
        return true;
    }
    // Only Node items match, so roots and the blank, all with id 0, are never picked by id.
    QStandardItem *item = find([&](QStandardItem *i) { return i->data(KindRole).toInt() == Node && i->data(IdRole).toInt() == balanceTypeId; });
    if (!item) {
        selectBlank();
        return false;
    }
    selectItem(item);
    return true;
}

bool CategoryTreeCombo::selectName(const QString &name)
{
    // Both sides are trimmed, so an empty name matches the blank item of either fill.
    QStandardItem *item = find([&](QStandardItem *i) { return i->text().trimmed() == name.trimmed(); });
    if (!item)
        return false;
    selectItem(item);
    return true;
}

int CategoryTreeCombo::currentId() const
{
    // With nothing current, the invalid QVariant converts to 0.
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
