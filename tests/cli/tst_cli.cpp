// radoda-cli: the dispatch and its exit codes, "print", "daybook", "receipt", "import" and "reconcile" on an
// account set of each engine.
#include "CliCommands.h"
#include "CliRun.h"
#include "PdfText.h"
#include "DM_Main.h"
#include "EntryImport.h"
#include "Schema.h"
#include "TestDb.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using testcli::Result;
using testcli::runCli;

// An account set with a cash account and a few entries in January 2024.
struct CliSet {
    // The empty database of the engine, which the constructor fills; conn() hands out its
    // connection string to the commands under test.
    testdb::EmptyDb empty;
    explicit CliSet(const QString &engine)
        : empty(engine)
    {
        // This TDM_Main is used only to build the set; the commands run later get nothing but the
        // connection string.
        TDM_Main dm;
        QString err;
        if (!dm.ADOC_NSM.open(empty.connStr(), &err))
            qFatal("open: %s", qPrintable(err));
        const Database &db = dm.ADOC_NSM;
        Schema::createAccountSet(db);
        // Cash account 1 starts with zero Money and Balance; its balance comes from the
        // recalculation after the entries are inserted.
        db.exec(QStringLiteral("INSERT INTO Account (AccountID, AccountName, DepositType, StartDate, Money, Balance, IsDel) "
                               "VALUES (1, '现金', '现金', ?, ?, ?, 0)"),
                {db.toDb(QDate(2024, 1, 1)), db.toDb(Money()), db.toDb(Money())});
        // Sixty entries, two per day from 1 to 30 January: i / 2 gives the day offset, even i are
        // type 1 and odd i type 2, and amounts run from 10.00 to 10.59 so no two rows are equal;
        // e.g. i = 5 is a type 2 entry of 10.05 on 3 January titled 第6笔.
        for (int i = 0; i < 60; ++i) {
            db.exec(QStringLiteral("INSERT INTO Balance (BalanceDate, Type, Money, AccountID, Title) VALUES (?,?,?,1,?)"),
                    {db.toDb(QDate(2024, 1, 1 + i / 2)), i % 2 ? 2 : 1, db.toDb(Money::fromCents(1000 + i)),
                     QStringLiteral("第%1笔").arg(i + 1)});
        }
        // Recomputes account 1's stored balances once, after all inserts, so they match the rows
        // inserted above.
        dm.RecalcAccountBalanceAll(1, false);
    }
    QString conn() const { return empty.connStr(); }
    // Connects dm to the set and adds the bank account 工行 (AccountID 2).
    bool openWithBank(TDM_Main &dm) const
    {
        QString why;
        if (!dm.ADOC_NSM.open(conn(), &why)) {
            qWarning("open: %s", qPrintable(why));
            return false;
        }
        const Database &db = dm.ADOC_NSM;
        // Only ID, name and zero amounts are given; the bank account has no entries, so its
        // balance stays zero until a test books or imports into it.
        db.exec(QStringLiteral("INSERT INTO Account (AccountID, AccountName, Money, Balance, IsDel) VALUES (2, '工行', ?, ?, 0)"),
                {db.toDb(Money()), db.toDb(Money())});
        // The connection stays open in dm so the caller can query the set directly.
        return true;
    }
};

} // namespace

// Each slot with an _data partner runs once per engine row that testdb::addEngines adds, and reads
// that row's "engine" column.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    void usage_data();
    void usage();
    void print_data() { testdb::addEngines(); }
    void print();
    void daybook_data() { testdb::addEngines(); }
    void daybook();
    void receipt_data() { testdb::addEngines(); }
    void receipt();
    void refused_data();
    void refused();
    void import_data() { testdb::addEngines(); }
    void import();
    void reconcile_data() { testdb::addEngines(); }
    void reconcile();

private:
    // One temporary folder for every PDF and CSV of the run; file names carry the engine so rows
    // of different engines do not overwrite each other's files.
    QTemporaryDir m_dir;
};

