/*
 * Defines the two fixed DebtBook instances, each a function-local static built once on first call,
 * and the two journal-title builders. The braced initializers are positional, so every value has
 * to stay in the order in which the members are declared. A value out of place would silently land
 * in another field of the same type.
 */
#include "DebtBook.h"

QString DebtBook::entryTitle(const QString &counterpartyName) const
{
    // Payables use the fixed text 实付 and ignore the name; receivables put it in, e.g. name X gives
    // 收款登记(单位名称：X).
    if (kind == DebtKind::Payable)
        return QStringLiteral("实付");
    return QStringLiteral("收款登记(单位名称：") + counterpartyName + QStringLiteral(")");
}

QString DebtBook::regTitle(const QString &counterpartyName) const
{
    // Both kinds include the name here, so for a receivable entryTitle and regTitle give the same
    // text.
    return (kind == DebtKind::Payable ? QStringLiteral("付款登记(单位名称：") : QStringLiteral("收款登记(单位名称："))
        + counterpartyName + QStringLiteral(")");
}

const DebtBook &DebtBook::receivables()
{
    // 21, 11 and false fill operTypeEntry, operTypeReg and regRecalcAlways. The two QString()
    // among the messages fill msgNoCounterparty and msgNoReal, so receivables do not make those
    // two checks.
    static const DebtBook b{
        DebtKind::Receivable,
        QStringLiteral("AccountReceivable"), QStringLiteral("ReceivableID"), QStringLiteral("ReceiveDate"),
        QStringLiteral("CustomerName"), QStringLiteral("CustomerID"), QStringLiteral("ShipmentBillID"),
        QStringLiteral("ShouldReceive"), QStringLiteral("RealReceive"),
        QStringLiteral("ReceiveReg"), QStringLiteral("ReceiveMoney"), QStringLiteral("PayMan"),
        EntryType::Income, 21, 11, false, CounterpartyKind::Customer,
        QStringLiteral("ReceiveListIndex"), QStringLiteral("Fm_AccountReceivable"),
        QStringLiteral("应收管理"), QStringLiteral("应收编辑"), QStringLiteral("收款登记"),
        QStringLiteral("应收"), QStringLiteral("实收"), QStringLiteral("收款日期"), QStringLiteral("收款帐户"),
        QStringLiteral("付款人"), QStringLiteral("登记金额 "), QStringLiteral("收款时间"), QStringLiteral("收款金额"),
        QStringLiteral("收款登记(&S)"), QStringLiteral("应收列表"),
        QStringLiteral("应收款统计(按客户)"), QStringLiteral("应收款统计"), QStringLiteral("客户名称"),
        QStringLiteral("发生日期不能为空，请输入！"), QString(), QStringLiteral("应收金额不能为空，请输入！"), QString(),
        QStringLiteral("请选择收款帐户！"), QStringLiteral("请选择登记时间!"), QStringLiteral("请选择收款帐户"),
        QStringLiteral("请输入收款金额"), QStringLiteral("收款金额不能大于应收帐款中的余额!"),
    };
    return b;
}

const DebtBook &DebtBook::payables()
{
    // Same order as receivables, but regRecalcAlways is true here and all nine refusal messages
    // are filled, so every check is made.
    static const DebtBook b{
        DebtKind::Payable,
        QStringLiteral("AccountPayable"), QStringLiteral("PayableID"), QStringLiteral("PayDate"),
        QStringLiteral("ProviderName"), QStringLiteral("ProviderID"), QStringLiteral("StockBillID"),
        QStringLiteral("ShouldPay"), QStringLiteral("RealPay"),
        QStringLiteral("PayReg"), QStringLiteral("PayMoney"), QStringLiteral("ReceiveMan"),
        EntryType::Expense, 22, 12, true, CounterpartyKind::Supplier,
        QStringLiteral("PayListIndex"), QStringLiteral("Fm_AccountPayable"),
        QStringLiteral("应付管理"), QStringLiteral("应付编辑"), QStringLiteral("付款登记"),
        QStringLiteral("应付"), QStringLiteral("实付"), QStringLiteral("付款日期"), QStringLiteral("付款帐户"),
        QStringLiteral("收款人"), QStringLiteral("付款金额"), QStringLiteral("付款时间"), QStringLiteral("付款金额"),
        QStringLiteral("付款登记(&S)"), QStringLiteral("应付列表"),
        QStringLiteral("应付款统计(按供应商)"), QStringLiteral("应付款统计"), QStringLiteral("供应商名称"),
        QStringLiteral("请选择发生日期!"), QStringLiteral("请选择单位名称!"), QStringLiteral("请输入应付金额!"),
        QStringLiteral("请输入实付金额!"), QStringLiteral("请选择付款帐户!"), QStringLiteral("请选择登记时间!"),
        QStringLiteral("请选择付款帐户"), QStringLiteral("请输入付款金额"), QStringLiteral("付款金额不能大于应付帐款中的余额!"),
    };
    return b;
}
