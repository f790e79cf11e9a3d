/*
 * Maintains the income and expense category trees. A tree view sits on the left; on the right a
 * stacked widget shows either a grid of all categories of a root's type (page 0) or the editor of
 * one category (page 1). All data goes through m_tree. Adding, moving and deleting are stored at
 * once and followed by buildTree, which reloads, rebuilds both roots, restores expansion and
 * selects a node. Editor changes are stored only by Save. m_loading mutes change handling while
 * widgets are filled by code; m_dirty marks edits not yet saved, which are dropped when another
 * node is chosen; m_editId names the edited category.
 */
#include "TFm_BalanceType.h"

#include "DM_Main.h"
#include "DataGrid.h"
#include "MsgBox.h"
#include "StyleGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Per-item roles on column 0: the category id, which is 0 on both roots, and the entry type.
constexpr int IdRole = Qt::UserRole + 1;
constexpr int TypeRole = Qt::UserRole + 2;

QString checkMark(const QVariant &v)
{
    // Only the value 1 shows a mark; 0, null or any other value shows an empty cell.
    return v.toInt() == 1 ? QStringLiteral("✔") : QString();
}
} // namespace

// Uses the data module's connection and otherwise works as the database constructor.
TFm_BalanceType::TFm_BalanceType(QWidget *parent)
    : TFm_BalanceType(DM_Main->ADOC_NSM, parent)
{
}

TFm_BalanceType::TFm_BalanceType(const Database &db, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_tree(db)
{
    setObjectName(QStringLiteral("Fm_BalanceType"));
    setWindowTitle(QStringLiteral("收支科目维护"));
    resize(820, 560);
    // buildUi must come first: FormShow fills the tree, grid and editor widgets that buildUi
    // creates.
    buildUi();
    FormShow();
}

QWidget *TFm_BalanceType::buildEditor()
{
    auto *editor = new QWidget(m_stack);
    editor->setObjectName(QStringLiteral("PnlEditor"));
    auto *form = new QFormLayout;
    m_name = new QLineEdit(editor);
    m_name->setObjectName(QStringLiteral("EdtName"));
    // The name and remark lengths are capped by CategoryTree::limits for those column names.
    CategoryTree::limits().limit(m_name, QStringLiteral("BalanceTypeName"));
    m_typeText = new QLineEdit(editor);
    m_typeText->setObjectName(QStringLiteral("EdtType"));
    // The type only shows which root the category belongs to and cannot be changed here.
    m_typeText->setReadOnly(true);
    m_typeText->setEnabled(false);
    m_remark = new QLineEdit(editor);
    m_remark->setObjectName(QStringLiteral("EdtRemark"));
    CategoryTree::limits().limit(m_remark, QStringLiteral("Remark"));
    m_isStat = new QCheckBox(QStringLiteral("是否计入统计"), editor);
    m_isStat->setObjectName(QStringLiteral("ChkIsStat"));
    m_isSystem = new QCheckBox(QStringLiteral("是否系统分类"), editor);
    m_isSystem->setObjectName(QStringLiteral("ChkIsSystemType"));
    // The system flag is display only. showEditor sets it and also uses it to lock the name.
    m_isSystem->setEnabled(false);
    form->addRow(QStringLiteral("分类类目名称"), m_name);
    form->addRow(QStringLiteral("分类类型"), m_typeText);
    form->addRow(QStringLiteral("说明"), m_remark);
    form->addRow(QString(), m_isStat);
    form->addRow(QString(), m_isSystem);
    m_btnSave = new QPushButton(QStringLiteral("保存(&S)"), editor);
    m_btnSave->setObjectName(QStringLiteral("BtnSave"));
    m_btnCancel = new QPushButton(QStringLiteral("取消(&C)"), editor);
    m_btnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnSave);
    buttons->addWidget(m_btnCancel);
    auto *editorLayout = new QVBoxLayout(editor);
    editorLayout->addLayout(form);
    editorLayout->addLayout(buttons);
    editorLayout->addStretch();
    return editor;
}

