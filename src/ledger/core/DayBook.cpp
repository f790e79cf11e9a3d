#include "DayBook.h"

#include "AccountStore.h"
#include "Database.h"
#include "DateText.h"

#include <QSqlQuery>

namespace DayBooks {

namespace {

QVariant moneyCell(const std::optional<Money> &m)
{
    return m ? QVariant::fromValue(*m) : QVariant();
}

// Income and expense of the account's entries from `from` up to (not including) `to`.
// The account's opening amount is an entry of the category "初始余额": the book shows it in the
// "期初余额" line, never as an income or expense of the month or year.
// One bound value: the opening category's name.
QString notOpening(const QString &column = QStringLiteral("BalanceTypeID"))
{
    return QStringLiteral("(%1 IS NULL OR %1 NOT IN (SELECT BalanceTypeID FROM BalanceType WHERE BalanceTypeName = ?))").arg(column);
}

QPair<Money, Money> sums(const Database &db, int accountId, const QDate &from, const QDate &to)
{
    QPair<Money, Money> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT Type, SUM(Money) FROM Balance WHERE AccountID = ? AND BalanceDate >= ? "
                                         "AND BalanceDate < ? AND %1 GROUP BY Type").arg(notOpening()),
                          {accountId, db.toDb(from), db.toDb(to), AccountStore::OpeningCategory});
    while (q.next()) {
        if (q.value(0).toInt() == 1)
            out.first += db.money(q.value(1));
        else
            out.second += db.money(q.value(1));
    }
    return out;
}

// Builds the lines from the entries in date order: the totals at day, month and year ends, the
// year's closing and opening lines, and what each line carries over a page break.
class Builder {
public:
    Builder(DayBook &book, const DayBookOptions &o)
        : m_book(book), m_o(o), m_year(o.from.year())
    {
    }

    void open(Money balance, QPair<Money, Money> monthBefore, QPair<Money, Money> yearBefore)
    {
        m_balance = balance;
        m_monthIn = monthBefore.first;
        m_monthOut = monthBefore.second;
        m_yearIn = yearBefore.first;
        m_yearOut = yearBefore.second;
        const bool newYear = m_o.from.month() == 1 && m_o.from.day() == 1;
        add(DayBookLine::Opening, m_o.from, newYear ? QStringLiteral("上年结转") : QStringLiteral("期初余额"));
    }

    void entry(DayBookLine l, bool income, Money m)
    {
        if (l.date != m_day) {
            closeDay(l.date);
            m_day = l.date;
        }
        if (income) {
            l.income = m;
            for (Money *sum : {&m_dayIn, &m_monthIn, &m_yearIn, &m_bookIn, &m_book.income})
                *sum += m;
        } else {
            l.payout = m;
            for (Money *sum : {&m_dayOut, &m_monthOut, &m_yearOut, &m_bookOut, &m_book.payout})
                *sum += m;
        }
        m_balance = l.balance;
        ++m_dayCount;
        m_book.lines.append(l);
        setCarry(m_book.lines.last());
    }

    void finish()
    {
        closeDay(QDate());
        if (m_o.to >= QDate(m_year, 12, 31))
            add(DayBookLine::CarryForward, QDate(m_year, 12, 31), QStringLiteral("结转下年"), {}, {}, true);
        m_book.closing = m_balance;
    }

private:
    void setCarry(DayBookLine &l, bool restarts = false) const
    {
        l.restarts = restarts;
        if (restarts)
            return;
        l.carryIncome = m_o.monthTotals ? m_monthIn : m_bookIn;
        l.carryPayout = m_o.monthTotals ? m_monthOut : m_bookOut;
    }

    void add(DayBookLine::Kind kind, const QDate &date, const QString &caption, std::optional<Money> in = {},
             std::optional<Money> out = {}, bool restarts = false)
    {
        DayBookLine t;
        t.kind = kind;
        t.date = date;
        t.summary = caption;
        t.income = in;
        t.payout = out;
        t.balance = m_balance;
        setCarry(t, restarts);
        m_book.lines.append(t);
    }

