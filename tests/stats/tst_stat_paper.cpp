// The statistics on paper, on both engines: the operator summary printed and as a sheet, its totals
// added up again from the document's own lines; charts written to PDF without a printer.

#include "ChartDocument.h"
#include "ChartRenderer.h"
#include "PdfText.h"
#include "ReportEngine.h"
#include "SpreadsheetReader.h"
#include "StatExport.h"
#include "StatSummary.h"
#include "tst_stat_fixture.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A printed or exported amount ("1,234.56", "-30.00"; blank is nothing).
Money amountOf(QString text)
{
    // Commas are stripped so Money::parse sees 1234.56. A blank cell becomes a zero Money that
    // adds nothing to a sum, and any other text that does not parse stops the run.
    text.remove(QLatin1Char(','));
    if (text.isEmpty())
        return Money();
    const std::optional<Money> m = Money::parse(text);
    if (!m)
        qFatal("not an amount: %s", qPrintable(text));
    return *m;
}

// Running totals for income, expense and balance. texts() formats all three with one pattern so
// totals from the entries, the printed pages and the sheet can be compared as strings.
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
        // The two extremes: i = 7 earns 999999999999 cents (9,999,999,999.99) and i = 11 spends
        // 10^12 cents (10,000,000,000.00), the two texts checked on the printed pages. Every other
        // amount differs per operator, e.g. i = 2 earns 1234.56 + 20.02.
        const Money in = i == 7 ? Money::fromCents(999999999999LL) : Money::fromCents(123456 + 1001LL * i);
        const Money out = i == 11 ? Money::fromCents(1000000000000LL) : Money::fromCents(50000 + 7LL * i);
        // i % 5 == 3 gives an operator no income; the expense condition below is forced true for
        // that case, so every operator gets at least one entry and a row of its own.
        if (i % 5 != 3) {
            // Month 1 + i % 12 and day 1 + i % 28 are valid dates in every month of 2024, so all
            // these entries fall inside the year.
            s.entry(QDate(2024, 1 + i % 12, 1 + i % 28), 1, in, sales, who);
            sums.income += in;
        }
        // i % 4 == 1 without i % 5 == 3 skips the expense, e.g. i = 1 and i = 21 have income only.
        if (i % 4 != 1 || i % 5 == 3) {
            s.entry(QDate(2024, 12 - i % 12, 1 + i % 28), 2, out, buy, who);
            sums.payout += out;
        }
    }
    // Outside the period: counted by neither document.
    s.entry(QDate(2023, 12, 31), 1, Money::fromCents(77), sales, QStringLiteral("经办人001"));
    // The sums cover only 2024, so the 0.77 entry above never reaches them.
    sums.balance = sums.income - sums.payout;
    return sums;
}

// The yearly table's expense pie: every amount negative, a few large ones and many small ones.
ChartData expensePie(int categories)
{
    ChartData d;
    d.kind = ChartData::Pie;
    d.title = {QStringLiteral("2024年度收支分类汇总")};
    QVector<double> values;
    for (int i = 0; i < categories; ++i) {
        d.labels << QStringLiteral("费用%1").arg(i + 1);
        // The first three slices are -750000, -500000 and -250000; the rest are -(0.5 + i), so 费用4
        // is -3.5 and 费用9 is -8.5. With nine categories the total is -1,500,036.
        values << (i < 3 ? -250000.0 * (3 - i) : -(0.5 + i));
    }
    d.series = {ChartSeries{QString(), QColor(), values}};
    return d;
}

bool anyOverlap(const QVector<QRectF> &rects)
{
    // Compares every pair once, so a label touching any other counts, not only its neighbour.
    for (int i = 0; i < rects.size(); ++i)
        for (int j = i + 1; j < rects.size(); ++j)
            if (rects[i].intersects(rects[j]))
                return true;
    return false;
}

