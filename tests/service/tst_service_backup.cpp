// The service's backup and restore: the command line, a restored set registered in the
// configuration (and nothing registered when the restore is refused), and the scheduled backup with
// its removal of old files.
#include "AccountSetCreator.h"
#include "BackupScheduler.h"
#include "DM_Main.h"
#include "ServiceCommand.h"
#include "ServiceConfig.h"
#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Tests the service's backup and restore through the account-set creator, the service
// configuration and the backup scheduler. All of them share one configuration file that
// initTestCase writes once into a temporary home directory, after pointing the home environment
// variable there. Every later test reads that same file, and restoreRegisters adds sets to it,
// while scheduledRun changes only an in-memory copy that is never saved. Command lines, the backup
// section of the configuration and the next-run time are checked as pure functions over table
// rows. The two helpers list a folder's files by name and create one-byte placeholder files.
QStringList filesIn(const QString &folder)
{
    // Only plain files are listed, not subfolders, and they are sorted by name so the result can
    // be compared with a sorted expected list.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// QVERIFY in a void helper returns only from this helper on failure, so the calling test carries
// on and fails later at its file comparison.
void touch(const QString &file)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

class TestServiceBackup : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Path of the shared configuration inside m_home, set in initTestCase and used by every test
    // that loads, backs up or restores registered sets.
    QString m_config;

private slots:
    void initTestCase()
    {
        // The variable is set before any call into the code under test and stays set for every
        // test that follows.
        qputenv("RADODA_HOME", m_home.path().toUtf8());
        m_config = m_home.filePath(QStringLiteral("radoda-service.json"));
        QString err;
        // On failure, QVERIFY2 prints the error text that ensureConfig filled in.
        QVERIFY2(AccountSetCreator::ensureConfig(m_config, &err), qPrintable(err));
    }

    void commandLine_data()
    {
        // Each row holds the arguments that follow --config and whether parsing must succeed.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("valid");
        QTest::newRow("backup") << QStringList{"--backup", "A", "--out", "a.radoda-backup"} << true;
        QTest::newRow("backup without --out") << QStringList{"--backup", "A"} << false;
        QTest::newRow("--out alone") << QStringList{"--out", "a.radoda-backup"} << false;
        QTest::newRow("restore sqlite") << QStringList{"--restore", "f", "--as", "B", "--sqlite", "b.db"} << true;
        QTest::newRow("restore postgres") << QStringList{"--restore", "f", "--as", "B", "--postgres", "Host=h"} << true;
        QTest::newRow("restore without --as") << QStringList{"--restore", "f", "--sqlite", "b.db"} << false;
        QTest::newRow("restore without target") << QStringList{"--restore", "f", "--as", "B"} << false;
        // Backup and restore together are refused even though each part alone is complete.
        QTest::newRow("backup and restore") << QStringList{"--backup", "A", "--out", "o", "--restore", "f", "--as", "B", "--sqlite", "b"}
                                            << false;
        // The create command must still parse beside the new backup and restore options.
        QTest::newRow("create still works") << QStringList{"--create", "C", "--sqlite", "c.db"} << true;
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, valid);
        // --config is put in front of every row so that only the listed arguments decide whether
        // the command is valid.
        const ServiceCommand c = ServiceCommand::parse(QStringList{"--config", m_config} + args);
        // A command counts as valid exactly when parse leaves error empty, so a row expected to be
        // invalid fails if no error text is set.
        QCOMPARE(c.error.isEmpty(), valid);
    }

    // Backup of a registered set, restored under a new name on each engine: registered, openable,
    // with the rows.
    void restoreRegisters_data() { testdb::addEngines(); }
    void restoreRegisters()
    {
        QFETCH(QString, engine);
        // The backup file sits in the shared home and is written again for each engine row.
        const QString file = m_home.filePath(QStringLiteral("default.radoda-backup"));
        QString err, summary;
        QVERIFY2(AccountSetCreator::backup(m_config, AccountSetCreator::DefaultSetName, file, &summary, &err), qPrintable(err));
        // The summary must report the backup's SHA-256 checksum.
        QVERIFY(summary.contains(QStringLiteral("SHA-256")));
        // The engine is part of the name so that each row registers a distinct set; reusing a
        // registered name would be refused, as refusedRestoreRegistersNothing checks.
        const QString name = QStringLiteral("副本-") + engine;
        // An empty database is made for every engine, but only the pg row uses its connection
        // string; the other rows restore into a SQLite file under sets/.
        testdb::EmptyDb pg(engine);
        const QString target = engine == QLatin1String("pg")
                                   ? pg.connStr()
                                   : AccountSetCreator::sqliteConnection(m_home.filePath(QStringLiteral("sets/copy.db")));
        QVERIFY2(AccountSetCreator::restore(m_config, name, file, target, &err), qPrintable(err));
        ServiceConfig cfg;
        QVERIFY(ServiceConfig::load(m_config, cfg));
        QVERIFY(cfg.find(name));
        Database db;
        // The set is opened through resolvedConnection of the registered entry, which checks what
        // the configuration stored and not only the target passed to restore.
        QVERIFY(db.open(cfg.resolvedConnection(*cfg.find(name))));
        // A non-empty BalanceType table shows that rows came across from the backup.
        QVERIFY(db.scalar(QStringLiteral("SELECT COUNT(*) FROM BalanceType")).toInt() > 0);
    }

    // A refused restore (damaged file, name in use) changes neither the configuration nor the disk.
    void refusedRestoreRegistersNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("damaged");
        // Only the file is damaged here and the name is new, so the damage alone must cause the
        // refusal.
        QTest::newRow("damaged file") << QStringLiteral("坏的") << true;
        // Here the file is intact and only the name clashes with the default set.
        QTest::newRow("name in use") << AccountSetCreator::DefaultSetName << false;
    }
    void refusedRestoreRegistersNothing()
    {
        QFETCH(QString, name);
        QFETCH(bool, damaged);
        const QString file = m_home.filePath(QStringLiteral("r.radoda-backup"));
        QString err;
        QVERIFY(AccountSetCreator::backup(m_config, AccountSetCreator::DefaultSetName, file, nullptr, &err));
        if (damaged) {
            QFile f(file);
            // Cutting the file to half its size damages it; for example, a 10,000-byte backup
            // becomes 5,000 bytes.
            QVERIFY(f.resize(f.size() / 2));
        }
        QFile cfgFile(m_config);
        QVERIFY(cfgFile.open(QIODevice::ReadOnly));
        // The raw bytes are kept so that any change to the configuration, even a reformatting, is
        // caught.
        const QByteArray before = cfgFile.readAll();
        cfgFile.close();
        // The target's parent folder does not exist beforehand, so its absence afterwards shows
        // that the refused restore created nothing on disk.
        const QString target = m_home.filePath(QStringLiteral("refused/new.db"));
        QVERIFY(!AccountSetCreator::restore(m_config, name, file, AccountSetCreator::sqliteConnection(target), &err));
        QVERIFY(!err.isEmpty());
        QVERIFY(cfgFile.open(QIODevice::ReadOnly));
        QCOMPARE(cfgFile.readAll(), before);
        QVERIFY(!QFileInfo::exists(m_home.filePath(QStringLiteral("refused"))));
    }

    void configuration_data()
    {
        // The backup column is the JSON text of the backup object that is placed into a minimal
        // configuration.
        QTest::addColumn<QByteArray>("backup");
        QTest::addColumn<bool>("valid");
        QTest::newRow("full") << QByteArray(R"({"folder": "bak", "time": "03:15", "keep": 3})") << true;
        QTest::newRow("defaults") << QByteArray(R"({"folder": "bak"})") << true;
        // A time whose hour is past 23 makes the whole configuration fail to load.
        QTest::newRow("bad time") << QByteArray(R"({"folder": "bak", "time": "25:00"})") << false;
        // Keep must be at least one, so zero is refused.
        QTest::newRow("keep none") << QByteArray(R"({"folder": "bak", "keep": 0})") << false;
    }
    void configuration()
    {
        QFETCH(QByteArray, backup);
        QFETCH(bool, valid);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("c.json"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The sets list is empty so that only the backup section decides whether the load
        // succeeds.
        f.write("{\"accountSets\": [], \"backup\": " + backup + "}");
        f.close();
        ServiceConfig cfg;
        QCOMPARE(ServiceConfig::load(path, cfg), valid);
        if (!valid)
            return;
        // A relative folder is resolved against the configuration file's own directory, not the
        // working directory.
        QCOMPARE(cfg.backupFolder(), dir.filePath(QStringLiteral("bak")));
        // Saving and loading again checks that time and keep survive, including the defaults
        // filled in for the defaults row.
        QVERIFY(cfg.save());
        ServiceConfig again;
        QVERIFY(ServiceConfig::load(path, again));
        QCOMPARE(again.backup.time, cfg.backup.time);
        QCOMPARE(again.backup.keep, cfg.backup.keep);
    }

    void nextRun_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("next");
        const QDate d(2026, 3, 10);
        QTest::newRow("before") << QDateTime(d, QTime(1, 0)) << QDateTime(d, QTime(2, 30));
        // A now equal to the scheduled time gives the next day, so a run that has just fired is
        // not scheduled again at once.
        QTest::newRow("at") << QDateTime(d, QTime(2, 30)) << QDateTime(d.addDays(1), QTime(2, 30));
        QTest::newRow("after") << QDateTime(d, QTime(23, 59)) << QDateTime(d.addDays(1), QTime(2, 30));
    }
    void nextRun()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, next);
        // The scheduled time is 2:30 in every row.
        QCOMPARE(BackupScheduler::nextRun(QTime(2, 30), now), next);
    }

    // Every set backed up; a set's oldest files beyond `keep` removed after its backup succeeded; a
    // set whose backup fails keeps every file it had.
    void scheduledRun()
    {
        // A separate temporary directory keeps the scheduled backups apart from the shared home.
        QTemporaryDir dir;
        ServiceConfig cfg;
        // This configuration is changed only in memory and never saved, so m_config keeps its
        // registered sets.
        QVERIFY(ServiceConfig::load(m_config, cfg));
        cfg.backup.folder = dir.filePath(QStringLiteral("bak"));
        cfg.backup.keep = 2;
        // Two sets are used: the first registered set, and one whose SQLite file lies in a folder
        // that does not exist, whose backup the test expects to fail.
        cfg.accountSets = {cfg.accountSets.first(),
                           {QStringLiteral("断开"), QStringLiteral("Driver=QSQLITE;Database=") + dir.filePath(QStringLiteral("none/x.db"))}};
        QDir().mkpath(cfg.backup.folder);
        const QDateTime now(QDate(2026, 3, 10), QTime(2, 30));
        // Each set gets three older files, one to three days before now, while keep is 2.
        for (int day = 1; day <= 3; ++day) {
            touch(cfg.backup.folder + QLatin1Char('/') + BackupScheduler::fileName(cfg.accountSets.at(0).name, now.addDays(-day)));
            touch(cfg.backup.folder + QLatin1Char('/') + BackupScheduler::fileName(QStringLiteral("断开"), now.addDays(-day)));
        }
        // One log line per set is written, in configuration order: the success line for the first
        // set and the failure line that names the second.
        const QStringList log = BackupScheduler::runOnce(cfg, now);
        QCOMPARE(log.size(), 2);
        QVERIFY(log.at(0).startsWith(QStringLiteral("已备份帐套")));
        QVERIFY(log.at(1).startsWith(QStringLiteral("备份帐套“断开”失败")));
        // The first set has three old files plus today's, four in all, and keep 2 leaves today's
        // and yesterday's. The failed set keeps all three old files and gains no new one.
        const QStringList expected{BackupScheduler::fileName(cfg.accountSets.at(0).name, now.addDays(-1)),
                                   BackupScheduler::fileName(cfg.accountSets.at(0).name, now),
                                   BackupScheduler::fileName(QStringLiteral("断开"), now.addDays(-3)),
                                   BackupScheduler::fileName(QStringLiteral("断开"), now.addDays(-2)),
                                   BackupScheduler::fileName(QStringLiteral("断开"), now.addDays(-1))};
        // The expected names are sorted so they follow the same order as filesIn.
        QStringList sorted = expected;
        sorted.sort();
        QCOMPARE(filesIn(cfg.backup.folder), sorted);
    }
};

// Generates main, which runs initTestCase first and then each private test slot with every row of
// its data table.
QTEST_MAIN(TestServiceBackup)
#include "tst_service_backup.moc"