void TFm_BalanceType::buildUi()
{
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_actAdd = bar->addAction(QStringLiteral("添加(&A)"));
    m_actAdd->setObjectName(QStringLiteral("ActAdd"));
    m_actDelete = bar->addAction(QStringLiteral("删除(&D)"));
    m_actDelete->setObjectName(QStringLiteral("ActDelete"));
    m_actUp = bar->addAction(QStringLiteral("上移"));
    m_actUp->setObjectName(QStringLiteral("ActMoveUp"));
    m_actDown = bar->addAction(QStringLiteral("下移"));
    m_actDown->setObjectName(QStringLiteral("ActMoveDown"));
    bar->addSeparator();
    m_actExit = bar->addAction(QStringLiteral("退出(&X)"));
    m_actExit->setObjectName(QStringLiteral("ActExit"));

    m_menu = new QMenu(this);
    m_nAddSibling = m_menu->addAction(QStringLiteral("添加分类"));
    m_nAddSibling->setObjectName(QStringLiteral("N_AddSibling"));
    m_nAddChild = m_menu->addAction(QStringLiteral("添加子类"));
    m_nAddChild->setObjectName(QStringLiteral("N_AddChild"));
    m_menu->addSeparator();
    m_nUp = m_menu->addAction(QStringLiteral("节点上移"));
    m_nUp->setObjectName(QStringLiteral("N_MoveUp"));
    m_nDown = m_menu->addAction(QStringLiteral("节点下移"));
    m_nDown->setObjectName(QStringLiteral("N_MoveDown"));
    m_menu->addSeparator();
    m_nDelete = m_menu->addAction(QStringLiteral("删除"));
    m_nDelete->setObjectName(QStringLiteral("N_Delete"));

    m_treeView = new QTreeWidget(this);
    m_treeView->setObjectName(QStringLiteral("TreeBalanceType"));
    m_treeView->setHeaderHidden(true);
    m_treeView->setContextMenuPolicy(Qt::CustomContextMenu);

    // Right: the list of a root, or the editor of a category.
    m_stack = new QStackedWidget(this);
    // The stack gets the grid first and the editor second. showRootList and showEditor switch
    // pages by these indices, 0 and 1.
    m_grid = new DataGrid(m_stack);
    m_grid->setObjectName(QStringLiteral("GridBalanceType"));
    m_listModel = new QStandardItemModel(this);
    // The header labels are field names, in the order showRootList fills each row. The grid
    // columns below name the same fields.
    m_listModel->setHorizontalHeaderLabels({QStringLiteral("BalanceTypeID"), QStringLiteral("BalanceTypeName"),
                                            QStringLiteral("Type"), QStringLiteral("IsStat"),
                                            QStringLiteral("IsSystemType"), QStringLiteral("Remark")});
    m_grid->setColumns({
        DataGridColumn::rowNumber(),
        DataGridColumn::text(QStringLiteral("BalanceTypeName"), QStringLiteral("分类类目名称")).withWidth(180).withCount(),
        DataGridColumn::text(QStringLiteral("Type"), QStringLiteral("类型")).withDisplay([](const QVariant &v) {
            // A type of 1 shows as income; every other value shows as expense.
            return v.toInt() == 1 ? QStringLiteral("收入") : QStringLiteral("支出");
        }),
        DataGridColumn::text(QStringLiteral("IsStat"), QStringLiteral("是否计入统计"))
            .withDisplay(checkMark).withAlignment(Qt::AlignCenter),
        DataGridColumn::text(QStringLiteral("IsSystemType"), QStringLiteral("是否系统分类"))
            .withDisplay(checkMark).withAlignment(Qt::AlignCenter),
        DataGridColumn::text(QStringLiteral("Remark"), QStringLiteral("说明")).withWidth(200),
    });
    m_grid->setModel(m_listModel);
    StyleGrid(m_grid);
    m_grid->setFooterVisible(true);
    m_grid->setGroupingAllowed(false);
    m_stack->addWidget(m_grid);

    m_stack->addWidget(buildEditor());

    auto *split = new QSplitter(this);
    split->addWidget(m_treeView);
    split->addWidget(m_stack);
    split->setStretchFactor(1, 1);
    split->setSizes({260, 540});

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LblStatus"));
    m_status->setFrameShape(QFrame::StyledPanel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
    layout->addWidget(m_status);

    connect(m_treeView, &QTreeWidget::currentItemChanged, this, &TFm_BalanceType::onCurrentItemChanged);
    connect(m_treeView, &QWidget::customContextMenuRequested, this, &TFm_BalanceType::treeContextMenu);
    connect(m_actAdd, &QAction::triggered, this, &TFm_BalanceType::AddSiblingClick);
    connect(m_nAddSibling, &QAction::triggered, this, &TFm_BalanceType::AddSiblingClick);
    connect(m_nAddChild, &QAction::triggered, this, &TFm_BalanceType::AddChildClick);
    // The toolbar and menu up/down commands share MoveClick; only the sign of the direction
    // matters.
    connect(m_actUp, &QAction::triggered, this, [this] { MoveClick(-1); });
    connect(m_nUp, &QAction::triggered, this, [this] { MoveClick(-1); });
    connect(m_actDown, &QAction::triggered, this, [this] { MoveClick(+1); });
    connect(m_nDown, &QAction::triggered, this, [this] { MoveClick(+1); });
    connect(m_actDelete, &QAction::triggered, this, &TFm_BalanceType::DeleteClick);
    connect(m_nDelete, &QAction::triggered, this, &TFm_BalanceType::DeleteClick);
    connect(m_actExit, &QAction::triggered, this, &QDialog::reject);
    connect(m_btnSave, &QPushButton::clicked, this, &TFm_BalanceType::BtnSaveClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &TFm_BalanceType::BtnCancelClick);
    // textEdited and clicked fire only on user input, not on setText or setChecked. Together with
    // the m_loading check, only the user's edits mark the editor dirty.
    const auto markDirty = [this] {
        if (!m_loading)
            m_dirty = true;
    };
    connect(m_name, &QLineEdit::textEdited, this, markDirty);
    connect(m_remark, &QLineEdit::textEdited, this, markDirty);
    connect(m_isStat, &QCheckBox::clicked, this, markDirty);
    // Leaving the name input shows its text on the node.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        // The node shows the typed name as soon as the name box loses focus, before any save.
        // findItem returns nothing for a root (0) or right after a rebuild (-1), so nothing
        // changes then.
        if (auto *item = findItem(m_editId))
            item->setText(0, m_name->text());
    });
}

