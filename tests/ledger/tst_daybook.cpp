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
        db.exec(QStringLiteral("INSERT INTO ClearingType (ClearingTypeID, ClearingTypeName) VALUES (1, '转帐支票')"));
    }
    void entry(int account, const QDate &date, int type, qint64 cents, const QString &title = QString(), const QString &voucher = QString())
    {
        const Database &db = dm.ADOC_NSM;
        db.exec(QStringLiteral("INSERT INTO Balance (BalanceDate, Type, Money, BalanceTypeID, AccountID, Title, VoucherWord, VoucherNo) "
                               "VALUES (?,?,?,?,?,?,?,?)"),
                {db.toDb(date), type, db.toDb(Money::fromCents(cents)), type == 1 ? 901 : 902, account, title,
                 voucher.left(1), voucher.mid(1)});
    }
    const Database &db() const { return dm.ADOC_NSM; }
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

// Whether the page after this one starts a new year (no carried lines between them).
bool yearPageFollows(const ReportEngine &report, int page)
{
    const auto &rows = report.paintedRows();
    return page + 1 < rows.size() && !rows[page + 1].isEmpty() && rows[page + 1].first().contains(QStringLiteral("上年结转"));
}

// Paints every page of a report, the last first when `backwards` (a paged report then builds each
// page from the state at the start of its first day).
void paintAll(ReportEngine &report, bool backwards)
{
    const int pages = report.paginate();
    QImage image(600, 850, QImage::Format_RGB32);
    QPainter p(&image);
    for (int i = 0; i < pages; ++i)
        report.paintPage(p, &image, backwards ? pages - 1 - i : i);
}

// The paged report of a period prints what the whole book's report prints, page by page.
void comparePaged(const Database &db, const DayBookOptions &o)
{
    QString why;
    const std::optional<DayBook> book = DayBooks::load(db, o, &why);
    QVERIFY2(book, qPrintable(why));
    ReportEngine whole(DayBooks::report(*book, QStringLiteral("某某公司"), o));
    const std::optional<ReportData> data = DayBooks::pagedReport(db, o, QStringLiteral("某某公司"), &why);
    QVERIFY2(data, qPrintable(why));
    ReportEngine paged(*data);
    paintAll(whole, false);
    paintAll(paged, true);
    QCOMPARE(paged.pageCount(), whole.pageCount());
    QCOMPARE(paged.columnEdges(), whole.columnEdges());
    for (int i = 0; i < whole.pageCount(); ++i) {
        QCOMPARE(paged.paintedRows()[i], whole.paintedRows()[i]);
        QCOMPARE(paged.paintedTexts()[i], whole.paintedTexts()[i]);
    }
}

} // namespace

class TestDayBook : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void yearsAndMonthsOnPages_data();
    void yearsAndMonthsOnPages();
    void openingAmountOnTheOpeningLine_data() { testdb::addEngines(); }
    void openingAmountOnTheOpeningLine();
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
        // January's sums before the period belong to January: February's month total starts again.
        QTest::addRow("%s from after the month's last entry", qPrintable(e))
            << e << QDate(2024, 1, 20) << QDate(2024, 2, 29) << true
            << QStringList{"期初余额|||549.50", "收房租|1000.00||1549.50", "本月合计|1000.00|0.00|1549.50",
                           "本年累计|1100.00|50.50|1549.50"};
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
    comparePaged(s.db(), o);
}

namespace {

// The lines a page prints, read back as the document shows them: carried lines, opening lines,
// entries and totals with their amounts; the balance signed from its 借/贷/平 column.
struct PrintedLine {
    QString summary;
    int month = 0;
    Money income, payout, balance;
    bool blankSums = false;   // a carried line without sums
};

Money amount(const QString &text)
{
    return text.isEmpty() ? Money() : Money::parse(QString(text).remove(QLatin1Char(','))).value();
}

QVector<PrintedLine> printedLines(const ReportEngine &report, int page)
{
    const auto column = [&](const QString &caption) {
        const auto &cols = report.data().columns;
        for (int c = 0; c < cols.size(); ++c) {
            if (cols[c].caption == caption)
                return c;
        }
        return 0;
    };
    const int summary = column(QStringLiteral("摘要")), in = column(QStringLiteral("收入(借方)")),
              out = column(QStringLiteral("支出(贷方)")), side = column(QStringLiteral("借或贷")),
              balance = column(QStringLiteral("余额"));
    QVector<PrintedLine> lines;
    for (const QStringList &row : report.paintedRows()[page]) {
        PrintedLine l;
        l.summary = row[summary];
        l.month = row[0].toInt();
        l.income = amount(row[in]);
        l.payout = amount(row[out]);
        l.blankSums = row[in].isEmpty() && row[out].isEmpty();
        l.balance = amount(row[balance]);
        if (row[side] == QStringLiteral("贷"))
            l.balance = -l.balance;
        else if (row[side] == QStringLiteral("平") && !l.balance.isZero())
            l.balance = Money::fromCents(-1); // 平 with an amount: never right
        lines.append(l);
    }
    return lines;
}

} // namespace

