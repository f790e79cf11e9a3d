/*
 * Builds the first-cashier dialog: an intro, name and login name preset to "出纳", and two masked
 * password fields. Its result comes through done(): CashierCreated after the cashier is stored,
 * OpenUsers for user management, or reject for "以后再说".
 */
#include "TFm_FirstCashier.h"

#include "DM_Main.h"
#include "MsgBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFm_FirstCashier::TFm_FirstCashier(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Fm_FirstCashier"));
    setWindowTitle(QStringLiteral("创建出纳员"));
    auto *intro = new QLabel(QStringLiteral("本帐套还没有任何用户拥有模块权限，帐户管理、收支管理等功能暂不可用。\n"
                                            "请建立出纳员：他将拥有全部模块权限，程序随即以他的身份登录。"),
                             this);
    intro->setObjectName(QStringLiteral("LblIntro"));
    intro->setWordWrap(true);
    // Password fields are masked and capped at PasswordLength; the name fields are capped at
    // NameLength.
    auto line = [this](const char *name, const QString &text, bool secret) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(secret ? UserInfoStore::PasswordLength : UserInfoStore::NameLength);
        if (secret)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    m_userName = line("EdtUserName", QStringLiteral("出纳"), false);
    m_loginName = line("EdtLoginName", QStringLiteral("出纳"), false);
    m_password = line("EdtPassword", QString(), true);
    m_password2 = line("EdtPassword2", QString(), true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("姓名："), m_userName);
    form->addRow(QStringLiteral("登录名："), m_loginName);
    form->addRow(QStringLiteral("密码："), m_password);
    form->addRow(QStringLiteral("确认密码："), m_password2);

    auto *create = new QPushButton(QStringLiteral("创建出纳员并登录"), this);
    create->setObjectName(QStringLiteral("BtnCreateCashier"));
    // Only the create button is default; the others turn auto-default off so Enter never triggers
    // them, even when they have focus.
    create->setDefault(true);
    auto *users = new QPushButton(QStringLiteral("登录人员管理"), this);
    users->setObjectName(QStringLiteral("BtnUsers"));
    users->setAutoDefault(false);
    auto *later = new QPushButton(QStringLiteral("以后再说"), this);
    later->setObjectName(QStringLiteral("BtnCancel"));
    later->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addWidget(users);
    row->addStretch(1);
    row->addWidget(create);
    row->addWidget(later);

    auto *top = new QVBoxLayout(this);
    top->addWidget(intro);
    top->addLayout(form);
    top->addLayout(row);
    setMinimumWidth(420);

    connect(create, &QPushButton::clicked, this, &TFm_FirstCashier::BtnCreateClick);
    // OpenUsers lies above QDialog::Accepted, so the caller can tell this result apart from an
    // accept or a creation.
    connect(users, &QPushButton::clicked, this, [this] { done(OpenUsers); });
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    m_password->setFocus();
}

void TFm_FirstCashier::BtnCreateClick()
{
    // The raw texts are compared; only the first entry is trimmed, and that is what gets stored.
    if (m_password->text() != m_password2->text()) {
        MsgBox::info(this, QStringLiteral("两次输入的密码不一致!"));
        m_password2->setFocus();
        return;
    }
    // Without an open connection nothing happens and the dialog stays open.
    if (!DM_Main || !DM_Main->ADOC_NSM.isOpen())
        return;
    try {
        // The stored cashier is kept for cashier() after the dialog closes; a DbError shows its
        // message and keeps the dialog open.
        m_cashier = UserInfoStore::CreateCashier(DM_Main->ADOC_NSM, m_userName->text(), m_loginName->text(),
                                                 UserInfoStore::TrimPassword(m_password->text()));
    } catch (const DbError &e) {
        MsgBox::info(this, e.message());
        return;
    }
    done(CashierCreated);
}
