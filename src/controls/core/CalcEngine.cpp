#include "CalcEngine.h"

namespace {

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
        r = roundedDiv(__int128(a.raw()) * b.raw(), Money::Scale, &ok);
        break;
    case Op::Div:
        r = roundedDiv(__int128(a.raw()) * Money::Scale, b.raw(), &ok);
        break;
    case Op::None:
        r = b.raw();
        break;
    }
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

void CalcEngine::setValue(Money value)
{
    clear();
    m_entry = value.toPlainString();
}

Money CalcEngine::current() const
{
    return Money::parseOr(m_entry);
}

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
    if (m_fresh) {
        m_entry = QStringLiteral("0");
        m_fresh = false;
    }
    const int dot = m_entry.indexOf(QLatin1Char('.'));
    if (dot >= 0 && m_entry.size() - dot - 1 >= 4)
        return; // four decimals at most
    QString whole = dot >= 0 ? m_entry.left(dot) : m_entry;
    whole.remove(QLatin1Char('-'));
    if (dot < 0 && whole.size() >= 14 && whole != QLatin1String("0"))
        return; // fourteen whole digits at most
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
    if (m_fresh) {
        m_entry = QStringLiteral("0");
        m_fresh = false;
    }
    if (!m_entry.contains(QLatin1Char('.')))
        m_entry += QLatin1Char('.');
}

void CalcEngine::backspace()
{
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
    if (m_entry.startsWith(QLatin1Char('-')))
        m_entry.remove(0, 1);
    else if (current().raw() != 0 || !m_fresh)
        m_entry.prepend(QLatin1Char('-'));
}

void CalcEngine::op(Op o)
{
    if (m_error)
        return;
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
    if (m_error || m_pending == Op::None) {
        m_fresh = true;
        return;
    }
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
