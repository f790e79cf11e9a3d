#include "StatSummary.h"

#include <QHash>
#include <QMap>
#include <QSqlQuery>

#include <functional>
#include <numeric>

namespace StatSummary {

namespace {

// The categories that count (IsStat = 1, read now): name and type by key.
struct Category {
    QString name;  // "" for a category without a name
    int type = 0;
};

// The counted entries: those of the counted categories (a list of keys, so that the engine reads the
// entries from the statistics index without joining every entry to its category), plus the caller's
// conditions.
struct Counted {
    QHash<int, Category> categories;
    QString where;
    QVariantList params;

    Counted(const Database &db, const QString &categoryCondition = QString(), const QVariantList &categoryParams = {})
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT BalanceTypeID, BalanceTypeName, Type FROM BalanceType WHERE IsStat = 1")
                                  + (categoryCondition.isEmpty() ? QString() : QStringLiteral(" AND ") + categoryCondition),
                              categoryParams);
        qsizetype marks = 0;
        while (q.next()) {
            categories.insert(q.value(0).toInt(), {q.value(1).toString(), q.value(2).toInt()});
            ++marks;
            params << q.value(0).toInt();
        }
        // "+" keeps the engine from reading the entries through the category index (every entry of
        // the counted categories, then each row): the date range of the statistics index is narrower.
        where = QStringLiteral("+A.BalanceTypeID IN (") + Database::placeholders(marks) + QLatin1Char(')');
    }
    bool none() const { return categories.isEmpty(); }
    void add(const QString &condition, const QVariantList &values = {})
    {
        where += QStringLiteral(" AND ") + condition;
        params += values;
    }
    QString name(const QVariant &key) const { return categories.value(key.toInt()).name; }
    int type(const QVariant &key) const { return categories.value(key.toInt()).type; }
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

// Where an entry stands in entry order: undated entries first (by key), then by date and key.
struct Occurrence {
    bool undated = true;
    QDateTime date;
    qint64 id = 0;

    static Occurrence of(const QVariant &date, const QVariant &id)
    {
        Occurrence o;
        o.undated = date.isNull() || !date.isValid();
        o.date = o.undated ? QDateTime() : Database::dateTime(date);
        o.id = id.toLongLong();
        return o;
    }
    bool operator<(const Occurrence &x) const
    {
        if (undated != x.undated)
            return undated;
        if (!undated && date != x.date)
            return date < x.date;
        return id < x.id;
    }
};

// Rows gathered under a name, remembering where the name first occurs.
template <typename Row>
struct NamedRows {
    QVector<Row> rows;
    QVector<Occurrence> first;
    QHash<QString, int> index;

    Row &at(const QString &name, const Occurrence &o, const std::function<Row(const QString &)> &make)
    {
        auto it = index.constFind(name);
        if (it == index.constEnd()) {
            it = index.insert(name, int(rows.size()));
            rows.append(make(name));
            first.append(o);
        } else if (o < first[*it]) {
            first[*it] = o;
        }
        return rows[*it];
    }
    // The rows from position `from` on, in the order in which their names first occur.
    void sortFrom(int from)
    {
        QVector<int> order(rows.size() - from);
        std::iota(order.begin(), order.end(), from);
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return first[a] < first[b]; });
        QVector<Row> sorted = rows.mid(0, from);
        for (int i : order)
            sorted.append(rows[i]);
        rows = sorted;
    }
};

