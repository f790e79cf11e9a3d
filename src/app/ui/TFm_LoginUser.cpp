/*
 * Shows the valid login users of the open account set in a DataGrid backed by a
 * QStandardItemModel, with one model row per UserRecord in the same order as m_users, so a grid
 * row index is also an index into m_users. Reload reads the users through UserInfoStore on
 * DM_Main->ADOC_NSM, rebuilds every row and chooses the current one. Adding and editing open
 * TFm_LoginUserInfo and reload only when it is accepted, passing the stored user's ID; deleting
 * marks the user invalid and reloads. Rows with UserType 0 are refused for both editing and
 * deletion.
 */
#include "TFm_LoginUser.h"

#include "AppIcons.h"
#include "DM_Main.h"
#include "DataGrid.h"
#include "MsgBox.h"
#include "StyleGrid.h"
#include "TFm_LoginUserInfo.h"

#include <QMenu>
#include <QStandardItemModel>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Right column captions of the grid, in the order of UserInfoStore::RightColumns().
const QStringList &rightCaptions()
{
    // Captions are matched to UserInfoStore::RightColumns() by position, not by name, so adding or
    // reordering a right column there needs the same change here, or the headers shift against
    // their data.
    static const QStringList c = {
        QStringLiteral("审核权限"), QStringLiteral("帐户查看权限"), QStringLiteral("帐户编辑权限"),
        QStringLiteral("收支查看权限"), QStringLiteral("收支编辑权限"), QStringLiteral("应收查看权限"),
        QStringLiteral("应收编辑权限"), QStringLiteral("应付查看权限"), QStringLiteral("应付编辑权限"),
        QStringLiteral("固定资产查看权限"), QStringLiteral("固定资产编辑权限"), QStringLiteral("收支报表查看权限"),
        QStringLiteral("应收报表查看权限"), QStringLiteral("应付报表查看权限"),
    };
    return c;
}
} // namespace

TFm_LoginUser::TFm_LoginUser(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Fm_LoginUser"));
    setWindowTitle(QStringLiteral("登录用户管理"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto *tb = new QToolBar(this);
    tb->setObjectName(QStringLiteral("ToolBar"));
    tb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tb->setIconSize(QSize(20, 20));
    // Creates a toolbar action with its themed icon and an object name, so the action can be found
    // by name, and returns it for connecting.
    auto act = [&](const QString &name, const QString &text, const QString &icon) {
        QAction *a = tb->addAction(AppIcons::icon(icon), text);
        a->setObjectName(name);
        return a;
    };
    QAction *add = act(QStringLiteral("BtnAdd"), QStringLiteral(" 添加(&A) "), QStringLiteral("list-add"));
    QAction *del = act(QStringLiteral("BtnDelete"), QStringLiteral("删除(&D)"), QStringLiteral("edit-delete"));
    QAction *edit = act(QStringLiteral("BtnEdit"), QStringLiteral("修改(&E)"), QStringLiteral("document-edit"));
    tb->addSeparator();
    QAction *exit = act(QStringLiteral("BtnExit"), QStringLiteral("退出(&X)"), QStringLiteral("application-exit"));
    connect(add, &QAction::triggered, this, &TFm_LoginUser::BtnAddClick);
    connect(del, &QAction::triggered, this, &TFm_LoginUser::BtnDeleteClick);
    connect(edit, &QAction::triggered, this, &TFm_LoginUser::BtnEditClick);
    // Leaving only rejects the dialog: every change has already been written by its own add, edit
    // or delete step.
    connect(exit, &QAction::triggered, this, &QDialog::reject);

    // Model columns are UserID, UserName, LoginName, DeptName and then one per right column; the
    // grid columns below bind to these field names, not to positions.
    m_model = new QStandardItemModel(this);
    QStringList fields = {QStringLiteral("UserID"), QStringLiteral("UserName"), QStringLiteral("LoginName"),
                          QStringLiteral("DeptName")};
    fields << UserInfoStore::RightColumns();
    m_model->setHorizontalHeaderLabels(fields);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("GridUsers"));
    QList<DataGridColumn> cols = {
        DataGridColumn::rowNumber(),
        DataGridColumn::text(QStringLiteral("UserName"), QStringLiteral("用户名")).withWidth(100),
        DataGridColumn::text(QStringLiteral("LoginName"), QStringLiteral("登录名")).withWidth(100),
        DataGridColumn::text(QStringLiteral("DeptName"), QStringLiteral("所在部门")).withWidth(90),
    };
    // A right cell holds the stored integer; only the value 1 shows as ticked, and 0 or any other
    // value shows as unticked.
    const auto check = [](const QVariant &v) { return v.toInt() == 1 ? QStringLiteral("☑") : QStringLiteral("☐"); };
    for (int i = 0; i < UserInfoStore::RightColumns().size(); ++i) {
        cols << DataGridColumn::text(UserInfoStore::RightColumns().at(i), rightCaptions().at(i))
                    .withDisplay(check)
                    .withAlignment(Qt::AlignCenter);
    }
    cols << DataGridColumn::number(QStringLiteral("UserID"), QStringLiteral("用户ID")).hidden();
    m_grid->setColumns(cols);
    m_grid->setModel(m_model);
    StyleGrid(m_grid);
    m_grid->useLayoutOf(this);
    // The row index passed by the signal is ignored, because BtnEditClick reads the grid's current
    // row.
    connect(m_grid, &DataGrid::doubleClicked, this, [this](int) { BtnEditClick(); });

    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("添加"), this, &TFm_LoginUser::BtnAddClick);
    menu->addAction(QStringLiteral("删除"), this, &TFm_LoginUser::BtnDeleteClick);
    menu->addAction(QStringLiteral("修改"), this, &TFm_LoginUser::BtnEditClick);
    m_grid->setContextMenu(menu);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(tb);
    top->addWidget(m_grid, 1);
    resize(900, 460);

    // The list is read once at construction; after that it is read again only after a successful
    // add, edit or delete.
    Reload();
}

