/*
 * A four-function calculator over Money values fed one key at a time, and CalcDecimal, an exact
 * decimal held as 128-bit units with a scale. CalcEngine keeps the typed text in m_entry, the left
 * operand in m_acc and the waiting operator in m_pending. m_fresh marks that the next digit starts
 * a new entry, and m_error marks an overflow or a division by zero; after an error, a digit, a
 * point or C clears it, and operators are ignored until then. apply works in __int128 on raw
 * values and refuses results beyond MaxRaw. CalcDecimal signals overflow with an invalid value
 * that passes through its operators.
 */
#include "CalcEngine.h"

#include <algorithm>

namespace {

// Divides the magnitudes, rounds half away from zero, then applies the sign. For example, 7/2
// gives 3 remainder 1, and since 1*2 >= 2 the result is 4; -7/2 gives -4. A zero denominator or a
// quotient above MaxRaw sets ok to false.
qint64 roundedDiv(__int128 num, __int128 den, bool *ok)
{
    if (den == 0) {
        *ok = false;
        return 0;
    }
    const bool neg = (num < 0) != (den < 0);
    if (num < 0)
        num = -num;
    if (den < 0)
        den = -den;
    __int128 q = num / den;
    if ((num % den) * 2 >= den)
        ++q;
    if (q > CalcEngine::MaxRaw) {
        *ok = false;
        return 0;
    }
    *ok = true;
    return qint64(neg ? -q : q);
}

} // namespace

std::optional<Money> CalcEngine::apply(Money a, Op op, Money b)
{
    __int128 r = 0;
    bool ok = true;
    switch (op) {
    case Op::Add:
        r = __int128(a.raw()) + b.raw();
        break;
    case Op::Sub:
        r = __int128(a.raw()) - b.raw();
        break;
    case Op::Mul:
        // Both raws carry Money::Scale, so a product carries it twice and is divided by Scale
        // once. A quotient would lose it, so the numerator is multiplied by Scale first; a zero
        // divisor ends in roundedDiv's zero check.
        r = roundedDiv(__int128(a.raw()) * b.raw(), Money::Scale, &ok);
        break;
    case Op::Div:
        r = roundedDiv(__int128(a.raw()) * Money::Scale, b.raw(), &ok);
        break;
    case Op::None:
        r = b.raw();
        break;
    }
    // Sums and differences are checked here against the full-width result, so they cannot wrap.
    if (!ok || r > MaxRaw || r < -MaxRaw)
        return std::nullopt;
    return Money::fromRaw(qint64(r));
}

void CalcEngine::clear()
{
    m_acc = Money();
    m_pending = Op::None;
    m_entry = QStringLiteral("0");
    m_fresh = true;
    m_error = false;
}

// clear() drops any pending operator and error, and m_fresh stays true, so the next digit replaces
// the value that was set.
void CalcEngine::setValue(Money value)
{
    clear();
    m_entry = value.toPlainString();
}

Money CalcEngine::current() const
{
    return Money::parseOr(m_entry);
}

// Differs from clear() only by setting m_error, which makes display() show the error text until
// the next digit, point or C.
void CalcEngine::fail()
{
    m_error = true;
    m_pending = Op::None;
    m_acc = Money();
    m_entry = QStringLiteral("0");
    m_fresh = true;
}

void CalcEngine::digit(int d)
{
    if (d < 0 || d > 9)
        return;
    if (m_error)
        clear();
    // The first digit after an operator or after equals replaces the shown result instead of
    // extending it.
    if (m_fresh) {
        m_entry = QStringLiteral("0");
        m_fresh = false;
    }
    const int dot = m_entry.indexOf(QLatin1Char('.'));
    // An entry keeps at most four decimals and fourteen whole digits, not counting the sign; for
    // example, "12.3456" takes no further digit. The whole-digit limit applies only while no point
    // has been typed.
    if (dot >= 0 && m_entry.size() - dot - 1 >= 4)
        return; // four decimals at most
    QString whole = dot >= 0 ? m_entry.left(dot) : m_entry;
    whole.remove(QLatin1Char('-'));
    if (dot < 0 && whole.size() >= 14 && whole != QLatin1String("0"))
        return; // fourteen whole digits at most
    // A lone zero is replaced rather than extended: "0" with 5 gives "5", and "-0" with 5 gives
    // "-5".
    if (m_entry == QLatin1String("0"))
        m_entry = QString::number(d);
    else if (m_entry == QLatin1String("-0"))
        m_entry = QStringLiteral("-") + QString::number(d);
    else
        m_entry += QString::number(d);
}

void CalcEngine::point()
{
    if (m_error)
        clear();
    // A point typed after an operator starts the new entry as "0.".
    if (m_fresh) {
        m_entry = QStringLiteral("0");
        m_fresh = false;
    }
    if (!m_entry.contains(QLatin1Char('.')))
        m_entry += QLatin1Char('.');
}

