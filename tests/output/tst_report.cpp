// The report engine: pagination, bands, totals and the PDF file; the printed journal.

#include "ReportDefs.h"
#include "ReportEngine.h"
#include "MoneyToChinese.h"
#include "PdfText.h"
#include "Receipt.h"
#include "TrbPrintPreview.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Counts page objects by matching "/Type /Page" not followed by s or another word character, so
// "/Pages" tree nodes are left out; returns -1 if the file cannot be opened.
int pdfPageCount(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

QVector<ReportDefs::JournalLine> journalLines(int n)
{
    QVector<ReportDefs::JournalLine> lines;
    for (int i = 0; i < n; ++i) {
        ReportDefs::JournalLine l;
        l.date = QDate(2024, 1, 1).addDays(i);
        l.typeName = i % 2 ? QStringLiteral("采购付款") : QStringLiteral("销售回款");
        l.title = QStringLiteral("第%1笔").arg(i + 1);
        l.type = i % 2 ? EntryType::Expense : EntryType::Income;
        l.money = Money::fromCents(10000 + i); // 100.00, 100.01, ...
        lines.append(l);
    }
    return lines;
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT
private slots:
    // Every test writes into m_dir, so an unusable scratch folder stops the run at once.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void journalPagination_data();
    void journalPagination();
    void previewDrawsBold();
    void wrappingTakesRoom();
    void emptyReportHasOnePage();
    void journalFromModel();
    void cellTexts_data();
    void cellTexts();
    void valuesNeverWrap_data();
    void valuesNeverWrap();
    void sameLayoutEverywhere();
    void pdfTextExtracts();
    void journalDensityAndTotals();
    void journalAmountsInOneForm();
    void receipts();
    void receiptPreviewTitleBold();

private:
    QTemporaryDir m_dir;
};

void TestReport::journalPagination_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("payout");
    QTest::addColumn<bool>("severalPages");
    // Income: even entries 100.00 + 0.02 i; expense: odd entries.
    QTest::newRow("one line") << 1 << "100.00" << "0.00" << false;
    // Worked example for 150 lines: 75 even lines give 7500 + 0.02·(0+…+74) = 7,555.50, and 75 odd
    // lines give 7500 + 0.01·(1+3+…+149) = 7500 + 56.25.
    QTest::newRow("three pages or more") << 150 << "7,555.50" << "7,556.25" << true;
    // For 2000 lines: 1000 even lines give 100000 + 0.02·499500 = 109,990.00, and 1000 odd lines
    // give 100000 + 0.01·1000000 = 110,000.00.
    QTest::newRow("thousands") << 2000 << "109,990.00" << "110,000.00" << true;
}

void TestReport::journalPagination()
{
    QFETCH(int, lines);
    QFETCH(QString, income);
    QFETCH(QString, payout);
    QFETCH(bool, severalPages);

    ReportData data = ReportDefs::journal(journalLines(lines));
    QCOMPARE(data.summary.size(), 2);
    QCOMPARE(data.summary[0].label, QStringLiteral("收入总计："));
    QCOMPARE(data.summary[0].value, income);
    QCOMPARE(data.summary[1].label, QStringLiteral("支出总计："));
    QCOMPARE(data.summary[1].value, payout);

    ReportEngine engine(data);
    const QString file = m_dir.filePath(QStringLiteral("journal%1.pdf").arg(lines));
    QString error;
    QVERIFY2(engine.writePdf(file, &error, 300), qPrintable(error));
    const int pages = engine.pageCount();
    QCOMPARE(pdfPageCount(file), pages);
    QCOMPARE(pages > 1, severalPages);

    // Every line printed exactly once, in order, across the pages.
    int next = 0;
    // pageRows gives a (first row, row count) pair for each page; each page must start where the
    // last one ended.
    for (const auto &[first, count] : engine.pageRows()) {
        QCOMPARE(first, next);
        next += count;
    }
    QCOMPARE(next, lines);

    const QVector<QStringList> &painted = engine.paintedTexts();
    QCOMPARE(painted.size(), pages);
    for (int p = 0; p < pages; ++p) {
        // The last painted text on each page is its page footer; the report title appears on the
        // first page only.
        QCOMPARE(painted[p].last(), QStringLiteral("共 %1 页 / 第 %2 页").arg(pages).arg(p + 1));
        QCOMPARE(painted[p].contains(QStringLiteral("收支明细")), p == 0);
        // A page may carry no lines (only the totals), and such a page has no header band.
        if (engine.pageRows()[p].second > 0)
            QVERIFY(painted[p].contains(QStringLiteral("说  明"))); // header band on every page with lines
    }
    QVERIFY(painted.last().contains(QStringLiteral("收入总计：")));
    QVERIFY(painted.last().contains(income));
    QVERIFY(painted.last().contains(payout));
    QVERIFY(painted[0].contains(QStringLiteral("第1笔")));
    // The last line may sit on the page before the last when the totals spill onto a page of their
    // own.
    QVERIFY(painted.last().contains(QStringLiteral("第%1笔").arg(lines)) || painted[pages - 2].contains(QStringLiteral("第%1笔").arg(lines)));

    // The CJK font is embedded so that other viewers show the text.
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    // /FontFile shows that a font program is embedded in the file.
    QVERIFY(pdf.contains("/FontFile"));
}

