/*
 * Money is a fixed-point amount held as a qint64 count of ten-thousandths. parseAmount reads text
 * into that count, rounding a fifth decimal and refusing overflow. Formatting rounds the count
 * half away from zero to zero to four decimals. Format strings have a positive and an optional
 * negative section separated by ";", and parseSection reads each one. The class also gives
 * percentages of a total, rounding to cents, and conversion from a stored QVariant. Input checks
 * with messages go through AmountReader, which refuses more than parse does.
 */
#include "Money.h"

#include "AmountReader.h"

#include <QDebug>
#include <QRegularExpression>

#include <limits>

namespace {

// Groups the integer digits of a non-negative number with ",".
QString groupDigits(const QString &digits)
{
    QString out;
    const int n = digits.size();
    out.reserve(n + n / 3);
    for (int i = 0; i < n; ++i) {
        // Example: "1234567" (n = 7) gets commas before positions 1 and 4, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

// Text of |raw| rounded to `decimals` (0..4) decimals, half away from zero.
QString absText(qint64 raw, int decimals, bool grouped)
{
    // The negative value is made positive as -(raw + 1) + 1 in unsigned math, so the smallest
    // qint64 does not overflow.
    quint64 a = raw < 0 ? quint64(-(raw + 1)) + 1 : quint64(raw);
    quint64 div = 1;
    for (int i = decimals; i < 4; ++i)
        div *= 10;
    quint64 q = a / div;
    // Example: raw 12345 at two decimals has div 100 and remainder 45, so q stays 123 and the text
    // is "1.23"; raw 12350 has remainder 50, so q becomes 124 and the text is "1.24".
    if ((a % div) * 2 >= div)
        ++q;
    quint64 unitDiv = 1;
    for (int i = 0; i < decimals; ++i)
        unitDiv *= 10;
    const QString whole = QString::number(q / unitDiv);
    QString text = grouped ? groupDigits(whole) : whole;
    if (decimals > 0)
        text += QLatin1Char('.') + QString::number(q % unitDiv).rightJustified(decimals, QLatin1Char('0'));
    return text;
}

struct Section {
    bool grouped = false;
    int decimals = 2;
    QString prefix; // literal text before the number ("-" in negative sections)
};

Section parseSection(const QString &s)
{
    Section sec;
    int i = 0;
    // Everything before the first "0", "#" or "," is literal prefix, so "-,0.00" gives prefix "-",
    // grouping and two decimals.
    while (i < s.size() && s.at(i) != QLatin1Char('0') && s.at(i) != QLatin1Char('#') && s.at(i) != QLatin1Char(',')) {
        sec.prefix += s.at(i);
        ++i;
    }
    sec.grouped = s.mid(i).contains(QLatin1Char(','));
    const int dot = s.indexOf(QLatin1Char('.'), i);
    sec.decimals = 0;
    if (dot >= 0) {
        // Each "0" or "#" after the point is one decimal, and the count is capped at the four the
        // value holds.
        for (int j = dot + 1; j < s.size() && (s.at(j) == QLatin1Char('0') || s.at(j) == QLatin1Char('#')); ++j)
            ++sec.decimals;
    }
    if (sec.decimals > 4)
        sec.decimals = 4;
    return sec;
}

} // namespace

namespace {

struct Parsed {
    Money::InputProblem problem = Money::InputProblem::None;
    qint64 raw = 0;
};

// Optional sign, digits with optional "," grouping, optional "." and decimals; blanks around.
// Leading zeros are not significant and do not count towards the digit limit.
Parsed parseAmount(const QString &input)
{
    Parsed p;
    const QString t = input.trimmed();
    if (t.isEmpty()) {
        p.problem = Money::InputProblem::Empty;
        return p;
    }
    int i = 0;
    bool neg = false;
    if (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+')) {
        neg = t.at(0) == QLatin1Char('-');
        ++i;
    }
    quint64 whole = 0;
    int wholeDigits = 0;      // digits typed before the point
    int significant = 0;      // the same without leading zeros
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // Commas in the whole part are skipped wherever they are; AmountReader checks their
        // places.
        if (c == QLatin1Char(','))
            continue;
        // Only the ASCII digits 0 to 9 are taken; other Unicode digits end the number and then
        // make it no amount.
        if (!c.isDigit() || c.unicode() > '9')
            break;
        ++wholeDigits;
        if (significant == 0 && c == QLatin1Char('0'))
            continue;
        // Past what 64 bits hold keep counting (the text may still turn out not to be an amount at
        // all), but stop accumulating so nothing overflows.
        if (++significant <= 15)
            whole = whole * 10 + quint64(c.unicode() - '0');
    }
    quint64 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < t.size() && t.at(i) == QLatin1Char('.')) {
        ++i;
        for (; i < t.size(); ++i) {
            const QChar c = t.at(i);
            if (!c.isDigit() || c.unicode() > '9')
                break;
            ++fracDigits;
            // Up to four decimals are kept and the fifth rounds: "1.23456" gives 2345 plus 1 for
            // the 6, which is raw 12346; any later digits are ignored.
            if (fracDigits <= 4)
                frac = frac * 10 + quint64(c.unicode() - '0');
            else if (fracDigits == 5)
                roundUp = c.unicode() >= '5';
        }
    }
    if (i != t.size() || (wholeDigits == 0 && fracDigits == 0)) {
        p.problem = Money::InputProblem::NotAnAmount;
        return p;
    }
    // Short decimals are padded: "1.5" keeps 5 and becomes 5000.
    for (int d = std::min(fracDigits, 4); d < 4; ++d)
        frac *= 10;
    // 128-bit math lets the size test below catch any value beyond qint64 before it is narrowed.
    const unsigned __int128 raw = (unsigned __int128)whole * Money::Scale + frac + (roundUp ? 1 : 0);
    if (significant > 15 || raw > (unsigned __int128)std::numeric_limits<qint64>::max()) {
        p.problem = Money::InputProblem::TooLarge;
        return p;
    }
    p.raw = neg ? -qint64(raw) : qint64(raw);
    return p;
}

} // namespace

