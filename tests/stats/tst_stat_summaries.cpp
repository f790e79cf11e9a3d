// The statistics on both engines: month and day boundaries, the IsStat rule, rows keyed by name and
// by exact owner, empty ranges, percentages, exact sums, and the aggregate queries against the
// entry-by-entry rules on a generated journal.

#include "StatMonthSums.h"
#include "StatSummary.h"
#include "tst_stat_fixture.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

using namespace StatSummary;

namespace {

QString text(const std::optional<Money> &m)
{
    // An absent amount prints as "-", so a side with no entries is told apart from one that adds
    // up to zero.
    return m ? m->toPlainString() : QStringLiteral("-");
}

QStringList describe(const QVector<CategoryRow> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.TypeName + QLatin1Char('|') + r.money.toPlainString() + QLatin1Char('|') + r.Percent;
    return out;
}
QStringList describe(const QVector<UserRow> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.UserName + QLatin1Char('|') + text(r.Income) + QLatin1Char('|') + text(r.Payout) + QLatin1Char('|') + r.Balance.toPlainString();
    return out;
}
QStringList describe(const QVector<ProjectRow> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.ProjectName + QLatin1Char('|') + text(r.Income) + QLatin1Char('|') + text(r.Payout);
    return out;
}
QStringList describe(const QVector<TrendRow> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.Title + QLatin1Char('|') + r.Income.toPlainString() + QLatin1Char('|') + r.Payout.toPlainString() + QLatin1Char('|')
                   + text(r.Balance);
    return out;
}
QStringList describe(const QVector<YearRow> &rows)
{
    QStringList out;
    for (const auto &r : rows) {
        // The name, then the twelve months in order, then the total.
        QStringList cells{r.TypeName};
        for (const Money &m : r.months)
            cells << m.toPlainString();
        cells << r.Total.toPlainString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Every entry as the per-entry rules read it, in entry order (undated first, then date, key).
struct Entry {
    QDateTime when;  // invalid: no date
    // The entry's own Type; 1 is income, anything else expense.
    int type;
    Money money;
    QString category; // "" for none
    // The category's Type, 0 when the category is missing or deleted.
    int categoryType;
    bool counts;      // the category has IsStat = 1
    QString owner;
    int project;      // 0: none or no longer existing
    QString projectName;
};

QVector<Entry> entries(const Database &db)
{
    // The LEFT JOINs keep entries without a category or project, or whose category or project has
    // been deleted; their names read as empty, their ids and flags as 0, so they never count. The
    // ORDER BY fixes the order in which rowByName first meets each name.
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT A.BalanceDate, A.Type, A.Money, B.BalanceTypeName, B.Type, B.IsStat, A.Owner, P.ProjectID, P.ProjectName "
        "FROM Balance A LEFT JOIN BalanceType B ON (A.BalanceTypeID = B.BalanceTypeID) "
        "LEFT JOIN ProjectInfo P ON (A.ProjectID = P.ProjectID) "
        "ORDER BY CASE WHEN A.BalanceDate IS NULL THEN 0 ELSE 1 END, A.BalanceDate, A.BalanceID"));
    QVector<Entry> out;
    while (q.next())
        out.append({Database::dateTime(q.value(0)), q.value(1).toInt(), db.money(q.value(2)), q.value(3).toString(),
                    q.value(4).toInt(), q.value(5).toInt() == 1, q.value(6).toString(), q.value(7).toInt(), q.value(8).toString()});
    return out;
}

bool inDays(const Entry &e, const QDate &from, const QDate &toExclusive)
{
    // Undated entries count only when both bounds are blank.
    if ((from.isValid() || toExclusive.isValid()) && !e.when.isValid())
        return false;
    // Bounds are compared at the start of the day, so [from, toExclusive) takes a time of 23:59 on
    // the last day but nothing on toExclusive itself.
    return (!from.isValid() || e.when >= from.startOfDay()) && (!toExclusive.isValid() || e.when < toExclusive.startOfDay());
}

template <typename Row, typename Key>
Row &rowByName(QVector<Row> &rows, Key Row::*key, const QString &name)
{
    // A linear search for an equal key: entries that share a name, such as two categories called
    // 办公费, add to one row.
    for (Row &r : rows) {
        if (r.*key == name)
            return r;
    }
    // A name seen for the first time gets a default row at the end, so rows come in order of first
    // appearance.
    rows.append(Row{});
    rows.last().*key = name;
    return rows.last();
}

QVector<CategoryRow> categoryByEntries(const QVector<Entry> &all, int year, int month, int type)
{
    QVector<CategoryRow> rows;
    for (const Entry &e : all) {
        // Filters on the entry's type, not the category's, so an expense booked under an income
        // category counts as expense. For March 2024 in categoryMonth the first appearances by
        // date give 办公费 (3/1), 销售 (3/3), 差旅费, 市内交通.
        if (e.counts && e.type == type && inDays(e, monthStart(year, month), nextMonthStart(year, month)))
            rowByName(rows, &CategoryRow::TypeName, e.category).money += e.money;
    }
    fillPercents(rows);
    return rows;
}

QVector<UserRow> usersByEntries(const QVector<Entry> &all, const QDate &begin, const QDate &end)
{
    QVector<UserRow> rows;
    for (const Entry &e : all) {
        // The end date is inclusive: it is moved one day on to become the exclusive bound, and a
        // blank end stays open.
        if (!e.counts || !inDays(e, begin, end.isValid() ? end.addDays(1) : QDate()))
            continue;
        UserRow &r = rowByName(rows, &UserRow::UserName, e.owner);
        // Type 1 goes to Income, any other type to Payout; a side with no entries stays unset.
        std::optional<Money> &side = e.type == 1 ? r.Income : r.Payout;
        side = side.value_or(Money()) + e.money;
    }
    for (UserRow &r : rows)
        r.Balance = r.Income.value_or(Money()) - r.Payout.value_or(Money());
    return rows;
}

QVector<TrendRow> trendByEntries(const QVector<Entry> &all, const QDate &start, const QDate &end)
{
    // trendMonths supplies one row per month, and the end is exclusive here, unlike the users'
    // end.
    QVector<TrendRow> rows = trendMonths(start, end);
    for (const Entry &e : all) {
        if (!e.counts || !inDays(e, start, end))
            continue;
        for (TrendRow &r : rows) {
            if (r.Year == e.when.date().year() && r.Month == e.when.date().month()) {
                (e.type == 1 ? r.Income : r.Payout) += e.money;
                // Balance is set only for months that received an entry, leaving empty months
                // unset.
                r.Balance = r.Income - r.Payout;
            }
        }
    }
    return rows;
}

QVector<YearRow> yearByEntries(const Database &db, const QVector<Entry> &all, int year, int kind)
{
    QVector<YearRow> rows;
    // Rows are seeded from the counted categories in Type, SortNum and id order, so the table's
    // order comes from the categories, not from the entries.
    QSqlQuery q = db.exec(QStringLiteral("SELECT BalanceTypeName, Type FROM BalanceType WHERE IsStat = 1 ORDER BY Type, COALESCE(SortNum, 0), BalanceTypeID"));
    while (q.next()) {
        const int t = q.value(1).toInt();
        if ((t == 1 || t == 2) && (kind == 0 || kind == t))
            rowByName(rows, &YearRow::TypeName, q.value(0).toString());
    }
    for (int m = 1; m <= 12; ++m) {
        for (const Entry &e : all) {
            // kind filters on the category's type, while the amount's sign follows the entry's
            // type: income adds, anything else subtracts.
            if (e.counts && (kind == 0 || e.categoryType == kind) && inDays(e, monthStart(year, m), nextMonthStart(year, m)))
                rowByName(rows, &YearRow::TypeName, e.category).months[m - 1] += e.type == 1 ? e.money : -e.money;
        }
    }
    QVector<YearRow> out;
    for (YearRow &r : rows) {
        for (const Money &v : r.months)
            r.Total += v;
        // A row whose months add up to zero is dropped even when single months are not zero, e.g.
        // -70 in April and +70 in July.
        if (!r.Total.isZero())
            out.append(r);
    }
    return out;
}

} // namespace

