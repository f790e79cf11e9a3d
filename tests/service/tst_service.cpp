/*
 * Runs an AccountSetService on loopback UDP ports inside a temporary home folder and checks it
 * from the outside. The checks use raw datagrams from a client socket, scripted fake services that
 * answer the data module, and direct calls to the creator, the command parser and the
 * configuration. initTestCase builds the shared state the later slots rely on: a configuration
 * with the default set plus a branch set, two free ports, and the listening service. Test slots
 * run in declaration order, so slots that add a set or an allow entry remove it again; the list
 * replies of later rows still expect the same two names. Several slots rewrite the ini's server
 * address and ports before making a TDM_Main, so that data module talks to the socket the slot
 * chose.
 */
#include "AccountSetCreator.h"
#include "AccountSetService.h"
#include "GbkText.h"
#include "IniStore.h"
#include "DM_Main.h"
#include "ServiceClient.h"
#include "ServiceCommand.h"
#include "ServiceConfig.h"
#include "ServiceDatagram.h"
#include "SetFileAccess.h"
#include "TestDb.h"

#include <QDirIterator>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QTextStream>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QTest>
#include <QUdpSocket>

#include <sys/stat.h>

// The account-set service on loopback: its answers to a real UDP client, what it ignores, the
// creation of account sets, and the data module's client connecting through it end to end.
namespace {

// Binds port 0 so the system picks an unused port, then returns that number. The socket is
// released when it goes out of scope, so the caller can bind the port itself.
quint16 freeUdpPort()
{
    QUdpSocket s;
    if (!s.bind(QHostAddress::LocalHost, 0))
        qFatal("no free UDP port");
    return s.localPort();
}

// Counts the rows of a table through a COUNT(*) scalar, converted to int.
int rowCount(const Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

} // namespace

class TestService : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Path of the shared configuration under the temporary home. Slots that add a set or an allow
    // entry take it out again, so later rows still see only the two sets.
    QString m_config;
    // SQLite file of the branch set made in initTestCase. Rows build the expected connection
    // string from its absolute path.
    QString m_branchFile;
    // Port the service takes requests on.
    quint16 m_port = 0;
    // Port the service sends its replies to, so a test client binds this port to receive them.
    quint16 m_replyPort = 0;
    // Owned through the parent. It only answers while this thread processes events.
    AccountSetService *m_service = nullptr;

private slots:
    void initTestCase()
    {
        // Sets RADODA_HOME to the temporary folder before any configuration or set is made.
        qputenv("RADODA_HOME", m_home.path().toUtf8());
        m_config = m_home.filePath(QStringLiteral("svc/radoda-service.json"));
        bool created = false;
        QString err;
        // first start: the configuration and the default set appear next to each other
        QVERIFY2(AccountSetCreator::ensureConfig(m_config, &err, &created), qPrintable(err));
        QVERIFY(created);
        QVERIFY(QFileInfo::exists(m_home.filePath(QStringLiteral("svc/默认帐套.db"))));
        ServiceConfig first;
        QVERIFY(ServiceConfig::load(m_config, first));
        QCOMPARE(first.accountSets.size(), 1);
        // The default set's file is stored with an absolute path in the configuration, which the
        // "default set, relative file" row relies on.
        QVERIFY(QFileInfo(Database::parseConnectionString(first.accountSets.first().connection).value("database")).isAbsolute());
        // A second call finds the existing file and reports created as false.
        QVERIFY(AccountSetCreator::ensureConfig(m_config, &err, &created));
        QVERIFY(!created);
        m_branchFile = m_home.filePath(QStringLiteral("data/分公司.db"));
        // Adds the branch set in the data folder, so the configuration lists the default set first
        // and the branch second. The list replies expect that order.
        QVERIFY2(AccountSetCreator::create(m_config, QStringLiteral("分公司"), AccountSetCreator::sqliteConnection(m_branchFile), &err),
                 qPrintable(err));

        // Requests go to m_port and replies are sent to m_replyPort.
        m_port = freeUdpPort();
        m_replyPort = freeUdpPort();
        m_service = new AccountSetService(m_config, this);
        // On failure err is filled and the whole test case stops here.
        QVERIFY2(m_service->listen(QHostAddress::LocalHost, m_port, m_replyPort, &err), qPrintable(err));
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("junk");  // sent first; must get no reply
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("reply");
        // Expected replies are the connection strings as stored, with absolute file paths.
        const QString branch = QStringLiteral("Driver=QSQLITE;Database=") + QFileInfo(m_branchFile).absoluteFilePath();
        const QString main = QStringLiteral("Driver=QSQLITE;Database=")
            + QFileInfo(m_home.filePath(QStringLiteral("svc/默认帐套.db"))).absoluteFilePath();
        // A full-size datagram of fixed bytes: byte i is (i*73+11) mod 256, e.g. 11, 84 and 157
        // for i = 0, 1 and 2.
        QByteArray random(ServiceDatagram::Size, '\0');
        for (int i = 0; i < random.size(); ++i)
            random[i] = char((i * 73 + 11) & 0xFF);
        // A well-formed request. The "after long datagram" row appends 100 bytes to it, so only
        // its length is wrong.
        const QByteArray valid = ServiceDatagram(QStringLiteral("1.2.3.4"), QStringLiteral("GetAccount")).encode();
        // A null junk value means nothing is sent first. The empty-datagram row uses a non-null
        // empty array, so an empty datagram really is sent.
        QTest::newRow("list") << QByteArray() << "GetAccount" << QStringLiteral("默认帐套|分公司");
        QTest::newRow("known set") << QByteArray() << QStringLiteral("GetConn:分公司") << branch;
        QTest::newRow("default set, relative file") << QByteArray() << QStringLiteral("GetConn:默认帐套") << main;
        // Every failed lookup answers with the text "0": an unknown name, an empty name, or a name
        // with a quote and SQL text in it.
        QTest::newRow("unknown set") << QByteArray() << QStringLiteral("GetConn:不存在") << "0";
        QTest::newRow("no name") << QByteArray() << "GetConn:" << "0";
        QTest::newRow("quote in name") << QByteArray() << "GetConn:' OR 1=1 --" << "0";
        // An unknown command gets no reply at all, so the GetAccount reply that follows is the
        // only datagram.
        QTest::newRow("after unknown command") << ServiceDatagram(QString(), QStringLiteral("Hello")).encode()
                                               << "GetAccount" << QStringLiteral("默认帐套|分公司");
        const QByteArray conn = ServiceDatagram(QString(), QStringLiteral("GetConn:分公司")).encode();
        // A request cut short of a full datagram is dropped and not answered.
        QTest::newRow("after short datagram") << conn.left(102 + 14) << "GetAccount" << QStringLiteral("默认帐套|分公司");
        QTest::newRow("after long datagram") << valid + QByteArray(100, 'x') << QStringLiteral("GetConn:分公司") << branch;
        QTest::newRow("after garbage") << random << "GetAccount" << QStringLiteral("默认帐套|分公司");
        QTest::newRow("after empty datagram") << QByteArray("") << "GetAccount" << QStringLiteral("默认帐套|分公司");
    }
    void answers()
    {
        QFETCH(QByteArray, junk);
        QFETCH(QString, command);
        QFETCH(QString, reply);
        // A fresh socket per row binds the reply port. It closes at the end of the row, so the
        // next row can bind the port again.
        QUdpSocket client;
        QVERIFY(client.bind(QHostAddress::LocalHost, m_replyPort));
        // Junk is sent before the request, so a reply to it would arrive first and fail the size,
        // text or pending check below.
        if (!junk.isNull())
            client.writeDatagram(junk, QHostAddress::LocalHost, m_port);
        client.writeDatagram(ServiceDatagram(QStringLiteral("127.0.0.1"), command).encode(), QHostAddress::LocalHost, m_port);
        // the request's reply is the first and only datagram that comes back
        QTRY_VERIFY_WITH_TIMEOUT(client.hasPendingDatagrams(), 10000);
        const QNetworkDatagram dg = client.receiveDatagram(1000);
        // Every reply has the fixed datagram size, whatever the length of its text.
        QCOMPARE(dg.data().size(), ServiceDatagram::Size);
        QCOMPARE(ServiceDatagram::decode(dg.data()).MessageText, reply);
        // Nothing else may be waiting: the junk must have been ignored, not answered after the
        // request.
        QVERIFY(!client.hasPendingDatagrams());
    }

