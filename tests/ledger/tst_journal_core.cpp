// Journal core: filters, period commands, search conditions, the lazy model with its footer sums,
// entry storing and deletion with their recomputation.
#include "BalanceSearchCondition.h"
#include "JournalModel.h"
#include "JournalQuery.h"
#include "JournalStore.h"
#include "LedgerReports.h"
#include "tst_journal_fixture.h"

#include <QtTest>

// QFETCH needs each type used as a data column to be a registered metatype; JournalFilter,
// BalanceSearchInput and JournalQuery::Period are such columns below.
Q_DECLARE_METATYPE(JournalFilter)
Q_DECLARE_METATYPE(BalanceSearchInput)
Q_DECLARE_METATYPE(JournalQuery::Period)
Q_DECLARE_METATYPE(RecalcPlan)

namespace {

using testdb::engines;

// The shared sample: two accounts, a category tree with a name used twice, transfers, an entry
// without category and one whose category was deleted.
struct Sample : JournalSet {
    // The account ids stay on the sample so that later tests can compare recompute plans and moved
    // entries against cash and bank.
    int cash = 0, bank = 0;
    explicit Sample(const QString &engine)
        : JournalSet(engine)
    {
        // The one-account filter row uses accountId 2 and expects exactly the entries booked to
        // bank below, so bank has to be the second account created here.
        cash = account(QStringLiteral("现金"));
        bank = account(QStringLiteral("银行"));
        // Two category trees: service, then consult, then trainIn, all of type 1; and office, then
        // trainOut, of type 2. trainIn and trainOut share a name, so a node filter by name reaches
        // both.
        const int service = category(QStringLiteral("服务收入"), 1);
        const int consult = category(QStringLiteral("咨询"), 1, service);
        const int trainIn = category(QStringLiteral("培训"), 1, consult);
        const int office = category(QStringLiteral("办公"), 2);
        const int trainOut = category(QStringLiteral("培训"), 2, office);
        // The filter expectations list titles in this insertion order. Type 1 entries (sale,
        // consult, transfer in, train, ghost, service) make up the income root's list, and type 2
        // entries make up the expense root's list.
        entry(QDate(2024, 3, 1), 1, 100, cash, categoryId(QStringLiteral("销售回款")), QStringLiteral("sale"), QStringLiteral("张三"));
        entry(QDate(2024, 3, 5), 2, 30, cash, categoryId(QStringLiteral("采购付款")), QStringLiteral("buy 50%"), QStringLiteral("O'Brien"));
        entry(QDate(2024, 3, 10), 1, 20, bank, consult, QStringLiteral("consult"));
        entry(QDate(2024, 3, 12), 2, 40, cash, categoryId(QStringLiteral("资金转出")), QStringLiteral("transfer out"));
        entry(QDate(2024, 3, 12), 1, 40, bank, categoryId(QStringLiteral("资金转入")), QStringLiteral("transfer in"));
        entry(QDate(2024, 3, 15), 1, 5, bank, trainIn, QStringLiteral("train"));
        entry(QDate(2024, 3, 20), 2, 7, cash, trainOut, QStringLiteral("train2 500"));
        // Category 0 means no category. nocat, of type 2, still shows under the expense root and
        // stays when transfers are hidden.
        entry(QDate(2024, 3, 25), 2, 3, bank, 0, QStringLiteral("nocat"));
        // Category id 9999 has no category row. ghost, of type 1, is still expected under the
        // income root.
        entry(QDate(2024, 3, 26), 1, 9, cash, 9999, QStringLiteral("ghost"));
        entry(QDate(2024, 3, 31), 1, 1, cash, service, QStringLiteral("service"));
        // Runs once after all ten entries are stored, so the running balances cover the whole
        // sample.
        recalcAll();
    }
};

// Joins each row's Title in model order with commas. An empty model gives an empty string, which
// is what the match-nothing rows expect. rowAt(r) is dereferenced directly, so every row must be
// readable on the calling thread.
QString titles(const JournalModel &m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.rowAt(r)->Title;
    return out.join(QLatin1Char(','));
}

// Pages of four rows, a first screen of five keys, slices of six (seven on the key reader): a few
// dozen entries span many.
JournalModel::Paging smallPaging()
{
    JournalModel::Paging paging;
    // With 40 or 60 entries, a first slice of 5 and slices of 6 need several reads (5 + 6 × 6 = 41
    // keys covers 40). Jumps and background reads therefore cross slice boundaries.
    paging.pageSize = 4;
    paging.firstKeySlice = 5;
    paging.keySlice = 6;
    paging.backgroundKeySlice = 7; // the key reader's slices too
    return paging;
}

// `n` entries of the cash account over nine days, incomes and payouts of 1 to 7 yuan.
void addSmallJournal(JournalSet &s, int n)
{
    const int a = s.account(QStringLiteral("现金"));
    // Example: i = 10 gives Jan 2 (10 % 9 = 1), type 1 (10 % 2 = 0), amount 4 (10 % 7 + 1) and
    // title e10. No entry has a category.
    for (int i = 0; i < n; ++i)
        s.entry(QDate(2024, 1, 1).addDays(i % 9), 1 + i % 2, i % 7 + 1, a, 0, QStringLiteral("e%1").arg(i));
}

// Every key of a model's list, in its order (read here when not read yet).
QVector<qint64> keysOf(const JournalModel &m)
{
    // Loading every key first lets balanceIdAt answer each row from memory, so the vector is the
    // complete list in the model's current sort order.
    m.loadAllKeys();
    QVector<qint64> keys;
    for (int r = 0; r < m.rowCount(); ++r)
        keys << m.balanceIdAt(r);
    return keys;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies rows that the slot of
// the same name reads with QFETCH, once per row.
class TstJournalCore : public QObject {
    Q_OBJECT
private slots:
    void filters_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<JournalFilter>("filter");
        QTest::addColumn<QString>("expected");
        // The ten Sample titles in insertion order: the order the unsorted journal lists them in.
        const QString all = QStringLiteral("sale,buy 50%,consult,transfer out,transfer in,train,train2 500,nocat,ghost,service");
        // Every row is added once per engine and named with the engine, so a failure shows which
        // database it came from.
        for (const QString &e : engines()) {
            auto row = [&](const char *name, JournalFilter f, const QString &expected) {
                QTest::newRow(qPrintable(e + QLatin1Char(' ') + QLatin1String(name))) << e << f << expected;
            };
            // f is reused, so each row keeps the changes made above it until f = {} resets it. The
            // one-account row therefore still has showTransInfo false.
            JournalFilter f;
            row("all accounts lists transfers by default", f, all);
            f.showTransInfo = false;
            row("hidden transfers, entry without category stays", f,
                QStringLiteral("sale,buy 50%,consult,train,train2 500,nocat,ghost,service"));
            f.accountId = 2;
            // bank holds consult, transfer in, train and nocat. transfer in is listed even though
            // showTransInfo is still false.
            row("one account still lists its transfers", f, QStringLiteral("consult,transfer in,train,nocat"));
            f = {};
            f.category = {CategoryChoice::IncomeRoot, QString()};
            // Every type 1 entry is included, ghost among them although its category id 9999 has
            // no row. nocat is type 2 and appears under the expense root instead.
            row("income root, deleted category included", f, QStringLiteral("sale,consult,transfer in,train,ghost,service"));
            f.category = {CategoryChoice::ExpenseRoot, QString()};
            row("expense root", f, QStringLiteral("buy 50%,transfer out,train2 500,nocat"));
            f.category = {CategoryChoice::Node, QStringLiteral("服务收入")};
            // The name picks consult and train through the tree, and service itself. It also picks
            // train2 500, because trainOut shares its name with trainIn although it sits under
            // office.
            row("first level with descendants and namesakes", f, QStringLiteral("consult,train,train2 500,service"));
            f.category = {CategoryChoice::Node, QStringLiteral("咨询")};
            // At the second level, consult and train below it are listed, plus train2 500 through
            // the shared name. Its parent, service, is not.
            row("second level", f, QStringLiteral("consult,train,train2 500"));
            f = {};
            f.from = QDate(2024, 3, 5);
            f.to = QDate(2024, 3, 12);
            // Both ends are inclusive: 3/5 keeps buy 50% and 3/12 keeps both transfer entries.
            // sale on 3/1 and train on 3/15 fall outside.
            row("period bounds inclusive", f, QStringLiteral("buy 50%,consult,transfer out,transfer in"));
            f = {};
            f.owner = QStringLiteral(" ' ");
            // The text has spaces around the quote and still matches only the O'Brien entry, so
            // the quote is matched as a plain character.
            row("operator with a quote", f, QStringLiteral("buy 50%"));
            f = {};
            f.title = QStringLiteral("50%");
            // If % were a wildcard, "50%" would also match "train2 500". The single expected title
            // shows it is matched literally.
            row("percent sign is a character", f, QStringLiteral("buy 50%"));
            f.title = QStringLiteral("_");
            // As a wildcard, _ would match every title. Taken literally, no title holds an
            // underscore, so the list is empty.
            row("underscore is a character", f, QString());
            f.title = QStringLiteral("' OR 1=1 --");
            // The text is searched for as a title like any other. No title contains it, so the
            // list is empty rather than unfiltered.
            row("SQL text matches nothing", f, QString());
        }
    }
    void filters()
    {
        QFETCH(QString, engine);
        QFETCH(JournalFilter, filter);
        QFETCH(QString, expected);
        Sample s(engine);
        JournalModel m(s.db());
        // The second argument is true only when the filter names an account, as in lazyModel's
        // one-account case.
        m.setQuery(JournalQuery::conditionFor(s.dm, filter), filter.accountId != 0);
        QCOMPARE(titles(m), expected);
        // The footer count must equal the listed rows, so the footer sums follow the same
        // condition as the list.
        QCOMPARE(m.footerSums().count, qint64(m.rowCount()));
    }

    void periods_data()
    {
        QTest::addColumn<JournalQuery::Period>("period");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        using P = JournalQuery::Period;
        // The week reaches back six days so that today is the seventh day: 3/6 minus 6 days
        // crosses the leap day to 2/29.
        QTest::newRow("week back") << P::LastWeek << QDate(2024, 3, 6) << QDate(2024, 2, 29);
        // One month back from 3/31 lands on 2/29, the last day of February 2024, because there is
        // no 2/31.
        QTest::newRow("month back from 31st") << P::LastMonth << QDate(2024, 3, 31) << QDate(2024, 2, 29);
        // One year back from the leap day gives 2/28, since 2023 has no February 29.
        QTest::newRow("year back from leap day") << P::LastYear << QDate(2024, 2, 29) << QDate(2023, 2, 28);
        QTest::newRow("this week, Monday") << P::ThisWeek << QDate(2024, 3, 11) << QDate(2024, 3, 11);
        QTest::newRow("this week, Saturday") << P::ThisWeek << QDate(2024, 3, 16) << QDate(2024, 3, 11);
        // Sunday is not counted in the week of the Monday before it: on Sunday 3/17 this week
        // starts on Monday 3/18.
        QTest::newRow("this week, Sunday: next Monday") << P::ThisWeek << QDate(2024, 3, 17) << QDate(2024, 3, 18);
        QTest::newRow("this month") << P::ThisMonth << QDate(2024, 3, 17) << QDate(2024, 3, 1);
        QTest::newRow("this year") << P::ThisYear << QDate(2024, 3, 17) << QDate(2024, 1, 1);
    }
    void periods()
    {
        QFETCH(JournalQuery::Period, period);
        QFETCH(QDate, today);
        QFETCH(QDate, start);
        QCOMPARE(JournalQuery::periodStart(period, today), start);
        // For every period the end is December 31 of today's year, whichever period is chosen.
        QCOMPARE(JournalQuery::periodEnd(today), QDate(today.year(), 12, 31));
    }

    void search_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<BalanceSearchInput>("input");
        QTest::addColumn<QString>("expected");
        for (const QString &e : engines()) {
            auto row = [&](const char *name, const BalanceSearchInput &in, const QString &expected) {
                QTest::newRow(qPrintable(e + QLatin1Char(' ') + QLatin1String(name))) << e << in << expected;
            };
            // in is reused until in = {} resets it, so the "amount between" row keeps moreThan
            // from the row above.
            BalanceSearchInput in;
            // With nothing set, all four entries of search() are listed, a to d in entry order.
            row("nothing set", in, QStringLiteral("a,b,c,d"));
            in.from = QDate(2024, 3, 2);
            in.to = QDate(2024, 3, 3);
            // 3/2 to 3/3 inclusive keeps b and c. a on 3/1 and d on 3/4 fall outside.
            row("dates", in, QStringLiteral("b,c"));
            in = {};
            in.owner = QStringLiteral("O'");
            // "O'" matches b's operator O'Brien, with the quote matched as a character.
            row("operator with quote", in, QStringLiteral("b"));
            in = {};
            in.title = QStringLiteral("款");
            // The single character occurs inside the titles of a and c only.
            row("one Chinese character", in, QStringLiteral("a,c"));
            in.title = QStringLiteral("10%");
            // Only d's title contains the text "10%".
            row("summary with percent", in, QStringLiteral("d"));
            in.title = QStringLiteral("'; DELETE FROM Balance; --");
            // Expected to match nothing. search() also checks afterwards that Balance still holds
            // its four rows.
            row("summary with SQL", in, QString());
            in = {};
            in.custom = QStringLiteral("'x'");
            // The custom text is searched in every custom field. b holds it inside CustomField2
            // and d holds exactly it in CustomField1. a's CustomField3 has x without quotes and
            // does not match.
            row("custom text with quotes, any field", in, QStringLiteral("b,d"));
            in.custom = QStringLiteral("%");
            // Only c has a percent sign (CustomField5 "50%"). As a wildcard it would match a, b
            // and d too, since each has some custom text.
            row("custom percent", in, QStringLiteral("c"));
            in = {};
            in.moreThan = Money::fromCents(1050);
            // Above 10.50 are b (20) and c (30). a is 10 and d is 5.
            row("amount above", in, QStringLiteral("b,c"));
            in.lessThan = Money::fromUnits(30);
            // Both bounds are strict: with 10.50 < amount < 30, c at exactly 30 is dropped and
            // only b remains.
            row("amount between", in, QStringLiteral("b"));
        }
    }
    void search()
    {
        QFETCH(QString, engine);
        QFETCH(BalanceSearchInput, input);
        QFETCH(QString, expected);
        JournalSet s(engine);
        const int a = s.account(QStringLiteral("现金"));
        // Each title ends in its letter, which the check below reads with right(1) to build the
        // "a,b,c,d" style result.
        const qint64 ea = s.entry(QDate(2024, 3, 1), 1, 10, a, 0, QStringLiteral("销售回款 a"), QStringLiteral("张三"));
        const qint64 eb = s.entry(QDate(2024, 3, 2), 2, 20, a, 0, QStringLiteral("b"), QStringLiteral("O'Brien"));
        const qint64 ec = s.entry(QDate(2024, 3, 3), 1, 30, a, 0, QStringLiteral("款项 c"));
        const qint64 ed = s.entry(QDate(2024, 3, 4), 2, 5, a, 0, QStringLiteral("利率10% d"));
        // The custom texts are written with bound parameters straight into different columns, so
        // the search has to look at every custom field.
        s.db().exec(QStringLiteral("UPDATE Balance SET CustomField2 = ? WHERE BalanceID = ?"), {QStringLiteral("a 'x' b"), eb});
        s.db().exec(QStringLiteral("UPDATE Balance SET CustomField5 = ? WHERE BalanceID = ?"), {QStringLiteral("50%"), ec});
        s.db().exec(QStringLiteral("UPDATE Balance SET CustomField1 = ? WHERE BalanceID = ?"), {QStringLiteral("'x'"), ed});
        s.db().exec(QStringLiteral("UPDATE Balance SET CustomField3 = ? WHERE BalanceID = ?"), {QStringLiteral("x"), ea});
        JournalModel m(s.db());
        // false: no single account is selected.
        m.setQuery(BalanceSearchCondition::build(s.db(), input), false);
        QStringList got;
        // Only the last character of each title is compared, which keeps the expectations short.
        for (int r = 0; r < m.rowCount(); ++r)
            got << m.rowAt(r)->Title.right(1);
        QCOMPARE(got.join(QLatin1Char(',')), expected);
        // The count confirms that the search text containing a DELETE statement ran no statement
        // of its own.
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Balance")).toInt(), 4);
    }