class TestStatSummaries : public QObject {
    Q_OBJECT
private slots:
    void categoryMonth_data() { testdb::addEngines(); }
    void categoryMonth();
    void isStatSwitching_data() { testdb::addEngines(); }
    void isStatSwitching();
    void percentages_data();
    void percentages();
    void projects_data() { testdb::addEngines(); }
    void projects();
    void operators_data() { testdb::addEngines(); }
    void operators();
    void trendMonthsAndBounds_data() { testdb::addEngines(); }
    void trendMonthsAndBounds();
    void yearTableKindsAndZeroRows_data() { testdb::addEngines(); }
    void yearTableKindsAndZeroRows();
    void exactSumsAtLargeAmounts_data() { testdb::addEngines(); }
    void exactSumsAtLargeAmounts();
    void sameRowsAsEntryByEntry_data() { testdb::addEngines(); }
    void sameRowsAsEntryByEntry();
    void monthKeys();
    void monthlySumsFollowWrites_data() { testdb::addEngines(); }
    void monthlySumsFollowWrites();
    void reconcileWithJournal_data() { testdb::addEngines(); }
    void reconcileWithJournal();
};

void TestStatSummaries::categoryMonth()
{
    QFETCH(QString, engine);
    StatSet s(engine);
    const int office = s.category(QStringLiteral("办公费"), 2);
    // A child with its parent's name merges into the parent's row.
    const int officeB = s.category(QStringLiteral("办公费"), 2, true, office); // same name: one row
    const int travel = s.category(QStringLiteral("差旅费"), 2);
    // A differently named child gets its own row.
    const int sub = s.category(QStringLiteral("市内交通"), 2, true, travel); // a sub-category: its own row
    const int sales = s.category(QStringLiteral("销售"), 1);
    s.entry(QDate(2024, 2, 29), 2, 1000, office);              // the month before
    s.entry(QDate(2024, 4, 1), 2, 2000, office);               // the first day of the next month
    s.entry(QDate(2024, 3, 15), 2, 30, travel);                 // dated later, booked first
    s.entry(QDate(2024, 3, 1), 2, 10, office);                  // the first day
    s.entry(QDateTime(QDate(2024, 3, 31), QTime(23, 59)), 2, 5, officeB); // the last day, with a time
    s.entry(QDate(2024, 3, 20), 2, 7, sub);
    s.entry(QDate(2024, 3, 2), 1, 500, sales);                  // income: not in the expense summary
    s.entry(QDate(2024, 3, 3), 2, 40, sales);                   // expense entry under an income category counts
    QCOMPARE(describe(categorySummary(s.db, 2024, 3, 2)),
             (QStringList{"办公费|15|     16.30%", "销售|40|     43.48%", "差旅费|30|     32.61%", "市内交通|7|      7.61%"}));
    QCOMPARE(describe(categorySummary(s.db, 2024, 3, 1)), (QStringList{"销售|500|    100.00%"}));
    // December runs up to 1 January of the next year; an empty month has no rows.
    s.entry(QDate(2024, 12, 31), 2, 9, travel);
    s.entry(QDate(2025, 1, 1), 2, 9, travel);
    QCOMPARE(describe(categorySummary(s.db, 2024, 12, 2)), (QStringList{"差旅费|9|    100.00%"}));
    QVERIFY(categorySummary(s.db, 2024, 5, 2).isEmpty());
}

