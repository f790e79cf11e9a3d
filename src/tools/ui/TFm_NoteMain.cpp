/*
 * Builds the notes window: a category tree on the left, and on the right a grid of the current
 * category's notes above a read-only viewer of the selected note's body. All reads and writes go
 * through a NoteStore. Selecting, clicking or expanding a node goes through checkAccess, which
 * asks for a protected category's password and remembers a pass in m_unlocked; loadNotes then
 * fills the model, and showCurrentNote renders the body. m_busy marks tree changes the window
 * makes itself so the tree's signal handlers ignore them, and m_loadedType records whose notes the
 * grid holds. m_shown holds off password prompts until the window first appears; after that, each
 * activation queues FormActivate.
 */
#include "TFm_NoteMain.h"

#include "DataGrid.h"
#include "InputText.h"
#include "ListWindowKit.h"
#include "MsgBox.h"
#include "RowForEdit.h"
#include "NoteLinks.h"
#include "NoteRichEdit.h"
#include "RtfReader.h"
#include "StyleGrid.h"
#include "TFm_AddNote.h"
#include "TFm_NotePassword.h"
#include "ToolIcons.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Each tree item keeps its category's TypeID under this role. idOf reads it back and gives 0 for a
// null item, which callers treat as "no category".
constexpr int IdRole = Qt::UserRole + 1;
}

TFm_NoteMain::TFm_NoteMain(const TCurrentLogin &login, const Database &db, QWidget *parent)
    : QWidget(parent)
    , m_login(login)
    , m_store(db)
{
    setObjectName(QStringLiteral("Fm_NoteMain"));
    setWindowTitle(QStringLiteral("出纳记事"));
    resize(1000, 640);

    // buildTree creates m_tree and m_treeMenu, which the connections further down use, so it has
    // to run before them.
    QWidget *left = buildTree();

    // --- notes -------------------------------------------------------------------------------------
    auto *right = new QWidget(this);
    QToolBar *noteBar = ListWindow::commandBar(right, QStringLiteral("NoteBar"));
    m_noteMenu = new QMenu(this);
    using ListWindow::addCommand;
    addCommand(noteBar, QStringLiteral("ActAdd"), QStringLiteral(" 添加(&A)"), [this] { AddNoteClick(); }, m_noteMenu, QStringLiteral("添加"));
    addCommand(noteBar, QStringLiteral("ActDelete"), QStringLiteral("删除(&D)"), [this] { DeleteNoteClick(); }, m_noteMenu, QStringLiteral("删除"));
    addCommand(noteBar, QStringLiteral("ActEdit"), QStringLiteral("修改(&E)"), [this] { EditNoteClick(); }, m_noteMenu, QStringLiteral("修改"));
    noteBar->addSeparator();
    ListWindow::addCloseCommand(noteBar, this);

    // The header names double as field names: loadNotes fills each row in this same order (NoteID,
    // Subject, NoteDate, Property), and currentNoteId and findRow look cells up by "NoteID".
    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("NoteID"), QStringLiteral("Subject"), QStringLiteral("NoteDate"),
                                        QStringLiteral("Property")});
    m_grid = new DataGrid(right);
    m_grid->setObjectName(QStringLiteral("GridNote"));
    m_grid->setColumns({
        DataGridColumn::rowNumber(),
        DataGridColumn::text(QStringLiteral("Subject"), QStringLiteral("主题")).withWidth(320),
        DataGridColumn::date(QStringLiteral("NoteDate"), QStringLiteral("发生日期")).withWidth(100),
        DataGridColumn::text(QStringLiteral("Property"), QStringLiteral("性质")).withWidth(100),
        DataGridColumn::number(QStringLiteral("NoteID"), QStringLiteral("NoteID")).hidden(false),
    });
    m_grid->setModel(m_model);
    m_grid->setContextMenu(m_noteMenu);
    m_grid->setGroupingAllowed(false);
    m_grid->useLayoutOf(this);

    m_view = new QTextBrowser(right);
    m_view->setObjectName(QStringLiteral("ViewContent"));
    // The browser follows no link itself; every clicked anchor goes to openNoteLink instead.
    m_view->setOpenLinks(false);
    m_view->setReadOnly(true);
    connect(m_view, &QTextBrowser::anchorClicked, this, [](const QUrl &url) { openNoteLink(url); });

    auto *notesSplit = new QSplitter(Qt::Vertical, right);
    notesSplit->addWidget(m_grid);
    notesSplit->addWidget(m_view);
    notesSplit->setStretchFactor(0, 1);
    notesSplit->setStretchFactor(1, 2);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(noteBar);
    rightLayout->addWidget(notesSplit, 1);
    rightLayout->addWidget(ListWindow::statusLine(this));

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({300, 700});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    connect(m_tree, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_treeMenu->exec(m_tree->viewport()->mapToGlobal(pos)); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TFm_NoteMain::currentItemChanged);
    // A click on the node that is already current raises no currentItemChanged. This handler
    // covers it: a category left selected without its notes, after a refused or cancelled prompt,
    // is checked again on the next click. The m_loadedType test skips a reload when its notes are
    // already shown.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (!m_busy && item && idOf(item) != m_loadedType && checkAccess(idOf(item)))
            loadNotes(idOf(item));
    });
    connect(m_tree, &QTreeWidget::itemExpanded, this, &TFm_NoteMain::itemExpanded);
    connect(m_tree, &QTreeWidget::itemChanged, this, &TFm_NoteMain::itemChanged);
    connect(m_grid, &DataGrid::currentRowChanged, this, &TFm_NoteMain::showCurrentNote);
    connect(m_grid, &DataGrid::doubleClicked, this, &TFm_NoteMain::EditNoteClick);

    // Opening: a first category when there is none, then the tree with its first node current.
    try {
        // A failure here is only reported; loadTree still runs with whatever categories the store
        // returns.
        m_store.ensureCategory(m_login.UserID);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    // Selects the first top-level node. Because m_shown is still false, a protected category is
    // refused without a prompt here, and its notes wait for the queued FormActivate after the
    // first show.
    loadTree(0);
    DecorateCommands(this);
}