void TestCli::usage_data()
{
    // Each row holds the arguments, the expected exit code (0 for help, 2 for a usage error) and a
    // text that must appear in the output.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "daybook";
    QTest::newRow("nothing") << QStringList{} << 2 << "用法";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "未知的命令：frobnicate";
    QTest::newRow("command help") << QStringList{"daybook", "--help"} << 0 << "--account";
    QTest::newRow("print help") << QStringList{"print", "--help"} << 0 << "journal|accounts";
    QTest::newRow("unknown option") << QStringList{"print", "journal", "--bogus", "1"} << 2 << "未知的选项：--bogus";
    QTest::newRow("option without value") << QStringList{"print", "journal", "--pdf"} << 2 << "缺少值";
    QTest::newRow("no report named") << QStringList{"print", "--connect", "x", "--pdf", "y"} << 2 << "journal 或 accounts";
    QTest::newRow("daybook without account") << QStringList{"daybook", "--connect", "x", "--pdf", "y"} << 2 << "--account";
    QTest::newRow("help lists import") << QStringList{"--help"} << 0 << "import";
    QTest::newRow("import help") << QStringList{"import", "--help"} << 0 << "--dry-run";
    // The import command reports a missing --connect and a missing --file in one and the same
    // message.
    QTest::newRow("import without file") << QStringList{"import", "--connect", "x"} << 2 << "缺少 --connect 或 --file";
    QTest::newRow("help lists reconcile") << QStringList{"--help"} << 0 << "reconcile";
    QTest::newRow("reconcile without month") << QStringList{"reconcile", "--connect", "x", "--account", "a", "--statement", "f"} << 2
                                             << "缺少 --month";
    // Month 13 is refused as an invalid month, with exit 2 like the other usage errors.
    QTest::newRow("reconcile bad month") << QStringList{"reconcile", "--connect", "x", "--account", "a", "--statement", "f",
                                                        "--month", "2024-13"}
                                         << 2 << "月份无效";
    QTest::newRow("import unknown option") << QStringList{"import", "--connect", "x", "--file", "y", "--force"} << 2
                                           << "未知的选项：--force";
}

void TestCli::usage()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, shown);
    const Result r = runCli(args);
    QCOMPARE(r.code, code);
    // The text is looked for in stdout and stderr joined, so a row need not say which stream
    // carries it.
    QVERIFY2((r.out + r.err).contains(shown), qPrintable(r.out + r.err));
}

void TestCli::print()
{
    QFETCH(QString, engine);
    CliSet s(engine);
    const QString pdf = m_dir.filePath(engine + QStringLiteral("-journal.pdf"));
    // Ten days of the set are 20 entries (two a day), which fit on one page; the output begins
    // with the page count.
    Result r = runCli({"print", "journal", "--connect", s.conn(), "--from", "2024-01-01", "--to", "2024-01-10", "--pdf", pdf});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("共 1 页：")), qPrintable(r.out + r.err));
    QVERIFY(QFile::exists(pdf));
    // Without a period: every entry, more pages.
    r = runCli({"print", "journal", "--connect", s.conn(), "--pdf", pdf});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("共 2 页：")), qPrintable(r.out + r.err));
    // The accounts report of this one-account set is a single page.
    r = runCli({"print", "accounts", "--connect", s.conn(), "--pdf", m_dir.filePath(engine + QStringLiteral("-accounts.pdf"))});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.startsWith(QStringLiteral("共 1 页：")));
}

