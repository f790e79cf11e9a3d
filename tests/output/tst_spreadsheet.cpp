// Spreadsheet files: the .xlsx writer, the reader (.xlsx and legacy .xls), the grid export.

#include "SheetExport.h"
#include "SheetNumberFormat.h"
#include "SpreadsheetReader.h"
#include "XlsxWriter.h"
#include "XlsxParts.h"

#include <QFile>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>
#include <QTemporaryDir>
#include <QtTest>

// Exercises the spreadsheet writer, the reader and the grid export through Qt Test slots, each
// `_data` slot feeding rows to the slot of the same name without the suffix. Files are written
// with XlsxWriter or SheetExport into one temporary directory kept for the whole run. They are
// then checked in one of two ways: reopened with SpreadsheetReader to compare values and shown
// texts, or unpacked with xlsxparts to inspect the raw XML for widths, bold headers, print setup
// and sheet names. Reader tests also open files under data/, found with QFINDTESTDATA, or build
// broken, changed and oversized inputs, and expect open to fail with a message naming the file and
// to leave rowCount at 0. Several slots reuse a file name in the directory, so each overwrites the
// earlier output.
class TestSpreadsheet : public QObject {
    Q_OBJECT
private slots:
    // A failure here stops the whole run, since every other slot writes into this directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void roundTrip_data();
    void roundTrip();
    void exportColumns_data();
    void exportColumns();
    void exportEmptyAndWide();
    void exportColumnWidths_data();
    void exportColumnWidths();
    void exportPrintLayout();
    void printedAtNinePoints_data();
    void printedAtNinePoints();
    void sheetNames_data();
    void sheetNames();
    void exportBeyondSheetRows();
    void readOtherPrograms_data();
    void readOtherPrograms();
    void brokenFiles_data();
    void brokenFiles();
    void dateFormats_data();
    void dateFormats();
    void serialDates();
    void columnLetters();
    void numberTexts_data();
    void numberTexts();
    void negativeSection();
    void damagedParts_data();
    void damagedParts();
    void damagedSheetStream();
    void hostileFiles_data();
    void hostileFiles();
    void readingProgramFails_data();
    void readingProgramFails();

private:
    // Shared by all slots and removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
};

// Two modes of the same writer: strings collected into a shared table, or written inline as the
// cells stream out.
void TestSpreadsheet::roundTrip_data()
{
    QTest::addColumn<bool>("streaming");
    QTest::newRow("shared strings") << false;
    QTest::newRow("streaming, inline strings") << true;
}

// Writes one cell of each kind the writer takes, then checks both the typed value and the shown
// text of each cell after reading back.
void TestSpreadsheet::roundTrip()
{
    QFETCH(bool, streaming);
    // Separate names per mode, so a failing row does not leave a file that the other row then
    // reads.
    const QString file = m_dir.filePath(streaming ? QStringLiteral("s.xlsx") : QStringLiteral("m.xlsx"));
    // The entity must come back as the literal characters "&amp;", so escaping on write and
    // unescaping on read must each happen exactly once.
    const QString nasty = QStringLiteral("O'Brien \"引号\" <b>&amp; '); DROP TABLE Balance;--");
    {
        // The braces end the writer before the reader opens the same file.
        XlsxWriter w(file, streaming);
        QVERIFY(w.isOpen());
        w.writeText(1, 1, QStringLiteral("收支分类"), XlsxWriter::AlignCenter);
        w.writeText(1, 2, QStringLiteral("金额"));
        w.writeText(1, 3, QStringLiteral("日期"));
        w.writeText(1, 4, QStringLiteral("时间"));
        w.writeText(1, 5, QStringLiteral("标志"));
        w.writeValue(2, 1, nasty);
        w.writeValue(2, 2, QVariant::fromValue(Money::fromRaw(-12345678901234LL))); // -1,234,567,890.1234
        w.writeValue(2, 3, QDate(2024, 2, 29));
        w.writeValue(2, 4, QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)));
        w.writeValue(2, 5, true);
        w.writeValue(3, 1, QString());  // nothing
        w.writeValue(3, 2, 42);
        // The first day after the serial that stands for 29 February 1900; it must come back as a
        // real date, see serialDates.
        w.writeValue(3, 3, QDate(1900, 3, 1));
        w.writeValue(4, 2, 0.1);
        // The merge is written only in shared-strings mode, which is why the expected row count
        // below is 6 there and 4 when streaming.
        if (!streaming)
            w.mergeText(QStringLiteral("A6:C6"), QStringLiteral("合并标题"));
        QString err;
        QVERIFY2(w.close(&err), qPrintable(err));
    }
    SpreadsheetReader r;
    QString err;
    QVERIFY2(r.open(file, &err), qPrintable(err));
    QCOMPARE(r.rowCount(), streaming ? 4 : 6);
    QCOMPARE(r.columnCount(), 5);
    if (!streaming) {
        QCOMPARE(r.text(6, 1), QStringLiteral("合并标题"));
        // A merged range keeps its text only in its top-left cell; B6 reads empty.
        QCOMPARE(r.text(6, 2), QString());
    }
    QCOMPARE(r.text(1, 1), QStringLiteral("收支分类"));
    QCOMPARE(r.text(2, 1), nasty);
    // Money is a number with "#,##0.00": the cell keeps the amount, the cashier sees two decimals.
    QCOMPARE(r.value(2, 2).typeId(), int(QMetaType::Double));
    QCOMPARE(r.value(2, 2).toDouble(), -1234567890.1234);
    // The shown text rounds to the format's two decimals: .1234 becomes .12, while value() above
    // keeps all four.
    QCOMPARE(r.text(2, 2), QStringLiteral("-1,234,567,890.12"));
    QCOMPARE(r.value(2, 3), QVariant(QDate(2024, 2, 29)));
    // Date-times are shown with seconds, in year-month-day order.
    QCOMPARE(r.text(2, 4), QStringLiteral("1999-12-31 23:59:58"));
    QCOMPARE(r.value(2, 5), QVariant(true));
    QCOMPARE(r.text(2, 5), QStringLiteral("TRUE"));
    QCOMPARE(r.text(3, 1), QString());
    QCOMPARE(r.text(3, 2), QStringLiteral("42"));
    QCOMPARE(r.value(3, 3), QVariant(QDate(1900, 3, 1)));
    // The shortest text that reads back as the same double, not a long binary expansion.
    QCOMPARE(r.text(4, 2), QStringLiteral("0.1"));
    // A cell outside the used range is empty, not an error.
    QCOMPARE(r.text(9, 9), QString());
}

