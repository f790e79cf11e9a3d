// The update core against a local HTTP server: the SOAP call, the file list and its marking,
// downloads (redirect, failure, time-out), staging, the updater's copy with its retries, and the
// updater program itself.

#include "IniStore.h"
#include "TestHttpServer.h"
#include "UpdateDownloader.h"
#include "UpdateFiles.h"
#include "UpdateList.h"
#include "UpdateService.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {
// The trailing slash matters: with no SoapAction in the ini, the action is this namespace followed
// directly by the operation name, giving "urn:radoda-test/GetUpdateList". The request's
// GetUpdateList element and its parameters must also carry this namespace.
const QString kNs = QStringLiteral("urn:radoda-test/");

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // A failed open records a test failure and returns from this helper only. The write's own
    // result is not checked.
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as the literal "<missing>" rather than an empty array. An
    // absent file therefore never compares equal to expected contents, even when those contents
    // are empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void setModified(const QString &path, const QDateTime &when)
{
    QFile f(path);
    // setFileTime works on an open file, so the file is opened read-write first. Its contents are
    // left as they were.
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

QString fileInfo(const QString &name, const QString &date, const QString &extra = QString())
{
    // %2 is an UpdateDate element only when date is non-empty, placed before DownAddress, and %3
    // is appended after DownAddress. For example, fileInfo("b.dat", QString()) gives an entry with
    // no UpdateDate, which parseList expects to yield an invalid date.
    return QStringLiteral("<FileInfo><FileName>%1</FileName><Description>说明 %1</Description>%2"
                          "<DownAddress>http://h/%1</DownAddress>%3</FileInfo>")
        .arg(name, date.isEmpty() ? QString() : QStringLiteral("<UpdateDate>%1</UpdateDate>").arg(date), extra);
}
} // namespace

