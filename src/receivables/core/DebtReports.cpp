/*
 * Builds the ReportData descriptions for the printed debt list, the outstanding summary and the
 * aging analysis, and assembles a Receipt from one stored settlement. Each report function sets
 * title, page and footer, adds its columns in display order, then appends one QVariantList per
 * input row whose values follow that same column order, numbering rows from 1. Captions that
 * differ between receivables and payables come from the DebtBook. settlementReceipt reads through
 * DebtStore and LookupStore, while the report functions only reshape rows already read.
 */
#include "DebtReports.h"

#include "DateText.h"
#include "LookupStore.h"

namespace DebtReports {

namespace {
// Number formats with a positive and a negative section. TotalFormat differs only by the comma and
// is used for the aging summary totals; AmountFormat is used for every money column.
const QString AmountFormat = QStringLiteral("0.00;-0.00");
const QString TotalFormat = QStringLiteral(",0.00;-,0.00");
} // namespace

ReportData debtList(const DebtBook &book, const QVector<DebtRecord> &rows)
{
    ReportData d;
    d.title = book.printTitle;
    d.paper = QPageSize::Letter;
    d.orientation = QPageLayout::Landscape;
    d.footer = ReportFooter::PrintDate;
    d.addColumn(QStringLiteral("序号"), 5, Qt::AlignRight);
    d.addColumn(QStringLiteral("单位名称"), 16);
    d.addColumn(book.settleDateCaption, 9, Qt::AlignHCenter);
    d.addColumn(QStringLiteral("单据号"), 10);
    d.addColumn(book.shouldCaption, 10, Qt::AlignRight, AmountFormat);
    d.addColumn(book.realCaption, 10, Qt::AlignRight, AmountFormat);
    d.addColumn(QStringLiteral("余额"), 10, Qt::AlignRight, AmountFormat);
    d.addColumn(QStringLiteral("经办人"), 8);
    d.addColumn(QStringLiteral("备注"), 20);
    int n = 0;
    for (const DebtRecord &r : rows) {
        // Nine values for the nine columns above, in the same order. An empty Should or Real
        // prints as a zero Money, and ++n numbers the rows 1, 2, 3 in the order given.
        d.rows.append(QVariantList{++n, r.Counterparty, r.SettleDate, r.BillNo, QVariant::fromValue(r.Should.value_or(Money())),
                                   QVariant::fromValue(r.Real.value_or(Money())), QVariant::fromValue(r.Balance), r.Owner,
                                   r.Remark});
    }
    return d;
}

ReportData outstanding(const DebtBook &book, const QVector<OutstandingRow> &rows)
{
    ReportData d;
    d.title = book.outstandingPrintTitle;
    d.footer = ReportFooter::PageNumbers;
    d.addColumn(QStringLiteral("序号"), 6, Qt::AlignRight);
    d.addColumn(QStringLiteral("客户名称"), 30);
    d.addColumn(book.shouldCaption, 14, Qt::AlignRight, AmountFormat);
    d.addColumn(book.realCaption, 14, Qt::AlignRight, AmountFormat);
    d.addColumn(QStringLiteral("差额"), 14, Qt::AlignRight, AmountFormat);
    int n = 0;
    for (const OutstandingRow &r : rows) {
        d.rows.append(QVariantList{++n, r.name, QVariant::fromValue(r.should), QVariant::fromValue(r.settled),
                                   QVariant::fromValue(r.balance)});
    }
    return d;
}

ReportData aging(const DebtBook &book, const QVector<AgingRow> &rows, const QDate &today)
{
    ReportData d;
    d.title = book.outstandingPrintTitle + QStringLiteral(" 账龄分析");
    d.orientation = QPageLayout::Landscape;
    d.footer = ReportFooter::PageNumbers;
    d.addColumn(QStringLiteral("序号"), 5, Qt::AlignRight);
    d.addColumn(book.outstandingNameCaption, 24);
    d.addColumn(QStringLiteral("差额"), 12, Qt::AlignRight, AmountFormat);
    // One money column per age bucket follows the three fixed columns, so each row must carry 3 +
    // BucketCount values.
    for (const QString &c : OutstandingStore::bucketCaptions())
        d.addColumn(c, 12, Qt::AlignRight, AmountFormat);
    Money total;
    // Per-bucket totals, value-initialised and summed alongside total while the rows are built.
    std::array<Money, AgingRow::BucketCount> sums{};
    int n = 0;
    for (const AgingRow &r : rows) {
        QVariantList line{++n, r.name, QVariant::fromValue(r.balance)};
        for (int i = 0; i < AgingRow::BucketCount; ++i) {
            line << QVariant::fromValue(r.buckets[i]);
            sums[i] += r.buckets[i];
        }
        total += r.balance;
        d.rows.append(line);
    }
    d.summary.append({QStringLiteral("截止日期："), today.toString(ShortDateFormat)});
    d.summary.append({QStringLiteral("差额合计："), total.format(TotalFormat)});
    for (int i = 0; i < AgingRow::BucketCount; ++i)
        d.summary.append({OutstandingStore::bucketCaptions()[i] + QStringLiteral("："), sums[i].format(TotalFormat)});
    return d;
}

std::optional<Receipt> settlementReceipt(const DebtStore &store, int regId)
{
    // Receipts exist only for receivables; a payables store yields nothing rather than throwing.
    if (store.book().kind != DebtKind::Receivable)
        return std::nullopt;
    const std::optional<SettlementRecord> reg = store.loadSettlement(regId);
    if (!reg)
        return std::nullopt;
    const std::optional<DebtRecord> debt = store.load(reg->DebtID);
    // A settlement whose debt row is gone still gives a receipt, with an empty counterparty and an
    // empty voucher number.
    const QString counterparty = debt ? debt->Counterparty.trimmed() : QString();
    Receipt r;
    r.company = LookupStore(store.db()).companyName();
    r.number = debt ? debt->BillNo.trimmed() : QString();
    // A blank Person trims to empty, so the payer falls back to the debt's trimmed counterparty.
    r.payer = reg->Person.trimmed().isEmpty() ? counterparty : reg->Person.trimmed();
    r.date = reg->RegDate;
    r.summary = reg->Remark.trimmed().isEmpty() ? store.book().regTitle(counterparty) : reg->Remark.trimmed();
    r.amount = reg->Amount.value_or(Money());
    r.account = reg->AccountName;
    r.operatorName = reg->UserName;
    return r;
}

} // namespace DebtReports
