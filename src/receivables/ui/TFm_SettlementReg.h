#pragma once
// The editor of one settlement: a receipt ("收款登记") of a receivable or a payment ("付款登记") of a
// payable, new or edited. OK checks and stores through DebtStore; a new settlement may not exceed
// the outstanding balance.

#include "CurrentLogin.h"
#include "DebtStore.h"

#include <QDialog>

class AmountEdit;
class CategoryTreeCombo;
class DateEdit;
class QComboBox;
class QLineEdit;

class TFm_SettlementReg : public QDialog {
    Q_OBJECT
public:
    TFm_SettlementReg(const DebtBook &book, DebtStore &store, const SettlementRecord &rec, const TCurrentLogin &login,
                      QWidget *parent = nullptr);

    const SettlementRecord &record() const { return m_rec; }
    void BtnOkClick();

private:
    const DebtBook &m_book;
    DebtStore &m_store;
    SettlementRecord m_rec;
    TCurrentLogin m_login;
    DateEdit *m_date = nullptr;
    QComboBox *m_account = nullptr;
    AmountEdit *m_amount = nullptr;
    QLineEdit *m_person = nullptr;
    QLineEdit *m_remark = nullptr;
    CategoryTreeCombo *m_category = nullptr;
};