    void closeDay(const QDate &next)
    {
        if (m_day.isValid()) {
            if (m_o.dayTotals && m_dayCount > 1)
                add(DayBookLine::DayTotal, m_day, QStringLiteral("本日合计"), m_dayIn, m_dayOut);
            const bool monthEnds = !next.isValid() || next.month() != m_day.month() || next.year() != m_day.year();
            if (monthEnds) {
                // The month's sums restart after its closing lines (when they are printed).
                const bool restart = m_o.monthTotals;
                if (m_o.monthTotals)
                    add(DayBookLine::MonthTotal, m_day, QStringLiteral("本月合计"), m_monthIn, m_monthOut, restart);
                if (m_o.yearTotals)
                    add(DayBookLine::YearTotal, m_day, QStringLiteral("本年累计"), m_yearIn, m_yearOut, restart);
                m_monthIn = m_monthOut = Money();
            }
            m_dayIn = m_dayOut = Money();
            m_dayCount = 0;
        }
        if (next.isValid() && next.year() != m_year) {
            // The year closes and the next one opens with the balance carried over.
            add(DayBookLine::CarryForward, QDate(m_year, 12, 31), QStringLiteral("结转下年"), {}, {}, true);
            m_year = next.year();
            m_yearIn = m_yearOut = m_bookIn = m_bookOut = Money();
            add(DayBookLine::Opening, QDate(m_year, 1, 1), QStringLiteral("上年结转"));
        }
    }

    DayBook &m_book;
    const DayBookOptions &m_o;
    int m_year;
    QDate m_day;
    int m_dayCount = 0;
    Money m_balance;
    Money m_dayIn, m_dayOut, m_monthIn, m_monthOut, m_yearIn, m_yearOut;
    Money m_bookIn, m_bookOut; // the year's lines in the book
};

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
    // An opening amount dated in the period belongs to the opening line.
    QSqlQuery openings = db.exec(QStringLiteral("SELECT Type, Money FROM Balance WHERE AccountID = ? AND BalanceDate >= ? "
                                                "AND BalanceDate < ? AND NOT %1").arg(notOpening()),
                                 {o.accountId, db.toDb(o.from), db.toDb(o.to.addDays(1)), AccountStore::OpeningCategory});
    while (openings.next())
        book.opening += openings.value(0).toInt() == 1 ? db.money(openings.value(1)) : -db.money(openings.value(1));
    // Sums of the year and of the month before the period, for "本年累计" and "本月合计".
    const QDate yearStart(o.from.year(), 1, 1), monthStart(o.from.year(), o.from.month(), 1);
    Builder b(book, o);
    b.open(book.opening, o.from != monthStart ? sums(db, o.accountId, monthStart, o.from) : QPair<Money, Money>(),
           o.from != yearStart ? sums(db, o.accountId, yearStart, o.from) : QPair<Money, Money>());

    // Entries of the period, in entry order; the end bound is the next day so that an entry with a
    // time of day on the last day counts.
    QSqlQuery q = db.exec(QStringLiteral("SELECT A.BalanceDate, A.Type, A.Money, A.AccountBalance, A.Title, A.VoucherWord, "
                                         "A.VoucherNo, C.BalanceTypeName, T.ClearingTypeName, A.ClearingNo FROM Balance A "
                                         "LEFT JOIN BalanceType C ON C.BalanceTypeID = A.BalanceTypeID "
                                         "LEFT JOIN ClearingType T ON T.ClearingTypeID = A.ClearingTypeID "
                                         "WHERE A.AccountID = ? AND A.BalanceDate >= ? AND A.BalanceDate < ? AND %1 "
                                         "ORDER BY A.BalanceDate, A.BalanceID").arg(notOpening(QStringLiteral("A.BalanceTypeID"))),
                          {o.accountId, db.toDb(o.from), db.toDb(o.to.addDays(1)), AccountStore::OpeningCategory});
    q.setForwardOnly(true);
    while (q.next()) {
        DayBookLine l;
        l.date = Database::date(q.value(0));
        l.balance = db.money(q.value(3));
        l.summary = q.value(4).toString();
        l.voucher = (q.value(5).toString() + q.value(6).toString()).trimmed();
        l.category = q.value(7).toString();
        l.clearingType = q.value(8).toString();
        l.clearingNo = q.value(9).toString().trimmed();
        b.entry(l, q.value(1).toInt() == 1, db.money(q.value(2)));
    }
    b.finish();
    return book;
}

QString direction(Money balance)
{
    return balance.isZero() ? QStringLiteral("平") : balance.isNegative() ? QStringLiteral("贷") : QStringLiteral("借");
}