void TestStatSummaries::isStatSwitching()
{
    QFETCH(QString, engine);
    StatSet s(engine);
    // The seeded transfer category does not count until its flag is switched on.
    const int transfer = TDM_Main::FindBalanceTypeIdByName(s.db, QStringLiteral("资金转入"));
    QVERIFY(transfer > 0);
    const int sales = s.category(QStringLiteral("销售"), 1);
    s.entry(QDate(2024, 6, 3), 1, 100, transfer, QStringLiteral("张三"));
    s.entry(QDate(2024, 6, 4), 1, 50, sales, QStringLiteral("李四"));
    const QDate from(2024, 6, 1), to(2024, 6, 30);
    QCOMPARE(describe(categorySummary(s.db, 2024, 6, 1)), (QStringList{"销售|50|    100.00%"}));
    QCOMPARE(describe(userSummary(s.db, from, to)), (QStringList{"李四|50|-|50"}));
    QCOMPARE(describe(trend(s.db, from, QDate(2024, 7, 1))), (QStringList{"2024年6月|50|0|50"}));
    QCOMPARE(describe(yearTable(s.db, 2024, 1)), (QStringList{"销售|0|0|0|0|0|50|0|0|0|0|0|0|50"}));
    s.setStat(transfer, true);
    // Once counted, the transfer's 100 of 150 is 66.67%.
    QCOMPARE(describe(categorySummary(s.db, 2024, 6, 1)), (QStringList{"资金转入|100|     66.67%", "销售|50|     33.33%"}));
    QCOMPARE(describe(userSummary(s.db, from, to)), (QStringList{"张三|100|-|100", "李四|50|-|50"}));
    QCOMPARE(describe(trend(s.db, from, QDate(2024, 7, 1))), (QStringList{"2024年6月|150|0|150"}));
    QCOMPARE(yearTable(s.db, 2024, 1).size(), 2);
    s.setStat(sales, false);
    QCOMPARE(describe(categorySummary(s.db, 2024, 6, 1)), (QStringList{"资金转入|100|    100.00%"}));
    // No category counts at all: empty summaries, the trend's months with nothing in them.
    s.db.exec(QStringLiteral("UPDATE BalanceType SET IsStat = 0"));
    QVERIFY(categorySummary(s.db, 2024, 6, 1).isEmpty());
    // Both dates blank still yields nothing, since no category counts.
    QVERIFY(userSummary(s.db, QDate(), QDate()).isEmpty());
    QVERIFY(projectSummary(s.db, QDate(), QDate()).isEmpty());
    QVERIFY(yearTable(s.db, 2024, 0).isEmpty());
    // The trend keeps the month's row with zero sides and an unset balance.
    QCOMPARE(describe(trend(s.db, from, QDate(2024, 7, 1))), (QStringList{"2024年6月|0|0|-"}));
}

void TestStatSummaries::percentages_data()
{
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QStringList>("percents");
    // A percent is right-aligned in eleven characters with two decimals; a 1:1:1 split leaves the
    // sum 0.01 short of 100.
    QTest::newRow("thirds") << QStringList{"1", "1", "1"} << QStringList{"     33.33%", "     33.33%", "     33.33%"};
    QTest::newRow("rounding") << QStringList{"2", "1", "3"} << QStringList{"     33.33%", "     16.67%", "     50.00%"};
    // 0.0001 of 100000 rounds to 0.00%, and 99999.9999 to 100.00%.
    QTest::newRow("tiny share") << QStringList{"99999.9999", "0.0001"} << QStringList{"    100.00%", "      0.00%"};
    // A total of zero or less leaves every percent blank.
    QTest::newRow("zero total") << QStringList{"5", "-5"} << QStringList{"", ""};
    QTest::newRow("negative total") << QStringList{"5", "-8"} << QStringList{"", ""};
    // A positive total of 8 gives 10 / 8 = 125% and -2 / 8 = -25%.
    QTest::newRow("negative share") << QStringList{"10", "-2"} << QStringList{"    125.00%", "    -25.00%"};
}

