// The login dialog against real account sets (both engines): passwords, the default administrator,
// hidden users, the account-set service and its failures, the server settings.

#include "AccountSetService.h"
#include "AppPaths.h"
#include "GbkText.h"
#include "IniStore.h"
#include "DM_Main.h"
#include "LoginFixture.h"
#include "ModuleStubs.h"
#include "DataGrid.h"
#include "MsgBox.h"
#include "Schema.h"
#include "TestDb.h"
#include "TFm_EditPass.h"
#include "TFm_Login.h"
#include "TFm_ServerSet.h"
#include "TFm_LoginUser.h"
#include "TFm_Main.h"
#include "TFm_Option.h"
#include "TNavBar.h"
#include "UserInfoStore.h"
#include "TestWidgets.h"
#include "WindowTest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUdpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <QSqlDriver>

#include <atomic>
#include <thread>

#ifdef RADODA_SQLITE_API
#include <sqlite3.h>
#endif

using namespace logintest;

namespace {

#ifdef RADODA_SQLITE_API
// Sets *flag when the connection has to wait for another one's write lock, then keeps waiting (at
// most about ten seconds, like the program's own wait).
int flagAndWait(void *flag, int count)
{
    // The flag is set from the busy handler on the other thread; the test loop polls it to learn
    // that the second connection is now waiting.
    static_cast<std::atomic<bool> *>(flag)->store(true);
    // At 1 ms per call and up to 10000 calls, the wait lasts about ten seconds. Returning 0 after
    // that makes SQLite give up with a busy error.
    QThread::msleep(1);
    return count < 10000 ? 1 : 0;
}
#endif

// Lets the test see a SQLite connection wait for the write lock (a server shows it in
// pg_stat_activity instead). False when that cannot be watched.
bool watchWriteWait(Database &db, std::atomic<bool> *flag)
{
    // Other engines need no hook because the test loop watches pg_stat_activity for them, so true
    // here means there was nothing to install.
    if (db.dialect() != Dialect::SQLite)
        return true;
#ifdef RADODA_SQLITE_API
    // Qt's SQLite driver exposes its handle as a QVariant holding a sqlite3 pointer; the type-name
    // check confirms that before the cast below.
    const QVariant h = db.handle().driver()->handle();
    if (qstrcmp(h.typeName(), "sqlite3*") != 0)
        return false;
    // Installing a busy handler replaces any busy timeout or handler set earlier on this
    // connection, so from now on flagAndWait alone decides how long it waits.
    sqlite3_busy_handler(*static_cast<sqlite3 *const *>(h.data()), flagAndWait, flag);
    return true;
#else
    // Without the SQLite API compiled in, the wait cannot be seen, and the caller treats false as
    // a failure.
    Q_UNUSED(flag);
    return false;
#endif
}

} // namespace

// The login dialog and the main window's login flow, each test against a fresh set and a reset
// environment.
class TestLogin : public QObject {
    Q_OBJECT
    testwin::Environment m_env;

private slots:
    void init()
    {
        // Removing the ini file, the configuration folder and the remembered login name makes
        // every test begin as on a new workstation.
        testwin::Environment::reset();
        QFile::remove(IniPath());
        QDir(CfgDir()).removeRecursively();
        WriteRegistryValue(QStringLiteral("LoginName"), QString());
    }