// usedRows is 3 for a header plus two data rows; with only Income ticked it is 2, because the
// second row's Income is empty and so adds no cell.
void TestSpreadsheet::exportColumns_data()
{
    QTest::addColumn<QStringList>("ticked");     // fields, in the caller's order
    QTest::addColumn<QStringList>("captions");   // expected row 1
    QTest::addColumn<int>("usedRows");
    QTest::newRow("all") << QStringList{"RecId", "BalanceDate", "Title", "Income"}
                         << QStringList{"序号", "发生日期", "说明", "收入"} << 3;
    QTest::newRow("gaps closed") << QStringList{"BalanceDate", "Income"} << QStringList{"发生日期", "收入"} << 3;
    QTest::newRow("last only, empty last cell") << QStringList{"Income"} << QStringList{"收入"} << 2;
}

void TestSpreadsheet::exportColumns()
{
    QFETCH(QStringList, ticked);
    QFETCH(QStringList, captions);
    QFETCH(int, usedRows);
    // RecId is not a source field; its cells come from the row's position, 1 and 2 below.
    const QHash<QString, QString> captionOf{{"RecId", "序号"}, {"BalanceDate", "发生日期"}, {"Title", "说明"}, {"Income", "收入"}};
    // The source says "title" while the field is ticked as "Title"; the Title check passes only if
    // field names match regardless of case.
    RowsTableSource source({"BalanceDate", "title", "Income"},
                           {{QStringLiteral("2024-03-05"), QStringLiteral("第一笔"), QVariant::fromValue(Money::fromCents(150))},
                            {QDate(2024, 3, 6), QStringLiteral("第二笔"), QVariant()}});
    QVector<ExportField> fields;
    for (const QString &f : ticked)
        fields.append({f, captionOf.value(f)});
    const QString file = m_dir.filePath(QStringLiteral("export.xlsx"));
    QVector<int> progress;
    QString err;
    // The callback is called once per data row with the count done so far, giving {1, 2};
    // returning true lets the export go on.
    QVERIFY2(SheetExport::write(file, fields, source, [&](int n) { progress << n; return true; }, &err), qPrintable(err));
    QCOMPARE(progress, (QVector<int>{1, 2}));

    SpreadsheetReader r;
    QVERIFY(r.open(file));
    QCOMPARE(r.columnCount(), captions.size());
    QCOMPARE(r.rowCount(), usedRows);
    for (int k = 0; k < captions.size(); ++k) {
        QCOMPARE(r.text(1, k + 1), captions[k]);
        const QString f = ticked[k];
        if (f == QLatin1String("RecId")) {
            // Row numbers start at 1 for the first data row, below the header.
            QCOMPARE(r.text(2, k + 1), QStringLiteral("1"));
            QCOMPARE(r.text(3, k + 1), QStringLiteral("2"));
        } else if (f == QLatin1String("BalanceDate")) {
            // Dates stay dates, also when the source hands them over as text.
            QCOMPARE(r.value(2, k + 1), QVariant(QDate(2024, 3, 5)));
            QCOMPARE(r.value(3, k + 1), QVariant(QDate(2024, 3, 6)));
        } else if (f == QLatin1String("Title")) {
            QCOMPARE(r.text(3, k + 1), QStringLiteral("第二笔"));
        } else if (f == QLatin1String("Income")) {
            // Money::fromCents(150) is written as the number 1.5.
            QCOMPARE(r.value(2, k + 1), QVariant(1.5));
            // An empty QVariant leaves the cell empty.
            QCOMPARE(r.text(3, k + 1), QString());
        }
    }
}

// 1048576 data rows plus the header make 1048577 rows, one more than a worksheet holds. The
// message names 1048575, the data rows that fit below the header.
void TestSpreadsheet::exportBeyondSheetRows()
{
    // More rows than a worksheet holds (header + 1048576): refused with a message, no file, instead
    // of a file missing its last rows that passes for a complete export.
    struct ManyRows : TableSource {
        // The row count is answered without storing rows, so the test costs no memory per row.
        int rowCount() const override { return 1048576; }
        int fieldIndex(const QString &) const override { return 0; }
        // Every field maps to index 0 and every value is the row index; only the count matters
        // here.
        QVariant value(int row, int) const override { return row; }
    } many;
    const QString file = m_dir.filePath(QStringLiteral("many.xlsx"));
    QString err;
    // An empty callback is passed for progress.
    QVERIFY(!SheetExport::write(file, {{QStringLiteral("N"), QStringLiteral("序号")}}, many, {}, &err));
    QVERIFY(err.contains(QStringLiteral("1048575")));
    QVERIFY(!QFile::exists(file));
}

