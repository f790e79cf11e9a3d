#pragma once
// "设置": the journal's workstation setting ShowTransInfo (section "System" of "RaDoda.ini").

#include "CurrentLogin.h"

#include <QDialog>

class QCheckBox;

class TFm_BalanceSet : public QDialog {
    Q_OBJECT
public:
    explicit TFm_BalanceSet(const TCurrentLogin &login, QWidget *parent = nullptr);

    // ShowTransInfo as read (missing = "1"): true = transfer entries are listed for all accounts.
    static bool showTransInfo();
    static void setShowTransInfo(bool show);

private:
    void BtnOkClick();
    QCheckBox *m_hideTrans;
};
