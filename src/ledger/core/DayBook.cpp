/*
 * Turns an account's stored entries into the day book's printed lines and a paged report.
 * DayBookBuilder takes entries one at a time in date order and passes each to its sink. Before an
 * entry, or at the end, it emits any day, month and year total lines that are due, and the year
 * carry-forward and opening lines. It keeps running day, month, year, book and period sums; open()
 * or resume() must seed them before the first entry(). DayBooks::load queries the period's
 * entries, feeds them through the builder and collects the lines. report() then turns the lines
 * into ReportData rows with per-row flags, page captions, carried values and sample rows for
 * measuring column widths.
 */
#include "DayBook.h"

#include "AccountStore.h"
#include "BalanceShift.h"
#include "Database.h"
#include "DateText.h"
#include "DayBookBuilder.h"

#include <QSqlQuery>

#include <algorithm>

// Seeds the sums with the month's and year's totals before the period (first: income, second:
// payout) and emits the opening line with the opening balance.
void DayBookBuilder::open(Money balance, QPair<Money, Money> monthBefore, QPair<Money, Money> yearBefore)
{
    m_balance = balance;
    m_monthIn = monthBefore.first;
    m_monthOut = monthBefore.second;
    m_yearIn = yearBefore.first;
    m_yearOut = yearBefore.second;
    m_month = QDate(m_o.from.year(), m_o.from.month(), 1);
    // The first of January opens with the previous year's carry-over caption; any other start date
    // opens with the opening-balance caption.
    const bool newYear = m_o.from.month() == 1 && m_o.from.day() == 1;
    add(DayBookLine::Opening, m_o.from, newYear ? QStringLiteral("上年结转") : QStringLiteral("期初余额"));
}

// Restores the sums and the year and month from a saved state. No day is open afterwards, so the
// next entry() starts a new day without emitting a day total for an earlier one.
void DayBookBuilder::resume(const DayBookState &s)
{
    m_balance = s.balance;
    m_monthIn = s.monthIn;
    m_monthOut = s.monthOut;
    m_yearIn = s.yearIn;
    m_yearOut = s.yearOut;
    m_bookIn = s.bookIn;
    m_bookOut = s.bookOut;
    m_year = s.year;
    m_month = s.month;
    m_day = QDate();
    m_dayCount = 0;
}

// A line's balance comes from the stored running balance in `l`; it is not computed from the sums.
// `m` is the unsigned amount and `income` picks its column.
void DayBookBuilder::entry(DayBookLine l, bool income, Money m)
{
    // A new date first closes the previous day. For example, entries on the 3rd and the 5th of
    // March: the entry on the 5th closes the 3rd, with a day total if the 3rd had two or more
    // entries, but with no month total.
    if (l.date != m_day) {
        closeDay(l.date);
        m_day = l.date;
    }
    if (income) {
        l.income = m;
        // The period sums (m_income, m_payout) are never reset, unlike the day, month, year and
        // book sums.
        for (Money *sum : {&m_dayIn, &m_monthIn, &m_yearIn, &m_bookIn, &m_income})
            *sum += m;
    } else {
        l.payout = m;
        for (Money *sum : {&m_dayOut, &m_monthOut, &m_yearOut, &m_bookOut, &m_payout})
            *sum += m;
    }
    m_balance = l.balance;
    ++m_dayCount;
    setCarry(l);
    m_sink(l);
}

// Closes the current day as if the next line were dated `next`, then leaves no day open. A later
// entry on `next` then closes nothing but still resets the month and year sums when they change.
void DayBookBuilder::closeBefore(const QDate &next)
{
    closeDay(next);
    m_day = QDate();
}

// An invalid next date ends the last month, so its total lines are emitted.
void DayBookBuilder::finish()
{
    closeDay(QDate());
    // The year is carried forward only when the period reaches its 31 December.
    if (m_o.to >= QDate(m_year, 12, 31))
        add(DayBookLine::CarryForward, QDate(m_year, 12, 31), QStringLiteral("结转下年"), {}, {}, true);
}

// A restarting line carries only the balance, so its carry sums keep their default zero.
void DayBookBuilder::setCarry(DayBookLine &l, bool restarts) const
{
    l.restarts = restarts;
    if (restarts)
        return;
    // With month totals off, the sums carried across a page are the book sums, which reset only at
    // a year change.
    l.carryIncome = m_o.monthTotals ? m_monthIn : m_bookIn;
    l.carryPayout = m_o.monthTotals ? m_monthOut : m_bookOut;
}

void DayBookBuilder::add(DayBookLine::Kind kind, const QDate &date, const QString &caption, std::optional<Money> in,
                         std::optional<Money> out, bool restarts)
{
    DayBookLine t;
    t.kind = kind;
    t.date = date;
    t.summary = caption;
    t.income = in;
    t.payout = out;
    // A caption line shows the balance after the last entry.
    t.balance = m_balance;
    setCarry(t, restarts);
    m_sink(t);
}