ChartRenderer::ChartGeometry painted(const ChartData &d, const ChartSettings &s, QSize size, QImage *image = nullptr)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    ChartRenderer::ChartGeometry g;
    ChartRenderer::paint(p, QRectF(QPointF(0, 0), size), d, s, 1.0, &g);
    // The painter is ended before the image is copied or saved, so every stroke is in it.
    p.end();
    if (image)
        *image = img;
    if (const QString shots = qEnvironmentVariable("RADODA_SHOTS"); !shots.isEmpty())
        img.save(QStringLiteral("%1/chart-%2.png").arg(shots, QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(','))));
    return g;
}

} // namespace

class TestStatPaper : public QObject {
    Q_OBJECT
private slots:
    // Every PDF and sheet is written into this one temporary directory, which goes away with the
    // test object.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // addEngines supplies the engine column, so the summary test runs once per database engine.
    void operatorSummary_data() { testdb::addEngines(); }
    void operatorSummary();
    void pieLabels_data();
    void pieLabels();
    void barMarks_data();
    void barMarks();
    void chartPdf();

private:
    QTemporaryDir m_dir;
};

// The printed summary and its sheet over a year: headed by what they cover, their 合计 the sums of
// their own lines and of the entries.
void TestStatPaper::operatorSummary()
{
    QFETCH(QString, engine);
    StatSet s(engine);
    // Ninety operators is enough for two printed pages.
    const int operators = 90;
    const Sums entries = fillOperators(s, operators);
    const QDate from(2024, 1, 1), to(2024, 12, 31);
    const QVector<StatSummary::UserRow> rows = StatSummary::userSummary(s.db, from, to);
    // fillOperators gives every operator at least one entry in 2024, hence exactly one row each.
    QCOMPARE(rows.size(), operators);

    // A fixed print date keeps the footer predictable; each page is checked for 打印日期：2025-01-06.
    ReportEngine report(StatExport::userReport(rows, QStringLiteral("某某公司"), from, to, QDate(2025, 1, 6)));
    const QString pdf = m_dir.filePath(QStringLiteral("operators-%1.pdf").arg(engine));
    QString why;
    QVERIFY2(report.writePdf(pdf, &why, 300), qPrintable(why));
    const int pages = report.pageCount();
    QVERIFY(pages >= 2);
    const QStringList first = report.paintedTexts().first();
    // Page one opens with the company, the report title and the period line, which names every
    // operator as 全部 because no operator filter is given.
    QCOMPARE(first.mid(0, 3), (QStringList{"某某公司", "按经办人员统计", "期间：2024-01-01 至 2024-12-31    经办人员：全部"}));

    // Every operator printed once; the lines added up give the printed 合计.
    Sums printed;
    int lines = 0;
    for (int page = 0; page < pages; ++page) {
        QVERIFY(report.paintedTexts()[page].contains(QStringLiteral("打印日期：2025-01-06")));
        for (const QStringList &cells : report.paintedRows()[page]) {
            QCOMPARE(cells.size(), 5);
            // Each row has five cells: number, name, income, expense, balance. The numbers run on
            // across pages, so the nth row on any page must read n.
            QCOMPARE(cells[0], QString::number(++lines));
            const Money in = amountOf(cells[2]), out = amountOf(cells[3]);
            // A blank income or expense counts as zero here, so an income-only operator's balance
            // equals its income.
            QCOMPARE(amountOf(cells[4]), in - out);
            printed.income += in;
            printed.payout += out;
            printed.balance += amountOf(cells[4]);
        }
    }
    QCOMPARE(lines, operators);
    const QStringList last = report.paintedTexts().last();
    // The three texts after the 合计： label are the printed totals; total > 0 confirms the label was
    // found and is not the page's first text.
    const int total = int(last.indexOf(QStringLiteral("合计：")));
    QVERIFY(total > 0);
    QCOMPARE(last.mid(total + 1, 3), printed.texts());
    // Equal to the sums from fillOperators, which also proves the 2023 entry of 0.77 is left out.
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
    // Cells are addressed as (row, column) from 1: title, company and period on rows 1 to 3, the
    // operator lines from row 5, so row r carries number r - 4.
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
    // With 90 operators the 合计 row is row 95 and must be the sheet's last row.
    QCOMPARE(sheet.rowCount(), sumRow);

    if (const QString shots = qEnvironmentVariable("RADODA_SHOTS"); !shots.isEmpty()) {
        // Copies kept for inspection only when RADODA_SHOTS names a directory.
        QFile::copy(pdf, QStringLiteral("%1/operator-summary-%2.pdf").arg(shots, engine));
        QFile::copy(xlsx, QStringLiteral("%1/operator-summary-%2.xlsx").arg(shots, engine));
    }
}