void TestCli::daybook()
{
    QFETCH(QString, engine);
    CliSet s(engine);
    const QString pdf = m_dir.filePath(engine + QStringLiteral("-daybook.pdf"));
    // The whole of January, all 60 entries, comes to three daybook pages.
    Result r = runCli({"daybook", "--connect", s.conn(), "--account", "现金", "--from", "2024-01-01", "--to", "2024-01-31", "--pdf", pdf});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("共 3 页：")), qPrintable(r.out + r.err));
    QVERIFY(QFile::exists(pdf));

    // Over two years: December 2023 on its page under "2023年", January 2024 on the next under
    // "2024年".
    {
        // A separate connection adds one type 1 entry of 500.00 on 28 December 2023 and recomputes
        // account 1, so the period below spans two years.
        TDM_Main dm;
        QVERIFY(dm.ADOC_NSM.open(s.conn()));
        const Database &db = dm.ADOC_NSM;
        db.exec(QStringLiteral("INSERT INTO Balance (BalanceDate, Type, Money, AccountID, Title) VALUES (?,1,?,1,'上年收入')"),
                {db.toDb(QDate(2023, 12, 28)), db.toDb(Money::fromCents(50000))});
        dm.RecalcAccountBalanceAll(1, false);
    }
    const QString years = m_dir.filePath(engine + QStringLiteral("-daybook-years.pdf"));
    r = runCli({"daybook", "--connect", s.conn(), "--account", "现金", "--from", "2023-12-01", "--to", "2024-01-31", "--pdf", years});
    QCOMPARE(r.code, 0);
    // pdfText reads the text of one page, counted from 1.
    const QString first = pdfText(years, 1), second = pdfText(years, 2);
    QVERIFY2(first.contains(QStringLiteral("2023年")) && !first.contains(QStringLiteral("2024年")), qPrintable(first));
    // The 2023 part ends with its carry to the next year, and page 2 opens with the carry from the
    // year before.
    QVERIFY(first.contains(QStringLiteral("结转下年")));
    QVERIFY(second.contains(QStringLiteral("上年结转")));
    // Every later page is one of 2024 and says so.
    const QRegularExpression total(QStringLiteral("共(\\d+)页"));
    // The total page count is read from the 共N页 mark on page 1; at least three pages are expected,
    // since January alone needed three.
    const int pages = total.match(first).captured(1).toInt();
    QVERIFY2(pages >= 3, qPrintable(first));
    for (int page = 2; page <= pages; ++page) {
        const QString text = pdfText(years, page);
        QVERIFY2(text.contains(QStringLiteral("2024年")) && !text.contains(QStringLiteral("2023年")),
                 qPrintable(QStringLiteral("page %1: ").arg(page) + text));
    }
    // When RADODA_SHOTS names a folder, the two-year daybook is copied there under a name per
    // engine; the result of the copy is not checked.
    if (const QString shots = qEnvironmentVariable("RADODA_SHOTS"); !shots.isEmpty())
        QFile::copy(years, QStringLiteral("%1/cli-daybook-two-years-%2.pdf").arg(shots, engine));

    // Refused: an unknown account, a bad date, a period backwards, a file that cannot be written.
    const QList<QPair<QStringList, QString>> refused{
        {{"--account", "没有的帐户", "--pdf", pdf}, "帐户不存在：没有的帐户"},
        {{"--account", "现金", "--from", "2024-02-30", "--pdf", pdf}, "日期无效：2024-02-30"},
        {{"--account", "现金", "--from", "2024-02-01", "--to", "2024-01-01", "--pdf", pdf}, "结束日期不能早于开始日期！"},
        {{"--account", "现金", "--pdf", m_dir.filePath("no/such/folder/x.pdf")}, "文件无法写入"},
    };
    // Each case is appended to "daybook --connect <set>" and must fail with exit 1 and its message
    // on stderr; 2024-02-30 is a day that does not exist.
    for (const auto &[args, message] : refused) {
        r = runCli(QStringList{"daybook", "--connect", s.conn()} + args);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }
}

