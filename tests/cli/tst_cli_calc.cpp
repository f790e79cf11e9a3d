// radoda-cli tax, deposit and rates: the calculators on the tables in force and on a set's own,
// wrong usage, refused input, and tables replaced from a file (a refused file changes nothing).
#include "CliCommands.h"
#include "CliRun.h"
#include "TestAccountSet.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using testcli::Result;
using testcli::runCli;

// Writes text as UTF-8 to name in dir and returns the path; qFatal stops the test if the file
// cannot be opened or written.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TestCliCalc : public QObject {
    Q_OBJECT
private slots:
    void withoutSet_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text"); // in the output (code 0) or the error
        // Taxable income is 10,000 − 5,000 = 5,000; the table in force gives a tax of 290.00 and
        // leaves 9,710.00.
        QTest::newRow("tax") << QStringList{"tax", "--income", "10000", "--allowance", "5000"} << int(Cli::Ok)
                             << "应缴所得税：290.00\n结余：9,710.00";
        QTest::newRow("tax names its table") << QStringList{"tax", "--income", "1", "--allowance", "0"} << int(Cli::Ok)
                                             << "2019年起施行";
        QTest::newRow("tax bad income") << QStringList{"tax", "--income", "1万", "--allowance", "5000"} << int(Cli::Failed)
                                        << "月收入：";
        QTest::newRow("tax without allowance") << QStringList{"tax", "--income", "1"} << int(Cli::Usage) << "缺少 --allowance";
        // The table in force gives 150.00 on 10,000 for one year, that is 1.5%.
        QTest::newRow("deposit") << QStringList{"deposit", "--principal", "10000", "--term", "一年"} << int(Cli::Ok)
                                 << "利息：150.00\n本息总额：10,150.00";
        // With --rate 2, three months give 10,000 × 2% × 3/12 = 50.00.
        QTest::newRow("deposit own rate") << QStringList{"deposit", "--principal", "10000", "--term", "三个月", "--rate", "2"}
                                          << int(Cli::Ok) << "利息：50.00";
        QTest::newRow("deposit unknown term") << QStringList{"deposit", "--principal", "1", "--term", "十年"} << int(Cli::Failed)
                                              << "利率表中没有存期“十年”";
        // Without a set, rates has no tables to show, so it is a usage error.
        QTest::newRow("rates need a set") << QStringList{"rates"} << int(Cli::Usage) << "缺少 --connect";
    }
    void withoutSet()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, text);
        const Result r = runCli(args);
        QCOMPARE(r.code, code);
        // Rows that succeed are checked on stdout, all others on stderr.
        QVERIFY2((code == Cli::Ok ? r.out : r.err).contains(text), qPrintable(r.out + r.err));
    }

    void setTables_data() { testdb::addEngines(); }
    void setTables()
    {
        QFETCH(QString, engine);
        QTemporaryDir dir;
        testdb::AccountSetDb set(engine);
        const QString conn = set.db().connectionString();
        // A tax table from 2011: each line holds a band's upper bound, its rate in percent and its
        // quick deduction, and the empty bound on the last line has no limit.
        const QString oldTax = writeFile(dir, QStringLiteral("tax.txt"), QStringLiteral("2011\n1500,3,0\n4500,10,105\n9000,20,555\n,25,1005\n"));
        // The deduction on the second line is wrong: 1,500 × (10 − 3)% = 105, which the refusal
        // names.
        const QString broken = writeFile(dir, QStringLiteral("broken.txt"), QStringLiteral("2020\n1500,3,0\n,10,100\n"));
        // A deposit table: term name, months and rate in percent.
        const QString bank = writeFile(dir, QStringLiteral("bank.txt"), QStringLiteral("2024\n一年,12,1.1\n五年,60,1.55\n"));

        // Both tables are stored in the set and shown back.
        Result r = runCli({"rates", "--connect", conn, "--set-tax", oldTax, "--set-deposit", bank});
        QCOMPARE(r.code, int(Cli::Ok));
        QVERIFY(r.out.contains(QStringLiteral("2011年起施行")) && r.out.contains(QStringLiteral("五年,60,1.55")));
        // With the 2011 table, 10,000 − 3,500 = 6,500 falls in the 4,500–9,000 band, so the tax is
        // 6,500 × 20% − 555 = 745.00.
        r = runCli({"tax", "--connect", conn, "--income", "10000", "--allowance", "3500"});
        QVERIFY2(r.out.contains(QStringLiteral("应缴所得税：745.00")), qPrintable(r.out + r.err));
        // Five years at 1.55% on 10,000 give 10,000 × 1.55% × 60/12 = 775.00.
        r = runCli({"deposit", "--connect", conn, "--principal", "10000", "--term", "五年"});
        QVERIFY2(r.out.contains(QStringLiteral("利息：775.00")), qPrintable(r.out + r.err));

        r = runCli({"rates", "--connect", conn, "--set-tax", broken});
        QCOMPARE(r.code, int(Cli::Failed));
        QVERIFY(r.err.contains(QStringLiteral("第2行的速算扣除数应为105.00！")));
        // After the refused file, the 2011 table is still the one in force.
        r = runCli({"rates", "--connect", conn});
        QVERIFY(r.out.contains(QStringLiteral("2011年起施行")));
    }
};

QTEST_MAIN(TestCliCalc)
#include "tst_cli_calc.moc"
