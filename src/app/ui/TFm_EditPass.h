/*
 * Declares the change-password dialog. It keeps a reference to the login, so the login must
 * outlive the dialog.
 */
#pragma once
// "修改密码": the logged-in user changes the password.

#include "CurrentLogin.h"

#include <QDialog>

class QLineEdit;

class TFm_EditPass : public QDialog {
    Q_OBJECT
public:
    explicit TFm_EditPass(const TCurrentLogin &login, QWidget *parent = nullptr);

private:
    void BtnOkClick();

    const TCurrentLogin &m_login;
    QLineEdit *m_userName;
    QLineEdit *m_oldPass;
    QLineEdit *m_newPass;
    QLineEdit *m_confirmPass;
};