void TestCli::receipt()
{
    QFETCH(QString, engine);
    CliSet s(engine);
    // Entries 1, 3, 5 are income: three receipts, one to a sheet; the payer typed for them.
    const QString pdf = m_dir.filePath(engine + QStringLiteral("-receipts.pdf"));
    // Entry numbers are a comma list with spaces allowed; entries 1, 3 and 5 are the type 1 rows i
    // = 0, 2 and 4 of the set, so there are three sheets.
    Result r = runCli({"receipt", "--connect", s.conn(), "--entry", "1,3, 5", "--payer", "张三", "--pdf", pdf});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("共 3 页：")), qPrintable(r.out + r.err));
    QCOMPARE(pdfText(pdf, 3).count(QStringLiteral("交款单位（人）：张三")), 3);
    QVERIFY(QFile::exists(pdf));

    // Entry 2 is the type 2 row i = 1 and has no receipt; text after a number and an oversized
    // number are both refused as invalid numbers.
    const QList<QPair<QStringList, QString>> refused{
        {{"--entry", "1,2", "--pdf", pdf}, "没有这条收入记录：2"}, // an expense
        {{"--receipt", "7", "--pdf", pdf}, "没有这条收款登记：7"},
        {{"--entry", "1;DROP TABLE Balance", "--pdf", pdf}, "编号无效"},
        {{"--receipt", "99999999999", "--pdf", pdf}, "编号无效"},
        {{"--entry", "1", "--pdf", m_dir.filePath("no/such/folder/x.pdf")}, "文件无法写入"},
    };
    for (const auto &[args, message] : refused) {
        r = runCli(QStringList{"receipt", "--connect", s.conn()} + args);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }
    // Giving both --entry and --receipt is a usage error, exit 2.
    r = runCli({"receipt", "--connect", s.conn(), "--entry", "1", "--receipt", "1", "--pdf", pdf});
    QCOMPARE(r.code, 2);
}

void TestCli::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // A driver name Qt does not have makes the connection fail, exit 1.
    QTest::newRow("no database") << QStringList{"print", "accounts", "--connect", "Driver=QNOSUCH;Database=x", "--pdf", "x.pdf"}
                                 << "无法连接帐套";
    // A date written day first with dots is refused with exit 1.
    QTest::newRow("bad date") << QStringList{"print", "journal", "--connect", "x", "--to", "31.12.2024", "--pdf", "x.pdf"}
                              << "日期无效";
}

void TestCli::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Result r = runCli(args);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

