/*
 * Implements the login dialog and its backends. A LoginBackend bundles three callables: the set
 * list, whether the service answered, and connect. service() routes them to DM_Main, while fixed()
 * offers a single named set with a known connection string. The dialog splits the list, connects
 * the remembered default set, makes sure an admin exists, lists the valid users and preselects the
 * remembered login name. OK checks the password and fills the TCurrentLogin; the server settings
 * button refetches the list and reconnects.
 */
#include "TFm_Login.h"

#include "AppIcons.h"
#include "AppInfo.h"
#include "GbkText.h"
#include "IniStore.h"
#include "MsgBox.h"
#include "TFm_ServerSet.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

LoginBackend LoginBackend::service()
{
    LoginBackend b;
    // The flag is shared by both lambdas: FindAccountSets writes through the pointer, and
    // serviceAnswered reads it later. It starts true, and the shared_ptr keeps it alive in every
    // copy of the backend.
    auto answered = std::make_shared<bool>(true);
    b.accountSetList = [answered] { return DM_Main ? DM_Main->FindAccountSets(answered.get()) : QString(); };
    b.serviceAnswered = [answered] { return *answered; };
    b.connect = [](const QString &name, QString *error) {
        return DM_Main ? DM_Main->ConnectAccountSet(name, error) : TDM_Main::ConnectResult::Failed;
    };
    return b;
}

LoginBackend LoginBackend::fixed(const QString &name, const QString &connStr)
{
    LoginBackend b;
    // serviceAnswered is left empty, which SelectDefaultAndConnect treats as answered.
    b.accountSetList = [name] { return name; };
    // Only the offered name connects, and the bool result maps to Ok or Failed; this backend never
    // returns Refused.
    b.connect = [name, connStr](const QString &chosen, QString *error) {
        if (chosen != name || !DM_Main)
            return TDM_Main::ConnectResult::Failed;
        return DM_Main->ConnectWithString(connStr, error) ? TDM_Main::ConnectResult::Ok : TDM_Main::ConnectResult::Failed;
    };
    return b;
}

TFm_Login::TFm_Login(TCurrentLogin &login, const LoginBackend &backend, bool mainWindowShown, QWidget *parent)
    : QDialog(parent)
    , m_login(login)
    , m_backend(backend)
    , m_mainShown(mainWindowShown)
{
    setObjectName(QStringLiteral("Fm_Login"));
    setWindowTitle(QStringLiteral("用户登录"));

    auto *banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("LblBanner"));
    banner->setText(QStringLiteral("<span style=\"font-size:17px; font-weight:bold; color:white\">%1</span>"
                                   "<br><span style=\"color:#dbe8ff\">出纳帐务管理系统</span>").arg(AppInfo::ProductTitle));
    banner->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1f4e8c, stop:1 #2f86b8);"
                                         "padding: 14px 18px;"));

    m_accountSets = new QComboBox(this);
    m_accountSets->setObjectName(QStringLiteral("CmbAccountSet"));
    m_loginNames = new QComboBox(this);
    m_loginNames->setObjectName(QStringLiteral("CmbLoginName"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("EdtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(UserInfoStore::PasswordLength);
    for (QWidget *w : {static_cast<QWidget *>(m_accountSets), static_cast<QWidget *>(m_loginNames),
                       static_cast<QWidget *>(m_password)})
        w->setMinimumWidth(220);

    auto *form = new QFormLayout;
    form->setContentsMargins(24, 16, 24, 8);
    form->setVerticalSpacing(10);
    form->addRow(QStringLiteral("帐  套："), m_accountSets);
    form->addRow(QStringLiteral("用户名："), m_loginNames);
    form->addRow(QStringLiteral("密  码："), m_password);

    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("BtnOk"));
    // Server and cancel turn auto-default off, so Enter always means OK.
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *server = new QPushButton(AppIcons::icon(QStringLiteral("network-server,configure")), QStringLiteral("服务器设置"), this);
    server->setObjectName(QStringLiteral("BtnServerSet"));
    server->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto *bl = new QHBoxLayout;
    bl->setContentsMargins(24, 4, 24, 16);
    bl->addWidget(server);
    bl->addStretch();
    bl->addWidget(ok);
    bl->addWidget(cancel);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(banner);
    top->addLayout(form);
    top->addLayout(bl);
    top->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &TFm_Login::BtnOkClick);
    connect(cancel, &QPushButton::clicked, this, &TFm_Login::BtnCancelClick);
    connect(server, &QPushButton::clicked, this, &TFm_Login::BtnServerSetClick);
    // activated fires only on the user's choice, so FillAccountSets and setCurrentIndex don't
    // trigger a connect; SelectDefaultAndConnect calls AccountSetChange itself.
    connect(m_accountSets, &QComboBox::activated, this, [this] { AccountSetChange(); });
    // No reply to "GetConn:": the server settings open over the login dialog.
    if (DM_Main) {
        connect(DM_Main, &TDM_Main::serverSettingsRequested, this, [this] {
            TFm_ServerSet dlg(this);
            execModal(&dlg);
        });
    }

    // The default set is connected while the dialog is built; focus goes to the password only when
    // users were listed.
    SelectDefaultAndConnect();
    if (m_loginNames->count() > 0)
        m_password->setFocus();
}

