/*
 * Builds the edit form for one UserRecord: line edits for the name, the login name and an optional
 * new password, plus one checkbox per right column, kept in m_rights keyed by column name.
 * BtnOkClick copies the form into a copy of the record and saves it through UserInfoStore, passing
 * a password only when something was typed. It stores the saved record in m_user only after the
 * save succeeds and then accepts, so callers read the result through user().
 */
#include "TFm_LoginUserInfo.h"

#include "DM_Main.h"
#include "DialogButtons.h"
#include "MsgBox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFm_LoginUserInfo::TFm_LoginUserInfo(const UserRecord &user, QWidget *parent)
    : QDialog(parent)
    , m_user(user)
{
    setObjectName(QStringLiteral("Fm_LoginUserInfo"));
    setWindowTitle(QStringLiteral("登录用户编辑"));

    m_userName = new QLineEdit(user.UserName, this);
    m_userName->setObjectName(QStringLiteral("EdtUserName"));
    // Name lengths are capped at the store's limits, so the user cannot type more than the store
    // accepts.
    m_userName->setMaxLength(UserInfoStore::NameLength);
    m_loginName = new QLineEdit(user.LoginName, this);
    m_loginName->setObjectName(QStringLiteral("EdtLoginName"));
    m_loginName->setMaxLength(UserInfoStore::NameLength);
    // The password field always starts empty, whatever the stored password is; leaving it empty
    // keeps the stored one.
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("EdtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(UserInfoStore::PasswordLength);
    auto *note = new QLabel(QStringLiteral("如不修改,可不添写"), this);
    note->setStyleSheet(QStringLiteral("color: #6b7685;"));
    auto *passRow = new QHBoxLayout;
    passRow->addWidget(m_password);
    passRow->addWidget(note);
    auto *form = new QFormLayout;
    form->setVerticalSpacing(8);
    form->addRow(QStringLiteral("用户姓名"), m_userName);
    form->addRow(QStringLiteral("登录名"), m_loginName);
    form->addRow(QStringLiteral("密码"), passRow);

    // Captions are looked up by the index of the column in RightColumns(), so both lists must keep
    // the same order.
    static const QStringList captions = {
        QStringLiteral("单据审核权限"), QStringLiteral("帐户查看"), QStringLiteral("帐户编辑"),
        QStringLiteral("收支查看"), QStringLiteral("收支编辑"), QStringLiteral("应收查看"),
        QStringLiteral("应收编辑"), QStringLiteral("应付查看"), QStringLiteral("应付编辑"),
        QStringLiteral("固定资产查看"), QStringLiteral("固定资产编辑"), QStringLiteral("收支报表查看"),
        QStringLiteral("应收报表查看"), QStringLiteral("应付报表查看"),
    };
    auto *rights = new QGroupBox(QStringLiteral("权限设置"), this);
    auto *grid = new QGridLayout(rights);
    grid->setHorizontalSpacing(18);
    const QStringList &cols = UserInfoStore::RightColumns();
    // Grid positions by index: 0 spans row 0 and both columns; 1 goes to (1,0), 2 to (1,1), up to
    // 9 at (5,0) and 10 at (5,1); 11 to 13 take rows 6 to 8 in column 0.
    for (int i = 0; i < cols.size(); ++i) {
        auto *c = new QCheckBox(captions.at(i), rights);
        c->setObjectName(QStringLiteral("Chk") + cols.at(i));
        // Only a stored value of 1 starts ticked.
        c->setChecked(user.right(cols.at(i)) == 1);
        m_rights.insert(cols.at(i), c);
        // The audit right alone on the first row, then the view/edit pairs side by side.
        if (i == 0)
            grid->addWidget(c, 0, 0, 1, 2);
        else if (i <= 10)
            grid->addWidget(c, 1 + (i - 1) / 2, (i - 1) % 2);
        else
            grid->addWidget(c, 6 + (i - 11), 0);
    }

    const DialogButtons buttons = DialogButtons::okCancel(this, &TFm_LoginUserInfo::BtnOkClick);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(16, 16, 16, 12);
    top->addLayout(form);
    top->addWidget(rights);
    top->addLayout(buttons.row);
    // The dialog takes the size of its contents and cannot be resized.
    top->setSizeConstraint(QLayout::SetFixedSize);
}

void TFm_LoginUserInfo::BtnOkClick()
{
    // Only the user name is required; the login name is not checked here.
    if (m_userName->text().trimmed().isEmpty()) {
        MsgBox::info(this, QStringLiteral("请输入姓名!"));
        m_userName->setFocus();
        return;
    }
    // Starting from m_user keeps the fields the form does not show, such as UserID, IsValid and
    // UserType.
    UserRecord u = m_user;
    u.UserName = m_userName->text().trimmed();
    u.LoginName = m_loginName->text().trimmed();
    for (auto it = m_rights.cbegin(); it != m_rights.cend(); ++it)
        u.rights[it.key()] = it.value()->isChecked() ? 1 : 0;
    // The login compares the password without surrounding blanks; it is stored the same way.
    // Only blanks typed: the empty password. Nothing typed: the stored password stays.
    std::optional<QString> password;
    if (!m_password->text().isEmpty())
        password = UserInfoStore::TrimPassword(m_password->text());
    try {
        // On a DbError the dialog stays open with what was typed, and m_user is unchanged.
        UserInfoStore::Save(DM_Main->ADOC_NSM, u, password);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    m_user = u;
    accept();
}