// Closing happens in this order: day total, month and year totals, resetting the day sums, then
// resetting the month sums and rolling the year. The total lines are therefore printed before
// their sums are cleared.
void DayBookBuilder::closeDay(const QDate &next)
{
    if (m_day.isValid()) {
        // A day with a single entry gets no day total.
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
        }
        m_dayIn = m_dayOut = Money();
        m_dayCount = 0;
    }
    // The month's sums belong to the month of the next line (also after a month without lines).
    if (next.isValid() && QDate(next.year(), next.month(), 1) != m_month) {
        m_monthIn = m_monthOut = Money();
        m_month = QDate(next.year(), next.month(), 1);
    }
    if (next.isValid() && next.year() != m_year) {
        // The year closes and the next one opens with the balance carried over.
        add(DayBookLine::CarryForward, QDate(m_year, 12, 31), QStringLiteral("结转下年"), {}, {}, true);
        m_year = next.year();
        // The new year's opening line is added after the reset, so its carried sums are zero.
        m_yearIn = m_yearOut = m_bookIn = m_bookOut = Money();
        add(DayBookLine::Opening, QDate(m_year, 1, 1), QStringLiteral("上年结转"));
    }
}

namespace DayBookParts {

namespace {

// An unset amount gives a null cell, which prints as blank.
QVariant moneyCell(const std::optional<Money> &m)
{
    return m ? QVariant::fromValue(*m) : QVariant();
}

} // namespace

// QString::arg fills both %1 markers with the column. The query must bind the opening category's
// name as the matching parameter. A row without a category passes the filter.
QString notOpening(const QString &column)
{
    return QStringLiteral("(%1 IS NULL OR %1 NOT IN (SELECT BalanceTypeID FROM BalanceType WHERE BalanceTypeName = ?))").arg(column);
}

QString entrySelect()
{
    // The column order is fixed: entryLine reads indexes 0 and 3 to 9, and load reads index 1
    // (type) and index 2 (amount).
    return QStringLiteral("SELECT A.BalanceDate, A.Type, A.Money, %1, A.Title, A.VoucherWord, A.VoucherNo, "
                          "C.BalanceTypeName, T.ClearingTypeName, A.ClearingNo FROM Balance A "
                          "LEFT JOIN BalanceType C ON C.BalanceTypeID = A.BalanceTypeID "
                          "LEFT JOIN ClearingType T ON T.ClearingTypeID = A.ClearingTypeID ")
        .arg(BalanceShift::balanceSql(QStringLiteral("A"), true));
}

DayBookLine entryLine(const Database &db, const QSqlQuery &q)
{
    DayBookLine l;
    l.date = Database::date(q.value(0));
    l.balance = db.money(q.value(3));
    l.summary = q.value(4).toString();
    // Voucher word and number are joined, then trimmed, so a missing part leaves no stray spaces.
    l.voucher = (q.value(5).toString() + q.value(6).toString()).trimmed();
    l.category = q.value(7).toString();
    l.clearingType = q.value(8).toString();
    l.clearingNo = q.value(9).toString().trimmed();
    return l;
}

// Builds the report's layout: title, subtitle with account and period, footer, and the columns in
// the same order that row() fills them. The index of the summary column is returned through
// *summaryColumn.
ReportData describe(const QString &title, const QString &accountName, bool cash, const QDate &from, const QDate &to,
                    const QString &company, const DayBookOptions &o, int *summaryColumn)
{
    ReportData d;
    d.title = title;
    d.subtitle = QStringLiteral("帐户：%1    期间：%2 至 %3")
                     .arg(accountName, from.toString(ShortDateFormat), to.toString(ShortDateFormat));
    d.company = company;
    d.paper = QPageSize::A4;
    d.orientation = o.orientation;
    d.footer = o.footer ? ReportFooter::PrintDate : ReportFooter::None;
    if (o.footer)
        d.footerNote = QStringLiteral("出纳：__________    审核：__________");
    d.headerPageNumbers = true;
    d.titleOnEveryPage = true;
    d.fontPointSize = 9;
    const bool settlement = !cash && o.settlementColumns;
    d.addColumn(QStringLiteral("%1年\n月").arg(from.year()), 4, Qt::AlignHCenter);
    d.addColumn(QStringLiteral("日"), 3, Qt::AlignHCenter);
    d.addColumn(QStringLiteral("凭证字号"), 8);
    // The two settlement columns shift the summary column from index 3 to 5; carried() counts from
    // that index.
    if (settlement) {
        d.addColumn(QStringLiteral("结算方式"), 8);
        d.addColumn(QStringLiteral("结算号"), 8);
    }
    *summaryColumn = int(d.columns.size());
    d.addColumn(QStringLiteral("摘要"), 22);
    d.addColumn(QStringLiteral("对方科目"), 16);
    d.addColumn(QStringLiteral("收入(借方)"), 12, Qt::AlignRight, ReportData::AmountFormat);
    d.addColumn(QStringLiteral("支出(贷方)"), 12, Qt::AlignRight, ReportData::AmountFormat);
    d.addColumn(QStringLiteral("借或贷"), 3, Qt::AlignHCenter).keepWhole = true;
    d.addColumn(QStringLiteral("余额"), 12, Qt::AlignRight, ReportData::AmountFormat);
    if (o.checkColumn)
        d.addColumn(QStringLiteral("核对"), 3, Qt::AlignHCenter).keepWhole = true;
    // The labels for a page break are placed in the summary column.
    d.carry.labelColumn = *summaryColumn;
    d.carry.forwardLabel = QStringLiteral("过次页");
    d.carry.broughtLabel = QStringLiteral("承前页");
    return d;
}

QVariantList row(const DayBookLine &l, bool settlement, bool check)
{
    if (!l.date.isValid()) // a line that is no longer there
        return {};
    // This row must follow the column order built by describe(). The balance is printed as its
    // direction plus its absolute value.
    QVariantList r{l.date.month(), l.date.day(), l.voucher};
    if (settlement)
        r << l.clearingType << l.clearingNo;
    r << l.summary << l.category << moneyCell(l.income) << moneyCell(l.payout) << DayBooks::direction(l.balance)
      << QVariant::fromValue(l.balance.abs());
    if (check)
        r << QVariant();
    return r;
}

QVariantList carried(const DayBookLine &l, int summaryColumn, int columns)
{
    // What the page's last line carries; after a closed month only the balance.
    QVariantList v(columns);
    // A missing line carries an empty row with the right number of cells.
    if (!l.date.isValid())
        return v;
    if (!l.restarts) {
        // The offsets from the summary column are: +2 income, +3 payout, +4 direction, +5 balance.
        // Without settlement columns that is indexes 5 to 8.
        v[summaryColumn + 2] = QVariant::fromValue(l.carryIncome);
        v[summaryColumn + 3] = QVariant::fromValue(l.carryPayout);
    }
    v[summaryColumn + 4] = DayBooks::direction(l.balance);
    v[summaryColumn + 5] = QVariant::fromValue(l.balance.abs());
    return v;
}

// Sample rows used to measure column widths. There is one row per month and per day of the month
// that occurs, and rows for the widest amount and balance.
QVector<QVariantList> widest(const QVector<QDate> &dates, Money amount, Money balance, bool negative, bool settlement,
                             bool check)
{
    QVector<QVariantList> out;
    QVector<bool> month(13), day(32);
    for (const QDate &d : dates) {
        month[d.month()] = true;
        day[d.day()] = true;
    }
    DayBookLine l;
    for (int m = 1; m <= 12; ++m) {
        if (month[m]) {
            // A fixed year is used for the month and day samples; only the month and day values
            // are printed.
            l.date = QDate(2000, m, 1);
            out << row(l, settlement, check);
        }
    }
    for (int d = 1; d <= 31; ++d) {
        if (day[d]) {
            l.date = QDate(2000, 1, d);
            out << row(l, settlement, check);
        }
    }
    // `negative` prints the amount with its sign, which can make the cell wider.
    l.date = QDate(2000, 1, 1);
    l.income = l.payout = negative ? -amount : amount;
    // Positive, negative and zero balances cover the 借, 贷 and 平 direction texts.
    for (const Money b : {balance, -balance, Money()}) {
        l.balance = b;
        out << row(l, settlement, check);
    }
    return out;
}

// Total and carry-forward lines are bold and stay on the page of the line before them. An opening
// line after the first starts a new page, so each new year begins a page.
void addFlags(ReportData &d, DayBookLine::Kind kind, bool first)
{
    d.boldRows.append(kind != DayBookLine::Entry && kind != DayBookLine::Opening);
    d.keepWithPrevious.append(kind == DayBookLine::DayTotal || kind == DayBookLine::MonthTotal ||
                              kind == DayBookLine::YearTotal || kind == DayBookLine::CarryForward);
    d.breakBefore.append(!first && kind == DayBookLine::Opening);
}

void setPageCaption(ReportData &d, std::function<int(int row)> yearOf)
{
    const int count = d.rowCount();
    // The columns and the row count are captured by value. Column 0 shows the year of the row; any
    // other column, or an out-of-range row, falls back to the column's caption.
    d.pageCaption = [yearOf = std::move(yearOf), columns = d.columns, count](int column, int row) {
        if (column == 0 && row >= 0 && row < count)
            return QStringLiteral("%1年\n月").arg(yearOf(row));
        return columns[column].caption;
    };
}

} // namespace DayBookParts