void TFm_Login::FillAccountSets()
{
    m_accountSets->clear();
    // The list is split on "|" and empty names are dropped, so "A||B|" gives A and B; index -1
    // leaves nothing chosen yet.
    for (const QString &name : SplitString(m_backend.accountSetList ? m_backend.accountSetList() : QString(), QStringLiteral("|"))) {
        if (!name.isEmpty())
            m_accountSets->addItem(name);
    }
    m_accountSets->setCurrentIndex(-1);
}

void TFm_Login::SelectDefaultAndConnect()
{
    FillAccountSets();
    if (m_accountSets->count() == 0) {
        const bool answered = !m_backend.serviceAnswered || m_backend.serviceAnswered();
        MsgBox::info(this, answered ? NoSetsMessage : NoServiceMessage);
        m_loginNames->clear();
        m_users.clear();
        // The server settings open automatically at most once per dialog. BtnServerSetClick calls
        // back here, so a service that still doesn't answer would otherwise keep reopening them.
        if (!answered && !m_serverAsked) {
            m_serverAsked = true;
            BtnServerSetClick(); // asks the service of the settings again
        }
        return;
    }
    // The ini default is chosen if it is listed; otherwise the first set.
    int index = 0;
    const QString def = ReadIni(QStringLiteral("System"), QStringLiteral("DefaultAccount"), QString());
    for (int i = 0; i < m_accountSets->count(); ++i) {
        if (!def.isEmpty() && m_accountSets->itemText(i) == def)
            index = i;
    }
    m_accountSets->setCurrentIndex(index);
    AccountSetChange();
}

void TFm_Login::AccountSetChange()
{
    const QString name = m_accountSets->currentText();
    m_users.clear();
    m_loginNames->clear();
    QString error;
    const TDM_Main::ConnectResult r = m_backend.connect ? m_backend.connect(name, &error) : TDM_Main::ConnectResult::Failed;
    // After the refusal message, the general connection message below is shown as well, since ok
    // stays false.
    if (r == TDM_Main::ConnectResult::Refused)
        MsgBox::info(this, TDM_Main::RefusedMessage);
    bool ok = r == TDM_Main::ConnectResult::Ok;
    if (ok) {
        // The default is saved before the users are read, so it stays saved even if reading them
        // fails.
        WriteIni(QStringLiteral("System"), QStringLiteral("DefaultAccount"), name);
        try {
            UserInfoStore::EnsureDefaultAdmin(DM_Main->ADOC_NSM);
            m_users = UserInfoStore::ValidUsers(DM_Main->ADOC_NSM);
        } catch (const DbError &e) {
            qWarning("login: user list of %s: %s", qPrintable(name), qPrintable(e.message()));
            ok = false;
        }
    }
    if (!ok) {
        MsgBox::info(this, QStringLiteral("数据库无法连接，请检查服务器端配置是否正确！"));
        m_users.clear();
        return;
    }
    const QString remembered = ReadRegistryValue(QStringLiteral("LoginName"));
    int selected = -1;
    for (const UserRecord &u : m_users) {
        m_loginNames->addItem(u.LoginName);
        if (u.LoginName == remembered)
            selected = m_loginNames->count() - 1;
    }
    // The remembered name is preselected if present, otherwise the first user.
    m_loginNames->setCurrentIndex(selected >= 0 ? selected : 0);
}

void TFm_Login::BtnOkClick()
{
    const QString chosen = m_loginNames->currentText();
    // A blank or whitespace-only name is refused.
    if (chosen.trimmed().isEmpty()) {
        MsgBox::info(this, QStringLiteral("请选择用户名！"));
        return;
    }
    const UserRecord *user = nullptr;
    for (const UserRecord &u : m_users) {
        if (u.LoginName == chosen) {
            user = &u;
            break;
        }
    }
    // A name not among the listed users is ignored without a message.
    if (!user)
        return;
    if (!UserInfoStore::PasswordMatches(*user, m_password->text())) {
        MsgBox::info(this, QStringLiteral("密码错误！"));
        return;
    }
    UserInfoStore::FillLogin(m_login, *user, m_accountSets->currentText());
    // The login name is remembered only after the password matched.
    WriteRegistryValue(QStringLiteral("LoginName"), chosen);
    accept();
}

void TFm_Login::BtnCancelClick()
{
    // Cancelling before the main window is shown marks the program to quit; over the main window
    // it only closes the dialog.
    if (!m_mainShown)
        m_quit = true;
    reject();
}

void TFm_Login::BtnServerSetClick()
{
    TFm_ServerSet dlg(this);
    execModal(&dlg);
    // The list of the (possibly other) service; the remembered or first set is connected again.
    SelectDefaultAndConnect();
}