void TestCli::import()
{
    QFETCH(QString, engine);
    CliSet s(engine);
    TDM_Main dm;
    QVERIFY(s.openWithBank(dm));
    const Database &db = dm.ADOC_NSM;
    // The set already holds the 60 entries of CliSet, so count() gives only the rows added after
    // this point.
    const int entries = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Balance")).toInt();
    auto count = [&] { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Balance")).toInt() - entries; };

    // A bank statement as online banks write it: GBK, headings of their own, a quoted amount with a
    // thousands separator, a row repeated, an amount that cannot be read.
    const QString file = m_dir.filePath(engine + QStringLiteral("-银行流水.csv"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // GB18030 is a superset of GBK, so the file is written the way a GBK bank export would be.
        QStringEncoder gbk("GB18030");
        f.write(gbk(QStringLiteral("交易日期,摘要,收入金额,支出金额\r\n20240301,货款,\"1,200.00\",\r\n"
                                   "20240302,房租,,300\r\n20240302,房租,,300\r\n20240303,坏行,十元,\r\n")));
    }
    const QStringList base{"import", "--connect", s.conn(), "--file", file, "--account", "工行"};
    // The dry run reports the column mapping, the duplicate and the unreadable amount: 2 rows can
    // be imported, 1 is skipped and 1 is refused, yet count() stays 0.
    Result r = runCli(base + QStringList{"--dry-run"});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(QStringLiteral("可能重复")) && r.out.contains(QStringLiteral("“收入金额”列的“十元”：")), qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("交易日期 → 发生日期")));
    QVERIFY(r.out.contains(QStringLiteral("可导入 2 行，跳过 1 行，不能导入 1 行")));
    QCOMPARE(count(), 0);

    r = runCli(base);
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(QStringLiteral("导入 2 行，跳过 1 行，不能导入 1 行")), qPrintable(r.out + r.err));
    QVERIFY(r.err.contains(QStringLiteral("第5行不能导入")));
    // Account 工行 ends at 1,200 − 300 = 900.
    QCOMPARE(db.money(db.scalar(QStringLiteral("SELECT Balance FROM Account WHERE AccountName = '工行'"))), Money::fromUnits(900));
    // The run records one import batch.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ImportBatch")).toInt(), 1);
    // The same file again: every row is a duplicate, nothing is stored, not even an empty batch.
    r = runCli(base);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(EntryImporter::NothingToImportMessage), qPrintable(r.out + r.err));
    QCOMPARE(count(), 2);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ImportBatch")).toInt(), 1);

    // Refused: two accounts and none named, an unknown account (quotes and SQL included), a file
    // that is not a workbook, a file without a readable row.
    const QString broken = m_dir.filePath(engine + QStringLiteral("-坏.xlsx"));
    {
        QFile b(broken);
        QVERIFY(b.open(QIODevice::WriteOnly));
        // Starts with the zip signature that xlsx files carry, followed by plain text, so it looks
        // like a workbook but cannot be read as one.
        b.write("PK\x03\x04 not a workbook");
    }
    const QString empty = m_dir.filePath(engine + QStringLiteral("-空.csv"));
    {
        QFile e(empty);
        QVERIFY(e.open(QIODevice::WriteOnly));
        // Its only data row has "abc" as the income, so no row is readable.
        e.write("日期,摘要,收入\n20240301,x,abc\n");
    }
    // Undated rows are refused unless the command says to take today; headings nothing maps to
    // store nothing.
    const QString undated = m_dir.filePath(engine + QStringLiteral("-无日期.csv"));
    const QString unmapped = m_dir.filePath(engine + QStringLiteral("-无标题.csv"));
    {
        QFile u(undated);
        QVERIFY(u.open(QIODevice::WriteOnly));
        // 2024-02-30 is not a real day, so the row has no usable date.
        u.write(QStringLiteral("日期,摘要,收入\n2024-02-30,无日期,1\n").toUtf8());
        QFile n(unmapped);
        QVERIFY(n.open(QIODevice::WriteOnly));
        // The headings a and b match nothing the importer maps.
        n.write("a,b\n2024-03-01,1\n");
    }
    // With --undated-as-today the row is stored, the date taken as today, and the run succeeds;
    // count() rises to 3.
    r = runCli(QStringList{"import", "--connect", s.conn(), "--file", undated, "--account", "现金", "--undated-as-today"});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.contains(QStringLiteral("第2行：日期“2024-02-30”没有这一天，按今天")), qPrintable(r.err));
    QCOMPARE(count(), 3);
    // A statement with two accounts and no --account is refused; an account name holding a quote
    // and SQL is echoed back as given and not found.
    const QList<QPair<QStringList, QString>> refused{
        {{"--file", undated, "--account", "现金"}, "第2行不能导入：“日期”列的“2024-02-30”：没有这一天"},
        {{"--file", unmapped, "--account", "现金"}, "文件中的列标题：a、b"},
        {{"--file", undated, "--account", "现金", "--encoding", "latin1"}, "不支持的编码：latin1"},
        {{"--file", file}, EntryImporter::NoDefaultAccountMessage},
        {{"--file", file, "--account", "x'; DROP TABLE Balance; --"}, "帐户不存在：x'; DROP TABLE Balance; --"},
        {{"--file", broken}, "文件已损坏或无法读取：" + broken},
        {{"--file", empty, "--account", "现金"}, "没有可导入的行"},
        {{"--file", file, "--account", "现金", "--connect-x", "y"}, "未知的选项"},
    };
    for (const auto &[args, message] : refused) {
        r = runCli(QStringList{"import", "--connect", s.conn()} + args);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("无法读取文件：文件")), qPrintable(r.err));
        // Only the unknown option and the unsupported encoding are usage errors (exit 2); every
        // other refusal exits with 1.
        const bool usage = message == QStringLiteral("未知的选项") || message.startsWith(QStringLiteral("不支持的编码"));
        QCOMPARE(r.code, usage ? 2 : 1);
    }
    // After all the refusals the set still holds only the 3 rows added above.
    QCOMPARE(count(), 3);
}

