#pragma once
// "存款计算器": interest on a fixed-term deposit by the set's rate table (RateTables): interest =
// principal × annual rate % × months / 12, rounded to the fen; total = principal + interest (interest
// on deposits bears no tax since 2008). Exact amounts (Money).

#include "RateTables.h"

#include <QString>

class AccrualCalc {
public:
    static inline const QString EmptyPrincipalMessage = QStringLiteral("初始存入金额不能为空！");
    static inline const QString EmptyRateMessage = QStringLiteral("年利率不能为空！");
    static inline const QString TooLargeMessage = QStringLiteral("数字太大，无法计算！");

    struct Result {
        enum Status { Ok, EmptyPrincipal, EmptyRate, BadPrincipal, BadRate, TooLarge } status = Ok;
        QString refusal;              // the message of a refused input, empty when Ok
        QString interest, total;      // as shown
        QString message() const { return refusal; }
    };
    // Rates take up to four decimals, the principal two.
    static Result compute(const QString &principalText, int months, const QString &rateText);
};
