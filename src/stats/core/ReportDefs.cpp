/*
 * Builds the report descriptions for the account list, the transfer list and the income and
 * expense journal: each function fills a ReportData with title, paper, footer, columns and rows,
 * and adds summary totals where the report has them. The journal can come from a ready list of
 * JournalLine values or from an item model; the model is first turned into such lines and then
 * goes through the same list builder, so both paths print alike.
 */
#include "ReportDefs.h"

#include <QAbstractItemModel>
#include <QSqlRecord>

#include <optional>

namespace ReportDefs {

namespace {
// Detail cells show amounts without thousands separators; summary totals use TotalFormat, which
// adds them.
const QString AmountFormat = QStringLiteral("0.00;-0.00");
const QString TotalFormat = QStringLiteral(",0.00;-,0.00");
} // namespace

ReportData accountList(const Database &db)
{
    ReportData d;
    d.title = QStringLiteral("帐户列表");
    d.paper = QPageSize::Letter;
    d.orientation = QPageLayout::Landscape;
    d.footer = ReportFooter::PrintDate;
    // The row number column is filled from the counter n, not from the query.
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

    // Values are read by position, so the SELECT order must match the order of the values appended
    // below.
    QSqlQuery q = db.exec(QStringLiteral("SELECT Account, CardID, AccountOwner, BankName, MoneyType, StartDate, Money, Balance, Remark "
                                         "FROM Account ORDER BY AccountID"));
    int n = 0;
    while (q.next()) {
        // Ten values, one per column added above; amounts go through db.money so the cells hold
        // Money and get the column's format.
        d.rows.append(QVariantList{++n, q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                   q.value(3).toString(), q.value(4).toString(), Database::date(q.value(5)),
                                   QVariant::fromValue(db.money(q.value(6))), QVariant::fromValue(db.money(q.value(7))),
                                   q.value(8).toString()});
    }
    return d;
}

ReportData transferList(const Database &db)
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
    // The LEFT JOINs keep a transfer whose source or destination account row is missing; that name
    // then comes out as empty text.
    QSqlQuery q = db.exec(QStringLiteral("SELECT S.AccountName, D.AccountName, T.TransferDate, T.Money, T.Remark "
                                         "FROM AccountTransfer T LEFT JOIN Account S ON S.AccountID = T.SourceAccount "
                                         "LEFT JOIN Account D ON D.AccountID = T.DestAccount ORDER BY T.TransferID"));
    int n = 0;
    Money total;
    while (q.next()) {
        const Money m = db.money(q.value(3));
        // The total sums every row's amount and becomes the single summary line.
        total += m;
        d.rows.append(QVariantList{++n, q.value(0).toString(), q.value(1).toString(), Database::date(q.value(2)),
                                   QVariant::fromValue(m), q.value(4).toString()});
    }
    d.summary.append({QStringLiteral("转帐金额合计："), total.format(TotalFormat)});
    return d;
}

ReportData journal(const QVector<JournalLine> &lines)
{
    ReportData d;
    d.title = QStringLiteral("收支明细");
    d.paper = QPageSize::A4;
    d.orientation = QPageLayout::Portrait;
    d.footer = ReportFooter::PageNumbers;
    d.addColumn(QStringLiteral("序 号"), 6, Qt::AlignRight);
    d.addColumn(QStringLiteral("日  期"), 11, Qt::AlignHCenter, QStringLiteral("yyyy-MM-dd"));
    d.addColumn(QStringLiteral("收支分类"), 13);
    d.addColumn(QStringLiteral("说  明"), 30);
    d.addColumn(QStringLiteral("收入"), 12, Qt::AlignRight, AmountFormat);
    d.addColumn(QStringLiteral("支出"), 12, Qt::AlignRight, AmountFormat);
    Money income, payout;
    d.rows.reserve(lines.size());
    int n = 0;
    for (const JournalLine &l : lines) {
        QVariant in, out;
        // Type 1 counts as income and any other type as payout; the other amount cell stays an
        // invalid QVariant, so each line fills only one of the two columns.
        if (l.type == 1) {
            income += l.money;
            in = QVariant::fromValue(l.money);
        } else {
            payout += l.money;
            out = QVariant::fromValue(l.money);
        }
        d.rows.append(QVariantList{++n, l.date, l.typeName, l.title, in, out});
    }
    d.summary.append({QStringLiteral("收入总计："), income.format(TotalFormat)});
    d.summary.append({QStringLiteral("支出总计："), payout.format(TotalFormat)});
    return d;
}

ReportData journal(const QAbstractItemModel &model, const JournalColumns &columns)
{
    // fetchMore is not const, hence the cast; the loop loads every row so that rowCount covers the
    // whole model and not only the part fetched so far.
    auto &m = const_cast<QAbstractItemModel &>(model);
    while (m.canFetchMore(QModelIndex()))
        m.fetchMore(QModelIndex());
    const int n = model.rowCount();
    // A column index below zero means the column is absent and yields an invalid QVariant.
    const auto value = [&](int row, int col) { return col >= 0 ? model.index(row, col).data(Qt::EditRole) : QVariant(); };
    // A value already holding Money is used as is; invalid, null or empty values give no amount;
    // any other text goes to Money::parse.
    const auto money = [](const QVariant &v) -> std::optional<Money> {
        if (v.metaType() == QMetaType::fromType<Money>())
            return v.value<Money>();
        if (!v.isValid() || v.isNull() || v.toString().isEmpty())
            return std::nullopt;
        return Money::parse(v.toString());
    };
    QVector<JournalLine> lines;
    lines.reserve(n);
    for (int r = 0; r < n; ++r) {
        JournalLine l;
        const QVariant d = value(r, columns.date);
        // A QDate is taken directly; any other value is read as text and only its first ten
        // characters are parsed as yyyy-MM-dd, so a date-time text keeps its date part and an
        // unreadable one gives an invalid date.
        l.date = d.typeId() == QMetaType::QDate ? d.toDate() : QDate::fromString(d.toString().left(10), QStringLiteral("yyyy-MM-dd"));
        l.typeName = value(r, columns.typeName).toString();
        l.title = value(r, columns.title).toString();
        // A row with an income amount is income even if its payout column also holds one;
        // otherwise it is a payout, worth Money() when that column is empty too.
        if (const auto in = money(value(r, columns.income))) {
            l.type = 1;
            l.money = *in;
        } else {
            l.type = 2;
            l.money = money(value(r, columns.payout)).value_or(Money());
        }
        lines.append(l);
    }
    // Goes through the same builder as the list overload, so columns, totals and layout are
    // identical.
    return journal(lines);
}

} // namespace ReportDefs
