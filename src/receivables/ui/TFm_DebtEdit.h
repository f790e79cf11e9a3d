#pragma once
// The editor of one receivable ("应收编辑") or payable ("应付编辑"). OK checks and stores through
// DebtStore (balance, journal entry and recomputation in one transaction); a refusal keeps the
// dialog open with its input.

#include "CurrentLogin.h"
#include "DebtStore.h"

#include <QDialog>

class AmountEdit;
class CategoryTreeCombo;
class DateEdit;
class QComboBox;
class QLineEdit;

class TFm_DebtEdit : public QDialog {
    Q_OBJECT
public:
    TFm_DebtEdit(const DebtBook &book, DebtStore &store, const DebtRecord &rec, const TCurrentLogin &login,
                 QWidget *parent = nullptr);

    // The record as stored by the last successful OK.
    const DebtRecord &record() const { return m_rec; }
    void BtnOkClick();

private:
    void buildUi();
    void updateLiveBalance();
    DebtRecord gather() const;

    const DebtBook &m_book;
    DebtStore &m_store;
    DebtRecord m_rec;
    TCurrentLogin m_login;
    DateEdit *m_happen = nullptr;
    DateEdit *m_settle = nullptr;
    QLineEdit *m_billNo = nullptr;
    QComboBox *m_name = nullptr;
    AmountEdit *m_should = nullptr;
    AmountEdit *m_real = nullptr;
    AmountEdit *m_balance = nullptr;
    QComboBox *m_account = nullptr;
    QComboBox *m_owner = nullptr;
    QComboBox *m_term = nullptr;
    CategoryTreeCombo *m_category = nullptr;
    QLineEdit *m_remark = nullptr;
};
