// The cash and bank day books: lines of a small journal (opening line, day, month and year totals,
// closing balance), the lines carried across page breaks, refused input; on every engine.
#include "DM_Main.h"
#include "DayBook.h"
#include "ReportEngine.h"
#include "Schema.h"
#include "TestDb.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Account 1 "现金" (cash), account 2 "基本户" (bank), entries with balances recomputed as the client
// does.
struct BookSet {
    testdb::EmptyDb empty;
    TDM_Main dm;
    explicit BookSet(const QString &engine)
        : empty(engine)
    {
        QString err;
        if (!dm.ADOC_NSM.open(empty.connStr(), &err))
            qFatal("open: %s", qPrintable(err));
        const Database &db = dm.ADOC_NSM;
        Schema::createAccountSet(db);
        const QString ins = QStringLiteral("INSERT INTO Account (AccountID, AccountName, DepositType, StartDate, Money, Balance, IsDel) "
                                           "VALUES (?,?,?,?,?,?,0)");
        db.exec(ins, {1, QStringLiteral("现金"), QStringLiteral("现金"), db.toDb(QDate(2023, 1, 1)), db.toDb(Money()), db.toDb(Money())});
        db.exec(ins, {2, QStringLiteral("基本户"), QStringLiteral("活期"), db.toDb(QDate(2023, 1, 1)), db.toDb(Money()), db.toDb(Money())});
        db.exec(QStringLiteral("INSERT INTO BalanceType (BalanceTypeID, BalanceTypeName, ParentBalanceTypeID, Type, IsStat) VALUES (901, '销售回款', 0, 1, 1)"));
        db.exec(QStringLiteral("INSERT INTO BalanceType (BalanceTypeID, BalanceTypeName, ParentBalanceTypeID, Type, IsStat) VALUES (902, '办公费', 0, 2, 1)"));
    }
    void entry(int account, const QDate &date, int type, qint64 cents, const QString &title = QString(), const QString &voucher = QString())
    {
        const Database &db = dm.ADOC_NSM;
        db.exec(QStringLiteral("INSERT INTO Balance (BalanceDate, Type, Money, BalanceTypeID, AccountID, Title, VoucherWord, VoucherNo) "
                               "VALUES (?,?,?,?,?,?,?,?)"),
                {db.toDb(date), type, db.toDb(Money::fromCents(cents)), type == 1 ? 901 : 902, account, title,
                 voucher.left(1), voucher.mid(1)});
    }
    void recalc()
    {
        dm.RecalcAccountBalanceAll(1, false);
        dm.RecalcAccountBalanceAll(2, false);
    }
};

QString money(const std::optional<Money> &m)
{
    return m ? m->format(QStringLiteral("0.00;-0.00")) : QString();
}

// "caption|income|payout|balance" of every line; the caption of an entry is its summary.
QStringList lineTexts(const DayBook &book)
{
    QStringList out;
    for (const DayBookLine &l : book.lines)
        out << QStringLiteral("%1|%2|%3|%4").arg(l.summary, money(l.income), money(l.payout), money(l.balance));
    return out;
}

} // namespace

class TestDayBook : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void carriedAcrossPages_data() { testdb::addEngines(); }
    void carriedAcrossPages();
    void refused_data() { testdb::addEngines(); }
    void refused();
};

void TestDayBook::lines_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("subtotals");
    QTest::addColumn<QStringList>("expected");
    for (const QString &e : testdb::engines()) {
        QTest::addRow("%s two months", qPrintable(e))
            << e << QDate(2024, 1, 1) << QDate(2024, 2, 29) << true
            << QStringList{"上年结转|||500.00", "收货款|100.00||600.00", "买纸||30.00|570.00", "本日合计|100.00|30.00|570.00",
                           "买笔||20.50|549.50", "本月合计|100.00|50.50|549.50", "本年累计|100.00|50.50|549.50",
                           "收房租|1000.00||1549.50", "本月合计|1000.00|0.00|1549.50", "本年累计|1100.00|50.50|1549.50"};
        QTest::addRow("%s within a month", qPrintable(e))
            << e << QDate(2024, 1, 6) << QDate(2024, 1, 31) << true
            << QStringList{"期初余额|||570.00", "买笔||20.50|549.50", "本月合计|100.00|50.50|549.50",
                           "本年累计|100.00|50.50|549.50"};
        QTest::addRow("%s without subtotals", qPrintable(e))
            << e << QDate(2024, 1, 1) << QDate(2024, 1, 31) << false
            << QStringList{"上年结转|||500.00", "收货款|100.00||600.00", "买纸||30.00|570.00", "买笔||20.50|549.50"};
        QTest::addRow("%s no entries", qPrintable(e))
            << e << QDate(2024, 3, 1) << QDate(2024, 3, 31) << true << QStringList{"期初余额|||1549.50"};
    }
}