    void listCutsWholeNames()
    {
        // Three 100-character names: two joined with the separator make 201 characters, all three
        // make 302. The expected result keeps the first two whole and drops the third rather than
        // cutting it.
        const QString a(100, 'a'), b(100, 'b'), c(100, 'c');
        QCOMPARE(AccountSetService::joinNames({a, b, c}), a + QLatin1Char('|') + b);
        // No names give an empty string, not a lone separator.
        QCOMPARE(AccountSetService::joinNames({}), QString());
    }

    void allowList()
    {
        const QHostAddress remote(QStringLiteral("192.168.1.20"));
        // Loopback in both its IPv4 and IPv6 form is admitted without any allow entry.
        QVERIFY(m_service->admits(QHostAddress::LocalHost));
        QVERIFY(m_service->admits(QHostAddress::LocalHostIPv6));
        QVERIFY(!m_service->admits(remote));
        ServiceConfig cfg;
        QVERIFY(ServiceConfig::load(m_config, cfg));
        // Saving the address into the configuration file is enough. admits sees it with no restart
        // or reload call on the service.
        cfg.allow << remote.toString();
        QVERIFY(cfg.save());
        QVERIFY(m_service->admits(remote));
        // The IPv4-mapped IPv6 form of an allowed address matches it; a neighbouring address does
        // not.
        QVERIFY(m_service->admits(QHostAddress(QStringLiteral("::ffff:192.168.1.20"))));
        QVERIFY(!m_service->admits(QHostAddress(QStringLiteral("192.168.1.21"))));
        // Clearing the list restores the state later tests expect.
        cfg.allow.clear();
        QVERIFY(cfg.save());
    }