std::optional<Money> Money::parse(const QString &input)
{
    const Parsed p = parseAmount(input);
    if (p.problem != InputProblem::None)
        return std::nullopt;
    return fromRaw(p.raw);
}

Money::InputProblem Money::checkInput(const QString &text, int maxDecimals)
{
    return AmountReader::read(text, maxDecimals).moneyProblem();
}

Money Money::maxInput()
{
    qint64 units = 0;
    for (int i = 0; i < MaxWholeDigits; ++i)
        units = units * 10 + 9;
    // 9900 ten-thousandths make the largest input end in .99.
    return fromRaw(units * Scale + 9900);
}

QString Money::inputProblemText(InputProblem problem)
{
    switch (problem) {
    case InputProblem::None: return QString();
    case InputProblem::Empty: return QStringLiteral("请输入金额!");
    case InputProblem::NotAnAmount: return QStringLiteral("请输入正确的金额!");
    case InputProblem::TooManyDecimals: return QStringLiteral("金额最多只能有两位小数!");
    case InputProblem::TooLarge:
        // The limit is shown with the default grouped two-decimal format.
        return QStringLiteral("金额太大，不能超过%1!").arg(maxInput().format(QStringLiteral(",0.00;-,0.00")));
    }
    return QString();
}

Money Money::parseOr(const QString &text)
{
    // Any text that is no amount gives zero.
    return parse(text).value_or(Money());
}

Money Money::roundedToCents() const
{
    const qint64 a = m_raw < 0 ? -m_raw : m_raw;
    // Cents are 100 raw units, and rounding the size before restoring the sign rounds half away
    // from zero: 12350 gives 12400 and -12350 gives -12400.
    qint64 r = (a + 50) / 100 * 100;
    return fromRaw(m_raw < 0 ? -r : r);
}

QString Money::toDecimalString() const
{
    return (m_raw < 0 ? QStringLiteral("-") : QString()) + absText(m_raw, 4, false);
}

QString Money::toPlainString() const
{
    QString s = absText(m_raw, 4, false);
    // Trailing zeros and then a bare point are removed: raw 15000 gives "1.5", 20000 gives "2" and
    // 0 gives "0".
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    if (m_raw < 0)
        s.prepend(QLatin1Char('-'));
    return s;
}

QString Money::format(const QString &fmt) const
{
    // An empty format means grouped with two decimals and a "-" before negatives.
    const QString f = fmt.isEmpty() ? QStringLiteral(",0.00;-,0.00") : fmt;
    const int semi = f.indexOf(QLatin1Char(';'));
    // A negative value takes the negative section's prefix and its absolute text, and no sign is
    // added to that.
    if (m_raw < 0 && semi >= 0) {
        const Section neg = parseSection(f.mid(semi + 1));
        return neg.prefix + absText(m_raw, neg.decimals, neg.grouped);
    }
    const Section pos = parseSection(semi >= 0 ? f.left(semi) : f);
    const QString text = absText(m_raw, pos.decimals, pos.grouped);
    // A rounded value of zero is shown without a sign.
    const bool showMinus = m_raw < 0 && text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return pos.prefix + (showMinus ? QStringLiteral("-") : QString()) + text;
}

QString Money::percentOf(Money total, int width) const
{
    if (total.isZero())
        return QString();
    // 100 * raw / total in hundredths of a percent, rounded half away from zero, using 128-bit math.
    const __int128 num = __int128(m_raw) * 100 * 100;
    const __int128 den = total.m_raw;
    // q is in hundredths of a percent: 1 of 3 gives 10000 / 3 = 3333 with remainder 1, which is
    // shown as "33.33".
    __int128 q = num / den;
    __int128 r = num % den;
    if (r != 0) {
        const bool neg = (num < 0) != (den < 0);
        const __int128 ar = r < 0 ? -r : r;
        const __int128 ad = den < 0 ? -den : den;
        // A remainder of at least half the divisor moves q one step away from zero.
        if (ar * 2 >= ad)
            q += neg ? -1 : 1;
    }
    const qint64 hundredths = qint64(q);
    const qint64 a = hundredths < 0 ? -hundredths : hundredths;
    QString s = QString::number(a / 100) + QLatin1Char('.') + QString::number(a % 100).rightJustified(2, QLatin1Char('0'));
    if (hundredths < 0)
        s.prepend(QLatin1Char('-'));
    // The text is padded on the left to width; longer text is left as it is.
    return s.rightJustified(width, QLatin1Char(' '));
}

QDebug operator<<(QDebug dbg, Money m)
{
    QDebugStateSaver s(dbg);
    dbg.nospace() << "Money(" << m.toDecimalString() << ")";
    return dbg;
}

std::optional<Money> Money::fromStored(const QVariant &v, MoneyStorage storage)
{
    // An invalid or null value gives no amount.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Integer columns are raw ten-thousandths or whole units, depending on the storage given.
        return storage == MoneyStorage::TenThousandths ? fromRaw(v.toLongLong()) : fromUnits(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        // Only for values the engine computed outside our columns; never stored as such.
        const double d = v.toDouble() * Scale;
        // The double is scaled to ten-thousandths and rounded half away from zero.
        return fromRaw(qint64(d < 0 ? d - 0.5 : d + 0.5));
    }
    default:
        // Any other type is read as text with parse, which gives no amount when the text is not
        // one.
        return parse(v.toString());
    }
}