    void loginPaths_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: the login succeeds
        // An empty message means the login must succeed. Otherwise it is the only message
        // expected, and the dialog must stay open.
        struct Case { const char *name; const char *stored; const char *typed; const char *message; };
        // The rows show that blanks and tabs around the typed password are ignored, while inner
        // blanks and letter case count. An empty stored password also accepts only blanks.
        const Case cases[] = {
            {"exact", "ab c", "ab c", ""},
            {"blanks and controls around", "ab c", "  ab c\t ", ""},
            {"inner blank counts", "ab c", "abc", "密码错误！"},
            {"case counts", "ab c", "AB C", "密码错误！"},
            {"empty password", "", "", ""},
            {"empty password, blanks typed", "", "   ", ""},
            {"chinese password", "出纳一号", "出纳一号", ""},
            {"password where none is set", "", "x", "密码错误！"},
            // stored through the GBK code page: a character without a GBK form still logs in
            {"character outside GBK", "ab\xF0\x9F\x98\x80", "ab\xF0\x9F\x98\x80", ""},
        };
        // Each case becomes one row per available engine, named for example "sqlite exact".
        const QStringList engines = testdb::engines();
        for (const QString &e : engines) {
            for (const Case &c : cases)
                QTest::addRow("%s %s", qPrintable(e), c.name) << e << QString::fromUtf8(c.stored)
                                                             << QString::fromUtf8(c.typed) << QString::fromUtf8(c.message);
        }
    }

    void loginPaths()
    {
        QFETCH(QString, engine);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // With boss present the name list holds two entries. zhang gets rights = 1, which writes 1
        // into every right column, so the rights checked below all read 1.
        AccountSet set(engine);
        set.addUser(QStringLiteral("管理员"), QStringLiteral("boss"), 0, QStringLiteral("secret"));
        const int id = set.addUser(QStringLiteral("张三"), QStringLiteral("zhang"), 1, stored, 1, 1);
        // The remembered login name must preselect zhang instead of the first entry in the list.
        WriteRegistryValue(QStringLiteral("LoginName"), QStringLiteral("zhang"));

        TCurrentLogin login;
        TFm_Login dlg(login, set.backend(), true);
        auto *names = child<QComboBox>(&dlg, QStringLiteral("CmbLoginName"));
        QCOMPARE(names->count(), 2);
        QCOMPARE(names->currentText(), QStringLiteral("zhang")); // the remembered login name
        // The ini was removed in init, so this value was written while the dialog was being built
        // from the fixed backend.
        QCOMPARE(ReadIni(QStringLiteral("System"), QStringLiteral("DefaultAccount")), SetName);
        child<QLineEdit>(&dlg, QStringLiteral("EdtPassword"))->setText(typed);
        click(&dlg, QStringLiteral("BtnOk"));
        // On refusal the dialog stays open with result Rejected, no login is made, and the typed
        // text is kept for correcting.
        if (!message.isEmpty()) {
            QCOMPARE(MsgBox::shown(), QStringList{message});
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            QVERIFY(!login.LoginOk);
            QCOMPARE(child<QLineEdit>(&dlg, QStringLiteral("EdtPassword"))->text(), typed); // input kept
            return;
        }
        QVERIFY(MsgBox::shown().isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(login.LoginOk);
        QCOMPARE(login.UserID, id);
        QCOMPARE(login.UserName, QStringLiteral("张三"));
        QCOMPARE(login.UserType, 1);
        QCOMPARE(login.IsAdmin, 0);
        QCOMPARE(login.AccountSetName, SetName);
        QCOMPARE(login.ExamRight, 1);
        QCOMPARE(login.PayEditRight, 1);
        QCOMPARE(login.CapitalEditRight, 1);
        // After a successful login the login name is stored as the one to remember.
        QCOMPARE(ReadRegistryValue(QStringLiteral("LoginName")), QStringLiteral("zhang"));
    }

    void adminCreatedOnce_data() { testdb::addEngines(); }
    void adminCreatedOnce()
    {
        QFETCH(QString, engine);
        AccountSet set(engine);
        // gone is invalid, so for the login this set holds no user at all, and the login must
        // create Admin.
        set.addUser(QStringLiteral("离职"), QStringLiteral("gone"), 0, QString(), 0); // invalid users do not count
        TCurrentLogin login;
        TFm_Main main(login);
        // Every entry gets a factory, so whether an entry is enabled depends only on the rights
        // checked below.
        registerEveryModule(main);
        main.setLoginBackend(set.backend());
        for (int i = 0; i < 2; ++i) {
            // If the list shows anything other than Admin alone, the script rejects, and the
            // checks on ShowLogin and LoginOk then fail.
            ModalScript::push([](QDialog *d) {
                auto *names = child<QComboBox>(d, QStringLiteral("CmbLoginName"));
                if (names->count() != 1 || names->currentText() != QLatin1String("Admin"))
                    return int(QDialog::Rejected);
                click(d, QStringLiteral("BtnOk")); // empty password
                return d->result();
            });
            QVERIFY(main.ShowLogin());
            QVERIFY(login.LoginOk);
            // The second round logs in again on the same set; it must find the Admin row made in
            // the first round and not add another.
            main.Logout();
        }
        // After two logins there is one Admin row, of type 0 and named 系统管理员.
        QCOMPARE(set.value(QStringLiteral("SELECT COUNT(*) FROM UserInfo WHERE LoginName = 'Admin'")).toInt(), 1);
        QCOMPARE(set.value(QStringLiteral("SELECT UserType FROM UserInfo WHERE LoginName = 'Admin'")).toInt(), 0);
        QCOMPARE(set.value(QStringLiteral("SELECT UserName FROM UserInfo WHERE LoginName = 'Admin'")).toString(), QStringLiteral("系统管理员"));

        // The third login takes the preselected Admin and the empty password.
        ModalScript::push([](QDialog *d) { click(d, QStringLiteral("BtnOk")); return d->result(); });
        QVERIFY(main.ShowLogin());
        QCOMPARE(login.IsAdmin, 1);
        QCOMPARE(child<QLabel>(&main, QStringLiteral("StatusAccountSet"))->text(), QStringLiteral("当前账套:") + SetName);
        QCOMPARE(child<QLabel>(&main, QStringLiteral("StatusUser"))->text(), QStringLiteral("当前用户:系统管理员"));
        // The administrator sees the reference data but no module whose right is empty.
        QVERIFY(main.findChild<QAction *>(QStringLiteral("M_CompanyInfo"))->isEnabled());
        // No module right is held, so the administrator's module entries stay disabled; M_Login is
        // disabled too while someone is logged in.
        QVERIFY(!main.findChild<QAction *>(QStringLiteral("M_AccountManage"))->isEnabled());
        QVERIFY(!main.findChild<QAction *>(QStringLiteral("M_StatIncome"))->isEnabled());
        QVERIFY(!main.findChild<QAction *>(QStringLiteral("M_Login"))->isEnabled());
        main.Logout();
        // The status bar keeps the user's text after logging out.
        QCOMPARE(child<QLabel>(&main, QStringLiteral("StatusUser"))->text(), QStringLiteral("当前用户:系统管理员"));
    }

    // Two workstations open a new account set at the same moment: one administrator is stored. The
    // first one's transaction is held open until the second waits for the write lock (PostgreSQL:
    // seen in pg_stat_activity; SQLite: its busy handler runs) or has finished; without the lock
    // the second has read "no administrator" by then and stores another one.
    void adminCreatedOnceConcurrently_data() { testdb::addEngines(); }
    void adminCreatedOnceConcurrently()
    {
        QFETCH(QString, engine);
        // A bare database with the schema only and no users, so both connections start by seeing
        // no administrator.
        testdb::EmptyDb empty(engine);
        auto first = empty.connect();
        Schema::createAccountSet(*first);
        std::atomic<int> second{-1}; // 1 stored, 0 found one, 2 failed
        std::atomic<bool> waiting{false};
        // SQLite writers line up in the writers' queue before they reach the engine's lock: a wait
        // there counts as waiting for the lock too.
        Database::setWriteWaitNotice([&waiting](bool w) {
            if (w)
                waiting = true;
        });
        {
            // The first workstation's transaction stays open through the whole wait, so its
            // administrator and its lock are uncommitted while the second workstation tries.
            Database::Transaction tx(*first);
            QVERIFY(UserInfoStore::EnsureDefaultAdmin(*first));
            // The second workstation runs on its own thread with its own connection, because it
            // has to block on the lock while the main thread keeps watching.
            std::thread other([&] {
                Database db;
                // A connection that cannot open, or a SQLite connection whose wait cannot be
                // watched, ends the thread with 2, and the final comparison then fails.
                if (!db.open(empty.connStr()) || !watchWriteWait(db, &waiting))
                    return void(second = 2);
                try {
                    // 1 would mean a second administrator was stored; 0 means the committed one
                    // was found after waiting.
                    second = UserInfoStore::EnsureDefaultAdmin(db) ? 1 : 0;
                } catch (const DbError &) {
                    second = 2;
                }
            });
            // A third connection is used for watching PostgreSQL's activity view, since the first
            // is busy holding the transaction and the second is blocked.
            auto watch = empty.connect();
            // The loop ends once the second thread has finished on its own or is seen waiting. For
            // SQLite, only the busy handler or the write-wait notice sets the flag.
            while (second == -1 && !waiting) {
                if (engine == QLatin1String("pg"))
                    waiting = watch->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                                           "AND query LIKE '%pg_advisory_xact_lock(7253141,%'")).toInt() > 0;
                QThread::msleep(2);
            }
            // Committing releases the lock, after which the second workstation must read the
            // stored administrator and report 0.
            tx.commit();
            other.join();
        }
        // The notice is cleared because its callback holds a reference to this test's local flag,
        // which is gone once the test returns.
        Database::setWriteWaitNotice({});
        QCOMPARE(second.load(), 0);
        // UserInfo holds one row in all, the first workstation's administrator.
        QCOMPARE(first->scalar(QStringLiteral("SELECT COUNT(*) FROM UserInfo")).toInt(), 1);
    }

    void invalidUsersHidden_data() { testdb::addEngines(); }
    void invalidUsersHidden()
    {
        QFETCH(QString, engine);
        // wang is invalid, so only boss and li may be listed, in the order they were added; with
        // nothing remembered, the first one is current.
        AccountSet set(engine);
        set.addUser(QStringLiteral("管理员"), QStringLiteral("boss"), 0);
        set.addUser(QStringLiteral("王五"), QStringLiteral("wang"), 1, QString(), 0);
        set.addUser(QStringLiteral("李四"), QStringLiteral("li"), 1);
        TCurrentLogin login;
        TFm_Login dlg(login, set.backend(), true);
        auto *names = child<QComboBox>(&dlg, QStringLiteral("CmbLoginName"));
        QCOMPARE(names->count(), 2);
        QCOMPARE(names->itemText(0), QStringLiteral("boss"));
        QCOMPARE(names->itemText(1), QStringLiteral("li"));
        QCOMPARE(names->currentText(), QStringLiteral("boss")); // nothing remembered: the first

        TFm_LoginUser users;
        // The user management grid also shows only the two valid users, with li in row 1.
        QCOMPARE(users.grid()->rowCount(), 2);
        const int col = users.grid()->columnIndex(QStringLiteral("LoginName"));
        QCOMPARE(users.grid()->cellText(1, col), QStringLiteral("li"));
    }

    // The whole way of a workstation: the account-set service lists the set and hands out its
    // connection over UDP, the set gets its administrator, "Admin" logs in with the empty password.
    void loginThroughService_data() { testdb::addEngines(); }
    void loginThroughService()
    {
        QFETCH(QString, engine);
        AccountSet set(engine);
        QTemporaryDir svcDir;
        QJsonArray sets;
        // The service's configuration names this one set with the fixture's connection string.
        sets.append(QJsonObject{{QStringLiteral("name"), SetName}, {QStringLiteral("connection"), set.connStr()}});
        QFile cfg(svcDir.filePath(QStringLiteral("service.conf")));
        QVERIFY(cfg.open(QIODevice::WriteOnly));
        cfg.write(QJsonDocument(QJsonObject{{QStringLiteral("accountSets"), sets}}).toJson());
        cfg.close();
        // Replies come back on a free loopback port. The service listens on port 0, so it takes a
        // free port of its own, which is read back with port().
        const quint16 replyPort = freeUdpPort();
        AccountSetService service(cfg.fileName());
        QString why;
        QVERIFY2(service.listen(QHostAddress(QHostAddress::LocalHost), 0, replyPort, &why), qPrintable(why));
        // Requests go to the service's port (ini Client) and replies arrive on replyPort (ini
        // Server), as the captions test below describes.
        WriteIni(QStringLiteral("System"), QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1"));
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Server"), QString::number(replyPort));
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Client"), QString::number(service.port()));

        TCurrentLogin login;
        TFm_Main main(login); // asks the service
        QStringList offered;
        // The script records every set offered in the combo, then confirms with the preselected
        // user and the empty password.
        ModalScript::push([&](QDialog *d) {
            auto *sets = child<QComboBox>(d, QStringLiteral("CmbAccountSet"));
            for (int i = 0; i < sets->count(); ++i)
                offered << sets->itemText(i);
            click(d, QStringLiteral("BtnOk"));
            return d->result();
        });
        QVERIFY(main.ShowLogin());
        QCOMPARE(offered, QStringList{SetName});
        QVERIFY2(MsgBox::shown().isEmpty(), qPrintable(MsgBox::shown().join(QLatin1Char('/'))));
        QVERIFY(login.LoginOk);
        QCOMPARE(login.UserName, QStringLiteral("系统管理员"));
        QCOMPARE(login.AccountSetName, SetName);
        // The chosen set is remembered as the default in the ini.
        QCOMPARE(ReadIni(QStringLiteral("System"), QStringLiteral("DefaultAccount")), SetName);
    }

    // The service side of the login dialog: refusals, failures, an empty list, cancelling.
    void connectionOutcomes_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("messages");
        // "||" gives no set at all, so NoSetsMessage is shown even though connect would succeed.
        // With a set, a refused connection shows the refusal and then the general failure message,
        // and a failed connection shows only the failure message.
        QTest::newRow("no account set") << QStringLiteral("||") << int(TDM_Main::ConnectResult::Ok)
                                        << QStringList{TFm_Login::NoSetsMessage};
        QTest::newRow("refused") << QStringLiteral("甲|") << int(TDM_Main::ConnectResult::Refused)
                                 << QStringList{TDM_Main::RefusedMessage, QStringLiteral("数据库无法连接，请检查服务器端配置是否正确！")};
        QTest::newRow("failed") << QStringLiteral("甲") << int(TDM_Main::ConnectResult::Failed)
                                << QStringList{QStringLiteral("数据库无法连接，请检查服务器端配置是否正确！")};
    }

    void connectionOutcomes()
    {
        QFETCH(QString, list);
        QFETCH(int, result);
        QFETCH(QStringList, messages);
        // A hand-made backend where the list and the connection result come from the row, with no
        // database involved.
        LoginBackend b;
        b.accountSetList = [list] { return list; };
        b.connect = [result](const QString &, QString *) { return TDM_Main::ConnectResult(result); };
        TCurrentLogin login;
        TFm_Login dlg(login, b, false);
        // The messages appear while the dialog is being built, before any click.
        QCOMPARE(MsgBox::shown(), messages);
        // In every outcome no user names are loaded, so OK is refused with the request to pick a
        // user.
        QCOMPARE(child<QComboBox>(&dlg, QStringLiteral("CmbLoginName"))->count(), 0);
        MsgBox::clearShown();
        click(&dlg, QStringLiteral("BtnOk"));
        QCOMPARE(MsgBox::shown(), QStringList{QStringLiteral("请选择用户名！")});
        click(&dlg, QStringLiteral("BtnCancel"));
        QVERIFY(dlg.quitRequested()); // the first login: the program ends
    }

    void cancelAfterMainWindowShownLogsOut()
    {
        LoginBackend b;
        // An empty set list means no one can log in, so only cancelling is exercised.
        b.accountSetList = [] { return QString(); };
        TCurrentLogin login;
        TFm_Main main(login);
        main.setLoginBackend(b);
        ModalScript::push([](QDialog *d) { click(d, QStringLiteral("BtnCancel")); return d->result(); });
        QVERIFY(!main.ShowLogin()); // before the first show: the program ends
        main.show();
        ModalScript::push([](QDialog *d) { click(d, QStringLiteral("BtnCancel")); return d->result(); });
        // Once the window has been shown, cancelling no longer ends the program: ShowLogin returns
        // true, the navigation bar is hidden and the login entry is enabled again.
        QVERIFY(main.ShowLogin());
        QVERIFY(main.navBar()->isHidden());
        QVERIFY(main.findChild<QAction *>(QStringLiteral("M_Login"))->isEnabled());
    }

    // No reply to "GetConn:": the server settings open over the login dialog and are stored.
    void serverSettingsOnNoReply()
    {
        TDM_Main dm;
        TDM_Main::setInstance(&dm);
        // The wait for the connection reply is cut to 300 ms, so the no-reply case ends quickly.
        dm.connStringTimeoutMs = 300;
        WriteIni(QStringLiteral("System"), QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1"));
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Server"), QString::number(freeUdpPort()));
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Client"), QStringLiteral("9")); // nobody answers
        // The service backend with only its set list replaced, so the connection still goes out as
        // a UDP request that gets no reply.
        LoginBackend b = LoginBackend::service();
        b.accountSetList = [] { return QStringLiteral("甲"); };
        // The server settings dialog is scripted to receive a new address and request port and
        // then be confirmed.
        ModalScript::push([](QDialog *d) {
            child<QLineEdit>(d, QStringLiteral("EdtServerIP"))->setText(QStringLiteral("192.168.1.20"));
            child<QLineEdit>(d, QStringLiteral("EdtClientPort"))->setText(QStringLiteral("6001"));
            click(d, QStringLiteral("BtnOk"));
            return d->result();
        });
        TCurrentLogin login;
        {
            // The dialog is built and destroyed inside this scope; its constructor alone runs the
            // failed request, the settings dialog and the message.
            TFm_Login dlg(login, b, false);
        }
        // The data module is unset before dm goes out of scope.
        TDM_Main::setInstance(nullptr);
        QCOMPARE(ModalScript::opened(), QStringList{QStringLiteral("Fm_ServerSet")});
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("数据库无法连接，请检查服务器端配置是否正确！"));
        // The values typed into the settings dialog have been written to the ini.
        QCOMPARE(ReadIni(QStringLiteral("System"), QStringLiteral("ServerIP")), QStringLiteral("192.168.1.20"));
        QCOMPARE(ReadIni(QStringLiteral("ServicePort"), QStringLiteral("Client")), QStringLiteral("6001"));
    }

    // The captions stand at their ports: "服务器端口" is where the requests go (ini "Client"),
    // "本机端口" where the replies arrive (ini "Server").
    void serverSettingsCaptions()
    {
        // Distinct values show which ini key feeds which field.
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Server"), QStringLiteral("5998"));
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Client"), QStringLiteral("5999"));
        TFm_ServerSet dlg;
        auto *service = child<QLabel>(&dlg, QStringLiteral("LblServicePort"));
        auto *listen = child<QLabel>(&dlg, QStringLiteral("LblListenPort"));
        QCOMPARE(service->text(), QStringLiteral("服务器端口："));
        // The label's buddy ties the caption to its field, so the field is found through the
        // caption.
        QCOMPARE(service->buddy()->objectName(), QStringLiteral("EdtClientPort"));
        QCOMPARE(qobject_cast<QLineEdit *>(service->buddy())->text(), QStringLiteral("5999"));
        QCOMPARE(listen->text(), QStringLiteral("本机端口："));
        QCOMPARE(qobject_cast<QLineEdit *>(listen->buddy())->text(), QStringLiteral("5998"));
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
