/*
 * Checks the principal and rate texts in a fixed order (empty, unreadable, out of range) and
 * returns the first refusal with its status and message; otherwise fills the formatted interest
 * and total.
 */
#include "AccrualCalc.h"

#include "AmountReader.h"

AccrualCalc::Result AccrualCalc::compute(const QString &principalText, int months, const QString &rateText)
{
    Result r;
    // Sets status and message and returns a copy of the result, so each check is a single return.
    const auto refuse = [&r](Result::Status status, const QString &message) {
        r.status = status;
        r.refusal = message;
        return r;
    };
    if (principalText.trimmed().isEmpty())
        return refuse(Result::EmptyPrincipal, EmptyPrincipalMessage);
    if (rateText.trimmed().isEmpty())
        return refuse(Result::EmptyRate, EmptyRateMessage);
    const AmountRead principal = AmountReader::read(principalText);
    if (!principal.ok())
        return refuse(Result::BadPrincipal, principal.message());
    // The rate is read with up to four decimals, the principal with the reader's default.
    const AmountRead rate = AmountReader::read(rateText, 4);
    if (!rate.ok())
        return refuse(Result::BadRate, rate.message());
    if (principal.value.isNegative())
        return refuse(Result::BadPrincipal, QStringLiteral("初始存入金额不能为负数！"));
    // Both ends of the rate range are allowed: 0 and 100 pass, 100.0001 is refused.
    if (rate.value.isNegative() || rate.value > Money::fromUnits(100))
        return refuse(Result::BadRate, QStringLiteral("年利率应在0到100之间！"));
    const auto interest = RateTables::interestOf(principal.value, rate.value, months);
    // Refused when the rate table yields no interest or the total exceeds Money::maxInput().
    if (!interest || principal.value + *interest > Money::maxInput())
        return refuse(Result::TooLarge, TooLargeMessage);
    r.interest = interest->format(QStringLiteral(",0.00"));
    r.total = (principal.value + *interest).format(QStringLiteral(",0.00"));
    return r;
}
