#pragma once
// "存款计算器": interest on a fixed-term deposit. Base = principal × rate % ; interest = base × years;
// interest tax = 5 % of the interest; total = principal + interest − tax. Exact decimal arithmetic.

#include "CalcEngine.h"

#include <QString>
#include <QVector>

struct DepositTerm {
    QString name;     // "三个月", "半年", ...
    QString years;    // the term in years as decimal text ("0.25")
    QString rate;     // the annual rate in percent filled in when the term is chosen ("3.33")
};

class AccrualCalc {
public:
    static inline const QString EmptyPrincipalMessage = QStringLiteral("初始存入金额不能为空！");
    static inline const QString EmptyRateMessage = QStringLiteral("年利率不能为空！");
    static inline const QString NotANumberMessage = QStringLiteral("请输入一个数字！");
    static inline const QString TooLargeMessage = QStringLiteral("数字太大，无法计算！");

    // The term table in the order of the choice; the rates are the ones the window proposes.
    static const QVector<DepositTerm> &terms();

    struct Result {
        enum Status { Ok, EmptyPrincipal, EmptyRate, BadPrincipal, BadRate, TooLarge } status = Ok;
        QString interest, interestTax, total; // as shown
        QString message() const;              // the message of a refused input, empty when Ok
    };
    static Result compute(const QString &principalText, const QString &years, const QString &rateText);
};