namespace DayBooks {

using namespace DayBookParts;

// The month of `today`, from its first to its last day. A 15 February in a leap year gives the 1st
// to the 29th.
QPair<QDate, QDate> defaultPeriod(const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    return {first, first.addMonths(1).addDays(-1)};
}

int accountIdByName(const Database &db, const QString &name)
{
    // Rows with IsDel null or 0 sort first, and the lowest id wins among equals.
    const QVariant id = db.scalar(QStringLiteral("SELECT AccountID FROM Account WHERE AccountName = ? "
                                                 "ORDER BY COALESCE(IsDel, 0), AccountID"),
                                  {name.trimmed()});
    return id.isValid() ? id.toInt() : 0;
}

// Zero gives 平, negative 贷, and anything else 借.
QString direction(Money balance)
{
    return balance.isZero() ? QStringLiteral("平") : balance.isNegative() ? QStringLiteral("贷") : QStringLiteral("借");
}

std::optional<DayBook> load(const Database &db, const DayBookOptions &o, QString *error)
{
    std::optional<Start> s = start(db, o, error);
    if (!s)
        return std::nullopt;
    DayBook &book = s->book;
    // The sink appends to `book`, which lives inside `s` until the book is moved out at the
    // return.
    DayBookBuilder b(o, [&book](const DayBookLine &l) { book.lines.append(l); });
    b.open(book.opening, s->monthBefore, s->yearBefore);

    // Entries of the period, in entry order; the end bound is the next day so that an entry with a
    // time of day on the last day counts.
    QSqlQuery q = db.exec(entrySelect() + QStringLiteral("WHERE A.AccountID = ? AND A.BalanceDate >= ? AND A.BalanceDate < ? AND %1 "
                                                         "ORDER BY A.BalanceDate, A.BalanceID")
                                              .arg(notOpening(QStringLiteral("A.BalanceTypeID"))),
                          {o.accountId, db.toDb(o.from), db.toDb(o.to.addDays(1)), AccountStore::OpeningCategory});
    q.setForwardOnly(true);
    // Type 1 is income; any other type is a payout.
    while (q.next())
        b.entry(entryLine(db, q), q.value(1).toInt() == 1, db.money(q.value(2)));
    // Closes the last day and month, and the year if the period reaches 31 December.
    b.finish();
    book.closing = b.balance();
    book.income = b.income();
    book.payout = b.payout();
    // The widest values come from scan(), which receives the opening, the earlier balance, the
    // year's earlier sums and the openings.
    const Scan widths = scan(db, o, book.opening, s->before, s->yearBefore, s->openings);
    book.widestAmount = widths.amount;
    book.widestBalance = widths.balance;
    book.negativeAmounts = widths.negative;
    return std::move(book);
}

// When the book has no widest values, it measures the largest absolute amount and balance of its
// own lines, including the carry sums, and notes any negative amount.
ReportData report(const DayBook &book, const QString &company, const DayBookOptions &o)
{
    int summaryColumn = 0;
    ReportData d = describe(book.title(), book.accountName, book.cash, book.from, book.to, company, o, &summaryColumn);
    const bool settlement = !book.cash && o.settlementColumns;
    const int ncol = int(d.columns.size());
    d.rows.reserve(book.lines.size());
    QVector<QDate> dates;
    dates.reserve(book.lines.size());
    Money amount, balance;
    bool negative = false;
    for (int i = 0; i < book.lines.size(); ++i) {
        const DayBookLine &l = book.lines[i];
        d.rows.append(row(l, settlement, o.checkColumn));
        addFlags(d, l.kind, i == 0);
        dates.append(l.date);
        // An unset income or payout counts as zero.
        for (const Money m : {l.income.value_or(Money()), l.payout.value_or(Money()), l.carryIncome, l.carryPayout}) {
            amount = std::max(amount, m.abs());
            negative = negative || m.isNegative();
        }
        balance = std::max(balance, l.balance.abs());
    }
    // Widest values read with the book replace the measured ones only when both are set.
    if (book.widestAmount && book.widestBalance) {
        amount = *book.widestAmount;
        balance = *book.widestBalance;
        negative = book.negativeAmounts;
    }
    d.source.count = int(d.rows.size());
    // The rows and the lines are copied into the closures, so the report does not depend on `book`
    // staying alive.
    d.source.read = [rows = d.rows](int first, int count) { return rows.mid(first, count); };
    d.source.widest = widest(dates, amount, balance, negative, settlement, o.checkColumn);
    setPageCaption(d, [dates](int r) { return dates[r].year(); });
    d.carry.values = [lines = book.lines, summaryColumn, ncol](int r) { return carried(lines.at(r), summaryColumn, ncol); };
    return d;
}

} // namespace DayBooks
