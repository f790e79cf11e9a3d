/*
 * Builds the counterparty window for one kind: a command bar, plus a CustomerGroupTree and a grid
 * over CustomerListModel side by side in a splitter. Group changes go straight to CustomerStore,
 * and loadGroups then rebuilds the whole tree from the store, reselecting a chosen group. Choosing
 * a group sets m_query, loadList reads that list through the ListLoader off the GUI thread, and
 * showList puts the rows into the model. Two flags gate the tree's signals: m_filling during a
 * rebuild, so no list load or rename fires, and m_dragging while rows are dragged, so passing over
 * groups does not reload the list. Grid rows start drags through an event filter on the grid's
 * viewport, and the tree hands drops back as signals handled here.
 */
#include "TFm_CustomerInfo.h"

#include "CustomerGroupTree.h"
#include "CustomerKind.h"
#include "CustomerListModel.h"
#include "DM_Main.h"
#include "DataGrid.h"
#include "InputText.h"
#include "ListWindowKit.h"
#include "MsgBox.h"
#include "RowForEdit.h"
#include "StyleGrid.h"
#include "TFm_CustomerEdit.h"
#include "TFm_Customersearch.h"
#include "TFm_ExportAddress.h"
#include "ToolIcons.h"
#include "TrbPrintPreview.h"
#include "WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDesktopServices>
#include <QDrag>
#include <QHash>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

// m_gridMenu must exist before buildCommands, because commands with a menu text add themselves to
// it, and buildGrid later hands it to the grid. buildTree and buildGrid must both run before the
// splitter takes m_tree and m_grid.
TFm_CustomerInfo::TFm_CustomerInfo(int kind, const TCurrentLogin &login, QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_login(login)
    , m_store(DM_Main->ADOC_NSM)
    , m_loader(new ListLoader<BackgroundReader>(DM_Main->ADOC_NSM.connectionString(), this))
{
    const CustomerKindTexts t = customerKindTexts(kind);
    setObjectName(QStringLiteral("Fm_CustomerInfo"));
    setWindowTitle(t.windowTitle);
    resize(1100, 640);

    m_gridMenu = new QMenu(this);
    QToolBar *bar = buildCommands();
    buildTree();
    buildGrid(t.nameLabel);

    auto *split = new QSplitter(this);
    split->addWidget(m_tree);
    // The grid takes all extra width; 220 plus 880 fills the initial 1100-pixel window.
    split->addWidget(m_grid);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 880});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
    layout->addWidget(m_loader->busyMark());
    DecorateCommands(this);

    m_dragging = false;
    // Runs last, once tree, grid and loader exist. It fills the tree and, through groupSelected,
    // starts the first list read; with no groups at all it reads the list of a default query.
    loadGroups();
}

QToolBar *TFm_CustomerInfo::buildCommands()
{
    QToolBar *bar = ListWindow::commandBar(this);
    // A command of the tool bar; with a menu text also an item of the list's popup menu.
    const auto command = [this, bar](const char *name, const QString &text, const std::function<void()> &run,
                                     const QString &menuText = QString()) {
        // An empty menu text passes no menu, so that command appears on the tool bar only.
        return ListWindow::addCommand(bar, QString::fromLatin1(name), text, run, menuText.isEmpty() ? nullptr : m_gridMenu,
                                      menuText);
    };
    // Both group commands carry the same caption and differ only by tool tip: false adds beside
    // the current group, true adds under it.
    command("ActAddSibling", QStringLiteral("添加组"), [this] { AddGroupClick(false); })->setToolTip(QStringLiteral("添加同级"));
    command("ActAddChild", QStringLiteral("添加组"), [this] { AddGroupClick(true); })->setToolTip(QStringLiteral("添加下级"));
    command("ActDeleteGroup", QStringLiteral("删除组"), [this] { DeleteGroupClick(); });
    bar->addSeparator();
    command("ActAdd", QStringLiteral("添加(&A)"), [this] { AddClick(); }, QStringLiteral("添加(&A)"));
    command("ActDelete", QStringLiteral("删除(&D)"), [this] { DeleteClick(); }, QStringLiteral("删除(&D)"));
    command("ActEdit", QStringLiteral("修改(&E) "), [this] { EditClick(); }, QStringLiteral("修改(&E)"));
    // These two exist only in the grid's popup menu, placed after the twin of the edit command.
    addMenuItem(m_gridMenu, QStringLiteral("N_OpenUrl"), QStringLiteral("打开网站"), [this] { OpenUrlClick(); });
    addMenuItem(m_gridMenu, QStringLiteral("N_SendMail"), QStringLiteral("发送邮件"), [this] { SendMailClick(); });
    bar->addSeparator();
    command("ActExport", QStringLiteral("导出(&O)"), [this] { ExportClick(); });
    command("ActSearch", QStringLiteral("查询(&F)"), [this] { SearchClick(); }, QStringLiteral("查询(&C)"));
    command("ActShowAll", QStringLiteral("显示全部"), [this] { ShowAllClick(); });
    command("ActPrint", QStringLiteral("打印(&P)"), [this] { PrintClick(); }, QStringLiteral("打印(&P)"));
    bar->addSeparator();
    ListWindow::addCloseCommand(bar, this);
    return bar;
}

