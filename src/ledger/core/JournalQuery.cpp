/*
 * Builds the journal's SQL pieces. SqlCondition collects AND-joined condition text together with
 * its bound values. conditionFor turns the window's filters into one such condition, looking up
 * category and transfer ids through the data module. The queries that read rows, keys and counts
 * combine that condition with the FROM, column and order texts from this file. A condition that
 * mentions C.BalanceTypeName sets needsCategoryJoin, which makes fromClauseFor add the BalanceType
 * join. The period helpers compute start dates for the search commands, and today() returns either
 * a provider set by tests or the system date.
 */
#include "JournalQuery.h"

#include "BalanceShift.h"
#include "GbkText.h"
#include "DM_Main.h"

namespace {
// The provider lives in a function-local static created on first use, so today() and
// setTodayProvider share it without depending on the order in which statics in different files are
// initialised.
std::function<QDate()> &todayFn()
{
    static std::function<QDate()> fn;
    return fn;
}
} // namespace

void SqlCondition::add(const QString &piece, const QVariantList &values)
{
    // A blank piece is dropped together with its values, so params stays in step with the '?'
    // marks in sql.
    if (piece.trimmed().isEmpty())
        return;
    // Pieces are joined with AND only; e.g. adding "A.Type = 1" and then "A.AccountID = ?" with
    // {5} gives "A.Type = 1 AND A.AccountID = ?" with params {5}.
    if (!sql.isEmpty())
        sql += QStringLiteral(" AND ");
    sql += piece;
    params += values;
}

void SqlCondition::add(const SqlCondition &other)
{
    if (other.isEmpty())
        return;
    // The other condition is wrapped in parentheses so that any OR inside it stays grouped once it
    // is ANDed here, and its join need is carried over.
    add(QStringLiteral("(") + other.sql + QStringLiteral(")"), other.params);
    needsCategoryJoin = needsCategoryJoin || other.needsCategoryJoin;
}

