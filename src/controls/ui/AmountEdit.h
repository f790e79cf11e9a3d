#pragma once
// An amount input: right-aligned, typed as "1,234.5", "-3" or left empty, read exactly with
// Money::parse. A small calculator drops down from the button at the right (or F4): digits,
// + - * /, =, C, and "确定" puts its result into the input.

#include "Money.h"

#include <QLineEdit>
#include <optional>

class QFrame;
class CalcPopup;

class AmountEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AmountEdit(QWidget *parent = nullptr);

    std::optional<Money> value() const;   // nothing when empty or not an amount
    Money valueOr(Money fallback = Money()) const;
    void setValue(const std::optional<Money> &value); // nothing empties the input
    bool isEmpty() const;                  // blank text
    bool isValidOrEmpty() const;           // empty or an amount
    // Why the typed text cannot be stored (Money::inputProblemText): more than two decimals, too
    // large, not an amount; empty when it can, and for an empty input (the window decides whether
    // an amount is required). An amount put in by setValue and left as it is passes with its four
    // stored decimals.
    QString problem() const;
    // The text the input shows for an amount: grouped, at least two decimals, up to four ("1,234.50").
    static QString editText(Money value);

    void showCalculator();
    QWidget *calculator() const; // the drop-down (objectName "Calculator"), created on first use

signals:
    void valueChanged();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void normalize();
    CalcPopup *m_popup = nullptr;
    std::optional<Money> m_loaded; // the value last put in by setValue
};
