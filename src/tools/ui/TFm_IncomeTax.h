#pragma once
// "个人所得税计算": monthly income and tax-free allowance in, tax due and what is left out, by the
// account set's bracket table, whose year the window names; "税率表(&T)" edits that table.

#include "RateTables.h"

#include <QDialog>

class Database;
class QLabel;
class QLineEdit;

class TFm_IncomeTax : public QDialog {
    Q_OBJECT
public:
    explicit TFm_IncomeTax(const Database &db, QWidget *parent = nullptr);

    void BtnCalcClick();
    void BtnTableClick();
    const TaxTable &table() const { return m_table; }

private:
    void showTable();

    const Database &m_db;
    TaxTable m_table;
    QLabel *m_title = nullptr;
    QLineEdit *m_income = nullptr;
    QLineEdit *m_allowance = nullptr;
    QLineEdit *m_tax = nullptr;
    QLineEdit *m_left = nullptr;
};