TFm_NoteMain::~TFm_NoteMain()
{
    // The child widgets go after this destructor has run; the signals they send while going (the
    // current row or item changing) must not reach this half-destroyed window.
    const auto children = findChildren<QObject *>();
    for (QObject *child : children)
        QObject::disconnect(child, nullptr, this, nullptr);
}

QWidget *TFm_NoteMain::buildTree()
{
    // --- category tree with its small toolbar and menu -------------------------------------------
    auto *left = new QWidget(this);
    auto *treeBar = new QToolBar(left);
    treeBar->setIconSize(QSize(16, 16));
    m_treeMenu = new QMenu(this);
    m_treeMenu->setObjectName(QStringLiteral("MenuNoteType"));
    // Only the toolbar actions ask for theme icons; the menu actions below stay text-only.
    QAction *addSibling = command(QStringLiteral("BtnAddSibling"), QStringLiteral("添加同级节点"), QStringLiteral("list-add"));
    QAction *addChild = command(QStringLiteral("BtnAddChild"), QStringLiteral("添加子节点"), QStringLiteral("folder-new"));
    QAction *delNode = command(QStringLiteral("BtnDeleteNode"), QStringLiteral("删除当前节点"), QStringLiteral("list-remove"));
    // Small buttons with their hints; text only where the icon theme has no picture.
    bool allIcons = true;
    for (QAction *a : {addSibling, addChild, delNode}) {
        a->setToolTip(a->text());
        treeBar->addAction(a);
        // A single action without a theme icon turns allIcons false, so the bar shows all three as
        // text rather than a mix of pictures and words.
        allIcons = allIcons && !a->icon().isNull();
    }
    treeBar->setToolButtonStyle(allIcons ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
    QAction *mChild = command(QStringLiteral("N_AddChild"), QStringLiteral("添加子节点"));
    QAction *mSibling = command(QStringLiteral("N_AddSibling"), QStringLiteral("添加同级节点"));
    QAction *mRename = command(QStringLiteral("N_Rename"), QStringLiteral("重命名"));
    QAction *mDelete = command(QStringLiteral("N_DeleteNode"), QStringLiteral("删除节点"));
    QAction *mPassword = command(QStringLiteral("N_SetPassword"), QStringLiteral("设置访问密码"));
    m_treeMenu->addAction(mChild);
    m_treeMenu->addAction(mSibling);
    m_treeMenu->addAction(mRename);
    m_treeMenu->addSeparator();
    m_treeMenu->addAction(mDelete);
    m_treeMenu->addSeparator();
    m_treeMenu->addAction(mPassword);

    m_tree = new QTreeWidget(left);
    m_tree->setObjectName(QStringLiteral("TreeNoteType"));
    m_tree->setHeaderHidden(true);
    // Renaming happens in place: the edit key or a click on the already selected node opens the
    // editor, and itemChanged stores the result.
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(treeBar);
    leftLayout->addWidget(m_tree, 1);
    // The toolbar button and the context-menu entry of each command share one slot.
    for (QAction *a : {addChild, mChild})
        connect(a, &QAction::triggered, this, &TFm_NoteMain::AddChildClick);
    for (QAction *a : {addSibling, mSibling})
        connect(a, &QAction::triggered, this, &TFm_NoteMain::AddSiblingClick);
    for (QAction *a : {delNode, mDelete})
        connect(a, &QAction::triggered, this, &TFm_NoteMain::DeleteNodeClick);
    connect(mRename, &QAction::triggered, this, &TFm_NoteMain::RenameClick);
    connect(mPassword, &QAction::triggered, this, &TFm_NoteMain::SetPasswordClick);
    return left;
}

QAction *TFm_NoteMain::command(const QString &name, const QString &text, const QString &icon)
{
    // Actions are owned by the window. An icon is set only when a name is given and the current
    // theme provides it; buildTree's isNull test depends on that.
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    if (!icon.isEmpty() && QIcon::hasThemeIcon(icon))
        a->setIcon(QIcon::fromTheme(icon));
    return a;
}

int TFm_NoteMain::idOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, IdRole).toInt() : 0;
}

