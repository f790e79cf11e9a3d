#include "IncomeTaxCalc.h"

const QVector<TaxBracket> &IncomeTaxCalc::brackets()
{
    static const QVector<TaxBracket> table{
        {100000, 45, 15375}, {80000, 40, 10375}, {60000, 35, 6375}, {40000, 30, 3375}, {20000, 25, 1375},
        {5000, 20, 375},     {2000, 15, 125},    {500, 10, 25},     {0, 5, 0},
    };
    return table;
}

CalcDecimal IncomeTaxCalc::taxOf(const CalcDecimal &taxable)
{
    if (!taxable.isValid() || taxable <= CalcDecimal())
        return CalcDecimal();
    for (const TaxBracket &b : brackets()) {
        if (taxable >= CalcDecimal::fromInt(b.atLeast)) {
            static const CalcDecimal hundredth = *CalcDecimal::parse(QStringLiteral("0.01"));
            return taxable * CalcDecimal::fromInt(b.ratePercent) * hundredth - CalcDecimal::fromInt(b.quickDeduction);
        }
    }
    return CalcDecimal();
}

IncomeTaxCalc::Result IncomeTaxCalc::compute(const QString &incomeText, const QString &allowanceText)
{
    Result r;
    const auto income = CalcDecimal::parse(incomeText);
    if (!income) {
        r.status = Result::BadIncome;
        return r;
    }
    const auto allowance = CalcDecimal::parse(allowanceText);
    if (!allowance) {
        r.status = Result::BadAllowance;
        return r;
    }
    const CalcDecimal taxable = *income - *allowance;
    if (!taxable.isValid()) {
        r.status = Result::TooLarge;
        return r;
    }
    if (taxable <= CalcDecimal()) {
        r.status = Result::NoTax;
        r.tax = QStringLiteral("0");
        r.left = income->toString();
        return r;
    }
    const CalcDecimal tax = taxOf(taxable);
    // What is left is computed from the tax as shown, so the two figures on screen add up.
    const auto shownTax = CalcDecimal::parse(tax.toString());
    const CalcDecimal left = shownTax ? *income - *shownTax : CalcDecimal();
    if (!tax.isValid() || !shownTax || !left.isValid()) {
        r.status = Result::TooLarge;
        return r;
    }
    r.tax = tax.toString();
    r.left = left.toString();
    return r;
}