void CalcEngine::backspace()
{
    // A result or an error is not edited. Backspace on "-5" leaves "-", which becomes "0".
    if (m_error || m_fresh)
        return;
    m_entry.chop(1);
    if (m_entry.isEmpty() || m_entry == QLatin1String("-"))
        m_entry = QStringLiteral("0");
}

void CalcEngine::negate()
{
    if (m_error)
        return;
    // A leading minus is removed; otherwise a minus is added only for a non-zero value or while
    // the user is typing. A fresh zero result therefore stays "0", but a typed "0" can become "-0"
    // so a negative number can be entered.
    if (m_entry.startsWith(QLatin1Char('-')))
        m_entry.remove(0, 1);
    else if (current().raw() != 0 || !m_fresh)
        m_entry.prepend(QLatin1Char('-'));
}

void CalcEngine::op(Op o)
{
    if (m_error)
        return;
    // Operators chain from left to right without precedence: "2+3*" computes 5 before the "*"
    // waits. When no new number was typed, the new operator only replaces the pending one.
    if (m_pending != Op::None && !m_fresh) {
        const auto r = apply(m_acc, m_pending, current());
        if (!r) {
            fail();
            return;
        }
        m_acc = *r;
        m_entry = r->toPlainString();
    } else if (m_pending == Op::None) {
        m_acc = current();
    }
    m_pending = o; // pressing another operator right after one replaces it
    m_fresh = true;
}

void CalcEngine::equals()
{
    // With nothing pending, equals only ends the entry; pressing it again does not repeat the last
    // operation.
    if (m_error || m_pending == Op::None) {
        m_fresh = true;
        return;
    }
    // For example, "8/0=" reaches roundedDiv with a zero denominator and ends in fail().
    const auto r = apply(m_acc, m_pending, current());
    if (!r) {
        fail();
        return;
    }
    m_acc = *r;
    m_entry = r->toPlainString();
    m_pending = Op::None;
    m_fresh = true;
}

bool CalcEngine::key(QChar c)
{
    // Returns false for any other character so the caller can handle it. "-" is always
    // subtraction; a negative number is entered through negate().
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        digit(c.unicode() - '0');
    else if (c == QLatin1Char('.'))
        point();
    else if (c == QLatin1Char('+'))
        op(Op::Add);
    else if (c == QLatin1Char('-'))
        op(Op::Sub);
    else if (c == QLatin1Char('*'))
        op(Op::Mul);
    else if (c == QLatin1Char('/'))
        op(Op::Div);
    else if (c == QLatin1Char('='))
        equals();
    else if (c == QLatin1Char('C') || c == QLatin1Char('c'))
        clear();
    else if (c == QLatin1Char('\b'))
        backspace();
    else
        return false;
    return true;
}

void CalcEngine::keys(const QString &sequence)
{
    // The results of key() are ignored, so characters it does not handle are skipped.
    for (QChar c : sequence)
        key(c);
}

QString CalcEngine::display() const
{
    return m_error ? QStringLiteral("错误") : m_entry;
}

std::optional<Money> CalcEngine::value() const
{
    if (m_error)
        return std::nullopt;
    return current();
}

// --- CalcDecimal -------------------------------------------------------------------------------

namespace {

// Magnitudes beyond this (about 1.7e37) are refused, so a product of two kept values cannot
// overflow before the check.
const __int128 DecimalLimit = __int128(17) * __int128(1000000000000000000LL) * __int128(1000000000000000000LL);
// The largest scale a product may reach.
constexpr int MaxScale = 36;

// Has no overflow check; toString calls it only with fewer drops than the digit count of units.
__int128 pow10i(int n)
{
    __int128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

bool fits(__int128 v)
{
    return v <= DecimalLimit && v >= -DecimalLimit;
}

} // namespace

CalcDecimal CalcDecimal::invalid()
{
    CalcDecimal d;
    d.m_valid = false;
    return d;
}

// Strips trailing decimal zeros: units 1500 at scale 3 become 15 at scale 1, which is 1.5. Zero
// always gets scale 0.
CalcDecimal CalcDecimal::normalized() const
{
    if (!m_valid)
        return *this;
    CalcDecimal d = *this;
    while (d.m_scale > 0 && d.m_units % 10 == 0) {
        d.m_units /= 10;
        --d.m_scale;
    }
    if (d.m_units == 0)
        d.m_scale = 0;
    return d;
}

bool CalcDecimal::rescale(__int128 units, int from, int to, __int128 *out)
{
    // Only ever scales up (more decimals), which is exact.
    for (int i = from; i < to; ++i) {
        // Each step is checked before it is taken, so the result stays within DecimalLimit. When
        // from >= to, units are returned unchanged.
        if (!fits(units * 10))
            return false;
        units *= 10;
    }
    *out = units;
    return true;
}

// Accepts an optional sign, at most 18 digits in all, one point, and commas only between whole
// digits, never doubled or trailing. For example, "1,234.50" reads as units 123450 at scale 2,
// normalised to 1234.5. The sizes of comma groups are not checked. ".", ",1", "1,,2" and "1," are
// refused, while "5." reads as 5.
std::optional<CalcDecimal> CalcDecimal::parse(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    __int128 units = 0;
    int digits = 0, scale = 0;
    bool point = false, any = false;
    QChar prev;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            // With 18 digits at most, the units stay below 1e18, far inside DecimalLimit.
            if (++digits > 18)
                return std::nullopt;
            units = units * 10 + (c.unicode() - '0');
            if (point)
                ++scale;
            any = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else if (c == QLatin1Char(',') && !point && any && prev != QLatin1Char(',')) {
            // grouping between whole digits only
        } else {
            return std::nullopt;
        }
        prev = c;
    }
    if (!any || prev == QLatin1Char(','))
        return std::nullopt;
    return CalcDecimal(negative ? -units : units, scale).normalized();
}

