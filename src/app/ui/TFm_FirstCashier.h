#pragma once
// The first login of a new account set, when nobody holds a module right yet: "创建出纳员并登录" makes
// a cashier with every right in one step (the window then logs in as that cashier), or
// "登录人员管理" opens the user management for doing it by hand.

#include "UserInfoStore.h"

#include <QDialog>

class QLineEdit;

class TFm_FirstCashier : public QDialog {
    Q_OBJECT
public:
    explicit TFm_FirstCashier(QWidget *parent = nullptr);

    enum Outcome { CashierCreated = QDialog::Accepted + 1, OpenUsers };
    // The cashier stored by "创建出纳员并登录" (UserID 0 before).
    const UserRecord &cashier() const { return m_cashier; }

private:
    void BtnCreateClick();

    QLineEdit *m_userName;
    QLineEdit *m_loginName;
    QLineEdit *m_password;
    QLineEdit *m_password2;
    UserRecord m_cashier;
};
