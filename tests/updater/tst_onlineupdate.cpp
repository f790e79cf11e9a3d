// The "在线升级" wizard against a local update server: its pages and texts, the marked file list,
// the downloads into the staging folder and every refusal on the way.

#include "DataGrid.h"
#include "MsgBox.h"
#include "CurrentLogin.h"
#include "TFm_Main.h"
#include "TFm_OnlineUpdate.h"
#include "TestHttpServer.h"
#include "UpdateDownloader.h"
#include "UpdateFiles.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// The same namespace is used for the server's SOAP answers and for the wizard's service
// configuration, so the two agree.
const QString kNs = QStringLiteral("http://tempuri.org/");

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // On failure QVERIFY2 returns only from this helper. The failure is recorded, but the calling
    // test goes on.
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing file reads as "<missing>", so a comparison fails with a readable value instead of
    // an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

template <class T> T *child(QWidget *w, const char *name)
{
    // Looks a descendant up by objectName. A missing one ends the run with qFatal, since the
    // caller would otherwise dereference null.
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

// An update server with three files: "radoda" (new), "current.dat" (the local copy is newer) and
// "help.txt" (new, with its checksum).
struct Fixture {
    // Holds the program folder and everything written under it, and is removed together with the
    // fixture.
    QTemporaryDir dir;
    QString program;
    TestHttpServer server;
    TFm_OnlineUpdate wizard;
    // Each (path, arguments) pair the wizard asked to start. Nothing is actually launched.
    QList<QPair<QString, QStringList>> started;
    int quits = 0;

    // `extraFiles` is appended after the three standard entries of the list.
    explicit Fixture(const QString &extraFiles = QString())
    {
        // The folder name contains Chinese characters and a space, so paths with both are
        // exercised. The trailing slash lets file names be appended directly.
        program = dir.path() + QStringLiteral("/程序 目录/");
        QDir().mkpath(program);
        writeFile(program + QStringLiteral("current.dat"), "local");
        QFile f(program + QStringLiteral("current.dat"));
        f.open(QIODevice::ReadWrite);
        // The local current.dat is given a modification time later than the list's date for it, so
        // the grid marks it as not needing an update.
        f.setFileTime(QDateTime(QDate(2026, 12, 2), QTime(9, 0)), QFileDevice::FileModificationTime);
        f.close();
        // The fields are status, body, headers and stall; trickleMs keeps its default of 0.
        server.route("/files/radoda", {200, "program v2", {}, false});
        server.route("/files/current.dat", {200, "current v2", {}, false});
        server.route("/files/help.txt", {200, "help v2", {}, false});
        // Gives each entry the UpdateDownloader::sha256 value and byte size of exactly what the
        // server serves, so these downloads pass verification.
        const auto described = [](const QByteArray &content) {
            return QStringLiteral("<SHA256>%1</SHA256><Size>%2</Size>").arg(UpdateDownloader::sha256(content)).arg(content.size());
        };
        // The Notice element between entries must not become a row. The spaces around the third
        // name and address check that such padding still gives a usable entry.
        setList(QStringLiteral("<FileInfo><FileName>radoda</FileName><Description>主程序</Description>"
                               "<UpdateDate>2026-12-01 08:00:00</UpdateDate><DownAddress>%1</DownAddress>%4</FileInfo>"
                               "<FileInfo><FileName>current.dat</FileName><Description>数据</Description>"
                               "<UpdateDate>2026-12-01</UpdateDate><DownAddress>%2</DownAddress>%5</FileInfo>"
                               "<Notice>只是说明</Notice>"
                               "<FileInfo><FileName> help.txt </FileName><Description>帮助</Description>"
                               "<UpdateDate>2026-12-01</UpdateDate><DownAddress> %3 </DownAddress>%6</FileInfo>")
                    .arg(server.url(QStringLiteral("/files/radoda")), server.url(QStringLiteral("/files/current.dat")),
                         server.url(QStringLiteral("/files/help.txt")), described("program v2"), described("current v2"),
                         described("help v2"))
                + extraFiles);
        wizard.setProgramDir(program);
        // The service address, the namespace and an empty third field. PublicKey is the tests'
        // key, so lists signed by soapAnswer verify.
        UpdateServiceConfig config{server.url(QStringLiteral("/webserver/onlineupdate.asmx")), kNs, QString()};
        config.PublicKey = testPublicKey(); // the stand-in server signs with the tests' key
        wizard.setServiceConfig(config);
        // Takes the place of launching the updater: records the call and reports success.
        wizard.setUpdaterStarter([this](const QString &p, const QStringList &args) {
            started.append({p, args});
            return true;
        });
        // Counts requests to quit the client instead of quitting the test process.
        wizard.setQuitClient([this] { ++quits; });
        wizard.show();
    }
    // Wraps the entries in an UpdateList element and serves them as a signed SOAP answer. It can
    // be called again to change the list between steps.
    void setList(const QString &fileInfos)
    {
        server.route("/webserver/onlineupdate.asmx",
                     {200, soapAnswer(kNs, QStringLiteral("<UpdateList>") + fileInfos + QStringLiteral("</UpdateList>")), {}, false});
    }
    // The tests append names directly, so the path is taken to end with a separator.
    QString staging() const { return UpdateFiles::stagingDir(program); }
    // Tests read the results right after the click, and timers set before it fire during it, so
    // each step's network work runs to its end inside the click.
    void next() { child<QPushButton>(&wizard, "BtnNext")->click(); }
    // Column `c` of the file grid, one string per row. The const_cast is only needed because
    // `child` takes a non-const widget.
    QStringList column(int c) const
    {
        QStringList out;
        QAbstractItemModel *m = child<DataGrid>(const_cast<TFm_OnlineUpdate *>(&wizard), "GridFiles")->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, c).data().toString();
        return out;
    }
};
// A picture of the wizard with the message box it just showed over it, when RADODA_SHOTS names a
// folder (in script mode the box is recorded, not shown: it is drawn as MsgBox draws it).
void shootRefusal(QWidget &w, const QString &name)
{
    const QString dir = qEnvironmentVariable("RADODA_SHOTS");
    // Does nothing unless RADODA_SHOTS names a folder and a message was recorded.
    if (dir.isEmpty() || MsgBox::shown().isEmpty())
        return;
    // The kind of the last recorded message picks the icon: Error gives Critical, Warning gives
    // Warning, and anything else gives Information.
    const MsgBox::Kind kind = MsgBox::shownKinds().constLast();
    QMessageBox box(kind == MsgBox::Kind::Error ? QMessageBox::Critical
                        : kind == MsgBox::Kind::Warning ? QMessageBox::Warning : QMessageBox::Information,
                    MsgBox::Title, MsgBox::lastShown(), QMessageBox::Ok, &w);
    box.setButtonText(QMessageBox::Ok, QStringLiteral("确定"));
    box.show();
    // Lets the box lay itself out and paint before it is grabbed.
    QCoreApplication::processEvents();
    QPixmap canvas = w.grab();
    const QPixmap front = box.grab();
    QPainter painter(&canvas);
    // Centres the box over the wizard's picture inside a one-pixel dark grey frame.
    const QPoint at((canvas.width() - front.width()) / 2, (canvas.height() - front.height()) / 2);
    painter.fillRect(QRect(at, front.size()).adjusted(-1, -1, 1, 1), Qt::darkGray);
    painter.drawPixmap(at, front);
    painter.end();
    canvas.save(dir + QLatin1Char('/') + name);
}
} // namespace

