#include "StatSummary.h"

#include "StatMonthSums.h"

#include <QHash>
#include <QMap>
#include <QSet>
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
const QString kUserSums = QStringLiteral(", %1 AS I1, %2 AS P1, COUNT(CASE WHEN A.Type = 1 THEN 1 END) AS NI, "
                                         "COUNT(CASE WHEN A.Type = 1 THEN NULL ELSE 1 END) AS NP")
                              .arg(kIncomeSum, kPayoutSum);

// A range of days [from, to) split at whole months: the whole months [firstMonth, endMonth) are read
// from the monthly sums (StatMonthSums), the days before and after them from the entries.
struct MonthSplit {
    bool months = false;
    QDate first, end;                    // the first whole month's first day, the day after the last one
    QString firstMonth, endMonth;        // the same as the sums' keys ('yyyy-MM')
    QVector<QPair<QDate, QDate>> days;   // [from, to) ranges read from the entries, none empty
};

MonthSplit splitMonths(const Database &db, const QDate &from, const QDate &to)
{
    MonthSplit s;
    s.first = from.day() == 1 ? from : QDate(from.year(), from.month(), 1).addMonths(1);
    s.end = QDate(to.year(), to.month(), 1);
    if (!StatMonthSums::kept(db) || s.first >= s.end) {
        if (from < to)
            s.days.append({from, to});
        return s;
    }
    s.months = true;
    s.firstMonth = s.first.toString(QStringLiteral("yyyy-MM"));
    s.endMonth = s.end.toString(QStringLiteral("yyyy-MM"));
    if (from < s.first)
        s.days.append({from, s.first});
    if (s.end < to)
        s.days.append({s.end, to});
    return s;
}

// The monthly sums of the split's whole months and the counted categories: the condition, its values.
QString monthCondition(const Counted &c, const MonthSplit &s, QVariantList &values)
{
    values = {s.firstMonth, s.endMonth};
    for (auto it = c.categories.cbegin(); it != c.categories.cend(); ++it)
        values << it.key();
    return QStringLiteral("Month >= ? AND Month < ? AND BalanceTypeID IN (%1)").arg(Database::placeholders(c.categories.size()));
}

// The monthly sums of the split's whole months grouped by `key` (columns): key, SUM(Total),
// SUM(Entries) and the `more` columns.
QSqlQuery monthSums(const Database &db, const Counted &c, const MonthSplit &s, const QString &key, const QString &condition = QString(),
                    const QString &more = QString())
{
    QVariantList values;
    const QString cond = monthCondition(c, s, values);
    return db.exec(QStringLiteral("SELECT %1, SUM(Total), SUM(Entries)%2 FROM BalanceStatMonth WHERE %3%4 GROUP BY %1")
                       .arg(key, more, cond, condition),
                   values);
}

// The counted entries of [from, to).
Counted within(const Database &db, const Counted &base, const QPair<QDate, QDate> &days)
{
    Counted c = base;
    c.add(QStringLiteral("A.BalanceDate >= ?"), {db.toDb(days.first)});
    c.add(QStringLiteral("A.BalanceDate < ?"), {db.toDb(days.second)});
    return c;
}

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
    Counted base(db, QStringLiteral("Type IN (1, 2)"));
    if (base.none())
        return {};
    QHash<int, QString> names;
    QSqlQuery p = db.exec(QStringLiteral("SELECT ProjectID, ProjectName FROM ProjectInfo"));
    while (p.next())
        names.insert(p.value(0).toInt(), p.value(1).toString());
    // Sum and entries per project and category: whole months from the monthly sums, the days
    // around them from the entries.
    QHash<QPair<int, int>, QPair<Money, qint64>> sums;
    const auto add = [&](QSqlQuery &q) {
        while (q.next()) {
            QPair<Money, qint64> &s = sums[{q.value(0).toInt(), q.value(1).toInt()}];
            s.first += db.money(q.value(2));
            s.second += q.value(3).toLongLong();
        }
    };
    const QDate first = from.isValid() ? from : projectDefaultFrom();
    const MonthSplit split = splitMonths(db, first, (to.isValid() ? to : QDate::currentDate()).addDays(1));
    for (const auto &days : split.days) {
        Counted c = within(db, base, days);
        c.add(QStringLiteral("A.ProjectID IS NOT NULL"));
        QSqlQuery q = db.exec(QStringLiteral("SELECT A.ProjectID, A.BalanceTypeID, SUM(A.Money), COUNT(*) FROM Balance A WHERE %1 "
                                             "GROUP BY A.ProjectID, A.BalanceTypeID")
                                  .arg(c.where),
                              c.params);
        add(q);
    }
    if (split.months) {
        QSqlQuery q = monthSums(db, base, split, QStringLiteral("ProjectID, BalanceTypeID"), QStringLiteral(" AND ProjectID <> -1"));
        add(q);
    }
    QMap<int, ProjectRow> byProject;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        const int id = it.key().first;
        // Entries whose project no longer exists are not counted.
        if (!names.contains(id) || it->second == 0)
            continue;
        ProjectRow &r = byProject[id];
        r.ProjectID = id;
        r.ProjectName = names.value(id);
        std::optional<Money> &side = base.type(it.key().second) == 1 ? r.Income : r.Payout;
        side = side.value_or(Money()) + it->first;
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

