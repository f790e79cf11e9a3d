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

// An exact decimal for the formula calculators (income tax, deposit interest): an integer count of
// 10^-scale units in 128 bits, so that sums and products of typed numbers stay exact where Money
// would round to four decimals. A result too large to hold marks the value invalid instead of
// wrapping around.
class CalcDecimal {
public:
    CalcDecimal() = default;
    static CalcDecimal fromInt(qint64 n) { return CalcDecimal(n, 0); }
    static CalcDecimal fromMoney(Money m) { return CalcDecimal(m.raw(), 4).normalized(); }
    // "-12.5", "1,000.25", " 3 ": an optional sign, digits with optional "," grouping, an optional
    // point and decimals; at most 18 digits in all. Nothing for anything else (empty, "1e5", "12元").
    static std::optional<CalcDecimal> parse(const QString &text);

    bool isValid() const { return m_valid; }
    bool isNegative() const { return m_units < 0; }
    bool isZero() const { return m_units == 0; }

    CalcDecimal operator+(const CalcDecimal &o) const;
    CalcDecimal operator-(const CalcDecimal &o) const;
    CalcDecimal operator*(const CalcDecimal &o) const;
    CalcDecimal operator-() const;
    // Compares the values (both valid).
    int compare(const CalcDecimal &o) const;
    bool operator<(const CalcDecimal &o) const { return compare(o) < 0; }
    bool operator<=(const CalcDecimal &o) const { return compare(o) <= 0; }
    bool operator>(const CalcDecimal &o) const { return compare(o) > 0; }
    bool operator>=(const CalcDecimal &o) const { return compare(o) >= 0; }
    bool operator==(const CalcDecimal &o) const { return compare(o) == 0; }

    // General decimal text with at most `significant` significant digits, rounded half away from
    // zero, without trailing zeros or exponent: "83.25", "10079.0875", "0", "-3". Empty when invalid.
    QString toString(int significant = 15) const;

private:
    CalcDecimal(__int128 units, int scale) : m_units(units), m_scale(scale) {}
    CalcDecimal normalized() const;
    static CalcDecimal invalid();
    static bool rescale(__int128 units, int from, int to, __int128 *out);

    __int128 m_units = 0;
    int m_scale = 0;
    bool m_valid = true;
};