void TFm_BalanceType::FormShow()
{
    try {
        // The sort numbers are repaired before the first build. If either step throws, the error
        // is shown and the tree stays empty.
        m_tree.repairSortNum();
        buildTree(0, 1);
    } catch (const DbError &e) {
        reportError(e);
    }
}

void TFm_BalanceType::reportError(const std::exception &e)
{
    // A DbError shows its own message; any other exception shows what() decoded as local 8-bit
    // text.
    const auto *dbe = dynamic_cast<const DbError *>(&e);
    MsgBox::error(this, dbe ? dbe->message() : QString::fromLocal8Bit(e.what()));
}

void TFm_BalanceType::addChildren(QTreeWidgetItem *parent, int type, int parentId)
{
    for (const CategoryRecord &r : m_tree.children(type, parentId)) {
        auto *item = new QTreeWidgetItem(parent, {r.BalanceTypeName});
        item->setData(0, IdRole, r.BalanceTypeID);
        item->setData(0, TypeRole, r.Type);
        // depth counts the ancestors of the new item, with a root counting 1. A category directly
        // under a root has depth 1, and children of a node at depth 64 or more are not loaded.
        int depth = 0;
        for (QTreeWidgetItem *p = parent; p; p = p->parent())
            ++depth;
        if (depth < 64) // a broken parent chain must not recurse for ever
            addChildren(item, type, r.BalanceTypeID);
    }
}

void TFm_BalanceType::buildTree(int selectId, int selectRootType)
{
    // Expanded ids are collected before clear() destroys the items. Both roots carry id 0, so they
    // share one entry; they are expanded again below anyway.
    QSet<int> expanded;
    for (QTreeWidgetItemIterator it(m_treeView); *it; ++it)
        if ((*it)->isExpanded())
            expanded.insert((*it)->data(0, IdRole).toInt());
    // While m_loading is set, currentItemChanged signals from clear() and from filling return at
    // once in onCurrentItemChanged.
    m_loading = true;
    m_treeView->clear();
    m_tree.reload();
    // Income is added first and expense second, so top-level index 0 is income and index 1 is
    // expense; the fallback selection below relies on this.
    for (int type : {toInt(EntryType::Income), toInt(EntryType::Expense)}) {
        auto *root = new QTreeWidgetItem(m_treeView, {CategoryTree::rootName(type)});
        root->setData(0, IdRole, 0);
        root->setData(0, TypeRole, type);
        addChildren(root, type, 0);
        root->setExpanded(true);
    }
    for (QTreeWidgetItemIterator it(m_treeView); *it; ++it)
        if (expanded.contains((*it)->data(0, IdRole).toInt()))
            (*it)->setExpanded(true);
    m_loading = false;
    // -1 matches no node until the selection handler sets the real edit id.
    m_editId = -1;
    // If the id is not found, the root of selectRootType is used: the expense value picks index 1
    // and any other value picks income.
    QTreeWidgetItem *sel = selectId > 0 ? findItem(selectId) : nullptr;
    if (!sel)
        sel = m_treeView->topLevelItem(selectRootType == toInt(EntryType::Expense) ? 1 : 0);
    for (QTreeWidgetItem *p = sel->parent(); p; p = p->parent())
        p->setExpanded(true);
    m_treeView->setCurrentItem(sel);
    // Called directly so the page and commands match the new selection even when the signal path
    // has already run. A second run with no previous item only repeats the same display.
    onCurrentItemChanged(sel, nullptr);
}