    void searchAmountInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("raw");
        // Empty text is valid and stands for an amount of zero.
        QTest::newRow("empty counts as 0") << QString() << true << qint64(0);
        // raw keeps four decimal places: 12.5 becomes 125000.
        QTest::newRow("amount") << QStringLiteral("12.5") << true << qint64(125000);
        QTest::newRow("nine characters") << QStringLiteral("123456.78") << true << qint64(1234567800);
        // The text's length decides the outcome: nine characters pass, but ten are refused even
        // though the value would fit.
        QTest::newRow("ten characters") << QStringLiteral("1234567.89") << false << qint64(0);
        QTest::newRow("text") << QStringLiteral("1'0") << false << qint64(0);
    }
    void searchAmountInput()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, raw);
        const auto m = BalanceSearchCondition::parseAmount(text);
        // The result tests like an optional. raw() is read only when the text was accepted.
        QCOMPARE(bool(m), valid);
        if (m)
            QCOMPARE(m->raw(), raw);
    }

    // Keys come in slices, rows in pages; order, positions and sums agree with the table.
    void lazyModel_data() { testdb::addEngines(); }
    void lazyModel()
    {
        QFETCH(QString, engine);
        JournalSet s(engine);
        const int a = s.account(QStringLiteral("现金"));
        const int b = s.account(QStringLiteral("银行"));
        QVector<qint64> expected;
        // Inserted with plain SQL and no BalanceDate, so it has no date. It is expected first in
        // the journal's own order.
        const qint64 undated = s.db().insert(QStringLiteral("INSERT INTO Balance (Type, Money, AccountID, Title) VALUES (1, ?, ?, 'undated')"),
                                             {s.db().toDb(Money::fromUnits(1)), a}, QStringLiteral("BalanceID"));
        expected << undated;
        // Keying by (date, id) orders the dated entries by day and then by entry id, the order
        // expected after the undated one.
        QMap<QPair<QDate, qint64>, qint64> dated;
        for (int i = 0; i < 17; ++i) {
            // Example: i = 0 and i = 5 both give Jan 1, and i = 3 gives Jan 2 (21 % 5 = 1).
            const QDate d = QDate(2024, 1, 1).addDays((i * 7) % 5); // ties on the same day
            // Every third entry is type 2. Accounts alternate between a and b, and amounts run
            // from 1 to 17.
            const qint64 id = s.entry(d, i % 3 == 0 ? 2 : 1, i + 1, i % 2 ? a : b, 0, QStringLiteral("e%1").arg(i));
            dated.insert({d, id}, id);
        }
        expected += dated.values().toVector();
        // Only e1's 12.5, e3's -2.25 and e7's ' +.5 ' (0.5) count for the footer. The texts of e2,
        // e4, e5 and e6 are skipped.
        s.db().exec(QStringLiteral("UPDATE Balance SET CustomField2 = '12.5' WHERE Title = 'e1'"));
        s.db().exec(QStringLiteral("UPDATE Balance SET CustomField2 = 'abc' WHERE Title = 'e2'"));
        s.db().exec(QStringLiteral("UPDATE Balance SET CustomField2 = '-2.25' WHERE Title = 'e3'"));
        // Texts that are no plain numbers are skipped on every engine.
        s.db().exec(QStringLiteral("UPDATE Balance SET CustomField2 = '7元' WHERE Title = 'e4'"));
        s.db().exec(QStringLiteral("UPDATE Balance SET CustomField2 = '1,000' WHERE Title = 'e5'"));
        s.db().exec(QStringLiteral("UPDATE Balance SET CustomField2 = '+-3' WHERE Title = 'e6'"));
        s.db().exec(QStringLiteral("UPDATE Balance SET CustomField2 = ' +.5 ' WHERE Title = 'e7'"));
        s.recalcAll();

        // A server session in another time zone than the client (a cashier in one zone, the server
        // in UTC) must not shift where the next slice of keys starts.
        if (s.db().dialect() == Dialect::PostgreSQL) {
            // The chosen zone always differs from the client's: New York when the client is at
            // UTC+8, Shanghai otherwise.
            const bool eastEight = QDateTime::currentDateTime().offsetFromUtc() == 8 * 3600;
            s.db().exec(eastEight ? QStringLiteral("SET TIME ZONE 'America/New_York'") : QStringLiteral("SET TIME ZONE 'Asia/Shanghai'"));
        }
        JournalModel::Paging paging;
        // 18 rows with a first slice of 2 and slices of 4 take five key reads (2 + 4 × 4 = 18).
        // Pages of 3 split the rows further.
        paging.pageSize = 3;
        paging.firstKeySlice = 2;
        paging.keySlice = 4;
        JournalModel m(s.db(), paging);
        m.setQuery(SqlCondition(), false);
        // rowCount is the full count of 18, although only the first 2 keys are in.
        QCOMPARE(m.rowCount(), expected.size());
        QVERIFY(!m.allKeysLoaded());
        // A row just ahead reads the next slice, the last row all the rest.
        QCOMPARE(m.balanceIdAt(5), expected[5]);
        // Row 5 lies within 2 + 4 = 6 keys, so 12 keys are still unread afterwards.
        QVERIFY(!m.allKeysLoaded());
        QCOMPARE(m.balanceIdAt(m.rowCount() - 1), expected.last());
        for (int r = 0; r < expected.size(); ++r) {
            QCOMPARE(m.rowAt(r)->BalanceID, expected[r]);
            QCOMPARE(m.rowOfBalanceId(expected[r]), r);
            // ColRecID shows the row's 1-based position in the list, not its BalanceID.
            QCOMPARE(m.index(r, JournalModel::ColRecID).data().toInt(), r + 1);
        }
        const JournalRow *last = m.rowAt(m.rowCount() - 1);
        // RawMoneyRole returns the balance as its raw integer, which must equal the stored
        // TotalBalance of the last row.
        QCOMPARE(m.index(m.rowCount() - 1, JournalModel::ColBalance).data(JournalModel::RawMoneyRole).toLongLong(),
                 last->TotalBalance->raw());

        std::array<bool, 5> numbers{};
        // Only index 1, CustomField2, is marked numeric. custom[1] is therefore summed and
        // custom[0] stays empty.
        numbers[1] = true;
        const JournalModel::Sums sums = m.footerSums(numbers);
        Money income, payout;
        // The reference sums are built row by row: type 1 goes to income and every other type to
        // payout.
        for (int r = 0; r < m.rowCount(); ++r)
            (m.rowAt(r)->Type == 1 ? income : payout) += *m.rowAt(r)->Amount;
        QCOMPARE(sums.income, income);
        QCOMPARE(sums.payout, payout);
        // 12.5 − 2.25 + 0.5 = 10.75, the three texts that are plain numbers.
        QCOMPARE(sums.custom[1].value_or(Money()), Money::fromCents(1075));
        QVERIFY(!sums.custom[0]);
        // Without a custom field the whole journal's sums come from its monthly sums: the same.
        const JournalModel::Sums plain = m.footerSums();
        QCOMPARE(plain.income, income);
        QCOMPARE(plain.payout, payout);
        // The count from the monthly sums is 18, the same as the list.
        QCOMPARE(plain.count, qint64(m.rowCount()));

        // One account: the balance column shows that account's running balance.
        JournalFilter f;
        f.accountId = a;
        // true because the condition selects one account, so the balance column follows that
        // account's running balance.
        m.setQuery(JournalQuery::conditionFor(s.dm, f), true);
        QSignalSpy loaded(&m, &JournalModel::keysLoaded);
        // The spy exists only after setQuery, so it would miss a keysLoaded already sent. It is
        // awaited only while keys are still missing.
        if (!m.allKeysLoaded())
            QVERIFY(loaded.wait(2000));
        const int lastRow = m.rowCount() - 1;
        // EditRole yields the balance as Money. The last row of account a must show its balance.
        QCOMPARE(m.index(lastRow, JournalModel::ColBalance).data(Qt::EditRole).value<Money>(), s.accountBalance(a));
    }

    // The journal ordered by the database, a slice of keys at a time: every order the same as an
    // independent sort of the stored rows (no value first ascending and last descending, ties by
    // entry), across undated entries, entries without an amount and equal amounts.
    void sortedByDatabase_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        for (const QString &e : engines()) {
            // Each engine gets the date, income, payout and balance columns, each ascending and
            // descending.
            for (int c : {int(JournalModel::ColBalanceDate), int(JournalModel::ColIncome), int(JournalModel::ColPayout),
                          int(JournalModel::ColBalance)}) {
                for (bool desc : {false, true})
                    QTest::addRow("%s/%s/%s", qPrintable(e), qPrintable(JournalModel::columnCaption(c)), desc ? "desc" : "asc")
                        << e << c << desc;
            }
        }
    }
    void sortedByDatabase()
    {
        QFETCH(QString, engine);
        QFETCH(int, column);
        QFETCH(bool, descending);
        JournalSet s(engine);
        const int a = s.account(QStringLiteral("现金"));
        // An undated type 1 entry of 2.50. With no date, it has no key when sorting by date.
        s.db().exec(QStringLiteral("INSERT INTO Balance (Type, Money, AccountID, Title) VALUES (1, ?, ?, 'undated')"),
                    {s.db().toDb(Money::fromCents(250)), a});
        // Dates repeat every 4 entries and amounts cycle 0, 20, 40, 10, 30, so nearly every key is
        // shared and the tie-break by entry decides most positions.
        for (int i = 0; i < 19; ++i)
            s.entry(QDate(2024, 3, 1).addDays(i % 4), i % 3 == 0 ? 2 : 1, (i * 7) % 5 * 10, a, 0, QStringLiteral("e%1").arg(i));
        // e4 loses its amount, so it has no key for income or payout.
        s.db().exec(QStringLiteral("UPDATE Balance SET Money = NULL WHERE Title = 'e4'"));
        s.recalcAll();

        struct Stored { qint64 id; std::optional<Money> key; };
        QVector<Stored> rows;
        // The stored rows are read and sorted here independently of the model, as the reference
        // order.
        QSqlQuery q = s.db().exec(testdb::running(QStringLiteral("SELECT BalanceID, BalanceDate, Type, Money, TotalBalance FROM Balance")));
        while (q.next()) {
            const std::optional<Money> amount = s.db().moneyOrNull(q.value(3));
            const bool income = q.value(2).toInt() == 1;
            std::optional<Money> key;
            switch (column) {
            // Income has a key only for type 1 entries, and payout only for the rest. The other
            // rows count as having no value.
            case JournalModel::ColIncome: key = income ? amount : std::nullopt; break;
            case JournalModel::ColPayout: key = income ? std::nullopt : amount; break;
            case JournalModel::ColBalance: key = s.db().moneyOrNull(q.value(4)); break;
            default: {
                // Undated rows keep an empty key. Dated rows get their Julian day as a number, so
                // dates compare like amounts.
                const QDate d = Database::date(q.value(1));
                if (d.isValid())
                    key = Money::fromUnits(d.toJulianDay()); // a date as a number, to order alike
            }
            }
            rows.append({q.value(0).toLongLong(), key});
        }
        // Rows without a key come first ascending and last descending. Equal keys fall back to
        // entry id, ascending or descending with the order.
        std::sort(rows.begin(), rows.end(), [&](const Stored &x, const Stored &y) {
            if (x.key.has_value() != y.key.has_value())
                return descending ? x.key.has_value() : !x.key.has_value();
            if (x.key && *x.key != *y.key)
                return descending ? *x.key > *y.key : *x.key < *y.key;
            return descending ? x.id > y.id : x.id < y.id;
        });

        JournalModel::Paging paging;
        paging.pageSize = 3;
        paging.firstKeySlice = 2;
        // The 20 rows are read as 2 keys first and then 3 at a time, so the sorted order must hold
        // across slice boundaries.
        paging.keySlice = 3;
        JournalModel m(s.db(), paging);
        m.setQuery(SqlCondition(), false);
        // The sorted column reports that the model sorts it itself, by the database; the title
        // column does not.
        QVERIFY(m.headerData(column, Qt::Horizontal, JournalModel::SortsItselfRole).toBool());
        QVERIFY(!m.headerData(JournalModel::ColTitle, Qt::Horizontal, JournalModel::SortsItselfRole).toBool());
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        m.sort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        // Ascending date already is the journal's own order (undated first, then date, then
        // entry), so it needs no reset. Every other order resets once.
        QCOMPARE(reset.size(), column == JournalModel::ColBalanceDate && !descending ? 0 : 1);
        QCOMPARE(m.rowCount(), rows.size());
        for (int r = 0; r < rows.size(); ++r)
            QCOMPARE(m.balanceIdAt(r), rows[r].id);
        m.loadAllKeys();
        QVERIFY(m.allKeysLoaded());
        // After all keys are loaded, the last entry is found at the last row by its id.
        QCOMPARE(m.rowOfBalanceId(rows.last().id), rows.size() - 1);
        // A reload keeps the order; -1 brings the journal's own order back.
        m.reload();
        // After reload the last row is still the reference's last, so the order survived.
        QCOMPARE(m.balanceIdAt(rows.size() - 1), rows.last().id);
        // -1 drops the sort. The undated entry, first in the journal's own order, is back at row
        // 0.
        m.sort(-1);
        QCOMPARE(m.sortColumn(), -1);
        QCOMPARE(m.rowAt(0)->Title, QStringLiteral("undated"));
    }

    // The keys after the first screen come from a connection of their own: the same list as read
    // here, also when a jump reads ahead meanwhile or a new list replaces the one being read.
    void keysInBackground_data() { testdb::addEngines(); }
    void keysInBackground()
    {
        QFETCH(QString, engine);
        JournalSet s(engine);
        addSmallJournal(s, 40);
        const JournalModel::Paging paging = smallPaging();
        // plain reads all keys on the test's own connection. Its payout-descending list is the
        // reference.
        JournalModel plain(s.db(), paging);
        plain.setQuery(SqlCondition(), false);
        plain.sort(JournalModel::ColPayout, Qt::DescendingOrder);
        const QVector<qint64> expected = keysOf(plain);

        JournalModel m(s.db(), paging);
        // The key reader gets the connection string and opens a connection of its own with it.
        m.readKeysInBackground(s.db().connectionString());
        QSignalSpy loaded(&m, &JournalModel::keysLoaded);
        // The order is set before the list, so the background read must use it from the start.
        m.sort(JournalModel::ColPayout, Qt::DescendingOrder);
        m.setQuery(SqlCondition(), false);
        // Right after setQuery only the first screen of 5 keys (smallPaging's firstKeySlice) is
        // in.
        QVERIFY(!m.allKeysLoaded());
        QVERIFY(loaded.wait(5000));
        for (int r = 0; r < expected.size(); ++r)
            QCOMPARE(m.balanceIdAt(r), expected[r]);

        m.reload();
        QVERIFY(m.counting()); // the count comes from the key reader: the list on show stays meanwhile
        QCOMPARE(m.rowCount(), expected.size());
        QTRY_VERIFY(!m.counting());
        QCOMPARE(m.balanceIdAt(30), expected[30]); // read ahead here while the rest is on its way
        if (!m.allKeysLoaded())
            QVERIFY(loaded.wait(5000));
        m.reload();
        m.setQuery(JournalQuery::conditionFor(s.dm, JournalFilter{}), false); // replaces the list being read
        if (!m.allKeysLoaded())
            QVERIFY(loaded.wait(5000));
        QTest::qWait(50); // a late answer for an older list changes nothing
        // The empty filter selects every entry and the payout-descending sort stays, so the
        // replacing list equals the reference.
        QCOMPARE(m.rowCount(), expected.size());
        for (int r = 0; r < expected.size(); ++r)
            QCOMPARE(m.balanceIdAt(r), expected[r]);

        // A new order: empty until its first screen is read there, then the whole list in that order.
        plain.sort(JournalModel::ColIncome);
        // plain, now sorted by income ascending, is read in full as the reference for the new
        // order.
        plain.loadAllKeys();
        m.sort(JournalModel::ColIncome);
        QCOMPARE(m.rowCount(), 0);
        QTRY_COMPARE(m.rowCount(), expected.size());
        if (!m.allKeysLoaded())
            QVERIFY(loaded.wait(5000));
        for (int r = 0; r < plain.rowCount(); ++r)
            QCOMPARE(m.balanceIdAt(r), plain.balanceIdAt(r));
    }

    // The last rows of a list, read backwards from its end, are the list's own last rows in every
    // order (entries without a value, ties by entry).
    void lastRowsOfEveryOrder_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        for (const QString &engine : testdb::engines()) {
            const QByteArray e = engine.toUtf8();
            QTest::newRow(e + " entry order") << engine << -1 << false;
            QTest::newRow(e + " date descending") << engine << int(JournalModel::ColBalanceDate) << true;
            QTest::newRow(e + " income") << engine << int(JournalModel::ColIncome) << false;
            QTest::newRow(e + " payout descending") << engine << int(JournalModel::ColPayout) << true;
        }
    }
    void lastRowsOfEveryOrder()
    {
        QFETCH(QString, engine);
        QFETCH(int, column);
        QFETCH(bool, descending);
        JournalSet s(engine);
        const int a = s.account(QStringLiteral("现金"));
        // An invalid QDate stores an undated entry, which has no value when sorting by date.
        s.entry(QDate(), 1, 5, a, 0, QStringLiteral("undated"));
        // 30 entries over four days, with types alternating and amounts 1 to 3, so most keys are
        // tied.
        for (int i = 0; i < 30; ++i)
            s.entry(QDate(2024, 1, 1).addDays(i % 4), 1 + i % 2, i % 3 + 1, a, 0, QStringLiteral("e%1").arg(i));
        JournalModel m(s.db());
        m.setQuery(SqlCondition(), false);
        m.sort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        // All keys are loaded so that balanceIdAt and rowAt answer every row on the calling
        // thread.
        m.loadAllKeys();
        // n covers none, a few, exactly all 31 rows, and more than all (36), where the result is
        // capped at 31.
        for (int n : {0, 7, m.rowCount(), m.rowCount() + 5}) {
            // lastRows gets only the database and the model's keyOrder, so the order description
            // alone must reproduce the list's end.
            const QVector<JournalRow> last = JournalModel::lastRows(s.db(), m.keyOrder(), n);
            QCOMPARE(last.size(), std::min(n, m.rowCount()));
            for (int i = 0; i < last.size(); ++i) {
                // last[i] is compared with the row counted from the end: with n = 7 and 31 rows,
                // last[0] is row 24.
                const int row = m.rowCount() - int(last.size()) + i;
                QCOMPARE(last[i].BalanceID, m.balanceIdAt(row));
                QCOMPARE(last[i].Title, m.rowAt(row)->Title);
            }
        }
    }

    // While the keys after the first screen are on their way, a row further on is not read on the
    // GUI thread: it is empty until its key comes (dataChanged then), and the list's last rows come
    // on their own; afterwards every row is the list's.
    void rowsAheadOfTheKeys_data() { testdb::addEngines(); }
    void rowsAheadOfTheKeys()
    {
        QFETCH(QString, engine);
        JournalSet s(engine);
        addSmallJournal(s, 60);
        JournalModel plain(s.db(), smallPaging());
        plain.setQuery(SqlCondition(), false);
        const QVector<qint64> expected = keysOf(plain);

        JournalModel m(s.db(), smallPaging());
        m.readKeysInBackground(s.db().connectionString());
        bool listed = false, middleEmpty = false, lastEmpty = false, nothingRead = false;
        // Only the first switch to not counting is inspected, while the rest of the keys has not
        // arrived yet.
        connect(&m, &JournalModel::countingChanged, this, [&](bool counting) {
            if (counting || listed)
                return;
            listed = true; // the first screen is listed; the rest of the keys is not asked for yet
            const int n = m.rowCount();
            // Row 30 of 60 lies far beyond the first 5 keys. It must be absent and show no title
            // instead of being read on the GUI thread.
            middleEmpty = m.rowAt(n / 2) == nullptr && m.data(m.index(n / 2, JournalModel::ColTitle)).isNull();
            lastEmpty = m.rowAt(n - 1) == nullptr; // asked for on its own
            // A negative row means the middle entry has been read into no page at all.
            nothingRead = m.loadedRowOfBalanceId(expected[n / 2]) < 0;
        });
        // The spy is connected before setQuery so it catches the dataChanged sent when rows are
        // filled in later.
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        m.setQuery(SqlCondition(), false);
        QTRY_VERIFY(listed);
        QVERIFY(middleEmpty);
        QVERIFY(lastEmpty);
        QVERIFY(nothingRead);
        // The last row arrives on its own, before or apart from the remaining keys.
        QTRY_VERIFY(m.rowAt(m.rowCount() - 1) != nullptr);
        QCOMPARE(m.rowAt(m.rowCount() - 1)->BalanceID, expected.last());
        QTRY_VERIFY(m.allKeysLoaded());
        // Rows shown empty were filled in afterwards, which the model reports through dataChanged.
        QVERIFY(!changed.isEmpty());
        QCOMPARE(m.rowCount(), expected.size());
        for (int r = 0; r < expected.size(); ++r) {
            QCOMPARE(m.balanceIdAt(r), expected[r]);
            QCOMPARE(m.rowAt(r)->BalanceID, expected[r]);
        }
    }

    // The printed journal's lines are the list's entries in the list's order, read on any
    // connection: more entries than one statement of rows holds, every order, one account or all.
    void printedLinesFollowTheList_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<bool>("oneAccount");
        for (const QString &engine : testdb::engines()) {
            const QByteArray e = engine.toUtf8();
            QTest::newRow(e + " entry order") << engine << -1 << false << false;
            QTest::newRow(e + " income descending") << engine << int(JournalModel::ColIncome) << true << false;
            QTest::newRow(e + " payout, one account") << engine << int(JournalModel::ColPayout) << false << true;
            QTest::newRow(e + " balance descending, one account") << engine << int(JournalModel::ColBalance) << true << true;
        }
    }
    void printedLinesFollowTheList()
    {
        QFETCH(QString, engine);
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(bool, oneAccount);
        JournalSet s(engine);
        const int cash = s.account(QStringLiteral("现金"));
        const int bank = s.account(QStringLiteral("银行"));
        const int sale = s.category(QStringLiteral("销售"), 1);
        // The 620 inserts share one transaction. Balances are recomputed once after the commit.
        Database::Transaction tx(s.db());
        // Types: i % 3 of 0 or 2 gives type 1, and i % 3 of 1 gives type 2. Entries go to bank
        // when i % 5 == 0 and to cash otherwise. Even i get the sale category.
        for (int i = 0; i < 620; ++i)
            s.entry(QDate(2024, 1, 1).addDays(i % 40), 1 + i % 3 % 2, i % 17 + 1, i % 5 ? cash : bank, i % 2 ? 0 : sale,
                    QStringLiteral("e%1").arg(i));
        tx.commit();
        s.recalcAll();
        JournalModel m(s.db());
        // JournalFilter{…} sets its first member, the account. 0 means all accounts.
        m.setQuery(JournalQuery::conditionFor(s.dm, JournalFilter{oneAccount ? cash : 0}), oneAccount);
        m.sort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        m.loadAllKeys();
        // journalLines receives only the database and the list's keyOrder, not the model.
        const QVector<ReportDefs::JournalLine> lines = LedgerReports::journalLines(s.db(), m.keyOrder());
        QCOMPARE(lines.size(), m.rowCount());
        // 620 entries, of which 124 (i % 5 == 0) are bank's, leave 496 for cash.
        QCOMPARE(lines.size(), oneAccount ? 496 : 620);
        for (int r = 0; r < m.rowCount(); ++r) {
            const JournalRow *row = m.rowAt(r);
            QCOMPARE(lines[r].title, row->Title);
            QCOMPARE(lines[r].date, row->BalanceDate);
            // entryTypeOf turns the stored Type into the printed line's type.
            QCOMPARE(lines[r].type, entryTypeOf(row->Type));
            QCOMPARE(lines[r].money, *row->Amount);
            QCOMPARE(lines[r].typeName, row->BalanceTypeName);
        }
    }

    // A new list's count and first screen come from the key reader: a second list asked for before
    // the first one's answer wins, also when it is a new order; a list the database refuses is
    // empty and says why.
    void countInBackground_data() { testdb::addEngines(); }
    void countInBackground()
    {
        QFETCH(QString, engine);
        JournalSet s(engine);
        const int cash = s.account(QStringLiteral("现金"));
        const int bank = s.account(QStringLiteral("银行"));
        // Entries go to bank when i % 3 == 0, 10 of them, and the other 20 to cash.
        for (int i = 0; i < 30; ++i)
            s.entry(QDate(2024, 1, 1).addDays(i % 7), 1 + i % 2, i % 5 + 1, i % 3 ? cash : bank, 0, QStringLiteral("e%1").arg(i));
        JournalModel::Paging paging;
        paging.pageSize = 4;
        paging.firstKeySlice = 3;
        paging.keySlice = 4;
        // Reference lists are read on the test's connection in descending order of the column. -1
        // gives the journal's own order.
        auto ids = [&](int account, int column) {
            JournalModel plain(s.db(), paging);
            plain.setQuery(JournalQuery::conditionFor(s.dm, JournalFilter{account}), false);
            plain.sort(column, Qt::DescendingOrder);
            plain.loadAllKeys();
            QVector<qint64> out;
            for (int r = 0; r < plain.rowCount(); ++r)
                out << plain.balanceIdAt(r);
            return out;
        };
        auto listed = [&](JournalModel &m) {
            QVector<qint64> out;
            for (int r = 0; r < m.rowCount(); ++r)
                out << m.balanceIdAt(r);
            return out;
        };
        JournalModel m(s.db(), paging);
        m.readKeysInBackground(s.db().connectionString());
        QSignalSpy counting(&m, &JournalModel::countingChanged);
        // Two lists are asked for back to back. Only the bank list, asked for last, may be shown.
        m.setQuery(JournalQuery::conditionFor(s.dm, JournalFilter{cash}), false);
        m.setQuery(JournalQuery::conditionFor(s.dm, JournalFilter{bank}), true);
        QVERIFY(m.counting());
        // Nothing was on show before, so the model stays empty while counting.
        QCOMPARE(m.rowCount(), 0);
        QTRY_VERIFY(!m.counting());
        QCOMPARE(m.rowCount(), 10);
        // The condition in force is the bank one, compared by its bound parameters.
        QCOMPARE(m.condition().params, JournalQuery::conditionFor(s.dm, JournalFilter{bank}).params);
        QTest::qWait(50); // the first list's late answer changes nothing
        QCOMPARE(listed(m), ids(bank, -1));
        // One signal when counting starts and one when the bank answer is applied. The superseded
        // cash request adds none.
        QCOMPARE(counting.size(), 2);

        // Sorted while the count is on its way: the count and the first screen come in the new order.
        m.setQuery(JournalQuery::conditionFor(s.dm, JournalFilter{cash}), false);
        // The sort arrives while the cash count is still on its way, so the count and the first
        // screen must already come in income-descending order.
        m.sort(JournalModel::ColIncome, Qt::DescendingOrder);
        QTRY_VERIFY(!m.counting());
        QCOMPARE(m.rowCount(), 20);
        QCOMPARE(listed(m), ids(cash, JournalModel::ColIncome));

        // The same list again (an entry came meanwhile): the rows on show stay until the new list
        // replaces them in one reset.
        const int cashRows = m.rowCount();
        const qint64 first = m.balanceIdAt(0);
        // An amount of 9 while the others are 1 to 5, so the new entry heads the income-descending
        // list.
        const qint64 added = s.entry(QDate(2023, 12, 31), 1, 9, cash, 0, QStringLiteral("new")); // the largest income
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        m.setQuery(JournalQuery::conditionFor(s.dm, JournalFilter{cash}), false);
        QVERIFY(m.counting());
        QCOMPARE(m.rowCount(), cashRows);
        QCOMPARE(m.balanceIdAt(0), first);
        QTRY_VERIFY(!m.counting());
        // Exactly one reset, when the new list replaces the old.
        QCOMPARE(reset.size(), 1);
        QCOMPARE(m.rowCount(), cashRows + 1);
        QCOMPARE(m.balanceIdAt(0), added);
        QCOMPARE(listed(m), ids(cash, JournalModel::ColIncome));

        QSignalSpy failed(&m, &JournalModel::readFailed);
        // The condition names a column the table lacks, so the database refuses it.
        m.setQuery(SqlCondition{QStringLiteral("A.NoSuchColumn = ?"), {1}}, false);
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(!m.counting());
        QCOMPARE(m.rowCount(), 0);
    }

    // Three entries of two accounts: the total from the earliest date (today at the latest), each
    // account from its own earliest; all in one transaction.
    void deleteAcrossAccounts_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("autoCalc");
        for (const QString &e : engines()) {
            QTest::newRow(qPrintable(e + QStringLiteral(" auto"))) << e << QStringLiteral("1");
            QTest::newRow(qPrintable(e + QStringLiteral(" manual"))) << e << QStringLiteral("0");
        }
    }
    void deleteAcrossAccounts()
    {
        QFETCH(QString, engine);
        QFETCH(QString, autoCalc);
        Sample s(engine);
        // The setting decides whether deleteEntries recomputes balances.
        TDM_Main::WriteSysConfig(s.db(), QStringLiteral("System"), QStringLiteral("AutoCalcAccountBalance"), autoCalc);
        auto id = [&](const char *title) {
            return s.db().scalar(QStringLiteral("SELECT BalanceID FROM Balance WHERE Title = ?"), {QString::fromUtf8(title)}).toLongLong();
        };
        // Deleted: train2 500 (cash, 3/20), consult (bank, 3/10) and ghost (cash, 3/26), with
        // today given as 3/28.
        const RecalcPlan plan = JournalStore::deleteEntries(s.dm, {id("train2 500"), id("consult"), id("ghost")}, QDate(2024, 3, 28));
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Balance")).toInt(), 7);
        if (autoCalc == QLatin1String("1")) {
            // cash recomputes from 3/20, the earlier of 3/20 and 3/26. bank recomputes from 3/10.
            // The total starts at 3/10, the earliest of all and before 3/28.
            QCOMPARE(plan, (RecalcPlan{{{s.cash, QDate(2024, 3, 20)}, {s.bank, QDate(2024, 3, 10)}}, QDate(2024, 3, 10), false}));
            QCOMPARE(s.balanceErrors(), QString());
        } else {
            // With the setting off the plan is empty and balances stay as before the deletion, so
            // balanceErrors reports mismatches.
            QCOMPARE(plan, RecalcPlan());
            QVERIFY(!s.balanceErrors().isEmpty());
        }
    }

    // Moving an entry to another account and an earlier date; OK with the setting off leaves the
    // balances, "保存并添加" recomputes regardless.
    void saveEntryRecalc_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("autoCalc");
        QTest::addColumn<bool>("saveAndAdd");
        QTest::addColumn<bool>("recomputed");
        for (const QString &e : engines()) {
            QTest::newRow(qPrintable(e + QStringLiteral(" ok"))) << e << QStringLiteral("1") << false << true;
            QTest::newRow(qPrintable(e + QStringLiteral(" ok, setting off"))) << e << QStringLiteral("0") << false << false;
            QTest::newRow(qPrintable(e + QStringLiteral(" save and add, setting off"))) << e << QStringLiteral("0") << true << true;
        }
    }
    void saveEntryRecalc()
    {
        QFETCH(QString, engine);
        QFETCH(QString, autoCalc);
        QFETCH(bool, saveAndAdd);
        QFETCH(bool, recomputed);
        Sample s(engine);
        TDM_Main::WriteSysConfig(s.db(), QStringLiteral("System"), QStringLiteral("AutoCalcAccountBalance"), autoCalc);
        const qint64 id = s.db().scalar(QStringLiteral("SELECT BalanceID FROM Balance WHERE Title = 'train2 500'")).toLongLong();
        // An entry of a transfer is edited like any other; its origin stays.
        s.db().exec(QStringLiteral("UPDATE Balance SET OperType = 101, PriKey = 7 WHERE BalanceID = ?"), {id});
        BalanceEntry e = *JournalStore::load(s.db(), id);
        // train2 500 was booked to cash in Sample.
        QCOMPARE(e.AccountID, s.cash);
        e.AccountID = s.bank;
        e.BalanceDate = QDate(2024, 3, 2);
        e.Amount = Money::fromUnits(70);
        e.Title = QStringLiteral("moved");
        // The two store paths share the same checks, and only the recomputation rule differs.
        saveAndAdd ? JournalStore::saveAndAddEntry(s.dm, e) : JournalStore::saveEntry(s.dm, e);
        const BalanceEntry back = *JournalStore::load(s.db(), id);
        QCOMPARE(back.AccountID, s.bank);
        QCOMPARE(back.BalanceDate, QDate(2024, 3, 2));
        QCOMPARE(back.Title, QStringLiteral("moved"));
        QCOMPARE(back.OperType.toInt(), 101);
        QCOMPARE(back.PriKey.toInt(), 7);
        // Balances match the entries only where recomputation ran: with the setting on, or through
        // save-and-add.
        QCOMPARE(s.balanceErrors().isEmpty(), recomputed);
    }

    // A key that cannot be read any more (connection lost while the rest of the keys were still
    // to come) gives "no entry" to the window's commands instead of an exception in a slot.
    void lazyModelReadFailure()
    {
        JournalSet s(QStringLiteral("sqlite"));
        const int a = s.account(QStringLiteral("现金"));
        qint64 last = 0;
        for (int i = 0; i < 10; ++i)
            last = s.entry(QDate(2024, 1, 1).addDays(i), 2, i + 1, a, 0);
        JournalModel::Paging paging;
        // Only 2 keys are read at first, so rows 0 and 1 are known before the table disappears.
        paging.firstKeySlice = 2;
        paging.keySlice = 4;
        JournalModel m(s.db(), paging);
        m.setQuery(SqlCondition(), false);
        QCOMPARE(m.rowCount(), 10);
        // Renaming the table makes every later read of Balance fail.
        s.db().exec(QStringLiteral("ALTER TABLE Balance RENAME TO BalanceGone"));
        // Row 1's key is already in memory and needs no read.
        QCOMPARE(m.balanceIdAt(1) > 0, true);
        // Row 9 needs another slice. That read fails and 0 comes back instead of an exception.
        QCOMPARE(m.balanceIdAt(9), qint64(0));
        QCOMPARE(m.rowOfBalanceId(last), -1);
        QVERIFY(!m.rowAt(9));
    }

    // A store that the database refuses leaves nothing behind: no row, no key.
    void failedStoreLeavesNothing()
    {
        JournalSet s(QStringLiteral("sqlite"));
        const int a = s.account(QStringLiteral("现金"));
        // The trigger refuses any insert titled refuse, so the failure comes from the database
        // after the statement starts.
        s.db().exec(QStringLiteral("CREATE TRIGGER refuse AFTER INSERT ON Balance WHEN NEW.Title = 'refuse' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        // A new type 2 entry, a payout, dated 5/1.
        BalanceEntry e = JournalStore::newEntry(2, QDate(2024, 5, 1));
        e.AccountID = a;
        e.Amount = Money::fromUnits(3);
        e.Title = QStringLiteral("refuse");
        QVERIFY_THROWS_EXCEPTION(DbError, JournalStore::saveEntry(s.dm, e));
        // BalanceID stays 0 after the failure, so the next save inserts a fresh row.
        QCOMPARE(e.BalanceID, qint64(0));
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Balance")).toInt(), 0);
        e.Title = QStringLiteral("fine");
        JournalStore::saveEntry(s.dm, e);
        QVERIFY(e.BalanceID > 0);
        // A type 2 payout of 3 leaves the account at −3.
        QCOMPARE(s.accountBalance(a), Money::fromUnits(-3));
    }

    // Storing an entry that another workstation deleted meanwhile is an error, not a silent no-op;
    // nothing is written in its place.
    void storeVanishedEntry_data() { testdb::addEngines(); }
    void storeVanishedEntry()
    {
        QFETCH(QString, engine);
        JournalSet s(engine);
        const int a = s.account(QStringLiteral("现金"));
        const qint64 id = s.entry(QDate(2024, 5, 1), 2, 3, a, 0, QStringLiteral("gone"));
        BalanceEntry e = *JournalStore::load(s.db(), id);
        s.db().exec(QStringLiteral("DELETE FROM Balance WHERE BalanceID = ?"), {id});
        e.Amount = Money::fromUnits(4);
        // Both store paths refuse the vanished entry.
        QVERIFY_THROWS_EXCEPTION(DbError, JournalStore::saveEntry(s.dm, e));
        QVERIFY_THROWS_EXCEPTION(DbError, JournalStore::saveAndAddEntry(s.dm, e));
        // The entry keeps its id, and no row is written under a new one.
        QCOMPARE(e.BalanceID, id);
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Balance")).toInt(), 0);
    }

    void customFieldsRoundTrip_data() { testdb::addEngines(); }
    void customFieldsRoundTrip()
    {
        QFETCH(QString, engine);
        JournalSet s(engine);
        BalanceCustomFieldDef seeded = JournalStore::loadCustomFields(s.db());
        QVERIFY(seeded.exists);
        // A definition row exists from the start, with no field visible.
        QVERIFY(!seeded.anyVisible());
        QCOMPARE(seeded.FieldName[0], QStringLiteral("自定义字段一"));
        // With the rows removed, the first store below must insert.
        s.db().exec(QStringLiteral("DELETE FROM BalanceCustomField"));
        BalanceCustomFieldDef def;
        def.FieldName[2] = QStringLiteral("件数'%");
        def.Visible[2] = true;
        def.Type[2] = CustomFieldType::Number;
        JournalStore::storeCustomFields(s.db(), def);
        def.FieldName[0] = QStringLiteral("备注");
        def.Visible[0] = true;
        JournalStore::storeCustomFields(s.db(), def);
        // The second store updates the one row instead of adding another.
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BalanceCustomField")).toInt(), 1);
        const BalanceCustomFieldDef back = JournalStore::loadCustomFields(s.db());
        QCOMPARE(back.FieldName[2], QStringLiteral("件数'%"));
        QCOMPARE(back.FieldName[0], QStringLiteral("备注"));
        // Only index 2 was given the Number type.
        QCOMPARE(back.numberColumns(), (std::array<bool, 5>{false, false, true, false, false}));

        // A name longer than its column is refused with the dialog's caption and nothing changes.
        QCOMPARE(JournalStore::customFieldNameLength(s.db()), 50);
        BalanceCustomFieldDef tooLong = back;
        tooLong.FieldName[0] = QStringLiteral("改");
        // 51 characters in field index 3, one more than the column's 50.
        tooLong.FieldName[3] = QString(51, QChar(0x540D));
        const QString message = QStringLiteral("自定义字段四名称不能超过50个字符，请修改！");
        QCOMPARE(JournalStore::customFieldsProblem(s.db(), tooLong), message);
        // The same message comes back as the DbError thrown by storeCustomFields.
        try {
            JournalStore::storeCustomFields(s.db(), tooLong);
            QFAIL("a name too long was stored");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), message);
        }
        // Field 0 still has the earlier name, so nothing of the refused definition was stored.
        QCOMPARE(JournalStore::loadCustomFields(s.db()).FieldName[0], QStringLiteral("备注"));
        tooLong.FieldName[3] = QString(50, QChar(0x540D));
        // Exactly 50 characters are accepted, so the limit is inclusive.
        QVERIFY(JournalStore::customFieldsProblem(s.db(), tooLong).isEmpty());
    }
};

// Runs the tests with a QCoreApplication. Its event loop serves QSignalSpy::wait, QTRY_* and the
// key reader's answers.
QTEST_GUILESS_MAIN(TstJournalCore)
#include "tst_journal_core.moc"
