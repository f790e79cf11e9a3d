#pragma once
// The cash and bank day books ("现金日记账", "银行存款日记账") of one account over a period, ruled as
// the paper books: 月, 日, 凭证字号, 摘要, 对方科目, 收入(借方), 支出(贷方), 余额. The first line carries
// the balance before the period ("上年结转" on 1 January, otherwise "期初余额"); "本日合计" follows a day
// with more than one entry, "本月合计" and "本年累计" close each month. Every page but the last ends with
// "过次页" and every page but the first starts with "承前页", carrying the month's sums up to the page's
// last line and the balance. The balance of an entry's line is the account's stored running balance.

#include "Money.h"
#include "ReportData.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

class Database;

struct DayBookOptions {
    int accountId = 0;
    QDate from, to;                 // inclusive
    bool dayTotals = true;          // "本日合计"
    bool monthTotals = true;        // "本月合计"
    bool yearTotals = true;         // "本年累计"
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

struct DayBookLine {
    enum Kind { Opening, Entry, DayTotal, MonthTotal, YearTotal };
    Kind kind = Entry;
    QDate date;
    QString voucher;    // VoucherWord + VoucherNo
    QString summary;    // Title, or the caption of a total line
    QString category;   // 对方科目
    std::optional<Money> income, payout;
    Money balance;
    // Sums of the month's entries up to and including this line (for the carried lines).
    Money monthIncome, monthPayout;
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

    QString title() const { return cash ? QStringLiteral("现金日记账") : QStringLiteral("银行存款日记账"); }
};

namespace DayBooks {

// The default period: the current month of `today`.
QPair<QDate, QDate> defaultPeriod(const QDate &today);

// Reads the account's entries of the period and builds the lines. Throws DbError; returns nothing
// (with the reason in *error) for an unknown account or a period that ends before it starts.
std::optional<DayBook> load(const Database &db, const DayBookOptions &options, QString *error = nullptr);
// The account by name (open accounts first, then closed ones); 0 when there is none.
int accountIdByName(const Database &db, const QString &name);

// The printed day book: the lines, the carried lines at page breaks, the company name and the page
// numbers "第 N 页 共 M 页" in the header.
ReportData report(const DayBook &book, const QString &company, QPageLayout::Orientation orientation = QPageLayout::Portrait);

} // namespace DayBooks