QTreeWidgetItem *TFm_BalanceType::findItem(int id) const
{
    // Roots carry 0 and m_editId may be -1, so no id of 0 or below is ever searched.
    if (id <= 0)
        return nullptr;
    for (QTreeWidgetItemIterator it(m_treeView); *it; ++it)
        if ((*it)->data(0, IdRole).toInt() == id)
            return *it;
    return nullptr;
}

bool TFm_BalanceType::selectCategory(int balanceTypeId)
{
    QTreeWidgetItem *item = findItem(balanceTypeId);
    if (!item)
        return false;
    // Selecting through setCurrentItem lets onCurrentItemChanged switch the page as a click would.
    m_treeView->setCurrentItem(item);
    return true;
}

int TFm_BalanceType::currentCategoryId() const
{
    QTreeWidgetItem *item = m_treeView->currentItem();
    return item ? item->data(0, IdRole).toInt() : 0;
}

void TFm_BalanceType::discardPending(QTreeWidgetItem *item)
{
    // Changes not stored are dropped; the node shows the stored name again.
    if (item && m_editId > 0)
        if (const auto r = m_tree.find(m_editId))
            item->setText(0, r->BalanceTypeName);
    // m_editId is still the category that was being edited, so the node gets back that category's
    // stored name.
    m_dirty = false;
}

void TFm_BalanceType::onCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (m_loading)
        return;
    // The previous node's unsaved edits are dropped without asking. This must run before
    // showEditor changes m_editId, or the wrong node's text would be restored.
    if (previous && previous != current && m_dirty)
        discardPending(previous);
    m_dirty = false;
    if (!current) {
        updateCommands();
        return;
    }
    const int id = current->data(0, IdRole).toInt();
    if (id == 0) {
        m_editId = 0;
        showRootList(current->data(0, TypeRole).toInt());
    } else if (const auto r = m_tree.find(id)) {
        showEditor(*r);
    }
    updateCommands();
}

void TFm_BalanceType::showRootList(int type)
{
    m_listModel->removeRows(0, m_listModel->rowCount());
    for (const CategoryRecord &r : m_tree.ofType(type)) {
        QList<QStandardItem *> row;
        const QVariantList values{r.BalanceTypeID, r.BalanceTypeName, r.Type, r.IsStat, r.IsSystemType, r.Remark};
        for (const QVariant &v : values) {
            auto *cell = new QStandardItem;
            // Raw values go in under EditRole, and the grid's display functions turn them into
            // text.
            cell->setData(v, Qt::EditRole);
            cell->setEditable(false);
            row << cell;
        }
        m_listModel->appendRow(row);
    }
    // The footer is refreshed after the rows change, which keeps the name column's count in step
    // with the list.
    m_grid->refreshFooter();
    m_stack->setCurrentIndex(0);
}

void TFm_BalanceType::showEditor(const CategoryRecord &rec)
{
    // m_loading covers the field updates, so nothing done here can mark the editor dirty.
    m_loading = true;
    m_editId = rec.BalanceTypeID;
    m_name->setText(rec.BalanceTypeName);
    // System categories cannot be renamed, but their remark and statistics flag stay editable.
    m_name->setEnabled(rec.IsSystemType != 1);
    m_typeText->setText(CategoryTree::rootName(rec.Type));
    m_remark->setText(rec.Remark);
    m_isStat->setChecked(rec.IsStat == 1);
    m_isSystem->setChecked(rec.IsSystemType == 1);
    m_loading = false;
    m_stack->setCurrentIndex(1);
}

void TFm_BalanceType::updateCommands()
{
    QTreeWidgetItem *item = m_treeView->currentItem();
    const int id = item ? item->data(0, IdRole).toInt() : 0;
    const bool category = item && id > 0;
    // Both the nodes shown and the stored children are checked. A node below the depth cap shows
    // no children but may still have some stored, and it then cannot be deleted.
    const bool childless = category && item->childCount() == 0 && !m_tree.hasChildren(id);
    m_actAdd->setEnabled(category);
    m_actUp->setEnabled(category);
    m_actDown->setEnabled(category);
    m_actDelete->setEnabled(childless);
    m_nAddSibling->setEnabled(category);
    // Roots may always get a child; a category may only when canAddChild allows it.
    m_nAddChild->setEnabled(item && (id == 0 || m_tree.canAddChild(id)));
    m_nUp->setEnabled(category);
    m_nDown->setEnabled(category);
    m_nDelete->setEnabled(childless);
}