void TestStatSummaries::percentages()
{
    QFETCH(QStringList, amounts);
    QFETCH(QStringList, percents);
    QVector<CategoryRow> rows;
    for (int i = 0; i < amounts.size(); ++i)
        rows.append({QString::number(i), Money::parse(amounts[i]).value(), QString()});
    fillPercents(rows);
    double sum = 0;
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].Percent, percents[i]);
        if (!rows[i].Percent.isEmpty()) {
            QCOMPARE(rows[i].Percent.size(), 11);
            sum += rows[i].Percent.chopped(1).trimmed().toDouble();
        }
    }
    if (!percents.first().isEmpty())
        QVERIFY2(std::abs(sum - 100) <= 0.005 * rows.size(), qPrintable(QString::number(sum)));
}

void TestStatSummaries::projects()
{
    QFETCH(QString, engine);
    StatSet s(engine);
    const int sales = s.category(QStringLiteral("销售"), 1);
    const int buy = s.category(QStringLiteral("采购"), 2);
    const int pA = s.project(QStringLiteral("甲项目"));
    const int pB = s.project(QStringLiteral("乙项目"));
    const int gone = s.project(QStringLiteral("已删项目"));
    s.entry(QDate(2024, 3, 1), 2, 300, buy, QString(), pB);   // expense only: listed after the income projects
    s.entry(QDate(2024, 3, 2), 1, 100, sales, QString(), pA);
    s.entry(QDate(2024, 3, 3), 2, 40, buy, QString(), pA);
    // The expense category puts this type-1 entry on the expense side: 甲项目 spends 40 + 7 = 47.
    s.entry(QDate(2024, 3, 4), 1, 7, buy, QString(), pA);     // the category's type decides: expense
    s.entry(QDate(2024, 3, 5), 1, 999, sales);                // no project: not counted
    s.entry(QDate(2024, 3, 6), 1, 999, sales, QString(), gone);
    s.entry(QDate(1999, 12, 31), 1, 1, sales, QString(), pA); // before the blank start
    s.entry(QDate(2000, 1, 1), 1, 2, sales, QString(), pA);
    s.entry(QDateTime(QDate(2024, 3, 31), QTime(18, 0)), 1, 5, sales, QString(), pA);
    // Deleting the project after its entry leaves the entry pointing at no project.
    s.db.exec(QStringLiteral("DELETE FROM ProjectInfo WHERE ProjectID = ?"), {gone});

    // 甲项目 earns 100 + 5, the 18:00 entry on the last day included; 乙项目 has no income and so shows
    // "-".
    QCOMPARE(describe(projectSummary(s.db, QDate(2024, 3, 1), QDate(2024, 3, 31))), (QStringList{"甲项目|105|47", "乙项目|-|300"}));
    QCOMPARE(describe(projectSummary(s.db, QDate(2024, 3, 2), QDate(2024, 3, 30))), (QStringList{"甲项目|100|47"}));
    // A blank start takes the 2000-01-01 entry but not the one dated 1999-12-31.
    QCOMPARE(describe(projectSummary(s.db, QDate(), QDate(2000, 1, 1))), (QStringList{"甲项目|2|-"}));
    QCOMPARE(describe(projectSummary(s.db, QDate(), QDate())).size(), 2);
    QVERIFY(projectSummary(s.db, QDate(2030, 1, 1), QDate(2030, 12, 31)).isEmpty());
}

void TestStatSummaries::operators()
{
    QFETCH(QString, engine);
    StatSet s(engine);
    const int sales = s.category(QStringLiteral("销售"), 1);
    const int buy = s.category(QStringLiteral("采购"), 2);
    s.entry(QDate(2024, 5, 2), 2, 30, buy, QStringLiteral("Tom"));
    s.entry(QDate(2024, 5, 1), 1, 100, sales, QStringLiteral("tom"));
    s.entry(QDate(2024, 5, 3), 1, 50, sales, QStringLiteral("Tom"));
    // Type 3 counts as expense, so Tom spends 30 + 8 = 38 and keeps 50 - 38 = 12.
    s.entry(QDate(2024, 5, 4), 3, 8, buy, QStringLiteral("Tom"));  // any type but 1 is expense
    // A name with quotes and semicolons is just another owner with a row of its own.
    s.entry(QDate(2024, 5, 5), 1, 1, sales, QStringLiteral("'; DROP TABLE Balance;--"));
    s.entry(QDate(2024, 5, 6), 1, 4, sales);                        // no operator
    s.entry(QDate(2024, 5, 7), 2, 6, buy, QString(""));             // blank operator: the same row
    s.entry(QDate(1990, 1, 1), 1, 1000, sales, QStringLiteral("王五"));
    s.entry(QVariant(), 1, 2000, sales, QStringLiteral("赵六"));      // no date

    // Owners match exactly: tom and Tom are separate rows, while no owner and a blank owner share
    // the last row, with 4 in and 6 out.
    const QStringList may{"tom|100|-|100", "Tom|50|38|12", "'; DROP TABLE Balance;--|1|-|1", "|4|6|-2"};
    QCOMPARE(describe(userSummary(s.db, QDate(2024, 5, 1), QDate(2024, 5, 31))), may);
    QCOMPARE(describe(userSummary(s.db, QDate(2024, 5, 2), QDate(2024, 5, 3))), (QStringList{"Tom|50|30|20"}));
    // Both dates blank: every entry counts, undated ones first.
    QCOMPARE(describe(userSummary(s.db, QDate(), QDate())), QStringList{"赵六|2000|-|2000"} + QStringList{"王五|1000|-|1000"} + may);
    // A blank start takes 1990 but not the undated entry, which needs both dates blank.
    QCOMPARE(describe(userSummary(s.db, QDate(), QDate(2000, 1, 1))), (QStringList{"王五|1000|-|1000"}));
    QCOMPARE(userSummary(s.db, QDate(2024, 5, 1), QDate()).size(), 4);
    QVERIFY(userSummary(s.db, QDate(2024, 6, 1), QDate(2024, 6, 30)).isEmpty());
    // An end before the start gives no rows.
    QVERIFY(userSummary(s.db, QDate(2024, 6, 1), QDate(2024, 5, 1)).isEmpty());
}