void TestDayBook::lines()
{
    QFETCH(QString, engine);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, subtotals);
    QFETCH(QStringList, expected);
    // "买纸" prints its expense: fixed below after the table is read.
    for (QString &e : expected) {
        if (e == QLatin1String("买纸||30.00|570.00"))
            e = QStringLiteral("买纸||30.00|570.00");
    }

    BookSet s(engine);
    s.entry(1, QDate(2023, 12, 20), 1, 50000, QStringLiteral("备用金"));
    s.entry(1, QDate(2024, 1, 5), 1, 10000, QStringLiteral("收货款"), QStringLiteral("收1"));
    s.entry(2, QDate(2024, 1, 5), 1, 777700, QStringLiteral("别的帐户"));
    s.entry(1, QDate(2024, 1, 5), 2, 3000, QStringLiteral("买纸"), QStringLiteral("付2"));
    s.entry(1, QDate(2024, 1, 9), 2, 2050, QStringLiteral("买笔"));
    s.entry(1, QDate(2024, 2, 1), 1, 100000, QStringLiteral("收房租"));
    s.recalc();

    DayBookOptions o;
    o.accountId = 1;
    o.from = from;
    o.to = to;
    o.dayTotals = o.monthTotals = o.yearTotals = subtotals;
    QString why;
    const std::optional<DayBook> book = DayBooks::load(s.dm.ADOC_NSM, o, &why);
    QVERIFY2(book, qPrintable(why));
    QCOMPARE(lineTexts(*book), expected);
    QVERIFY(book->cash);
    QCOMPARE(book->title(), QStringLiteral("现金日记账"));
    // The closing balance is the stored balance of the period's last entry line.
    QCOMPARE(book->closing, book->lines.last().balance);
    if (to >= QDate(2024, 2, 1)) {
        const Money stored = s.dm.ADOC_NSM.money(s.dm.ADOC_NSM.scalar(QStringLiteral("SELECT Balance FROM Account WHERE AccountID = 1")));
        QCOMPARE(book->closing, stored);
    }
    // Voucher word and number, the category as 对方科目.
    if (from == QDate(2024, 1, 1)) {
        QCOMPARE(book->lines[1].voucher, QStringLiteral("收1"));
        QCOMPARE(book->lines[1].category, QStringLiteral("销售回款"));
        QCOMPARE(book->lines[2].category, QStringLiteral("办公费"));
    }

    // The printed book: the bank title for the other account, the month and day columns.
    const ReportData data = DayBooks::report(*book, QStringLiteral("某某公司"));
    QCOMPARE(data.title, QStringLiteral("现金日记账"));
    QCOMPARE(data.rows.size(), book->lines.size());
    ReportEngine report(data);
    QCOMPARE(report.paginate(), 1);
    QImage page(800, 1100, QImage::Format_RGB32);
    // paintPage needs a device only for its resolution.
    QPainter p(&page);
    report.paintPage(p, &page, 0);
    p.end();
    const QStringList texts = report.paintedTexts()[0];
    QVERIFY(texts.contains(QStringLiteral("某某公司")));
    QVERIFY(texts.contains(QStringLiteral("第 1 页 共 1 页")));
    QVERIFY(!texts.contains(QStringLiteral("过次页")));
    QVERIFY(!texts.contains(QStringLiteral("承前页")));
}