// Each action gets an object name so it can be found by name. triggered runs the callback with
// this window as context, so the connection ends with the window.
void TFm_CustomerInfo::addMenuItem(QMenu *menu, const QString &name, const QString &text, const std::function<void()> &run)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, run);
}

void TFm_CustomerInfo::buildTree()
{
    m_tree = new CustomerGroupTree(this);
    m_treeMenu = new QMenu(this);
    addMenuItem(m_treeMenu, QStringLiteral("N_AddSiblingGroup"), QStringLiteral("添加同级分组"), [this] { AddGroupClick(false); });
    addMenuItem(m_treeMenu, QStringLiteral("N_AddChildGroup"), QStringLiteral("添加下级分组"), [this] { AddGroupClick(true); });
    addMenuItem(m_treeMenu, QStringLiteral("N_RenameGroup"), QStringLiteral("重命名"), [this] { RenameGroupClick(); });
    addMenuItem(m_treeMenu, QStringLiteral("N_DeleteGroup"), QStringLiteral("删除组"), [this] { DeleteGroupClick(); });
    addMenuItem(m_treeMenu, QStringLiteral("N_MoveToRoot"), QStringLiteral("移到根组"), [this] { MoveToRootClick(); });
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_treeMenu->popup(m_tree->viewport()->mapToGlobal(pos)); });
    // These signals also fire while loadGroups clears and refills the tree; groupSelected and
    // groupRenamedInPlace ignore them while m_filling is set.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { groupSelected(item); });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) { groupRenamedInPlace(item); });
    connect(m_tree, &CustomerGroupTree::customersDropped, this, &TFm_CustomerInfo::dropCustomersOnGroup);
    connect(m_tree, &CustomerGroupTree::groupDropped, this, &TFm_CustomerInfo::dropGroupOnGroup);
    // The tree's drag state is copied into m_dragging so that groupSelected skips reloads while a
    // drag passes over groups.
    connect(m_tree, &CustomerGroupTree::dragStateChanged, this, [this](bool on) { m_dragging = on; });
}

