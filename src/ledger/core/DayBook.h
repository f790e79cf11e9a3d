#pragma once
// The cash and bank day books ("现金日记账", "银行存款日记账") of one account over a period, ruled as
// the paper books: 月, 日, 凭证字号, (the bank book's 结算方式 and 结算号,) 摘要, 对方科目, 收入(借方),
// 支出(贷方), 借或贷, 余额 and a 核对 column for ticking. The first line carries the balance before
// the period ("上年结转" on 1 January, otherwise "期初余额"); "本日合计" follows a day with more than
// one entry, "本月合计" and "本年累计" close each month, "结转下年" closes a year the period covers to
// its end, and a new year starts on a new page with its own "上年结转" and its year above the month
// column. Every page but the last ends with "过次页" and the next starts with "承前页": the sums of
// the month so far (of the year's lines in the book when the month totals are off) and the balance;
// after a closed month only the balance carries. A total line never leaves its month's page. The
// balance is printed as its size with 借 (positive), 贷 (negative) or 平 (zero); the balance of an
// entry's line is the account's stored running balance. Every page's footer has "打印日期：" and the
// signature lines "出纳：" and "审核：".

#include "Money.h"
#include "ReportData.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <memory>
#include <optional>

class Database;

struct DayBookOptions {
    int accountId = 0;
    QDate from, to;                 // inclusive
    bool dayTotals = true;          // "本日合计"
    bool monthTotals = true;        // "本月合计"
    bool yearTotals = true;         // "本年累计"
    bool settlementColumns = true;  // the bank book's "结算方式" and "结算号"
    bool checkColumn = true;        // "核对"
    bool footer = true;             // "打印日期：" and the signature lines
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

struct DayBookLine {
    enum Kind { Opening, Entry, DayTotal, MonthTotal, YearTotal, CarryForward };
    Kind kind = Entry;
    QDate date;
    QString voucher;    // VoucherWord + VoucherNo
    QString clearingType, clearingNo;  // 结算方式, 结算号
    QString summary;    // Title, or the caption of a total line
    QString category;   // 对方科目
    std::optional<Money> income, payout;
    Money balance;
    // What a page ending with this line carries to the next: the sums so far of the month (of the
    // year's lines in the book when the month totals are off) and the balance. After a line that
    // closes its month (or year) the sums start again: `restarts`, with both sums 0.
    Money carryIncome, carryPayout;
    bool restarts = false;
};

struct DayBook {
    int accountId = 0;
    QString accountName;
    bool cash = false;              // the account's type is "现金"
    QDate from, to;
    Money opening;                  // balance before the period
    Money closing;                  // balance after the period's last entry
    Money income, payout;           // sums of the period's entries
    QVector<DayBookLine> lines;
    // The widest amount and balance the book can print, read with it (report() measures the lines
    // when they are unset): the printed columns are as wide as the paged report's.
    std::optional<Money> widestAmount, widestBalance;
    bool negativeAmounts = false;

    QString title() const { return cash ? QStringLiteral("现金日记账") : QStringLiteral("银行存款日记账"); }
};

struct DayBookPlan; // what a paged day book knows before its first page

namespace DayBooks {

// The default period: the current month of `today`.
QPair<QDate, QDate> defaultPeriod(const QDate &today);

// Reads the account's entries of the period and builds the lines. Throws DbError; returns nothing
// (with the reason in *error) for an unknown account or a period that ends before it starts.
std::optional<DayBook> load(const Database &db, const DayBookOptions &options, QString *error = nullptr);
// The account by name (open accounts first, then closed ones); 0 when there is none.
int accountIdByName(const Database &db, const QString &name);

// The printed day book read a page at a time, for periods of any length: the number of entry lines
// of each day and the widest amounts come from the account index (plan, on any connection), the
// lines of a page are read and built through `db` when the page is painted (pagedReport). The
// first page of ten busy years is ready in well under a second. Prints the same pages as
// report(*load(...)). plan throws DbError and returns nothing as load() does.
std::shared_ptr<const DayBookPlan> plan(const Database &db, const DayBookOptions &options, QString *error = nullptr);
ReportData pagedReport(const std::shared_ptr<const DayBookPlan> &plan, const Database &db, const QString &company);
// Both on one connection.
std::optional<ReportData> pagedReport(const Database &db, const DayBookOptions &options, const QString &company,
                                      QString *error = nullptr);

// "借", "贷" or "平" for a balance.
QString direction(Money balance);

// The printed day book with the options' columns, footer and orientation: the lines, the carried
// lines at page breaks, the company name and "第 N 页 共 M 页" in the header, one amount format
// (",0.00") on every line. Every line is one line tall, as on the ruled paper book: a summary wider
// than its column is printed smaller.
ReportData report(const DayBook &book, const QString &company, const DayBookOptions &options = {});

} // namespace DayBooks