void TestSpreadsheet::exportEmptyAndWide()
{
    // No rows: only the header. 30 columns: letters go on after Z (AA, AB ...), nothing is lost.
    QStringList names;
    QVector<ExportField> fields;
    QVariantList row;
    for (int i = 1; i <= 30; ++i) {
        names << QStringLiteral("F%1").arg(i);
        fields.append({names.last(), QStringLiteral("列%1").arg(i)});
        row << i * 10;
    }
    const QString empty = m_dir.filePath(QStringLiteral("empty.xlsx"));
    QVERIFY(SheetExport::write(empty, fields, RowsTableSource(names, {})));
    SpreadsheetReader r;
    QVERIFY(r.open(empty));
    // With no source rows only the header row is written.
    QCOMPARE(r.rowCount(), 1);
    QCOMPARE(r.columnCount(), 30);

    const QString wide = m_dir.filePath(QStringLiteral("wide.xlsx"));
    QVERIFY(SheetExport::write(wide, fields, RowsTableSource(names, {row})));
    QVERIFY(r.open(wide));
    // Column 27 is AA, the first column past Z.
    QCOMPARE(r.text(1, 27), QStringLiteral("列27"));
    QCOMPARE(r.text(2, 30), QStringLiteral("300"));

    // A lone cell far away: the used range reaches it, memory does not grow with the range.
    const QString far = m_dir.filePath(QStringLiteral("far.xlsx"));
    {
        XlsxWriter w(far);
        w.writeText(1, 1, QStringLiteral("序号"));
        // Row 1,000,000 and column 16000 lie within the worksheet limits of 1048576 rows and 16384
        // columns.
        w.writeNumber(1000000, 16000, 7);
        QVERIFY(w.close());
    }
    QVERIFY(r.open(far));
    QCOMPARE(r.rowCount(), 1000000);
    QCOMPARE(r.columnCount(), 16000);
    QCOMPARE(r.text(1000000, 16000), QStringLiteral("7"));
    // A cell inside the used range that was never written reads empty.
    QCOMPARE(r.text(500, 500), QString());

    // An unwritable target is a failure, not a success.
    QString err;
    // The target sits in directories that do not exist, so writing must fail and the message must
    // name the file.
    QVERIFY(!SheetExport::write(m_dir.filePath(QStringLiteral("no/such/dir/x.xlsx")), fields, RowsTableSource(names, {row}), {}, &err));
    QVERIFY(err.contains(QStringLiteral("x.xlsx")));
}

// Worked against the rows below: a character counts 1 and a Chinese character 2, then 2 is added.
// "经办人员姓名" is 6 × 2 + 2 = 14, "Office rent, March" is 18 + 2 = 20, and numbers up to 10 give 2 + 2
// = 4, which is raised to 6.
void TestSpreadsheet::exportColumnWidths_data()
{
    // One exported column each: its caption, its values, the width its widest cell needs (two
    // characters of room included), kept within 6..50.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<double>("width");
    QTest::newRow("short numbers: the least width") << "序号" << QVariantList{1, 2, 10} << 6.0;
    QTest::newRow("caption wider than the values") << "经办人员姓名" << QVariantList{QStringLiteral("张三")} << 14.0;
    // 11 Chinese characters: 11 × 2 + 2 = 24.
    QTest::newRow("Chinese counts double") << "说明" << QVariantList{QStringLiteral("支付办公室租金与物业费")} << 24.0;
    QTest::newRow("Latin counts single") << "说明" << QVariantList{QStringLiteral("Office rent, March")} << 20.0;
    QTest::newRow("amount as shown, separators included")
        << "金额" << QVariantList{QVariant::fromValue(Money::fromCents(5)), QVariant::fromValue(Money::fromRaw(-12345678901234LL))}
        << 19.0; // -1,234,567,890.12
    // The date, and the text that reads as a date, both show as 10 characters: 10 + 2 = 12.
    QTest::newRow("dates") << "日期" << QVariantList{QDate(2024, 3, 5), QStringLiteral("2024-03-06")} << 12.0;
    // Shown as "2024-03-05 09:30:00", 19 characters: 19 + 2 = 21.
    QTest::newRow("date and time") << "时间" << QVariantList{QDateTime(QDate(2024, 3, 5), QTime(9, 30))} << 21.0;
    // 300 × 2 = 600, cut to 50.
    QTest::newRow("long text: at most 50") << "备注" << QVariantList{QString(300, QChar(u'长'))} << 50.0;
    // The second line has 7 characters: 7 × 2 + 2 = 16; the line break does not join the two lines
    // into one.
    QTest::newRow("longest line of a text") << "地址" << QVariantList{QStringLiteral("第一行\n第二行要长一些")} << 16.0;
    // Only the caption counts: 2 × 2 + 2 = 6.
    QTest::newRow("empty cells do not count") << "备注" << QVariantList{QVariant(), QString()} << 6.0;
}