class TestOnlineUpdate : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    // RADODA_HOME points at a temporary folder that is kept for the whole test case.
    void initTestCase() { qputenv("RADODA_HOME", m_home.path().toUtf8()); }
    void init()
    {
        // Before every test, message boxes are recorded instead of shown and the record is
        // emptied, so each test sees only its own messages.
        MsgBox::setScriptMode(true);
        MsgBox::clearShown();
    }

    void wholeRun()
    {
        Fixture f;
        TFm_OnlineUpdate &w = f.wizard;
        QCOMPARE(w.windowTitle(), QStringLiteral("在线升级"));
        QCOMPARE(w.currentStep(), 1);
        // The welcome text must have exactly three lines.
        QCOMPARE(child<QPlainTextEdit>(&w, "MemoWelcome")->toPlainText().split(QLatin1Char('\n')).size(), 3);
        QVERIFY(!child<QLabel>(&w, "LblWait")->isVisible());
        QCOMPARE(child<QPushButton>(&w, "BtnNext")->text(), QStringLiteral("下一步"));

        f.next();
        QCOMPARE(MsgBox::shown(), QStringList());
        QCOMPARE(w.currentStep(), 2);
        QVERIFY(!child<QLabel>(&w, "LblWait")->isVisible());
        // Names are shown as the list gives them, padding included, and the Notice element adds no
        // row.
        QCOMPARE(f.column(0), (QStringList{"radoda", "current.dat", " help.txt "}));
        QCOMPARE(f.column(2), (QStringList{"2026-12-01 08:00:00", "2026-12-01", "2026-12-01"}));
        // current.dat needs no update because its local copy is newer. radoda and help.txt have no
        // local copy.
        QCOMPARE(f.column(3), (QStringList{"需要更新", "不需更新", "需要更新"}));
        QCOMPARE(child<QLabel>(&w, "LblProgress")->text(), QStringLiteral("下载进度："));

        // Files of an earlier download go first; subfolders stay.
        QVERIFY(QDir().mkpath(f.staging() + QStringLiteral("sub")));
        writeFile(f.staging() + QStringLiteral("old.bin"), "earlier");
        f.next();
        QCOMPARE(MsgBox::shown(), QStringList());
        QCOMPARE(w.currentStep(), 3);
        QCOMPARE(child<QPushButton>(&w, "BtnNext")->text(), QStringLiteral("完成"));
        // Only the two files marked for update were downloaded, and help.txt is saved under its
        // trimmed name. The earlier old.bin is gone while the subfolder stays.
        QCOMPARE(QDir(f.staging()).entryList(QDir::Files), (QStringList{"help.txt", "radoda"}));
        QVERIFY(QDir(f.staging() + QStringLiteral("sub")).exists());
        QCOMPARE(readFile(f.staging() + QStringLiteral("radoda")), QByteArray("program v2"));
        QCOMPARE(child<QLabel>(&w, "LblProgress")->text(), QStringLiteral("文件:help.txt下载完成"));
        // After the last file, the label names it and the bar is back at 0.
        QCOMPARE(child<QProgressBar>(&w, "ProgressBar")->value(), 0);

        // "完成" without the updater: said, and nothing started.
        f.next();
        QCOMPARE(MsgBox::shown(), QStringList{QStringLiteral("请确认安装目录中存在Update.exe程序，然后手动运行！")});
        QVERIFY(f.started.isEmpty());
        QVERIFY(w.isVisible());
        // With it: the updater gets the staging folder, the program folder and the client.
        writeFile(UpdateFiles::updaterPath(f.program), "updater");
        f.next();
        QCOMPARE(f.started.size(), 1);
        QCOMPARE(f.started[0].first, f.program + QStringLiteral("radoda-update"));
        // The updater receives the staging folder, the program folder and the path of the running
        // executable, in that order.
        QCOMPARE(f.started[0].second, (QStringList{f.staging(), f.program, QCoreApplication::applicationFilePath()}));
        // After starting the updater, the wizard asks the client to quit once and hides.
        QCOMPARE(f.quits, 1);
        QVERIFY(!w.isVisible());
    }

    void serviceFails()
    {
        Fixture f;
        // An HTTP 500 answer counts as a network failure. The wizard stays on step 1 and its wait
        // label stays visible.
        f.server.route("/webserver/onlineupdate.asmx", {500, "", {}, false});
        f.next();
        QCOMPARE(MsgBox::shown(), QStringList{QStringLiteral("获取文件列表失败,请检查网络是否正常!")});
        QCOMPARE(f.wizard.currentStep(), 1);
        QVERIFY(child<QLabel>(&f.wizard, "LblWait")->isVisible());
        // A list that is not XML: the server answered wrongly, the network is fine.
        MsgBox::clearShown();
        // An unclosed element, so the list is not well-formed XML.
        f.setList(QStringLiteral("<FileInfo><FileName>x"));
        f.next();
        QCOMPARE(MsgBox::shown(), QStringList{QStringLiteral("升级服务器的应答不正确,无法获取文件列表!")});
        QCOMPARE(f.wizard.currentStep(), 1);
        // A list without its signature, or signed by another key, is refused with its files.
        for (const QByteArray &signature : {QByteArray(), testSignature("<UpdateList></UpdateList>")}) {
            MsgBox::clearShown();
            f.server.route("/webserver/onlineupdate.asmx",
                           {200, soapAnswer(kNs, QStringLiteral("<UpdateList/>"), signature), {}, false});
            f.next();
            QCOMPARE(MsgBox::shown(), QStringList{QStringLiteral("升级文件列表的签名不正确,已拒绝本次升级!")});
            QCOMPARE(f.wizard.currentStep(), 1);
            // Each refusal gets its own picture name.
            shootRefusal(f.wizard, signature.isEmpty() ? QStringLiteral("update-unsigned-list.png")
                                                       : QStringLiteral("update-wrongly-signed-list.png"));
        }
    }

    // A file the list gives without its digest or size is not downloaded at all.
    void undescribedFileRefused()
    {
        // extra.bin has a size but no SHA256. Its address points at port 1 and is never contacted.
        Fixture f(QStringLiteral("<FileInfo><FileName>extra.bin</FileName><DownAddress>http://127.0.0.1:1/x</DownAddress>"
                                 "<Size>3</Size></FileInfo>"));
        f.next();
        // The first click fetches the list and the second starts the downloads, which are refused
        // before any file is requested.
        f.next();
        QCOMPARE(MsgBox::shown(), QStringList{QStringLiteral("升级列表中的文件extra.bin没有校验值或大小,不能升级!")});
        QCOMPARE(f.wizard.currentStep(), 2);
        // Only the list request reached the server, so none of the other files were downloaded
        // either.
        QVERIFY(f.server.requests().size() == 1);
    }

    // A slow list (a byte now and then) and a file larger than the list says are refused within
    // their deadline; the program's files stay as they were.
    void slowAndOversizedServers_data()
    {
        QTest::addColumn<bool>("slowList");
        QTest::addColumn<QByteArray>("file"); // what the server sends for "radoda"
        QTest::addColumn<int>("trickleMs");
        QTest::addColumn<QString>("message");
        // A SOAP answer sent at 20 ms per byte takes far longer than the short deadlines set
        // below.
        QTest::newRow("slow list") << true << QByteArray("program v2") << 0 << "获取文件列表失败,请检查网络是否正常!";
        // One byte every 200 ms keeps a read time-out from firing, so only the deadlines set
        // through setDeadlines can end this download.
        QTest::newRow("slow file") << false << QByteArray("program v2") << 200 << "超时";
        // "program v2" is 10 bytes, which is the size the list gives, so 20000 bytes go beyond it.
        QTest::newRow("file beyond its size") << false << QByteArray(20000, 'z') << 0 << "超过升级列表中的大小(10字节)";
    }
    void slowAndOversizedServers()
    {
        QFETCH(bool, slowList);
        QFETCH(QByteArray, file);
        QFETCH(int, trickleMs);
        QFETCH(QString, message);
        Fixture f;
        // A local radoda with an older modification time, so the list marks it for update.
        writeFile(f.program + QStringLiteral("radoda"), "program v1");
        {
            QFile old(f.program + QStringLiteral("radoda")); // older than the list's: to be updated
            QVERIFY(old.open(QIODevice::ReadWrite));
            QVERIFY(old.setFileTime(QDateTime(QDate(2026, 11, 1), QTime(9, 0)), QFileDevice::FileModificationTime));
        }
        // Short deadlines keep each case quick.
        f.wizard.setDeadlines(500, 500, 1 << 30);
        if (slowList) {
            TestHttpServer::Response list;
            list.body = soapAnswer(kNs, QStringLiteral("<UpdateList/>"));
            list.trickleMs = 20;
            f.server.route("/webserver/onlineupdate.asmx", list);
        }
        // The fifth field is trickleMs.
        f.server.route("/files/radoda", {200, file, {}, false, trickleMs});
        f.next();
        // Only the download cases need the second click. A slow list already fails on the first.
        if (!slowList)
            f.next();
        QCOMPARE(MsgBox::shown().size(), 1);
        QVERIFY2(MsgBox::lastShown().contains(message), qPrintable(MsgBox::lastShown()));
        // A failed list keeps the wizard on step 1, while a failed download leaves it on step 2.
        QCOMPARE(f.wizard.currentStep(), slowList ? 1 : 2);
        shootRefusal(f.wizard, QStringLiteral("update-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))));
        // The program's own file keeps its old content, and no partial download is left in
        // staging.
        QCOMPARE(readFile(f.program + QStringLiteral("radoda")), QByteArray("program v1"));
        QVERIFY(!QFile::exists(f.staging() + QStringLiteral("radoda")));
        QVERIFY(QDir(f.staging()).entryList(QDir::Files).isEmpty());
    }

    // "关闭" while the list is still coming ends the request and the window at once.
    void closeWhileListComing()
    {
        Fixture f;
        TestHttpServer::Response list;
        list.body = soapAnswer(kNs, QStringLiteral("<UpdateList/>"));
        // The answer arrives at 50 ms per byte, and the Close click below comes 200 ms in, while
        // Next is still waiting.
        list.trickleMs = 50;
        f.server.route("/webserver/onlineupdate.asmx", list);
        QTimer::singleShot(200, &f.wizard, [&f] { child<QPushButton>(&f.wizard, "BtnClose")->click(); });
        f.next();
        // Closing gives Rejected and shows no message.
        QVERIFY(!f.wizard.isVisible());
        QCOMPARE(f.wizard.result(), int(QDialog::Rejected));
        QCOMPARE(MsgBox::shown(), QStringList());
    }

    void nothingNewer()
    {
        Fixture f;
        // The second entry's name climbs out of the program folder and must be marked as invalid
        // rather than downloaded.
        f.setList(QStringLiteral("<FileInfo><FileName>current.dat</FileName><UpdateDate>2026-12-01</UpdateDate>"
                                 "<DownAddress>http://127.0.0.1:1/x</DownAddress></FileInfo>"
                                 "<FileInfo><FileName>../../etc/evil</FileName><DownAddress>http://127.0.0.1:1/y</DownAddress></FileInfo>"));
        f.next();
        QCOMPARE(f.column(3), (QStringList{"不需更新", "文件名无效,不予更新"}));
        f.next();
        // With nothing to download, the second click only reports this and never creates the
        // staging folder.
        QCOMPARE(MsgBox::shown(), QStringList{QStringLiteral("没有可用的更新,点击关闭按钮退出在线升级!")});
        QCOMPARE(f.wizard.currentStep(), 2);
        QVERIFY(!QDir(f.staging()).exists());
    }

    // A failed download stops there, says why, keeps what was saved and lets the user try again,
    // which empties the staging folder first.
    void downloadFailsThenRetried()
    {
        Fixture f;
        // Files are fetched in list order, so radoda is saved before help.txt fails with a 404.
        f.server.route("/files/help.txt", {404, "", {}, false});
        f.next();
        f.next();
        QCOMPARE(MsgBox::shown().size(), 1);
        // The one message is an error, and Next stays enabled so the user can try again.
        QCOMPARE(MsgBox::shownKinds().first(), MsgBox::Kind::Error);
        QCOMPARE(f.wizard.currentStep(), 2);
        QVERIFY(child<QPushButton>(&f.wizard, "BtnNext")->isEnabled());
        QCOMPARE(QDir(f.staging()).entryList(QDir::Files), QStringList{"radoda"});
        // A marker file in staging shows that the retry empties the folder before downloading.
        writeFile(f.staging() + QStringLiteral("marker"), "x");
        f.server.route("/files/help.txt", {200, "help v2", {}, false});
        MsgBox::clearShown();
        f.next();
        QCOMPARE(MsgBox::shown(), QStringList());
        QCOMPARE(f.wizard.currentStep(), 3);
        // The retry downloaded both files again and the marker is gone.
        QCOMPARE(QDir(f.staging()).entryList(QDir::Files), (QStringList{"help.txt", "radoda"}));
    }

    void wrongChecksumRefused()
    {
        Fixture f;
        f.server.route("/files/help.txt", {200, "help v3", {}, false}); // as long as the list says, other bytes
        f.next();
        f.next();
        QCOMPARE(MsgBox::shown(), QStringList{QStringLiteral("文件help.txt校验失败,下载的内容与升级列表不符,已拒绝该文件!")});
        QCOMPARE(f.wizard.currentStep(), 2);
        // The file that failed verification is not left in staging.
        QVERIFY(!QFile::exists(f.staging() + QStringLiteral("help.txt")));
    }

    void slowServer()
    {
        Fixture f;
        // The stalling response sends the headers and half the body, then nothing, so the 300 ms
        // read time-out must end the download with a message mentioning 超时.
        f.server.route("/files/radoda", {200, "program v2", {}, true});
        f.wizard.setReadTimeout(300);
        f.next();
        f.next();
        QCOMPARE(MsgBox::shown().size(), 1);
        QVERIFY2(MsgBox::lastShown().contains(QStringLiteral("超时")), qPrintable(MsgBox::lastShown()));
        QCOMPARE(f.wizard.currentStep(), 2);
    }

    // Installed by a package into a folder the program cannot write: no download in vain.
    void readOnlyInstall()
    {
        Fixture f;
        // A program folder that does not exist is refused as unwritable at the first click, before
        // any request is sent.
        f.wizard.setProgramDir(f.dir.path() + QStringLiteral("/not-there/"));
        f.next();
        QCOMPARE(MsgBox::shown(), QStringList{QStringLiteral("本软件安装在只读的系统目录中,请通过系统的软件包管理器升级本软件!")});
        QCOMPARE(f.wizard.currentStep(), 1);
        QVERIFY(f.server.requests().isEmpty());
    }

    // "在线升级" of the help menu runs the wizard modally, also before any login.
    void openedFromHelpMenu()
    {
        // A main window built around a login object that has not logged in.
        TCurrentLogin login;
        TFm_Main main(login);
        ModalScript::clear();
        QString title;
        int step = 0;
        // The pushed handler records the title and step of the dialog it is given and answers
        // Rejected.
        ModalScript::push([&](QDialog *d) {
            title = d->windowTitle();
            step = static_cast<TFm_OnlineUpdate *>(d)->currentStep();
            return int(QDialog::Rejected);
        });
        main.findChild<QAction *>(QStringLiteral("M_OnlineUpdate"))->trigger();
        // Exactly one modal dialog was opened, the one named Fm_OnlineUpdate.
        QCOMPARE(ModalScript::opened(), QStringList{QStringLiteral("Fm_OnlineUpdate")});
        QCOMPARE(title, QStringLiteral("在线升级"));
        QCOMPARE(step, 1);
    }

    void closeAnyTime()
    {
        Fixture f;
        // Close works after the list step too: the wizard hides with Rejected and starts nothing.
        f.next();
        child<QPushButton>(&f.wizard, "BtnClose")->click();
        QVERIFY(!f.wizard.isVisible());
        QCOMPARE(f.wizard.result(), int(QDialog::Rejected));
        QVERIFY(f.started.isEmpty());
    }

    // "关闭" while a file is still coming cancels the download quietly.
    void closeWhileDownloading()
    {
        Fixture f;
        // This file's download never finishes, so the Close click 200 ms into the second Next
        // lands mid-download.
        f.server.route("/files/radoda", {200, "program v2", {}, true}); // never completes
        f.next();
        QTimer::singleShot(200, &f.wizard, [&f] { child<QPushButton>(&f.wizard, "BtnClose")->click(); });
        f.next();
        QVERIFY(!f.wizard.isVisible());
        QCOMPARE(MsgBox::shown(), QStringList());
        // The cancelled download leaves no message and no file in staging.
        QCOMPARE(QDir(f.staging()).entryList(QDir::Files), QStringList());
        QVERIFY(f.started.isEmpty());
    }
};

// QTEST_MAIN supplies main() and runs initTestCase, then init before each test slot.
QTEST_MAIN(TestOnlineUpdate)
#include "tst_onlineupdate.moc"
