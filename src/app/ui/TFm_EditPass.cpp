/*
 * The change-password dialog shows the logged-in user's name read only and three masked fields
 * capped at PasswordLength. OK reloads the user by m_login.UserID, checks the old password,
 * compares the trimmed new and confirm entries, and stores the new one. A DbError shows its
 * message and leaves the dialog open; on success the dialog confirms and accepts.
 */
#include "TFm_EditPass.h"

#include "DM_Main.h"
#include "DialogButtons.h"
#include "MsgBox.h"
#include "UserInfoStore.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFm_EditPass::TFm_EditPass(const TCurrentLogin &login, QWidget *parent)
    : QDialog(parent)
    , m_login(login)
{
    setObjectName(QStringLiteral("Fm_EditPass"));
    setWindowTitle(QStringLiteral("修改密码"));
    auto edit = [this](const QString &name, bool masked) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMinimumWidth(200);
        if (masked) {
            e->setEchoMode(QLineEdit::Password);
            e->setMaxLength(UserInfoStore::PasswordLength);
        }
        return e;
    };
    m_userName = edit(QStringLiteral("EdtUserName"), false);
    m_userName->setReadOnly(true);
    m_userName->setText(login.UserName);
    m_oldPass = edit(QStringLiteral("EdtOldPass"), true);
    m_newPass = edit(QStringLiteral("EdtNewPass"), true);
    m_confirmPass = edit(QStringLiteral("EdtConfirmPass"), true);
    auto *form = new QFormLayout;
    form->setVerticalSpacing(10);
    form->addRow(QStringLiteral("用户名："), m_userName);
    form->addRow(QStringLiteral("旧密码："), m_oldPass);
    form->addRow(QStringLiteral("新密码："), m_newPass);
    form->addRow(QStringLiteral("确认新密码："), m_confirmPass);

    const DialogButtons buttons = DialogButtons::okCancel(this, &TFm_EditPass::BtnOkClick);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(18, 18, 18, 12);
    top->addLayout(form);
    top->addSpacing(8);
    top->addLayout(buttons.row);
    top->setSizeConstraint(QLayout::SetFixedSize);
    m_oldPass->setFocus();
}

void TFm_EditPass::BtnOkClick()
{
    const Database &db = DM_Main->ADOC_NSM;
    try {
        const UserRecord user = UserInfoStore::Load(db, m_login.UserID);
        // A missing user (UserID 0), an invalid one (IsValid not 1) and a wrong old password all
        // get the same message, which doesn't say which check failed.
        if (user.UserID == 0 || user.IsValid != 1 || !UserInfoStore::PasswordMatches(user, m_oldPass->text())) {
            MsgBox::info(this, QStringLiteral("旧密码输入有误，请重新输入！"));
            return;
        }
        // Both new entries are trimmed before they are compared, and the trimmed text is what gets
        // stored; the old password is checked untrimmed.
        const QString newPass = UserInfoStore::TrimPassword(m_newPass->text());
        if (newPass != UserInfoStore::TrimPassword(m_confirmPass->text())) {
            MsgBox::info(this, QStringLiteral("新密码与确认新密码不一致，请重新输入！"));
            return;
        }
        UserInfoStore::SetPassword(db, m_login.UserID, newPass);
    } catch (const DbError &e) {
        MsgBox::error(this, e.message());
        return;
    }
    MsgBox::info(this, QStringLiteral("密码修改成功！"));
    accept();
}
