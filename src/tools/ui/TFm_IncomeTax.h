#pragma once
// "个人所得税计算": monthly income and tax-free allowance in, tax due and what is left out.

#include <QDialog>

class QLineEdit;

class TFm_IncomeTax : public QDialog {
    Q_OBJECT
public:
    explicit TFm_IncomeTax(QWidget *parent = nullptr);

    void BtnCalcClick();

private:
    QLineEdit *m_income = nullptr;
    QLineEdit *m_allowance = nullptr;
    QLineEdit *m_tax = nullptr;
    QLineEdit *m_left = nullptr;
};