void TestStatSummaries::trendMonthsAndBounds()
{
    QFETCH(QString, engine);
    StatSet s(engine);
    const int sales = s.category(QStringLiteral("销售"), 1);
    const int buy = s.category(QStringLiteral("采购"), 2);
    s.entry(QDate(2023, 10, 31), 1, 999, sales);  // before the range
    s.entry(QDate(2023, 11, 1), 1, 100, sales);
    s.entry(QDate(2023, 11, 30), 2, 30, buy);
    s.entry(QDateTime(QDate(2024, 1, 31), QTime(12, 0)), 2, 10, buy);
    s.entry(QDate(2024, 2, 1), 1, 999, sales);    // the month after the last
    // December 2023 has no entries: zero sides and an unset balance. The 12:00 entry on 31 January
    // still falls in January.
    const QStringList rows{"2023年11月|100|30|70", "2023年12月|0|0|-", "2024年1月|0|10|-10"};
    QCOMPARE(describe(trend(s.db, QDate(2023, 11, 1), QDate(2024, 2, 1))), rows);
    // The end before (or at) the start: no rows.
    QVERIFY(trend(s.db, QDate(2024, 2, 1), QDate(2023, 11, 1)).isEmpty());
    QVERIFY(trend(s.db, QDate(2024, 2, 1), QDate(2024, 2, 1)).isEmpty());
    // Years between get all twelve months.
    const QVector<TrendRow> long_ = trendMonths(QDate(2021, 12, 1), QDate(2024, 2, 1));
    QCOMPARE(long_.size(), 26);
    QCOMPARE(long_[1].Title, QStringLiteral("2022年1月"));
    QCOMPARE(long_.last().Title, QStringLiteral("2024年1月"));
}

void TestStatSummaries::yearTableKindsAndZeroRows()
{
    QFETCH(QString, engine);
    StatSet s(engine);
    const int salesA = s.category(QStringLiteral("销售"), 1, true, 0, 2);
    const int rent = s.category(QStringLiteral("租金"), 1, true, 0, 1);   // first by its sort number
    const int salesB = s.category(QStringLiteral("销售"), 1, true, salesA, 3); // same name: one row
    const int idle = s.category(QStringLiteral("闲置"), 1);                  // no entries: no row
    const int cancel = s.category(QStringLiteral("冲销"), 2);                // amounts cancel: no row
    const int buy = s.category(QStringLiteral("采购"), 2);
    Q_UNUSED(idle);
    s.entry(QDate(2024, 1, 1), 1, 100, salesA);
    s.entry(QDate(2024, 12, 31), 1, 20, salesB);
    s.entry(QDate(2025, 1, 1), 1, 999, salesA);
    s.entry(QDate(2023, 12, 31), 1, 999, salesA);
    s.entry(QDate(2024, 6, 15), 1, 300, rent);
    s.entry(QDate(2024, 3, 1), 2, 50, buy);
    // March for 采购 is -50 + 5 = -45.
    s.entry(QDate(2024, 3, 2), 1, 5, buy);           // an income entry under an expense category adds
    s.entry(QDate(2024, 4, 1), 2, 70, cancel);
    s.entry(QDate(2024, 7, 1), 1, 70, cancel);
    const QString rentRow = QStringLiteral("租金|0|0|0|0|0|300|0|0|0|0|0|0|300");
    const QString salesRow = QStringLiteral("销售|100|0|0|0|0|0|0|0|0|0|0|20|120");
    const QString buyRow = QStringLiteral("采购|0|0|-45|0|0|0|0|0|0|0|0|0|-45");
    // Income categories come before expense ones, and within a type the sort number decides, so 租金
    // (1) precedes 销售 (2).
    QCOMPARE(describe(yearTable(s.db, 2024, 0)), (QStringList{rentRow, salesRow, buyRow}));
    QCOMPARE(describe(yearTable(s.db, 2024, 1)), (QStringList{rentRow, salesRow}));
    QCOMPARE(describe(yearTable(s.db, 2024, 2)), (QStringList{buyRow}));
    QVERIFY(yearTable(s.db, 2030, 0).isEmpty());
}