// The long title repeats a seven-character phrase 12 times, so each of the 60 lines needs several
// wrapped lines and the page count at least doubles. The whole title must still be among the texts
// painted on the first page.
void TestReport::wrappingTakesRoom()
{
    // The same number of lines with a long explanation needs more pages: lines wrap, never clip.
    QVector<ReportDefs::JournalLine> shortLines = journalLines(60);
    QVector<ReportDefs::JournalLine> longLines = shortLines;
    for (auto &l : longLines)
        l.title = QString(QStringLiteral("很长的说明文字")).repeated(12);
    ReportEngine a(ReportDefs::journal(shortLines));
    ReportEngine b(ReportDefs::journal(longLines));
    QVERIFY(a.writePdf(m_dir.filePath(QStringLiteral("short.pdf")), nullptr, 300));
    QVERIFY(b.writePdf(m_dir.filePath(QStringLiteral("long.pdf")), nullptr, 300));
    QVERIFY2(b.pageCount() >= 2 * a.pageCount(), qPrintable(QStringLiteral("%1 vs %2").arg(b.pageCount()).arg(a.pageCount())));
    QVERIFY(b.paintedTexts()[0].contains(longLines[0].title));
}

// No rows at all still give one page, with the title and the column header band.
void TestReport::emptyReportHasOnePage()
{
    ReportData data = ReportDefs::journal({});
    // The print-date footer replaces the page numbering, so the last text on the page is the date.
    data.footer = ReportFooter::PrintDate;
    data.printDate = QDate(2024, 5, 6);
    ReportEngine engine(data);
    const QString file = m_dir.filePath(QStringLiteral("empty.pdf"));
    QVERIFY(engine.writePdf(file, nullptr, 300));
    QCOMPARE(engine.pageCount(), 1);
    QCOMPARE(pdfPageCount(file), 1);
    const QStringList texts = engine.paintedTexts()[0];
    QVERIFY(texts.contains(QStringLiteral("收支明细")));
    QVERIFY(texts.contains(QStringLiteral("收支分类")));
    QCOMPARE(texts.last(), QStringLiteral("打印日期：2024-05-06"));
}