void TFm_LoginUser::Reload(int userId)
{
    // On a DbError the list is emptied and the message shown, so the grid ends empty instead of
    // keeping stale rows.
    try {
        m_users = UserInfoStore::ValidUsers(DM_Main->ADOC_NSM);
    } catch (const DbError &e) {
        m_users.clear();
        MsgBox::error(this, e.message());
    }
    m_model->removeRows(0, m_model->rowCount());
    // The current row defaults to 0: with userId 0 or an ID not in the list, the first row becomes
    // current. For example, with IDs 3, 7 and 9 and userId 7, current becomes 1.
    int current = 0;
    for (const UserRecord &u : m_users) {
        QList<QStandardItem *> row;
        row << new QStandardItem(QString::number(u.UserID)) << new QStandardItem(u.UserName)
            << new QStandardItem(u.LoginName) << new QStandardItem(u.DeptName);
        for (const QString &c : UserInfoStore::RightColumns()) {
            auto *item = new QStandardItem;
            // The raw value goes under EditRole, so the check display function receives the stored
            // number.
            item->setData(u.right(c), Qt::EditRole);
            row << item;
        }
        // rowCount() is read before appendRow, so it is the index this row is about to take.
        if (u.UserID == userId)
            current = m_model->rowCount();
        m_model->appendRow(row);
    }
    // With no users no row is made current, so currentUser() returns nullptr and edit and delete
    // do nothing.
    if (!m_users.isEmpty())
        m_grid->setCurrentRow(current);
}

const UserRecord *TFm_LoginUser::currentUser() const
{
    // This relies on grid rows and m_users sharing one order. The returned pointer points into
    // m_users and is valid only until the next Reload replaces the list.
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_users.size())
        return nullptr;
    return &m_users.at(row);
}

void TFm_LoginUser::BtnAddClick()
{
    // A new record has no UserID of its own yet: IsValid 1 and UserType 1, the ordinary-user type.
    UserRecord u;
    u.IsValid = 1;
    u.UserType = 1;
    for (const QString &c : UserInfoStore::RightColumns())
        u.rights.insert(c, 1); // a new user is an ordinary user with every right
    TFm_LoginUserInfo dlg(u, this);
    // Reloading with the stored user's ID makes the new row current.
    if (execModal(&dlg) == QDialog::Accepted)
        Reload(dlg.user().UserID);
}

void TFm_LoginUser::BtnEditClick()
{
    const UserRecord *u = currentUser();
    if (!u)
        return;
    if (u->UserType == 0) {
        MsgBox::info(this, QStringLiteral("系统管理员记录不能被修改!"));
        return;
    }
    // The edit dialog keeps its own copy of the record, so the Reload that follows can replace
    // m_users without leaving the dialog holding a dangling reference.
    TFm_LoginUserInfo dlg(*u, this);
    if (execModal(&dlg) == QDialog::Accepted)
        Reload(dlg.user().UserID);
}

void TFm_LoginUser::BtnDeleteClick()
{
    const UserRecord *u = currentUser();
    if (!u)
        return;
    if (u->UserType == 0) {
        MsgBox::info(this, QStringLiteral("系统管理员记录不能被删除!"));
        return;
    }
    if (!MsgBox::confirm(this, QStringLiteral("您确认要删除当前记录吗?")))
        return;
    try {
        // The user is only marked invalid, not removed, and ValidUsers no longer returns it. On
        // failure the list is left as it was.
        UserInfoStore::MarkInvalid(DM_Main->ADOC_NSM, u->UserID);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    // With no ID given, the first row becomes current after the deletion.
    Reload();
}