void TestStatSummaries::exactSumsAtLargeAmounts()
{
    QFETCH(QString, engine);
    StatSet s(engine);
    const int sales = s.category(QStringLiteral("销售"), 1);
    const int buy = s.category(QStringLiteral("采购"), 2);
    // Sums a double would not hold exactly: 10^13 with four decimals, and many tenths.
    s.entry(QDate(2024, 8, 1), 1, yuan("9999999999999.9999"), sales, QStringLiteral("张三"));
    s.entry(QDate(2024, 8, 2), 1, yuan("0.0003"), sales, QStringLiteral("张三"));
    for (int i = 0; i < 10; ++i)
        s.entry(QDate(2024, 8, 3), 2, yuan("0.1"), buy, QStringLiteral("张三"));
    // 9999999999999.9999 + 0.0003 = 10000000000000.0002, and ten entries of 0.1 make exactly 1, so
    // the balance is 9999999999999.0002.
    QCOMPARE(describe(categorySummary(s.db, 2024, 8, 1)), (QStringList{"销售|10000000000000.0002|    100.00%"}));
    QCOMPARE(describe(userSummary(s.db, QDate(2024, 8, 1), QDate(2024, 8, 31))),
             (QStringList{"张三|10000000000000.0002|1|9999999999999.0002"}));
    QCOMPARE(describe(trend(s.db, QDate(2024, 8, 1), QDate(2024, 9, 1))), (QStringList{"2024年8月|10000000000000.0002|1|9999999999999.0002"}));
    // 销售 is the only income row and comes first.
    QCOMPARE(yearTable(s.db, 2024, 0).first().Total, yuan("10000000000000.0002"));
}

void TestStatSummaries::sameRowsAsEntryByEntry()
{
    QFETCH(QString, engine);
    StatSet s(engine);
    QList<int> cats{s.category(QStringLiteral("工资"), 1), s.category(QStringLiteral("销售"), 1), s.category(QStringLiteral("办公费"), 2),
                    s.category(QStringLiteral("差旅"), 2, false)};
    // Two expense categories named 办公费 share one row, and a counted 交通 sits under the uncounted
    // 差旅. An income category also named 办公费 with sort number 5 makes name merging cross types.
    cats << s.category(QStringLiteral("办公费"), 2, true, cats[2]) << s.category(QStringLiteral("交通"), 2, true, cats[3])
         << s.category(QStringLiteral("办公费"), 1, true, 0, 5);
    QList<int> projects{s.project(QStringLiteral("一号")), s.project(QStringLiteral("二号")), s.project(QStringLiteral("三号"))};
    const QStringList owners{"张三", "李四", "tom", "Tom", ""};
    // A fixed seed gives the same journal on every run and engine.
    QRandomGenerator rng(13);
    const QDate first(2023, 1, 1);
    Database::Transaction tx(s.db);
    for (int i = 0; i < 1500; ++i) {
        // Dates spread over 3 × 365 days from 2023-01-01, into 2025.
        const QDate d = first.addDays(rng.bounded(3 * 365));
        QVariant when = d;
        const int r = rng.bounded(100);
        // About 5% of entries carry a time of day and 1% have no date.
        if (r < 5)
            when = QDateTime(d, QTime(rng.bounded(24), rng.bounded(60)));
        else if (r < 6)
            when = QVariant();
        // An index one past the list gives a null owner, besides the blank "".
        const int owner = rng.bounded(owners.size() + 1);
        s.entry(when, rng.bounded(10) < 5 ? 1 : 2, Money::fromRaw(rng.bounded(1, 100000000)), cats[rng.bounded(cats.size())],
                owner == owners.size() ? QString() : owners[owner], rng.bounded(5) == 0 ? 0 : projects[rng.bounded(projects.size())]);
    }
    tx.commit();
    // After the inserts, the third project is deleted, leaving its entries pointing at nothing.
    s.db.exec(QStringLiteral("DELETE FROM ProjectInfo WHERE ProjectID = ?"), {projects[2]});
    const QVector<Entry> all = entries(s.db);

    for (int year = 2023; year <= 2025; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int type = 1; type <= 2; ++type)
                QCOMPARE(describe(categorySummary(s.db, year, month, type)), describe(categoryByEntries(all, year, month, type)));
        }
        for (int kind = 0; kind <= 2; ++kind)
            QCOMPARE(describe(yearTable(s.db, year, kind)), describe(yearByEntries(s.db, all, year, kind)));
    }
    // Whole months come from the monthly sums, the days around them from the entries.
    const QVector<QPair<QDate, QDate>> ranges{{QDate(), QDate()}, {QDate(2024, 1, 1), QDate(2024, 6, 30)},
                                              {QDate(2024, 2, 10), QDate()}, {QDate(), QDate(2023, 3, 31)},
                                              {QDate(2023, 3, 15), QDate(2025, 8, 20)}, {QDate(2023, 1, 20), QDate(2023, 3, 2)},
                                              {QDate(2024, 5, 3), QDate(2024, 5, 29)}};
    for (const auto &range : ranges)
        QCOMPARE(describe(userSummary(s.db, range.first, range.second)), describe(usersByEntries(all, range.first, range.second)));
    // The range runs past the data on both ends, so empty months with unset balances are compared
    // too.
    QCOMPARE(describe(trend(s.db, QDate(2022, 12, 1), QDate(2026, 2, 1))), describe(trendByEntries(all, QDate(2022, 12, 1), QDate(2026, 2, 1))));
    QCOMPARE(describe(trend(s.db, QDate(2023, 2, 10), QDate(2025, 7, 20))), describe(trendByEntries(all, QDate(2023, 2, 10), QDate(2025, 7, 20))));

    // Projects: each side summed from the entries of categories of that type.
    for (const auto &[from, to] : {qMakePair(QDate(2024, 1, 1), QDate(2024, 12, 31)), qMakePair(QDate(2023, 2, 10), QDate(2025, 11, 5))}) {
        const QVector<ProjectRow> p = projectSummary(s.db, from, to);
        // The deleted third project leaves two rows.
        QCOMPARE(p.size(), 2);
        for (const ProjectRow &row : p) {
            Money income, payout;
            for (const Entry &e : all) {
                // The category's type picks the side, and the end is inclusive, hence addDays(1).
                if (e.counts && e.project == row.ProjectID && inDays(e, from, to.addDays(1)))
                    (e.categoryType == 1 ? income : payout) += e.money;
            }
            QCOMPARE(row.Income.value_or(Money()), income);
            QCOMPARE(row.Payout.value_or(Money()), payout);
        }
    }
}

