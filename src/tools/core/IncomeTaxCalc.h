#pragma once
// "个人所得税计算": monthly personal income tax from a monthly income and a tax-free allowance, by
// the bracket table below (T = income − allowance; the first row whose bound T reaches applies;
// tax = T × rate / 100 − quick deduction). Exact decimal arithmetic throughout.

#include "CalcEngine.h"

#include <QString>
#include <QVector>

struct TaxBracket {
    qint64 atLeast;        // the row applies when T >= atLeast (the last row: T > 0)
    int ratePercent;
    qint64 quickDeduction;
};

class IncomeTaxCalc {
public:
    static inline const QString NotANumberMessage = QStringLiteral("请输入一个数字！");
    static inline const QString NoTaxMessage = QStringLiteral("您无需交税！");

    // The bracket table, highest bound first. The one place that holds the rates: replace it here
    // when the law changes.
    static const QVector<TaxBracket> &brackets();

    struct Result {
        enum Status { Ok, BadIncome, BadAllowance, NoTax, TooLarge } status = Ok;
        QString tax;  // "应缴所得税：" as shown
        QString left; // "结余：" as shown
    };
    // The window's "计算(&C)": the texts as typed in, the results as shown.
    static Result compute(const QString &incomeText, const QString &allowanceText);
    // The tax of a taxable amount T (0 for T <= 0).
    static CalcDecimal taxOf(const CalcDecimal &taxable);
};