ReportData report(const DayBook &book, const QString &company, const DayBookOptions &o)
{
    ReportData d;
    d.title = book.title();
    d.subtitle = QStringLiteral("帐户：%1    期间：%2 至 %3")
                     .arg(book.accountName, book.from.toString(ShortDateFormat),
                          book.to.toString(ShortDateFormat));
    d.company = company;
    d.paper = QPageSize::A4;
    d.orientation = o.orientation;
    d.footer = o.footer ? ReportFooter::PrintDate : ReportFooter::None;
    if (o.footer)
        d.footerNote = QStringLiteral("出纳：__________    审核：__________");
    d.headerPageNumbers = true;
    d.titleOnEveryPage = true;
    d.fontPointSize = 9;
    const bool settlement = !book.cash && o.settlementColumns;
    d.addColumn(QStringLiteral("%1年\n月").arg(book.from.year()), 4, Qt::AlignHCenter);
    d.addColumn(QStringLiteral("日"), 3, Qt::AlignHCenter);
    d.addColumn(QStringLiteral("凭证字号"), 8);
    if (settlement) {
        d.addColumn(QStringLiteral("结算方式"), 8);
        d.addColumn(QStringLiteral("结算号"), 8).keepWhole = true;
    }
    const int summaryColumn = int(d.columns.size());
    d.addColumn(QStringLiteral("摘要"), 22);
    d.addColumn(QStringLiteral("对方科目"), 16);
    d.addColumn(QStringLiteral("收入(借方)"), 12, Qt::AlignRight, ReportData::AmountFormat);
    d.addColumn(QStringLiteral("支出(贷方)"), 12, Qt::AlignRight, ReportData::AmountFormat);
    d.addColumn(QStringLiteral("借或贷"), 3, Qt::AlignHCenter).keepWhole = true;
    d.addColumn(QStringLiteral("余额"), 12, Qt::AlignRight, ReportData::AmountFormat);
    if (o.checkColumn)
        d.addColumn(QStringLiteral("核对"), 3, Qt::AlignHCenter).keepWhole = true;
    const int ncol = int(d.columns.size());
    d.rows.reserve(book.lines.size());
    d.boldRows.reserve(book.lines.size());
    for (int i = 0; i < book.lines.size(); ++i) {
        const DayBookLine &l = book.lines[i];
        QVariantList row{l.date.month(), l.date.day(), l.voucher};
        if (settlement)
            row << l.clearingType << l.clearingNo;
        row << l.summary << l.category << moneyCell(l.income) << moneyCell(l.payout) << direction(l.balance)
            << QVariant::fromValue(l.balance.abs());
        if (o.checkColumn)
            row << QVariant();
        d.rows.append(row);
        d.boldRows.append(l.kind != DayBookLine::Entry && l.kind != DayBookLine::Opening);
        d.keepWithPrevious.append(l.kind == DayBookLine::DayTotal || l.kind == DayBookLine::MonthTotal ||
                                  l.kind == DayBookLine::YearTotal || l.kind == DayBookLine::CarryForward);
        d.breakBefore.append(i > 0 && l.kind == DayBookLine::Opening);
    }
    const QVector<DayBookLine> lines = book.lines;
    // The year above the month column is the year of the page's lines.
    d.pageCaption = [lines, columns = d.columns](int column, int row) {
        if (column == 0 && row >= 0 && row < lines.size())
            return QStringLiteral("%1年\n月").arg(lines[row].date.year());
        return columns[column].caption;
    };
    // The carried lines: what the page's last line carries; after a closed month only the balance.
    d.carry.labelColumn = summaryColumn;
    d.carry.forwardLabel = QStringLiteral("过次页");
    d.carry.broughtLabel = QStringLiteral("承前页");
    d.carry.values = [lines, summaryColumn, ncol](int row) {
        const DayBookLine &l = lines.at(row);
        QVariantList v(ncol);
        if (!l.restarts) {
            v[summaryColumn + 2] = QVariant::fromValue(l.carryIncome);
            v[summaryColumn + 3] = QVariant::fromValue(l.carryPayout);
        }
        v[summaryColumn + 4] = direction(l.balance);
        v[summaryColumn + 5] = QVariant::fromValue(l.balance.abs());
        return v;
    };
    return d;
}

} // namespace DayBooks
