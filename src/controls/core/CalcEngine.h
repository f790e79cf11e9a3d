#pragma once
// The small calculator behind the amount input's drop-down: digits, + - * /, =, C, with exact
// Money arithmetic (sums and products exact to four decimals, products and quotients rounded half
// away from zero to four decimals). No floating point anywhere.

#include "Money.h"

#include <QString>
#include <optional>

class CalcEngine {
public:
    enum class Op { None, Add, Sub, Mul, Div };

    // Largest magnitude kept: 14 whole digits and 4 decimals, what Money::parse reads back.
    static constexpr qint64 MaxRaw = 999999999999999999LL;

    void clear();
    void setValue(Money value);      // starts over with this value on the display
    void digit(int d);               // 0..9
    void point();
    void backspace();
    void negate();
    void op(Op o);                   // applies a pending operation first (chained "1+2+" shows 3)
    void equals();
    // One key as typed: '0'..'9', '.', '+', '-', '*', '/', '=', 'C' (also 'c'), '\b'. false when unknown.
    bool key(QChar c);
    // Types a whole sequence of keys ("12+3*2=").
    void keys(const QString &sequence);

    QString display() const;               // "错误" after a failed operation
    std::optional<Money> value() const;    // the value on the display; nothing in the error state
    bool hasError() const { return m_error; }
    Op pending() const { return m_pending; }

    // a op b; nothing for division by zero or a result beyond MaxRaw.
    static std::optional<Money> apply(Money a, Op op, Money b);

private:
    Money current() const;
    void fail();

    Money m_acc;
    Op m_pending = Op::None;
    QString m_entry = QStringLiteral("0"); // the text being typed or the last result
    bool m_fresh = true;   // the next digit starts a new number
    bool m_error = false;
};