// Values come in mixed forms: a date as text in row 1, and the expense in row 2 as grouped text.
// Both must be read back as values, which the checks on the date and the totals show.
void TestReport::journalFromModel()
{
    // The journal window's model: date, category, explanation, income, expense (EditRole values).
    QStandardItemModel model(3, 5);
    const auto set = [&](int r, int c, const QVariant &v) { model.setData(model.index(r, c), v, Qt::EditRole); };
    set(0, 0, QDate(2024, 1, 5));
    set(0, 1, QStringLiteral("销售回款"));
    set(0, 2, QStringLiteral("货款"));
    set(0, 3, QVariant::fromValue(Money::fromCents(123456)));
    set(1, 0, QStringLiteral("2024-01-06"));
    set(1, 1, QStringLiteral("采购付款"));
    set(1, 4, QVariant::fromValue(Money::fromCents(50)));
    set(2, 0, QDate(2024, 1, 7));
    set(2, 4, QStringLiteral("1,000.10"));
    ReportDefs::JournalColumns cols;
    cols.date = 0;
    cols.typeName = 1;
    cols.title = 2;
    cols.income = 3;
    cols.payout = 4;
    const ReportData d = ReportDefs::journal(model, cols);
    QCOMPARE(d.rows.size(), 3);
    QCOMPARE(d.rows[1][1].toDate(), QDate(2024, 1, 6));
    // The report's columns 4 and 5 hold income and expense. An income cell left empty prints as an
    // empty string, not 0.00.
    QCOMPARE(ReportData::cellText(d.rows[0][4], d.columns[4].format), QStringLiteral("1,234.56"));
    QCOMPARE(ReportData::cellText(d.rows[0][5], d.columns[5].format), QString());
    QCOMPARE(ReportData::cellText(d.rows[1][5], d.columns[5].format), QStringLiteral("0.50"));
    QCOMPARE(d.summary[0].value, QStringLiteral("1,234.56"));
    // Expense total: 0.50 plus the text "1,000.10" read as 1,000.10 gives 1,000.60.
    QCOMPARE(d.summary[1].value, QStringLiteral("1,000.60"));
}

void TestReport::cellTexts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    // A format has a positive and a negative section split by a semicolon; a leading comma in a
    // section turns on thousands grouping.
    QTest::newRow("money plain") << QVariant::fromValue(Money::fromCents(-123456)) << "0.00;-0.00" << "-1234.56";
    QTest::newRow("money grouped") << QVariant::fromValue(Money::fromCents(123456)) << ",0.00;-,0.00" << "1,234.56";
    // With no format, money prints with two decimals and grouping, as the next row shows.
    QTest::newRow("money default") << QVariant::fromValue(Money::fromRaw(5)) << "" << "0.00";
    QTest::newRow("money default grouped") << QVariant::fromValue(Money::fromCents(-123456789)) << "" << "-1,234,567.89";
    QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << "" << "2024-02-29";
    // A date-time at midnight prints as a date alone; any other time adds the time of day.
    QTest::newRow("midnight") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0))) << "" << "2024-02-29";
    QTest::newRow("date time") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(8, 5, 1))) << "" << "2024-02-29 08:05:01";
    // A null value prints nothing, even when a format is given.
    QTest::newRow("null") << QVariant() << "0.00" << "";
    QTest::newRow("double decimals") << QVariant(2.5) << "0.00" << "2.50";
    QTest::newRow("text") << QVariant(QStringLiteral("现金")) << "" << "现金";
}

void TestReport::cellTexts()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(ReportData::cellText(value, format), text);
}

// Column weights of 1, 2 and 40 give the value column little share of the page, so only its widest
// value can make it wide enough.
void TestReport::valuesNeverWrap_data()
{
    // A report with a narrow number column, an amount, a date, an account number held as text and a
    // text column; the widest value of each column decides its width.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("keepWhole");
    QTest::addColumn<QString>("text");
    QTest::newRow("entry number") << QVariant(100000) << QString() << false << "100000";
    QTest::newRow("ten-digit amount") << QVariant::fromValue(Money::fromCents(123456789012LL)) << "0.00;-0.00" << false << "1234567890.12";
    QTest::newRow("grouped amount") << QVariant::fromValue(Money::fromCents(-1010000000282446LL)) << ",0.00;-,0.00" << false
                                    << "-10,100,000,002,824.46";
    QTest::newRow("date") << QVariant(QDate(2024, 12, 31)) << QString() << false << "2024-12-31";
    QTest::newRow("account number as text") << QVariant(QStringLiteral("6222 0212 3456 7890 123")) << QString() << false
                                            << "6222 0212 3456 7890 123";
    QTest::newRow("marked whole") << QVariant(QStringLiteral("NO.6222021234567890123")) << QString() << true
                                  << "NO.6222021234567890123";
}