void TestSpreadsheet::exportColumnWidths()
{
    QFETCH(QString, caption);
    QFETCH(QVariantList, values);
    QFETCH(double, width);
    QVector<QVariantList> rows;
    for (const QVariant &v : values)
        rows.append({v});
    const QString file = m_dir.filePath(QStringLiteral("widths.xlsx"));
    QString err;
    QVERIFY2(SheetExport::write(file, QStringLiteral("宽度"), {{QStringLiteral("F"), caption}}, RowsTableSource({"F"}, rows), {}, &err),
             qPrintable(err));
    // Reads the widths straight from the worksheet XML, keyed by column number.
    const QMap<int, double> widths = xlsxparts::columnWidths(xlsxparts::part(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    QCOMPARE(widths.size(), 1);
    // Excel stores the width with the cell padding of its font added (less than one character).
    QVERIFY2(widths.value(1) >= width && widths.value(1) < width + 1, qPrintable(QString::number(widths.value(1))));
}

void TestSpreadsheet::exportPrintLayout()
{
    // A journal as the journal window exports it: the sheet prints as a list a cashier files away.
    QVector<QVariantList> rows;
    for (int i = 1; i <= 300; ++i)
        rows.append({i, QDate(2024, 1, 1).addDays(i), QStringLiteral("第%1笔").arg(i), QVariant::fromValue(Money::fromCents(i * 101))});
    const QVector<ExportField> fields{{"RecId", "序号"}, {"BalanceDate", "发生日期"}, {"Title", "说明"}, {"Money", "金额"}};
    const QString file = m_dir.filePath(QStringLiteral("layout.xlsx"));
    QString err;
    QVERIFY2(SheetExport::write(file, QStringLiteral("收支记录"), fields, RowsTableSource({"RecId", "BalanceDate", "Title", "Money"}, rows), {},
                                &err),
             qPrintable(err));
    const QString sheet = xlsxparts::part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QString book = xlsxparts::part(file, QStringLiteral("xl/workbook.xml"));
    // The window's title names the sheet.
    QVERIFY2(book.contains(QStringLiteral("<sheet name=\"收支记录\"")), qPrintable(book));
    // The header row is bold, the data is not.
    for (const char *ref : {"A1", "B1", "C1", "D1"})
        QVERIFY2(xlsxparts::cellBold(file, sheet, QLatin1String(ref)), ref);
    QVERIFY(!xlsxparts::cellBold(file, sheet, QStringLiteral("C2")));
    QVERIFY(!xlsxparts::cellBold(file, sheet, QStringLiteral("D301")));
    // The header stays in view while the rows scroll.
    QVERIFY2(sheet.contains(QStringLiteral("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>")),
             qPrintable(sheet.left(1500)));
    // Landscape A4, one page wide and as many pages long as needed, the header on every page.
    QVERIFY(sheet.contains(QStringLiteral("<pageSetUpPr fitToPage=\"1\"/>")));
    // Paper size 9 is A4; fitToHeight 0 leaves the page count down the sheet unbounded.
    QVERIFY2(sheet.contains(QStringLiteral("<pageSetup paperSize=\"9\" fitToHeight=\"0\" orientation=\"landscape\"/>")),
             qPrintable(sheet.right(800)));
    // Row 1 is repeated at the top of each printed page; localSheetId 0 ties the name to the first
    // sheet.
    QVERIFY2(book.contains(QStringLiteral("<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">'收支记录'!$1:$1</definedName>")),
             qPrintable(book));
    // Centered footer with the page number and page count codes, their ampersands escaped in XML.
    QVERIFY(sheet.contains(QStringLiteral("<oddFooter>&amp;C第 &amp;P 页，共 &amp;N 页</oddFooter>")));
    // Every column has a width from its contents; nothing is added below the rows.
    const QMap<int, double> widths = xlsxparts::columnWidths(sheet);
    QCOMPARE(widths.keys(), (QList<int>{1, 2, 3, 4}));
    // Column 1 holds numbers up to 300 under a 2-character caption, so it stays at the minimum of
    // 6. Column 2 holds 10-character dates, 12 plus padding.
    QVERIFY(widths.value(1) < 7 && widths.value(2) > 12 && widths.value(2) < 13);
    SpreadsheetReader r;
    QVERIFY(r.open(file));
    QCOMPARE(r.rowCount(), 301);
    QCOMPARE(r.text(301, 4), QStringLiteral("303.00"));
}

void TestSpreadsheet::printedAtNinePoints_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("pages");
    // A column of w characters prints (w * 7 + 5) * 0.75 points wide at full size; A4 landscape
    // within half-inch margins holds 769.68 points, and the text may shrink to 9 of its 10 points.
    QTest::newRow("yearly table") << 15 << 9.0 << 1;      // 15 * 51.0 = 765 points
    // 17 × 51 = 867 points at full size; shrunk to 9 points it is still wider than one page.
    QTest::newRow("just over") << 17 << 9.0 << 2;         // 867 * 0.9 = 780.3 > 769.68
    // The count is the shrunk width over one page, rounded up: 1802.25 / 769.68 = 2.34, so 3.
    QTest::newRow("twice as wide") << 30 << 12.0 << 3;    // 30 * 66.75 * 0.9 = 1802.25 -> 2.34 pages
}

void TestSpreadsheet::printedAtNinePoints()
{
    QFETCH(int, columns);
    QFETCH(double, width);
    QFETCH(int, pages);
    const QString file = m_dir.filePath(QStringLiteral("wide-%1.xlsx").arg(columns));
    // Header cells only; the page count depends on the column widths alone.
    XlsxWriter w(file);
    w.setListLayout(1);
    w.setColumnWidth(1, columns, width);
    for (int c = 1; c <= columns; ++c)
        w.writeHeader(1, c, QStringLiteral("列%1").arg(c));
    QVERIFY(w.close());
    // Read after close, once the layout has been written.
    QCOMPARE(w.pagesWide(), pages);
    const QString sheet = xlsxparts::part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    // A single page leaves fitToWidth out entirely, rather than writing 1.
    if (pages > 1)
        QVERIFY2(sheet.contains(QStringLiteral("fitToWidth=\"%1\"").arg(pages)), qPrintable(sheet.right(600)));
    else
        QVERIFY(!sheet.contains(QStringLiteral("fitToWidth=")));
}

// Excel's rules for sheet names. Slashes, colons, asterisks, question marks and backslashes become
// "_", brackets become parentheses, the length is cut to 31, apostrophes are dropped at the ends,
// and control characters are removed. An empty result becomes Sheet1, and the reserved name
// History gets a 1 added.
void TestSpreadsheet::sheetNames_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "收支记录" << "收支记录";
    QTest::newRow("characters Excel refuses") << "应收/应付[2024]:明细*?\\" << "应收_应付(2024)_明细___";
    QTest::newRow("31 characters") << QString(40, QChar(u'账')) << QString(31, QChar(u'账'));
    // The last character takes two UTF-16 units, 32 in all; cutting at 31 would split it, so it is
    // dropped whole and 30 remain.
    QTest::newRow("surrogate pair not cut") << QString(30, QChar(u'a')) + QStringLiteral("𠀀") << QString(30, QChar(u'a'));
    QTest::newRow("apostrophes at the ends") << "'往来'" << "往来";
    QTest::newRow("apostrophe left inside") << "O'Brien" << "O'Brien";
    QTest::newRow("control characters") << "收\t支\n" << "收支";
    QTest::newRow("nothing left") << " ''  " << "Sheet1";
    QTest::newRow("reserved") << "History" << "History1";
}

void TestSpreadsheet::sheetNames()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    // The static function is checked first, then the same name in a written workbook.
    QCOMPARE(XlsxWriter::sheetName(title), name);
    // Excel opens the file under that name: the library takes it as it is.
    const QString file = m_dir.filePath(QStringLiteral("name.xlsx"));
    {
        // Not streaming, with the title as the third argument.
        XlsxWriter w(file, false, title);
        w.writeText(1, 1, QStringLiteral("序号"));
        QVERIFY(w.close());
    }
    // The workbook may store an apostrophe raw or as &apos;, and other characters escaped, so both
    // spellings are accepted.
    QString escaped = name.toHtmlEscaped();
    escaped.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    const QString book = xlsxparts::part(file, QStringLiteral("xl/workbook.xml"));
    QVERIFY2(book.contains(QStringLiteral("<sheet name=\"%1\"").arg(name)) || book.contains(QStringLiteral("<sheet name=\"%1\"").arg(escaped)),
             qPrintable(book));
}

void TestSpreadsheet::readOtherPrograms_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    // Written by openpyxl; 28 columns reach past Z.
    QTest::newRow("openpyxl xlsx") << "other.xlsx" << 5 << 28;
    // Legacy .xls written by xlwt.
    QTest::newRow("xlwt xls") << "other.xls" << 3 << 5;
}

