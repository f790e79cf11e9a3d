#include "LedgerReports.h"

namespace LedgerReports {

namespace {
const QString AmountFormat = QStringLiteral("0.00;-0.00");
const QString TotalFormat = QStringLiteral(",0.00;-,0.00");
} // namespace

ReportData accountList(const QVector<AccountRecord> &accounts)
{
    ReportData d;
    d.title = QStringLiteral("帐户列表");
    d.paper = QPageSize::Letter;
    d.orientation = QPageLayout::Landscape;
    d.footer = ReportFooter::PrintDate;
    d.addColumn(QStringLiteral("序号"), 5, Qt::AlignRight);
    d.addColumn(QStringLiteral("帐号"), 14);
    d.addColumn(QStringLiteral("卡号"), 14);
    d.addColumn(QStringLiteral("户主姓名"), 9);
    d.addColumn(QStringLiteral("开户银行"), 14);
    d.addColumn(QStringLiteral("币种"), 6);
    d.addColumn(QStringLiteral("开户日期"), 10, Qt::AlignHCenter);
    d.addColumn(QStringLiteral("存款额"), 11, Qt::AlignRight, AmountFormat);
    d.addColumn(QStringLiteral("余额"), 11, Qt::AlignRight, AmountFormat);
    d.addColumn(QStringLiteral("备注"), 16);
    d.rows.reserve(accounts.size());
    int n = 0;
    for (const AccountRecord &a : accounts) {
        d.rows.append(QVariantList{++n, a.Account, a.CardID, a.AccountOwner, a.BankName, a.MoneyType, a.StartDate,
                                   QVariant::fromValue(a.Money), QVariant::fromValue(a.Balance), a.Remark});
    }
    return d;
}

ReportData transferList(const QVector<TransferRecord> &transfers)
{
    ReportData d;
    d.title = QStringLiteral("转帐明细");
    d.footer = ReportFooter::PrintDate;
    d.addColumn(QStringLiteral("序号"), 6, Qt::AlignRight);
    d.addColumn(QStringLiteral("源帐户名"), 18);
    d.addColumn(QStringLiteral("目标帐户名"), 18);
    d.addColumn(QStringLiteral("转帐日期"), 12, Qt::AlignHCenter);
    d.addColumn(QStringLiteral("转帐金额"), 14, Qt::AlignRight, AmountFormat);
    d.addColumn(QStringLiteral("摘要"), 24);
    d.rows.reserve(transfers.size());
    int n = 0;
    Money total;
    for (const TransferRecord &t : transfers) {
        const Money m = t.Money.value_or(Money());
        total += m;
        d.rows.append(QVariantList{++n, t.SourceName, t.DestName, t.TransferDate, QVariant::fromValue(m), t.Remark});
    }
    d.summary.append({QStringLiteral("转帐金额合计："), total.format(TotalFormat)});
    return d;
}

} // namespace LedgerReports
