#pragma once
// "帐户信息": the account editor. OK validates and stores through AccountStore (new account with its
// opening-balance entry, or the edited account); a refused or failed store keeps the editor open.

#include "AccountStore.h"

#include <QDialog>

class QComboBox;
class AmountEdit;
class DateEdit;
class QLineEdit;
class QPushButton;

class TFm_AccountEdit : public QDialog {
    Q_OBJECT
public:
    // rec.AccountID 0: a new account.
    TFm_AccountEdit(AccountStore &store, const AccountRecord &rec, QWidget *parent = nullptr);

    // The record as stored after OK (with its key for a new account).
    const AccountRecord &record() const { return m_rec; }

private:
    void BtnOkClick();
    QLineEdit *lineEdit(const QString &name, const QString &column);
    QComboBox *combo(const QString &name, const QString &column, const QStringList &items);

    AccountStore &m_store;
    AccountRecord m_rec;
    QLineEdit *m_name = nullptr, *m_account = nullptr, *m_card = nullptr, *m_owner = nullptr, *m_remark = nullptr;
    AmountEdit *m_money = nullptr;
    QComboBox *m_bank = nullptr, *m_moneyType = nullptr, *m_depositType = nullptr;
    DateEdit *m_start = nullptr;
    QPushButton *m_btnOk = nullptr, *m_btnCancel = nullptr;
};
