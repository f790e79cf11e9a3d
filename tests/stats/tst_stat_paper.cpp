// The statistics on paper, on both engines: the operator summary printed and as a sheet, its totals
// added up again from the document's own lines; charts written to PDF without a printer.

#include "ReportEngine.h"
#include "SpreadsheetReader.h"
#include "StatExport.h"
#include "StatSummary.h"
#include "tst_stat_fixture.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A printed or exported amount ("1,234.56", "-30.00"; blank is nothing).
Money amountOf(QString text)
{
    text.remove(QLatin1Char(','));
    if (text.isEmpty())
        return Money();
    const std::optional<Money> m = Money::parse(text);
    if (!m)
        qFatal("not an amount: %s", qPrintable(text));
    return *m;
}

struct Sums {
    Money income, payout, balance;
    QStringList texts() const
    {
        const QString f = QStringLiteral(",0.00;-,0.00");
        return {income.format(f), payout.format(f), balance.format(f)};
    }
};

// Operators enough for two printed pages, amounts up to 10^10, some with income or expense only.
Sums fillOperators(StatSet &s, int operators)
{
    const int sales = s.category(QStringLiteral("销售"), 1);
    const int buy = s.category(QStringLiteral("采购"), 2);
    Sums sums;
    for (int i = 0; i < operators; ++i) {
        const QString who = QStringLiteral("经办人%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        const Money in = i == 7 ? Money::fromCents(999999999999LL) : Money::fromCents(123456 + 1001LL * i);
        const Money out = i == 11 ? Money::fromCents(1000000000000LL) : Money::fromCents(50000 + 7LL * i);
        if (i % 5 != 3) {
            s.entry(QDate(2024, 1 + i % 12, 1 + i % 28), 1, in, sales, who);
            sums.income += in;
        }
        if (i % 4 != 1 || i % 5 == 3) {
            s.entry(QDate(2024, 12 - i % 12, 1 + i % 28), 2, out, buy, who);
            sums.payout += out;
        }
    }
    // Outside the period: counted by neither document.
    s.entry(QDate(2023, 12, 31), 1, Money::fromCents(77), sales, QStringLiteral("经办人001"));
    sums.balance = sums.income - sums.payout;
    return sums;
}

} // namespace

class TestStatPaper : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void operatorSummary_data() { testdb::addEngines(); }
    void operatorSummary();

private:
    QTemporaryDir m_dir;
};

// The printed summary and its sheet over a year: headed by what they cover, their 合计 the sums of
// their own lines and of the entries.
void TestStatPaper::operatorSummary()
{
    QFETCH(QString, engine);
    StatSet s(engine);
    const int operators = 90;
    const Sums entries = fillOperators(s, operators);
    const QDate from(2024, 1, 1), to(2024, 12, 31);
    const QVector<StatSummary::UserRow> rows = StatSummary::userSummary(s.db, from, to);
    QCOMPARE(rows.size(), operators);

    ReportEngine report(StatExport::userReport(rows, QStringLiteral("某某公司"), from, to, QDate(2025, 1, 6)));
    const QString pdf = m_dir.filePath(QStringLiteral("operators-%1.pdf").arg(engine));
    QString why;
    QVERIFY2(report.writePdf(pdf, &why, 300), qPrintable(why));
    const int pages = report.pageCount();
    QVERIFY(pages >= 2);
    const QStringList first = report.paintedTexts().first();
    QCOMPARE(first.mid(0, 3), (QStringList{"某某公司", "按经办人员统计", "期间：2024-01-01 至 2024-12-31    经办人员：全部"}));

    // Every operator printed once; the lines added up give the printed 合计.
    Sums printed;
    int lines = 0;
    for (int page = 0; page < pages; ++page) {
        QVERIFY(report.paintedTexts()[page].contains(QStringLiteral("打印日期：2025-01-06")));
        for (const QStringList &cells : report.paintedRows()[page]) {
            QCOMPARE(cells.size(), 5);
            QCOMPARE(cells[0], QString::number(++lines));
            const Money in = amountOf(cells[2]), out = amountOf(cells[3]);
            QCOMPARE(amountOf(cells[4]), in - out);
            printed.income += in;
            printed.payout += out;
            printed.balance += amountOf(cells[4]);
        }
    }
    QCOMPARE(lines, operators);
    const QStringList last = report.paintedTexts().last();
    const int total = int(last.indexOf(QStringLiteral("合计：")));
    QVERIFY(total > 0);
    QCOMPARE(last.mid(total + 1, 3), printed.texts());
    QCOMPARE(printed.texts(), entries.texts());
    QStringList all;
    for (const QStringList &texts : report.paintedTexts())
        all += texts;
    QVERIFY(all.contains(QStringLiteral("9,999,999,999.99")) && all.contains(QStringLiteral("10,000,000,000.00")));

    // The sheet: the same heading, lines and 合计.
    const QString xlsx = m_dir.filePath(QStringLiteral("operators-%1.xlsx").arg(engine));
    QVERIFY2(StatExport::writeUsers(xlsx, rows, QStringLiteral("某某公司"), from, to, {}, &why), qPrintable(why));
    SpreadsheetReader sheet;
    QVERIFY(sheet.open(xlsx));
    QCOMPARE(sheet.text(1, 1), QStringLiteral("按经办人员统计"));
    QCOMPARE(sheet.text(2, 1), QStringLiteral("单位：某某公司"));
    QCOMPARE(sheet.text(3, 1), first[2]);
    Sums listed;
    for (int row = 5; row < 5 + operators; ++row) {
        QCOMPARE(sheet.text(row, 1), QString::number(row - 4));
        listed.income += amountOf(sheet.text(row, 3));
        listed.payout += amountOf(sheet.text(row, 4));
        listed.balance += amountOf(sheet.text(row, 5));
    }
    const int sumRow = 5 + operators;
    QCOMPARE(sheet.text(sumRow, 2), QStringLiteral("合计"));
    QCOMPARE((QStringList{sheet.text(sumRow, 3), sheet.text(sumRow, 4), sheet.text(sumRow, 5)}), listed.texts());
    QCOMPARE(listed.texts(), entries.texts());
    QCOMPARE(sheet.rowCount(), sumRow);

    if (const QString shots = qEnvironmentVariable("RADODA_SHOTS"); !shots.isEmpty()) {
        QFile::copy(pdf, QStringLiteral("%1/operator-summary-%2.pdf").arg(shots, engine));
        QFile::copy(xlsx, QStringLiteral("%1/operator-summary-%2.xlsx").arg(shots, engine));
    }
}

QTEST_MAIN(TestStatPaper)
#include "tst_stat_paper.moc"