// Groups the counted entries by `key` with the aggregate columns `aggregates` (", SUM(...) AS X" ...),
// in the order in which each key first occurs in entry order (BalanceDate, then BalanceID; undated
// entries first, as the journal lists them). The result columns: K, the aggregates, then helpers.
QSqlQuery groupedInEntryOrder(const Database &db, const Counted &c, const QString &key, const QString &aggregates)
{
    // A group's first entry: its first undated entry (U) when it has one; else the smallest key (F)
    // among its entries of its first day (D).
    const QString sql =
        QStringLiteral("SELECT S.*, (SELECT MIN(A.BalanceID) FROM Balance A WHERE %1 AND %2 = S.K AND A.BalanceDate = S.D) AS F "
                       "FROM (SELECT %2 AS K%3, MIN(A.BalanceDate) AS D, "
                       "MIN(CASE WHEN A.BalanceDate IS NULL THEN A.BalanceID END) AS U FROM Balance A WHERE %1 GROUP BY %2) S "
                       "ORDER BY CASE WHEN S.U IS NULL THEN 1 ELSE 0 END, S.U, S.D, F")
            .arg(c.where, key, aggregates);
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
    Counted c(db);
    if (c.none())
        return {};
    c.add(QStringLiteral("A.BalanceDate >= ?"), {db.toDb(monthStart(year, month))});
    c.add(QStringLiteral("A.BalanceDate < ?"), {db.toDb(nextMonthStart(year, month))});
    c.add(QStringLiteral("A.Type = ?"), {type});
    // Sums per day and category in the order of the statistics index; then per category name.
    QSqlQuery q = db.exec(QStringLiteral("SELECT A.BalanceDate, A.BalanceTypeID, SUM(A.Money), MIN(A.BalanceID) FROM Balance A "
                                         "WHERE %1 GROUP BY A.BalanceDate, A.BalanceTypeID")
                              .arg(c.where),
                          c.params);
    NamedRows<CategoryRow> named;
    const auto make = [](const QString &name) { return CategoryRow{name, Money(), QString()}; };
    while (q.next())
        named.at(c.name(q.value(1)), Occurrence::of(q.value(0), q.value(3)), make).money += db.money(q.value(2));
    named.sortFrom(0);
    fillPercents(named.rows);
    return named.rows;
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
    // The category's type decides the side.
    Counted c(db, QStringLiteral("Type IN (1, 2)"));
    if (c.none())
        return {};
    addDayRange(db, c, from.isValid() ? from : projectDefaultFrom(), to.isValid() ? to : QDate::currentDate());
    c.add(QStringLiteral("A.ProjectID IS NOT NULL"));
    QHash<int, QString> names;
    QSqlQuery p = db.exec(QStringLiteral("SELECT ProjectID, ProjectName FROM ProjectInfo"));
    while (p.next())
        names.insert(p.value(0).toInt(), p.value(1).toString());
    QSqlQuery q = db.exec(QStringLiteral("SELECT A.ProjectID, A.BalanceTypeID, SUM(A.Money), COUNT(*) FROM Balance A WHERE %1 "
                                         "GROUP BY A.ProjectID, A.BalanceTypeID")
                              .arg(c.where),
                          c.params);
    QMap<int, ProjectRow> byProject;
    while (q.next()) {
        const int id = q.value(0).toInt();
        // Entries whose project no longer exists are not counted.
        if (!names.contains(id) || q.value(3).toLongLong() == 0)
            continue;
        ProjectRow &r = byProject[id];
        r.ProjectID = id;
        r.ProjectName = names.value(id);
        std::optional<Money> &side = c.type(q.value(1)) == 1 ? r.Income : r.Payout;
        side = side.value_or(Money()) + db.money(q.value(2));
    }
    // Projects with income first (the income list), then those with expense only; each by key.
    QVector<ProjectRow> rows;
    for (const ProjectRow &r : std::as_const(byProject))
        if (r.Income)
            rows.append(r);
    for (const ProjectRow &r : std::as_const(byProject))
        if (!r.Income)
            rows.append(r);
    return rows;
}

QVector<UserRow> userSummary(const Database &db, const QDate &begin, const QDate &end)
{
    Counted c(db);
    if (c.none())
        return {};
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
    Counted c(db);
    if (rows.isEmpty() || c.none())
        return rows;
    c.add(QStringLiteral("A.BalanceDate >= ?"), {db.toDb(start)});
    c.add(QStringLiteral("A.BalanceDate < ?"), {db.toDb(end)});
    // Sums per day, in the order of the date index (no sorting of the entries), then per month.
    QSqlQuery q = db.exec(QStringLiteral("SELECT A.BalanceDate, %2, %3, COUNT(*) FROM Balance A WHERE %1 GROUP BY A.BalanceDate")
                              .arg(c.where, kIncomeSum, kPayoutSum),
                          c.params);
    const int firstYear = rows.first().Year, firstMonth = rows.first().Month;
    while (q.next()) {
        const QDate day = Database::date(q.value(0));
        const int index = (day.year() - firstYear) * 12 + day.month() - firstMonth;
        if (!day.isValid() || index < 0 || index >= rows.size())
            continue;
        TrendRow &r = rows[index];
        r.Income += db.money(q.value(1));
        r.Payout += db.money(q.value(2));
        if (q.value(3).toLongLong() > 0)
            r.Balance = r.Income - r.Payout;
    }
    return rows;
}

