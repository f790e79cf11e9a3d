// Bank reconciliation: reading statements, automatic and manual matching, matches lost by changed
// entries, closed periods, and the balance reconciliation statement.

#include "BankReconcile.h"
#include "BankStatement.h"
#include "ChangeLog.h"
#include "ClosedPeriod.h"
#include "JournalStore.h"
#include "ReconcileStatement.h"
#include "ReportEngine.h"
#include "tst_journal_fixture.h"

#include <QPainter>
#include <QtTest>

namespace {

// A line of a test statement: date, bank credit (company income) or debit, amount, reference.
struct Row {
    QDate date;
    // True puts the amount in the bank credit column, which is read as company income; false puts
    // it in the debit column.
    bool credit;
    // The amount is in whole currency units; statementTable writes it with ".00" appended.
    qint64 units;
    // An empty title is written as "往来款".
    QString ref, title;
};

// The headings of a common export: the bank's credit column is the company's income.
ImportTable statementTable(const QVector<Row> &rows)
{
    // Builds the table as a parsed file would give it, one string per cell. Exactly one of the two
    // amount cells in each row is filled.
    ImportTable t;
    t.headings = {QStringLiteral("交易日期"), QStringLiteral("摘要"), QStringLiteral("贷方发生额"), QStringLiteral("借方发生额"),
                  QStringLiteral("交易流水号")};
    for (const Row &r : rows) {
        // For example, 500 units becomes "500.00".
        const QString amount = QString::number(r.units) + QStringLiteral(".00");
        t.rows << QStringList{r.date.toString(Qt::ISODate), r.title.isEmpty() ? QStringLiteral("往来款") : r.title,
                              r.credit ? amount : QString(), r.credit ? QString() : amount, r.ref};
    }
    return t;
}

// A JournalSet with one bank account whose number contains spaces. keepingStatements shows that a
// statement carrying the same digits with dashes is accepted.
struct Bank : JournalSet {
    int account = 0;
    explicit Bank(const QString &engine)
        : JournalSet(engine)
    {
        account = JournalSet::account(QStringLiteral("工行基本户"));
        db().exec(QStringLiteral("UPDATE Account SET Account = ? WHERE AccountID = ?"), {QStringLiteral("6222 0200 1234"), account});
    }
    // Books an entry on the bank account (type 1 for income and 2 for expense, as the tests use
    // them). It can also set ClearingNo, which autoMatching compares with the statement line's
    // reference.
    qint64 book(const QDate &d, int type, qint64 units, const QString &clearingNo = QString())
    {
        const qint64 id = entry(d, type, units, account, 0, QStringLiteral("记录"));
        if (!clearingNo.isEmpty())
            db().exec(QStringLiteral("UPDATE Balance SET ClearingNo = ? WHERE BalanceID = ?"), {clearingNo, id});
        return id;
    }
    StatementStoreResult statement(const QVector<Row> &rows)
    {
        // Parses and stores a statement for the bank account; any DbError thrown by store reaches
        // the calling test.
        return BankStatement::store(db(), account, BankStatement::parse(statementTable(rows)), QStringLiteral("对账单.csv"), 1,
                                    QStringLiteral("ws"));
    }
    QVector<StatementLine> lines() { return BankStatement::lines(db(), account, {}, {}); }
    qint64 matchOf(qint64 balanceId)
    {
        // The tests read 0 as "not matched".
        return db().scalar(QStringLiteral("SELECT MatchID FROM ReconcileEntry WHERE BalanceID = ?"), {balanceId}).toLongLong();
    }
    int count(const QString &table)
    {
        // The table name is formatted into the SQL text, and only fixed names from the tests are
        // passed.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
    int logRows(const QString &action)
    {
        // Counts change-log rows for ReconcileMatch with the given action; the tests expect one
        // per match made or undone.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ChangeLog WHERE TableName = 'ReconcileMatch' AND Action = ?"), {action})
            .toInt();
    }
};

// Every date in these tests falls in 2024.
const QDate D(int month, int day)
{
    return QDate(2024, month, day);
}

} // namespace

class TestReconcile : public QObject {
    Q_OBJECT
private slots:
    // Statements as banks export them, and what is refused before anything is kept.
    void readingStatements_data()
    {
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QVector<QStringList>>("rows");
        QTest::addColumn<QString>("lines");   // "I100,E30" (direction and units of each kept line)
        QTest::addColumn<QString>("problem"); // part of the refusal; empty: accepted
        const QStringList debitCredit{QStringLiteral("记账日期"), QStringLiteral("用途"), QStringLiteral("借方发生额"),
                                      QStringLiteral("贷方发生额"), QStringLiteral("余额")};
        // The balances follow: 1,100.00 minus 30 is 1070. Thousands separators and missing
        // decimals are both read.
        QTest::newRow("bank credit is income, balances follow") << debitCredit
            << QVector<QStringList>{{"2024-03-01", "货款", "", "100.00", "1,100.00"}, {"2024-03-02", "房租", "30", "", "1070"}}
            << "I100,E30" << "";
        // The same two lines, given newest first, must come out oldest first.
        QTest::newRow("newest first, kept oldest first") << debitCredit
            << QVector<QStringList>{{"2024-03-02", "房租", "30", "", "1070"}, {"2024-03-01", "货款", "", "100.00", "1,100.00"}}
            << "I100,E30" << "";
        QTest::newRow("balance that does not follow") << debitCredit
            << QVector<QStringList>{{"2024-03-01", "货款", "", "100", "1100"}, {"2024-03-02", "房租", "30", "", "1080"},
                                    {"2024-03-03", "房租", "5", "", "1075"}}
            << "" << "第3行";
        QTest::newRow("three decimals") << debitCredit
            << QVector<QStringList>{{"2024-03-01", "货款", "", "100.125", ""}} << "" << "第2行：金额“100.125”：金额最多只能有两位小数";
        // The sign and the 借/贷 mark set the direction. A date with a time and one with slashes and
        // no leading zeros are both read, and 8.5 stays "8.5".
        QTest::newRow("signed amount with mark") << QStringList{"交易时间", "交易金额", "借贷标志", "对方户名"}
            << QVector<QStringList>{{"2024-03-01 10:00:00", "-20", "借", "甲"}, {"2024/3/5", "8.5", "贷", "乙"}} << "E20,I8.5" << "";
        QTest::newRow("no amount column") << QStringList{"交易日期", "摘要", "余额"}
            << QVector<QStringList>{{"2024-03-01", "货款", "100"}} << "" << "没有可识别的金额列";
        // The opening-balance row has no amount and the 合计 row has no date, so only the 100 credit
        // is kept.
        QTest::newRow("total row and balance-only row skipped") << debitCredit
            << QVector<QStringList>{{"2024-03-01", "上日余额", "", "", "1000"}, {"2024-03-01", "货款", "", "100", "1100"},
                                    {"", "合计", "0", "100", ""}}
            << "I100" << "";
        QTest::newRow("two account numbers") << QStringList{"账号", "交易日期", "收入金额"}
            << QVector<QStringList>{{"111", "2024-03-01", "5"}, {"222", "2024-03-02", "6"}} << "" << "第3行：帐号 222";
        QTest::newRow("unreadable date") << debitCredit << QVector<QStringList>{{"三月一日", "货款", "", "100", ""}} << ""
                                         << "第2行：日期";
    }
    void readingStatements()
    {
        QFETCH(QStringList, headings);
        QFETCH(QVector<QStringList>, rows);
        QFETCH(QString, lines);
        QFETCH(QString, problem);
        ImportTable t{headings, rows};
        // Pads each row to the heading count, so every row has a cell for each column.
        for (QStringList &r : t.rows)
            while (r.size() < headings.size())
                r << QString();
        const StatementFile f = BankStatement::parse(t);
        if (!problem.isEmpty()) {
            QVERIFY2(f.problem.contains(problem), qPrintable(f.problem));
            // A refused file yields no lines at all, not even the rows read before the error.
            QVERIFY(f.lines.isEmpty());
            return;
        }
        QCOMPARE(f.problem, QString());
        QStringList got;
        for (const StatementLine &l : f.lines)
            got << (l.Type == EntryType::Income ? QStringLiteral("I") : QStringLiteral("E")) + l.Amount.toPlainString();
        QCOMPARE(got.join(QLatin1Char(',')), lines);
    }

