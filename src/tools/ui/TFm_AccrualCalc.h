#pragma once
// "存款计算器": principal, term and annual rate in; interest and the total out. The terms and the
// rates they fill in come from the account set's rate table, whose year the window names;
// "利率表(&T)" edits that table.

#include "RateTables.h"

#include <QDialog>

class Database;
class QComboBox;
class QLabel;
class QLineEdit;

class TFm_AccrualCalc : public QDialog {
    Q_OBJECT
public:
    explicit TFm_AccrualCalc(const Database &db, QWidget *parent = nullptr);

    void BtnCalcClick();
    void BtnTableClick();
    // The chosen term: its months are kept and its rate fills the rate field.
    void applyTerm(int index);
    int months() const { return m_months; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showTable();

    const Database &m_db;
    DepositTable m_table;
    QLabel *m_title = nullptr;
    QLineEdit *m_principal = nullptr;
    QComboBox *m_term = nullptr;
    QLineEdit *m_rate = nullptr;
    QLineEdit *m_interest = nullptr;
    QLineEdit *m_total = nullptr;
    int m_months = 0;
    bool m_shown = false;
};
