#include "AccrualCalc.h"

const QVector<DepositTerm> &AccrualCalc::terms()
{
    static const QVector<DepositTerm> table{
        {QStringLiteral("三个月"), QStringLiteral("0.25"), QStringLiteral("3.33")},
        {QStringLiteral("半年"), QStringLiteral("0.5"), QStringLiteral("3.78")},
        {QStringLiteral("一年"), QStringLiteral("1"), QStringLiteral("4.14")},
        {QStringLiteral("二年"), QStringLiteral("2"), QStringLiteral("4.68")},
        {QStringLiteral("三年"), QStringLiteral("3"), QStringLiteral("5.40")},
        {QStringLiteral("五年"), QStringLiteral("5"), QStringLiteral("5.85")},
    };
    return table;
}

QString AccrualCalc::Result::message() const
{
    switch (status) {
    case EmptyPrincipal:
        return EmptyPrincipalMessage;
    case EmptyRate:
        return EmptyRateMessage;
    case BadPrincipal:
    case BadRate:
        return NotANumberMessage;
    case TooLarge:
        return TooLargeMessage;
    case Ok:
        break;
    }
    return QString();
}

AccrualCalc::Result AccrualCalc::compute(const QString &principalText, const QString &years, const QString &rateText)
{
    Result r;
    if (principalText.trimmed().isEmpty()) {
        r.status = Result::EmptyPrincipal;
        return r;
    }
    if (rateText.trimmed().isEmpty()) {
        r.status = Result::EmptyRate;
        return r;
    }
    const auto principal = CalcDecimal::parse(principalText);
    if (!principal) {
        r.status = Result::BadPrincipal;
        return r;
    }
    const auto rate = CalcDecimal::parse(rateText);
    if (!rate) {
        r.status = Result::BadRate;
        return r;
    }
    const CalcDecimal term = CalcDecimal::parse(years).value_or(CalcDecimal());
    const CalcDecimal hundredth = *CalcDecimal::parse(QStringLiteral("0.01"));
    const CalcDecimal base = *principal * *rate * hundredth;
    const CalcDecimal interest = base * term;
    const CalcDecimal tax = base * *CalcDecimal::parse(QStringLiteral("0.05")) * term;
    const CalcDecimal total = *principal + base * term * *CalcDecimal::parse(QStringLiteral("0.95"));
    if (!interest.isValid() || !tax.isValid() || !total.isValid()) {
        r.status = Result::TooLarge;
        return r;
    }
    r.interest = interest.toString();
    r.interestTax = tax.toString();
    r.total = total.toString();
    return r;
}