    void keepingStatements_data() { testdb::addEngines(); }
    // The same statement read twice adds nothing; another account's statement and an overlapping
    // period are refused with nothing kept.
    void keepingStatements()
    {
        QFETCH(QString, engine);
        Bank b(engine);
        // Two identical lines on 3/1 plus one debit on 3/20 give a period of 3/1 to 3/20.
        const QVector<Row> march{{D(3, 1), true, 100, "A1"}, {D(3, 1), true, 100, "A1"}, {D(3, 20), false, 40, "A2"}};
        StatementStoreResult r = b.statement(march);
        QCOMPARE(r.added, 3); // two equal lines of one day are two transactions
        r = b.statement(march);
        // On the second read every line is a duplicate, and no second BankStatement row is kept.
        QCOMPARE(r.added, 0);
        QCOMPARE(r.duplicates, 3);
        QCOMPARE(b.count(QStringLiteral("BankStatement")), 1);
        // The range 3/15 to 4/2 overlaps the stored 3/1 to 3/20, so the whole statement is refused
        // even though the 4/2 line is new.
        QVERIFY_THROWS_EXCEPTION(DbError, b.statement({{D(3, 15), true, 5, "B1"}, {D(4, 2), true, 6, "B2"}}));
        ImportTable other = statementTable({{D(5, 1), true, 7, "C1"}});
        // The added "本方账号" column makes the file name its own account, here 9999.
        other.headings << QStringLiteral("本方账号");
        other.rows[0] << QStringLiteral("9999");
        try {
            BankStatement::store(b.db(), b.account, BankStatement::parse(other), QStringLiteral("x.csv"), 1, QString());
            QFAIL("another account's statement was kept");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("另一个帐户")), qPrintable(e.message()));
        }
        // These are the bank account's "6222 0200 1234" digits with dashes instead of spaces, and
        // they are accepted. The 5/1 line lies after the stored period, giving 3 + 1 = 4 lines.
        other.rows[0].last() = QStringLiteral("6222-0200-1234");
        QCOMPARE(BankStatement::store(b.db(), b.account, BankStatement::parse(other), QStringLiteral("x.csv"), 1, QString()).added, 1);
        QCOMPARE(b.lines().size(), 4);
    }

    void autoMatching_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("entryShift");   // days of the entry after the line
        QTest::addColumn<bool>("twin");        // a second equal entry on the same day
        QTest::addColumn<QString>("refs");     // "line,entry,nearer entry's" references; empty: none
        QTest::addColumn<int>("matched");
        QTest::addColumn<int>("ambiguous");
        // Each case is repeated for every engine, because this data function adds the engine
        // column itself.
        for (const QString &e : testdb::engines()) {
            // newRow returns a reference; the lambda returns its address so each line below can
            // stream into the new row.
            const auto row = [&](const char *name) { return &QTest::newRow(qPrintable(e + QLatin1Char(' ') + QLatin1String(name))); };
            *row("exact") << e << 0 << false << "" << 1 << 0;
            *row("shifted within the window") << e << 3 << false << "" << 1 << 0;
            *row("shifted before the line") << e << -2 << false << "" << 1 << 0;
            *row("beyond the window") << e << 4 << false << "" << 0 << 0;
            *row("two equal amounts on one day") << e << 0 << true << "" << 0 << 1;
            *row("reference decides between twins") << e << 0 << true << "R9,R9," << 1 << 0;
            *row("reference beats nearer date") << e << 2 << false << "R9,R9,X" << 1 << 0;
        }
    }
    void autoMatching()
    {
        QFETCH(QString, engine);
        QFETCH(int, entryShift);
        QFETCH(bool, twin);
        QFETCH(QString, refs);
        QFETCH(int, matched);
        QFETCH(int, ambiguous);
        Bank b(engine);
        // An empty refs splits into one empty element, and QStringList::value returns an empty
        // string past the end, so no clearing number is set.
        const QStringList ref = refs.split(QLatin1Char(','));
        // The candidate entry is shifted from the 3/10 line by entryShift days and carries the
        // entry reference, if one is given.
        const qint64 entry = b.book(D(3, 10).addDays(entryShift), 1, 500, ref.value(1));
        qint64 other = 0;
        if (twin)
            other = b.book(D(3, 10).addDays(entryShift), 1, 500);
        else if (ref.size() > 2)
            other = b.book(D(3, 10), 1, 500, ref.value(2)); // nearer, other reference
        b.book(D(3, 10), 2, 500); // same amount, other direction: never a candidate
        b.statement({{D(3, 10), true, 500, ref.value(0)}});
        // With 3 passed here, the rows above expect shifts of 3 and −2 days to match and 4 days
        // not to.
        const AutoMatchResult r = BankReconcile::autoMatch(b.dm, b.account, {}, {}, 3, 1);
        QCOMPARE(r.matched, matched);
        QCOMPARE(r.ambiguous, ambiguous);
        QCOMPARE(b.matchOf(entry) != 0, matched == 1);
        // The competing entry must stay unmatched, whether the case matched or was ambiguous.
        if (other)
            QCOMPARE(b.matchOf(other), 0);
        // One Inserted log row is expected per automatic match, and none when nothing matched.
        QCOMPARE(b.logRows(ChangeLog::Inserted), matched);
    }

    void manualMatching_data() { testdb::addEngines(); }
    // One line against three entries (a deposit of three receipts), the refusals, unmatching.
    void manualMatching()
    {
        QFETCH(QString, engine);
        Bank b(engine);
        // 100 + 200 + 50 = 350, the amount of line D1; pay is an expense of the same 350.
        const qint64 e1 = b.book(D(3, 3), 1, 100), e2 = b.book(D(3, 4), 1, 200), e3 = b.book(D(3, 4), 1, 50);
        const qint64 pay = b.book(D(3, 4), 2, 350);
        b.statement({{D(3, 5), true, 350, "D1"}, {D(3, 6), true, 10, "D2"}, {D(3, 6), true, 20, "D3"}});
        const QVector<StatementLine> l = b.lines();
        const auto refused = [&](const QVector<qint64> &lines, const QVector<qint64> &entries, const QString &message) {
            try {
                BankReconcile::match(b.dm, b.account, lines, entries, 1);
                QFAIL("match accepted");
            } catch (const DbError &e) {
                QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            }
        };
        // 100 + 200 = 300, which falls short of 350.
        refused({l[0].LineID}, {e1, e2}, QStringLiteral("金额不符"));
        // Adding the expense mixes directions in one match.
        refused({l[0].LineID}, {e1, e2, pay}, BankReconcile::DirectionMessage);
        // Two lines against two entries is many-to-many.
        refused({l[1].LineID, l[2].LineID}, {e1, e2}, BankReconcile::ManyToManyMessage);
        refused({}, {e1}, BankReconcile::SelectBothMessage);
        // The refusals leave no match rows behind.
        QCOMPARE(b.count(QStringLiteral("ReconcileMatch")), 0);
        const qint64 m = BankReconcile::match(b.dm, b.account, {l[0].LineID}, {e1, e2, e3}, 1);
        QVERIFY(m > 0);
        QCOMPARE(b.matchOf(e3), m);
        // Once the line and entries are matched, matching them again is refused.
        refused({l[0].LineID}, {e1, e2, e3}, BankReconcile::AlreadyMatchedMessage);
        // unmatch returns how many matches it removed, here 1. Its ReconcileLine rows go with it,
        // and one Deleted log row is written.
        QCOMPARE(BankReconcile::unmatch(b.dm, {m}), 1);
        QCOMPARE(b.matchOf(e1), 0);
        QCOMPARE(b.count(QStringLiteral("ReconcileLine")), 0);
        QCOMPARE(b.logRows(ChangeLog::Inserted), 1);
        QCOMPARE(b.logRows(ChangeLog::Deleted), 1);
    }

    void closedMonthRefuses_data() { testdb::addEngines(); }
    void closedMonthRefuses()
    {
        QFETCH(QString, engine);
        Bank b(engine);
        const qint64 e1 = b.book(D(3, 3), 1, 100), e2 = b.book(D(3, 4), 1, 70);
        b.statement({{D(3, 3), true, 100, ""}, {D(3, 4), true, 70, ""}});
        const qint64 m = BankReconcile::match(b.dm, b.account, {b.lines()[0].LineID}, {e1}, 1);
        ClosedPeriod::close(b.db(), D(3, 31), true, D(4, 10));
        QVERIFY_THROWS_EXCEPTION(DbError, BankReconcile::unmatch(b.dm, {m}));
        QVERIFY_THROWS_EXCEPTION(DbError, BankReconcile::match(b.dm, b.account, {b.lines()[1].LineID}, {e2}, 1));
        // The unmatched pair inside the closed month is counted in closed rather than matched, and
        // the existing match survives.
        const AutoMatchResult r = BankReconcile::autoMatch(b.dm, b.account, {}, {}, 3, 1);
        QCOMPARE(r.matched, 0);
        QCOMPARE(r.closed, 1);
        QCOMPARE(b.matchOf(e1), m);
        QCOMPARE(b.matchOf(e2), 0);
    }

    void changedEntryLosesMatch_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        for (const QString &e : testdb::engines()) {
            for (const char *c : {"amount", "direction", "account", "delete"})
                QTest::newRow(qPrintable(e + QLatin1Char(' ') + QLatin1String(c))) << e << QString::fromLatin1(c) << false;
            QTest::newRow(qPrintable(e + QLatin1String(" summary"))) << e << QStringLiteral("summary") << true;
        }
    }
    void changedEntryLosesMatch()
    {
        QFETCH(QString, engine);
        QFETCH(QString, change);
        QFETCH(bool, kept);
        Bank b(engine);
        const int other = b.JournalSet::account(QStringLiteral("建行"));
        // The line of 120 is matched to both entries, 100 + 20.
        const qint64 e1 = b.book(D(3, 3), 1, 100), e2 = b.book(D(3, 3), 1, 20);
        b.statement({{D(3, 3), true, 120, ""}});
        BankReconcile::match(b.dm, b.account, {b.lines()[0].LineID}, {e1, e2}, 1);
        if (change == QLatin1String("delete")) {
            JournalStore::deleteEntries(b.dm, {e1}, D(3, 31));
        } else {
            BalanceEntry e = *JournalStore::load(b.db(), e1);
            if (change == QLatin1String("amount"))
                e.Amount = Money::fromUnits(101);
            else if (change == QLatin1String("direction"))
                e.Type = 2;
            else if (change == QLatin1String("account"))
                e.AccountID = other;
            else
                e.Title = QStringLiteral("改了说明");
            JournalStore::saveEntry(b.dm, e);
        }
        // The check is on e2, the untouched entry: changing e1 dissolves the whole match, not only
        // e1's part.
        QCOMPARE(b.matchOf(e2) != 0, kept);
        QCOMPARE(b.count(QStringLiteral("ReconcileLine")), kept ? 1 : 0);
        // Each dissolved match is expected to log exactly one Deleted row.
        QCOMPARE(b.logRows(ChangeLog::Deleted), kept ? 0 : 1);
    }

    void reconciliationStatement_data() { testdb::addEngines(); }
    // A month built from known items: one matched pair and one outstanding item of each kind; the
    // two adjusted balances agree, a wrong bank balance shows "余额不符".
    void reconciliationStatement()
    {
        QFETCH(QString, engine);
        Bank b(engine);
        const qint64 sale = b.book(D(3, 2), 1, 1000);       // matched
        b.book(D(3, 30), 1, 300);                           // 企业已收、银行未收
        const qint64 cheque = b.book(D(3, 31), 2, 120);     // 企业已付、银行未付 (cleared in April)
        b.book(D(4, 3), 2, 55);                             // after the month: not listed
        b.recalcAll();
        ImportTable t = statementTable({{D(3, 2), true, 1000, "S1"}, {D(3, 25), true, 80, "S2", QStringLiteral("利息")},
                                        {D(3, 28), false, 15, "S3", QStringLiteral("手续费")}, {D(4, 2), false, 120, "S4"}});
        // The 余额 column gives the bank balances: 1000, then + 80 = 1080, − 15 = 1065, − 120 = 945.
        t.headings << QStringLiteral("余额");
        const QStringList balances{"1000.00", "1080.00", "1065.00", "945.00"};
        for (int i = 0; i < t.rows.size(); ++i)
            t.rows[i] << balances[i];
        QCOMPARE(BankStatement::store(b.db(), b.account, BankStatement::parse(t), QStringLiteral("s.xlsx"), 1, QString()).added, 4);
        const QVector<StatementLine> l = b.lines();
        BankReconcile::match(b.dm, b.account, {l[0].LineID}, {sale}, 1);
        BankReconcile::match(b.dm, b.account, {l[3].LineID}, {cheque}, 1);

        // D(3, 15) is expected to cover all of March. The book balance 1000 + 300 − 120 = 1180
        // includes the 3/30 and 3/31 entries and leaves out the 4/3 payment.
        const ReconcileSheet s = ReconcileStatement::compute(b.db(), b.account, D(3, 15));
        QCOMPARE(s.bookBalance, Money::fromUnits(1180));
        // The bank balance is 1065, from the last March line; the 4/2 line falls in April.
        QCOMPARE(s.bankBalance, Money::fromUnits(1065));
        QVERIFY(s.bankBalanceShown);
        QCOMPARE(ReconcileSheet::sum(s.bankReceived), Money::fromUnits(80));
        QCOMPARE(ReconcileSheet::sum(s.bankPaid), Money::fromUnits(15));
        QCOMPARE(ReconcileSheet::sum(s.bookReceived), Money::fromUnits(300));
        QCOMPARE(ReconcileSheet::sum(s.bookPaid), Money::fromUnits(120));
        QCOMPARE(s.bankReceived.first().title, QStringLiteral("利息"));
        // 1180 + 80 − 15 = 1245 on the book side. The bank side, 1065 + 300 − 120, is also 1245,
        // so the sheet agrees.
        QCOMPARE(s.adjustedBook(), Money::fromUnits(1245));
        QVERIFY(s.agrees());
        ReportEngine agreed(ReconcileStatement::report(s));
        // Lays out the pages, then paints page 0 onto a small image so that paintedTexts holds
        // that page's texts.
        agreed.paginate();
        QImage img(100, 100, QImage::Format_RGB32);
        QPainter p(&img);
        agreed.paintPage(p, &img, 0);
        const QString text = agreed.paintedTexts().value(0).join(QLatin1Char('|'));
        for (const char *caption : {"企业银行存款日记账余额", "加：银行已收、企业未收", "减：企业已付、银行未付", "调节后余额", "手续费"})
            QVERIFY2(text.contains(QString::fromUtf8(caption)), caption);
        QVERIFY(!text.contains(ReconcileStatement::DisagreeText));

        // April: the cheque cleared; the April payment is the company's only one the bank has not paid.
        const ReconcileSheet april = ReconcileStatement::compute(b.db(), b.account, D(4, 30));
        // The cheque's 4/2 line is matched, so only the 4/3 payment of 55 remains on the
        // company-paid side.
        QVERIFY(april.bookPaid.size() == 1 && april.bookPaid.first().amount == Money::fromUnits(55));

        ReconcileSheet wrong = s;
        // The adjusted bank balance becomes 1066 + 300 − 120 = 1246, one more than the book side's
        // 1245.
        wrong.bankBalance += Money::fromUnits(1);
        const ReportData d = ReconcileStatement::report(wrong);
        QCOMPARE(d.rows.last().first().toString(), ReconcileStatement::DisagreeText);
        // The difference row shows 1245 − 1246 = −1 in its third cell, and the row is flagged as
        // an alert.
        QCOMPARE(d.rows.last().at(2).value<Money>(), Money::fromUnits(-1));
        QVERIFY(d.alertRows.last());
    }
};

QTEST_MAIN(TestReconcile)
#include "tst_reconcile.moc"