namespace JournalQuery {

QString fromClause()
{
    return QStringLiteral("Balance A LEFT JOIN Account B ON (A.AccountID = B.AccountID) "
                          "LEFT JOIN BalanceType C ON (A.BalanceTypeID = C.BalanceTypeID) "
                          "LEFT JOIN ProjectInfo D ON (A.ProjectID = D.ProjectID) "
                          "LEFT JOIN ClearingType E ON (A.ClearingTypeID = E.ClearingTypeID)");
}

QString fromClauseFor(const SqlCondition &cond)
{
    // Only the BalanceType join is added, because the category filter refers to alias C alone; the
    // key and count queries skip the other joins.
    if (cond.needsCategoryJoin)
        return QStringLiteral("Balance A LEFT JOIN BalanceType C ON (A.BalanceTypeID = C.BalanceTypeID)");
    return QStringLiteral("Balance A");
}

QString selectColumns()
{
    // The two BalanceShift expressions over alias A fill the places between A.AccountID and
    // A.Title, and the first is built with true. The last column gives 1 when a ReconcileEntry row
    // points at the entry and 0 otherwise.
    return QStringLiteral("A.BalanceID, A.BalanceDate, A.Type, A.Money, A.AccountID, %1, "
                          "%2, A.Title, A.Owner, A.VoucherWord, A.VoucherNo, A.ClearingNo, "
                          "A.CustomField1, A.CustomField2, A.CustomField3, A.CustomField4, A.CustomField5, "
                          "A.OperType, B.AccountName, C.BalanceTypeName, D.ProjectName, E.ClearingTypeName, "
                          "CASE WHEN EXISTS (SELECT 1 FROM ReconcileEntry R WHERE R.BalanceID = A.BalanceID) THEN 1 ELSE 0 END")
        .arg(BalanceShift::balanceSql(QStringLiteral("A"), true), BalanceShift::balanceSql(QStringLiteral("A"), false));
}

QString orderBy()
{
    return QStringLiteral("A.BalanceDate, A.BalanceID");
}

QStringList categoryNames(const TDM_Main &dm, const QString &name)
{
    // The name itself always comes first. When no category of that name is found (id 0 or less),
    // it is the only name. Example: the sub names "X,,Y,X" under "W" give W, X, Y.
    QStringList names{name};
    const int id = dm.FindBalanceTypeIdByName(name);
    if (id > 0) {
        const QStringList subs = SplitString(dm.ListSubBalanceTypeNames(id), QStringLiteral(","));
        for (const QString &s : subs) {
            if (!s.isEmpty() && !names.contains(s))
                names << s;
        }
    }
    return names;
}

SqlCondition categoryCondition(const TDM_Main &dm, const QString &name)
{
    SqlCondition c;
    const QStringList names = categoryNames(dm, name);
    QVariantList values;
    for (const QString &n : names)
        values << n;
    // One placeholder per name. needsCategoryJoin is set because the text refers to alias C, which
    // fromClauseFor then joins.
    c.add(QStringLiteral("C.BalanceTypeName IN (") + Database::placeholders(values.size()) + QStringLiteral(")"), values);
    c.needsCategoryJoin = true;
    return c;
}

SqlCondition conditionFor(const TDM_Main &dm, const JournalFilter &f)
{
    const Database &db = dm.ADOC_NSM;
    SqlCondition c;
    // With all accounts and transfers hidden, the transfer categories found by name are excluded;
    // with one account chosen, transfers stay listed.
    if (f.accountId == 0) {
        if (!f.showTransInfo) {
            QVariantList ids;
            for (const QString &n : {QStringLiteral("资金转入"), QStringLiteral("资金转出")}) {
                const int id = dm.FindBalanceTypeIdByName(n);
                if (id > 0)
                    ids << id;
            }
            if (!ids.isEmpty()) {
                // Entries without a category are no transfers and stay listed.
                const QString marks = ids.size() == 1 ? QStringLiteral("?") : QStringLiteral("?,?");
                c.add(QStringLiteral("(A.BalanceTypeID IS NULL OR A.BalanceTypeID NOT IN (") + marks + QStringLiteral("))"), ids);
            }
        }
    } else {
        c.add(QStringLiteral("A.AccountID = ?"), {f.accountId});
    }
    // Dates are bound in the database's own form through toDb; an invalid date leaves that side
    // open.
    if (f.from.isValid())
        c.add(QStringLiteral("A.BalanceDate >= ?"), {db.toDb(f.from)});
    if (f.to.isValid())
        c.add(QStringLiteral("A.BalanceDate <= ?"), {db.toDb(f.to)});
    switch (f.category.kind) {
    case CategoryChoice::None:
        break;
    case CategoryChoice::IncomeRoot:
        // The root choices filter on the entry's Type alone, so no category join is needed.
        c.add(QStringLiteral("A.Type = 1"));
        break;
    case CategoryChoice::ExpenseRoot:
        c.add(QStringLiteral("A.Type = 2"));
        break;
    case CategoryChoice::Node:
        if (!f.category.name.trimmed().isEmpty())
            c.add(categoryCondition(dm, f.category.name.trimmed()));
        break;
    }
    const QString owner = f.owner.trimmed();
    // Owner and title are matched as contains patterns after trimming; an all-blank text adds
    // nothing.
    if (!owner.isEmpty())
        c.add(db.likeClause(QStringLiteral("A.Owner")), {Database::containsPattern(owner)});
    const QString title = f.title.trimmed();
    if (!title.isEmpty())
        c.add(db.likeClause(QStringLiteral("A.Title")), {Database::containsPattern(title)});
    return c;
}

QString periodCaption(Period p)
{
    switch (p) {
    case Period::LastWeek: return QStringLiteral("显示近一周记录");
    case Period::LastMonth: return QStringLiteral("显示近一月记录");
    case Period::LastYear: return QStringLiteral("显示近一年记录");
    case Period::ThisWeek: return QStringLiteral("显示本周所有记录");
    case Period::ThisMonth: return QStringLiteral("显示本月所有记录");
    case Period::ThisYear: return QStringLiteral("显示本年所有记录");
    }
    return QString();
}

QDate periodStart(Period p, const QDate &today)
{
    switch (p) {
    case Period::LastWeek: return today.addDays(-6);
    case Period::LastMonth: return today.addMonths(-1);
    case Period::LastYear: return today.addMonths(-12);
    case Period::ThisWeek: {
        // Qt numbers Monday 1 to Sunday 7, so d is 2 on Monday (start today), 7 on Saturday (five
        // days back) and 1 on Sunday (one day ahead, the next Monday).
        const int d = today.dayOfWeek() % 7 + 1; // Sunday = 1 ... Saturday = 7
        return today.addDays(-d + 2);
    }
    case Period::ThisMonth: return QDate(today.year(), today.month(), 1);
    case Period::ThisYear: return QDate(today.year(), 1, 1);
    }
    // Reached only for a Period value outside the enum.
    return today;
}

QDate periodEnd(const QDate &today)
{
    return QDate(today.year(), 12, 31);
}

QDate today()
{
    // A provider set by setTodayProvider wins; an empty one falls back to the system date.
    if (todayFn())
        return todayFn()();
    return QDate::currentDate();
}

void setTodayProvider(std::function<QDate()> provider)
{
    todayFn() = std::move(provider);
}

} // namespace JournalQuery