QTreeWidgetItem *TFm_NoteMain::itemOf(int typeId) const
{
    // Depth-first walk over every item, collapsed children included; returns the first item with
    // that id, or nullptr.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (idOf(*it) == typeId)
            return *it;
    return nullptr;
}

int TFm_NoteMain::currentTypeId() const
{
    return idOf(m_tree->currentItem());
}

int TFm_NoteMain::currentNoteId() const
{
    const int row = m_grid->currentRow();
    // Reads the NoteID field of the grid's current row; 0 when no row is current.
    return row < 0 ? 0 : m_grid->fieldValue(row, QStringLiteral("NoteID")).toInt();
}

bool TFm_NoteMain::notesReady() const
{
    // loadNotes sets m_loadedType, and loadTree and refused selections reset it to 0. The note
    // commands and showCurrentNote act only while a category's notes are actually loaded.
    return m_loadedType > 0 && m_tree->topLevelItemCount() > 0;
}

void TFm_NoteMain::loadTree(int selectTypeId)
{
    QVector<NoteCategory> cats;
    // On a read error the message is shown and the tree is rebuilt empty.
    try {
        cats = m_store.categories();
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    // Keeps clear() and the item insertions below from driving currentItemChanged and the access
    // check halfway through the rebuild.
    m_busy = true;
    m_tree->clear();
    QHash<int, QTreeWidgetItem *> items;
    // The first pass makes one item per category keyed by TypeID, so the second pass can attach
    // children whatever order the categories arrive in.
    for (const NoteCategory &c : cats) {
        auto *item = new QTreeWidgetItem({c.TypeName});
        item->setData(0, IdRole, c.TypeID);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        if (c.isProtected() && QIcon::hasThemeIcon(QStringLiteral("object-locked")))
            item->setIcon(0, QIcon::fromTheme(QStringLiteral("object-locked")));
        items.insert(c.TypeID, item);
    }
    // Parents first where they exist; a category whose parent is missing shows at the top level.
    for (const NoteCategory &c : cats) {
        // A category naming itself as its own parent goes to the top level rather than being added
        // under itself.
        QTreeWidgetItem *parent = c.ParentTypeID != c.TypeID ? items.value(c.ParentTypeID) : nullptr;
        if (parent)
            parent->addChild(items[c.TypeID]);
        else
            m_tree->addTopLevelItem(items[c.TypeID]);
    }
    m_busy = false;
    // When selectTypeId is 0 or no longer exists, for example after a delete, the first top-level
    // node is taken.
    QTreeWidgetItem *target = selectTypeId ? itemOf(selectTypeId) : nullptr;
    if (!target)
        target = m_tree->topLevelItem(0);
    // The grid and viewer are emptied first, so no notes stay on show for a category that has not
    // been checked again. setCurrentItem then fires currentItemChanged with m_busy false, which
    // loads the target's notes if access passes.
    m_loadedType = 0;
    m_model->removeRows(0, m_model->rowCount());
    m_view->clear();
    if (target)
        m_tree->setCurrentItem(target); // runs the access check
}

void TFm_NoteMain::loadNotes(int typeId)
{
    QVector<NoteRecord> notes;
    try {
        // On a read error nothing changes: the old rows and m_loadedType stay as they were.
        notes = m_store.notes(typeId);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    // Reloading the same category keeps the selected note. For example, after editing note 42 in
    // category 7, keep is 42 and selectKeyOrFirst selects it again; switching category passes 0,
    // so the first row is taken. This must be read before m_loadedType and the rows change.
    const int keep = m_loadedType == typeId ? currentNoteId() : 0;
    m_loadedType = typeId;
    m_model->removeRows(0, m_model->rowCount());
    for (const NoteRecord &n : notes) {
        QList<QStandardItem *> row;
        // Cells hold the typed values (number, string, date time) under EditRole, not display
        // text, and are made read-only.
        for (const QVariant &v : {QVariant(n.NoteID), QVariant(n.Subject), QVariant(n.NoteDate), QVariant(n.Property)}) {
            auto *cell = new QStandardItem;
            cell->setData(v, Qt::EditRole);
            cell->setEditable(false);
            row << cell;
        }
        m_model->appendRow(row);
    }
    m_grid->selectKeyOrFirst(QStringLiteral("NoteID"), keep);
    // The viewer is refreshed here as well, so the body shown follows the reloaded rows.
    showCurrentNote();
}

void TFm_NoteMain::showCurrentNote()
{
    // The viewer stays blank until a category's notes are loaded, even if the grid still has a
    // current row.
    const int id = notesReady() ? currentNoteId() : 0;
    if (id <= 0) {
        m_view->clear();
        return;
    }
    try {
        const auto rec = m_store.load(id);
        // A note that load no longer finds renders as empty content rather than an error. After
        // the RTF is read into the viewer's document, markLinks runs on it.
        RtfReader::load(rec ? rec->Content : QString(), m_view->document());
        NoteLinks::markLinks(m_view->document());
    } catch (const DbError &e) {
        m_view->clear();
        MsgBox::error(this, e.message());
    }
}

bool TFm_NoteMain::checkAccess(int typeId)
{
    // Order of the checks: an invalid id fails; an unlocked id passes without touching the store;
    // a missing category fails; an unprotected one passes; a protected one prompts.
    if (typeId <= 0)
        return false;
    if (m_unlocked.contains(typeId))
        return true;
    std::optional<NoteCategory> c;
    try {
        c = m_store.category(typeId);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return false;
    }
    if (!c)
        return false;
    if (c->isProtected()) {
        // Before the window is shown nobody could have typed the password: the notes stay hidden
        // until the prompt of the first activation.
        if (!m_shown || m_prompting)
            return false;
        QString typed;
        m_prompting = true;
        const bool ok = InputText(this, QStringLiteral("该类别已设置密码保护"), QStringLiteral("请输入访问密码"), typed, true);
        m_prompting = false;
        if (!ok)
            return false;
        bool match = false;
        try {
            // The typed text goes to the store for comparison; a cancelled prompt has already
            // returned false without asking the store.
            match = m_store.checkPassword(typeId, typed);
        } catch (const DbError &e) {
            MsgBox::error(this, e.message());
            return false;
        }
        if (!match) {
            MsgBox::info(this, NoteStore::WrongPasswordMessage);
            return false;
        }
    }
    // Once the window is shown, every category that passes, protected or not, is remembered, so
    // later checks of it skip both the store and the prompt.
    if (m_shown)
        m_unlocked.insert(typeId);
    return true;
}

void TFm_NoteMain::currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (m_busy || !current)
        return;
    // On success the notes load; on refusal the branches below decide between clearing the grid
    // and reverting the selection.
    if (checkAccess(idOf(current))) {
        loadNotes(idOf(current));
        return;
    }
    if (!m_shown || !previous) {
        // Nothing to go back to: the category stays selected without its notes.
        m_loadedType = 0;
        // m_loadedType is cleared together with the rows, so notesReady blocks the note commands
        // for this category.
        m_model->removeRows(0, m_model->rowCount());
        m_view->clear();
        return;
    }
    // A refused access leaves the previous category selected.
    m_busy = true;
    m_tree->setCurrentItem(previous);
    m_busy = false;
}

void TFm_NoteMain::itemExpanded(QTreeWidgetItem *item)
{
    if (m_busy || !item)
        return;
    // Expanding a protected node asks for its password; a refusal collapses it again, so its child
    // categories are not shown.
    if (!checkAccess(idOf(item))) {
        m_busy = true;
        item->setExpanded(false);
        m_busy = false;
    }
}

void TFm_NoteMain::itemChanged(QTreeWidgetItem *item, int column)
{
    // itemChanged fires for any data change on an item, so the window fences its own setText calls
    // with m_busy; only column-0 edits by the user reach the store.
    if (m_busy || !item || column != 0)
        return;
    const int id = idOf(item);
    try {
        m_store.renameCategory(id, item->text(0));
    } catch (const DbError &e) {
        // A refused rename is reported as information, not as an error.
        MsgBox::info(this, e.message());
    }
    // Shows what is stored (the old name after a refused one).
    try {
        // If the category is gone, the node keeps the typed text. A read error here goes to the
        // status line, not a dialog.
        if (const auto c = m_store.category(id)) {
            m_busy = true;
            item->setText(0, c->TypeName);
            m_busy = false;
        }
    } catch (const DbError &e) {
        ListWindow::report(ListWindow::statusLine(this), e.message());
    }
}

void TFm_NoteMain::selectCategory(int typeId)
{
    if (QTreeWidgetItem *item = itemOf(typeId)) {
        // When the item changes, setCurrentItem already loads it through currentItemChanged. The
        // test below covers the item that was already current, which raises no signal; a refused
        // switch is skipped because currentItem then differs.
        m_tree->setCurrentItem(item);
        if (m_tree->currentItem() == item && m_loadedType != typeId && checkAccess(typeId))
            loadNotes(typeId);
    }
}

void TFm_NoteMain::FormActivate()
{
    const int id = currentTypeId();
    // Retries the current category whose notes are not loaded. For example, a protected first
    // category selected before the first show gets its prompt here.
    if (id > 0 && id != m_loadedType && checkAccess(id))
        loadNotes(id);
}

void TFm_NoteMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The setup below runs on the first show only.
    if (m_shown)
        return;
    m_shown = true;
    StyleGrid(m_grid);
    // Inside an MDI area, activation is also taken from the subwindow's aboutToActivate.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        connect(sub, &QMdiSubWindow::aboutToActivate, this, [this] { QTimer::singleShot(0, this, &TFm_NoteMain::FormActivate); });
    // Queued with a zero timer, so any password prompt opens after the current event has been
    // handled, not from inside it.
    QTimer::singleShot(0, this, &TFm_NoteMain::FormActivate);
}