// The monthly sums follow every write of the journal (a new entry, a change of its date, side,
// amount, category, project or operator, a deletion) as a rebuild from the entries makes them.
void TestStatSummaries::monthlySumsFollowWrites()
{
    QFETCH(QString, engine);
    StatSet s(engine);
    const int sales = s.category(QStringLiteral("销售"), 1), office = s.category(QStringLiteral("办公费"), 2);
    const int proj = s.project(QStringLiteral("一号"));
    for (int i = 0; i < 12; ++i)
        s.entry(QDate(2024, 1 + i % 3, 1 + i), i % 2 ? 1 : 2, yuan("10.5") * (i + 1), i % 2 ? sales : office,
                i % 3 ? QStringLiteral("张三") : QString(), i % 4 ? proj : 0);
    const auto sums = [&] {
        QStringList out;
        // Each row of the monthly sums becomes one string of its key columns, entry count and
        // total; rows that are zero on both are left out, and the ORDER BY makes the list
        // independent of storage order.
        QSqlQuery q = s.db.exec(QStringLiteral("SELECT Month || '|' || CAST(BalanceTypeID AS varchar(9)) || '|' || CAST(ProjectID AS varchar(9)) "
                                           "|| '|' || Owner || '|' || CAST(IsIncome AS varchar(2)) || '|' || CAST(Entries AS varchar(9)) || '|' "
                                           "|| CAST(Total AS varchar(30)) FROM BalanceStatMonth WHERE Entries <> 0 OR Total <> 0 "
                                           "ORDER BY Month, BalanceTypeID, ProjectID, Owner, IsIncome"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    const int first = s.db.scalar(QStringLiteral("SELECT MIN(BalanceID) FROM Balance")).toInt();
    const QVector<QPair<QString, QVariant>> writes{{QStringLiteral("BalanceDate"), s.db.toDb(QDate(2024, 5, 6))},
                                                   {QStringLiteral("Type"), 1},
                                                   {QStringLiteral("Money"), s.db.toDb(yuan("0.01"))},
                                                   {QStringLiteral("BalanceTypeID"), sales},
                                                   {QStringLiteral("ProjectID"), QVariant()},
                                                   {QStringLiteral("Owner"), QStringLiteral("李四")},
                                                   {QStringLiteral("BalanceDate"), QVariant()}};
    // Each write changes one column of a different entry, first + i taking the keys as
    // consecutive. The last write removes a date altogether.
    for (int i = 0; i < writes.size(); ++i)
        s.db.exec(QStringLiteral("UPDATE Balance SET %1 = ? WHERE BalanceID = ?").arg(writes[i].first), {writes[i].second, first + i});
    s.db.exec(QStringLiteral("DELETE FROM Balance WHERE BalanceID IN (?, ?)"), {first + 8, first + 9});
    const QStringList kept = sums();
    // More than five rows left means the comparison below is not between empty lists.
    QVERIFY(kept.size() > 5);
    // Rebuilding from the entries must give exactly the rows that the writes left.
    StatMonthSums::rebuild(s.db);
    QCOMPARE(kept, sums());
}

void TestStatSummaries::monthKeys()
{
    QCOMPARE(monthKey(2024, 3), QStringLiteral("202403"));
    // December rolls over into January of the next year.
    QCOMPARE(monthAfterKey(2024, 12), QStringLiteral("202501"));
    QCOMPARE(monthAfterKey(2024, 9), QStringLiteral("202410"));
    QCOMPARE(keyDate(QStringLiteral("202402")), QDate(2024, 2, 1));
    // Empty or short text, month 13 or 00, a separator and full-width digits all give an invalid
    // date.
    for (const char *bad : {"", "2024", "202413", "202400", "2024-1", "２０２４０１"})
        QVERIFY2(!keyDate(QString::fromUtf8(bad)).isValid(), bad);
    QCOMPARE(trendTitle(QStringLiteral("202401"), QStringLiteral("202412")), QStringLiteral("2024年01月至2024年12月收支分析图"));
    // For a date in 2005 the list is 2003 to 2005; for 2002 it is empty.
    QCOMPARE(conditionYears(QDate(2005, 6, 1)), (QStringList{"2003", "2004", "2005"}));
    QVERIFY(conditionYears(QDate(2002, 6, 1)).isEmpty());
}

// Every summary plus its "不参与统计的分类" line is the journal of its range: entries of a category
// flagged not to be counted, without a category, or of a deleted one are on the line, those outside
// the range (or, for the projects, without a project) are not.
void TestStatSummaries::reconcileWithJournal()
{
    QFETCH(QString, engine);
    StatSet s(engine);
    const int sales = s.category(QStringLiteral("销售"), 1);
    const int office = s.category(QStringLiteral("办公费"), 2);
    const int transferIn = s.category(QStringLiteral("转入"), 1, false);
    const int travel = s.category(QStringLiteral("差旅"), 2, false);
    const int gone = s.category(QStringLiteral("已删除"), 2);
    const int proj = s.project(QStringLiteral("工程"));
    const QDate may(2024, 5, 1);
    s.entry(may, 1, yuan("1000"), sales, QStringLiteral("甲"), proj);
    s.entry(may.addDays(3), 2, yuan("120.5"), office, QStringLiteral("甲"));
    s.entry(QDateTime(may.addDays(30), QTime(18, 0)), 1, yuan("5000"), transferIn, QStringLiteral("乙"), proj);
    s.entry(may.addDays(10), 2, yuan("88.8"), travel, QStringLiteral("乙"), proj);
    s.entry(may.addDays(11), 2, yuan("7"), 0, QStringLiteral("乙"));
    s.entry(may.addDays(12), 2, yuan("3"), gone, QStringLiteral("甲"));
    // The category is deleted after its entry, so that entry keeps an id with no category behind
    // it.
    s.db.exec(QStringLiteral("DELETE FROM BalanceType WHERE BalanceTypeID = ?"), {gone});
    s.entry(may.addMonths(1), 2, yuan("999"), travel); // June: outside May
    const QDate last(2024, 5, 31);

    Money income, payout; // the journal's May
    QSqlQuery q = s.db.exec(QStringLiteral("SELECT Type, Money FROM Balance WHERE BalanceDate >= ? AND BalanceDate < ?"),
                            {s.db.toDb(may), s.db.toDb(may.addMonths(1))});
    while (q.next())
        (q.value(0).toInt() == 1 ? income : payout) += s.db.money(q.value(1));
    QCOMPARE(income, yuan("6000"));

    const StatSummary::Uncounted both = StatSummary::uncounted(s.db, may, last);
    // Uncounted are the transfer of 5000, the travel of 88.8, the entry without a category (7) and
    // the one whose category was deleted (3): four entries, 98.8 of expense.
    QCOMPARE(both.entries, 4);
    QCOMPARE(both.income, yuan("5000"));
    QCOMPARE(both.payout, yuan("98.8"));
    QCOMPARE(StatSummary::uncountedLine(both), QStringLiteral("不参与统计的分类：收入 5,000.00，支出 98.80（共 4 笔）"));

    for (int type : {1, 2}) {
        Money counted;
        for (const auto &r : StatSummary::categorySummary(s.db, 2024, 5, type))
            counted += r.money;
        const StatSummary::Uncounted u = StatSummary::uncounted(s.db, may, last, type);
        // Limited to one type, the uncounted side plus the summary's rows gives the journal's
        // side, and the other side is zero.
        QCOMPARE(counted + (type == 1 ? u.income : u.payout), type == 1 ? income : payout);
        QCOMPARE(type == 1 ? u.payout : u.income, Money());
    }
    Money userIn, userOut;
    for (const auto &r : StatSummary::userSummary(s.db, may, last)) {
        userIn += r.Income.value_or(Money());
        userOut += r.Payout.value_or(Money());
    }
    QCOMPARE(userIn + both.income, income);
    QCOMPARE(userOut + both.payout, payout);
    Money trendIn, trendOut;
    for (const auto &r : StatSummary::trend(s.db, may, may.addMonths(1))) {
        trendIn += r.Income;
        trendOut += r.Payout;
    }
    QCOMPARE(trendIn + both.income, income);
    QCOMPARE(trendOut + both.payout, payout);
    Money net;
    for (const auto &r : StatSummary::yearTable(s.db, 2024, 0))
        net += r.Total;
    const StatSummary::Uncounted year = StatSummary::uncounted(s.db, QDate(2024, 1, 1), QDate(2024, 12, 31));
    // The year's uncounted expense also holds June's 999, so the whole of 2024 comes to May's net
    // less 999: 879.5 + 5000 - 1097.8 = 5780.7 - 999 = 4781.7.
    QCOMPARE(net + year.income - year.payout, income - payout - yuan("999"));
    Money projIn, projOut;
    for (const auto &r : StatSummary::projectSummary(s.db, may, last)) {
        projIn += r.Income.value_or(Money());
        projOut += r.Payout.value_or(Money());
    }
    // With the projects flag, only entries with a project take part: income is 1000 counted plus
    // the 5000 transfer, and expense is only the 88.8 travel entry, while entries without a
    // project are on neither side.
    const StatSummary::Uncounted projects = StatSummary::uncounted(s.db, may, last, 0, true);
    QCOMPARE(projIn + projects.income, yuan("6000"));
    QCOMPARE(projOut + projects.payout, yuan("88.8"));
}

QTEST_GUILESS_MAIN(TestStatSummaries)
#include "tst_stat_summaries.moc"