void TestReport::valuesNeverWrap()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(bool, keepWhole);
    QFETCH(QString, text);
    ReportData d;
    d.title = QStringLiteral("测试");
    d.addColumn(QStringLiteral("序号"), 1, Qt::AlignRight);
    // keepWhole is set on the value column only in the row marked whole; the other rows must still
    // stay on one line without it.
    d.addColumn(QStringLiteral("值"), 2, Qt::AlignRight, format).keepWhole = keepWhole;
    d.addColumn(QStringLiteral("说明"), 40);
    const QString longText = QString(QStringLiteral("很长的说明文字")).repeated(30);
    for (int i = 0; i < 3; ++i)
        d.rows.append(QVariantList{i + 1, value, longText});
    ReportEngine engine(d);
    QVERIFY(engine.writePdf(m_dir.filePath(QStringLiteral("whole.pdf")), nullptr, 300));
    // The value prints on one line, as it is; the text column still wraps.
    QCOMPARE(engine.cellLines(0, 1), QStringList{text});
    QVERIFY(engine.cellLines(0, 2).size() > 1);
    QVERIFY(engine.paintedTexts()[0].contains(text));
    // The column took the width of its widest value: no smaller font needed.
    QCOMPARE(engine.cellScale(0, 1), 1.0);
    // Without text to share the page, an over-long value shrinks its font instead of wrapping.
    ReportData narrow;
    // Two columns of equal weight and a value twelve times as long, with keepWhole then forced on.
    // The value cannot fit, so its font must shrink (a scale below 1) while it stays on one line.
    narrow.addColumn(QStringLiteral("值"), 1, Qt::AlignRight, format).keepWhole = keepWhole;
    narrow.addColumn(QStringLiteral("说明"), 1);
    narrow.rows.append(QVariantList{QVariant(QString(text).repeated(12)), QStringLiteral("短")});
    narrow.columns[0].keepWhole = true;
    ReportEngine squeezed(narrow);
    squeezed.paginate();
    QCOMPARE(squeezed.cellLines(0, 0).size(), 1);
    QVERIFY(squeezed.cellScale(0, 0) < 1.0);
}

// 400 lines laid out three ways: a 1200 dpi PDF, a screen-resolution printer and the preview. Page
// counts and row splits must be equal whatever the resolution.
void TestReport::sameLayoutEverywhere()
{
    // The preview, a printer and the PDF show the same pages with the same first line on each.
    const ReportData data = ReportDefs::journal(journalLines(400));
    ReportEngine pdfEngine(data);
    const QString pdf = m_dir.filePath(QStringLiteral("same.pdf"));
    QVERIFY(pdfEngine.writePdf(pdf, nullptr, 1200));

    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_dir.filePath(QStringLiteral("printer.pdf")));
    ReportEngine printerEngine(data);
    // The printer takes the engine's page layout before render, as the preview's print path does.
    printerEngine.applyPageLayout(&printer);
    QVERIFY(printerEngine.render(&printer));

    TrbPrintPreview preview(data);
    QCOMPARE(preview.pageCount(), pdfEngine.pageCount());
    QCOMPARE(printerEngine.pageCount(), pdfEngine.pageCount());
    QCOMPARE(pdfPageCount(pdf), pdfEngine.pageCount());
    QCOMPARE(pdfPageCount(printer.outputFileName()), pdfEngine.pageCount());
    QCOMPARE(preview.engine().pageRows(), pdfEngine.pageRows());
    QCOMPARE(printerEngine.pageRows(), pdfEngine.pageRows());
    QVERIFY(pdfEngine.pageCount() >= 8);
    const auto rows = pdfEngine.pageRows();
    for (int p = 0; p < rows.size(); ++p) {
        if (rows[p].second == 0)
            continue;
        // The first line of each page that has lines must be found in that page's extracted text
        // in both files.
        const QString first = QStringLiteral("第%1笔").arg(rows[p].first + 1);
        QVERIFY2(pdfText(pdf, p + 1).contains(first), qPrintable(first));
        QVERIFY2(pdfText(printer.outputFileName(), p + 1).contains(first), qPrintable(first));
    }
}