bool TFm_NoteMain::event(QEvent *event)
{
    // Activations before the first show are ignored; showEvent queues the first FormActivate
    // itself.
    if (event->type() == QEvent::WindowActivate && m_shown)
        QTimer::singleShot(0, this, &TFm_NoteMain::FormActivate);
    return QWidget::event(event);
}

// --- category commands ---------------------------------------------------------------------------

void TFm_NoteMain::addCategory(bool child)
{
    QTreeWidgetItem *cur = m_tree->currentItem();
    int parent = 0;
    // With no current node, both commands add a top-level category. A sibling of a top-level node
    // gets parent idOf(nullptr), which is 0, and is also top-level.
    if (cur)
        parent = child ? idOf(cur) : idOf(cur->parent());
    int id = 0;
    try {
        id = m_store.addCategory(parent, m_login.UserID);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    // The node shows NoteStore::NewCategoryName directly, without reading the new row back from
    // the store.
    auto *item = new QTreeWidgetItem({NoteStore::NewCategoryName});
    item->setData(0, IdRole, id);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // m_busy keeps the expansion of the parent from running itemExpanded's access check.
    m_busy = true;
    QTreeWidgetItem *parentItem = itemOf(parent);
    if (parentItem) {
        parentItem->addChild(item);
        parentItem->setExpanded(true);
    } else {
        m_tree->addTopLevelItem(item);
    }
    m_busy = false;
    // Making the new node current goes through currentItemChanged, which checks access and loads
    // its notes.
    m_tree->setCurrentItem(item);
}

void TFm_NoteMain::AddChildClick()
{
    addCategory(true);
}

void TFm_NoteMain::AddSiblingClick()
{
    addCategory(false);
}

void TFm_NoteMain::RenameClick()
{
    // Only opens the editor; itemChanged stores the edited name.
    if (QTreeWidgetItem *item = m_tree->currentItem())
        m_tree->editItem(item, 0);
}

void TFm_NoteMain::DeleteNodeClick()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return;
    // The confirmation comes before any password prompt for the subtree.
    if (!MsgBox::confirm(this, QStringLiteral("您确定要删除当前节点吗?")))
        return;
    const int id = idOf(item);
    try {
        // The categories below go with it; a protected one among them needs its password first.
        for (int sub : m_store.subtree(id))
            if (!checkAccess(sub))
                return;
        m_store.removeCategory(id);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    // The next current category: a sibling, else the parent, else the first one.
    QTreeWidgetItem *parent = item->parent();
    // The parent test rejects an itemBelow that is not a sibling, such as the deleted node's first
    // child when it is expanded; itemAbove is tried next.
    QTreeWidgetItem *next = m_tree->itemBelow(item);
    while (next && next->parent() != parent)
        next = nullptr;
    if (!next)
        next = m_tree->itemAbove(item);
    // The tree is rebuilt from the store, so the removed subtree disappears. idOf(parent) is 0 for
    // a top-level node, which makes loadTree select the first top-level node.
    loadTree(next && next != item ? idOf(next) : idOf(parent));
}

void TFm_NoteMain::SetPasswordClick()
{
    const int id = currentTypeId();
    // Only the category whose notes are on show may be changed here, that is, one that has already
    // passed checkAccess.
    if (id <= 0 || id != m_loadedType)
        return;
    TFm_NotePassword dlg(m_store, id, this);
    if (execModal(&dlg) == QDialog::Accepted) {
        // The category stays unlocked for this window under its new password. loadTree redraws the
        // lock icon and reloads the category without a prompt.
        m_unlocked.insert(id);
        loadTree(id);
    }
}

// --- note commands ---------------------------------------------------------------------------------

void TFm_NoteMain::AddNoteClick()
{
    // The note commands below each do nothing until a category's notes are loaded.
    if (!notesReady())
        return;
    NoteRecord rec;
    rec.NoteTypeID = m_loadedType;
    rec.NoteDate = QDateTime::currentDateTime();
    // Drops the milliseconds from the current time, e.g. 14:05:09.734 becomes 14:05:09.
    rec.NoteDate.setTime(QTime(rec.NoteDate.time().hour(), rec.NoteDate.time().minute(), rec.NoteDate.time().second()));
    TFm_AddNote dlg(m_store, rec, this);
    if (execModal(&dlg) == QDialog::Accepted) {
        // loadNotes keeps the previously selected note, so the new one is then selected by the
        // NoteID the dialog's record carries.
        loadNotes(m_loadedType);
        const int row = m_grid->findRow(QStringLiteral("NoteID"), dlg.record().NoteID);
        if (row >= 0)
            m_grid->setCurrentRow(row);
    }
}

void TFm_NoteMain::EditNoteClick()
{
    if (!notesReady())
        return;
    const int id = currentNoteId();
    if (id <= 0)
        return;
    // rowForEdit gets a fresh load from the store, the message for a vanished note and a reload of
    // the list; an empty result ends the edit.
    std::optional<NoteRecord> rec = rowForEdit(this, [&] { return m_store.load(id); }, NoteStore::NoteGoneMessage,
                                               [this] { loadNotes(m_loadedType); });
    if (!rec)
        return;
    TFm_AddNote dlg(m_store, *rec, this);
    if (execModal(&dlg) == QDialog::Accepted)
        loadNotes(m_loadedType);
}

void TFm_NoteMain::DeleteNoteClick()
{
    if (!notesReady())
        return;
    const int id = currentNoteId();
    if (id <= 0)
        return;
    if (!MsgBox::confirm(this, QStringLiteral("您确认删除当前记录吗?")))
        return;
    try {
        m_store.remove(id);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
    }
    // The list is reloaded whether or not remove succeeded, so the grid shows what the store
    // holds.
    loadNotes(m_loadedType);
}