void TestStatPaper::pieLabels_data()
{
    QTest::addColumn<int>("categories");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("legend");
    QTest::addColumn<bool>("view3D");
    QTest::newRow("nine, small slices crowd") << 9 << QSize(760, 420) << true << true;
    QTest::newRow("nine, no legend") << 9 << QSize(760, 420) << false << false;
    QTest::newRow("forty, legend in columns") << 40 << QSize(1100, 520) << true << false;
    QTest::newRow("forty in a small chart") << 40 << QSize(520, 300) << true << false;
}

// An expense pie is drawn (its amounts are negative), every slice's name, amount and share is in
// the legend, and the labels beside the slices never run into each other or off the chart.
void TestStatPaper::pieLabels()
{
    QFETCH(int, categories);
    QFETCH(QSize, size);
    QFETCH(bool, legend);
    QFETCH(bool, view3D);
    const ChartData d = expensePie(categories);
    ChartSettings s;
    s.legendVisible = legend;
    s.view3D = view3D;
    QImage img;
    const ChartRenderer::ChartGeometry g = painted(d, s, size, &img);

    int largest = 0; // pixels of the largest slice's colour
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            largest += img.pixelColor(x, y) == ChartData::paletteColor(0);
    // Only pixels exactly in the first palette colour count, so anti-aliased edges add nothing;
    // more than 400 of them shows the largest slice is drawn although every value is negative.
    QVERIFY2(largest > 400, qPrintable(QString::number(largest)));

    double shares = 0;
    for (int i = 0; i < categories; ++i)
        shares += ChartRenderer::shareText(d.series[0].values, i).chopped(1).toDouble();
    QVERIFY(qAbs(shares - 100) < 0.01 * categories);
    // Nine slices: 750000 of 1,500,036 is 49.9988%, shown as 50.00%. Forty slices add -3.5 through
    // -39.5, a total of 1,500,795.5, so the share is 49.97%.
    QCOMPARE(ChartRenderer::shareText(d.series[0].values, 0), categories == 9 ? QStringLiteral("50.00%") : QStringLiteral("49.97%"));
    if (legend) {
        QCOMPARE(g.legendTexts.size(), categories);
        // A legend entry is the name, the grouped amount and the share, separated by two spaces.
        QCOMPARE(g.legendTexts[0], QStringLiteral("费用1  -750,000  ") + ChartRenderer::shareText(d.series[0].values, 0));
    }

    QVERIFY(!g.sliceLabels.isEmpty());
    QVERIFY(!anyOverlap(g.sliceLabels));
    for (const QRectF &r : g.sliceLabels)
        QVERIFY2(QRectF(QPointF(0, 0), size).contains(r), qPrintable(QStringLiteral("%1,%2").arg(r.x()).arg(r.y())));
    if (categories == 9) {
        // Room for every label: the large slices and the small ones alike.
        QCOMPARE(g.sliceLabels.size(), categories);
        // 费用4 is 3.5 of 1,500,036, well under 0.01%. With a legend its slice label leaves out the
        // amount; without one the amount -3.5 is shown too.
        QVERIFY(g.sliceTexts.contains(legend ? QStringLiteral("费用4 <0.01%") : QStringLiteral("费用4 -3.5 <0.01%")));
    } else {
        // Only as many as fit; the legend has them all.
        QVERIFY(g.sliceLabels.size() < categories);
        QVERIFY(g.sliceTexts.contains(QStringLiteral("费用1 49.97%")));
    }
}