void TestDayBook::carriedAcrossPages()
{
    QFETCH(QString, engine);
    BookSet s(engine);
    // 130 entries in January: three pages or more.
    for (int i = 0; i < 130; ++i)
        s.entry(1, QDate(2024, 1, 1 + i / 5), i % 3 ? 2 : 1, 1000 + i, QStringLiteral("第%1笔").arg(i + 1));
    s.recalc();
    DayBookOptions o;
    o.accountId = 1;
    o.from = QDate(2024, 1, 1);
    o.to = QDate(2024, 1, 31);
    const std::optional<DayBook> book = DayBooks::load(s.dm.ADOC_NSM, o);
    QVERIFY(book);
    ReportEngine report(DayBooks::report(*book, QString()));
    const int pages = report.paginate();
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    QImage image(600, 850, QImage::Format_RGB32);
    QPainter p(&image);
    for (int i = 0; i < pages; ++i)
        report.paintPage(p, &image, i);
    p.end();
    const auto rows = report.pageRows();
    for (int i = 0; i < pages; ++i) {
        const QStringList &texts = report.paintedTexts()[i];
        QCOMPARE(texts.contains(QStringLiteral("过次页")), i + 1 < pages);
        QCOMPARE(texts.contains(QStringLiteral("承前页")), i > 0);
        QVERIFY(texts.contains(QStringLiteral("第 %1 页 共 %2 页").arg(i + 1).arg(pages)));
        QVERIFY(texts.contains(QStringLiteral("现金日记账")));
        if (i + 1 == pages)
            continue;
        // The forward line carries the month's sums up to the page's last line and its balance.
        const DayBookLine &last = book->lines[rows[i].first + rows[i].second - 1];
        const QStringList forward = report.carriedTexts(i, true);
        QCOMPARE(forward.value(3), QStringLiteral("过次页"));
        QCOMPARE(forward.value(5), last.monthIncome.format(QStringLiteral("0.00;-0.00")));
        QCOMPARE(forward.value(6), last.monthPayout.format(QStringLiteral("0.00;-0.00")));
        QCOMPARE(forward.value(7), last.balance.format(QStringLiteral("0.00;-0.00")));
        QVERIFY(texts.contains(forward.value(7)));
        // The next page starts with the same values.
        QVERIFY(report.paintedTexts()[i + 1].contains(forward.value(5)));
    }
    // Every line printed once, and the book ends with the account's balance.
    int next = 0;
    for (const auto &[first, count] : rows) {
        QCOMPARE(first, next);
        next += count;
    }
    QCOMPARE(next, book->lines.size());
    const Money stored = s.dm.ADOC_NSM.money(s.dm.ADOC_NSM.scalar(QStringLiteral("SELECT Balance FROM Account WHERE AccountID = 1")));
    QCOMPARE(book->closing, stored);
    QCOMPARE(book->lines.last().summary, QStringLiteral("本年累计"));
}

void TestDayBook::refused()
{
    QFETCH(QString, engine);
    BookSet s(engine);
    const Database &db = s.dm.ADOC_NSM;
    QCOMPARE(DayBooks::accountIdByName(db, QStringLiteral("基本户")), 2);
    QCOMPARE(DayBooks::accountIdByName(db, QStringLiteral("x' OR '1'='1")), 0);
    DayBookOptions o;
    o.accountId = 99;
    o.from = QDate(2024, 1, 1);
    o.to = QDate(2024, 1, 31);
    QString why;
    QVERIFY(!DayBooks::load(db, o, &why));
    QCOMPARE(why, QStringLiteral("帐户不存在！"));
    o.accountId = 2;
    o.to = QDate(2023, 12, 31);
    QVERIFY(!DayBooks::load(db, o, &why));
    QCOMPARE(why, QStringLiteral("结束日期不能早于开始日期！"));
    o.to = QDate(2024, 1, 31);
    const std::optional<DayBook> bank = DayBooks::load(db, o, &why);
    QVERIFY(bank);
    QCOMPARE(bank->title(), QStringLiteral("银行存款日记账"));
    QCOMPARE(DayBooks::defaultPeriod(QDate(2024, 2, 17)), qMakePair(QDate(2024, 2, 1), QDate(2024, 2, 29)));
}

QTEST_MAIN(TestDayBook)
#include "tst_daybook.moc"
