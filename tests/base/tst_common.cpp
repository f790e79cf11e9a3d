/*
 * Checks the shared base helpers against a temporary home folder: program and settings paths, the
 * GBK-encoded INI file, registry values, password scrambling, version text, string splitting, date
 * text, the local address and the rules for login rights. initTestCase sets RADODA_HOME to a
 * QTemporaryDir that lives as long as the test object, and init deletes the INI file before every
 * test, so each INI test starts with no file. The data-driven checks pair a _data slot that
 * declares columns and rows with a slot that fetches them, and the body runs once per row.
 */
#include "AppPaths.h"
#include "CurrentLogin.h"
#include "DateText.h"
#include "GbkText.h"
#include "IniStore.h"
#include "Workstation.h"

#include <QDir>
#include <QFile>
#include <QNetworkInterface>
#include <QTemporaryDir>
#include <QTest>

class TestCommon : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        qputenv("RADODA_HOME", m_home.path().toLocal8Bit());
    }
    void init()
    {
        // Each test starts with no INI file; removing a file that does not exist just returns
        // false.
        QFile::remove(IniPath());
    }

    void paths()
    {
        // The trailing slash lets the other paths be built by plain concatenation, as the next
        // lines check.
        QVERIFY(AppDir().endsWith('/'));
        QCOMPARE(IniPath(), AppDir() + "RaDoda.ini");
        QCOMPARE(CfgDir(), AppDir() + "Cfg/");
        // The Cfg folder exists once its path has been asked for.
        QVERIFY(QFileInfo(CfgDir()).isDir());
    }

    // Where settings and the program's own files are looked for: in a build folder next to the
    // executable; an installed program (bin/ beside share/radoda/) keeps settings per user, also when
    // run by an account that may write to bin/, and reads help and icons from share/radoda/.
    void programFolders_data()
    {
        QTest::addColumn<QStringList>("dirs");    // made below the temporary root
        QTest::addColumn<QString>("exe");         // the executable's folder
        QTest::addColumn<QString>("settings");    // ProgramFolderFor ("" = the per-user folder)
        QTest::addColumn<QString>("data");        // DataDirFor
        // A help folder beside the executable: settings and data both come from the executable's
        // folder.
        QTest::newRow("build folder") << QStringList{"build/src/app/exe/help"} << "build/src/app/exe"
                                      << "build/src/app/exe/" << "build/src/app/exe/";
        // bin beside share/radoda: settings go to the per-user folder (empty result) and data
        // comes from share/radoda.
        QTest::newRow("installed") << QStringList{"usr/bin", "usr/share/radoda/help"} << "usr/bin"
                                   << "" << "usr/share/radoda/";
        // A bin folder without share falls back to the executable's folder for both.
        QTest::newRow("bin without share") << QStringList{"opt/x/bin"} << "opt/x/bin" << "opt/x/bin/" << "opt/x/bin/";
        // Nothing is created: settings come out empty, while data is still the executable's folder
        // with a slash.
        QTest::newRow("missing folder") << QStringList{} << "gone/bin" << "" << "gone/bin/";
    }
    void programFolders()
    {
        QFETCH(QStringList, dirs);
        QFETCH(QString, exe);
        QFETCH(QString, settings);
        QFETCH(QString, data);
        QTemporaryDir root;
        for (const QString &d : dirs)
            QVERIFY(QDir(root.path()).mkpath(d));
        const QString base = root.path() + QLatin1Char('/');
        QCOMPARE(ProgramFolderFor(base + exe), settings.isEmpty() ? QString() : base + settings);
        QCOMPARE(DataDirFor(base + exe), base + data);
    }

    void iniDefaultsAndRoundTrip()
    {
        // init removed the file, so the default comes back.
        QCOMPARE(ReadIni("ServicePort", "Server", "5998"), QString("5998")); // no file
        WriteIni("System", "ServerIP", "10.0.0.7");
        WriteIni("ServicePort", "Client", "6001");
        WriteIni("System", "DefaultAccount", "默认帐套");
        // The section and key match regardless of case, so the value is replaced rather than
        // added, as ReadServerIP shows.
        WriteIni("system", "serverip", "10.0.0.8"); // same key, other case: replaced
        QCOMPARE(ReadServerIP(), QString("10.0.0.8"));
        QCOMPARE(ReadIni("ServicePort", "Client", "5999"), QString("6001"));
        QCOMPARE(ReadIni("System", "DefaultAccount"), QString("默认帐套"));
        QCOMPARE(ReadIni("System", "Missing", "x"), QString("x"));

        QFile f(IniPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Compared as raw bytes: the value is stored GBK-encoded, not as UTF-8.
        QVERIFY(bytes.contains(ToGbk("默认帐套")));             // GBK on disk
        QCOMPARE(bytes.count("[System]"), 1);                    // sections kept, not repeated
        // A key written to an existing section stays inside it: DefaultAccount, written after
        // [ServicePort] was created, still comes before that header.
        QVERIFY(bytes.indexOf("[System]") < bytes.indexOf("[ServicePort]"));
        QVERIFY(bytes.indexOf("DefaultAccount") < bytes.indexOf("[ServicePort]"));
    }

    void iniKeepsForeignLinesAndSurvivesReadOnly()
    {
        QFile f(IniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Foreign content with CRLF line ends, spaces around '=', a comment line and an unknown
        // section.
        f.write("; comment\r\n[Other]\r\nA = 1\r\n[System]\r\nExitTip=1\r\n");
        f.close();
        WriteIni("System", "TrayOn", "1");
        QCOMPARE(ReadIni("Other", "A"), QString("1"));
        QCOMPARE(ReadIni("System", "ExitTip"), QString("1"));
        QCOMPARE(ReadIni("System", "TrayOn"), QString("1"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The leading comment survives the rewrite.
        QVERIFY(f.readAll().startsWith("; comment"));
        f.close();

        // A write that cannot be kept is swallowed.
        QFile::setPermissions(AppDir(), QFile::ReadOwner | QFile::ExeOwner);
        WriteIni("System", "ExitTip", "0");
        QFile::setPermissions(AppDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void registry()
    {
        // A successful write reports true; a name never written reads back as an empty string.
        QVERIFY(WriteRegistryValue("LoginName", "张三"));
        QCOMPARE(ReadRegistryValue("LoginName"), QString("张三"));
        QCOMPARE(ReadRegistryValue("Nothing"), QString());
    }

    void scramble_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("one char") << "a";
        QTest::newRow("ascii") << "secret123";
        QTest::newRow("chinese") << "出纳密码";
        // Thirty CJK characters, the longest row; their stored form must stay within 120
        // characters.
        QTest::newRow("30 chinese") << QString(30, QChar(0x6C49));
        QTest::newRow("blanks and quotes") << " it's \"x\" ";
        // Bytes 4 and 5 at positions 1 and 2 equal their keys (1+3 and 2+3), so they scramble to
        // zero bytes and must still round-trip.
        QTest::newRow("byte equal to key") << QString("\x04\x05") + "abcdefghijklmnopqrstuvwxyz!!";
    }
    void scramble()
    {
        QFETCH(QString, password);
        const QByteArray bytes = ToGbk(password);
        // Scrambling is its own inverse: applied twice it gives the input back.
        QCOMPARE(ScramblePassword(ScramblePassword(bytes)), bytes);
        const QString stored = PlainToStoredPassword(password);
        QVERIFY(stored.size() <= 120);
        QCOMPARE(StoredPasswordToPlain(stored), password);
    }
    void scrambleBytes()
    {
        // byte i (from 1) XOR (i + 3)
        QCOMPARE(ScramblePassword(QByteArray("\x00\x00\x00", 3)), QByteArray("\x04\x05\x06", 3));
        QByteArray all;
        // 255 bytes of i*7 cut to a char, spread over many byte values; the round trip must hold
        // for all of them.
        for (int i = 0; i < 255; ++i)
            all.append(char(i * 7));
        QCOMPARE(ScramblePassword(ScramblePassword(all)), all);
        // An empty stored text gives an empty password.
        QCOMPARE(StoredPasswordToPlain(QString()), QString());
    }

    void version_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("shortVersion");
        QTest::newRow("1.0.2.0") << "1.0.2.0" << "1.02";
        QTest::newRow("2.1.10.7") << "2.1.10.7" << "2.110";
    }
    void version()
    {
        QFETCH(QString, file);
        QFETCH(QString, shortVersion);
        QCOMPARE(ShortVersionOf(file), shortVersion);
        // The program's own short version is the same rule applied to its file version.
        QCOMPARE(GetShortVersion(), ShortVersionOf(GetFileVersion()));
    }

    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts");
        // Empty text still yields one empty part, and a trailing separator yields an empty last
        // part.
        QTest::newRow("empty") << "" << QStringList{""};
        QTest::newRow("no separator") << "abc" << QStringList{"abc"};
        QTest::newRow("trailing") << "甲|乙|" << QStringList{"甲", "乙", ""};
        QTest::newRow("empty middle") << "a||b" << QStringList{"a", "", "b"};
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        QCOMPARE(SplitString(text, "|"), parts);
    }

    void dateTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QDate>("date");
        // Both blank masked forms count as empty and give no date.
        QTest::newRow("masked empty") << "    -  -  " << true << QDate();
        QTest::newRow("slash empty") << "/  /" << true << QDate();
        QTest::newRow("dashes") << "2024-03-05" << false << QDate(2024, 3, 5);
        QTest::newRow("slashes") << "2024/03/05" << false << QDate(2024, 3, 5);
        QTest::newRow("short parts") << "2024-3-5" << false << QDate(2024, 3, 5);
        // Not empty, but 30 February does not exist, so no date and ok stays false.
        QTest::newRow("invalid") << "2024-02-30" << false << QDate();
        QTest::newRow("garbage") << "x'; drop" << false << QDate();
    }
    void dateTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, empty);
        QFETCH(QDate, date);
        QCOMPARE(IsEmptyDateText(text), empty);
        bool ok = false;
        const QDate d = TextToDate(text, &ok);
        // ok is true exactly for the rows that expect a valid date.
        QCOMPARE(ok, date.isValid());
        QCOMPARE(d, date);
    }
    void dateTimeText()
    {
        QCOMPARE(DateToText(QDate(2024, 1, 2)), QString("2024-01-02"));
        // A midnight time is left out; any other time adds hours, minutes and seconds.
        QCOMPARE(DateTimeToText(QDateTime(QDate(2024, 1, 2), QTime(0, 0))), QString("2024-01-02"));
        QCOMPARE(DateTimeToText(QDateTime(QDate(2024, 1, 2), QTime(9, 5, 7))), QString("2024-01-02 09:05:07"));
    }

    // The host name's address, else the first interface address: whenever the machine has an IPv4
    // interface (the loopback at least), an address is found; when none is found, the text is left
    // as it was.
    void localAddress()
    {
        // The expectation is taken from the machine's own interfaces, so the test holds on any
        // host.
        bool anyIPv4 = false;
        for (const QHostAddress &a : QNetworkInterface::allAddresses())
            anyIPv4 = anyIPv4 || a.protocol() == QAbstractSocket::IPv4Protocol;
        QString ip = QStringLiteral("unchanged");
        const bool found = GetLocalIPAddress(ip);
        // With any IPv4 interface an address must be found, and a found one must be four
        // dot-separated numbers.
        if (anyIPv4)
            QVERIFY(found);
        if (found)
            QVERIFY2(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(ip).hasMatch(), qPrintable(ip));
        else
            QCOMPARE(ip, QStringLiteral("unchanged"));
    }

    // One rule per right: entries open with the view or the edit right, changing needs the edit
    // right (any value but 0), reports, audit and administration need 1, logins belong to user 1.
    void rights_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("granted");
        QTest::newRow("view opens") << "AccountViewRight" << 1 << int(Right::OpenAccounts) << true;
        QTest::newRow("view does not edit") << "AccountViewRight" << 1 << int(Right::EditAccounts) << false;
        QTest::newRow("edit alone opens") << "PayEditRight" << 1 << int(Right::OpenPayables) << true;
        // Any nonzero edit value grants editing, here 2.
        QTest::newRow("edit other than 1 edits") << "BalanceEditRight" << 2 << int(Right::EditJournal) << true;
        QTest::newRow("edit 0") << "ReceiveEditRight" << 0 << int(Right::EditReceivables) << false;
        QTest::newRow("asset edit") << "CapitalEditRight" << 1 << int(Right::EditAssets) << true;
        QTest::newRow("report 1") << "BalanceReportRight" << 1 << int(Right::JournalReports) << true;
        // Report rights need exactly 1, so 2 is refused.
        QTest::newRow("report 2") << "ReceiveReportRight" << 2 << int(Right::ReceivableReports) << false;
        QTest::newRow("audit 1") << "ExamRight" << 1 << int(Right::Audit) << true;
        QTest::newRow("audit 2") << "ExamRight" << 2 << int(Right::Audit) << false;
        QTest::newRow("administrator") << "IsAdmin" << 1 << int(Right::Admin) << true;
        QTest::newRow("user 1 manages logins") << "UserID" << 1 << int(Right::ManageLogins) << true;
        QTest::newRow("user 2 does not") << "UserID" << 2 << int(Right::ManageLogins) << false;
    }
    void rights()
    {
        QFETCH(QString, field);
        QFETCH(int, value);
        QFETCH(int, right);
        QFETCH(bool, granted);
        TCurrentLogin l;
        // Checked before any field is set.
        QCOMPARE(l.has(Right(right)), false); // a fresh record grants nothing
        // Maps each field name used in the rows to its member of l, so one body can set whichever
        // right a row names.
        const QMap<QString, int *> fields{
            {"AccountViewRight", &l.AccountViewRight}, {"PayEditRight", &l.PayEditRight},
            {"BalanceEditRight", &l.BalanceEditRight}, {"ReceiveEditRight", &l.ReceiveEditRight},
            {"CapitalEditRight", &l.CapitalEditRight}, {"BalanceReportRight", &l.BalanceReportRight},
            {"ReceiveReportRight", &l.ReceiveReportRight}, {"ExamRight", &l.ExamRight},
            {"IsAdmin", &l.IsAdmin}, {"UserID", &l.UserID}};
        // Catches a field name in the rows that is not in the map, whose value() would otherwise
        // be a null pointer.
        QVERIFY(fields.contains(field));
        *fields.value(field) = value;
        QCOMPARE(l.has(Right(right)), granted);
    }
};

// Only a core application object is created, since nothing here opens a widget.
QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
