#include "StatSummary.h"

#include <QHash>
#include <QSqlQuery>

namespace StatSummary {

namespace {

// The entries that count: joined with their category, IsStat = 1, plus the caller's conditions.
struct Counted {
    QString where = QStringLiteral("B.IsStat = 1");
    QVariantList params;

    void add(const QString &condition, const QVariantList &values = {})
    {
        where += QStringLiteral(" AND ") + condition;
        params += values;
    }
    QString from() const
    {
        return QStringLiteral("Balance A INNER JOIN BalanceType B ON (A.BalanceTypeID = B.BalanceTypeID)");
    }
};

// Whole days: [from, to] becomes BalanceDate >= from AND BalanceDate < to + 1 day, so an entry with a
// time of day on the last day is counted too.
void addDayRange(const Database &db, Counted &c, const QDate &from, const QDate &toInclusive)
{
    if (from.isValid())
        c.add(QStringLiteral("A.BalanceDate >= ?"), {db.toDb(from)});
    if (toInclusive.isValid())
        c.add(QStringLiteral("A.BalanceDate < ?"), {db.toDb(toInclusive.addDays(1))});
}

// Groups the counted entries by `key` with the aggregate columns `aggregates` (", SUM(...) AS X" ...),
// in the order in which each key first occurs in entry order (BalanceDate, then BalanceID; undated
// entries first, as the journal lists them). The result columns: K, the aggregates, then helpers.
QSqlQuery groupedInEntryOrder(const Database &db, const Counted &c, const QString &key, const QString &aggregates)
{
    // A group's first entry: its first undated entry (U) when it has one; else the smallest key (F)
    // among its entries of its first day (D).
    const QString sql =
        QStringLiteral("SELECT S.*, (SELECT MIN(A.BalanceID) FROM %1 WHERE %2 AND %3 = S.K AND A.BalanceDate = S.D) AS F "
                       "FROM (SELECT %3 AS K%4, MIN(A.BalanceDate) AS D, "
                       "MIN(CASE WHEN A.BalanceDate IS NULL THEN A.BalanceID END) AS U FROM %1 WHERE %2 GROUP BY %3) S "
                       "ORDER BY CASE WHEN S.U IS NULL THEN 1 ELSE 0 END, S.U, S.D, F")
            .arg(c.from(), c.where, key, aggregates);
    return db.exec(sql, c.params + c.params);
}

const QString kIncomeSum = QStringLiteral("SUM(CASE WHEN A.Type = 1 THEN A.Money END)");
const QString kPayoutSum = QStringLiteral("SUM(CASE WHEN A.Type = 1 THEN NULL ELSE A.Money END)");

} // namespace

QDate monthStart(int year, int month)
{
    return QDate(year, month, 1);
}

QDate nextMonthStart(int year, int month)
{
    return month >= 12 ? QDate(year + 1, 1, 1) : QDate(year, month + 1, 1);
}

QString monthKey(int year, int month)
{
    return QString::number(year).rightJustified(4, QLatin1Char('0')) + QString::number(month).rightJustified(2, QLatin1Char('0'));
}

QString monthAfterKey(int year, int month)
{
    return month >= 12 ? monthKey(year + 1, 1) : monthKey(year, month + 1);
}

QDate keyDate(const QString &key)
{
    if (key.size() != 6)
        return QDate();
    for (const QChar ch : key) {
        if (!ch.isDigit() || ch.unicode() > '9')
            return QDate();
    }
    const int month = key.mid(4, 2).toInt();
    if (month < 1 || month > 12)
        return QDate();
    return QDate(key.left(4).toInt(), month, 1);
}

QString trendTitle(const QString &firstKey, const QString &lastKey)
{
    return firstKey.left(4) + QStringLiteral("年") + firstKey.mid(4, 2) + QStringLiteral("月至") + lastKey.left(4)
           + QStringLiteral("年") + lastKey.mid(4, 2) + QStringLiteral("月收支分析图");
}

QStringList conditionYears(const QDate &today)
{
    QStringList years;
    for (int y = 2003; y <= today.year(); ++y)
        years << QString::number(y);
    return years;
}

QVector<CategoryRow> categorySummary(const Database &db, int year, int month, int type)
{
    Counted c;
    c.add(QStringLiteral("A.BalanceDate >= ?"), {db.toDb(monthStart(year, month))});
    c.add(QStringLiteral("A.BalanceDate < ?"), {db.toDb(nextMonthStart(year, month))});
    c.add(QStringLiteral("A.Type = ?"), {type});
    QSqlQuery q = groupedInEntryOrder(db, c, QStringLiteral("COALESCE(B.BalanceTypeName, '')"),
                                      QStringLiteral(", SUM(A.Money) AS M"));
    QVector<CategoryRow> rows;
    while (q.next())
        rows.append({q.value(0).toString(), db.money(q.value(1)), QString()});
    fillPercents(rows);
    return rows;
}

void fillPercents(QVector<CategoryRow> &rows)
{
    Money total;
    for (const CategoryRow &r : rows)
        total += r.money;
    for (CategoryRow &r : rows)
        r.Percent = total > Money() ? r.money.percentOf(total, 10) + QLatin1Char('%') : QString();
}

QDate projectDefaultFrom()
{
    return QDate(2000, 1, 1);
}

QVector<ProjectRow> projectSummary(const Database &db, const QDate &from, const QDate &to)
{
    Counted c;
    addDayRange(db, c, from.isValid() ? from : projectDefaultFrom(), to.isValid() ? to : QDate::currentDate());
    c.add(QStringLiteral("B.Type IN (1, 2)"));
    // Projects with an income entry first (the income list), then those with expense only.
    const QString sql =
        QStringLiteral("SELECT A.ProjectID, MAX(P.ProjectName), SUM(CASE WHEN B.Type = 1 THEN A.Money END), "
                       "SUM(CASE WHEN B.Type = 2 THEN A.Money END), COUNT(CASE WHEN B.Type = 1 THEN 1 END), "
                       "COUNT(CASE WHEN B.Type = 2 THEN 1 END) "
                       "FROM %1 INNER JOIN ProjectInfo P ON (A.ProjectID = P.ProjectID) WHERE %2 GROUP BY A.ProjectID "
                       "ORDER BY CASE WHEN COUNT(CASE WHEN B.Type = 1 THEN 1 END) > 0 THEN 0 ELSE 1 END, A.ProjectID")
            .arg(c.from(), c.where);
    QSqlQuery q = db.exec(sql, c.params);
    QVector<ProjectRow> rows;
    while (q.next()) {
        ProjectRow r;
        r.ProjectID = q.value(0).toInt();
        r.ProjectName = q.value(1).toString();
        // A side with entries has a sum (0 when its amounts are empty); a side without stays empty.
        if (q.value(4).toLongLong() > 0)
            r.Income = db.money(q.value(2));
        if (q.value(5).toLongLong() > 0)
            r.Payout = db.money(q.value(3));
        rows.append(r);
    }
    return rows;
}

QVector<UserRow> userSummary(const Database &db, const QDate &begin, const QDate &end)
{
    Counted c;
    addDayRange(db, c, begin, end);
    QSqlQuery q = groupedInEntryOrder(db, c, QStringLiteral("COALESCE(A.Owner, '')"),
                                      QStringLiteral(", %1 AS I1, %2 AS P1, COUNT(CASE WHEN A.Type = 1 THEN 1 END) AS NI, "
                                                     "COUNT(CASE WHEN A.Type = 1 THEN NULL ELSE 1 END) AS NP")
                                          .arg(kIncomeSum, kPayoutSum));
    QVector<UserRow> rows;
    while (q.next()) {
        UserRow r;
        r.UserName = q.value(0).toString();
        if (q.value(3).toLongLong() > 0)
            r.Income = db.money(q.value(1));
        if (q.value(4).toLongLong() > 0)
            r.Payout = db.money(q.value(2));
        r.Balance = r.Income.value_or(Money()) - r.Payout.value_or(Money());
        rows.append(r);
    }
    return rows;
}

QVector<TrendRow> trendMonths(const QDate &start, const QDate &end)
{
    QVector<TrendRow> rows;
    if (!start.isValid() || !end.isValid() || end <= start)
        return rows;
    const QDate last = end.addDays(-1);
    for (QDate m(start.year(), start.month(), 1); m <= last; m = m.addMonths(1)) {
        TrendRow r;
        r.Year = m.year();
        r.Month = m.month();
        r.Title = QStringLiteral("%1年%2月").arg(r.Year).arg(r.Month);
        rows.append(r);
    }
    return rows;
}

QVector<TrendRow> trend(const Database &db, const QDate &start, const QDate &end)
{
    QVector<TrendRow> rows = trendMonths(start, end);
    if (rows.isEmpty())
        return rows;
    Counted c;
    c.add(QStringLiteral("A.BalanceDate >= ?"), {db.toDb(start)});
    c.add(QStringLiteral("A.BalanceDate < ?"), {db.toDb(end)});
    const QString y = db.yearExpr(QStringLiteral("A.BalanceDate"));
    const QString m = db.monthExpr(QStringLiteral("A.BalanceDate"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT %3, %4, %5, %6, COUNT(*) FROM %1 WHERE %2 GROUP BY %3, %4")
                              .arg(c.from(), c.where, y, m, kIncomeSum, kPayoutSum),
                          c.params);
    const int firstYear = rows.first().Year, firstMonth = rows.first().Month;
    while (q.next()) {
        const int index = (q.value(0).toInt() - firstYear) * 12 + q.value(1).toInt() - firstMonth;
        if (index < 0 || index >= rows.size())
            continue;
        TrendRow &r = rows[index];
        r.Income = db.money(q.value(2));
        r.Payout = db.money(q.value(3));
        if (q.value(4).toLongLong() > 0)
            r.Balance = r.Income - r.Payout;
    }
    return rows;
}

const QStringList &yearMonthFields()
{
    static const QStringList fields{QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("Mar"),
                                    QStringLiteral("April"), QStringLiteral("may"), QStringLiteral("June"),
                                    QStringLiteral("July"), QStringLiteral("August"), QStringLiteral("September"),
                                    QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    return fields;
}

QVector<YearRow> yearTable(const Database &db, int year, int kind)
{
    QVector<YearRow> rows;
    QHash<QString, int> rowOf;
    const auto rowFor = [&](const QString &name) -> YearRow & {
        auto it = rowOf.constFind(name);
        if (it != rowOf.constEnd())
            return rows[*it];
        rowOf.insert(name, int(rows.size()));
        rows.append(YearRow{name, {}, Money()});
        return rows.last();
    };
    // The counted categories of the chosen kind, income first, in the category order.
    QSqlQuery cats = db.exec(QStringLiteral("SELECT BalanceTypeName, Type FROM BalanceType WHERE IsStat = 1 AND Type IN (1, 2) "
                                            "AND (? = 0 OR Type = ?) ORDER BY Type, COALESCE(SortNum, 0), BalanceTypeID"),
                             {kind, kind});
    while (cats.next())
        rowFor(cats.value(0).toString());

    Counted c;
    c.add(QStringLiteral("A.BalanceDate >= ?"), {db.toDb(QDate(year, 1, 1))});
    c.add(QStringLiteral("A.BalanceDate < ?"), {db.toDb(QDate(year + 1, 1, 1))});
    if (kind == 1 || kind == 2)
        c.add(QStringLiteral("B.Type = ?"), {kind});
    const QString m = db.monthExpr(QStringLiteral("A.BalanceDate"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT COALESCE(B.BalanceTypeName, '') AS N, %3 AS Mo, "
                                         "SUM(CASE WHEN A.Type = 1 THEN A.Money ELSE -A.Money END), "
                                         "MIN(A.BalanceDate) AS D, MIN(A.BalanceID) AS I "
                                         "FROM %1 WHERE %2 GROUP BY COALESCE(B.BalanceTypeName, ''), %3 ORDER BY Mo, D, I")
                              .arg(c.from(), c.where, m),
                          c.params);
    while (q.next()) {
        const int month = q.value(1).toInt();
        if (month < 1 || month > 12)
            continue;
        rowFor(q.value(0).toString()).months[month - 1] += db.money(q.value(2));
    }
    QVector<YearRow> out;
    for (YearRow &r : rows) {
        for (const Money &v : r.months)
            r.Total += v;
        if (!r.Total.isZero())
            out.append(r);
    }
    return out;
}

} // namespace StatSummary