// The company name and the subtitle add painted texts of their own, so the check covers more than
// the table.
void TestReport::pdfTextExtracts()
{
    // Text read back from the PDF is the printed text: no look-alike radicals ("收⽀").
    QVector<ReportDefs::JournalLine> lines = journalLines(3);
    lines[0].title = QStringLiteral("支付日常办公用品入库");
    ReportData data = ReportDefs::journal(lines);
    // An empty account text gives the subtitle's "all accounts" wording, as the check below shows.
    data.subtitle = ReportDefs::periodText(QDate(2024, 1, 1), QDate(2024, 1, 31), QString());
    data.company = QStringLiteral("金日贸易有限公司");
    ReportEngine engine(data);
    const QString file = m_dir.filePath(QStringLiteral("text.pdf"));
    QVERIFY(engine.writePdf(file, nullptr, 300));
    const QString text = pdfText(file);
    for (QString printed : engine.paintedTexts()[0]) {
        // Whitespace is removed from each painted text before the search, so spaces inside labels
        // such as 说  明 do not decide the match.
        printed.remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(text.contains(printed), qPrintable(printed + QStringLiteral(" not in ") + text.left(300)));
    }
    QVERIFY(text.contains(QStringLiteral("支付日常办公用品入库")));
    QVERIFY(text.contains(QStringLiteral("期间：2024-01-01至2024-01-31帐户：全部帐户")));
}

// Page index 1 is checked because it is a full page with neither the title nor the totals; the
// report needs at least three pages for that.
void TestReport::journalDensityAndTotals()
{
    // A full A4 page of the journal holds 45 to 50 lines.
    ReportEngine engine(ReportDefs::journal(journalLines(300)));
    engine.paginate();
    const auto rows = engine.pageRows();
    QVERIFY(rows.size() >= 3);
    QVERIFY2(rows[1].second >= 45 && rows[1].second <= 50, qPrintable(QString::number(rows[1].second)));
    // The totals stand under their columns.
    const ReportData &d = engine.data();
    QCOMPARE(d.summary[0].column, 4);
    QCOMPARE(d.columns[4].caption, QStringLiteral("收入"));
    QCOMPARE(d.summary[1].column, 5);
    QCOMPARE(d.columns[5].caption, QStringLiteral("支出"));
}

// The printed journal writes every amount as its totals do, with thousands separators: the lines
// of large amounts as well as the 收入总计 / 支出总计 under them.
void TestReport::journalAmountsInOneForm()
{
    QVector<ReportDefs::JournalLine> lines = journalLines(4);
    lines[0].money = Money::fromCents(123456789);      // income
    lines[1].money = Money::fromCents(1000000000000LL); // expense
    ReportEngine engine(ReportDefs::journal(lines));
    QVERIFY(engine.writePdf(m_dir.filePath(QStringLiteral("journal-forms.pdf")), nullptr, 150));
    // The first page's painted rows, one list of cell texts per journal line; mid(4) keeps the
    // income and expense cells.
    const QVector<QStringList> &rows = engine.paintedRows().first();
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].mid(4), (QStringList{"1,234,567.89", ""}));
    QCOMPARE(rows[1].mid(4), (QStringList{"", "10,000,000,000.00"}));
    const QStringList &texts = engine.paintedTexts().first();
    QCOMPARE(texts.mid(texts.indexOf(QStringLiteral("收入总计：")), 4),
             (QStringList{"收入总计：", "1,234,667.91", "支出总计：", "10,000,000,100.03"}));
    // No amount anywhere on the page in another form.
    static const QRegularExpression amount(QStringLiteral("^-?\\d[\\d,]*\\.\\d\\d$"));
    static const QRegularExpression grouped(QStringLiteral("^-?\\d{1,3}(,\\d{3})*\\.\\d\\d$"));
    int amounts = 0;
    for (const QString &t : texts) {
        if (amount.match(t).hasMatch()) {
            ++amounts;
            QVERIFY2(grouped.match(t).hasMatch(), qPrintable(t));
        }
    }
    QCOMPARE(amounts, 6);
}

