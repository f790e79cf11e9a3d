/*
 * Builds the printed journal 收支明细 from journal lines and formats the caption of its period and
 * account. The lines are either given directly or read out of an item model. The model overload
 * turns each row into a JournalLine and hands the list to the line-based overload, so both print
 * the same layout and totals.
 */
#include "ReportDefs.h"

#include "DateText.h"

#include <QAbstractItemModel>

#include <optional>

namespace ReportDefs {

ReportData journal(const QVector<JournalLine> &lines)
{
    ReportData d;
    d.title = QStringLiteral("收支明细");
    d.paper = QPageSize::A4;
    d.orientation = QPageLayout::Portrait;
    d.footer = ReportFooter::PageNumbers;
    d.fontPointSize = 9;
    d.addColumn(QStringLiteral("序 号"), 6, Qt::AlignRight);
    d.addColumn(QStringLiteral("日  期"), 11, Qt::AlignHCenter, ShortDateFormat);
    d.addColumn(QStringLiteral("收支分类"), 13);
    d.addColumn(QStringLiteral("说  明"), 30);
    d.addColumn(QStringLiteral("收入"), 12, Qt::AlignRight, ReportData::AmountFormat);
    d.addColumn(QStringLiteral("支出"), 12, Qt::AlignRight, ReportData::AmountFormat);
    Money income, payout;
    d.rows.reserve(lines.size());
    int n = 0;
    for (const JournalLine &l : lines) {
        QVariant in, out;
        // Every type other than income goes in the expense column, so each row fills exactly one
        // of the two amount cells.
        if (l.type == EntryType::Income) {
            income += l.money;
            in = QVariant::fromValue(l.money);
        } else {
            payout += l.money;
            out = QVariant::fromValue(l.money);
        }
        d.rows.append(QVariantList{++n, l.date, l.typeName, l.title, in, out});
    }
    // 4 and 5 are the positions, counted from 0, of the 收入 and 支出 columns, so each total prints
    // under its column.
    d.summary.append({QStringLiteral("收入总计："), income.format(ReportData::AmountFormat), 4});
    d.summary.append({QStringLiteral("支出总计："), payout.format(ReportData::AmountFormat), 5});
    return d;
}

ReportData journal(const QAbstractItemModel &model, const JournalColumns &columns)
{
    // fetchMore changes the model, hence the const_cast; fetching until canFetchMore is false
    // makes rowCount cover every row, not only those loaded so far.
    auto &m = const_cast<QAbstractItemModel &>(model);
    while (m.canFetchMore(QModelIndex()))
        m.fetchMore(QModelIndex());
    const int n = model.rowCount();
    // A negative column index means the model has no such column and yields an invalid value.
    const auto value = [&](int row, int col) { return col >= 0 ? model.index(row, col).data(Qt::EditRole) : QVariant(); };
    // Takes a Money value as it is, treats an invalid, null or empty value as no amount, and
    // parses any other text.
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
        // A date given as text is cut to its first 10 characters, which drops any time part, and
        // read with ShortDateFormat.
        l.date = d.typeId() == QMetaType::QDate ? d.toDate() : QDate::fromString(d.toString().left(10), ShortDateFormat);
        l.typeName = value(r, columns.typeName).toString();
        l.title = value(r, columns.title).toString();
        // A row with an income amount is an income. Otherwise it is an expense, and a missing
        // payout becomes the default Money.
        if (const auto in = money(value(r, columns.income))) {
            l.type = EntryType::Income;
            l.money = *in;
        } else {
            l.type = EntryType::Expense;
            l.money = money(value(r, columns.payout)).value_or(Money());
        }
        lines.append(l);
    }
    return journal(lines);
}

QString periodText(const QDate &from, const QDate &to, const QString &accountName)
{
    const auto day = [](const QDate &d) { return d.toString(ShortDateFormat); };
    QString period;
    // Both bounds open give 全部日期; a single open bound reads 起 or 今 in its place. A blank account
    // name gives 全部帐户.
    if (!from.isValid() && !to.isValid())
        period = QStringLiteral("全部日期");
    else
        period = (from.isValid() ? day(from) : QStringLiteral("起")) + QStringLiteral(" 至 ") +
                 (to.isValid() ? day(to) : QStringLiteral("今"));
    const QString account = accountName.trimmed().isEmpty() ? QStringLiteral("全部帐户") : accountName.trimmed();
    return QStringLiteral("期间：%1    帐户：%2").arg(period, account);
}

} // namespace ReportDefs
