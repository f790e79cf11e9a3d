#include "DayBook.h"

#include "Database.h"
#include "DateText.h"

#include <QSqlQuery>

namespace DayBooks {

namespace {

const QString AmountFormat = QStringLiteral("0.00;-0.00");

QVariant moneyCell(const std::optional<Money> &m)
{
    return m ? QVariant::fromValue(*m) : QVariant();
}

} // namespace

QPair<QDate, QDate> defaultPeriod(const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    return {first, first.addMonths(1).addDays(-1)};
}

int accountIdByName(const Database &db, const QString &name)
{
    const QVariant id = db.scalar(QStringLiteral("SELECT AccountID FROM Account WHERE AccountName = ? "
                                                 "ORDER BY COALESCE(IsDel, 0), AccountID"),
                                  {name.trimmed()});
    return id.isValid() ? id.toInt() : 0;
}

std::optional<DayBook> load(const Database &db, const DayBookOptions &o, QString *error)
{
    const auto fail = [&](const QString &why) -> std::optional<DayBook> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!o.from.isValid() || !o.to.isValid())
        return fail(QStringLiteral("请输入起止日期！"));
    if (o.to < o.from)
        return fail(QStringLiteral("结束日期不能早于开始日期！"));
    QSqlQuery acc = db.exec(QStringLiteral("SELECT AccountName, DepositType FROM Account WHERE AccountID = ?"), {o.accountId});
    if (!acc.next())
        return fail(QStringLiteral("帐户不存在！"));

    DayBook book;
    book.accountId = o.accountId;
    book.accountName = acc.value(0).toString();
    book.cash = acc.value(1).toString().trimmed() == QStringLiteral("现金");
    book.from = o.from;
    book.to = o.to;

    // The balance before the period: the stored running balance of the last earlier entry.
    QSqlQuery before = db.exec(QStringLiteral("SELECT AccountBalance FROM Balance WHERE AccountID = ? AND BalanceDate < ? "
                                              "ORDER BY BalanceDate DESC, BalanceID DESC LIMIT 1"),
                               {o.accountId, db.toDb(o.from)});
    book.opening = before.next() ? db.money(before.value(0)) : Money();

    // Sums of the year before the period, for "本年累计".
    Money yearIncome, yearPayout;
    if (o.yearTotals && (o.from.month() != 1 || o.from.day() != 1)) {
        QSqlQuery y = db.exec(QStringLiteral("SELECT Type, SUM(Money) FROM Balance WHERE AccountID = ? AND BalanceDate >= ? "
                                             "AND BalanceDate < ? GROUP BY Type"),
                              {o.accountId, db.toDb(QDate(o.from.year(), 1, 1)), db.toDb(o.from)});
        while (y.next()) {
            if (y.value(0).toInt() == 1)
                yearIncome += db.money(y.value(1));
            else
                yearPayout += db.money(y.value(1));
        }
    }
    // Sums of the month before the period (a period starting within a month).
    Money monthIncome, monthPayout;
    if (o.from.day() != 1) {
        QSqlQuery m = db.exec(QStringLiteral("SELECT Type, SUM(Money) FROM Balance WHERE AccountID = ? AND BalanceDate >= ? "
                                             "AND BalanceDate < ? GROUP BY Type"),
                              {o.accountId, db.toDb(QDate(o.from.year(), o.from.month(), 1)), db.toDb(o.from)});
        while (m.next()) {
            if (m.value(0).toInt() == 1)
                monthIncome += db.money(m.value(1));
            else
                monthPayout += db.money(m.value(1));
        }
    }

    DayBookLine open;
    open.kind = DayBookLine::Opening;
    open.date = o.from;
    open.summary = o.from.month() == 1 && o.from.day() == 1 ? QStringLiteral("上年结转") : QStringLiteral("期初余额");
    open.balance = book.opening;
    open.monthIncome = monthIncome;
    open.monthPayout = monthPayout;
    book.lines.append(open);

