#pragma once
// "存款计算器": principal, term and annual rate in; interest, interest tax and the total out.

#include <QDialog>

class QComboBox;
class QLineEdit;

class TFm_AccrualCalc : public QDialog {
    Q_OBJECT
public:
    explicit TFm_AccrualCalc(QWidget *parent = nullptr);

    void BtnCalcClick();
    // The chosen term: its years are kept and its rate fills the rate field.
    void applyTerm(int index);
    QString years() const { return m_years; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_principal = nullptr;
    QComboBox *m_term = nullptr;
    QLineEdit *m_rate = nullptr;
    QLineEdit *m_interest = nullptr;
    QLineEdit *m_interestTax = nullptr;
    QLineEdit *m_total = nullptr;
    QString m_years;
    bool m_shown = false;
};
