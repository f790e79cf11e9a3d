#pragma once
// The journal's query: the filters of the journal window turned into a condition with bound values,
// the period commands, and the injectable "today" of the journal and its editor.

#include <QDate>
#include <QString>
#include <QVariantList>

#include <functional>

class Database;
class TDM_Main;

// A piece of WHERE text with '?' placeholders and the values bound to them, in order.
struct SqlCondition {
    QString sql;          // "" or a condition such as "A.Type = ? AND A.AccountID = ?"
    QVariantList params;
    bool needsCategoryJoin = false; // the text refers to C.BalanceTypeName

    bool isEmpty() const { return sql.trimmed().isEmpty(); }
    // Appends `piece` joined with " AND ".
    void add(const QString &piece, const QVariantList &values = {});
    void add(const SqlCondition &other);
};

// The category chosen in the journal's category selector.
struct CategoryChoice {
    enum Kind { None, IncomeRoot, ExpenseRoot, Node };
    Kind kind = None;
    QString name; // Node: the category name (entries of this name and of every name below it)
    bool operator==(const CategoryChoice &) const = default;
};

// The journal window's filters.
struct JournalFilter {
    int accountId = 0;           // 0 = all accounts
    QDate from, to;              // invalid = open
    CategoryChoice category;
    QString owner;               // "经办人员" contains (trimmed)
    QString title;               // "说明" contains (trimmed)
    bool showTransInfo = true;   // all accounts: list transfer entries ("ShowTransInfo")
};

namespace JournalQuery {

// FROM part of the journal: Balance A with the names of account B, category C, project D and
// settlement method E.
QString fromClause();
// The same, with only the joins the given condition needs (for the key and count queries).
QString fromClauseFor(const SqlCondition &cond);
// The columns of a journal row, in the order JournalRow reads them.
QString selectColumns();
// The entry order: NULL dates first, then BalanceDate, BalanceID.
QString orderBy();

// The condition of the journal's filters. Category names and the transfer categories are looked up
// through the data module.
SqlCondition conditionFor(const TDM_Main &dm, const JournalFilter &filter);
// Entries of category `name` and of every category below it, matched by name.
SqlCondition categoryCondition(const TDM_Main &dm, const QString &name);
// The names of category `name` and of its descendants (empty pieces skipped, no duplicates).
QStringList categoryNames(const TDM_Main &dm, const QString &name);

// --- period commands of "检索" ----------------------------------------------------------------
enum class Period { LastWeek, LastMonth, LastYear, ThisWeek, ThisMonth, ThisYear };
QString periodCaption(Period p);
// Start of the period; ThisWeek is the Monday of this week, and on a Sunday the following Monday.
QDate periodStart(Period p, const QDate &today);
// End of every period: 31 December of today's year.
QDate periodEnd(const QDate &today);

// --- today --------------------------------------------------------------------------------------
// The day the journal and its editor work with; tests replace it.
QDate today();
void setTodayProvider(std::function<QDate()> provider); // empty = the system date

} // namespace JournalQuery
