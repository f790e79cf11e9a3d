#pragma once
// "选项": two workstation settings (RaDoda.ini) and three settings shared by the account set
// (SysConfig), the shared ones changeable by administrators only.

#include "CurrentLogin.h"

#include <QDialog>

class QCheckBox;

class TFm_Option : public QDialog {
    Q_OBJECT
public:
    explicit TFm_Option(const TCurrentLogin &login, QWidget *parent = nullptr);

    // A boolean setting text: a whole number other than 0 is true; anything else gives the default.
    static bool TextToBool(const QString &text, bool defaultValue);

private:
    void BtnOkClick();

    QCheckBox *m_exitTip;
    QCheckBox *m_trayOn;
    QCheckBox *m_operatorIsLoginUser;
    QCheckBox *m_autoCalc;
    QCheckBox *m_autoAddIncome;
    bool m_shared = false; // the shared settings were read (an account set is connected)
    bool m_sharedEditable = false; // ...and the login user is an administrator
};
