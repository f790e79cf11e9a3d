#pragma once
// "收支查询": composes a search condition for the journal (bound values, never text).

#include "BalanceSearchCondition.h"
#include "CurrentLogin.h"

#include <QDialog>

class AmountEdit;
class DateEdit;
class QComboBox;
class QLineEdit;

class TFm_BalanceSearch : public QDialog {
    Q_OBJECT
public:
    explicit TFm_BalanceSearch(const TCurrentLogin &login, QWidget *parent = nullptr);

    // After "确定(&O)": the condition (empty when nothing was set) and what it was built from.
    const SqlCondition &condition() const { return m_condition; }
    const BalanceSearchInput &input() const { return m_input; }

private:
    void BtnOkClick();
    DateEdit *m_from;
    DateEdit *m_to;
    QComboBox *m_category;
    QComboBox *m_owner;
    QComboBox *m_account;
    QLineEdit *m_title;
    QLineEdit *m_custom;
    AmountEdit *m_moreThan;
    AmountEdit *m_lessThan;
    SqlCondition m_condition;
    BalanceSearchInput m_input;
};