    // Entries of the period, in entry order; the end bound is the next day so that an entry with a
    // time of day on the last day counts.
    QSqlQuery q = db.exec(QStringLiteral("SELECT A.BalanceDate, A.Type, A.Money, A.AccountBalance, A.Title, A.VoucherWord, "
                                         "A.VoucherNo, C.BalanceTypeName FROM Balance A "
                                         "LEFT JOIN BalanceType C ON C.BalanceTypeID = A.BalanceTypeID "
                                         "WHERE A.AccountID = ? AND A.BalanceDate >= ? AND A.BalanceDate < ? "
                                         "ORDER BY A.BalanceDate, A.BalanceID"),
                          {o.accountId, db.toDb(o.from), db.toDb(o.to.addDays(1))});
    q.setForwardOnly(true);
    Money balance = book.opening;
    Money dayIncome, dayPayout;
    int dayCount = 0;
    QDate day;
    const auto total = [&](DayBookLine::Kind kind, const QString &caption, Money in, Money out) {
        DayBookLine t;
        t.kind = kind;
        t.date = day;
        t.summary = caption;
        t.income = in;
        t.payout = out;
        t.balance = balance;
        t.monthIncome = monthIncome;
        t.monthPayout = monthPayout;
        book.lines.append(t);
    };
    const auto closeDay = [&](const QDate &next) {
        if (!day.isValid())
            return;
        if (o.dayTotals && dayCount > 1)
            total(DayBookLine::DayTotal, QStringLiteral("本日合计"), dayIncome, dayPayout);
        const bool monthEnds = !next.isValid() || next.month() != day.month() || next.year() != day.year();
        if (monthEnds) {
            if (o.monthTotals)
                total(DayBookLine::MonthTotal, QStringLiteral("本月合计"), monthIncome, monthPayout);
            if (o.yearTotals)
                total(DayBookLine::YearTotal, QStringLiteral("本年累计"), yearIncome, yearPayout);
            monthIncome = monthPayout = Money();
            if (next.isValid() && next.year() != day.year())
                yearIncome = yearPayout = Money();
        }
        dayIncome = dayPayout = Money();
        dayCount = 0;
    };
    while (q.next()) {
        const QDate date = Database::date(q.value(0));
        if (date != day) {
            closeDay(date);
            day = date;
        }
        DayBookLine l;
        l.date = date;
        const Money m = db.money(q.value(2));
        if (q.value(1).toInt() == 1) {
            l.income = m;
            dayIncome += m;
            monthIncome += m;
            yearIncome += m;
            book.income += m;
        } else {
            l.payout = m;
            dayPayout += m;
            monthPayout += m;
            yearPayout += m;
            book.payout += m;
        }
        balance = db.money(q.value(3));
        l.balance = balance;
        l.summary = q.value(4).toString();
        l.voucher = (q.value(5).toString() + q.value(6).toString()).trimmed();
        l.category = q.value(7).toString();
        l.monthIncome = monthIncome;
        l.monthPayout = monthPayout;
        book.lines.append(l);
        ++dayCount;
    }
    closeDay(QDate());
    book.closing = balance;
    return book;
}

ReportData report(const DayBook &book, const QString &company, QPageLayout::Orientation orientation)
{
    ReportData d;
    d.title = book.title();
    d.subtitle = QStringLiteral("帐户：%1    期间：%2 至 %3")
                     .arg(book.accountName, book.from.toString(ShortDateFormat),
                          book.to.toString(ShortDateFormat));
    d.company = company;
    d.paper = QPageSize::A4;
    d.orientation = orientation;
    d.footer = ReportFooter::None;
    d.headerPageNumbers = true;
    d.titleOnEveryPage = true;
    d.fontPointSize = 9;
    d.addColumn(QStringLiteral("%1年\n月").arg(book.from.year()), 4, Qt::AlignHCenter);
    d.addColumn(QStringLiteral("日"), 3, Qt::AlignHCenter);
    d.addColumn(QStringLiteral("凭证字号"), 8);
    d.addColumn(QStringLiteral("摘要"), 30);
    d.addColumn(QStringLiteral("对方科目"), 12);
    d.addColumn(QStringLiteral("收入(借方)"), 12, Qt::AlignRight, AmountFormat);
    d.addColumn(QStringLiteral("支出(贷方)"), 12, Qt::AlignRight, AmountFormat);
    d.addColumn(QStringLiteral("余额"), 12, Qt::AlignRight, AmountFormat);
    d.rows.reserve(book.lines.size());
    d.boldRows.reserve(book.lines.size());
    for (const DayBookLine &l : book.lines) {
        const bool entry = l.kind == DayBookLine::Entry;
        d.rows.append(QVariantList{l.date.isValid() ? QVariant(l.date.month()) : QVariant(),
                                   l.date.isValid() ? QVariant(l.date.day()) : QVariant(), l.voucher, l.summary,
                                   l.category, moneyCell(l.income), moneyCell(l.payout), QVariant::fromValue(l.balance)});
        d.boldRows.append(!entry && l.kind != DayBookLine::Opening);
    }
    // The carried lines: the month's sums up to the page's last line and that line's balance.
    const QVector<DayBookLine> lines = book.lines;
    d.carry.labelColumn = 3;
    d.carry.forwardLabel = QStringLiteral("过次页");
    d.carry.broughtLabel = QStringLiteral("承前页");
    d.carry.values = [lines](int row) {
        const DayBookLine &l = lines.at(row);
        return QVariantList{QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant::fromValue(l.monthIncome),
                            QVariant::fromValue(l.monthPayout), QVariant::fromValue(l.balance)};
    };
    return d;
}

} // namespace DayBooks
