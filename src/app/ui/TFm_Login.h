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

    static LoginBackend service();
    static LoginBackend fixed(const QString &name, const QString &connStr);
};

class TFm_Login : public QDialog {
    Q_OBJECT
public:
    // mainWindowShown: false during start-up, when "取消(&C)" ends the program.
    TFm_Login(TCurrentLogin &login, const LoginBackend &backend, bool mainWindowShown, QWidget *parent = nullptr);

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
    QList<UserRecord> m_users;
    QComboBox *m_accountSets;
    QComboBox *m_loginNames;
    QLineEdit *m_password;
};