// m_home is a temporary folder kept for the whole run and removed when the test object is
// destroyed.
class TestUpdater : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    // Runs once before every other slot, so each test sees RADODA_HOME pointing at the temporary
    // folder rather than at a real home.
    void initTestCase() { qputenv("RADODA_HOME", m_home.path().toUtf8()); }

    // --- the service call ------------------------------------------------------------------------
    void soapRequest()
    {
        // Each slot starts its own server, so requests() holds only this slot's traffic; the count
        // of one checked below relies on that.
        TestHttpServer server;
        const QString list = QStringLiteral("<UpdateList>") + fileInfo(QStringLiteral("radoda"), QStringLiteral("2026-12-01"))
                             + QStringLiteral("</UpdateList>");
        // Answers this path with status 200, a SOAP answer built around list, and an XML content
        // type.
        server.route("/webserver/onlineupdate.asmx", {200, soapAnswer(kNs, list), {{"Content-Type", "text/xml; charset=utf-8"}}, false});
        // The address, namespace and action come from the ini file.
        WriteIni(QStringLiteral("Update"), QStringLiteral("Endpoint"), server.url(QStringLiteral("/webserver/onlineupdate.asmx")));
        WriteIni(QStringLiteral("Update"), QStringLiteral("Namespace"), kNs);
        // The list is signed with the tests' key instead of the vendor's.
        const auto iniConfig = [] {
            // fromIni reads the Update section as it stands when the lambda runs, so calling it
            // again after the SoapAction change below picks that change up. Only the key is
            // replaced.
            UpdateServiceConfig c = UpdateServiceConfig::fromIni();
            c.PublicKey = testPublicKey();
            return c;
        };
        const UpdateServiceConfig config = iniConfig();
        // No SoapAction is set yet, so the action is derived from the namespace.
        QCOMPARE(config.action(), kNs + QStringLiteral("GetUpdateList"));
        QString got;
        QString error;
        QVERIFY2(UpdateService::getUpdateList(config, got, &error), qPrintable(error));
        // On success the out-parameter holds the UpdateList XML exactly as placed in the answer.
        QCOMPARE(got, list);

        // One call makes exactly one request; no retry is sent.
        QCOMPARE(server.requests().size(), 1);
        const TestHttpServer::Request &req = server.requests().first();
        QCOMPARE(req.method, QByteArray("POST"));
        // Headers are looked up by lower-case name here. The action is sent wrapped in double
        // quotes.
        QCOMPARE(req.headers.value("soapaction"), QByteArray("\"urn:radoda-test/GetUpdateList\""));
        QCOMPARE(req.headers.value("content-type"), QByteArray("text/xml; charset=utf-8"));
        // Envelope / Body / GetUpdateList in the service's namespace, document/literal.
        QXmlStreamReader r(req.body);
        // path is the stack of open element names: Envelope at depth 1, Body at 2, GetUpdateList
        // at 3. Depth 4 is therefore each parameter of the call.
        QStringList path;
        QMap<QString, QString> values;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                path << r.name().toString();
                if (r.name() == QLatin1String("GetUpdateList"))
                    QCOMPARE(r.namespaceUri().toString(), kNs);
                if (path.size() == 4) {
                    QCOMPARE(r.namespaceUri().toString(), kNs);
                    // readElementText consumes the element's end tag, so the end-element branch
                    // never sees it. The name is popped here instead, or the stack would drift one
                    // level deeper for each parameter.
                    values[r.name().toString()] = r.readElementText();
                    path.removeLast();
                }
            } else if (r.isEndElement()) {
                path.removeLast();
            }
        }
        QVERIFY(!r.hasError());
        // QMap keeps its keys sorted, so this proves there are exactly these three parameters,
        // whatever order they were sent in.
        QCOMPARE(values.keys(), (QStringList{"MachineCode", "ProductID", "VerifyCode"}));
        // ProductID is fixed at 11, MachineCode only has to be present, and VerifyCode is sent
        // empty.
        QCOMPARE(values.value("ProductID"), QStringLiteral("11"));
        QVERIFY(!values.value("MachineCode").isEmpty());
        QCOMPARE(values.value("VerifyCode"), QString());

        // An action of its own from the ini file.
        WriteIni(QStringLiteral("Update"), QStringLiteral("SoapAction"), QStringLiteral("urn:other#Get"));
        // An action taken from the ini is used as is, with no namespace prefix, and is still
        // quoted in the header.
        QVERIFY(UpdateService::getUpdateList(iniConfig(), got));
        QCOMPARE(server.requests().last().headers.value("soapaction"), QByteArray("\"urn:other#Get\""));
        // Clearing the setting restores the namespace-derived action for anything later in the run
        // that reads the same ini.
        WriteIni(QStringLiteral("Update"), QStringLiteral("SoapAction"), QString());
    }

    void serviceFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Kinds are carried as int, and each row also names the Failure kind getUpdateList must
        // report.
        QTest::addColumn<QString>("message"); // part of the error text
        QTest::addColumn<int>("failure");
        using F = UpdateService::Failure;
        const QString list = QStringLiteral("<UpdateList>") + fileInfo(QStringLiteral("radoda"), QStringLiteral("2026-12-01"))
                             + QStringLiteral("</UpdateList>");
        // A SOAP fault with status 500 counts as Network, and its faultstring reaches the error
        // text.
        QTest::newRow("SOAP fault") << 500
                                    << QByteArray("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                                                  "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>服务器忙</faultstring>"
                                                  "</soap:Fault></soap:Body></soap:Envelope>")
                                    << "服务器忙" << int(F::Network);
        // An empty expected message matches any error text, since every string contains the empty
        // string.
        QTest::newRow("not found") << 404 << QByteArray() << "" << int(F::Network);
        // The status is fine but the body is not XML, so this is Malformed rather than Network.
        QTest::newRow("not XML") << 200 << QByteArray("<html><body>hello") << "" << int(F::Malformed);
        // Well-formed XML without an UpdateList element is also Malformed, with its own message.
        QTest::newRow("no UpdateList") << 200 << QByteArray("<a><b/></a>") << "没有文件列表" << int(F::Malformed);
        // 5 << 20 is 5,242,880 blanks. The answer limit lies below that, and exceeding it is
        // reported as Network.
        QTest::newRow("answer beyond the cap") << 200 << QByteArray(5 << 20, ' ') << "应答超过" << int(F::Network);
        // An empty third argument gives a well-formed list that carries no signature.
        QTest::newRow("unsigned list") << 200 << soapAnswer(kNs, list, QByteArray()) << "没有签名" << int(F::Unsigned);
        // A valid signature made over a different document fails verification, with the same
        // Unsigned kind.
        QTest::newRow("signature of another list")
            << 200 << soapAnswer(kNs, list, testSignature("<UpdateList/>")) << "签名不正确" << int(F::Unsigned);
        // The right signature cut to its first 40 bytes fails as well.
        QTest::newRow("signature cut short") << 200 << soapAnswer(kNs, list, testSignature(list.toUtf8()).left(40))
                                             << "签名不正确" << int(F::Unsigned);
    }
    void serviceFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(int, failure);
        TestHttpServer server;
        server.route("/s.asmx", {status, body, {}, false});
        // The endpoint and namespace are given here, and the third field is left empty.
        UpdateServiceConfig c{server.url(QStringLiteral("/s.asmx")), kNs, QString()};
        c.PublicKey = testPublicKey();
        QString list;
        QString error;
        // kind starts as None, so the comparison below proves the call set it.
        UpdateService::Failure kind = UpdateService::Failure::None;
        QVERIFY(!UpdateService::getUpdateList(c, list, &error, &kind));
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.contains(message), qPrintable(error));
        QCOMPARE(int(kind), failure);
        // After an Unsigned refusal the out-parameter must stay empty, so an unverified list never
        // reaches the caller. Other kinds only have to report.
        QVERIFY(list.isEmpty() || kind != UpdateService::Failure::Unsigned);
        // Signed by the tests' key, the list is refused under the vendor's.
        server.route("/s.asmx", {200, soapAnswer(kNs, QStringLiteral("<UpdateList/>")), {}, false});
        // The same route now answers with a correctly signed empty list, which is accepted under
        // the tests' key.
        QVERIFY(UpdateService::getUpdateList(c, list, &error, &kind));
        // With PublicKey cleared, the same signed answer fails as Unsigned, so an empty key does
        // not switch verification off.
        c.PublicKey.clear();
        QVERIFY(!UpdateService::getUpdateList(c, list, &error, &kind));
        QCOMPARE(kind, UpdateService::Failure::Unsigned);
    }

    // A server that sends a byte now and then never lets the read time-out fire: the deadline ends
    // the request.
    void listDeadline()
    {
        TestHttpServer server;
        // The fifth field makes this route the slow sender described above. Only the whole-request
        // deadline can end it.
        server.route("/s.asmx", {200, soapAnswer(kNs, QStringLiteral("<UpdateList/>")), {}, false, 20});
        UpdateServiceConfig c{server.url(QStringLiteral("/s.asmx")), kNs, QString()};
        c.PublicKey = testPublicKey();
        c.DeadlineMs = 500;
        // A default-built config allows 60000 ms, one minute, for the whole call.
        QCOMPARE(UpdateServiceConfig().DeadlineMs, 60000);
        QString list, error;
        UpdateService::Failure kind = UpdateService::Failure::None;
        QVERIFY(!UpdateService::getUpdateList(c, list, &error, &kind));
        QVERIFY2(error.contains(QStringLiteral("超时")), qPrintable(error));
        // A deadline overrun is reported as Network, with a time-out message.
        QCOMPARE(kind, UpdateService::Failure::Network);
    }

    void serviceUnreachable()
    {
        quint16 port;
        {
            // A port that was just listened on and then released is very likely closed, so the
            // connection is refused rather than hanging.
            QTcpServer s;
            QVERIFY(s.listen(QHostAddress::LocalHost));
            port = s.serverPort();
        }
        UpdateServiceConfig c{QStringLiteral("http://127.0.0.1:%1/x.asmx").arg(port), kNs, QString()};
        QString list;
        QString error;
        QVERIFY(!UpdateService::getUpdateList(c, list, &error));
        QVERIFY(!error.isEmpty());
        // An endpoint that is not an HTTP URL is refused as well.
        c.Endpoint = QStringLiteral("file:///etc/passwd");
        QVERIFY(!UpdateService::getUpdateList(c, list, &error));
    }

    // --- the list --------------------------------------------------------------------------------
    void parseList()
    {
        // The FileInfo nested inside Note does not count as a list entry, and the unknown Extra
        // and Other elements are skipped. Of the five FileInfo elements, four become entries.
        const QString xml = QStringLiteral("<UpdateList><Note>skip me <FileInfo><FileName>inner</FileName></FileInfo></Note>")
                            + fileInfo(QStringLiteral("a.so"), QStringLiteral("2026-12-01 08:30:00"),
                                       QStringLiteral("<Extra>x</Extra><SHA256> ABCdef </SHA256>"))
                            + QStringLiteral("<Other/>") + fileInfo(QStringLiteral("b.dat"), QString())
                            + fileInfo(QStringLiteral("c.txt"), QStringLiteral("2026/12/02"))
                            + fileInfo(QStringLiteral("../escape"), QStringLiteral("2026-12-02")) + QStringLiteral("</UpdateList>");
        QList<UpdateFileInfo> files;
        QVERIFY(UpdateList::parse(xml, files));
        QCOMPARE(files.size(), 4);
        QCOMPARE(files[0].FileName, QStringLiteral("a.so"));
        QCOMPARE(files[0].Description, QStringLiteral("说明 a.so"));
        // A date and time separated by a blank is read as written; 08:30:00 equals QTime(8, 30).
        QCOMPARE(files[0].UpdateDate, QDateTime(QDate(2026, 12, 1), QTime(8, 30)));
        QCOMPARE(files[0].DownAddress, QStringLiteral("http://h/a.so"));
        // The SHA256 value is trimmed and lowered, so " ABCdef " becomes "abcdef".
        QCOMPARE(files[0].Sha256, QStringLiteral("abcdef"));
        QVERIFY(!files[1].UpdateDate.isValid());
        // A slash-separated date is accepted too, and a date without a time means midnight.
        QCOMPARE(files[2].UpdateDate, QDateTime(QDate(2026, 12, 2), QTime(0, 0)));
        // An escaping name stays in the list, flagged NameRefused, so it can be shown without ever
        // being fetched.
        QVERIFY(files[3].NameRefused);
        QVERIFY(!files[0].NameRefused);

        QString error;
        // An unterminated document fails, fills the error, and clears the list, which held four
        // entries a moment ago.
        QVERIFY(!UpdateList::parse(QStringLiteral("<UpdateList><FileInfo>"), files, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(files.isEmpty());
        // An empty list is valid and yields no entries.
        QVERIFY(UpdateList::parse(QStringLiteral("<UpdateList/>"), files));
        QVERIFY(files.isEmpty());
    }

    void safeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "radoda" << true;
        QTest::newRow("Chinese with a blank") << "帮助 文件.html" << true;
        QTest::newRow("parent") << "../radoda" << false;
        QTest::newRow("absolute") << "/usr/bin/radoda" << false;
        QTest::newRow("backslash") << "..\\..\\x.dll" << false;
        QTest::newRow("subfolder") << "help/index.html" << false;
        QTest::newRow("drive") << "C:x.dll" << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("control character") << "a\nb" << false;
    }
    void safeNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(UpdateList::isSafeFileName(name), safe);
    }

    void marking_data()
    {
        QTest::addColumn<bool>("exists");
        // ageSeconds shifts the local file from UpdateDate. At 0 the file has the same second, at
        // -1 it is one second older, and at 3600 it is one hour newer.
        QTest::addColumn<int>("ageSeconds"); // local file's time relative to UpdateDate
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("name");
        // A file is left alone only when it exists, the list's date is readable, and the local
        // time is not older than that date.
        QTest::addColumn<QString>("updateName");
        QTest::newRow("missing locally") << false << 0 << "2026-12-01 10:00:00" << "f" << "需要更新";
        // Equal times count as up to date, so the test is "not older", not "strictly newer".
        QTest::newRow("modified exactly at UpdateDate") << true << 0 << "2026-12-01 10:00:00" << "f" << "不需更新";
        QTest::newRow("older") << true << -1 << "2026-12-01 10:00:00" << "f" << "需要更新";
        QTest::newRow("newer") << true << 3600 << "2026-12-01 10:00:00" << "f" << "不需更新";
        // A bare date means midnight, and a local file stamped at that midnight is up to date.
        QTest::newRow("date only: midnight") << true << 0 << "2026-12-01" << "f" << "不需更新";
        // Without a usable date the file is fetched even though it exists locally.
        QTest::newRow("no UpdateDate") << true << 0 << "" << "f" << "需要更新";
        QTest::newRow("unreadable UpdateDate") << true << 0 << "soon" << "f" << "需要更新";
        // A refused name gets its own label and IsUpdate 0, so it is not downloaded even though no
        // local file exists.
        QTest::newRow("escaping name never downloaded") << false << 0 << "2026-12-01" << "../f" << "文件名无效,不予更新";
    }
    void marking()
    {
        QFETCH(bool, exists);
        QFETCH(int, ageSeconds);
        QFETCH(QString, date);
        QFETCH(QString, name);
        QFETCH(QString, updateName);
        QTemporaryDir dir;
        const QString programDir = dir.path() + QLatin1Char('/');
        // An empty or unreadable date parses as invalid. A fixed time is then used so the local
        // file still gets a definite modification time.
        QDateTime when = UpdateList::parseUpdateDate(date);
        if (!when.isValid())
            when = QDateTime(QDate(2026, 12, 1), QTime(10, 0));
        if (exists) {
            writeFile(programDir + QStringLiteral("f"), "old");
            setModified(programDir + QStringLiteral("f"), when.addSecs(ageSeconds));
        }
        QList<UpdateFileInfo> files;
        // The root element's name is not checked: <L> works like <UpdateList>.
        QVERIFY(UpdateList::parse(QStringLiteral("<L>") + fileInfo(name, date) + QStringLiteral("</L>"), files));
        // programDir ends with a separator, and mark looks each entry up by its name inside it.
        UpdateList::mark(files, programDir);
        QCOMPARE(files.first().UpdateName(), updateName);
        // IsUpdate is 1 only for the needs-update label. The up-to-date and refused labels both
        // give 0.
        QCOMPARE(files.first().IsUpdate, updateName == QStringLiteral("需要更新") ? 1 : 0);
    }

    // --- downloads -------------------------------------------------------------------------------
    void downloads()
    {
        TestHttpServer server;
        const QByteArray payload(100000, 'x');
        const QString digest = UpdateDownloader::sha256(payload);
        server.route("/files/radoda", {200, payload, {}, false});
        // The old path answers with a redirect to the real file.
        server.redirect("/old/radoda", server.url(QStringLiteral("/files/radoda")));
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("radoda"));
        UpdateDownloader d;
        QSignalSpy progress(&d, &UpdateDownloader::progress);
        QString error;
        // A redirect is followed; the file takes its name once size and digest are checked.
        QVERIFY2(d.download(QUrl(server.url(QStringLiteral("/old/radoda"))), target, payload.size(), digest, &error),
                 qPrintable(error));
        QCOMPARE(readFile(target), payload);
        // progress carries received and total bytes, and its last emission reports both as the
        // full size.
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().at(0).toLongLong(), qint64(payload.size()));
        QCOMPARE(progress.last().at(1).toLongLong(), qint64(payload.size()));
        // The standard SHA-256 of "abc", as lower-case hex.
        QCOMPARE(UpdateDownloader::sha256("abc"), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        // Only the finished file remains; no temporary or partial file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"radoda"});
    }

    // Refused downloads leave the target as it was and nothing beside it.
    void downloadRefusals_data()
    {
        QTest::addColumn<QString>("path");
        // The rows compare this stated size with the 5000 bytes that actually arrive.
        QTest::addColumn<qint64>("size");     // what the list says; the server sends 5000 bytes
        QTest::addColumn<bool>("rightDigest");
        QTest::addColumn<QString>("message");
        // An empty message matches any error text; only the refusal itself is checked.
        QTest::newRow("missing on the server") << "/files/none" << qint64(5000) << true << "";
        // A URL that is not HTTP is refused before any request is made.
        QTest::newRow("not http") << "ftp://h/x" << qint64(5000) << true << "下载地址不正确";
        QTest::newRow("wrong digest") << "/files/big" << qint64(5000) << false << "校验失败";
        // 5000 bytes arrive against a stated 100, and the message names the stated size.
        QTest::newRow("larger than the list says") << "/files/big" << qint64(100) << true << "超过升级列表中的大小(100字节)";
        // Fewer bytes than stated give the same check-failure message as a wrong digest.
        QTest::newRow("smaller than the list says") << "/files/big" << qint64(6000) << true << "校验失败";
        // The trickling route is ended by the 500 ms file deadline set below, not by the read
        // time-out.
        QTest::newRow("a byte now and then") << "/files/trickle" << qint64(5000) << true << "超时";
    }
    void downloadRefusals()
    {
        QFETCH(QString, path);
        QFETCH(qint64, size);
        QFETCH(bool, rightDigest);
        QFETCH(QString, message);
        TestHttpServer server;
        const QByteArray payload(5000, 'z');
        server.route("/files/big", {200, payload, {}, false});
        server.route("/files/trickle", {200, payload, {}, false, 20});
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("radoda"));
        writeFile(target, "old");
        UpdateDownloader d;
        // For size 0, fileDeadlineMs returns the first argument, 500 ms. This keeps the trickle
        // row's deadline short and known.
        d.setFileDeadline(500, 1 << 30);
        QCOMPARE(d.fileDeadlineMs(0), 500);
        // A row gives either a server path, turned into a full URL, or a complete URL used as is.
        const QUrl url(path.startsWith(QLatin1Char('/')) ? server.url(path) : path);
        QString error;
        // "00" matches no payload's digest; it is used for the wrong-digest row.
        QVERIFY(!d.download(url, target, size, rightDigest ? UpdateDownloader::sha256(payload) : QStringLiteral("00"), &error));
        QVERIFY2(!error.isEmpty() && error.contains(message), qPrintable(error));
        // Whatever the failure, the old target keeps its contents and nothing else is left in the
        // folder.
        QCOMPARE(readFile(target), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"radoda"});
    }

    // A server that stops sending ends the download after the read time-out (shortened here).
    void readTimeout()
    {
        TestHttpServer server;
        // The fourth field set to true gives the stalling server this test needs.
        server.route("/slow", {200, QByteArray(1000, 'y'), {}, true});
        UpdateDownloader d;
        // The read time-out defaults to 30000 ms; it is shortened so the test ends quickly.
        QCOMPARE(d.readTimeout(), 30000);
        d.setReadTimeout(300);
        QTemporaryDir dir;
        QString error;
        QVERIFY(!d.download(QUrl(server.url(QStringLiteral("/slow"))), dir.filePath(QStringLiteral("f")), 1000,
                            UpdateDownloader::sha256(QByteArray(1000, 'y')), &error));
        QVERIFY2(error.contains(QStringLiteral("超时")), qPrintable(error));
        // The target was never created and no partial file stayed, so the folder is empty.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // HTTPS: the server's certificate is checked; once it is trusted the file arrives.
    void https()
    {
        QTemporaryDir dir;
        const QString key = dir.filePath(QStringLiteral("key.pem"));
        const QString crt = dir.filePath(QStringLiteral("crt.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", crt,
                                                  "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        QVERIFY2(openssl.waitForFinished(60000) && openssl.exitCode() == 0, "openssl could not make a test certificate");
        QFile kf(key), cf(crt);
        QVERIFY(kf.open(QIODevice::ReadOnly) && cf.open(QIODevice::ReadOnly));
        const QSslCertificate cert(&cf, QSsl::Pem);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(cert);
        tls.setPrivateKey(QSslKey(&kf, QSsl::Rsa, QSsl::Pem));
        // Given a TLS configuration, the server speaks HTTPS, as the URL check below confirms.
        TestHttpServer server(&tls);
        server.route("/files/radoda", {200, "over tls", {}, false});
        QVERIFY(server.url(QString()).startsWith(QLatin1String("https://")));
        UpdateDownloader d;
        QTemporaryDir files;
        const QString target = files.filePath(QStringLiteral("radoda"));
        const QString digest = UpdateDownloader::sha256("over tls");
        QString error;
        // The self-signed certificate is not among the default trusted CAs, so this first download
        // fails the certificate check.
        QVERIFY(!d.download(QUrl(server.url(QStringLiteral("/files/radoda"))), target, 8, digest, &error)); // not trusted
        QVERIFY(!error.isEmpty());
        // The default SSL configuration is process-wide. It is widened only around the second
        // download and restored before any check can return early, so later tests keep normal
        // trust.
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusted = before;
        trusted.addCaCertificate(cert);
        QSslConfiguration::setDefaultConfiguration(trusted);
        UpdateDownloader fresh;
        // 8 is the length of "over tls", the stated size.
        const bool ok = fresh.download(QUrl(server.url(QStringLiteral("/files/radoda"))), target, 8, digest, &error);
        QSslConfiguration::setDefaultConfiguration(before);
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(readFile(target), QByteArray("over tls"));
    }

    // --- staging ---------------------------------------------------------------------------------
    void staging()
    {
        QTemporaryDir dir;
        const QString staging = UpdateFiles::stagingDir(dir.path());
        // The staging folder is the program folder plus "/Update/", with a trailing separator.
        QCOMPARE(staging, dir.path() + QStringLiteral("/Update/"));
        QVERIFY(UpdateFiles::prepareStaging(staging)); // created when missing
        QVERIFY(QDir(staging).exists());
        writeFile(staging + QStringLiteral("left.dll"), "old");
        writeFile(staging + QStringLiteral(".hidden"), "old");
        QVERIFY(QDir().mkpath(staging + QStringLiteral("sub")));
        writeFile(staging + QStringLiteral("sub/keep"), "kept");
        // A second call empties the top level, hidden files included, but leaves subfolders and
        // their contents.
        QVERIFY(UpdateFiles::prepareStaging(staging));
        QCOMPARE(QDir(staging).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(readFile(staging + QStringLiteral("sub/keep")), QByteArray("kept"));

        QString error;
        // Names with blanks and non-ASCII letters are saved as given.
        QVERIFY(UpdateFiles::saveStaged(staging, QStringLiteral("新 文件.txt"), "data", &error));
        QCOMPARE(readFile(staging + QStringLiteral("新 文件.txt")), QByteArray("data"));
        // A name that would leave the staging folder is refused, and nothing is written outside
        // it.
        QVERIFY(!UpdateFiles::saveStaged(staging, QStringLiteral("../out.txt"), "data", &error));
        QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/out.txt")));
    }

    void extractUpdater()
    {
        QTemporaryDir dir;
        const QString programDir = dir.path() + QLatin1Char('/');
        writeFile(dir.path() + QStringLiteral("/payload"), "#!/bin/sh\n");
        // An existing, newer updater is replaced all the same.
        writeFile(UpdateFiles::updaterPath(programDir), "stale");
        // The existing updater is stamped a day in the future, so extraction must not skip a file
        // just because it looks newer.
        setModified(UpdateFiles::updaterPath(programDir), QDateTime::currentDateTime().addDays(1));
        QVERIFY(UpdateFiles::extractUpdater(programDir, dir.path() + QStringLiteral("/payload")));
        QCOMPARE(readFile(UpdateFiles::updaterPath(programDir)), QByteArray("#!/bin/sh\n"));
        // The written updater is made executable.
        QVERIFY(QFileInfo(UpdateFiles::updaterPath(programDir)).isExecutable());
        // Nothing to write: no resource, or no folder to write into.
        QVERIFY(!UpdateFiles::extractUpdater(programDir, QStringLiteral(":/no/such/resource")));
        QVERIFY(!UpdateFiles::extractUpdater(programDir + QStringLiteral("missing/"), dir.path() + QStringLiteral("/payload")));
        // A folder that does not exist does not count as writable.
        QVERIFY(!UpdateFiles::isWritable(programDir + QStringLiteral("missing/")));
    }

    // --- the updater's copy ----------------------------------------------------------------------
    void copyStaged()
    {
        QTemporaryDir dir;
        const QString staging = dir.path() + QStringLiteral("/Update/");
        // The blank and non-ASCII letters in this folder name check that paths pass through
        // unchanged.
        const QString program = dir.path() + QStringLiteral("/程序 目录/");
        QVERIFY(QDir().mkpath(staging + QStringLiteral("sub")));
        QVERIFY(QDir().mkpath(program));
        writeFile(staging + QStringLiteral("radoda"), "new program");
        writeFile(staging + QStringLiteral("帮助 文件.txt"), "new help");
        writeFile(staging + QStringLiteral("sub/deep"), "not copied");
        writeFile(program + QStringLiteral("radoda"), "old program");
        // The old program carries owner execute permission, and the copy must keep it.
        QVERIFY(QFile::setPermissions(program + QStringLiteral("radoda"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QList<int> sleeps;
        UpdateFiles::CopyRules rules;
        // The injected sleep records each pause instead of waiting.
        rules.sleep = [&](int ms) { sleeps << ms; };
        // The staging path as the client passes it, with its trailing separator.
        const UpdateFiles::CopyResult r = UpdateFiles::copyStaged(staging, program, rules);
        QCOMPARE(r.skipped, QStringList());
        // Only the two top-level files are copied. The file in sub is neither copied nor flattened
        // into the program folder.
        QCOMPARE(r.copied.size(), 2);
        QCOMPARE(readFile(program + QStringLiteral("radoda")), QByteArray("new program"));
        QCOMPARE(readFile(program + QStringLiteral("帮助 文件.txt")), QByteArray("new help"));
        QVERIFY(!QFile::exists(program + QStringLiteral("sub")));
        QVERIFY(!QFile::exists(program + QStringLiteral("deep")));
        QVERIFY(QFileInfo(program + QStringLiteral("radoda")).isExecutable()); // the executable bit stays
        // One 100 ms pause per copied file, with no retries needed.
        QCOMPARE(sleeps, (QList<int>{100, 100}));                             // a pause after each file
        // The exact listing shows no temporary files were left in the program folder.
        QCOMPARE(QDir(program).entryList(QDir::Files), (QStringList{"radoda", "帮助 文件.txt"})); // no leftovers
        // A staging folder that is not there copies nothing.
        QCOMPARE(UpdateFiles::copyStaged(dir.path() + QStringLiteral("/none/"), program, rules).copied, QStringList());
    }

    // A file that cannot be replaced is tried again every 100 ms; after 60 s of waiting it is skipped
    // and the others are still copied; a file whose name a folder takes is skipped at once. The clock
    // here is the test's own.
    void copyRetries()
    {
        QTemporaryDir dir;
        const QString staging = dir.path() + QStringLiteral("/Update/");
        const QString program = dir.path() + QStringLiteral("/app/");
        QVERIFY(QDir().mkpath(staging));
        QVERIFY(QDir().mkpath(program));
        for (const char *name : {"busy", "locked", "stuck", "free"})
            writeFile(staging + QLatin1String(name), name);
        // "locked" stands where a folder of that name blocks it for good.
        QVERIFY(QDir().mkpath(program + QStringLiteral("locked")));
        // attempts counts copy attempts per target name, including the first.
        QMap<QString, int> attempts;
        int clock = 0;
        UpdateFiles::CopyRules rules;
        // The fake clock advances by each requested pause, so waiting is counted, not spent.
        rules.sleep = [&](int ms) { clock += ms; };
        // The copy hook decides each attempt's outcome and hands the remaining attempts to the
        // real replaceFile.
        rules.copy = [&](const QString &source, const QString &target) {
            const QString name = QFileInfo(target).fileName();
            const int n = ++attempts[name];
            // busy fails on attempts 1 to 3 and succeeds on the fourth.
            if (name == QLatin1String("busy") && n <= 3)
                return false; // free after three retries
            if (name == QLatin1String("stuck"))
                return false; // never free
            // For locked, the real replace fails because a folder stands at the target.
            return UpdateFiles::replaceFile(source, target);
        };
        const UpdateFiles::CopyResult r = UpdateFiles::copyStaged(staging, program, rules);
        QCOMPARE(QSet<QString>(r.skipped.begin(), r.skipped.end()), (QSet<QString>{"locked", "stuck"}));
        QCOMPARE(QSet<QString>(r.copied.begin(), r.copied.end()), (QSet<QString>{"busy", "free"}));
        // busy is tried four times in all.
        QCOMPARE(attempts.value("busy"), 4);
        // locked is tried once, because a folder at the target is skipped without retrying.
        QCOMPARE(attempts.value("locked"), 1);
        // stuck gets one first try plus 600 retries: 600 × 100 ms reaches the 60000 ms limit.
        QCOMPARE(attempts.value("stuck"), 1 + 600);
        QCOMPARE(attempts.value("free"), 1);
        // 3 retries + 600 retries of 100 ms, and a 100 ms pause after each of the two copies.
        QCOMPARE(clock, 300 + 60000 + 200);
        QCOMPARE(readFile(program + QStringLiteral("busy")), QByteArray("busy"));
        // The blocking folder is left in place.
        QVERIFY(QFileInfo(program + QStringLiteral("locked")).isDir());
    }

    // --- the updater program ---------------------------------------------------------------------
    void updaterProgram()
    {
        QTemporaryDir dir;
        // The staging folder sits inside the program folder, as stagingDir lays it out.
        const QString staging = dir.path() + QStringLiteral("/安装 目录/Update/");
        const QString program = dir.path() + QStringLiteral("/安装 目录/");
        QVERIFY(QDir().mkpath(staging));
        writeFile(staging + QStringLiteral("数据 文件.dat"), "fresh");
        writeFile(program + QStringLiteral("数据 文件.dat"), "stale");
        // The "client" started afterwards leaves a mark.
        const QString client = program + QStringLiteral("客户 端.sh");
        const QString mark = program + QStringLiteral("started");
        // The client script writes "ok" to the mark file when it runs.
        writeFile(client, QStringLiteral("#!/bin/sh\necho ok > '%1'\n").arg(mark).toUtf8());
        QVERIFY(QFile::setPermissions(client, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcess p;
        // RADODA_UPDATE_EXE is a macro naming the updater executable. The arguments are the
        // staging folder, the program folder, and the client to start afterwards.
        p.start(QStringLiteral(RADODA_UPDATE_EXE), {staging, program, client});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(readFile(program + QStringLiteral("数据 文件.dat")), QByteArray("fresh"));
        QVERIFY(QFile::exists(staging + QStringLiteral("数据 文件.dat"))); // the staging folder is not emptied
        // The client may start after the updater exits, so the mark is polled for up to 30 s.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 30000);

        // Wrong usage and help.
        p.start(QStringLiteral(RADODA_UPDATE_EXE), {staging});
        // A single argument is wrong usage: exit code 2, with the usage text on standard error.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("用法")));
        p.start(QStringLiteral(RADODA_UPDATE_EXE), {QStringLiteral("--help")});
        QVERIFY(p.waitForFinished(30000));
        // --help exits with 0 and prints the usage text on standard output instead.
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("用法")));
    }
};

// QTEST_MAIN creates the application object and runs the slots in declaration order. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