// The preview's sheets show bold lines bold, as the PDF does (the report face has no bold style of
// its own: the PDF writer strokes it, the preview must thicken it too).
void TestReport::previewDrawsBold()
{
    // Renders 20 lines of the same text at 96 dpi and adds up how dark every pixel is. The footer
    // is off and ruling is off, so the only ink on the page is text.
    const auto ink = [](bool bold) {
        ReportData d;
        d.footer = ReportFooter::None;
        d.addColumn(QStringLiteral("摘要"), 10);
        for (int i = 0; i < 20; ++i)
            d.rows.append({QStringLiteral("本月合计本年累计结转下年")});
        d.boldRows = QVector<bool>(20, bold);
        d.ruled = false;
        const QImage page = ReportEngine(d).pageImage(0, 96);
        qint64 dark = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                dark += 255 - qGray(page.pixel(x, y));
        return dark;
    };
    const qint64 regular = ink(false), bold = ink(true);
    // Bold lines must carry at least 15% more ink than regular ones.
    QVERIFY2(bold > regular * 1.15, qPrintable(QStringLiteral("%1 / %2").arg(bold).arg(regular)));
}

void TestReport::receipts()
{
    // Every field of a receipt is printed, the amount in figures and in words, the signature lines.
    Receipt r;
    r.company = QStringLiteral("北京金日贸易有限公司");
    r.number = QStringLiteral("收-0012");
    r.payer = QStringLiteral("张三");
    r.date = QDate(2024, 3, 5);
    r.summary = QStringLiteral("交回备用金");
    r.amount = Money::fromCents(100405);
    r.account = QStringLiteral("现金");
    r.operatorName = QStringLiteral("李四");
    // texts() gives the receipt's printed strings, with the company first; the amount appears in
    // words and as a figure with ¥ and grouping.
    const QStringList texts = r.texts();
    QVERIFY(texts.contains(QStringLiteral("人民币（大写）：壹仟零肆元零伍分")));
    QVERIFY(texts.contains(QStringLiteral("￥1,004.05")));
    QVERIFY(texts.contains(QStringLiteral("交款单位（人）：张三")));
    QVERIFY(texts.contains(QStringLiteral("收款事由：交回备用金")));
    QVERIFY(texts.contains(QStringLiteral("收款帐户：现金")));
    QVERIFY(texts.contains(QStringLiteral("经办人：李四")));
    QVERIFY(texts.contains(QStringLiteral("日期：2024年3月5日    No. 收-0012")));
    QCOMPARE(texts.first(), r.company);

    for (const QString &line : {QStringLiteral("收款单位（盖章）："), QStringLiteral("会计："), QStringLiteral("出纳："),
                                QStringLiteral("交款人：")})
        QVERIFY(texts.contains(line));

    // One receipt per sheet, in its three copies.
    Receipt second = r;
    second.payer = QStringLiteral("王五");
    second.amount = Money::fromCents(1000);
    const QString file = m_dir.filePath(QStringLiteral("receipts.pdf"));
    QString error;
    QVERIFY2(Receipts::writePdf({r, second, r}, file, &error), qPrintable(error));
    QCOMPARE(pdfPageCount(file), 3);
    const QString page1 = pdfText(file, 1), page2 = pdfText(file, 2);
    for (QString t : texts) {
        t.remove(QRegularExpression(QStringLiteral("\\s")));
        // Each printed text appears on page 1 as often as the summary line, which the next check
        // fixes at three, one for each copy.
        QCOMPARE(page1.count(t), t == QStringLiteral("收款收据") ? 3 : page1.count(QStringLiteral("收款事由：交回备用金")));
    }
    QCOMPARE(page1.count(QStringLiteral("收款事由：交回备用金")), 3);
    for (const QString &copy : Receipt::copyNames())
        QVERIFY2(page1.contains(copy) && page2.contains(copy), qPrintable(copy));
    QVERIFY(page2.contains(QStringLiteral("交款单位（人）：王五")) && !page2.contains(QStringLiteral("张三")));
    // The second receipt's 10.00 appears in words once in each of its three copies.
    QCOMPARE(page2.count(QStringLiteral("壹拾元整")), 3);
    if (const QString out = qEnvironmentVariable("RADODA_SHOTS"); !out.isEmpty())
        QFile::copy(file, out + QStringLiteral("/receipts.pdf"));

    // Overlong texts (a remark of 255 characters, the largest amount) stay whole inside their cells.
    Receipt longer = r;
    // The summary is cut to 255 characters and the payer is a long company name repeated four
    // times, with the largest amount the input accepts. Each must still appear whole in the
    // extracted text.
    longer.summary = QString(QStringLiteral("货款及运费、装卸费、保险费")).repeated(20).left(255);
    longer.payer = QString(QStringLiteral("北京某某科技发展有限责任公司")).repeated(4);
    longer.amount = Money::maxInput();
    const QString longFile = m_dir.filePath(QStringLiteral("receipt-long.pdf"));
    QVERIFY(Receipts::writePdf({longer}, longFile, &error));
    const QString longText = pdfText(longFile, 1);
    for (const QString &t : {longer.summary, longer.payer, MoneyToChinese(longer.amount)})
        QVERIFY2(longText.contains(t), qPrintable(t));
    if (const QString out = qEnvironmentVariable("RADODA_SHOTS"); !out.isEmpty())
        ReceiptDocument({longer}).pageImage(0, 100).save(out + QStringLiteral("/receipt-long.png"));
    // A folder that does not exist makes writePdf return false, with the error text starting with
    // the unwritable-file message.
    QVERIFY(!Receipts::writePdf({r}, m_dir.filePath(QStringLiteral("no/such/dir/r.pdf")), &error));
    QVERIFY(error.startsWith(QStringLiteral("文件无法写入：")));
}

