// Import of journal entries: reading text files and spreadsheets, the mapping, the reading rules,
// duplicates, storing a batch, a failure in the middle, undoing a batch, and the journal's export
// read back.
#include "EntryImport.h"
#include "ImportFile.h"
#include "JournalModel.h"
#include "JournalQuery.h"
#include "SheetExport.h"
#include "SheetStream.h"
#include "TableSource.h"
#include "MsgBox.h"
#include "TFm_Import.h"
#include "TestWidgets.h"
#include "tst_journal_fixture.h"
#include "WindowTest.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QDate Today(2024, 6, 15);

// Writes the bytes to a file inside the temporary directory and returns its path. A failed open or
// a short write stops the whole run with qFatal, so a later read never sees a partial file. The
// file is removed together with the directory, so the caller's QTemporaryDir must outlive every
// read of the path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Turns text into the bytes of one of the encoding names used in textFiles_data. The UTF-16 cases
// write their byte order mark by hand and then the text in that byte order. Any name not matched
// here, "gb18030" included, falls through to GB18030.
QByteArray encode(const QString &text, const QString &encoding)
{
    if (encoding == QLatin1String("utf8"))
        return text.toUtf8();
    if (encoding == QLatin1String("utf8-bom"))
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    if (encoding == QLatin1String("utf16le-bom")) {
        QStringEncoder e(QStringEncoder::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(e(text));
    }
    if (encoding == QLatin1String("utf16be-bom")) {
        QStringEncoder e(QStringEncoder::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(e(text));
    }
    QStringEncoder e("GB18030");
    return e(text);
}

// A set with two accounts, a category, a settlement method and a project.
struct ImportSet : JournalSet {
    // Row ids of the fixture's accounts, category and user, filled in by the constructor. The
    // tests compare stored AccountID, BalanceTypeID and UserNum against them.
    int cash = 0, bank = 0, sales = 0, user = 0;
    explicit ImportSet(const QString &engine)
        : JournalSet(engine)
    {
        cash = account(QStringLiteral("现金"));
        bank = account(QStringLiteral("工行"));
        sales = category(QStringLiteral("销售收入"), 1);
        // One settlement method and one project, so that the 结算方式 and 项目名称 lookups in rows() find
        // a match by name (checked there as ids above zero).
        db().exec(QStringLiteral("INSERT INTO ClearingType (ClearingTypeName) VALUES (?)"), {QStringLiteral("支票")});
        db().exec(QStringLiteral("INSERT INTO ProjectInfo (ProjectName) VALUES (?)"), {QStringLiteral("一号工程")});
        // The insert returns the generated UserID. options() hands it on as userNum, and
        // recentBatches reports the matching UserName for each batch.
        user = int(db().insert(QStringLiteral("INSERT INTO UserInfo (UserName, LoginName) VALUES (?, ?)"),
                               {QStringLiteral("王五"), QStringLiteral("wangwu")}, QStringLiteral("UserID")));
    }
    // A negative argument, the default, picks the cash account. Any other value is used as given,
    // so options(0) passes 0 as the default account, and failureInTheMiddle expects store to
    // refuse that with NoDefaultAccountMessage.
    ImportOptions options(int defaultAccount = -1) const
    {
        ImportOptions o;
        o.defaultAccountId = defaultAccount < 0 ? cash : defaultAccount;
        o.defaultOperator = QStringLiteral("张三");
        o.userNum = user;
        o.workstation = QStringLiteral("192.168.1.9");
        // The fixed Today lets a row without a date be stored on a known day when undatedAsToday
        // is set; rows() compares the stored date with it.
        o.today = Today;
        return o;
    }
    // Reads a CSV text, maps it automatically and prepares the rows.
    QVector<ImportRow> prepareCsv(const QString &csv, ImportOptions o, ImportTable *tableOut = nullptr) const
    {
        // The temporary directory and the file in it are removed when prepareCsv returns. The read
        // has copied everything into table by then, so the rows do not depend on the file. The
        // text is written as UTF-8 without a byte order mark.
        QTemporaryDir dir;
        ImportTable table;
        QString err;
        if (!importfile::read(writeFile(dir, QStringLiteral("in.csv"), csv.toUtf8()), table, &err))
            qFatal("read: %s", qPrintable(err));
        // Callers that check the mapping or the headings take the table out. Both the streamed
        // check and the mapping problem compare against table.headings.
        if (tableOut)
            *tableOut = table;
        EntryImporter imp(db());
        // Uses the importer's own proposed mapping, so every test that goes through here sees
        // exactly what the window proposes for the same headings.
        return imp.prepare(table, imp.proposeMapping(table.headings), o);
    }
    ImportResult importCsv(const QString &csv, ImportOptions o)
    {
        EntryImporter imp(db());
        // Prepares and stores in one step, recording "in.csv" as the batch's file name. The
        // ImportResult carries the batch id that undo() later passes to undoBatch.
        return imp.store(dm, prepareCsv(csv, o), QStringLiteral("in.csv"), o);
    }
    int count(const QString &where = QStringLiteral("1=1"), const QVariantList &p = {}) const
    {
        // The condition is appended to the statement unchanged, and its values are bound from p.
        // The default "1=1" counts every Balance row of the data set.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Balance WHERE ") + where, p).toInt();
    }
};

} // namespace

// Tests whose data function calls testdb::addEngines run once for each database engine. The
// file-reading tests (readingRules, textFiles, encodings, textLimits, brokenFiles, oversizedText)
// run once, and windows() uses only sqlite.
class TestImport : public QObject {
    Q_OBJECT

private slots:
    // Dates of a row: read exactly, or refused with the reason (no guessing between day and month).
    void readingRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("problem");
        // Text of spaces only counts as empty, so it is refused for having no date rather than for
        // being unreadable.
        QTest::newRow("empty") << QStringLiteral("  ") << QDate() << QStringLiteral("没有日期");
        QTest::newRow("eight digits") << QStringLiteral("20240305") << QDate(2024, 3, 5) << QString();
        // Surrounding spaces are trimmed before reading.
        QTest::newRow("client format") << QStringLiteral(" 2024-03-05 ") << QDate(2024, 3, 5) << QString();
        QTest::newRow("slashes") << QStringLiteral("2024/3/5") << QDate(2024, 3, 5) << QString();
        QTest::newRow("dots") << QStringLiteral("2024.03.05") << QDate(2024, 3, 5) << QString();
        QTest::newRow("chinese") << QStringLiteral("2024年3月5日") << QDate(2024, 3, 5) << QString();
        // A time of day after the date is dropped, and the date alone is kept.
        QTest::newRow("with time of day") << QStringLiteral("2024-03-05 10:11:12") << QDate(2024, 3, 5) << QString();
        QTest::newRow("leap day") << QStringLiteral("2024-02-29") << QDate(2024, 2, 29) << QString();
        QTest::newRow("no 30 February") << QStringLiteral("2024-02-30") << QDate() << QStringLiteral("没有这一天");
        // 1900 is divisible by 100 but not by 400, so it has no 29 February in the Gregorian
        // calendar. The reader must not accept that day.
        QTest::newRow("no 29 February 1900") << QStringLiteral("1900-02-29") << QDate() << QStringLiteral("没有这一天");
        // Eight digits are read as year, month and day. A month of 13 is refused as a day that
        // does not exist, not as unreadable text.
        QTest::newRow("eight digits, month 13") << QStringLiteral("20241301") << QDate() << QStringLiteral("没有这一天");
        // With the year last, the day and the month could come in either order. The reader refuses
        // such text rather than guess which comes first.
        QTest::newRow("day or month first") << QStringLiteral("03/01/2024") << QDate() << QStringLiteral("无法识别");
        // Text that is not a date at all, even text written like an SQL statement, is refused as
        // unrecognised. No date is produced from it.
        QTest::newRow("words") << QStringLiteral("三月五日'; DROP TABLE Balance; --") << QDate() << QStringLiteral("无法识别");
    }
    void readingRules()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QFETCH(QString, problem);
        const EntryImporter::DateRead r = EntryImporter::readDate(text);
        QCOMPARE(r.date, date);
        // The refusal and the expected reason must be present or absent together. A message given
        // where none is expected fails here.
        QCOMPARE(r.problem.isEmpty(), problem.isEmpty());
        // Only part of the message is fixed by the data. The refusal may carry more words around
        // the expected reason.
        QVERIFY2(r.problem.contains(problem), qPrintable(r.problem));
    }

    // The amount columns of a row: read by the one amount reader, with the direction the column
    // gives; every refusal names the column, the text and the reason.
    void amounts_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("income");
        QTest::addColumn<QString>("expense");
        // Amounts are stored with four decimal places. "7" is stored as 70000, and "1,234.50"
        // becomes 12345000.
        QTest::addColumn<qint64>("raw");   // stored amount; 0 = none
        QTest::addColumn<int>("type");     // 1 income, 2 expense, 0 none
        QTest::addColumn<QString>("refused");
        // The three-decimals row takes its reason text from Money, so the expectation follows that
        // wording if it changes.
        const QString decimals = Money::inputProblemText(Money::InputProblem::TooManyDecimals);
        for (const QString &e : testdb::engines()) {
            // Names each row after its engine and case. The lambda returns the address of the
            // row's test data so that the << chain can follow the dereference. Quoted values keep
            // their comma inside one CSV field. The "zero income, expense" row shows that a 0 in
            // one column, with an amount in the other, is not counted as both columns filled.
            const auto row = [&](const char *name) { return &QTest::addRow("%s %s", qPrintable(e), name); };
            *row("grouped income") << e << "\"1,234.50\"" << "" << qint64(12345000) << 1 << QString();
            *row("expense") << e << "" << "7" << qint64(70000) << 2 << QString();
            *row("zero income, expense") << e << "0" << "7" << qint64(70000) << 2 << QString();
            *row("no amount") << e << "" << "" << qint64(0) << 0 << QString();
            *row("decimal comma") << e << "\"12,34\"" << "" << qint64(0) << 0 << QStringLiteral("“收入”列的“12,34”：金额不能用逗号");
            *row("grouping point, decimal comma") << e << "\"1.234,56\"" << "" << qint64(0) << 0 << QStringLiteral("小数点");
            *row("three decimals") << e << "12.345" << "" << qint64(0) << 0 << QStringLiteral("“收入”列的“12.345”：") + decimals;
            *row("fifteen digits") << e << "" << "123456789012345" << qint64(0) << 0 << QStringLiteral("金额太大");
            *row("both filled") << e << "100" << "50" << qint64(0) << 0 << QStringLiteral("“收入”列和“支出”列都有金额");
            *row("negative income") << e << "-5" << "" << qint64(0) << 0 << QStringLiteral("收入金额不能为负数");
            *row("negative expense") << e << "" << "-5" << qint64(0) << 0 << QStringLiteral("支出金额不能为负数");
            *row("words") << e << "十元" << "" << qint64(0) << 0 << QStringLiteral("“收入”列的“十元”");
        }
    }
    void amounts()
    {
        QFETCH(QString, engine);
        QFETCH(QString, income);
        QFETCH(QString, expense);
        QFETCH(qint64, raw);
        QFETCH(int, type);
        QFETCH(QString, refused);
        ImportSet s(engine);
        // One data row: the first argument fills 收入 and the second fills 支出. The automatic mapping
        // sends these columns to income and expense.
        const QString csv = QStringLiteral("发生日期,说明,收入,支出\n2024-03-01,x,%1,%2\n").arg(income, expense);
        const QVector<ImportRow> rows = s.prepareCsv(csv, s.options());
        QCOMPARE(rows.size(), 1);
        const ImportRow &r = rows.first();
        // The refusal must contain the expected text, and it must be empty exactly when no refusal
        // is expected. This is the same pairing readingRules uses.
        QVERIFY2(r.refused.contains(refused) && r.refused.isEmpty() == refused.isEmpty(), qPrintable(r.refused));
        // A refused row is never ticked for import, and every accepted row is ticked, duplicates
        // aside. None occur here.
        QCOMPARE(r.include, refused.isEmpty());
        if (!refused.isEmpty())
            return;
        QCOMPARE(r.entry.Amount.value_or(Money()).raw(), raw);
        // The amount is optional: absent only when both columns are blank (raw 0). It is present
        // in every other accepted case.
        QCOMPARE(r.entry.Amount.has_value(), raw != 0);
        QCOMPARE(r.entry.Type, type);
        EntryImporter imp(s.db());
        QCOMPARE(imp.store(s.dm, rows, QStringLiteral("a.csv"), s.options()).stored, 1);
        // The stored Money column, read back through the engine's own conversion, must hold the
        // raw value exactly, with no rounding in any engine.
        QCOMPARE(s.db().money(s.db().scalar(QStringLiteral("SELECT Money FROM Balance WHERE Title = 'x'"))).raw(), raw);
    }

    // Encodings and separators of the text files banks and spreadsheet programs write.
    void textFiles_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("separator");
        // Five encodings by three separators give fifteen rows. The tab row is named "tab" so that
        // its name stays readable.
        for (const char *enc : {"utf8", "utf8-bom", "gb18030", "utf16le-bom", "utf16be-bom"}) {
            for (const char *sep : {",", ";", "\t"}) {
                QTest::addRow("%s %s", enc, *sep == '\t' ? "tab" : sep) << QString::fromLatin1(enc) << QString::fromLatin1(sep);
            }
        }
    }
    void textFiles()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, separator);
        const QString s = separator;
        // Quoted fields hold the separator, doubled quotes and a line break.
        const QString text = QStringLiteral("交易日期%1摘要%1收入金额\r\n"
                                            "20240301%1\"货款%1李四\"%1\"1,200.00\"\r\n"
                                            "2024-03-02%1\"他说\"\"好\"\"\n第二行\"%1\r\n").arg(s);
        QTemporaryDir dir;
        ImportTable t;
        QString err;
        // The read must detect both the encoding and the separator from the bytes alone, since no
        // ReadOptions are given.
        QVERIFY2(importfile::read(writeFile(dir, QStringLiteral("bank.csv"), encode(text, encoding)), t, &err), qPrintable(err));
        QCOMPARE(t.headings, (QStringList{QStringLiteral("交易日期"), QStringLiteral("摘要"), QStringLiteral("收入金额")}));
        // The quoted line break in the second data row does not start a third row. Line ends are
        // CRLF.
        QCOMPARE(t.rows.size(), 2);
        // A separator inside quotes stays part of the field. "1,200.00" comes back as text,
        // unparsed, because the reading rules are applied later by prepare.
        QCOMPARE(t.rows.at(0), (QStringList{QStringLiteral("20240301"), QStringLiteral("货款") + s + QStringLiteral("李四"),
                                            QStringLiteral("1,200.00")}));
        // Doubled quotes become one quote, and the quoted line break is kept. The line ends right
        // after the last separator, so the third field is empty.
        QCOMPARE(t.rows.at(1), (QStringList{QStringLiteral("2024-03-02"), QStringLiteral("他说\"好\"\n第二行"), QString()}));
    }

    // The encoding is decided on the whole file: a stray byte in a UTF-8 file keeps its headings;
    // a GB18030 file stays GB18030; a chosen encoding is used as chosen.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("heading");
        const QString text = QStringLiteral("交易日期,摘要,收入金额\n2024-03-01,货款,5\n");
        QByteArray stray = text.toUtf8();
        // One stray byte goes into the data row's amount, after the headings. Detection over the
        // whole file must still choose UTF-8, as the expected encoding below says.
        stray.insert(stray.indexOf("5\n"), '\xB5');
        QTest::newRow("utf-8") << text.toUtf8() << QString() << "UTF-8" << "交易日期";
        QTest::newRow("utf-8 with a stray byte") << stray << QString() << "UTF-8" << "交易日期";
        QTest::newRow("gb18030") << encode(text, QStringLiteral("gb18030")) << QString() << "GB18030" << "交易日期";
        QTest::newRow("utf-16 with mark") << encode(text, QStringLiteral("utf16le-bom")) << QString() << "UTF-16LE" << "交易日期";
        // A chosen encoding overrides detection even when the bytes are UTF-8. The expected
        // heading is what GB18030 makes of those bytes, not 交易日期.
        QTest::newRow("chosen over the evidence") << text.toUtf8() << "GB18030" << "GB18030" << "浜ゆ槗鏃ユ湡";
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, chosen);
        QFETCH(QString, encoding);
        QFETCH(QString, heading);
        QTemporaryDir dir;
        ImportTable t;
        QString err;
        importfile::ReadOptions o;
        // Rows without a chosen encoding leave it to detection, and t.encoding reports the result.
        o.encoding = chosen;
        QVERIFY2(importfile::read(writeFile(dir, QStringLiteral("a.csv"), bytes), t, &err, o), qPrintable(err));
        QCOMPARE(t.encoding, encoding);
        QCOMPARE(t.headings.value(0), heading);
        // Every case, the stray byte included, must still yield the one data row.
        QCOMPARE(t.rows.size(), 1);
    }

    // Text files are read as a stream within a spreadsheet's cell limit, with progress, and stop
    // when the progress says so.
    void textLimits()
    {
        QTemporaryDir dir;
        QByteArray bytes("日期,收入\n");
        const QByteArray line("2024-03-01,1\n");
        // Two cells per line, so the data holds 2 × (MaxCells / 2 + 1) cells. For an even MaxCells
        // that is MaxCells + 2, just over the limit.
        const qint64 lines = SheetStream::MaxCells / 2 + 1;
        bytes.reserve(bytes.size() + lines * line.size());
        for (qint64 i = 0; i < lines; ++i)
            bytes += line;
        const QString file = writeFile(dir, QStringLiteral("big.csv"), bytes);
        ImportTable t;
        QString err;
        // lastDone starts at -1, so the first report of 0 already counts as moving forward.
        qint64 lastDone = -1, lastTotal = 0;
        bool forward = true;
        importfile::ReadOptions o;
        // The progress callback records whether done ever went backwards, along with the last
        // values seen. Returning true lets the read go on.
        o.progress = [&](qint64 done, qint64 total) {
            forward = forward && done >= lastDone;
            lastDone = done;
            lastTotal = total;
            return true;
        };
        // The read fails once the cell limit is passed.
        QVERIFY(!importfile::read(file, t, &err, o));
        // The message starts with the reason and ends with the file's path.
        QVERIFY2(err.startsWith(QStringLiteral("表格太大")) && err.endsWith(file), qPrintable(err));
        // Nothing is kept: no rows are left in the table.
        QCOMPARE(t.rows.size(), 0);
        // The total reported is exactly twice the file's byte count, and done must have risen
        // above zero before the read stopped.
        QVERIFY(forward && lastDone > 0 && lastTotal == 2 * bytes.size());
        // Stopped by the user half-way through.
        o.progress = [](qint64 done, qint64 total) { return done < total / 2; };
        QVERIFY(!importfile::read(file, t, &err, o));
        QCOMPARE(err, importfile::CancelledMessage);
        // The sink accepts everything, so this cancellation comes from the progress callback
        // alone. stream honours it like read and reports the same message.
        QVERIFY(!importfile::stream(file, {[](const QStringList &, const QString &) { return true; },
                                           [](int, const QStringList &) { return true; }},
                                    &err, o));
        QCOMPARE(err, importfile::CancelledMessage);
        // Handed over a row at a time, the same file is read whole.
        QStringList headings;
        int rows = 0, lastRow = 0;
        // The first callback gets the headings and the detected encoding; the comma operator
        // stores the headings and returns true. The second gets each row's number in the file and
        // its cells.
        const importfile::RowSink sink{[&](const QStringList &h, const QString &) { return headings = h, true; },
                                       [&](int fileRow, const QStringList &cells) {
                                           // Only rows with both cells are counted, so a row split
                                           // wrongly would lower the count below lines.
                                           rows += cells.size() == 2 ? 1 : 0;
                                           lastRow = fileRow;
                                           return true;
                                       }};
        // Without ReadOptions, stream goes through the same file that read refused for its size,
        // so the cell limit applies only to read.
        QVERIFY2(importfile::stream(file, sink, &err), qPrintable(err));
        QCOMPARE(headings, (QStringList{QStringLiteral("日期"), QStringLiteral("收入")}));
        QCOMPARE(rows, lines);
        // File rows are numbered with the heading as row 1, so data rows run from 2 to lines + 1.
        QCOMPARE(lastRow, lines + 1);
        // A cell longer than a spreadsheet holds (a file without line breaks) is no table either way.
        const QString endless = writeFile(dir, QStringLiteral("endless.csv"), "a,b\n1," + QByteArray(40000, 'x'));
        QVERIFY(!importfile::read(endless, t, &err));
        QCOMPARE(err, QStringLiteral("第2行有超过32767个字符的单元格，不是可导入的表格。"));
        QVERIFY(!importfile::stream(endless, sink, &err));
        QCOMPARE(err, QStringLiteral("第2行有超过32767个字符的单元格，不是可导入的表格。"));
    }

    // The dry run of a file streams its rows through the checks a few thousand at a time and finds
    // what the preview of the whole table finds: duplicates of journal entries of dates a later slice
    // reaches first, of rows in an earlier slice, refusals, blank rows inside (not at the end).
    void streamedCheck_data() { testdb::addEngines(); }
    void streamedCheck()
    {
        QFETCH(QString, engine);
        ImportSet s(engine);
        // Three journal entries: one dated inside the file's March rows, one before them and one
        // after, so duplicates are looked up for dates that only later slices reach.
        s.entry(QDate(2024, 3, 1), 1, 100, s.cash, 0, QStringLiteral("货款"));
        s.entry(QDate(2024, 1, 15), 2, 30, s.cash, 0, QStringLiteral("早"));
        s.entry(QDate(2024, 5, 20), 2, 40, s.cash, 0, QStringLiteral("晚"));
        QString csv = QStringLiteral("日期,摘要,收入金额,支出金额\n2024-03-01,货款,100,\n2024-03-02,房租,,50\n,,,\n"
                                     "2024-03-03,错,\"1.234,56\",\n");
        // 5000 filler rows dated 2024-03-02 to 2024-03-28 (2 + i % 27, padded to two digits).
        // Their amounts run 1 to 90, so the streamed check must pass several slices.
        for (int i = 0; i < 5000; ++i)
            csv += QStringLiteral("2024-03-%1,流水%2,%3,\n").arg(2 + i % 27, 2, 10, QLatin1Char('0')).arg(i).arg(1 + i % 90);
        // File rows 5006 to 5008 repeat 早 and 晚 from the journal and 房租 from file row 3. After
        // them come a blank row and an empty line.
        csv += QStringLiteral("2024-01-15,早,,30\n2024-05-20,晚,,40\n2024-03-02,房租,,50\n,,,\n\n");
        ImportTable table;
        const QVector<ImportRow> whole = s.prepareCsv(csv, s.options(), &table);
        QTemporaryDir dir;
        const QString file = writeFile(dir, QStringLiteral("in.csv"), csv.toUtf8());
        EntryImporter imp(s.db());
        QVector<ImportRow> streamed;
        ImportCheck counts;
        QString err;
        QStringList headings;
        // The check reports the headings, the mapping it will use and the detected encoding.
        // Returning true goes on only if the mapping equals the proposed one and the encoding is
        // UTF-8, so both runs use the same mapping.
        const auto mapped = [&](const QStringList &h, const QVector<int> &mapping, const QString &encoding) {
            headings = h;
            return mapping == imp.proposeMapping(table.headings) && encoding == QLatin1String("UTF-8");
        };
        // With no mapping given, each row prepared is handed to the second callback, and the
        // totals land in counts.
        QVERIFY2(imp.check(file, {}, s.options(), mapped, [&](const ImportRow &r) { streamed << r; }, counts, &err), qPrintable(err));
        QCOMPARE(headings, table.headings);
        QCOMPARE(streamed.size(), whole.size());
        ImportCheck expected;
        // Rows are compared field by field in file order. The expected totals follow the
        // classification below: ticked rows count as stored, refused non-blank rows as refused,
        // and the rest (blanks and unticked duplicates) as skipped.
        for (int i = 0; i < whole.size(); ++i) {
            const ImportRow &a = whole.at(i), &b = streamed.at(i);
            QCOMPARE(b.fileRow, a.fileRow);
            QCOMPARE(b.refused, a.refused);
            QCOMPARE(b.blank, a.blank);
            QCOMPARE(b.duplicate, a.duplicate);
            QCOMPARE(b.include, a.include);
            QCOMPARE(b.entry.Title, a.entry.Title);
            QCOMPARE(b.entry.Amount, a.entry.Amount);
            (a.include ? expected.stored : !a.refused.isEmpty() && !a.blank ? expected.refused : expected.skipped)++;
        }
        // whole holds 4 + 5000 + 3 = 5007 rows. last - 3, last - 2 and last - 1 are the 早, 晚 and
        // 房租 rows.
        const int last = int(whole.size());
        QCOMPARE(whole.at(0).duplicate, true);               // in the journal
        QVERIFY(!whole.at(3).refused.isEmpty());              // 1.234,56
        QCOMPARE(whole.at(2).blank, true);                    // blank inside
        QCOMPARE(whole.at(last - 3).duplicate, true);         // the journal, a date before the first slice's
        QCOMPARE(whole.at(last - 2).duplicate, true);         // the journal, a date after it
        QCOMPARE(whole.at(last - 1).duplicate, true);         // row 3, in the first slice
        // The trailing blank row and empty line produce no ImportRow, so the last row is file row
        // 5008. The blank row 4 is kept because rows follow it.
        QCOMPARE(whole.constLast().fileRow, 5008);            // blank rows at the end are no rows
        QCOMPARE(counts.stored, expected.stored);
        QCOMPARE(counts.skipped, expected.skipped);
        QCOMPARE(counts.refused, expected.refused);
        // Stopped at the mapping: no row goes out, no reason beyond the mapping's own.
        streamed.clear();
        // The mapping callback refuses, so check returns false with an empty error, and no row
        // reaches the second callback.
        QVERIFY(!imp.check(file, {}, s.options(), [](const QStringList &, const QVector<int> &, const QString &) { return false; },
                           [&](const ImportRow &r) { streamed << r; }, counts, &err));
        QCOMPARE(err, QString());
        QVERIFY(streamed.isEmpty());
    }

    // No heading recognised: nothing is stored and the message names the headings seen; a row with
    // text only in columns not imported is refused, saying which.
    void unmappedRows_data() { testdb::addEngines(); }
    void unmappedRows()
    {
        QFETCH(QString, engine);
        ImportSet s(engine);
        ImportTable table;
        // Neither heading matches any target, so the proposed mapping imports no column.
        QVector<ImportRow> rows = s.prepareCsv(QStringLiteral("浜ゆ槗,鎽樿\n2024-03-01,x\n"), s.options(), &table);
        EntryImporter imp(s.db());
        // The problem lists the headings seen, joined by 、, and each row prepared under this
        // mapping is refused with that same text.
        const QString problem = EntryImporter::mappingProblem(table.headings, imp.proposeMapping(table.headings));
        QVERIFY2(problem.contains(QStringLiteral("浜ゆ槗、鎽樿")), qPrintable(problem));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().refused, problem);
        // No row can be stored, so store throws DbError, and no ImportBatch row is left behind.
        try {
            imp.store(s.dm, rows, QStringLiteral("a.csv"), s.options());
            QFAIL("stored a batch without rows");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), EntryImporter::NothingToImportMessage);
        }
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ImportBatch")).toInt(), 0);
        // 余额 and 序号 map to no target. File row 3 has text only there, so it is refused and the
        // refusal names both columns, while row 2 is stored.
        rows = s.prepareCsv(QStringLiteral("发生日期,收入,余额,序号\n2024-03-01,5,,\n,,100,7\n"), s.options());
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows.at(0).include);
        QVERIFY2(rows.at(1).refused.contains(QStringLiteral("余额、序号")), qPrintable(rows.at(1).refused));
        QCOMPARE(imp.store(s.dm, rows, QStringLiteral("a.csv"), s.options()).stored, 1);
        QCOMPARE(s.count(), 1);
    }

    // Files that cannot be read give a reason and no rows.
    void brokenFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // The file's extension decides which reader is used, so a text file named .xlsx and a
        // damaged .xls each fail in their own reader. Every case must give a non-empty reason.
        QTest::newRow("empty csv") << QStringLiteral("a.csv") << QByteArray();
        QTest::newRow("blank lines only") << QStringLiteral("a.txt") << QByteArray("\r\n ,\r\n");
        QTest::newRow("binary as csv") << QStringLiteral("a.csv") << QByteArray("\x00\x01\x02PK\x03\x04", 8);
        QTest::newRow("text as xlsx") << QStringLiteral("a.xlsx") << QByteArray("日期,收入\n");
        QTest::newRow("damaged zip") << QStringLiteral("a.xlsx") << QByteArray("PK\x03\x04garbage", 11);
        QTest::newRow("damaged xls") << QStringLiteral("a.xls") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1xx", 10);
    }
    void brokenFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        ImportTable t;
        QString err;
        QVERIFY(!importfile::read(writeFile(dir, name, bytes), t, &err));
        QVERIFY(!err.isEmpty());
        // A path that does not exist is refused with a message containing 不存在.
        QVERIFY(!importfile::read(dir.filePath(QStringLiteral("missing.csv")), t, &err));
        QVERIFY(err.contains(QStringLiteral("不存在")));
    }

    // A text file far larger than any statement is refused before it is read (a sparse file).
    void oversizedText()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("big.csv")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("日期,收入\n");
        // Grows the file to 65 × 1024 × 1024 = 68157440 bytes without writing them. The read must
        // refuse by size, with 文件过大, before reading the content.
        QVERIFY(f.resize(65 * 1024 * 1024));
        f.close();
        ImportTable t;
        QString err;
        QVERIFY(!importfile::read(f.fileName(), t, &err));
        QVERIFY2(err.contains(QStringLiteral("文件过大")), qPrintable(err));
    }

    void mapping_data() { testdb::addEngines(); }
    void mapping()
    {
        QFETCH(QString, engine);
        ImportSet s(engine);
        // Shows custom field 2 under the name 发票号, so a heading of that name maps to it.
        s.db().exec(QStringLiteral("UPDATE BalanceCustomField SET Visible2 = 1, FieldName2 = ?"), {QStringLiteral("发票号")});
        EntryImporter imp(s.db());
        const QStringList headings{QStringLiteral("序号"),     QStringLiteral("发生日期"), QStringLiteral("记账日期"),
                                   QStringLiteral("用途"),     QStringLiteral("贷方发生额"), QStringLiteral("借方发生额"),
                                   QStringLiteral("经手人"),   QStringLiteral("发票号"),   QStringLiteral("余额"),
                                   QStringLiteral("自定义字段一")};
        QStringList captions;
        // The mapping holds one index into targets() per heading, and index 0 is the target that
        // imports nothing.
        for (int n : imp.proposeMapping(headings))
            captions << imp.targets().at(n).caption;
        // Two headings may map to the same target: 发生日期 and 记账日期 both give the date. 用途 maps to
        // 说明, 贷方/借方发生额 to 收入/支出, and 经手人 to 收支人员. 余额, 序号 and 自定义字段一 map to nothing.
        QCOMPARE(captions, (QStringList{QStringLiteral("不导入"), QStringLiteral("发生日期"), QStringLiteral("发生日期"),
                                        QStringLiteral("说明"), QStringLiteral("收入"), QStringLiteral("支出"),
                                        QStringLiteral("收支人员"), QStringLiteral("发票号"), QStringLiteral("不导入"),
                                        QStringLiteral("不导入")}));
    }

    // The rules of one row, as stored.
    void rows_data() { testdb::addEngines(); }
    void rows()
    {
        QFETCH(QString, engine);
        ImportSet s(engine);
        const QString csv = QStringLiteral(
            "发生日期,所属帐户,收支分类,收入,支出,收支人员,说明,结算方式,项目名称\n"
            "20240301,工行,销售收入,\"1,234.50\",,李四,income,支票,一号工程\n"   // 2 every lookup
            "2024-03-02,,,,,,no amount,,\n"                                     // 3 default account, no Type
            "2024-03-03,不存在的帐户,没有的分类,,7,,both,,\n"                 // 4 unknown account → default
            "不是日期,工行,,1,,,bad date,,\n"                                   // 5 refused, or today when chosen
            ",,,,,,,,\n"                                                        // 6 blank
            "2024-03-04,,,十元,,,bad amount,,\n");                              // 7 refused
        QVector<ImportRow> rows = s.prepareCsv(csv, s.options());
        // Six rows for file rows 2 to 7. The blank row 6 stays because a row follows it.
        QCOMPARE(rows.size(), 6);
        // An unknown account is not a refusal. The row gets a note and the default account
        // instead.
        QVERIFY(rows.at(2).note.contains(QStringLiteral("不存在")));
        // A refusal names the column, the text and the reason, in the form “列”的“text”：reason.
        QVERIFY2(rows.at(3).refused.contains(QStringLiteral("“发生日期”列的“不是日期”：无法识别")), qPrintable(rows.at(3).refused));
        QVERIFY(!rows.at(3).include);
        ImportOptions undated = s.options();
        undated.undatedAsToday = true;
        rows = s.prepareCsv(csv, undated);
        // With undatedAsToday set, the undated row is accepted with a note instead of refused, and
        // it is stored on Today.
        QVERIFY2(rows.at(3).refused.isEmpty() && rows.at(3).note.contains(QStringLiteral("按今天")), qPrintable(rows.at(3).note));
        QVERIFY(rows.at(4).blank);
        QVERIFY(!rows.at(5).refused.isEmpty());
        EntryImporter imp(s.db());
        // The rows come from the undated run: four are ticked (income, no amount, both, bad date),
        // one blank is skipped and one bad amount is refused.
        const ImportResult res = imp.store(s.dm, rows, QStringLiteral("in.csv"), s.options());
        QCOMPARE(res.stored, 4);
        QCOMPARE(res.skipped, 1);
        QCOMPARE(res.refused, 1);

        // The first data row, with every lookup filled. Account, category, settlement method and
        // project are found by name, and "1,234.50" is stored as 123450 cents. UserNum comes from
        // the options, and OperType is left NULL.
        QSqlQuery q = s.db().exec(QStringLiteral("SELECT BalanceDate, AccountID, BalanceTypeID, Type, Money, Owner, "
                                                 "ClearingTypeID, ProjectID, UserNum, OperType FROM Balance WHERE Title = ?"),
                                  {QStringLiteral("income")});
        QVERIFY(q.next());
        QCOMPARE(Database::date(q.value(0)), QDate(2024, 3, 1));
        QCOMPARE(q.value(1).toInt(), s.bank);
        QCOMPARE(q.value(2).toInt(), s.sales);
        QCOMPARE(q.value(3).toInt(), 1);
        QCOMPARE(s.db().money(q.value(4)), Money::fromCents(123450));
        QCOMPARE(q.value(5).toString(), QStringLiteral("李四"));
        QVERIFY(q.value(6).toInt() > 0 && q.value(7).toInt() > 0);
        QCOMPARE(q.value(8).toInt(), s.user);
        QVERIFY(q.value(9).isNull());

        // A row with no amount gets the default account, NULL Type and Money, and the default
        // operator as Owner.
        q = s.db().exec(QStringLiteral("SELECT AccountID, Type, Money, Owner FROM Balance WHERE Title = ?"), {QStringLiteral("no amount")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), s.cash);
        QVERIFY(q.value(1).isNull());
        QVERIFY(q.value(2).isNull());
        QCOMPARE(q.value(3).toString(), QStringLiteral("张三"));

        // The unknown account falls back to cash. The unknown category is stored as NULL instead
        // of being refused.
        q = s.db().exec(QStringLiteral("SELECT AccountID, Type, Money, BalanceTypeID FROM Balance WHERE Title = ?"), {QStringLiteral("both")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), s.cash);
        QCOMPARE(q.value(1).toInt(), 2);
        QCOMPARE(s.db().money(q.value(2)), Money::fromUnits(7));
        QVERIFY(q.value(3).isNull());

        QCOMPARE(Database::date(s.db().scalar(QStringLiteral("SELECT BalanceDate FROM Balance WHERE Title = ?"),
                                              {QStringLiteral("bad date")})),
                 Today);
        QCOMPARE(s.balanceErrors(), QString());
        // 工行 holds the 1234.50 income plus the 1.00 of the row that was dated as today: 123450 +
        // 100 cents.
        QCOMPARE(s.accountBalance(s.bank), Money::fromCents(123450 + 100));
        // Cash has only the 7 expense. The row without an amount changes no balance.
        QCOMPARE(s.accountBalance(s.cash), Money::fromUnits(-7));

        const QVector<ImportBatch> batches = EntryImporter::recentBatches(s.db());
        QCOMPARE(batches.size(), 1);
        // The batch records the four rows stored, not the six rows in the file.
        QCOMPARE(batches.first().rowCount, 4);
        QCOMPARE(batches.first().fileName, QStringLiteral("in.csv"));
        QCOMPARE(batches.first().workstation, QStringLiteral("192.168.1.9"));
        QCOMPARE(batches.first().userName, QStringLiteral("王五"));
        QVERIFY(batches.first().importTime.isValid());
    }

    void duplicates_data() { testdb::addEngines(); }
    void duplicates()
    {
        QFETCH(QString, engine);
        ImportSet s(engine);
        s.entry(QDate(2024, 3, 1), 1, 100, s.cash, 0, QStringLiteral("货款"));
        const QString csv = QStringLiteral("日期,摘要,收入金额,支出金额\n"
                                           "2024-03-01,货款,100,\n"      // in the journal
                                           "2024-03-01,货款,,100\n"      // other direction
                                           "2024-03-02,房租,,50\n"
                                           "2024-03-02,房租,,50\n"       // earlier row of the file
                                           "2024-03-02,房租,,50.01\n");  // other amount
        QVector<ImportRow> rows = s.prepareCsv(csv, s.options());
        QList<bool> dup;
        for (const ImportRow &r : rows)
            dup << r.duplicate;
        // Duplicates are matched on date, title, direction and amount. The journal entry and the
        // earlier 房租 row match, while the other direction and 50.01 do not.
        QCOMPARE(dup, (QList<bool>{true, false, false, true, false}));
        EntryImporter imp(s.db());
        // Duplicates are unticked by default, so store skips both and stores the other three.
        ImportResult res = imp.store(s.dm, rows, QStringLiteral("a.csv"), s.options());
        QCOMPARE(res.stored, 3);
        QCOMPARE(res.skipped, 2);
        // The user ticks a duplicate: it is stored.
        rows = s.prepareCsv(csv, s.options());
        // Prepared again, only file row 2, the journal duplicate, is ticked, and a ticked
        // duplicate is stored.
        for (ImportRow &r : rows)
            r.include = r.fileRow == 2;
        res = imp.store(s.dm, rows, QStringLiteral("a.csv"), s.options());
        QCOMPARE(res.stored, 1);
        // 货款 now appears three times: the journal entry, the expense row from the first store and
        // the ticked duplicate.
        QCOMPARE(s.count(QStringLiteral("Title = ?"), {QStringLiteral("货款")}), 3);
        QCOMPARE(s.balanceErrors(), QString());
    }

    // A row that fails while storing: nothing of the batch stays, the message names the row.
    void failureInTheMiddle_data() { testdb::addEngines(); }
    void failureInTheMiddle()
    {
        QFETCH(QString, engine);
        ImportSet s(engine);
        s.entry(QDate(2024, 1, 5), 1, 10, s.cash, 0, QStringLiteral("before"));
        s.recalcAll();
        // The second data row's title has 200 characters, more than its column takes.
        const QString csv = QStringLiteral("日期,摘要,收入\n2024-01-01,a,1\n2024-01-02,%1,2\n2024-01-03,c,3\n")
                                .arg(QString(200, QLatin1Char('x')));
        QVector<ImportRow> rows = s.prepareCsv(csv, s.options());
        // prepare refuses it, and the reason names the length limit 120.
        QVERIFY(rows.at(1).refused.contains(QStringLiteral("120")));
        // Ticking the refused row makes store reach the database with the over-long title.
        rows[1].include = true; // as if the text had passed the check
        EntryImporter imp(s.db());
        try {
            imp.store(s.dm, rows, QStringLiteral("a.csv"), s.options());
            QFAIL("stored a text too long for its column");
        } catch (const DbError &e) {
            // The error names the file row (第3行), not the row's index in the vector.
            QVERIFY2(e.message().contains(QStringLiteral("第3行")), qPrintable(e.message()));
        }
        // Only the entry made before the import remains, no batch is recorded, and the cash
        // balance is still the 10 it was.
        QCOMPARE(s.count(), 1);
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ImportBatch")).toInt(), 0);
        QCOMPARE(s.accountBalance(s.cash), Money::fromUnits(10));
        // No row to store (all refused or unticked): refused, no empty batch is recorded.
        for (ImportRow &r : rows)
            r.include = false;
        try {
            imp.store(s.dm, rows, QStringLiteral("a.csv"), s.options());
            QFAIL("stored an empty batch");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), EntryImporter::NothingToImportMessage);
        }
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ImportBatch")).toInt(), 0);
        // Without a default account nothing is stored.
        try {
            // options(0) gives no default account, and store refuses with NoDefaultAccountMessage.
            imp.store(s.dm, s.prepareCsv(csv, s.options(0)), QStringLiteral("a.csv"), s.options(0));
            QFAIL("stored without a default account");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), EntryImporter::NoDefaultAccountMessage);
        }
    }

    void undo_data() { testdb::addEngines(); }
    void undo()
    {
        QFETCH(QString, engine);
        ImportSet s(engine);
        // Entries on both accounts dated after the first batch's rows, so undoing it must bring
        // later balances back.
        s.entry(QDate(2024, 2, 1), 1, 1000, s.cash, 0, QStringLiteral("old"));
        s.entry(QDate(2024, 4, 1), 2, 30, s.bank, 0, QStringLiteral("later"));
        s.recalcAll();
        // Balances before any import, to compare with after both undos.
        const Money cash = s.accountBalance(s.cash), bank = s.accountBalance(s.bank);
        const ImportResult first = s.importCsv(QStringLiteral("日期,帐户,摘要,收入,支出\n2024-01-10,现金,a,5,\n"
                                                              "2024-03-01,工行,b,,8\n"),
                                               s.options());
        // The second batch is larger than one statement of the batch record holds (400 rows).
        QString larger = QStringLiteral("日期,摘要,收入\n2024-03-05,c,9\n");
        for (int i = 0; i < 450; ++i)
            larger += QStringLiteral("2024-03-06,d%1,1\n").arg(i);
        const ImportResult second = s.importCsv(larger, s.options());
        QCOMPARE(second.stored, 451);
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ImportBatchEntry WHERE BatchID = ?"), {second.batchId}).toInt(), 451);
        // recentBatches lists the newest batch first.
        QCOMPARE(EntryImporter::recentBatches(s.db()).first().batchId, second.batchId);
        // An imported entry deleted by hand meanwhile does not stop the undo.
        s.db().exec(QStringLiteral("DELETE FROM Balance WHERE Title = ?"), {QStringLiteral("b")});
        s.recalcAll();
        // undoBatch returns the number of entries it removed: only a is left, so 1. The second
        // call returns -1 because the batch no longer exists.
        QCOMPARE(EntryImporter::undoBatch(s.dm, first.batchId), 1);
        QCOMPARE(EntryImporter::undoBatch(s.dm, first.batchId), -1);
        QCOMPARE(s.count(QStringLiteral("Title = ?"), {QStringLiteral("c")}), 1);
        QCOMPARE(s.balanceErrors(), QString());
        // All 451 entries of the second batch are removed, leaving only the two entries made by
        // hand.
        QCOMPARE(EntryImporter::undoBatch(s.dm, second.batchId), 451);
        QCOMPARE(s.count(), 2);
        QCOMPARE(s.accountBalance(s.cash), cash);
        QCOMPARE(s.accountBalance(s.bank), bank);
        QCOMPARE(s.balanceErrors(), QString());
        // Each undone batch is gone from the batch list.
        QVERIFY(EntryImporter::recentBatches(s.db()).isEmpty());
    }

    // The journal's own export maps completely and reads back every field.
    void exportRoundTrip_data() { testdb::addEngines(); }
    void exportRoundTrip()
    {
        QFETCH(QString, engine);
        ImportSet s(engine);
        // Shows custom fields 1 and 3 under names that the export uses as captions, so the import
        // maps them back.
        s.db().exec(QStringLiteral("UPDATE BalanceCustomField SET Visible1 = 1, FieldName1 = ?, Visible3 = 1, FieldName3 = ?"),
                    {QStringLiteral("发票号"), QStringLiteral("车牌")});
        // The title holds a comma and quotes, so the round trip must keep them intact.
        const qint64 a = s.entry(QDate(2024, 3, 1), 1, 1234567, s.bank, s.sales, QStringLiteral("货款, \"甲\""), QStringLiteral("李四"));
        // fromRaw(12345678900) at four decimal places is 1,234,567.89, a value with cents that
        // must come back unchanged.
        s.db().exec(QStringLiteral("UPDATE Balance SET Money = ?, VoucherWord = ?, VoucherNo = ?, ClearingNo = ?, "
                                   "CustomField1 = ?, CustomField3 = ?, ClearingTypeID = (SELECT MIN(ClearingTypeID) FROM ClearingType), "
                                   "ProjectID = (SELECT MIN(ProjectID) FROM ProjectInfo) WHERE BalanceID = ?"),
                    {s.db().toDb(Money::fromRaw(12345678900)), QStringLiteral("记"), QStringLiteral("0012"),
                     QStringLiteral("Z-9"), QStringLiteral("NO.5"), QStringLiteral("京A"), a});
        s.entry(QDate(2024, 3, 2), 2, 0, s.cash, 0, QStringLiteral("零"));
        // An expense of 5 cents, the smallest amount with a value below one unit.
        s.db().exec(QStringLiteral("UPDATE Balance SET Money = ? WHERE Title = ?"), {s.db().toDb(Money::fromCents(5)), QStringLiteral("零")});
        s.recalcAll();

        JournalModel model(s.db());
        model.setQuery(SqlCondition{}, false);
        // Loads every key of the query, so the export sees all rows and not only those fetched so
        // far.
        model.loadAllKeys();
        // fields and captions are parallel lists: each field is exported under the caption at the
        // same position, so both must keep the same length and order.
        const QStringList fields{QStringLiteral("RecId"),   QStringLiteral("BalanceDate"),     QStringLiteral("VoucherWord"),
                                 QStringLiteral("VoucherNo"), QStringLiteral("ClearingTypeName"), QStringLiteral("ClearingNo"),
                                 QStringLiteral("AccountName"), QStringLiteral("balanceTypeName"), QStringLiteral("Income"),
                                 QStringLiteral("Payout"),  QStringLiteral("TotalBalance"),    QStringLiteral("Owner"),
                                 QStringLiteral("Title"),   QStringLiteral("ProjectName"),     QStringLiteral("CustomField1"),
                                 QStringLiteral("CustomField3")};
        const QStringList captions{QStringLiteral("序号"), QStringLiteral("发生日期"), QStringLiteral("凭证字"),
                                   QStringLiteral("凭证号"), QStringLiteral("结算方式"), QStringLiteral("结算号"),
                                   QStringLiteral("所属帐户"), QStringLiteral("收支分类"), QStringLiteral("收入"),
                                   QStringLiteral("支出"), QStringLiteral("余额"), QStringLiteral("收支人员"),
                                   QStringLiteral("说明"), QStringLiteral("项目名称"), QStringLiteral("发票号"),
                                   QStringLiteral("车牌")};
        QVector<ExportField> ef;
        for (int i = 0; i < fields.size(); ++i)
            ef << ExportField{fields.at(i), captions.at(i)};
        QStringList columnFields;
        // The model's column fields let ModelTableSource find each exported field by name.
        for (int c = 0; c < model.columnCount(); ++c)
            columnFields << model.columnField(c);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("journal.xlsx"));
        QString err;
        QVERIFY2(SheetExport::write(file, ef, ModelTableSource(&model, columnFields), {}, &err), qPrintable(err));

        ImportTable table;
        QVERIFY2(importfile::read(file, table, &err), qPrintable(err));
        EntryImporter imp(s.db());
        const QVector<int> mapping = imp.proposeMapping(table.headings);
        // Every column must map to a target except 序号 and 余额. On failure, the message shows the
        // heading and the target it got.
        for (int c = 0; c < mapping.size(); ++c) {
            const bool noTarget = table.headings.at(c) == QStringLiteral("序号") || table.headings.at(c) == QStringLiteral("余额");
            QVERIFY2((mapping.at(c) == 0) == noTarget,
                     qPrintable(table.headings.at(c) + QStringLiteral(" → ") + imp.targets().at(mapping.at(c)).caption));
        }
        ImportOptions o = s.options(s.cash);
        // With no default operator, an empty 收支人员 cell stays empty instead of taking a default
        // name, which keeps the comparison below exact.
        o.defaultOperator.clear();
        QVector<ImportRow> rows = imp.prepare(table, mapping, o);
        QCOMPARE(rows.size(), 2);
        for (ImportRow &r : rows) {
            // Each exported row has the same date, title, direction and amount as its source
            // entry, so it is marked as a duplicate and must be ticked by hand.
            QVERIFY2(r.duplicate, "an exported entry is a duplicate of itself");
            r.include = true;
        }
        QCOMPARE(imp.store(s.dm, rows, file, o).stored, 2);
        // Fourteen columns, matching the 14 in the loop of rowsOf. Money is compared as decimal
        // text and the date through dateText, so each engine's storage form does not matter.
        const QString cols = QStringLiteral("BalanceDate, Type, Money, AccountID, BalanceTypeID, Title, Owner, VoucherWord, "
                                            "VoucherNo, ClearingTypeID, ClearingNo, ProjectID, CustomField1, CustomField3");
        auto rowsOf = [&](const QString &where) {
            QStringList out;
            QSqlQuery q = s.db().exec(QStringLiteral("SELECT ") + cols + QStringLiteral(" FROM Balance WHERE ") + where +
                                      QStringLiteral(" ORDER BY BalanceID"));
            while (q.next()) {
                QStringList r;
                for (int i = 0; i < 14; ++i)
                    r << (i == 2 ? s.db().money(q.value(i)).toDecimalString()
                          : i == 0 ? Database::dateText(Database::date(q.value(i)))
                                   : q.value(i).toString());
                out << r.join(QLatin1Char('|'));
            }
            return out;
        };
        // The originals have a NULL UserNum and the imported copies carry the options' user.
        // Ordering by BalanceID pairs each copy with its source.
        QCOMPARE(rowsOf(QStringLiteral("UserNum IS NOT NULL")), rowsOf(QStringLiteral("UserNum IS NULL")));
        QCOMPARE(s.balanceErrors(), QString());
    }

    // The window: proposed mapping, preview marks, the default account asked for, the import, and
    // the undo of the batch; an unreadable file leaves the mapping empty with the reason shown.
    void windows()
    {
        // The window test runs only on sqlite. MsgBox::ScriptScope records the messages that the
        // test reads with lastShown and answers confirmations that were queued.
        ImportSet s(QStringLiteral("sqlite"));
        const testwin::CurrentDataModule current(s.dm);
        MsgBox::ScriptScope script;
        // An entry on 工行 that the file's first row repeats, so the preview marks that row.
        s.entry(QDate(2024, 3, 1), 1, 100, s.bank, 0, QStringLiteral("货款"));
        QTemporaryDir dir;
        // A GB18030 file separated by semicolons, with bank headings. 对方户名 matches no target.
        const QString file = writeFile(dir, QStringLiteral("流水.csv"),
                                       encode(QStringLiteral("记账日期;摘要;贷方发生额;对方户名\n"
                                                             "2024-03-01;货款;100;甲\n2024-03-02;利息;3.5;乙\n"),
                                              QStringLiteral("gb18030")));
        TCurrentLogin login;
        login.UserID = s.user;
        {
            TFm_Import dlg(file, login);
            QCOMPARE(dlg.windowTitle(), QStringLiteral("数据导入"));
            QTableWidget *map = dlg.mappingGrid();
            // The mapping grid has one row per heading: column 1 holds the heading, and column 2 a
            // combo box with its target.
            QCOMPARE(map->rowCount(), 4);
            QStringList proposed;
            for (int r = 0; r < 4; ++r)
                proposed << qobject_cast<QComboBox *>(map->cellWidget(r, 2))->currentText();
            QCOMPARE(proposed, (QStringList{QStringLiteral("发生日期"), QStringLiteral("说明"), QStringLiteral("收入"),
                                            QStringLiteral("不导入")}));
            // The encoding as detected, changeable: read as UTF-8 no heading is recognised and the
            // window says so with the headings it saw.
            auto *encoding = child<QComboBox>(&dlg, "CbEncoding");
            QCOMPARE(encoding->currentText(), QStringLiteral("GB18030"));
            // Reading the file as UTF-8 gives headings that match nothing, so the summary says so
            // and every combo box falls back to 不导入.
            encoding->setCurrentIndex(encoding->findText(QStringLiteral("UTF-8")));
            auto *summary = child<QLabel>(&dlg, "LbSummary");
            QVERIFY2(summary->text().startsWith(QStringLiteral("没有一列对应到收支字段")), qPrintable(summary->text()));
            QCOMPARE(qobject_cast<QComboBox *>(map->cellWidget(0, 2))->currentText(), QStringLiteral("不导入"));
            // Switching back reads the file again, and both the headings and the summary return.
            encoding->setCurrentIndex(encoding->findText(QStringLiteral("GB18030")));
            QCOMPARE(map->item(0, 1)->text(), QStringLiteral("记账日期"));
            QVERIFY(summary->text().startsWith(QStringLiteral("共2行")));
            click(&dlg, "BtnImport");
            // No default account is chosen yet, so the import is refused before anything is
            // stored.
            QCOMPARE(MsgBox::lastShown(), EntryImporter::NoDefaultAccountMessage);
            auto *account = child<QComboBox>(&dlg, "CbAccount");
            account->setCurrentIndex(account->findText(QStringLiteral("工行")));
            QTableWidget *preview = dlg.previewGrid();
            QCOMPARE(preview->rowCount(), 2);
            QCOMPARE(preview->item(0, 0)->checkState(), Qt::Unchecked);
            // Column 7 marks the duplicate of the 工行 entry, which is left unticked. Column 4 shows
            // the 3.5 income with two decimals.
            QCOMPARE(preview->item(0, 7)->text(), QStringLiteral("可能重复"));
            QCOMPARE(preview->item(1, 0)->checkState(), Qt::Checked);
            QCOMPARE(preview->item(1, 4)->text(), QStringLiteral("3.50"));
            if (const QString shots = qEnvironmentVariable("RADODA_SHOTS"); !shots.isEmpty()) {
                dlg.show();
                QVERIFY(QTest::qWaitForWindowExposed(&dlg));
                dlg.grab().save(shots + QStringLiteral("/Fm_Import.png"));
                dlg.hide();
            }
            // every row unticked: the import says so and stores nothing, the window stays
            preview->item(1, 0)->setCheckState(Qt::Unchecked);
            click(&dlg, "BtnImport");
            // With no row ticked, the import fails with the importer's message behind 导入出错：. The
            // dialog stays open (result Rejected), and no batch is recorded.
            QCOMPARE(MsgBox::lastShown(), QStringLiteral("导入出错：") + EntryImporter::NothingToImportMessage);
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            QCOMPARE(s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ImportBatch")).toInt(), 0);
            preview->item(1, 0)->setCheckState(Qt::Checked);
            click(&dlg, "BtnImport");
            // The one ticked row is stored, and the dialog closes as accepted.
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QVERIFY(MsgBox::lastShown().contains(QStringLiteral("导入1行")));
        }
        QCOMPARE(s.count(), 2);
        // 工行 now holds 100 + 3.50 = 103.50, that is 10350 cents.
        QCOMPARE(s.accountBalance(s.bank), Money::fromCents(10350));
        {
            TFm_ImportUndo dlg;
            QCOMPARE(dlg.grid()->rowCount(), 1);
            QCOMPARE(dlg.grid()->item(0, 1)->text(), QStringLiteral("流水.csv"));
            // Queues a yes for the confirmation that BtnUndo asks for. After the undo, the batch
            // list is empty.
            MsgBox::queueAnswer(true);
            click(&dlg, "BtnUndo");
            QCOMPARE(dlg.grid()->rowCount(), 0);
        }
        QCOMPARE(s.count(), 1);
        // The undo leaves only the original entry and the 100 balance.
        QCOMPARE(s.accountBalance(s.bank), Money::fromUnits(100));
        {
            // An unreadable workbook gives the message at once when the dialog is built, and the
            // mapping grid stays empty.
            TFm_Import dlg(writeFile(dir, QStringLiteral("坏.xls"), QByteArray("not a workbook")), login);
            QVERIFY(MsgBox::lastShown().startsWith(QStringLiteral("无法读取数据")));
            QCOMPARE(dlg.mappingGrid()->rowCount(), 0);
        }
    }
};

// Creates the application object and runs every private slot, each *_data function feeding the
// test of the same name.
QTEST_MAIN(TestImport)
#include "tst_import.moc"
