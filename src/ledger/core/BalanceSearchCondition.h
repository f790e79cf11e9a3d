#pragma once
// The condition of the search dialog "收支查询": what the user filled in, turned into a condition
// with bound values. Texts are matched as typed (quotes and percent signs are ordinary characters).

#include "JournalQuery.h"
#include "Money.h"

#include <QDate>
#include <QString>

class Database;

struct BalanceSearchInput {
    QDate from, to;              // "入帐时间从", "到"; invalid = not set
    int balanceTypeId = 0;       // "收支分类"; 0 = no condition
    int accountId = 0;           // "帐户"; 0 = no condition
    QString owner;               // "经办人员", contains
    QString title;               // "说明", contains
    QString custom;              // "自定义字段", contained in any of the five custom fields
    Money moreThan;              // "金额大于"; zero = no condition
    Money lessThan;              // "小于"; zero = no condition
};

namespace BalanceSearchCondition {

// The condition; empty when nothing was set.
SqlCondition build(const Database &db, const BalanceSearchInput &in);

// Length limit of the amount inputs.
inline constexpr int AmountMaxLength = 9;
// The amount of an amount input: empty counts as zero; nothing when the text is not an amount or
// longer than AmountMaxLength.
std::optional<Money> parseAmount(const QString &text);

} // namespace BalanceSearchCondition
