#pragma once
// Builds a day book's lines from its entries in date order: the totals at day, month and year ends,
// the year's closing and opening lines, and what each line carries over a page break. The lines go
// to a sink as they are made, so that a book can be built whole (DayBooks::load) or a few days at a
// time from the state at the start of a day (the paged report).

#include "DayBook.h"

#include <QSqlQuery>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <optional>

// What the book has added up at the start of a day: the balance of the line before and the sums of
// the month, of the year and of the year's lines in the book so far.
struct DayBookState {
    Money balance;
    Money monthIn, monthOut, yearIn, yearOut, bookIn, bookOut;
    int year = 0;
    QDate month; // the first day of the month the month's sums belong to
};

class DayBookBuilder {
public:
    using Sink = std::function<void(const DayBookLine &)>;
    DayBookBuilder(const DayBookOptions &o, Sink sink)
        : m_o(o), m_sink(std::move(sink)), m_year(o.from.year())
    {
    }

    // The book's first line ("上年结转" or "期初余额") with the sums of the month and of the year
    // before the period.
    void open(Money balance, QPair<Money, Money> monthBefore, QPair<Money, Money> yearBefore);
    // Goes on from the state at the start of a day, without a line.
    void resume(const DayBookState &s);
    void entry(DayBookLine l, bool income, Money m);
    // Ends the day of the last entry before the day `next` (its totals, a year's end); state() is
    // then the state at the start of `next`.
    void closeBefore(const QDate &next);
    // Ends the book.
    void finish();

    DayBookState state() const
    {
        return {m_balance, m_monthIn, m_monthOut, m_yearIn, m_yearOut, m_bookIn, m_bookOut, m_year, m_month};
    }
    Money balance() const { return m_balance; }
    // Sums of the entries given.
    Money income() const { return m_income; }
    Money payout() const { return m_payout; }

private:
    void setCarry(DayBookLine &l, bool restarts = false) const;
    void add(DayBookLine::Kind kind, const QDate &date, const QString &caption, std::optional<Money> in = {},
             std::optional<Money> out = {}, bool restarts = false);
    void closeDay(const QDate &next);

    const DayBookOptions &m_o;
    Sink m_sink;
    int m_year;
    QDate m_month;
    QDate m_day;
    int m_dayCount = 0;
    Money m_balance;
    Money m_dayIn, m_dayOut, m_monthIn, m_monthOut, m_yearIn, m_yearOut;
    Money m_bookIn, m_bookOut; // the year's lines in the book
    Money m_income, m_payout;
};

// The parts the whole book and the paged report share.
namespace DayBookParts {

// A condition: the entry is not of the opening category. One bound value: the category's name.
QString notOpening(const QString &column = QStringLiteral("BalanceTypeID"));

// The account's entries of the opening category ("初始余额"): shown in the opening line, never as
// lines of their own.
struct OpeningEntry {
    QDate date;
    bool income = false;
    Money money;
};
QVector<OpeningEntry> openingEntries(const Database &db, int accountId);
// Income and expense of the account's entries from `from` up to (not including) `to`, the opening
// category's left out; from the account index alone.
QPair<Money, Money> sums(const Database &db, int accountId, const QDate &from, const QDate &to,
                         const QVector<OpeningEntry> &openings, qint64 lastId = 0);
// The stored running balance of the account's last entry before `date` (of every category, or of
// those that are lines of the book from `linesFrom` on); none when there is none.
std::optional<Money> balanceBefore(const Database &db, int accountId, const QDate &date, const QDate &linesFrom = {},
                                   qint64 lastId = 0);

// The days of the period that have lines, with their number of entry lines, and the widest amounts
// the book can print: every amount of a line or total is at most `amount` (its year's turnover), every
// balance at most `balance` (a day's balance before plus its turnover).
struct Day {
    QDate date;
    int entries = 0;
    int firstRow = 0; // the row of its first entry line (paged report)
};
struct Scan {
    QVector<Day> days;
    Money amount, balance;
    bool negative = false; // an entry with a negative amount
};
// Entries up to `lastId` (the newest when 0).
Scan scan(const Database &db, const DayBookOptions &o, Money opening, Money before, QPair<Money, Money> yearBefore,
          const QVector<OpeningEntry> &openings, qint64 lastId = 0);

// A book's account, period and opening line: refused (nothing, the reason in *error) for an unknown
// account or a period that ends before it starts.
struct Start {
    DayBook book;                      // without lines
    QVector<OpeningEntry> openings;
    Money before;                      // the stored balance before the period
    QPair<Money, Money> monthBefore, yearBefore; // sums of the month and year before the period
};
std::optional<Start> start(const Database &db, const DayBookOptions &o, QString *error);

// The entry lines' query up to its condition ("SELECT ... FROM Balance A LEFT JOIN ..."), and the
// line of one of its rows.
QString entrySelect();
DayBookLine entryLine(const Database &db, const QSqlQuery &q);

// The report's columns, title and page parts without its lines; *summaryColumn is the 摘要 column.
ReportData describe(const QString &title, const QString &accountName, bool cash, const QDate &from, const QDate &to,
                    const QString &company, const DayBookOptions &o, int *summaryColumn);
// One printed line, and the values a page ending with it carries.
QVariantList row(const DayBookLine &l, bool settlement, bool check);
QVariantList carried(const DayBookLine &l, int summaryColumn, int columns);
// The lines the column widths are measured on: every month and day of `dates`, the widest amount and
// balance, and each of 借, 贷, 平.
QVector<QVariantList> widest(const QVector<QDate> &dates, Money amount, Money balance, bool negative, bool settlement,
                             bool check);
// The bold, kept and page-breaking flags of a line of this kind.
void addFlags(ReportData &d, DayBookLine::Kind kind, bool first);
// The year above the month column: the year of the page's first line.
void setPageCaption(ReportData &d, std::function<int(int row)> yearOf);

} // namespace DayBookParts

// What a paged day book knows before its first page: the account and opening line, the days with
// lines, the widest amounts and the kind and year of every line.
struct DayBookPlan {
    DayBookOptions options;
    DayBookParts::Start start;
    DayBookParts::Scan scan;
    qint64 lastId = 0;                 // entries stored later are not read
    QVector<quint8> kinds;
    QVector<qint16> years;
    QVector<QDate> sampleDates;        // one date of every month and every day of the month shown
};