// A statement read, matched and reconciled: the dry run keeps nothing, the run agrees (exit 0) and
// writes the PDF, an entry the statement cannot explain makes the balances differ (exit 1).
void TestCli::reconcile()
{
    QFETCH(QString, engine);
    CliSet s(engine);
    TDM_Main dm;
    QVERIFY(s.openWithBank(dm));
    const Database &db = dm.ADOC_NSM;
    // Books one entry on bank account 2, where type 1 adds and type 2 subtracts, and recomputes
    // that account's balances.
    const auto book = [&](const QDate &d, int type, qint64 units) {
        db.exec(QStringLiteral("INSERT INTO Balance (BalanceDate, Type, Money, AccountID, Title) VALUES (?,?,?,2,'x')"),
                {db.toDb(d), type, db.toDb(Money::fromUnits(units))});
        dm.RecalcAccountBalanceAll(2, false);
    };
    // The book side: +500 on 1 February and −200 on 5 February, a balance of 300.
    book(QDate(2024, 2, 1), 1, 500);
    book(QDate(2024, 2, 5), 2, 200);
    const QString file = m_dir.filePath(engine + QStringLiteral("-对账单.csv"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QStringEncoder gbk("GB18030");
        // The statement lines: 500 credited on 1 February, 200 debited on 6 February, and a fee of
        // 5.00 on 10 February with the closing balance 295.00.
        f.write(gbk(QStringLiteral("记账日期,摘要,借方发生额,贷方发生额,余额\r\n2024-02-01,货款,,500.00,500.00\r\n"
                                   "2024-02-06,房租,200.00,,300.00\r\n2024-02-10,手续费,5.00,,295.00\r\n")));
    }
    const QString pdf = m_dir.filePath(engine + QStringLiteral("-调节表.pdf"));
    const QStringList base{"reconcile", "--connect", s.conn(), "--account", "工行", "--statement", file, "--month", "2024-02"};
    // Counts the statement lines stored in the set.
    const auto lines = [&] { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM BankStatementLine")).toInt(); };
    // The dry run matches the 500 and the 200 (the rent a day apart) and finds the balances agree
    // once the unbooked 5.00 fee is allowed for, yet it stores no lines.
    Result r = runCli(base + QStringList{"--dry-run"});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(QStringLiteral("自动对账：2 笔")) && r.out.contains(QStringLiteral("余额相符")), qPrintable(r.out + r.err));
    QCOMPARE(lines(), 0);
    // The real run stores all 3 lines and the 2 matches, and prints the statement side after
    // adjustment as 295.00.
    r = runCli(base + QStringList{"--pdf", pdf});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(QStringLiteral("调节后余额（对账单）\t295.00")), qPrintable(r.out));
    QVERIFY(QFileInfo(pdf).size() > 0);
    QCOMPARE(lines(), 3);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ReconcileMatch")).toInt(), 2);
    // A 50.00 income on 15 January moves the book balance to 350.
    book(QDate(2024, 1, 15), 1, 50); // before the bank's statement begins: nothing explains it
    // Running again adds no lines, because the 3 are recognised as already imported, and the 50.00
    // nothing explains makes the run exit 1.
    r = runCli(base);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.out.contains(QStringLiteral("新增 0 条，已导入过 3 条")) && r.out.contains(QStringLiteral("余额不符，差额 50.00")),
             qPrintable(r.out));
    QCOMPARE(lines(), 3);
}

QTEST_MAIN(TestCli)
#include "tst_cli.moc"