// The receipt's title "收款收据" is as bold on the preview's sheet as on paper: more ink than the
// same title set regular.
void TestReport::receiptPreviewTitleBold()
{
    Receipt r;
    r.company = QStringLiteral("某某公司");
    r.amount = Money::fromCents(100);
    const QImage page = ReceiptDocument({r}).pageImage(0, 96);
    // The first copy's title stands 20 to 30 mm from the sheet's top, between the 15 mm margins.
    const double mm = 96 / 25.4;
    // The band is 180 mm wide, from 15 mm to 195 mm across, and 10 mm tall; mm turns millimetres
    // into pixels at 96 dpi.
    const QRect band(int(15 * mm), int(20 * mm), int(180 * mm), int(10 * mm));
    QImage regular(page.size(), QImage::Format_RGB32);
    regular.fill(Qt::white);
    QPainter p(&regular);
    QFont f(ReportEngine::fontFamily());
    // The reference title uses the same report font, unbolded, centred in the same band on a white
    // image.
    f.setPixelSize(24); // 18 points at 96 dpi
    p.setFont(f);
    p.drawText(band, Qt::AlignCenter, QStringLiteral("收款收据"));
    p.end();
    const auto ink = [&band](const QImage &img) {
        qint64 dark = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                dark += 255 - qGray(img.pixel(x, y));
        return dark;
    };
    const qint64 shown = ink(page), plain = ink(regular);
    // A reference with no ink would make the comparison meaningless, so it must have drawn
    // something.
    QVERIFY(plain > 0);
    QVERIFY2(shown > plain * 1.15, qPrintable(QStringLiteral("%1 / %2").arg(shown).arg(plain)));
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