void TFm_BalanceType::treeContextMenu(const QPoint &pos)
{
    QTreeWidgetItem *item = m_treeView->itemAt(pos);
    if (!item)
        return; // beside the nodes: no menu
    // The menu acts on the current item, so the clicked node is selected before the menu pops up.
    m_treeView->setCurrentItem(item);
    m_menu->popup(m_treeView->viewport()->mapToGlobal(pos));
}

void TFm_BalanceType::AddSiblingClick()
{
    const int id = currentCategoryId();
    if (id <= 0)
        return;
    try {
        const int newId = m_tree.addSibling(id);
        // A result of 0 or less means nothing was added, and the tree is not rebuilt.
        if (newId > 0)
            buildTree(newId, 1);
    } catch (const DbError &e) {
        reportError(e);
    }
}

void TFm_BalanceType::AddChildClick()
{
    QTreeWidgetItem *item = m_treeView->currentItem();
    if (!item)
        return;
    const int id = item->data(0, IdRole).toInt();
    const int type = item->data(0, TypeRole).toInt();
    // A root (id 0) goes straight to addChild; the new child's type comes from the item's type
    // role.
    if (id > 0 && !m_tree.canAddChild(id))
        return;
    try {
        const int newId = m_tree.addChild(type, id);
        if (newId > 0)
            buildTree(newId, type);
    } catch (const DbError &e) {
        reportError(e);
    }
}

void TFm_BalanceType::MoveClick(int direction)
{
    const int id = currentCategoryId();
    if (id <= 0)
        return;
    try {
        const bool moved = direction < 0 ? m_tree.moveUp(id) : m_tree.moveDown(id);
        // A failed move, such as moving up the first node, leaves the tree as it is.
        if (moved)
            buildTree(id, 1);
    } catch (const DbError &e) {
        reportError(e);
    }
}

void TFm_BalanceType::DeleteClick()
{
    QTreeWidgetItem *item = m_treeView->currentItem();
    const int id = currentCategoryId();
    if (id <= 0 || !item || item->childCount() > 0)
        return;
    try {
        // Use is checked before asking for confirmation. remove() checks again and may still
        // refuse, for example if the category came into use in the meantime.
        if (m_tree.isUsed(id)) {
            MsgBox::warning(this, CategoryTree::InUseMessage);
            return;
        }
        if (!MsgBox::confirm(this, CategoryTree::ConfirmDeleteMessage))
            return;
        // The parent and type are read before the rebuild destroys the item. The parent becomes
        // selected afterwards; if the parent is a root (id 0), the fallback picks the root of the
        // same type.
        const int parentId = item->parent() ? item->parent()->data(0, IdRole).toInt() : 0;
        const int type = item->data(0, TypeRole).toInt();
        switch (m_tree.remove(id)) {
        case CategoryTree::RemoveResult::InUse:
            MsgBox::warning(this, CategoryTree::InUseMessage);
            return;
        case CategoryTree::RemoveResult::HasChildren:
            return;
        case CategoryTree::RemoveResult::Removed:
        // A category already gone is treated as removed, so the rebuild shows what is stored now.
        case CategoryTree::RemoveResult::NotFound:
            m_dirty = false;
            buildTree(parentId, type);
            return;
        }
    } catch (const DbError &e) {
        reportError(e);
    }
}

void TFm_BalanceType::BtnSaveClick()
{
    const auto old = m_tree.find(m_editId);
    if (!old)
        return;
    // The form starts from the stored record, so the type, system flag and other fields not shown
    // are saved unchanged; only the name, remark and statistics flag come from the inputs.
    CategoryRecord rec = *old;
    rec.BalanceTypeName = m_name->text();
    rec.Remark = m_remark->text();
    rec.IsStat = m_isStat->isChecked() ? 1 : 0;
    try {
        m_tree.save(rec);
    } catch (const DbError &e) {
        reportError(e);
        return;
    }
    m_dirty = false;
    // Re-reads after saving, so the node and the editor show the stored values rather than the raw
    // input.
    if (const auto saved = m_tree.find(m_editId)) {
        if (auto *item = findItem(m_editId))
            item->setText(0, saved->BalanceTypeName);
        showEditor(*saved);
    }
    m_status->setText(QStringLiteral("已保存..."));
}

void TFm_BalanceType::BtnCancelClick()
{
    // The editor is refilled from the stored record first, so the node below takes back the stored
    // name.
    if (const auto r = m_tree.find(m_editId))
        showEditor(*r);
    if (auto *item = findItem(m_editId))
        item->setText(0, m_name->text());
    m_dirty = false;
    m_status->setText(QStringLiteral("已取消..."));
}