void TestSpreadsheet::readOtherPrograms()
{
    QFETCH(QString, file);
    QFETCH(int, rows);
    QFETCH(int, cols);
    // QFINDTESTDATA gives an empty path when the file is not found, caught by the next check.
    const QString path = QFINDTESTDATA(QStringLiteral("data/") + file);
    QVERIFY(!path.isEmpty());
    SpreadsheetReader r;
    QString err;
    QVERIFY2(r.open(path, &err), qPrintable(err));
    QCOMPARE(r.rowCount(), rows);
    QCOMPARE(r.columnCount(), cols);
    // First worksheet only; headers in the order written.
    QCOMPARE(r.text(1, 1), QStringLiteral("发生日期"));
    QCOMPARE(r.text(1, 2), QStringLiteral("收支分类"));
    QCOMPARE(r.text(1, 3), QStringLiteral("收入"));
    // A number in a date format reads as a QDate, and its text as year-month-day.
    QCOMPARE(r.value(2, 1), QVariant(QDate(2024, 3, 5)));
    QCOMPARE(r.text(2, 1), QStringLiteral("2024-03-05"));
    QCOMPARE(r.text(2, 2), QStringLiteral("销售回款"));
    // The value is the same in both files; only the shown text below differs, following each
    // file's own format.
    QCOMPARE(r.value(2, 3).toDouble(), 1234.5);
    QCOMPARE(r.text(3, 1), QStringLiteral("2024-12-31 08:30:00"));
    QCOMPARE(r.text(3, 2), QStringLiteral("采购付款"));
    if (file.endsWith(QLatin1String(".xlsx"))) {
        QCOMPARE(r.text(2, 3), QStringLiteral("1,234.50"));
        QCOMPARE(r.text(2, 5), QStringLiteral("含'引号\"和; DROP TABLE Balance;--"));
        QCOMPARE(r.text(2, 6), QStringLiteral("12"));
        QCOMPARE(r.text(2, 7), QStringLiteral("TRUE"));
        QCOMPARE(r.text(3, 7), QStringLiteral("FALSE"));
        QCOMPARE(r.text(3, 4), QStringLiteral("-0.10"));
        QCOMPARE(r.text(3, 6), QStringLiteral("25%"));
        QCOMPARE(r.text(1, 28), QStringLiteral("列28"));
        QCOMPARE(r.text(2, 28), QStringLiteral("最后一列"));
        // An empty row in the middle does not end reading; row 5 is still there.
        QCOMPARE(r.text(4, 2), QString());          // the empty row between
        QCOMPARE(r.text(5, 2), QStringLiteral("空行之后"));
    } else {
        QCOMPARE(r.text(2, 3), QStringLiteral("1234.5"));
        QCOMPARE(r.text(2, 4), QStringLiteral("中文说明"));
        QCOMPARE(r.text(2, 5), QStringLiteral("12"));
        QCOMPARE(r.text(3, 3), QStringLiteral("-0.1"));
    }

    // The 1904 date system.
    QVERIFY(r.open(QFINDTESTDATA("data/other1904.xlsx")));
    QCOMPARE(r.value(2, 1), QVariant(QDate(2024, 3, 5)));
}