void TestDayBook::yearsAndMonthsOnPages_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("account");
    QTest::addColumn<bool>("monthTotals");
    QTest::addColumn<int>("slack");
    for (const QString &e : testdb::engines()) {
        // slack 3: November and its two total lines fill the first page exactly, the month ends at
        // the break; slack 1: its last entry and totals go to the next page together.
        for (int slack : {1, 3}) {
            QTest::addRow("%s cash, month ends at break, slack %d", qPrintable(e), slack) << e << 1 << true << slack;
            QTest::addRow("%s bank, month ends at break, slack %d", qPrintable(e), slack) << e << 2 << true << slack;
        }
        QTest::addRow("%s cash without month totals", qPrintable(e)) << e << 1 << false << 2;
    }
}

// A book over November 2023 to February 2024 whose first page ends at November's end: every page's
// year, the carried lines and every total, read from the printed lines.
void TestDayBook::yearsAndMonthsOnPages()
{
    QFETCH(QString, engine);
    QFETCH(int, account);
    QFETCH(bool, monthTotals);
    QFETCH(int, slack);
    DayBookOptions o;
    o.accountId = account;
    o.from = QDate(2023, 11, 1);
    o.to = QDate(2024, 2, 29);
    o.dayTotals = false;
    o.monthTotals = monthTotals;
    // The bank book on landscape paper: its twelve columns then wrap no text, every line is one
    // line tall and the probe below tells where the first page ends.
    o.orientation = account == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;

    // How many one-line lines the first page holds, from a book of the same columns.
    DayBook probe;
    probe.cash = account == 1;
    probe.from = o.from;
    probe.to = o.to;
    probe.lines = QVector<DayBookLine>(200);
    for (DayBookLine &l : probe.lines) {
        l.date = o.from;
        l.summary = QStringLiteral("十一月99");
        l.category = QStringLiteral("销售回款");
    }
    // The widest amounts of the book below, which decide how wide the text columns are.
    probe.lines[1].income = probe.lines[1].payout = Money::fromCents(1000000000000LL);
    probe.lines[1].balance = Money::fromCents(-999999999999LL);
    probe.lines[1].clearingType = QStringLiteral("转帐支票");
    probe.lines[1].clearingNo = QStringLiteral("ZP0012");
    ReportEngine probeReport(DayBooks::report(probe, QStringLiteral("某某公司"), o));
    probeReport.paginate();
    const int firstPage = probeReport.pageRows().first().second;
    const int november = firstPage - 1 /* opening */ - (monthTotals ? 2 : 1) /* totals */ + 3 - slack;

    BookSet s(engine);
    s.entry(account, QDate(2022, 12, 30), 1, 100000000, QStringLiteral("期初"));
    for (int i = 0; i < november; ++i)
        s.entry(account, QDate(2023, 11, 1 + i * 30 / november), i % 3 ? 2 : 1, 1234567 + i, QStringLiteral("十一月%1").arg(i + 1));
    for (int i = 0; i < 6; ++i)
        s.entry(account, QDate(2023, 12, 4 + 4 * i), i % 2 ? 2 : 1, 2500000 + i, QStringLiteral("十二月%1").arg(i + 1),
                QStringLiteral("记%1").arg(i + 1));
    // January overdraws the account by amounts up to 10^10; February brings it back.
    for (int i = 0; i < 70; ++i)
        s.entry(account, QDate(2024, 1, 1 + i * 31 / 70), 2, i == 0 ? 1000000000000LL : 10000 + i, QStringLiteral("一月%1").arg(i + 1));
    s.entry(account, QDate(2024, 2, 2), 1, 1000000000000LL, QStringLiteral("归还"));
    s.db().exec(QStringLiteral("UPDATE Balance SET ClearingTypeID = 1, ClearingNo = 'ZP0012' WHERE Title = ?"), {QStringLiteral("归还")});
    s.recalc();

    QString why;
    const std::optional<DayBook> book = DayBooks::load(s.db(), o, &why);
    QVERIFY2(book, qPrintable(why));
    ReportEngine report(DayBooks::report(*book, QStringLiteral("某某公司"), o));
    const int pages = report.paginate();
    QImage image(600, 850, QImage::Format_RGB32);
    QPainter p(&image);
    for (int i = 0; i < pages; ++i)
        report.paintPage(p, &image, i);
    p.end();

    Money in, out, yearIn, yearOut, balance;
    bool monthEndAtBreak = false, yearPage = false;
    const QStringList totals{QStringLiteral("本月合计"), QStringLiteral("本年累计"), QStringLiteral("结转下年")};
    for (int page = 0; page < pages; ++page) {
        const QVector<PrintedLine> lines = printedLines(report, page);
        QVERIFY(!lines.isEmpty());
        const QStringList &texts = report.paintedTexts()[page];
        // The year above the month column is the year of the page's lines.
        int year = 0;
        for (const PrintedLine &l : lines) {
            if (l.month == 0)
                continue;
            const int lineYear = l.month >= 11 ? 2023 : 2024;
            QVERIFY2(year == 0 || year == lineYear, qPrintable(QStringLiteral("page %1 mixes years").arg(page + 1)));
            year = lineYear;
        }
        QVERIFY2(texts.contains(QStringLiteral("%1年月").arg(year)), qPrintable(texts.join(QLatin1Char('|'))));
        // A total line never opens a page: it stays with its month.
        const int first = lines[0].summary == QStringLiteral("承前页") ? 1 : 0;
        QVERIFY2(!totals.contains(lines.value(first).summary), qPrintable(QStringLiteral("page %1").arg(page + 1)));
        if (lines[0].summary == QStringLiteral("上年结转") && page > 0) {
            yearPage = true;
            QCOMPARE(report.paintedRows()[page - 1].last().join(QString()).contains(QStringLiteral("结转下年")), true);
        }
        for (const PrintedLine &l : lines) {
            if (l.summary == QStringLiteral("承前页")) {
                // What the page before carried forward, and what continues on this page.
                QCOMPARE(l.income, in);
                QCOMPARE(l.payout, out);
                QCOMPARE(l.balance, balance);
            } else if (l.summary == QStringLiteral("上年结转") || l.summary == QStringLiteral("期初余额")) {
                if (l.summary == QStringLiteral("上年结转"))
                    yearIn = yearOut = Money();
                in = out = Money();
                balance = l.balance;
            } else if (l.summary == QStringLiteral("本月合计")) {
                QCOMPARE(l.income, in);
                QCOMPARE(l.payout, out);
                QCOMPARE(l.balance, balance);
            } else if (l.summary == QStringLiteral("本年累计")) {
                QCOMPARE(l.income, yearIn);
                QCOMPARE(l.payout, yearOut);
                if (monthTotals)
                    in = out = Money(); // the month is closed
            } else if (l.summary == QStringLiteral("结转下年") || l.summary == QStringLiteral("过次页")) {
                QCOMPARE(l.balance, balance);
                if (l.summary == QStringLiteral("过次页")) {
                    QCOMPARE(l.income, in);
                    QCOMPARE(l.payout, out);
                    QCOMPARE(l.blankSums, in.isZero() && out.isZero() && monthTotals);
                    if (page == 0)
                        monthEndAtBreak = l.blankSums;
                }
            } else {
                // An entry: the balance runs on from the line before.
                in += l.income;
                out += l.payout;
                yearIn += l.income;
                yearOut += l.payout;
                balance = balance + l.income - l.payout;
                QCOMPARE(l.balance, balance);
            }
        }
        QCOMPARE(texts.contains(QStringLiteral("过次页")), page + 1 < pages && !yearPageFollows(report, page));
        QVERIFY(texts.contains(QStringLiteral("第 %1 页 共 %2 页").arg(page + 1).arg(pages)));
        QVERIFY(texts.contains(QStringLiteral("出纳：__________    审核：__________")));
        QVERIFY(texts.contains(QStringLiteral("打印日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    }
    QVERIFY(yearPage);
    // The first page ends with November closed (only the balance carries) or in its middle.
    QCOMPARE(monthEndAtBreak, monthTotals && slack == 3);
    // The book ends with the account's balance, overdrawn in January (贷) and back in February.
    QCOMPARE(balance, book->closing);
    QCOMPARE(book->closing, s.db().money(s.db().scalar(QStringLiteral("SELECT Balance FROM Account WHERE AccountID = ?"), {account})));
    // One amount format on every line; the bank book's settlement columns.
    QStringList all;
    for (const QStringList &texts : report.paintedTexts())
        all += texts;
    QVERIFY(all.contains(QStringLiteral("10,000,000,000.00")));
    QCOMPARE(report.caption(3, 0) == QStringLiteral("结算方式"), account == 2);
    if (account == 2)
        QVERIFY(all.contains(QStringLiteral("ZP0012")));

    // The paged report prints the same pages, also from the middle of a month or after its last
    // entry (the month's sums from the account index), painted last page first.
    for (const QDate &from : {o.from, QDate(2023, 11, 17), QDate(2023, 12, 20), QDate(2023, 12, 25)}) {
        DayBookOptions part = o;
        part.from = from;
        comparePaged(s.db(), part);
        if (QTest::currentTestFailed())
            return;
    }

    if (const QString shots = qEnvironmentVariable("RADODA_SHOTS"); !shots.isEmpty() && slack == 3) {
        const QString name = QStringLiteral("%1/daybook-%2-%3.pdf").arg(shots, account == 1 ? QStringLiteral("cash") : QStringLiteral("bank"), engine);
        QVERIFY2(ReportEngine(report.data()).writePdf(name, &why), qPrintable(why));
    }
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

// The account's opening amount (an entry of "初始余额") stands in the "期初余额" line, in the period
// that starts with it and before it, and is never an income of "本月合计" or "本年累计".
void TestDayBook::openingAmountOnTheOpeningLine()
{
    QFETCH(QString, engine);
    BookSet s(engine);
    const Database &db = s.db();
    db.exec(QStringLiteral("INSERT INTO Balance (BalanceDate, Type, Money, BalanceTypeID, AccountID, Title) VALUES (?,1,?,?,1,?)"),
            {db.toDb(QDate(2024, 3, 1)), db.toDb(Money::fromCents(500000)),
             TDM_Main::FindBalanceTypeIdByName(db, QStringLiteral("初始余额")), QStringLiteral("初始余额")});
    s.entry(1, QDate(2024, 3, 5), 1, 700000, QStringLiteral("货款"));
    s.entry(1, QDate(2024, 3, 6), 2, 20000, QStringLiteral("文具"));
    s.entry(1, QDate(2024, 4, 2), 1, 10000, QStringLiteral("退款"));
    s.recalc();
    auto totals = [](const DayBook &book, DayBookLine::Kind kind) { // the last line of the kind
        QString out = QStringLiteral("none");
        for (const DayBookLine &l : book.lines)
            if (l.kind == kind)
                out = money(l.income) + QLatin1Char('/') + money(l.payout) + QLatin1Char('/') + money(l.balance);
        return out;
    };
    for (const QDate &from : {QDate(2024, 3, 1), QDate(2024, 2, 1)}) {
        DayBookOptions o;
        o.accountId = 1;
        o.from = from;
        o.to = QDate(2024, 3, 31);
        QString why;
        const std::optional<DayBook> book = DayBooks::load(db, o, &why);
        QVERIFY2(book, qPrintable(why));
        QCOMPARE(book->lines.first().kind, DayBookLine::Opening);
        QCOMPARE(book->lines.first().summary, QStringLiteral("期初余额"));
        QCOMPARE(money(book->lines.first().balance), QStringLiteral("5000.00"));
        for (const DayBookLine &l : book->lines)
            QVERIFY2(l.kind != DayBookLine::Entry || l.summary != QLatin1String("初始余额"), "the opening amount is an entry line");
        QCOMPARE(money(book->income), QStringLiteral("7000.00"));
        QCOMPARE(totals(*book, DayBookLine::MonthTotal), QStringLiteral("7000.00/200.00/11800.00"));
        QCOMPARE(totals(*book, DayBookLine::YearTotal), QStringLiteral("7000.00/200.00/11800.00"));
    }
    DayBookOptions april;
    april.accountId = 1;
    april.from = QDate(2024, 4, 1);
    april.to = QDate(2024, 4, 30);
    const std::optional<DayBook> book = DayBooks::load(db, april);
    QVERIFY(book);
    QCOMPARE(money(book->lines.first().balance), QStringLiteral("11800.00"));
    QCOMPARE(totals(*book, DayBookLine::YearTotal), QStringLiteral("7100.00/200.00/11900.00"));
}

QTEST_MAIN(TestDayBook)
#include "tst_daybook.moc"