void TFm_CustomerInfo::buildGrid(const QString &nameLabel)
{
    m_model = new CustomerListModel(this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("GridCustomer"));
    m_grid->setColumns({
        DataGridColumn::rowNumber(),
        DataGridColumn::text(QStringLiteral("CustomerName"), nameLabel).withWidth(180),
        DataGridColumn::text(QStringLiteral("ContactMan"), QStringLiteral("联系人")).withWidth(80),
        DataGridColumn::text(QStringLiteral("ContactPhone"), QStringLiteral("联系电话")).withWidth(110),
        DataGridColumn::text(QStringLiteral("MobilePhone"), QStringLiteral("移动电话")).withWidth(110),
        DataGridColumn::text(QStringLiteral("Address"), QStringLiteral("地址")).withWidth(180),
        DataGridColumn::text(QStringLiteral("ZipCode"), QStringLiteral("邮编")).withWidth(60),
        DataGridColumn::text(QStringLiteral("Url"), QStringLiteral("主页")).withWidth(120),
        DataGridColumn::text(QStringLiteral("Email"), QStringLiteral("邮箱")).withWidth(120),
        DataGridColumn::text(QStringLiteral("OICQ"), QStringLiteral("OICQ")).withWidth(80),
        DataGridColumn::text(QStringLiteral("MSN"), QStringLiteral("MSN")).withWidth(100),
        DataGridColumn::text(QStringLiteral("FaxNum"), QStringLiteral("FaxNum")).hidden(),
        DataGridColumn::text(QStringLiteral("Remark"), QStringLiteral("Remark")).hidden(),
        DataGridColumn::number(QStringLiteral("CustomerID"), QStringLiteral("CustomerID")).hidden(false),
    });
    m_grid->setModel(m_model);
    m_grid->setContextMenu(m_gridMenu);
    StyleGrid(m_grid);
    m_grid->useLayoutOf(this);
    connect(m_grid, &DataGrid::doubleClicked, this, &TFm_CustomerInfo::EditClick);
    // The filter sits on the viewport, which receives the mouse presses and moves that eventFilter
    // turns into a counterparty drag.
    m_grid->view()->viewport()->installEventFilter(this);
}

TFm_CustomerInfo::~TFm_CustomerInfo() = default;

