// Login, login users, password change and options against real account sets (both engines), and
// the login dialog's handling of the account-set service.

#include "AccountSetService.h"
#include "AppPaths.h"
#include "GbkText.h"
#include "IniStore.h"
#include "DM_Main.h"
#include "DataGrid.h"
#include "MsgBox.h"
#include "Schema.h"
#include "TestDb.h"
#include "TFm_EditPass.h"
#include "TFm_Login.h"
#include "TFm_LoginUser.h"
#include "TFm_Main.h"
#include "TFm_Option.h"
#include "TNavBar.h"
#include "UserInfoStore.h"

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

#include <atomic>
#include <thread>

namespace {

const QString SetName = QStringLiteral("测试帐套");

// A fresh, complete account set with the data module of the process connected to it on demand.
class AccountSet {
public:
    explicit AccountSet(const QString &engine)
        : m_empty(engine)
    {
        auto db = m_empty.connect();
        Schema::createAccountSet(*db);
        TDM_Main::setInstance(&m_dm);
    }
    ~AccountSet() { TDM_Main::setInstance(nullptr); }

    LoginBackend backend() const { return LoginBackend::fixed(SetName, m_empty.connStr()); }
    QString connStr() const { return m_empty.connStr(); }
    // A second connection for setting up and checking rows.
    const Database &db()
    {
        if (!m_check)
            m_check = m_empty.connect();
        return *m_check;
    }
    int addUser(const QString &name, const QString &login, int type, const QString &password = QString(),
                int valid = 1, int rights = 0)
    {
        UserRecord u;
        u.UserName = name;
        u.LoginName = login;
        u.UserType = type;
        u.IsValid = valid;
        for (const QString &c : UserInfoStore::RightColumns())
            u.rights.insert(c, rights);
        UserInfoStore::Save(db(), u, password);
        return u.UserID;
    }
    QVariant value(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params); }

private:
    testdb::EmptyDb m_empty;
    TDM_Main m_dm;
    std::unique_ptr<Database> m_check;
};

template <class T>
T *child(QWidget *w, const QString &name)
{
    T *c = w->findChild<T *>(name);
    if (!c)
        qFatal("no %s", qPrintable(name));
    return c;
}

void click(QWidget *w, const QString &button) { child<QPushButton>(w, button)->click(); }

