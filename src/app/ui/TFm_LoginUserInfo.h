#pragma once
// "登录用户编辑": name, login name, an optional new password and the rights of one login user.
// "确定(&O)" validates and stores the user; every other way out stores nothing.

#include "UserInfoStore.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QLineEdit;

class TFm_LoginUserInfo : public QDialog {
    Q_OBJECT
public:
    TFm_LoginUserInfo(const UserRecord &user, QWidget *parent = nullptr);
    // The stored row after "确定(&O)" (with its key when it was new).
    const UserRecord &user() const { return m_user; }

private:
    void BtnOkClick();

    UserRecord m_user;
    QLineEdit *m_userName;
    QLineEdit *m_loginName;
    QLineEdit *m_password;
    QMap<QString, QCheckBox *> m_rights;
};