void TestSpreadsheet::brokenFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    // Each row is content that is no readable workbook: nothing, comma-separated text, a zip
    // signature without a package, and the eight-byte signature the row names followed by 100 zero
    // bytes.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("序号,金额\n1,2\n");
    QTest::newRow("zip without workbook") << QByteArray("PK\x03\x04garbage", 13);
    QTest::newRow("ole header only") << QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(100, '\0');
}

void TestSpreadsheet::brokenFiles()
{
    QFETCH(QByteArray, content);
    const QString file = m_dir.filePath(QStringLiteral("broken.xls"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    SpreadsheetReader r;
    QString err;
    QVERIFY(!r.open(file, &err));
    // The message ends with the path that failed.
    QVERIFY(err.endsWith(file));
    // A failed open leaves no rows behind.
    QCOMPARE(r.rowCount(), 0);
    // A file that does not exist also fails.
    QVERIFY(!r.open(m_dir.filePath(QStringLiteral("missing.xlsx")), &err));
}

void TestSpreadsheet::dateFormats_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("isDate");
    // Ids 14 and 57 are dates by their id alone, with no code given.
    QTest::newRow("builtin date") << 14 << "" << true;
    QTest::newRow("builtin cjk date") << 57 << "" << true;
    QTest::newRow("general") << 0 << "General" << false;
    QTest::newRow("money") << 164 << "#,##0.00" << false;
    // The locale bracket and the colour carry no date letters, so the code is not a date.
    QTest::newRow("yuan with locale") << 165 << "[$￥-804]#,##0.00;[Red]-[$￥-804]#,##0.00" << false;
    // The quoted Chinese literals are skipped; y, m and d outside the quotes make it a date.
    QTest::newRow("chinese date") << 166 << "yyyy\"年\"m\"月\"d\"日\"" << true;
    // The letters of "days" stand inside quotes only, so they do not count.
    QTest::newRow("quoted letters only") << 167 << "0.00\" days\"" << false;
    // Elapsed hours in brackets still count as a time format.
    QTest::newRow("elapsed hours") << 168 << "[h]:mm" << true;
}

void TestSpreadsheet::dateFormats()
{
    QFETCH(int, id);
    QFETCH(QString, code);
    QFETCH(bool, isDate);
    QCOMPARE(SpreadsheetReader::isDateFormat(id, code), isDate);
}

// Date serials around the 29 February 1900 that spreadsheet programs count but that never was:
// serial 60 reads as that text (which no date reading takes for another day), its neighbours as
// their days.
void TestSpreadsheet::serialDates()
{
    // Builds a package of three parts directly with QuaZip, so that the cells hold exactly the
    // serials 59, 60 and 61.
    const QString file = m_dir.filePath(QStringLiteral("serials.xlsx"));
    QuaZip zip(file);
    QVERIFY(zip.open(QuaZip::mdCreate));
    const QList<QPair<QString, QByteArray>> parts{
        {"xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets><sheet name=\"s\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/styles.xml", "<styleSheet><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>59</v></c>"
                                     "<c r=\"B1\" s=\"1\"><v>60</v></c><c r=\"C1\" s=\"1\"><v>61</v></c></row></sheetData></worksheet>"}};
    for (const auto &[name, xml] : parts) {
        QuaZipFile part(&zip);
        QVERIFY(part.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
        part.write(xml);
        part.close();
    }
    zip.close();
    SpreadsheetReader r;
    QString err;
    QVERIFY2(r.open(file, &err), qPrintable(err));
    // Serial 59 is 28 February 1900.
    QCOMPARE(r.value(1, 1), QVariant(QDate(1900, 2, 28)));
    // Serial 60 comes back as a QString, not a QDate.
    QCOMPARE(r.value(1, 2), QVariant(QStringLiteral("1900-02-29")));
    // Serial 61 is 1 March, one day after 28 February, despite the skipped serial between.
    QCOMPARE(r.value(1, 3), QVariant(QDate(1900, 3, 1)));
}

void TestSpreadsheet::columnLetters()
{
    // Letters count from A = 1 with no zero digit: 27 = 1 × 26 + 1 = AA, 52 = 1 × 26 + 26 = AZ,
    // 702 = 26 × 26 + 26 = ZZ, and 703 needs a third letter.
    const QList<QPair<int, QString>> cases{{1, "A"}, {2, "B"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}};
    for (const auto &[n, s] : cases) {
        QCOMPARE(XlsxWriter::columnLetters(n), s);
        // Each pair is checked in both directions.
        QCOMPARE(XlsxWriter::columnNumber(s), n);
    }
}

void TestSpreadsheet::numberTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    // The second section is for negatives and shows the value without its sign, so the minus comes
    // from the section's own literal, here escaped; [Red] adds no text.
    QTest::newRow("escaped minus, LibreOffice") << -5.0 << "#,##0.00;[Red]\\-#,##0.00" << "-5.00";
    QTest::newRow("escaped minus, positive") << 1234.5 << "#,##0.00;[Red]\\-#,##0.00" << "1,234.50";
    QTest::newRow("quoted minus") << -5.0 << "#,##0.00;\"-\"#,##0.00" << "-5.00";
    QTest::newRow("plain minus") << -1234.5 << "#,##0.00;-#,##0.00" << "-1,234.50";
    // Escaped parentheses wrap the negative amount; the positive section's "_)" adds no character
    // to the text.
    QTest::newRow("parentheses, escaped") << -5.0 << "#,##0.00_);[Red]\\(#,##0.00\\)" << "(5.00)";
    QTest::newRow("parentheses, escaped, positive") << 5.0 << "#,##0.00_);[Red]\\(#,##0.00\\)" << "5.00";
    // With one section the value keeps its own minus.
    QTest::newRow("one section keeps the sign") << -5.0 << "0.00" << "-5.00";
    // The bracketed currency part adds nothing to the text.
    QTest::newRow("yuan with locale") << -2.5 << "[$￥-804]#,##0.00;[Red]-[$￥-804]#,##0.00" << "-2.50";
    // A percent sign multiplies the value by 100.
    QTest::newRow("percent") << 0.25 << "0%" << "25%";
}

void TestSpreadsheet::numberTexts()
{
    QFETCH(double, value);
    QFETCH(QString, code);
    QFETCH(QString, text);
    QCOMPARE(SheetNumberFormat::formatted(value, code), text);
}

void TestSpreadsheet::negativeSection()
{
    // As LibreOffice saves a money column: a negative amount reads with its minus, in a file.
    SpreadsheetReader r;
    QString err;
    QVERIFY2(r.open(QFINDTESTDATA("data/negative_red.xlsx"), &err), qPrintable(err));
    QCOMPARE(r.text(1, 1), QStringLiteral("发生日期"));
    QCOMPARE(r.value(2, 1), QVariant(QDate(2024, 3, 5)));
    // The value stays the negative number; only the text comes from the negative section.
    QCOMPARE(r.value(2, 2), QVariant(-5.0));
    QCOMPARE(r.text(2, 2), QStringLiteral("-5.00"));
    QCOMPARE(r.text(3, 2), QStringLiteral("1,234.50"));
    QCOMPARE(r.text(2, 3), QStringLiteral("销售回款"));
}

void TestSpreadsheet::damagedParts_data()
{
    // A damaged shared-strings part would give blank texts, a damaged styles part dates as serial
    // numbers: both are errors, not a sheet that reads wrong.
    QTest::addColumn<QString>("file");
    // Each file must be refused, never read with blanks or serial numbers in place of texts and
    // dates.
    QTest::newRow("shared strings cut short") << "damaged_sharedstrings_cut.xlsx";
    QTest::newRow("shared strings checksum") << "damaged_sharedstrings_crc.xlsx";
    QTest::newRow("string index past the part") << "damaged_sharedstrings_index.xlsx";
    QTest::newRow("styles cut short") << "damaged_styles_cut.xlsx";
    QTest::newRow("style index past the part") << "damaged_styles_index.xlsx";
}

void TestSpreadsheet::damagedParts()
{
    QFETCH(QString, file);
    const QString path = QFINDTESTDATA(QStringLiteral("data/") + file);
    QVERIFY(!path.isEmpty());
    SpreadsheetReader r;
    QString err;
    QVERIFY(!r.open(path, &err));
    // The whole message is fixed: the damaged-file text followed by the path.
    QCOMPARE(err, QStringLiteral("文件已损坏或无法读取：") + path);
    QCOMPARE(r.rowCount(), 0);
    // No partial content stays readable after the failure.
    QCOMPARE(r.text(1, 1), QString());
}

// Single bytes changed in the packed worksheet of a sound workbook: every change is read or refused
// as damaged at the first unpacking error, never left waiting for the rest of a broken stream
// until the time limit.
void TestSpreadsheet::damagedSheetStream()
{
    QFile f(QFINDTESTDATA("data/other.xlsx"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray sound = f.readAll();
    const QByteArray part("xl/worksheets/sheet1.xml");
    // The ZIP local file header has a fixed part of 30 bytes ahead of the name, so the header
    // starts 30 bytes before the first hit.
    const qsizetype name = sound.indexOf(part); // the local header comes before the directory
    QVERIFY(name >= 30);
    // Reads a little-endian unsigned integer of the given byte count at an offset into the file.
    const auto le = [&](qsizetype at, int bytes) {
        quint32 v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = v << 8 | quint8(sound.at(at + i));
        return v;
    };
    const qsizetype header = name - 30;
    // Packed data follows the name and the extra field, whose 2-byte length sits at offset 28 of
    // the header.
    const qsizetype data = name + part.size() + le(header + 28, 2);
    // The 4-byte compressed size sits at offset 18 of the header.
    const qsizetype packed = le(header + 18, 4);
    // Keeps the loop inside the file and gives it enough bytes to change.
    QVERIFY(packed > 100 && data + packed < sound.size());
    const QString file = m_dir.filePath(QStringLiteral("changed.xlsx"));
    SpreadsheetReader r;
    // Each open below must end by reading or refusing, well before this default limit.
    QCOMPARE(r.limits().seconds, 20);
    int refused = 0;
    // Every fifth byte of the packed worksheet, with its bits flipped by XOR 0x5A, one change per
    // file.
    for (qsizetype at = data; at < data + packed; at += 5) {
        QByteArray changed = sound;
        changed[at] = char(changed.at(at) ^ 0x5A);
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(changed);
        out.close();
        QString err;
        // A change may still read; only the way a refusal looks is checked.
        if (r.open(file, &err))
            continue;
        // A refusal must be the damaged-file message, not a time limit or a crash; the offset is
        // printed to find the case.
        QVERIFY2(err == QStringLiteral("文件已损坏或无法读取：") + file, qPrintable(QString::number(at) + QLatin1Char(' ') + err));
        ++refused;
    }
    // The loop tries more than 100 changes here, and over 100 must be caught.
    QVERIFY(refused > 100);
}

void TestSpreadsheet::hostileFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    // FreeXL crashes inside freexl_open on these: the reading program goes down, this one lives.
    QTest::newRow("xls crashing the reader 1") << "crash_open_1.xls" << "读取程序异常退出";
    QTest::newRow("xls crashing the reader 2") << "crash_open_2.xls" << "读取程序异常退出";
    // 190 KB unpacking to six million cells; 300 KB unpacking to a 300 MB text.
    QTest::newRow("millions of cells") << "bomb_cells.xlsx" << "表格太大";
    QTest::newRow("huge shared string") << "bomb_string.xlsx" << "内存超过1024 MB的限制";
}

void TestSpreadsheet::hostileFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    const QString path = QFINDTESTDATA(QStringLiteral("data/") + file);
    QVERIFY(!path.isEmpty());
    SpreadsheetReader r;
    // The default memory limit is 1024 MB, the figure the huge-string row expects in its message.
    QCOMPARE(r.limits().memoryMB, 1024);
    QString err;
    QVERIFY(!r.open(path, &err));
    // Failures of the reading program start with the unreadable-file text and the path; a table
    // that is too large starts with its own text.
    QVERIFY2(err.startsWith(QStringLiteral("文件无法读取：") + path) || err.startsWith(QStringLiteral("表格太大")),
             qPrintable(err));
    QVERIFY2(err.contains(reason), qPrintable(err));
    QCOMPARE(r.rowCount(), 0);
    // The same reader goes on reading sound files.
    QVERIFY(r.open(QFINDTESTDATA("data/other.xls"), &err));
    QCOMPARE(r.text(2, 2), QStringLiteral("销售回款"));
}

void TestSpreadsheet::readingProgramFails_data()
{
    // Stand-ins for the reading program: one that hangs, one that dies, one whose output breaks off.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("reason");
    // exec replaces the shell with sleep, so the process the reader waits on is the sleeping one.
    QTest::newRow("hangs past the time limit") << "exec sleep 600" << "读取超过1秒的时间限制";
    // The shell kills itself with SIGSEGV.
    QTest::newRow("killed by a signal") << "kill -SEGV $$" << "读取程序异常退出";
    // Four bytes of output and then an exit, so the output ends partway.
    QTest::newRow("output breaks off") << "printf 'RDSH'" << "读取中断";
    // Exit status 3 must be reported as the memory-limit message.
    QTest::newRow("out of memory") << "exit 3" << "内存超过";
}

void TestSpreadsheet::readingProgramFails()
{
    QFETCH(QString, script);
    QFETCH(QString, reason);
    const QString fake = m_dir.filePath(QStringLiteral("fake-reader"));
    QFile::remove(fake);
    {
        QFile f(fake);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The braces close the script before it is run.
        f.write("#!/bin/sh\n" + script.toUtf8() + "\n");
    }
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The reader runs the program this variable names.
    qputenv("RADODA_SHEETREADER", QFile::encodeName(fake));
    SpreadsheetReader r;
    // A 1-second time limit, as the hang row's message expects, so the hang ends quickly instead
    // of after 20 seconds.
    r.setLimits({256, 1});
    QString err;
    const QString file = QFINDTESTDATA("data/other.xlsx");
    const bool ok = r.open(file, &err);
    // Unset right after open and before any check can return early, so later rows and slots use
    // the usual reading program.
    qunsetenv("RADODA_SHEETREADER");
    QVERIFY(!ok);
    QVERIFY2(err.startsWith(QStringLiteral("文件无法读取：") + file), qPrintable(err));
    QVERIFY2(err.contains(reason), qPrintable(err));
    QCOMPARE(r.rowCount(), 0);
}

// QTEST_MAIN builds the application and runs every slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
