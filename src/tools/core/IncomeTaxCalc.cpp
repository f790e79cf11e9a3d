/*
 * Reads income and allowance, taxes their difference with RateTables::taxOf on the given table,
 * and returns the tax and the income left after tax, both formatted with thousands separators; the
 * first unreadable amount ends the computation with its status and message.
 */
#include "IncomeTaxCalc.h"

#include "AmountReader.h"

namespace {
const QString Shown = QStringLiteral(",0.00;-,0.00");
}

IncomeTaxCalc::Result IncomeTaxCalc::compute(const TaxTable &table, const QString &incomeText,
                                             const QString &allowanceText)
{
    Result r;
    const AmountRead income = AmountReader::read(incomeText);
    if (!income.ok()) {
        r.status = Result::BadIncome;
        r.message = income.message();
        return r;
    }
    const AmountRead allowance = AmountReader::read(allowanceText);
    if (!allowance.ok()) {
        r.status = Result::BadAllowance;
        r.message = allowance.message();
        return r;
    }
    // The difference is passed to taxOf as it is, even when the allowance exceeds the income.
    const Money taxable = income.value - allowance.value;
    const Money tax = RateTables::taxOf(table, taxable);
    // NoTax only marks the status; the zero tax and the remaining income are still filled below.
    if (tax.isZero())
        r.status = Result::NoTax;
    r.tax = tax.format(Shown);
    r.left = (income.value - tax).format(Shown);
    return r;
}
