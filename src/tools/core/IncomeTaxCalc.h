#pragma once
// "个人所得税计算": monthly personal income tax from a monthly income and a tax-free allowance by the
// set's bracket table (RateTables): T = income − allowance, tax = T × rate % − quick deduction of
// the row whose bound T does not pass, rounded to the fen. Exact amounts (Money) throughout.

#include "RateTables.h"

#include <QString>

class IncomeTaxCalc {
public:
    static inline const QString NoTaxMessage = QStringLiteral("您无需交税！");

    struct Result {
        enum Status { Ok, BadIncome, BadAllowance, NoTax } status = Ok;
        QString message; // why an input was refused (the amount reader's words)
        QString tax;     // "应缴所得税：" as shown
        QString left;    // "结余：" as shown
    };
    // The window's "计算(&C)": the texts as typed in, the results as shown.
    static Result compute(const TaxTable &table, const QString &incomeText, const QString &allowanceText);
};