CalcDecimal CalcDecimal::operator-() const
{
    if (!m_valid)
        return *this;
    return CalcDecimal(-m_units, m_scale);
}

// Both values are raised to the larger scale before adding: 1.5 + 0.25 becomes 150 + 25 at scale
// 2, which is 1.75.
CalcDecimal CalcDecimal::operator+(const CalcDecimal &o) const
{
    if (!m_valid || !o.m_valid)
        return invalid();
    const int scale = std::max(m_scale, o.m_scale);
    __int128 a = 0, b = 0;
    if (!rescale(m_units, m_scale, scale, &a) || !rescale(o.m_units, o.m_scale, scale, &b))
        return invalid();
    const __int128 r = a + b;
    if (!fits(r))
        return invalid();
    return CalcDecimal(r, scale).normalized();
}

CalcDecimal CalcDecimal::operator-(const CalcDecimal &o) const
{
    return *this + (-o);
}

CalcDecimal CalcDecimal::operator*(const CalcDecimal &o) const
{
    if (!m_valid || !o.m_valid)
        return invalid();
    // The zero case returns early, so the limit check below never divides by zero.
    if (m_units == 0 || o.m_units == 0)
        return CalcDecimal();
    const __int128 a = m_units < 0 ? -m_units : m_units;
    const __int128 b = o.m_units < 0 ? -o.m_units : o.m_units;
    // a > DecimalLimit / b tests a * b against the limit without multiplying.
    if (a > DecimalLimit / b || m_scale + o.m_scale > MaxScale)
        return invalid();
    return CalcDecimal(m_units * o.m_units, m_scale + o.m_scale).normalized();
}

int CalcDecimal::compare(const CalcDecimal &o) const
{
    const CalcDecimal diff = *this - o;
    if (!diff.m_valid) // only for magnitudes near the limit: compare by sign
        return m_units < 0 ? -1 : 1;
    return diff.m_units < 0 ? -1 : (diff.m_units > 0 ? 1 : 0);
}

// A significant count of zero or less disables rounding.
QString CalcDecimal::toString(int significant) const
{
    if (!m_valid)
        return QString();
    __int128 units = m_units < 0 ? -m_units : m_units;
    int scale = m_scale;
    // Round half away from zero to the allowed number of significant digits.
    int digits = 0;
    for (__int128 v = units; v > 0; v /= 10)
        ++digits;
    // For example, 1234.56 (units 123456 at scale 2) to 4 significant digits drops 2 digits: 1234
    // remainder 56 rounds up to 1235 at scale 0. Rounding can leave a negative scale, so 123456 at
    // scale 0 gives 1235 at scale -2, printed as "123500".
    if (significant > 0 && digits > significant) {
        const int drop = digits - significant;
        const __int128 p = pow10i(drop);
        __int128 q = units / p;
        if ((units % p) * 2 >= p)
            ++q;
        units = q;
        scale -= drop;
    }
    QString s;
    if (units == 0)
        s = QStringLiteral("0");
    for (__int128 v = units; v > 0; v /= 10)
        s.prepend(QLatin1Char('0' + int(v % 10)));
    if (scale < 0) {
        s += QString(-scale, QLatin1Char('0'));
    } else if (scale > 0) {
        // Pads with zeros so a whole digit precedes the point: 5 at scale 3 becomes "0005", and
        // then "0.005".
        if (s.size() <= scale)
            s.prepend(QString(scale - s.size() + 1, QLatin1Char('0')));
        s.insert(s.size() - scale, QLatin1Char('.'));
        // Rounding can leave trailing zeros: 1.995 to 3 digits becomes 200 at scale 2, printed
        // "2.00" and trimmed to "2".
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A zero value never shows a minus sign.
    if (m_units < 0 && s != QLatin1String("0"))
        s.prepend(QLatin1Char('-'));
    return s;
}