    void createRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("connection");
        const QString ok = AccountSetCreator::sqliteConnection(m_home.filePath(QStringLiteral("data/new.db")));
        // The first five rows pair a bad name with a usable connection, so the name alone must
        // cause the refusal.
        QTest::newRow("empty name") << "  " << ok;
        QTest::newRow("separator in name") << "a|b" << ok;
        // Both too-long names are refused; the non-ASCII row has half as many characters as the
        // ASCII one.
        QTest::newRow("name too long for a request") << QString(248, 'n') << ok;
        QTest::newRow("chinese name too long") << QString(124, QChar(0x5E10)) << ok;
        // The branch set from initTestCase already holds this name.
        QTest::newRow("existing name") << QStringLiteral("分公司") << ok;
        QTest::newRow("connection string too long") << "long"
                                                    << AccountSetCreator::sqliteConnection(m_home.filePath(QString(250, 'p')));
        // Points the SQLite driver at the JSON configuration, a file that exists but is not a
        // database.
        QTest::newRow("broken file") << "broken" << AccountSetCreator::sqliteConnection(m_home.filePath(QStringLiteral("svc/radoda-service.json")));
    }
    void createRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, connection);
        ServiceConfig before;
        QVERIFY(ServiceConfig::load(m_config, before));
        QString err;
        // Each refusal returns false with a message and leaves the number of configured sets
        // unchanged.
        QVERIFY(!AccountSetCreator::create(m_config, name, connection, &err));
        QVERIFY(!err.isEmpty());
        ServiceConfig after;
        QVERIFY(ServiceConfig::load(m_config, after));
        QCOMPARE(after.accountSets.size(), before.accountSets.size());
    }

    // testdb supplies the rows, each carrying the engine column read below.
    void createOnEngine_data() { testdb::addEngines(); }
    void createOnEngine()
    {
        QFETCH(QString, engine);
        // A fresh empty database of the row's engine. connStr gives its connection string and
        // connect opens a Database on it.
        testdb::EmptyDb empty(engine);
        const QString name = QStringLiteral("引擎帐套-") + engine;
        const QString conn = empty.connStr();
        QString err;
        QVERIFY2(AccountSetCreator::create(m_config, name, conn, &err), qPrintable(err));
        auto db = empty.connect();
        // Creation fills schema and seed data: seven BalanceType rows, the SysConfig table, and
        // the PayReportRight column of UserInfo.
        QCOMPARE(rowCount(*db, QStringLiteral("BalanceType")), 7);
        QVERIFY(db->tableExists(QStringLiteral("SysConfig")));
        QVERIFY(db->hasColumn(QStringLiteral("UserInfo"), QStringLiteral("PayReportRight")));
        QString reply;
        // The running service answers for the new set at once, with the connection string exactly
        // as it was given.
        QVERIFY(m_service->answer(QStringLiteral("GetConn:") + name, &reply));
        QCOMPARE(reply, conn);
        // the name is taken now
        QVERIFY(!AccountSetCreator::create(m_config, name, conn, &err));
        ServiceConfig cfg;
        QVERIFY(ServiceConfig::load(m_config, cfg));
        // The new set was appended last. Removing it keeps the later list replies at the default
        // set and the branch.
        cfg.accountSets.removeLast();
        QVERIFY(cfg.save());
    }

    // --create from the command line: files named relative to the current folder are registered
    // absolute, a new configuration holds the new set only and is readable by its owner only, and a
    // failed creation leaves the folder as it was (no configuration, no stray database file).
    void createFromCommandLine_data()
    {
        QTest::addColumn<QStringList>("args"); // after --config svc/c.json
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("files"); // below the folder afterwards
        // Relative paths are resolved against the current folder. Success leaves just the database
        // and the new configuration.
        QTest::newRow("sqlite, relative paths") << QStringList{"--create", "甲", "--sqlite", "data/甲.db"} << 0
                                                << QStringList{"data/甲.db", "svc/c.json"};
        // An unreachable server and an invalid database name both exit with 1 and must leave no
        // file at all.
        QTest::newRow("postgres server unreachable")
            << QStringList{"--create", "乙", "--postgres", "Host=/nonexistent;Port=1;Database=b;User=u"} << 1 << QStringList{};
        QTest::newRow("postgres, bad database name")
            << QStringList{"--create", "乙", "--postgres", "Host=/nonexistent;Port=1;Database=b-b;User=u"} << 1 << QStringList{};
        // A plain file named blocker stops the folder from being made; in the next row the file
        // itself is not a database. Either way only the blocker remains.
        QTest::newRow("sqlite folder blocked by a file") << QStringList{"--create", "丙", "--sqlite", "blocker/sub/丙.db"} << 1
                                                         << QStringList{"blocker"};
        QTest::newRow("sqlite file not a database") << QStringList{"--create", "丁", "--sqlite", "blocker"} << 1
                                                    << QStringList{"blocker"};
    }
    void createFromCommandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        // The blocker file is written only for rows that expect it to remain afterwards.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        if (files.contains(QStringLiteral("blocker"))) {
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.write("not a database");
            blocker.close();
        }
        const QString previous = QDir::currentPath();
        // Parsing happens inside the temporary folder, and the old folder is restored before the
        // run. The run can therefore only succeed if parse already made the paths absolute.
        QVERIFY(QDir::setCurrent(dir.path()));
        const ServiceCommand cmd = ServiceCommand::parse(QStringList{"--config", "svc/c.json"} + args);
        QVERIFY(QDir::setCurrent(previous));
        QVERIFY2(cmd.error.isEmpty(), qPrintable(cmd.error));
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        QCOMPARE(cmd.runCreate(out, err), exitCode);
        // Messages go to err exactly when the exit code is non-zero.
        QCOMPARE(errText.isEmpty(), exitCode == 0);

        QStringList found;
        // Collects every file below the folder, hidden ones included, as relative paths.
        QDirIterator it(dir.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo fi(it.next());
            if (fi.isFile())
                found << QDir(dir.path()).relativeFilePath(fi.filePath());
        }
        found.sort();
        files.sort();
        // Names ending in -wal, -shm or -writers are left out of the comparison.
        QCOMPARE(found.filter(QRegularExpression(QStringLiteral("^(?!.*-(wal|shm|writers)$)"))), files);
        if (exitCode != 0) {
            QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("svc")))); // not even the folder
            return;
        }
        // registered with the absolute file, the only set of the new configuration
        ServiceConfig cfg;
        QVERIFY(ServiceConfig::load(dir.filePath(QStringLiteral("svc/c.json")), cfg));
        QCOMPARE(cfg.accountSets.size(), 1);
        QCOMPARE(cfg.accountSets.first().connection,
                 QStringLiteral("Driver=QSQLITE;Database=") + QFileInfo(dir.filePath(QStringLiteral("data/甲.db"))).absoluteFilePath());
        // Masking out the ReadUser and WriteUser flags leaves the owner, group and other bits, and
        // only owner read and write may be set.
        QCOMPARE(QFile::permissions(cfg.path) & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
    }

    // A creation that fails inside the database (a table of another shape is in the way) leaves the
    // database without any table of ours and the configuration unchanged.
    void createFailsInDatabase_data() { testdb::addEngines(); }
    void createFailsInDatabase()
    {
        QFETCH(QString, engine);
        testdb::EmptyDb empty(engine);
        // A UserInfo table of another shape stands where creation wants to make its own.
        empty.connect()->exec(QStringLiteral("CREATE TABLE UserInfo (Other integer)"));
        ServiceConfig before;
        QVERIFY(ServiceConfig::load(m_config, before));
        QString err;
        QVERIFY(!AccountSetCreator::create(m_config, QStringLiteral("半成品"), empty.connStr(), &err));
        QVERIFY(!err.isEmpty());
        auto db = empty.connect();
        // None of the tables creation makes may remain after the failure.
        for (const QString &t : {"Account", "Balance", "BalanceType", "SysConfig", "SexDic"})
            QVERIFY2(!db->tableExists(t), qPrintable(t));
        // The table that was there before survives.
        QVERIFY(db->tableExists(QStringLiteral("UserInfo")));
        ServiceConfig after;
        QVERIFY(ServiceConfig::load(m_config, after));
        QCOMPARE(after.accountSets.size(), before.accountSets.size());
    }

    // A set made by the service is written by every cashier of the service's group: the file and
    // the journal files a client's connection makes are group-writable whatever the umask, the folder
    // is group-writable and set-group-ID; a set left 0640 by an earlier version is opened up at start.
    void setFilesWritableByGroup()
    {
        // Umask 027 clears group write on new files, so group write on the new file and folder can
        // only come from the code itself. The old mask is put back at the end.
        const mode_t previousMask = ::umask(027);
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("c.json"));
        const QString file = dir.filePath(QStringLiteral("books/出纳.db"));
        QString err;
        const bool made = AccountSetCreator::create(config, QStringLiteral("出纳"), AccountSetCreator::sqliteConnection(file), &err);
        // Returns the permission bits, set-ID bits included, or 0 when stat fails, so a missing
        // file fails every check below.
        auto modeOf = [](const QString &path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
        };
        QVERIFY2(made, qPrintable(err));
        // 0060 is group read and write.
        QCOMPARE(modeOf(file) & 0060, 0060u);
        // The folder made for the file needs group read, write and search plus set-group-ID, so
        // files created in it take the folder's group.
        QCOMPARE(modeOf(QFileInfo(file).absolutePath()) & (S_ISGID | 0070), unsigned(S_ISGID | 0070));
        {
            Database db; // a client: WAL mode makes -wal and -shm beside the file
            QVERIFY2(db.open(AccountSetCreator::sqliteConnection(file), &err), qPrintable(err));
            // A write statement that matches no row, run so the companion files exist before their
            // modes are checked.
            db.exec(QStringLiteral("UPDATE SysConfig SET ItemValue = ItemValue WHERE 1 = 0"));
            for (const char *suffix : {"-wal", "-shm"}) {
                const QString companion = file + QLatin1String(suffix);
                QVERIFY2(QFileInfo::exists(companion), suffix);
                QCOMPARE(modeOf(companion) & 0060, 0060u);
            }
        }
        // Narrows the file to 0640, without group write. shareConfiguredSets must give back an
        // empty result and open the file up to the group again.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0640) == 0);
        QVERIFY(SetFileAccess::shareConfiguredSets(config).isEmpty());
        QCOMPARE(modeOf(file) & 0060, 0060u);
        ::umask(previousMask);
    }

    // The configuration holds connection passwords: readable by its owner only, also a file an
    // earlier version left readable by everybody.
    void configurationOwnerOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("c.json"));
        ServiceConfig cfg;
        cfg.path = path;
        QVERIFY(cfg.save());
        // Mask of every permission flag except ReadUser, WriteUser and ExeUser, so the comparisons
        // look at the owner, group and other bits only.
        const auto others = ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        QCOMPARE(QFile::permissions(path) & others, QFile::ReadOwner | QFile::WriteOwner);
        // Widened to be readable by group and others before the rewrite, to show that save narrows
        // it again.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(cfg.save()); // rewriting does not keep the old permissions
        QCOMPARE(QFile::permissions(path) & others, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        bool created = true;
        // Called on an existing file, ensureConfig reports not created yet still narrows the
        // permissions.
        QVERIFY(AccountSetCreator::ensureConfig(path, nullptr, &created)); // the service's start
        QVERIFY(!created);
        QCOMPARE(QFile::permissions(path) & others, QFile::ReadOwner | QFile::WriteOwner);
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        // Each row is judged only by whether parse leaves error empty.
        QTest::newRow("listen") << QStringList{"--config", "c.json", "--listen", "0.0.0.0", "--port", "6001", "--reply-port", "6002"} << true;
        QTest::newRow("create sqlite") << QStringList{"--config", "c.json", "--create", "A", "--sqlite", "a.db"} << true;
        // Creation is accepted without --config.
        QTest::newRow("create postgres") << QStringList{"--create", "A", "--postgres", "Host=h;Database=d"} << true;
        QTest::newRow("create without engine") << QStringList{"--create", "A"} << false;
        QTest::newRow("create with both") << QStringList{"--create", "A", "--sqlite", "a", "--postgres", "b"} << false;
        QTest::newRow("engine without create") << QStringList{"--sqlite", "a.db"} << false;
        // 70000 does not fit in a 16-bit port.
        QTest::newRow("bad port") << QStringList{"--port", "70000"} << false;
        // The option comes last and has no value.
        QTest::newRow("missing value") << QStringList{"--config"} << false;
        QTest::newRow("unknown") << QStringList{"--frobnicate"} << false;
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        const ServiceCommand c = ServiceCommand::parse(args);
        QCOMPARE(c.error.isEmpty(), ok);
    }

    // The data module takes the reply that carries its request's tag: a late reply of an earlier
    // request that arrives first is not its answer; a service that does not tag is still understood.
    void repliesMatchedToRequests_data()
    {
        QTest::addColumn<QStringList>("replies"); // "<tag>:<text>", tag "own", "older" or "none"
        QTest::addColumn<QString>("answer");      // empty: no answer (time-out)
        QTest::newRow("own tag") << QStringList{"own:甲|乙"} << QStringLiteral("甲|乙");
        QTest::newRow("late reply of an earlier request first") << QStringList{"older:0", "own:甲|乙"} << QStringLiteral("甲|乙");
        QTest::newRow("service without tags") << QStringList{"none:甲"} << QStringLiteral("甲");
        QTest::newRow("only an earlier request's reply") << QStringList{"older:甲"} << QString();
    }
    void repliesMatchedToRequests()
    {
        QFETCH(QStringList, replies);
        QFETCH(QString, answer);
        // a scripted service on loopback
        QUdpSocket fake;
        QVERIFY(fake.bind(QHostAddress::LocalHost, 0));
        const quint16 replyPort = freeUdpPort();
        // For each request the fake decodes its tag and sends every scripted reply, in order, to
        // the reply port. "own" carries the request's tag, "older" the tag minus one, and "none"
        // tag 0; for tag 5 that gives 5, 4 and 0.
        connect(&fake, &QUdpSocket::readyRead, &fake, [&] {
            while (fake.hasPendingDatagrams()) {
                const QNetworkDatagram dg = fake.receiveDatagram(ServiceDatagram::Size);
                const quint32 tag = ServiceDatagram::decode(dg.data()).RequestTag;
                for (const QString &r : replies) {
                    const QString kind = r.section(QLatin1Char(':'), 0, 0);
                    ServiceDatagram out(QStringLiteral("127.0.0.1"), r.section(QLatin1Char(':'), 1));
                    out.RequestTag = kind == QLatin1String("own") ? tag : kind == QLatin1String("older") ? tag - 1 : 0;
                    fake.writeDatagram(out.encode(), QHostAddress::LocalHost, replyPort);
                }
            }
        });
        // Points the data module at the fake: Client is the port requests go to, and Server is the
        // port it takes replies on.
        WriteIni(QStringLiteral("System"), QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1"));
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Server"), QString::number(replyPort));
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Client"), QString::number(fake.localPort()));
        TDM_Main dm;
        // A short wait for the row that expects no answer, a long one for the others.
        dm.accountListTimeoutMs = answer.isEmpty() ? 500 : 10000;
        // An empty answer stands for the time-out.
        QCOMPARE(dm.GetAccountSetList(), answer);
    }

    // Two clients on one machine asking at the same instant, again and again: each gets its own
    // answer (they ask different things), none waits out its time.
    void simultaneousClients()
    {
        // An empty ServerIP means this machine, so both clients reach the real service.
        WriteIni(QStringLiteral("System"), QStringLiteral("ServerIP"), QString());
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Server"), QString::number(m_replyPort));
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Client"), QString::number(m_port));
        const QString branch = QStringLiteral("Driver=QSQLITE;Database=") + QFileInfo(m_branchFile).absoluteFilePath();
        // Counted from two threads, hence atomic.
        QAtomicInt timeouts, wrong;
        QSemaphore ready, go[2];
        // Each client releases ready and then blocks on its own go semaphore. The main thread
        // releases both go semaphores only after taking two ready permits, so each of the 100
        // rounds starts with both requests sent together.
        const auto client = [&](int which, const QString &command, const QString &expected) {
            ServiceClient c;
            for (int i = 0; i < 100; ++i) {
                ready.release();
                go[which].acquire(); // both send together
                ServiceClient::Status status = ServiceClient::Status::Ok;
                // Waits up to 3000 ms for the reply.
                const QString reply = c.request(command, 3000, &status);
                if (status == ServiceClient::Status::TimedOut)
                    timeouts.ref();
                else if (reply != expected)
                    wrong.ref();
            }
        };
        // Different commands with different expected answers, so a reply handed to the wrong
        // client counts as wrong.
        QThread *a = QThread::create(client, 0, QStringLiteral("GetAccount"), QStringLiteral("默认帐套|分公司"));
        QThread *b = QThread::create(client, 1, QStringLiteral("GetConn:分公司"), branch);
        a->start();
        b->start();
        for (int i = 0; i < 100; ++i) {
            // the service runs on this thread's events while the clients wait for each other
            while (!ready.tryAcquire(2))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            go[0].release();
            go[1].release();
        }
        // Keeps pumping events, so the service answers the last round, until both threads have
        // ended.
        while (!a->isFinished() || !b->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The threads have no parent and are deleted here once finished.
        delete a;
        delete b;
        QCOMPARE(timeouts.loadRelaxed(), 0);
        QCOMPARE(wrong.loadRelaxed(), 0);
    }

    // A reply that comes after the time-out, while the request is asked once more, is the answer:
    // no time-out, and the server settings are not asked for.
    void lateReplyIsAnswered()
    {
        QUdpSocket fake;
        QVERIFY(fake.bind(QHostAddress::LocalHost, 0));
        int requests = 0;
        // The first request is answered 1500 ms later with its own tag. Any later sending is only
        // counted.
        connect(&fake, &QUdpSocket::readyRead, &fake, [&] {
            while (fake.hasPendingDatagrams()) {
                const QNetworkDatagram dg = fake.receiveDatagram(ServiceDatagram::Size);
                if (++requests > 1)
                    continue; // only the first sending is answered, and late
                ServiceDatagram out(QStringLiteral("127.0.0.1"), QStringLiteral("Driver=QSQLITE;Database=x.db"));
                out.RequestTag = ServiceDatagram::decode(dg.data()).RequestTag;
                const QByteArray bytes = out.encode();
                const QHostAddress to = dg.senderAddress();
                const quint16 port = quint16(dg.senderPort());
                // The timer is tied to fake, so it never fires once fake is gone; the lambda holds
                // copies of what it sends.
                QTimer::singleShot(1500, &fake, [&fake, bytes, to, port] { fake.writeDatagram(bytes, to, port); });
            }
        });
        WriteIni(QStringLiteral("System"), QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1"));
        // A fresh free port for replies; for requests only the fake's port matters.
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Server"), QString::number(freeUdpPort()));
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Client"), QString::number(fake.localPort()));
        TDM_Main dm;
        // The first 1000 ms wait ends before the reply is sent at 1500 ms. The module then asks
        // again, and the reply arrives during the second wait.
        dm.connStringTimeoutMs = 1000;
        QSignalSpy settings(&dm, &TDM_Main::serverSettingsRequested);
        bool timedOut = true;
        QCOMPARE(dm.RequestConnectionString(QStringLiteral("分公司"), &timedOut), QStringLiteral("Driver=QSQLITE;Database=x.db"));
        QVERIFY(!timedOut);
        QCOMPARE(settings.count(), 0);
        // The first sending plus the repeat after its time-out.
        QCOMPARE(requests, 2);
    }

    void dataModuleEndToEnd()
    {
        WriteIni(QStringLiteral("System"), QStringLiteral("ServerIP"), QString()); // empty: this machine
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Server"), QString::number(m_replyPort));
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Client"), QString::number(m_port));
        TDM_Main dm;
        // Long waits, since the real service is expected to answer every request here.
        dm.accountListTimeoutMs = dm.connStringTimeoutMs = 10000;
        QSignalSpy settings(&dm, &TDM_Main::serverSettingsRequested);

        // The list splits into the two names in configuration order.
        QCOMPARE(SplitString(dm.GetAccountSetList(), QStringLiteral("|")),
                 QStringList({QStringLiteral("默认帐套"), QStringLiteral("分公司")}));

        // a stray datagram waiting before the request is not taken for its reply
        QUdpSocket stray;
        // Sent to the data module's reply port before the request. Its untagged "0" is the refusal
        // text, so taking it as the reply would break the connect below.
        stray.writeDatagram(ServiceDatagram(QString(), QStringLiteral("0")).encode(), QHostAddress::LocalHost, m_replyPort);
        QString err;
        QCOMPARE(dm.ConnectAccountSet(QStringLiteral("分公司"), &err), TDM_Main::ConnectResult::Ok);
        // The connection is opened with exactly the string the service returned for the branch.
        QVERIFY(dm.ADOC_NSM.isOpen());
        QCOMPARE(dm.ADOC_NSM.connectionString(), QStringLiteral("Driver=QSQLITE;Database=") + QFileInfo(m_branchFile).absoluteFilePath());
        QCOMPARE(dm.ReadSysConfig(QStringLiteral("System"), QStringLiteral("AutoCalcAccountBalance"), QStringLiteral("1")),
                 QStringLiteral("1"));

        // An unknown name is refused and leaves no connection open; a refusal does not ask for the
        // server settings.
        QCOMPARE(dm.ConnectAccountSet(QStringLiteral("不存在"), &err), TDM_Main::ConnectResult::Refused);
        QVERIFY(!dm.ADOC_NSM.isOpen());
        QCOMPARE(settings.count(), 0);

        // nobody answers: empty results, the server settings are asked for on GetConn
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Client"), QString::number(freeUdpPort()));
        // Short waits now that nobody listens on the request port.
        dm.accountListTimeoutMs = dm.connStringTimeoutMs = 300;
        // An unanswered list request gives an empty string and does not ask for the server
        // settings.
        QCOMPARE(dm.GetAccountSetList(), QString());
        bool timedOut = false;
        QCOMPARE(dm.RequestConnectionString(QStringLiteral("分公司"), &timedOut), QString());
        QVERIFY(timedOut);
        // The GetConn time-out raises serverSettingsRequested once.
        QCOMPARE(settings.count(), 1);
        // Connecting makes its own GetConn request. It fails on the time-out with a message and
        // asks for the settings a second time.
        QCOMPARE(dm.ConnectAccountSet(QStringLiteral("分公司"), &err), TDM_Main::ConnectResult::Failed);
        QVERIFY(!err.isEmpty());
        QCOMPARE(settings.count(), 2);
    }
};

// Runs with a QCoreApplication, whose event loop carries the sockets and timers that the tests
// drive through processEvents and QTRY.
QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
