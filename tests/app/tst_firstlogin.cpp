// The first login of a new account set: user 1 sees every module greyed out until some user holds a
// module right, so the main window offers "创建出纳员并登录" (a cashier with every right, logged in at
// once) or "登录人员管理".

#include "DM_Main.h"
#include "MsgBox.h"
#include "Schema.h"
#include "TFm_Login.h"
#include "TFm_Main.h"
#include "TestDb.h"
#include "UserInfoStore.h"
#include "WindowTest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A new account set as the service creates it: the tables and user 1 without rights.
struct NewSet {
    testdb::EmptyDb empty;
    std::unique_ptr<Database> db;
    explicit NewSet(const QString &engine)
        : empty(engine)
        , db(empty.connect())
    {
        Schema::createAccountSet(*db);
        if (!UserInfoStore::EnsureDefaultAdmin(*db))
            qFatal("no user 1 on the new set");
    }
};
} // namespace

class TestFirstLogin : public QObject {
    Q_OBJECT
    testwin::Environment m_env;

private slots:
    void init() { testwin::Environment::reset(); }

    void hint_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("others");   // users besides "Admin": "" none, "right" one holding a
                                               // view right, "invalid" a deleted user holding rights,
                                               // "exam" one holding only the audit right
        QTest::addColumn<QString>("loginAs");  // login name
        QTest::addColumn<bool>("answer");      // true: "登录人员管理" in the first-cashier step
        QTest::addColumn<bool>("hint");
        QStringList engines{QStringLiteral("sqlite")};
        if (!qEnvironmentVariableIsEmpty("RADODA_TEST_PG"))
            engines << QStringLiteral("pg");
        for (const QString &e : engines) {
            const QByteArray p = e.toUtf8() + ' ';
            QTest::newRow(p + "new set, opens the users") << e << "" << "Admin" << true << true;
            QTest::newRow(p + "new set, declined") << e << "" << "Admin" << false << true;
            QTest::newRow(p + "a cashier holds a right") << e << "right" << "Admin" << true << false;
            QTest::newRow(p + "only a deleted user holds rights") << e << "invalid" << "Admin" << true << true;
            QTest::newRow(p + "only the audit right is held") << e << "exam" << "Admin" << true << true;
            QTest::newRow(p + "another administrator") << e << "" << "boss" << true << false;
        }
    }
    void hint()
    {
        QFETCH(QString, engine);
        QFETCH(QString, others);
        QFETCH(QString, loginAs);
        QFETCH(bool, answer);
        QFETCH(bool, hint);
        MsgBox::ScriptScope script;
        ModalScript::clear();
        NewSet set(engine);
        Database *db = set.db.get();
        auto addUser = [&](const QString &login, int type, int valid, const QStringList &rights) {
            UserRecord u;
            u.UserName = login;
            u.LoginName = login;
            u.UserType = type;
            u.IsValid = valid;
            for (const QString &c : UserInfoStore::RightColumns())
                u.rights.insert(c, rights.contains(c) ? 1 : 0);
            UserInfoStore::Save(*db, u, QString());
        };
        addUser(QStringLiteral("boss"), 0, 1, {});
        if (others == QLatin1String("right"))
            addUser(QStringLiteral("cashier"), 1, 1, {QStringLiteral("BalanceViewRight")});
        else if (others == QLatin1String("invalid"))
            addUser(QStringLiteral("gone"), 1, 0, UserInfoStore::RightColumns());
        else if (others == QLatin1String("exam"))
            addUser(QStringLiteral("auditor"), 1, 1, {QStringLiteral("ExamRight")});

        TDM_Main dm;
        TDM_Main::setInstance(&dm);
        TCurrentLogin login;
        TFm_Main main(login);
        main.setLoginBackend(LoginBackend::fixed(QStringLiteral("新帐套"), set.empty.connStr()));
        ModalScript::push([&](QDialog *d) {
            auto *names = d->findChild<QComboBox *>(QStringLiteral("CmbLoginName"));
            names->setCurrentIndex(names->findText(loginAs));
            d->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
            return d->result();
        });
        QStringList opened;
        ModalScript::push([&](QDialog *d) { // the first-cashier step, when offered
            opened << d->objectName();
            if (!answer)
                return int(QDialog::Rejected);
            d->findChild<QPushButton *>(QStringLiteral("BtnUsers"))->click();
            return d->result();
        });
        ModalScript::push([&](QDialog *d) { // "登录人员管理", when chosen
            opened << d->objectName();
            return int(QDialog::Rejected);
        });
        QVERIFY(main.ShowLogin());
        QVERIFY(login.LoginOk);
        main.show();
        QCoreApplication::processEvents(); // the hint comes from the event loop, over the shown window
        TDM_Main::setInstance(nullptr);

        QVERIFY2(MsgBox::shown().isEmpty(), qPrintable(MsgBox::shown().join(QLatin1Char('/'))));
        QStringList expected;
        if (hint)
            expected << QStringLiteral("Fm_FirstCashier");
        if (hint && answer)
            expected << QStringLiteral("Fm_LoginUser");
        QCOMPARE(opened, expected);
    }

    // "创建出纳员并登录": a taken login name is refused in the step's own words and nothing is stored;
    // then the cashier is stored with every right and the password typed, and the window is logged in
    // as the cashier with every module open.
    void createCashierAndLogIn_data() { testdb::addEngines(); }
    void createCashierAndLogIn()
    {
        QFETCH(QString, engine);
        MsgBox::ScriptScope script;
        ModalScript::clear();
        NewSet set(engine);
        Database *db = set.db.get();

        TDM_Main dm;
        TDM_Main::setInstance(&dm);
        TCurrentLogin login;
        TFm_Main main(login);
        main.setLoginBackend(LoginBackend::fixed(QStringLiteral("新帐套"), set.empty.connStr()));
        ModalScript::push([&](QDialog *d) {
            d->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
            return d->result();
        });
        QStringList refusals;
        ModalScript::push([&](QDialog *d) {
            auto text = [d](const char *name, const QString &value) {
                d->findChild<QLineEdit *>(QString::fromLatin1(name))->setText(value);
            };
            auto *create = d->findChild<QPushButton *>(QStringLiteral("BtnCreateCashier"));
            if (const QString dir = qEnvironmentVariable("RADODA_SHOTS"); !dir.isEmpty()) {
                d->show(); // the step as the administrator first sees it
                QCoreApplication::processEvents();
                d->grab().save(dir + QStringLiteral("/first-cashier-") + engine + QStringLiteral(".png"));
            }
            text("EdtUserName", QStringLiteral("王出纳"));
            text("EdtLoginName", QStringLiteral("Admin"));
            text("EdtPassword", QStringLiteral("pw1"));
            text("EdtPassword2", QStringLiteral("pw2"));
            create->click();
            text("EdtPassword2", QStringLiteral("pw1"));
            create->click();
            refusals = MsgBox::shown();
            text("EdtLoginName", QStringLiteral("wang"));
            create->click();
            return d->result();
        });
        QVERIFY(main.ShowLogin());
        main.show();
        QCoreApplication::processEvents();
        TDM_Main::setInstance(nullptr);

        QCOMPARE(refusals, (QStringList{QStringLiteral("两次输入的密码不一致!"), UserInfoStore::LoginNameTakenMessage}));
        QCOMPARE(main.findChild<QLabel *>(QStringLiteral("StatusClosed"))->text(), QStringLiteral("未结账"));
        QVERIFY(login.LoginOk);
        QCOMPARE(login.UserName, QStringLiteral("王出纳"));
        for (Right r : {Right::OpenAccounts, Right::EditJournal, Right::EditReceivables, Right::EditPayables, Right::EditAssets,
                        Right::JournalReports, Right::Audit})
            QVERIFY(login.has(r));
        const auto users = UserInfoStore::ValidUsers(*db);
        QCOMPARE(users.size(), 2);
        const UserRecord &cashier = users.last();
        QCOMPARE(cashier.LoginName, QStringLiteral("wang"));
        QCOMPARE(cashier.UserType, 1);
        QVERIFY(UserInfoStore::PasswordMatches(cashier, QStringLiteral("pw1")));
        for (const QString &c : UserInfoStore::RightColumns())
            QVERIFY2(cashier.right(c) == 1, qPrintable(c));
    }
};

QTEST_MAIN(TestFirstLogin)
#include "tst_firstlogin.moc"