Uncounted uncounted(const Database &db, const QDate &from, const QDate &to, int type, bool projectsOnly)
{
    const Counted counted(db);
    Counted c = counted;
    // Everything the statistics' own condition leaves out.
    c.where = counted.none() ? QStringLiteral("1 = 1")
                             : QStringLiteral("(A.BalanceTypeID IS NULL OR NOT (%1))").arg(counted.where);
    addDayRange(db, c, from, to);
    if (type == 1)
        c.add(QStringLiteral("A.Type = 1"));
    else if (type == 2)
        c.add(QStringLiteral("(A.Type IS NULL OR A.Type <> 1)"));
    if (projectsOnly)
        c.add(QStringLiteral("A.ProjectID IN (SELECT ProjectID FROM ProjectInfo)"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT %2, %3, COUNT(*) FROM Balance A WHERE %1").arg(c.where, kIncomeSum, kPayoutSum),
                          c.params);
    Uncounted u;
    if (q.next()) {
        u.income = db.money(q.value(0));
        u.payout = db.money(q.value(1));
        u.entries = q.value(2).toLongLong();
    }
    return u;
}

QString uncountedLine(const Uncounted &u, int type)
{
    QString amounts;
    if (type == 1)
        amounts = u.income.format();
    else if (type == 2)
        amounts = u.payout.format();
    else
        amounts = QStringLiteral("收入 %1，支出 %2").arg(u.income.format(), u.payout.format());
    return UncountedCaption + QStringLiteral("：") + amounts + QStringLiteral("（共 %1 笔）").arg(u.entries);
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
    const bool oneKind = kind == 1 || kind == 2;
    Counted c(db, oneKind ? QStringLiteral("Type = ?") : QString(), oneKind ? QVariantList{kind} : QVariantList());
    NamedRows<YearRow> named;
    const auto make = [](const QString &name) { return YearRow{name, {}, Money()}; };
    // The counted categories of the chosen kind, income first, in the category order.
    QSqlQuery cats = db.exec(QStringLiteral("SELECT BalanceTypeName FROM BalanceType WHERE IsStat = 1 AND Type IN (1, 2) "
                                            "AND (? = 0 OR Type = ?) ORDER BY Type, COALESCE(SortNum, 0), BalanceTypeID"),
                             {kind, kind});
    while (cats.next())
        named.at(cats.value(0).toString(), Occurrence(), make);
    const int prefilled = int(named.rows.size());

    if (!c.none()) {
        c.add(QStringLiteral("A.BalanceDate >= ?"), {db.toDb(QDate(year, 1, 1))});
        c.add(QStringLiteral("A.BalanceDate < ?"), {db.toDb(QDate(year + 1, 1, 1))});
        // Sums per day and category in the order of the statistics index; then per name and month.
        QSqlQuery q = db.exec(QStringLiteral("SELECT A.BalanceDate, A.BalanceTypeID, SUM(CASE WHEN A.Type = 1 THEN A.Money ELSE -A.Money END), "
                                             "MIN(A.BalanceID) FROM Balance A WHERE %1 GROUP BY A.BalanceDate, A.BalanceTypeID")
                                  .arg(c.where),
                              c.params);
        while (q.next()) {
            const QDate day = Database::date(q.value(0));
            if (!day.isValid())
                continue;
            named.at(c.name(q.value(1)), Occurrence::of(q.value(0), q.value(3)), make).months[day.month() - 1] += db.money(q.value(2));
        }
    }
    // Names that are no counted category of the kind follow in the order they first occur.
    named.sortFrom(prefilled);
    QVector<YearRow> out;
    for (YearRow &r : named.rows) {
        for (const Money &v : r.months)
            r.Total += v;
        if (!r.Total.isZero())
            out.append(r);
    }
    return out;
}

} // namespace StatSummary
