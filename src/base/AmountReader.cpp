/*
 * Checks written amounts character by character before handing them to Money::parse. The first
 * problem found decides the result. After an optional sign, the text splits at its first point
 * into whole digits and decimals. A comma after the point, stray characters, misplaced commas, too
 * many whole digits and too many significant decimals are each refused with their own reason. Only
 * text that passes every check is converted. The problems are also mapped to Money's coarser
 * InputProblem and to the messages the inputs show.
 */
#include "AmountReader.h"

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The whole part ("1,234,567") with its grouping checked: either no comma at all, or groups of
// three digits after a first group of one to three.
AmountRead::Problem checkGrouping(QStringView whole, bool hasPoint)
{
    if (!whole.contains(QLatin1Char(',')))
        return AmountRead::Problem::None;
    const auto groups = whole.split(QLatin1Char(','));
    // "12,34" and "0,5": a comma with one or two digits after it and no point is a decimal comma.
    if (!hasPoint && groups.size() == 2 && !groups.at(1).isEmpty() && groups.at(1).size() <= 2)
        return AmountRead::Problem::DecimalComma;
    // Example: ",123" has an empty first group and "1234,567" a first group of four, and both are
    // refused as Grouping; "1,2345" fails in the loop below.
    if (groups.first().isEmpty() || groups.first().size() > 3)
        return AmountRead::Problem::Grouping;
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups.at(i).size() != 3)
            return AmountRead::Problem::Grouping;
    }
    return AmountRead::Problem::None;
}

} // namespace

QString AmountRead::messageFor(Problem problem)
{
    switch (problem) {
    case Problem::DecimalComma: return QStringLiteral("金额不能用逗号作小数点，小数点请用“.”!");
    case Problem::Grouping: return QStringLiteral("金额的千位分隔符“,”位置不对!");
    default: break;
    }
    // A temporary record reuses moneyProblem() so every other problem gets Money's text; None
    // gives the empty text.
    return Money::inputProblemText(AmountRead{problem, Money()}.moneyProblem());
}

Money::InputProblem AmountRead::moneyProblem() const
{
    switch (problem) {
    case Problem::None: return Money::InputProblem::None;
    case Problem::Empty: return Money::InputProblem::Empty;
    case Problem::TooManyDecimals: return Money::InputProblem::TooManyDecimals;
    case Problem::TooLarge: return Money::InputProblem::TooLarge;
    // Both comma problems count as "not an amount" in Money's terms.
    case Problem::NotAnAmount:
    case Problem::DecimalComma:
    case Problem::Grouping: break;
    }
    return Money::InputProblem::NotAnAmount;
}

namespace AmountReader {

AmountRead read(const QString &text, int maxDecimals)
{
    AmountRead r;
    const QString t = text.trimmed();
    // An empty or blank text keeps the default problem Empty; from here on any early return means
    // NotAnAmount.
    if (t.isEmpty())
        return r;
    r.problem = AmountRead::Problem::NotAnAmount;
    QStringView s(t);
    // Only one sign is removed, so "--1" leaves "-" among the whole digits and is no amount.
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+')))
        s = s.mid(1);
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    const QStringView whole = point < 0 ? s : s.left(point);
    const QStringView decimals = point < 0 ? QStringView() : s.mid(point + 1);
    // A comma after the point ("1.234,56") is a decimal comma behind a grouping point.
    if (decimals.contains(QLatin1Char(','))) {
        bool digitsAndCommas = true;
        // The whole text is checked here, not only the decimals, so "1.234,56" is a DecimalComma
        // while "1.2x,5" is no amount.
        for (QChar c : s)
            digitsAndCommas = digitsAndCommas && (isDigit(c) || c == QLatin1Char(',') || c == QLatin1Char('.'));
        if (digitsAndCommas)
            r.problem = AmountRead::Problem::DecimalComma;
        return r;
    }
    int wholeDigits = 0;
    for (QChar c : whole) {
        if (c == QLatin1Char(','))
            continue;
        if (!isDigit(c))
            return r;
        ++wholeDigits;
    }
    for (QChar c : decimals) {
        if (!isDigit(c))
            return r;
    }
    // "." alone is refused, while ".5" and "5." are both accepted.
    if (wholeDigits == 0 && decimals.isEmpty())
        return r;
    if (const auto grouping = checkGrouping(whole, point >= 0); grouping != AmountRead::Problem::None) {
        r.problem = grouping;
        return r;
    }
    // Leading zeros do not count: "000123" has three significant digits.
    int significant = 0;
    for (QChar c : whole) {
        if (isDigit(c) && (significant > 0 || c != QLatin1Char('0')))
            ++significant;
    }
    if (significant > Money::MaxWholeDigits) {
        r.problem = AmountRead::Problem::TooLarge;
        return r;
    }
    int used = int(decimals.size());
    // Trailing zeros do not count as decimals: "1.500" uses one, so it passes with maxDecimals 2.
    while (used > 0 && decimals.at(used - 1) == QLatin1Char('0'))
        --used;
    if (used > maxDecimals) {
        r.problem = AmountRead::Problem::TooManyDecimals;
        return r;
    }
    // Now exact: at most MaxWholeDigits digits and four decimals fit in ten-thousandths.
    const auto m = Money::parse(t);
    if (!m)
        return r;
    r.problem = AmountRead::Problem::None;
    r.value = *m;
    return r;
}

} // namespace AmountReader