// A UDP port of the loopback that nobody uses right now.
quint16 freeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return s.localPort();
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        qputenv("RADODA_HOME", m_home.path().toUtf8());
        MsgBox::setScriptMode(true);
    }
    void init()
    {
        MsgBox::clearShown();
        ModalScript::clear();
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
        struct Case { const char *name; const char *stored; const char *typed; const char *message; };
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
        const QStringList engines = qEnvironmentVariableIsEmpty("RADODA_TEST_PG")
                                        ? QStringList{QStringLiteral("sqlite")}
                                        : QStringList{QStringLiteral("sqlite"), QStringLiteral("pg")};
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
        AccountSet set(engine);
        set.addUser(QStringLiteral("管理员"), QStringLiteral("boss"), 0, QStringLiteral("secret"));
        const int id = set.addUser(QStringLiteral("张三"), QStringLiteral("zhang"), 1, stored, 1, 1);
        WriteRegistryValue(QStringLiteral("LoginName"), QStringLiteral("zhang"));

        TCurrentLogin login;
        TFm_Login dlg(login, set.backend(), true);
        auto *names = child<QComboBox>(&dlg, QStringLiteral("CmbLoginName"));
        QCOMPARE(names->count(), 2);
        QCOMPARE(names->currentText(), QStringLiteral("zhang")); // the remembered login name
        QCOMPARE(ReadIni(QStringLiteral("System"), QStringLiteral("DefaultAccount")), SetName);
        child<QLineEdit>(&dlg, QStringLiteral("EdtPassword"))->setText(typed);
        click(&dlg, QStringLiteral("BtnOk"));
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
        QCOMPARE(ReadRegistryValue(QStringLiteral("LoginName")), QStringLiteral("zhang"));
    }

    void adminCreatedOnce_data() { testdb::addEngines(); }
    void adminCreatedOnce()
    {
        QFETCH(QString, engine);
        AccountSet set(engine);
        set.addUser(QStringLiteral("离职"), QStringLiteral("gone"), 0, QString(), 0); // invalid users do not count
        TCurrentLogin login;
        TFm_Main main(login);
        main.setLoginBackend(set.backend());
        for (int i = 0; i < 2; ++i) {
            ModalScript::push([](QDialog *d) {
                auto *names = child<QComboBox>(d, QStringLiteral("CmbLoginName"));
                if (names->count() != 1 || names->currentText() != QLatin1String("Admin"))
                    return int(QDialog::Rejected);
                click(d, QStringLiteral("BtnOk")); // empty password
                return d->result();
            });
            QVERIFY(main.ShowLogin());
            QVERIFY(login.LoginOk);
            main.Logout();
        }
        QCOMPARE(set.value(QStringLiteral("SELECT COUNT(*) FROM UserInfo WHERE LoginName = 'Admin'")).toInt(), 1);
        QCOMPARE(set.value(QStringLiteral("SELECT UserType FROM UserInfo WHERE LoginName = 'Admin'")).toInt(), 0);
        QCOMPARE(set.value(QStringLiteral("SELECT UserName FROM UserInfo WHERE LoginName = 'Admin'")).toString(), QStringLiteral("系统管理员"));

        ModalScript::push([](QDialog *d) { click(d, QStringLiteral("BtnOk")); return d->result(); });
        QVERIFY(main.ShowLogin());
        QCOMPARE(login.IsAdmin, 1);
        QCOMPARE(child<QLabel>(&main, QStringLiteral("StatusAccountSet"))->text(), QStringLiteral("当前账套:") + SetName);
        QCOMPARE(child<QLabel>(&main, QStringLiteral("StatusUser"))->text(), QStringLiteral("当前用户:系统管理员"));
        // The administrator sees the reference data but no module whose right is empty.
        QVERIFY(main.findChild<QAction *>(QStringLiteral("M_CompanyInfo"))->isEnabled());
        QVERIFY(!main.findChild<QAction *>(QStringLiteral("M_AccountManage"))->isEnabled());
        QVERIFY(!main.findChild<QAction *>(QStringLiteral("M_StatIncome"))->isEnabled());
        QVERIFY(!main.findChild<QAction *>(QStringLiteral("M_Login"))->isEnabled());
        main.Logout();
        QCOMPARE(child<QLabel>(&main, QStringLiteral("StatusUser"))->text(), QStringLiteral("当前用户:系统管理员"));
    }

    // Two workstations open a new account set at the same moment: one administrator is stored. The
    // first one's transaction is held open until the second waits for it (PostgreSQL: seen in
    // pg_stat_activity; SQLite: its write lock makes the second wait in any case).
    void adminCreatedOnceConcurrently_data() { testdb::addEngines(); }
    void adminCreatedOnceConcurrently()
    {
        QFETCH(QString, engine);
        testdb::EmptyDb empty(engine);
        auto first = empty.connect();
        Schema::createAccountSet(*first);
        std::atomic<int> second{-1}; // 1 stored, 0 found one, 2 failed
        {
            Database::Transaction tx(*first);
            QVERIFY(UserInfoStore::EnsureDefaultAdmin(*first));
            std::thread other([&] {
                Database db;
                if (!db.open(empty.connStr()))
                    return void(second = 2);
                try {
                    second = UserInfoStore::EnsureDefaultAdmin(db) ? 1 : 0;
                } catch (const DbError &) {
                    second = 2;
                }
            });
            if (engine == QLatin1String("pg")) {
                auto watch = empty.connect();
                while (second == -1
                       && watch->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                                       "AND query LIKE '%pg_advisory_xact_lock(7253141)%'")).toInt() == 0)
                    QThread::msleep(5);
            }
            tx.commit();
            other.join();
        }
        QCOMPARE(second.load(), 0);
        QCOMPARE(first->scalar(QStringLiteral("SELECT COUNT(*) FROM UserInfo")).toInt(), 1);
    }

    void invalidUsersHidden_data() { testdb::addEngines(); }
    void invalidUsersHidden()
    {
        QFETCH(QString, engine);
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
        sets.append(QJsonObject{{QStringLiteral("name"), SetName}, {QStringLiteral("connection"), set.connStr()}});
        QFile cfg(svcDir.filePath(QStringLiteral("service.conf")));
        QVERIFY(cfg.open(QIODevice::WriteOnly));
        cfg.write(QJsonDocument(QJsonObject{{QStringLiteral("accountSets"), sets}}).toJson());
        cfg.close();
        const quint16 replyPort = freeUdpPort();
        AccountSetService service(cfg.fileName());
        QString why;
        QVERIFY2(service.listen(QHostAddress(QHostAddress::LocalHost), 0, replyPort, &why), qPrintable(why));
        WriteIni(QStringLiteral("System"), QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1"));
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Server"), QString::number(replyPort));
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Client"), QString::number(service.port()));

        TCurrentLogin login;
        TFm_Main main(login); // asks the service
        QStringList offered;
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
        QCOMPARE(ReadIni(QStringLiteral("System"), QStringLiteral("DefaultAccount")), SetName);
    }

    // The service side of the login dialog: refusals, failures, an empty list, cancelling.
    void connectionOutcomes_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("no account set") << QStringLiteral("||") << int(TDM_Main::ConnectResult::Ok)
                                        << QStringList{QStringLiteral("没有可用的帐套！")};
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
        LoginBackend b;
        b.accountSetList = [list] { return list; };
        b.connect = [result](const QString &, QString *) { return TDM_Main::ConnectResult(result); };
        TCurrentLogin login;
        TFm_Login dlg(login, b, false);
        QCOMPARE(MsgBox::shown(), messages);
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
        b.accountSetList = [] { return QString(); };
        TCurrentLogin login;
        TFm_Main main(login);
        main.setLoginBackend(b);
        ModalScript::push([](QDialog *d) { click(d, QStringLiteral("BtnCancel")); return d->result(); });
        QVERIFY(!main.ShowLogin()); // before the first show: the program ends
        main.show();
        ModalScript::push([](QDialog *d) { click(d, QStringLiteral("BtnCancel")); return d->result(); });
        QVERIFY(main.ShowLogin());
        QVERIFY(main.navBar()->isHidden());
        QVERIFY(main.findChild<QAction *>(QStringLiteral("M_Login"))->isEnabled());
    }

    // No reply to "GetConn:": the server settings open over the login dialog and are stored.
    void serverSettingsOnNoReply()
    {
        TDM_Main dm;
        TDM_Main::setInstance(&dm);
        dm.connStringTimeoutMs = 300;
        WriteIni(QStringLiteral("System"), QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1"));
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Server"), QString::number(freeUdpPort()));
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Client"), QStringLiteral("9")); // nobody answers
        LoginBackend b = LoginBackend::service();
        b.accountSetList = [] { return QStringLiteral("甲"); };
        ModalScript::push([](QDialog *d) {
            child<QLineEdit>(d, QStringLiteral("EdtServerIP"))->setText(QStringLiteral("192.168.1.20"));
            child<QLineEdit>(d, QStringLiteral("EdtClientPort"))->setText(QStringLiteral("6001"));
            click(d, QStringLiteral("BtnOk"));
            return d->result();
        });
        TCurrentLogin login;
        {
            TFm_Login dlg(login, b, false);
        }
        TDM_Main::setInstance(nullptr);
        QCOMPARE(ModalScript::opened(), QStringList{QStringLiteral("Fm_ServerSet")});
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("数据库无法连接，请检查服务器端配置是否正确！"));
        QCOMPARE(ReadIni(QStringLiteral("System"), QStringLiteral("ServerIP")), QStringLiteral("192.168.1.20"));
        QCOMPARE(ReadIni(QStringLiteral("ServicePort"), QStringLiteral("Client")), QStringLiteral("6001"));
    }

    void userManagement_data() { testdb::addEngines(); }
    void userManagement()
    {
        QFETCH(QString, engine);
        AccountSet set(engine);
        set.addUser(QStringLiteral("管理员"), QStringLiteral("boss"), 0);
        const int li = set.addUser(QStringLiteral("李四"), QStringLiteral("li"), 1, QStringLiteral("old"));
        QVERIFY(set.backend().connect(SetName, nullptr) == TDM_Main::ConnectResult::Ok);
        TFm_LoginUser users;
        DataGrid *grid = users.grid();
        QCOMPARE(grid->rowCount(), 2);

        // Administrator rows are refused without opening the editor.
        grid->setCurrentRow(0);
        users.BtnEditClick();
        users.BtnDeleteClick();
        QCOMPARE(MsgBox::shown(), (QStringList{QStringLiteral("系统管理员记录不能被修改!"), QStringLiteral("系统管理员记录不能被删除!")}));
        QVERIFY(ModalScript::opened().isEmpty());

        // A name is required; cancelling stores nothing.
        MsgBox::clearShown();
        ModalScript::push([](QDialog *d) {
            click(d, QStringLiteral("BtnOk"));
            if (d->result() == QDialog::Accepted)
                return int(QDialog::Accepted);
            click(d, QStringLiteral("BtnCancel"));
            return d->result();
        });
        users.BtnAddClick();
        QCOMPARE(MsgBox::shown(), QStringList{QStringLiteral("请输入姓名!")});
        QCOMPARE(set.value(QStringLiteral("SELECT COUNT(*) FROM UserInfo")).toInt(), 2);

        // A new user: every right preset, one taken away, no password typed.
        ModalScript::push([](QDialog *d) {
            child<QLineEdit>(d, QStringLiteral("EdtUserName"))->setText(QStringLiteral("赵六"));
            child<QLineEdit>(d, QStringLiteral("EdtLoginName"))->setText(QStringLiteral("zhao"));
            auto *pay = child<QCheckBox>(d, QStringLiteral("ChkPayEditRight"));
            if (!pay->isChecked())
                return int(QDialog::Rejected);
            pay->setChecked(false);
            click(d, QStringLiteral("BtnOk"));
            return d->result();
        });
        users.BtnAddClick();
        QCOMPARE(grid->rowCount(), 3);
        const int zhaoId = set.value(QStringLiteral("SELECT UserID FROM UserInfo WHERE LoginName = ?"), {QStringLiteral("zhao")}).toInt();
        const UserRecord zhao = UserInfoStore::Load(set.db(), zhaoId);
        QCOMPARE(zhao.UserType, 1);
        QCOMPARE(zhao.IsValid, 1);
        for (const QString &c : UserInfoStore::RightColumns())
            QCOMPARE(zhao.right(c), c == QLatin1String("PayEditRight") ? 0 : 1);
        QVERIFY(UserInfoStore::PasswordMatches(zhao, QString())); // logs in with the empty password
        QCOMPARE(grid->cellValue(grid->currentRow(), grid->columnIndex(QStringLiteral("UserID"))).toInt(), zhaoId);

        // Changing rights keeps the password unless one is typed; a typed one is stored without blanks.
        grid->setCurrentRow(1);
        ModalScript::push([](QDialog *d) {
            child<QCheckBox>(d, QStringLiteral("ChkAccountViewRight"))->setChecked(true);
            click(d, QStringLiteral("BtnOk"));
            return d->result();
        });
        users.BtnEditClick();
        UserRecord liRow = UserInfoStore::Load(set.db(), li);
        QCOMPARE(liRow.right(QStringLiteral("AccountViewRight")), 1);
        QCOMPARE(liRow.right(QStringLiteral("AccountEditRight")), 0);
        QVERIFY(UserInfoStore::PasswordMatches(liRow, QStringLiteral("old")));
        ModalScript::push([](QDialog *d) {
            child<QLineEdit>(d, QStringLiteral("EdtPassword"))->setText(QStringLiteral(" new pass "));
            click(d, QStringLiteral("BtnOk"));
            return d->result();
        });
        users.BtnEditClick();
        liRow = UserInfoStore::Load(set.db(), li);
        QCOMPARE(StoredPasswordToPlain(liRow.PassWord), QStringLiteral("new pass"));

        // Deleting asks first and only marks the user invalid.
        grid->setCurrentRow(1);
        MsgBox::clearShown();
        MsgBox::queueAnswer(false);
        users.BtnDeleteClick();
        QCOMPARE(set.value(QStringLiteral("SELECT IsValid FROM UserInfo WHERE UserID = ?"), {li}).toInt(), 1);
        MsgBox::queueAnswer(true);
        users.BtnDeleteClick();
        QCOMPARE(MsgBox::shown(), (QStringList{QStringLiteral("您确认要删除当前记录吗?"), QStringLiteral("您确认要删除当前记录吗?")}));
        QCOMPARE(set.value(QStringLiteral("SELECT IsValid FROM UserInfo WHERE UserID = ?"), {li}).toInt(), 0);
        QCOMPARE(grid->rowCount(), 2);
    }

    // Editing a user's rights stores the names, type and rights only: a password changed or a
    // deletion made on another workstation while the list was open stays.
    void userEditKeepsOtherChanges_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("otherChange");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("isValid");
        const QStringList engines = qEnvironmentVariableIsEmpty("RADODA_TEST_PG")
                                        ? QStringList{QStringLiteral("sqlite")}
                                        : QStringList{QStringLiteral("sqlite"), QStringLiteral("pg")};
        for (const QString &e : engines) {
            QTest::addRow("%s password changed", qPrintable(e)) << e << QStringLiteral("password") << QStringLiteral("changed") << 1;
            QTest::addRow("%s user deleted", qPrintable(e)) << e << QStringLiteral("delete") << QStringLiteral("old") << 0;
        }
    }

    void userEditKeepsOtherChanges()
    {
        QFETCH(QString, engine);
        QFETCH(QString, otherChange);
        QFETCH(QString, password);
        QFETCH(int, isValid);
        AccountSet set(engine);
        set.addUser(QStringLiteral("管理员"), QStringLiteral("boss"), 0);
        const int li = set.addUser(QStringLiteral("李四"), QStringLiteral("li"), 1, QStringLiteral("old"));
        QVERIFY(set.backend().connect(SetName, nullptr) == TDM_Main::ConnectResult::Ok);
        TFm_LoginUser users;
        users.grid()->setCurrentRow(1);
        if (otherChange == QLatin1String("password"))
            UserInfoStore::SetPassword(set.db(), li, QStringLiteral("changed"));
        else
            UserInfoStore::MarkInvalid(set.db(), li);
        ModalScript::push([](QDialog *d) {
            child<QCheckBox>(d, QStringLiteral("ChkAccountViewRight"))->setChecked(true);
            click(d, QStringLiteral("BtnOk"));
            return d->result();
        });
        users.BtnEditClick();
        const UserRecord row = UserInfoStore::Load(set.db(), li);
        QCOMPARE(row.right(QStringLiteral("AccountViewRight")), 1);
        QCOMPARE(StoredPasswordToPlain(row.PassWord), password);
        QCOMPARE(row.IsValid, isValid);
    }

    void gridLayoutKept()
    {
        AccountSet set(QStringLiteral("sqlite"));
        set.addUser(QStringLiteral("管理员"), QStringLiteral("boss"), 0);
        QVERIFY(set.backend().connect(SetName, nullptr) == TDM_Main::ConnectResult::Ok);
        {
            TFm_LoginUser users;
            DataGrid *g = users.grid();
            g->setColumnWidth(g->columnIndex(QStringLiteral("LoginName")), 187);
            g->setColumnVisible(g->columnIndex(QStringLiteral("DeptName")), false);
            g->moveColumn(g->columnIndex(QStringLiteral("PayReportRight")), 1);
        }
        QVERIFY(QFile::exists(CfgDir() + QStringLiteral("Fm_LoginUserMainCfg.Ini")));
        TFm_LoginUser users;
        DataGrid *g = users.grid();
        QCOMPARE(g->columnWidth(g->columnIndex(QStringLiteral("LoginName"))), 187);
        QVERIFY(!g->isColumnVisible(g->columnIndex(QStringLiteral("DeptName"))));
        QCOMPARE(g->visualIndex(g->columnIndex(QStringLiteral("PayReportRight"))), 1);
    }

    void changePassword_data() { testdb::addEngines(); }
    void changePassword()
    {
        QFETCH(QString, engine);
        AccountSet set(engine);
        set.addUser(QStringLiteral("管理员"), QStringLiteral("boss"), 0);
        const int li = set.addUser(QStringLiteral("李四"), QStringLiteral("li"), 1, QStringLiteral("old"));
        QVERIFY(set.backend().connect(SetName, nullptr) == TDM_Main::ConnectResult::Ok);
        TCurrentLogin login;
        UserInfoStore::FillLogin(login, UserInfoStore::Load(set.db(), li), SetName);
        TFm_EditPass dlg(login);
        QCOMPARE(child<QLineEdit>(&dlg, QStringLiteral("EdtUserName"))->text(), QStringLiteral("李四"));
        auto set3 = [&](const QString &o, const QString &n, const QString &c) {
            child<QLineEdit>(&dlg, QStringLiteral("EdtOldPass"))->setText(o);
            child<QLineEdit>(&dlg, QStringLiteral("EdtNewPass"))->setText(n);
            child<QLineEdit>(&dlg, QStringLiteral("EdtConfirmPass"))->setText(c);
            click(&dlg, QStringLiteral("BtnOk"));
        };
        set3(QStringLiteral("wrong"), QStringLiteral("n1"), QStringLiteral("n1"));
        set3(QStringLiteral(" old "), QStringLiteral("n1"), QStringLiteral("n2"));
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        set3(QStringLiteral("old"), QStringLiteral(" n1 "), QStringLiteral("n1"));
        QCOMPARE(MsgBox::shown(), (QStringList{QStringLiteral("旧密码输入有误，请重新输入！"),
                                               QStringLiteral("新密码与确认新密码不一致，请重新输入！"),
                                               QStringLiteral("密码修改成功！")}));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(StoredPasswordToPlain(UserInfoStore::Load(set.db(), li).PassWord), QStringLiteral("n1"));
    }

    void options_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("userType");
        const QStringList engines = qEnvironmentVariableIsEmpty("RADODA_TEST_PG")
                                        ? QStringList{QStringLiteral("sqlite")}
                                        : QStringList{QStringLiteral("sqlite"), QStringLiteral("pg")};
        for (const QString &e : engines) {
            QTest::addRow("%s administrator", qPrintable(e)) << e << 0;
            QTest::addRow("%s ordinary user", qPrintable(e)) << e << 1;
        }
    }

    void options()
    {
        QFETCH(QString, engine);
        QFETCH(int, userType);
        AccountSet set(engine);
        set.addUser(QStringLiteral("管理员"), QStringLiteral("boss"), 0);
        QVERIFY(set.backend().connect(SetName, nullptr) == TDM_Main::ConnectResult::Ok);
        set.db().exec(QStringLiteral("DELETE FROM SysConfig"));
        TCurrentLogin login;
        login.UserType = userType;
        TFm_Main main(login);
        const bool admin = userType == 0;
        ModalScript::push([admin](QDialog *d) {
            auto *op = child<QCheckBox>(d, QStringLiteral("ChkOperatorIsLoginUser"));
            auto *calc = child<QCheckBox>(d, QStringLiteral("ChkAutoCalcAccountBalance"));
            auto *income = child<QCheckBox>(d, QStringLiteral("ChkAutoAddIncome"));
            if (op->isEnabled() != admin || calc->isEnabled() != admin || income->isEnabled() != admin
                || op->isChecked() || !calc->isChecked() || !income->isChecked())
                return int(QDialog::Rejected);
            child<QCheckBox>(d, QStringLiteral("ChkExitTip"))->setChecked(true);
            child<QCheckBox>(d, QStringLiteral("ChkTrayOn"))->setChecked(true);
            if (admin) {
                op->setChecked(true);
                calc->setChecked(false);
            }
            click(d, QStringLiteral("BtnOk"));
            return d->result();
        });
        main.findChild<QAction *>(QStringLiteral("M_Option"))->trigger();
        QCOMPARE(ReadIni(QStringLiteral("System"), QStringLiteral("ExitTip")), QStringLiteral("1"));
        QCOMPARE(ReadIni(QStringLiteral("System"), QStringLiteral("TrayOn")), QStringLiteral("1"));
        QVERIFY(main.trayIconActive()); // switched at once
        auto item = [&](const char *name) {
            return set.value(QStringLiteral("SELECT ItemValue FROM SysConfig WHERE GroupName = 'System' AND ItemName = ?"),
                             {QString::fromLatin1(name)}).toString();
        };
        QCOMPARE(item("OperatorIsLoginUser"), admin ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(item("AutoCalcAccountBalance"), admin ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(item("AutoAddIncome"), QStringLiteral("1"));
        QCOMPARE(set.value(QStringLiteral("SELECT COUNT(*) FROM SysConfig")).toInt(), 3);

        // Unchecking the tray icon removes it at once; cancelling writes nothing.
        ModalScript::push([](QDialog *d) {
            child<QCheckBox>(d, QStringLiteral("ChkTrayOn"))->setChecked(false);
            click(d, QStringLiteral("BtnOk"));
            return d->result();
        });
        main.showOptions();
        QVERIFY(!main.trayIconActive());
        ModalScript::push([](QDialog *d) {
            child<QCheckBox>(d, QStringLiteral("ChkExitTip"))->setChecked(false);
            click(d, QStringLiteral("BtnCancel"));
            return d->result();
        });
        main.showOptions();
        QCOMPARE(ReadIni(QStringLiteral("System"), QStringLiteral("ExitTip")), QStringLiteral("1"));
        QCOMPARE(ModalScript::pending(), 0);
    }

    // The shared settings on "确定(&O)": an ordinary user leaves them as they are (also when an
    // administrator changed one meanwhile); an administrator's three values are stored together or,
    // when one cannot be stored, not at all.
    void optionsSharedWrites_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("userType");
        QTest::addColumn<bool>("failLast");
        QTest::addColumn<QString>("operatorValue");
        QTest::addColumn<QString>("incomeValue");
        const QStringList engines = qEnvironmentVariableIsEmpty("RADODA_TEST_PG")
                                        ? QStringList{QStringLiteral("sqlite")}
                                        : QStringList{QStringLiteral("sqlite"), QStringLiteral("pg")};
        for (const QString &e : engines) {
            // the ordinary user's dialog still shows AutoAddIncome 1; another workstation stored 0
            QTest::addRow("%s ordinary user keeps a change made meanwhile", qPrintable(e)) << e << 1 << false
                                                                                           << QStringLiteral("0") << QStringLiteral("0");
            QTest::addRow("%s administrator, last write fails", qPrintable(e)) << e << 0 << true << QStringLiteral("0")
                                                                               << QStringLiteral("1");
        }
    }

    void optionsSharedWrites()
    {
        QFETCH(QString, engine);
        QFETCH(int, userType);
        QFETCH(bool, failLast);
        QFETCH(QString, operatorValue);
        QFETCH(QString, incomeValue);
        AccountSet set(engine);
        QVERIFY(set.backend().connect(SetName, nullptr) == TDM_Main::ConnectResult::Ok);
        set.db().exec(QStringLiteral("DELETE FROM SysConfig"));
        if (failLast && engine == QLatin1String("pg")) {
            set.db().exec(QStringLiteral("CREATE FUNCTION refuse_setting() RETURNS trigger AS $$ BEGIN "
                                         "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
            set.db().exec(QStringLiteral("CREATE TRIGGER refuse_income BEFORE UPDATE ON SysConfig FOR EACH ROW "
                                         "WHEN (NEW.ItemName = 'AutoAddIncome') EXECUTE FUNCTION refuse_setting()"));
        } else if (failLast) {
            set.db().exec(QStringLiteral("CREATE TRIGGER refuse_income BEFORE UPDATE ON SysConfig "
                                         "WHEN NEW.ItemName = 'AutoAddIncome' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }
        TCurrentLogin login;
        login.UserType = userType;
        TFm_Option dlg(login);
        child<QCheckBox>(&dlg, QStringLiteral("ChkOperatorIsLoginUser"))->setChecked(true);
        if (!failLast)
            set.db().exec(QStringLiteral("UPDATE SysConfig SET ItemValue = '0' WHERE ItemName = 'AutoAddIncome'"));
        click(&dlg, QStringLiteral("BtnOk"));
        QCOMPARE(dlg.result(), failLast ? int(QDialog::Rejected) : int(QDialog::Accepted));
        QCOMPARE(MsgBox::shown().size(), failLast ? 1 : 0);
        auto item = [&](const char *name) {
            return set.value(QStringLiteral("SELECT ItemValue FROM SysConfig WHERE GroupName = 'System' AND ItemName = ?"),
                             {QString::fromLatin1(name)}).toString();
        };
        QCOMPARE(item("OperatorIsLoginUser"), operatorValue);
        QCOMPARE(item("AutoAddIncome"), incomeValue);
        QCOMPARE(set.value(QStringLiteral("SELECT COUNT(*) FROM SysConfig")).toInt(), 3);
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
