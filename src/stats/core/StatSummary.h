#pragma once
// The statistics of the journal: category, project and operator summaries, the monthly trend and
// the yearly category table. Every statistic counts only entries whose category has IsStat = 1,
// read at the moment of computing. Sums are exact (Money) and computed by the database in one
// aggregate query per statistic; rows stand in the order the cashier reads them:
//   * rows keyed by a name (category, operator) in the order in which the name first occurs in the
//     journal's entry order (BalanceDate, then BalanceID);
//   * projects with income first, then projects with expense only, each by project key;
//   * trend months in calendar order; yearly categories in the category order (SortNum, key), then
//     names that are not such a category, by first occurrence.
// Date bounds are whole days: an entry stored with a time of day counts on its day.

#include "Database.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

namespace StatSummary {

// --- category summary (dxMStat) -------------------------------------------------------------------
struct CategoryRow {
    QString TypeName;
    Money money;
    QString Percent;  // "%10.2f" + "%" of the total; empty when the total is not positive
};
// Income (type 1) or expense (type 2) of one month, by category name (a sub-category is a row of its
// own; categories of the same name share one row).
QVector<CategoryRow> categorySummary(const Database &db, int year, int month, int type);
// Fills Percent of every row: Money / total × 100 with two decimals, right-aligned in ten characters,
// followed by "%", when the total is positive; empty otherwise.
void fillPercents(QVector<CategoryRow> &rows);

// --- project summary (dxM_ProjectStat) -----------------------------------------------------------
struct ProjectRow {
    int ProjectID = 0;
    QString ProjectName;
    std::optional<Money> Income;  // empty: the project has no income entry in the range
    std::optional<Money> Payout;
};
// Income and expense by the category's type, between two days inclusive (an invalid `from` means
// 2000-01-01, an invalid `to` today). Entries without a project, or whose project no longer
// exists, are not counted.
QVector<ProjectRow> projectSummary(const Database &db, const QDate &from, const QDate &to);
QDate projectDefaultFrom();

// --- operator summary (dxM_UserStat) -------------------------------------------------------------
struct UserRow {
    QString UserName;             // the entries' Owner, exactly (letter case counts); no owner: ""
    std::optional<Money> Income;  // entry type 1
    std::optional<Money> Payout;  // any other entry type
    Money Balance;                // Income − Payout, an empty side counting as 0
};
// Between two days inclusive; an invalid date leaves that side open.
QVector<UserRow> userSummary(const Database &db, const QDate &begin, const QDate &end);

// --- monthly trend (Dxm_Stat) ----------------------------------------------------------------------
struct TrendRow {
    int Year = 0;
    int Month = 0;
    Money Income;
    Money Payout;
    std::optional<Money> Balance; // empty for a month without entries
    QString Title;                // "2024年3月"
};
// One row per calendar month from the month of `start` up to the month of the day before `end`
// (`end` is the first day after the range); no rows when end <= start.
QVector<TrendRow> trend(const Database &db, const QDate &start, const QDate &end);
// The month rows alone, with zero amounts.
QVector<TrendRow> trendMonths(const QDate &start, const QDate &end);

// --- yearly category table (dxM_YearStat) --------------------------------------------------------
struct YearRow {
    QString TypeName;
    std::array<Money, 12> months{}; // January .. December; income positive, expense negative
    Money Total;
};
// kind: 0 income and expense, 1 income only, 2 expense only (the category's type). Rows whose
// year total is exactly 0 are left out.
QVector<YearRow> yearTable(const Database &db, int year, int kind);
// The field names of the twelve months, in order.
const QStringList &yearMonthFields();

// --- what the statistics leave out ----------------------------------------------------------------
// Every summary shows one more line, "不参与统计的分类", with the entries of its range that it does not
// count: those whose category is flagged not to be counted (IsStat 0: transfers, opening amounts and
// whatever the cashier flagged) and those without a category (or with one that no longer exists).
// The summary's total plus this line is the journal's total of the range.
struct Uncounted {
    Money income;     // entry type 1
    Money payout;     // any other entry type
    qint64 entries = 0;
};
inline const QString UncountedCaption = QStringLiteral("不参与统计的分类");
// The left-out entries between two days inclusive (an invalid date leaves that side open); type 1 or 2:
// entries of that type only, 0: both; projectsOnly: entries of an existing project only (the project
// summary's range).
Uncounted uncounted(const Database &db, const QDate &from, const QDate &to, int type = 0, bool projectsOnly = false);
// The line as the windows show it: "不参与统计的分类：收入 0.00，支出 1,234.50（共 3 笔）", one side only
// for type 1 or 2.
QString uncountedLine(const Uncounted &u, int type = 0);

// --- periods ---------------------------------------------------------------------------------------
QDate monthStart(int year, int month);
QDate nextMonthStart(int year, int month);

// Month keys of the trend: four-digit year and two-digit month ("202403").
QString monthKey(int year, int month);
// The key of the month after (December 2024 -> "202501").
QString monthAfterKey(int year, int month);
// The first day of a key's month; invalid for anything but six digits naming a month.
QDate keyDate(const QString &key);
// The trend chart's title line: "2024年01月至2024年12月收支分析图" (months as in the keys).
QString trendTitle(const QString &firstKey, const QString &lastKey);
// The years the period dialog offers: 2003 up to the current year (none before 2003).
QStringList conditionYears(const QDate &today);

} // namespace StatSummary
