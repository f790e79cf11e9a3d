// radoda-cli backup and restore: exit codes, the file written, the set restored, occupied targets
// and damaged files refused.
#include "CliCommands.h"
#include "CliRun.h"
#include "Backup.h"
#include "TestAccountSet.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using testcli::Result;
using testcli::runCli;

// Turns a PostgreSQL connection string into the form --postgres takes by dropping the leading
// "Driver=QPSQL;"; the string must begin with exactly that prefix, since mid() just skips that
// many characters.
QString pgTarget(const testdb::EmptyDb &db)
{
    return db.connStr().mid(QStringLiteral("Driver=QPSQL;").size());
}

} // namespace

class TestCliBackup : public QObject {
    Q_OBJECT
private slots:
    void usage_data();
    void usage();
    void backupAndRestore_data() { testdb::addEngines(); }
    void backupAndRestore();
};

void TestCliBackup::usage_data()
{
    QTest::addColumn<QStringList>("args");
    // Each row is a wrong command line; its first argument names the command whose usage text must
    // appear on stderr.
    QTest::newRow("backup without --out") << QStringList{"backup", "--connect", "Driver=QSQLITE;Database=x.db"};
    QTest::newRow("backup unknown option") << QStringList{"backup", "--connect", "c", "--out", "f", "--zip"};
    QTest::newRow("restore without target") << QStringList{"restore", "--file", "f"};
    QTest::newRow("restore two targets") << QStringList{"restore", "--file", "f", "--sqlite", "a.db", "--postgres", "Host=h"};
}

void TestCliBackup::usage()
{
    QFETCH(QStringList, args);
    const Result r = runCli(args);
    QCOMPARE(r.code, int(Cli::Usage));
    QVERIFY(r.err.contains(QStringLiteral("用法：radoda-cli ") + args.first()));
}

// Backup of a set of the engine, restored into a new SQLite file and (with a server) a new
// PostgreSQL schema; a second restore into the same target and a damaged file are refused.
void TestCliBackup::backupAndRestore()
{
    QFETCH(QString, engine);
    QTemporaryDir dir;
    testdb::AccountSetDb set(engine);
    set.db().exec(QStringLiteral("INSERT INTO Account (AccountName) VALUES ('现金')"));
    const QString file = dir.filePath(QStringLiteral("set.radoda-backup"));
    // The set holds one account; --name gives the name that the restore reports.
    Result r = runCli({"backup", "--connect", set.db().connectionString(), "--out", file, "--name", "总公司"});
    QCOMPARE(r.code, int(Cli::Ok));
    // The printed digest must equal the one computed from the file that was written.
    QVERIFY(r.out.contains(QStringLiteral("SHA-256：") + Backup::fileSha256(file)));

    const QString restored = dir.filePath(QStringLiteral("restored.db"));
    r = runCli({"restore", "--file", file, "--sqlite", restored});
    QCOMPARE(r.code, int(Cli::Ok));
    QVERIFY(r.out.contains(QStringLiteral("已恢复帐套“总公司”")));
    // Restoring onto an existing file is refused rather than overwriting it.
    r = runCli({"restore", "--file", file, "--sqlite", restored});
    QCOMPARE(r.code, int(Cli::Failed));
    QVERIFY(r.err.contains(QStringLiteral("目标文件已存在")));
    // The PostgreSQL restore runs only for the pg engine, into a fresh empty database; the second
    // restore finds the set already there and is refused.
    if (engine == QLatin1String("pg")) {
        testdb::EmptyDb pg(engine);
        QCOMPARE(runCli({"restore", "--file", file, "--postgres", pgTarget(pg)}).code, int(Cli::Ok));
        r = runCli({"restore", "--file", file, "--postgres", pgTarget(pg)});
        QCOMPARE(r.code, int(Cli::Failed));
        QVERIFY(r.err.contains(QStringLiteral("目标数据库中已有帐套")));
    }
    QFile f(file);
    // Cutting off the last 10 bytes damages the backup; the restore must then fail and leave no
    // target file behind.
    QVERIFY(f.resize(f.size() - 10));
    r = runCli({"restore", "--file", file, "--sqlite", dir.filePath(QStringLiteral("other.db"))});
    QCOMPARE(r.code, int(Cli::Failed));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("other.db"))));
}

QTEST_MAIN(TestCliBackup)
#include "tst_cli_backup.moc"