void TestStatPaper::barMarks_data()
{
    QTest::addColumn<int>("bars");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("upright");
    QTest::newRow("three, wide") << 3 << 700 << false;
    QTest::newRow("nine large amounts") << 9 << 640 << true;
    QTest::newRow("twelve, narrow, 3-D") << 12 << 480 << true;
}

// Every bar carries its amount: lying above the bars while they fit side by side, upright when not;
// none covers another.
void TestStatPaper::barMarks()
{
    QFETCH(int, bars);
    QFETCH(int, width);
    QFETCH(bool, upright);
    ChartData d;
    d.kind = ChartData::Bar;
    QStringList expected;
    QVector<double> values;
    for (int i = 0; i < bars; ++i) {
        d.labels << QStringLiteral("分类%1").arg(i + 1);
        // Only bar 5 is negative; the others fall by one million each from 98765432.1, e.g. bar 3
        // is 96765432.1.
        values << (i == 4 ? -1234567.89 : 98765432.1 - 1000000.0 * i);
        expected << ChartRenderer::valueText(values.last());
    }
    d.series = {ChartSeries{QString(), QColor(), values}};
    ChartSettings s;
    // Only the twelve-bar row draws in 3-D.
    s.view3D = bars == 12;
    const ChartRenderer::ChartGeometry g = painted(d, s, QSize(width, 380));
    // One mark per bar, in bar order, each worded exactly as valueText words its value.
    QCOMPARE(g.markTexts, expected);
    QCOMPARE(g.marksUpright, upright);
    QVERIFY(!anyOverlap(g.marks));
    for (const QRectF &m : g.marks)
        QVERIFY2(QRectF(0, 0, width, 380).contains(m), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(m.x()).arg(m.y()).arg(m.width()).arg(m.height())));
}

// A chart on paper without a printer: one page, its title, labels, amounts and shares as text.
void TestStatPaper::chartPdf()
{
    ChartData pie = expensePie(9);
    ChartSettings s;
    ChartDocument doc(pie, s);
    QCOMPARE(doc.documentTitle(), QStringLiteral("2024年度收支分类汇总"));
    // The whole pie fits on one page.
    QCOMPARE(doc.paginate(), 1);
    const QString file = m_dir.filePath(QStringLiteral("chart-pie.pdf"));
    QString why;
    QVERIFY2(doc.writePdf(file, &why, 300), qPrintable(why));
    const QString text = pdfText(file, 1);
    // Extracted PDF text has no spaces between a label's parts, so name, amount and share are
    // matched run together; 费用3 is 250000 of 1,500,036, i.e. 16.67%, and 费用9 is -8.5 at under
    // 0.01%.
    for (const QString &t : {QStringLiteral("2024年度收支分类汇总"), QStringLiteral("费用1-750,00050.00%"), QStringLiteral("费用316.67%"),
                             QStringLiteral("费用9-8.5<0.01%")})
        QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" in ") + text));

    // The same nine values as bars, legend below, on a portrait page.
    ChartData bar = pie;
    bar.kind = ChartData::Bar;
    bar.legend = ChartData::LegendBottom;
    ChartDocument bars(bar, s, QPageLayout::Portrait);
    const QString barFile = m_dir.filePath(QStringLiteral("chart-bar.pdf"));
    QVERIFY2(bars.writePdf(barFile, &why, 300), qPrintable(why));
    QVERIFY(pdfText(barFile, 1).contains(QStringLiteral("-750,000")));
    // Writing into a directory that does not exist fails, and why starts with 文件无法写入：.
    QVERIFY(!ChartDocument(bar, s).writePdf(m_dir.filePath(QStringLiteral("no/such/dir/c.pdf")), &why));
    QVERIFY(why.startsWith(QStringLiteral("文件无法写入：")));

    if (const QString shots = qEnvironmentVariable("RADODA_SHOTS"); !shots.isEmpty()) {
        QFile::copy(file, shots + QStringLiteral("/chart-pie.pdf"));
        QFile::copy(barFile, shots + QStringLiteral("/chart-bar.pdf"));
    }
}

QTEST_MAIN(TestStatPaper)
#include "tst_stat_paper.moc"