namespace {

// The operators' sums and where each first occurs, in entry order.
struct UserSums {
    Money income, payout;
    qint64 incomes = 0, payouts = 0;
    std::optional<Occurrence> first;
};

// Where each of `names` first occurs among the counted entries of the month starting on `month`: the
// month's entries in entry order until every name is met.
void firstInMonth(const Database &db, const Counted &base, const QDate &month, QSet<QString> names, QHash<QString, UserSums> &users)
{
    const Counted c = within(db, base, {month, month.addMonths(1)});
    QSqlQuery q = db.exec(QStringLiteral("SELECT A.BalanceDate, A.BalanceID, COALESCE(A.Owner, '') FROM Balance A WHERE %1 "
                                         "ORDER BY A.BalanceDate, A.BalanceID").arg(c.where),
                          c.params);
    q.setForwardOnly(true);
    while (!names.isEmpty() && q.next()) {
        const QString name = q.value(2).toString();
        if (names.remove(name))
            users[name].first = Occurrence::of(q.value(0), q.value(1));
    }
}

// Every day of the range from the entries (an open range; the monthly sums keep no days).
QVector<UserRow> usersFromEntries(const Database &db, Counted c, const QDate &begin, const QDate &end)
{
    addDayRange(db, c, begin, end);
    QSqlQuery q = groupedInEntryOrder(db, c, QStringLiteral("COALESCE(A.Owner, '')"), kUserSums);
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

} // namespace

QVector<UserRow> userSummary(const Database &db, const QDate &begin, const QDate &end)
{
    Counted base(db);
    if (base.none())
        return {};
    const MonthSplit split = begin.isValid() && end.isValid() ? splitMonths(db, begin, end.addDays(1)) : MonthSplit();
    if (!split.months)
        return usersFromEntries(db, base, begin, end);
    QHash<QString, UserSums> users;
    // The days around the whole months, with where each name first occurs in them.
    for (const auto &days : split.days) {
        QSqlQuery q = groupedInEntryOrder(db, within(db, base, days), QStringLiteral("COALESCE(A.Owner, '')"), kUserSums);
        while (q.next()) {
            UserSums &u = users[q.value(0).toString()];
            u.income += db.money(q.value(1));
            u.payout += db.money(q.value(2));
            u.incomes += q.value(3).toLongLong();
            u.payouts += q.value(4).toLongLong();
            const Occurrence o = Occurrence::of(q.value(5), q.value(7));
            if (!u.first || o < *u.first)
                u.first = o;
        }
    }
    // The whole months; a name not met in the days before them first occurs in its first month.
    QSqlQuery m = monthSums(db, base, split, QStringLiteral("Owner, IsIncome"), QString(),
                            QStringLiteral(", MIN(CASE WHEN Entries > 0 THEN Month END)"));
    QMap<QString, QString> firstMonth;
    while (m.next()) {
        const QString name = m.value(0).toString(), month = m.value(4).toString();
        const qint64 n = m.value(3).toLongLong();
        UserSums &u = users[name];
        (m.value(1).toInt() == 1 ? u.income : u.payout) += db.money(m.value(2));
        (m.value(1).toInt() == 1 ? u.incomes : u.payouts) += n;
        if (n > 0 && (!firstMonth.contains(name) || month < firstMonth[name]))
            firstMonth[name] = month;
    }
    QMap<QString, QSet<QString>> byMonth;
    for (auto it = firstMonth.cbegin(); it != firstMonth.cend(); ++it) {
        const std::optional<Occurrence> &f = users[it.key()].first;
        if (!f || !(f->date < QDateTime(split.first, QTime(0, 0))))
            byMonth[it.value()].insert(it.key());
    }
    for (auto it = byMonth.cbegin(); it != byMonth.cend(); ++it)
        firstInMonth(db, base, QDate::fromString(it.key() + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd")), it.value(), users);

    QVector<QPair<Occurrence, UserRow>> ordered;
    for (auto it = users.cbegin(); it != users.cend(); ++it) {
        if (it->incomes + it->payouts == 0 || !it->first)
            continue;
        UserRow r;
        r.UserName = it.key();
        if (it->incomes > 0)
            r.Income = it->income;
        if (it->payouts > 0)
            r.Payout = it->payout;
        r.Balance = r.Income.value_or(Money()) - r.Payout.value_or(Money());
        ordered.append({*it->first, r});
    }
    std::sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QVector<UserRow> rows;
    for (const auto &o : std::as_const(ordered))
        rows.append(o.second);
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
    Counted base(db);
    if (rows.isEmpty() || base.none())
        return rows;
    const int firstYear = rows.first().Year, firstMonth = rows.first().Month;
    QVector<bool> entries(rows.size());
    const auto add = [&](const QDate &day, Money income, Money payout, qint64 count) {
        const int index = (day.year() - firstYear) * 12 + day.month() - firstMonth;
        if (!day.isValid() || index < 0 || index >= rows.size())
            return;
        rows[index].Income += income;
        rows[index].Payout += payout;
        entries[index] = entries[index] || count > 0;
    };
    // Whole months from the monthly sums; the days around them per day, in the order of the date index
    // (no sorting of the entries).
    const MonthSplit split = splitMonths(db, start, end);
    for (const auto &days : split.days) {
        const Counted c = within(db, base, days);
        QSqlQuery q = db.exec(QStringLiteral("SELECT A.BalanceDate, %2, %3, COUNT(*) FROM Balance A WHERE %1 GROUP BY A.BalanceDate")
                                  .arg(c.where, kIncomeSum, kPayoutSum),
                              c.params);
        while (q.next())
            add(Database::date(q.value(0)), db.money(q.value(1)), db.money(q.value(2)), q.value(3).toLongLong());
    }
    if (split.months) {
        QSqlQuery q = monthSums(db, base, split, QStringLiteral("Month, IsIncome"));
        while (q.next()) {
            const QDate month = QDate::fromString(q.value(0).toString() + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
            const Money sum = db.money(q.value(2));
            const bool income = q.value(1).toInt() == 1;
            add(month, income ? sum : Money(), income ? Money() : sum, q.value(3).toLongLong());
        }
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (entries[i])
            rows[i].Balance = rows[i].Income - rows[i].Payout;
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