// One function for all windows, created on first use. OpenUrlClick and SendMailClick call whatever
// it holds, so replacing it changes how every window opens addresses.
std::function<bool(const QUrl &)> &TFm_CustomerInfo::urlOpener()
{
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

// Callers treat 0 as no group selected.
int TFm_CustomerInfo::currentGroupId() const
{
    return CustomerGroupTree::groupId(m_tree->currentItem());
}

// Returns 0 when no row is current or the row lies outside the model; callers treat 0 as no
// counterparty.
int TFm_CustomerInfo::currentCustomerId() const
{
    const int row = m_grid->currentRow();
    return row >= 0 && row < m_model->rowCount() ? m_model->record(row).CustomerID : 0;
}

// Does nothing when the id is not in the tree.
void TFm_CustomerInfo::selectGroup(int groupId)
{
    if (QTreeWidgetItem *item = m_tree->itemOfGroup(groupId))
        m_tree->setCurrentItem(item);
}

// groups stays empty if the read fails, so the tree ends up cleared and the list of a default
// query is read.
void TFm_CustomerInfo::loadGroups(int selectId)
{
    QVector<CustomerGroupRow> groups;
    try {
        groups = m_store.groups(m_kind);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    m_filling = true;
    // The group to reselect is taken before clear(): an explicit selectId wins, otherwise the
    // current group is kept.
    const int keep = selectId ? selectId : currentGroupId();
    m_tree->clear();
    // Items are built first and linked in a second pass, so a child may come before its parent in
    // the store's order.
    QHash<int, QTreeWidgetItem *> items;
    for (const CustomerGroupRow &g : groups) {
        auto *item = new QTreeWidgetItem(QStringList{g.GroupName});
        item->setData(0, Qt::UserRole, g.GroupID);
        item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        items.insert(g.GroupID, item);
    }
    QHash<int, int> parentOf;
    for (const CustomerGroupRow &g : groups)
        parentOf.insert(g.GroupID, g.ParentGroupID);
    for (const CustomerGroupRow &g : groups) {
        QTreeWidgetItem *parent = items.value(g.ParentGroupID);
        // A parent chain leading back to the group itself would hide it: such a group shows at the top.
        int at = g.ParentGroupID;
        // Walks up the parent chain. For example, if A has parent B and B has parent A: for A, at
        // starts at B, which is not A, so at becomes A; then at equals A, parent is cleared and A
        // goes to the top, and B likewise. A missing id maps to 0 and ends the walk, and the step
        // cap of groups.size() stops a loop that does not pass through the group itself.
        for (qsizetype steps = 0; parent && at != 0 && steps <= groups.size(); ++steps) {
            if (at == g.GroupID)
                parent = nullptr;
            at = parentOf.value(at);
        }
        // A parent id of 0, or one not among the groups, finds no item, so that group is placed at
        // the top.
        if (parent)
            parent->addChild(items.value(g.GroupID));
        else
            m_tree->addTopLevelItem(items.value(g.GroupID));
    }
    m_tree->expandAll();
    // m_filling is cleared only once the tree is complete, so the selection below is the one that
    // loads a list.
    m_filling = false;
    QTreeWidgetItem *select = keep ? m_tree->itemOfGroup(keep) : nullptr;
    // Falls back to the first top-level group when the kept id is gone, for example after it was
    // deleted.
    if (!select)
        select = m_tree->topLevelItem(0);
    if (select) {
        m_tree->setCurrentItem(select);
        groupSelected(select);
    } else {
        m_query = CustomerListQuery{};
        loadList();
    }
}

// Each group choice replaces m_query, so a search or show-all list is left behind as soon as a
// group is picked.
void TFm_CustomerInfo::groupSelected(QTreeWidgetItem *item)
{
    if (m_dragging || m_filling || !item)
        return;
    m_query = CustomerListQuery::group(CustomerGroupTree::groupId(item));
    loadList();
}

// Stores an in-place edit at once. If the store refuses it, the tree is rebuilt from the store, so
// the label returns to its stored name with the group still selected.
void TFm_CustomerInfo::groupRenamedInPlace(QTreeWidgetItem *item)
{
    if (m_filling || !item)
        return;
    try {
        m_store.renameGroup(CustomerGroupTree::groupId(item), item->text(0));
    } catch (const DbError &e) {
        MsgBox::info(this, e.message());
        loadGroups(CustomerGroupTree::groupId(item));
    }
}

void TFm_CustomerInfo::loadList(int keepCustomerId)
{
    // Read off the GUI thread on the reader's own connection; a newer list drops this one.
    const CustomerListQuery query = m_query;
    // The query is copied into the reader lambda, so a later change to m_query does not alter a
    // read already running. The reader builds its own CustomerStore on the database handle it is
    // given.
    m_loader->load<QVector<CustomerRecord>>(
        [query](const Database &db) { return CustomerStore(db).list(query); },
        [this, keepCustomerId](QVector<CustomerRecord> rows) { showList(std::move(rows), keepCustomerId); },
        [this](const QString &message) {
            // On failure the grid is emptied before the message, so it does not keep showing the
            // rows of an earlier query.
            showList({}, 0);
            MsgBox::error(this, message);
        });
}

void TFm_CustomerInfo::showList(QVector<CustomerRecord> rows, int keepCustomerId)
{
    m_model->setRows(std::move(rows));
    // For example, keepCustomerId 42 found at row 5 makes row 5 current. 0, or an id no longer
    // listed, falls back to the first row, and an empty list sets no current row.
    const int at = keepCustomerId ? m_model->rowOf(keepCustomerId) : -1;
    if (at >= 0)
        m_grid->setCurrentRow(at);
    else if (m_model->rowCount() > 0)
        m_grid->setCurrentRow(0);
}

void TFm_CustomerInfo::AddGroupClick(bool child)
{
    QTreeWidgetItem *cur = m_tree->currentItem();
    int parent = 0;
    // A sibling takes the current group's parent, read back from the store; a child takes the
    // current group itself. With no current group the new group gets parent 0.
    if (cur && m_tree->topLevelItemCount() > 0) {
        if (child) {
            parent = CustomerGroupTree::groupId(cur);
        } else {
            const std::optional<CustomerGroupRow> g = m_store.group(CustomerGroupTree::groupId(cur));
            parent = g ? g->ParentGroupID : 0;
        }
    }
    QString name;
    // Cancelling the input adds nothing.
    if (!InputText(this, QStringLiteral("添加新组"), QStringLiteral("请输入新组名"), name))
        return;
    try {
        const int id = m_store.addGroup(m_kind, parent, name, m_login.UserID);
        // Rebuilding with the new id selects the new group.
        loadGroups(id);
    } catch (const DbError &e) {
        MsgBox::info(this, e.message());
    }
}

void TFm_CustomerInfo::RenameGroupClick()
{
    QTreeWidgetItem *cur = m_tree->currentItem();
    if (!cur)
        return;
    QString name;
    if (!InputText(this, QStringLiteral("重命名"), QStringLiteral("请输入新组名"), name))
        return;
    try {
        m_store.renameGroup(CustomerGroupTree::groupId(cur), name);
    } catch (const DbError &e) {
        MsgBox::info(this, e.message());
    }
    // The tree is rebuilt even after a refused rename, with this group still selected.
    loadGroups(CustomerGroupTree::groupId(cur));
}

void TFm_CustomerInfo::MoveToRootClick()
{
    const int id = currentGroupId();
    if (!id)
        return;
    try {
        m_store.moveGroupToRoot(id);
    } catch (const DbError &e) {
        MsgBox::info(this, e.message());
    }
    // Rebuilt whether or not the move succeeded, with the moved group kept selected.
    loadGroups(id);
}

void TFm_CustomerInfo::DeleteGroupClick()
{
    const int id = currentGroupId();
    if (!id)
        return;
    if (!MsgBox::confirm(this, CustomerStore::ConfirmDeleteGroup))
        return;
    try {
        // A group that still holds counterparties or child groups is kept, and its message is
        // shown without a rebuild. Removed and NotFound go on to rebuild the tree.
        switch (m_store.removeGroup(id)) {
        case CustomerStore::RemoveGroupResult::HasCustomers:
            MsgBox::info(this, CustomerStore::GroupHasCustomers);
            return;
        case CustomerStore::RemoveGroupResult::HasChildren:
            MsgBox::info(this, CustomerStore::GroupHasChildren);
            return;
        case CustomerStore::RemoveGroupResult::Removed:
        case CustomerStore::RemoveGroupResult::NotFound:
            break;
        }
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    // Clearing the current item first leaves loadGroups no current group to keep, so it falls back
    // to the first top-level group.
    m_tree->setCurrentItem(nullptr);
    loadGroups();
}

void TFm_CustomerInfo::AddClick()
{
    // New counterparties are filed under the current group, so none can be added while the tree is
    // empty.
    if (m_tree->topLevelItemCount() == 0) {
        MsgBox::info(this, CustomerStore::NoGroupYet);
        return;
    }
    CustomerRecord rec;
    rec.CustomerKind = m_kind;
    rec.GroupID = currentGroupId();
    TFm_CustomerEdit dlg(m_store, rec, this);
    // After Accepted the list is read again and the saved record's id is made current if it is
    // listed.
    if (execModal(&dlg) == QDialog::Accepted)
        loadList(dlg.record().CustomerID);
}

void TFm_CustomerInfo::EditClick()
{
    if (m_model->rowCount() == 0)
        return;
    // Editing works on one row: a multi-row selection is refused rather than editing only the
    // current row.
    if (m_grid->selectedRows().size() >= 2) {
        MsgBox::warning(this, CustomerStore::SelectOneToEdit);
        return;
    }
    const int id = currentCustomerId();
    if (!id)
        return;
    // The record is read fresh from the store through rowForEdit, which is given the CustomerGone
    // message and a list reload. No dialog opens when it yields nothing.
    std::optional<CustomerRecord> rec =
        rowForEdit(this, [&] { return m_store.load(id); }, CustomerStore::CustomerGone, [this] { loadList(); });
    if (!rec)
        return;
    TFm_CustomerEdit dlg(m_store, *rec, this);
    if (execModal(&dlg) == QDialog::Accepted)
        loadList(id);
}

void TFm_CustomerInfo::DeleteClick()
{
    const QList<int> rows = m_grid->selectedRows();
    if (rows.isEmpty())
        return;
    if (!MsgBox::confirm(this, CustomerStore::ConfirmDeleteCustomers))
        return;
    // Selected row numbers are turned into ids before the store call; rows outside the model are
    // skipped.
    QList<int> ids;
    for (int r : rows)
        if (r >= 0 && r < m_model->rowCount())
            ids << m_model->record(r).CustomerID;
    try {
        m_store.remove(ids);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    // The list is read again even after a failed delete, showing what the store still holds.
    loadList();
}

void TFm_CustomerInfo::SearchClick()
{
    TFm_Customersearch dlg(m_kind, this);
    if (execModal(&dlg) != QDialog::Accepted)
        return;
    const CustomerSearch s = dlg.search();
    // An empty search leaves the current query and list in place.
    if (s.isEmpty())
        return;
    m_query = CustomerListQuery::searchFor(s);
    loadList();
}

void TFm_CustomerInfo::ShowAllClick()
{
    m_query = CustomerListQuery::kind(m_kind);
    loadList();
}

void TFm_CustomerInfo::PrintClick()
{
    // Prints the rows currently in the model, that is, whatever the last query listed.
    TrbPrintPreview::showReport(this, customerReport(m_kind, m_model->rows()));
}

void TFm_CustomerInfo::ExportClick()
{
    // The current counterparty is remembered by id, so the same row is made current again after
    // the export dialog if it is still listed.
    const int keep = currentCustomerId();
    TFm_ExportAddress dlg(m_model->rows(), this);
    execModal(&dlg);
    if (const int at = m_model->rowOf(keep); at >= 0)
        m_grid->setCurrentRow(at);
}

void TFm_CustomerInfo::OpenUrlClick()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QString url = m_model->record(row).Url.trimmed();
    // QUrl::fromUserInput accepts an address typed without a scheme; a bare host name is treated
    // as a web address.
    if (!url.isEmpty())
        urlOpener()(QUrl::fromUserInput(url));
}

void TFm_CustomerInfo::SendMailClick()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QString mail = m_model->record(row).Email.trimmed();
    // The address follows mailto: exactly as stored, trimmed only.
    if (!mail.isEmpty())
        urlOpener()(QUrl(QStringLiteral("mailto:") + mail));
}

void TFm_CustomerInfo::dropCustomersOnGroup(const QList<int> &customerIds, int groupId)
{
    // A drop ends the drag, so m_dragging is cleared before selectGroup, letting the selection
    // change load normally. On a store error the tree is rebuilt from the store instead.
    m_dragging = false;
    try {
        WaitCursor wait;
        m_store.moveToGroup(customerIds, groupId);
    } catch (const DbError &e) {
        MsgBox::info(this, e.message());
        loadGroups();
        return;
    }
    selectGroup(groupId);
    m_query = CustomerListQuery::group(groupId);
    loadList();
}

void TFm_CustomerInfo::dropGroupOnGroup(int groupId, int targetGroupId)
{
    m_dragging = false;
    try {
        // Dropping a group onto itself or onto one of its descendants is refused by the store and
        // reported. Every outcome rebuilds the tree with the dragged group selected.
        if (m_store.moveGroup(groupId, targetGroupId) == CustomerStore::MoveGroupResult::OntoItselfOrDescendant)
            MsgBox::info(this, CustomerStore::GroupOntoItself);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    loadGroups(groupId);
}

bool TFm_CustomerInfo::eventFilter(QObject *watched, QEvent *event)
{
    // The press position is recorded on each press. A later move with the left button down that
    // has gone at least startDragDistance from it (Manhattan length), having started over a valid
    // cell, starts a drag and is consumed so the grid does not handle that move. For example, with
    // a distance of 10, a press at (5,5) and a move to (12,9) give 7+4=11 and start the drag.
    if (watched == m_grid->view()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressPos = static_cast<QMouseEvent *>(event)->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            const auto *me = static_cast<QMouseEvent *>(event);
            if ((me->buttons() & Qt::LeftButton)
                && (me->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()
                && m_grid->view()->indexAt(m_pressPos).isValid()) {
                startDrag();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Drags every selected row, not just the one under the press. The ids are written with QDataStream
// under the tree's own MIME type, which is what the tree accepts as counterparty rows.
void TFm_CustomerInfo::startDrag()
{
    QList<int> ids;
    for (int r : m_grid->selectedRows())
        if (r >= 0 && r < m_model->rowCount())
            ids << m_model->record(r).CustomerID;
    if (ids.isEmpty())
        return;
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << ids;
    auto *mime = new QMimeData;
    mime->setData(CustomerGroupTree::CustomerMime, payload);
    auto *drag = new QDrag(m_grid);
    drag->setMimeData(mime);
    // exec returns when the drag ends; m_dragging is cleared afterwards as well, for drags that
    // end without a drop on the tree.
    drag->exec(Qt::MoveAction);
    m_dragging = false;
}
