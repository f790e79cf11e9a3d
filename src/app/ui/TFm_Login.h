#pragma once
// "用户登录": pick an account set (which connects the shared connection), a login name and type the
// password. On success the login record is filled and the dialog accepts.

#include "CurrentLogin.h"
#include "DM_Main.h"
#include "UserInfoStore.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;

// Where the login dialog gets its account sets and how it connects one. service() asks the
// account-set service through DM_Main; fixed() offers one named set opened with a connection
// string (the embedded set given on the command line, tests).
struct LoginBackend {
    std::function<QString()> accountSetList; // raw answer: names joined by "|"
    std::function<TDM_Main::ConnectResult(const QString &name, QString *error)> connect;
    // False when no service answered the last accountSetList() (unset: one did).
    std::function<bool()> serviceAnswered;

    static LoginBackend service();
    static LoginBackend fixed(const QString &name, const QString &connStr);
};

class TFm_Login : public QDialog {
    Q_OBJECT
public:
    // mainWindowShown: false during start-up, when "取消(&C)" ends the program.
    TFm_Login(TCurrentLogin &login, const LoginBackend &backend, bool mainWindowShown, QWidget *parent = nullptr);

    // An empty list: from a service that answered, and when none answered (the server settings open
    // next).
    static inline const QString NoSetsMessage = QStringLiteral(
        "没有可用的帐套！\n\n帐套服务已应答，但没有登记任何帐套。请管理员在运行帐套服务的电脑上创建帐套"
        "（radoda-service --create 帐套名称 ...），然后再打开登录窗口。");
    static inline const QString NoServiceMessage = QStringLiteral(
        "没有可用的帐套！\n\n没有找到帐套服务：本机和“服务器设置”中的地址都没有应答。\n"
        "请确认运行帐套服务的电脑已开机、帐套服务已启动（在该电脑上执行 sudo systemctl enable --now radoda-service），"
        "然后在接下来的“服务器设置”中填写那台电脑的地址（帐套服务在本机时留空）。");

    // "取消(&C)" was pressed before the main window was ever shown: the program ends.
    bool quitRequested() const { return m_quit; }

    void FillAccountSets();   // the list from the service, nothing selected
    void AccountSetChange();  // connect the selected set and list its users

private:
    void BtnOkClick();
    void BtnCancelClick();
    void BtnServerSetClick();
    void SelectDefaultAndConnect();

    TCurrentLogin &m_login;
    LoginBackend m_backend;
    bool m_mainShown;
    bool m_quit = false;
    bool m_serverAsked = false; // the server settings opened once because no service answered
    QList<UserRecord> m_users;
    QComboBox *m_accountSets;
    QComboBox *m_loginNames;
    QLineEdit *m_password;
};
