// The first login of a new account set: user 1 sees every module greyed out until some user holds a
// module right, so the main window says how to get there and offers "登录人员管理".

#include "DM_Main.h"
#include "MsgBox.h"
#include "Schema.h"
#include "TFm_Login.h"
#include "TFm_Main.h"
#include "TestDb.h"
#include "UserInfoStore.h"
#include "WindowTest.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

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
        QTest::addColumn<bool>("answer");      // the answer to the hint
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
        testdb::EmptyDb empty(engine);
        auto db = empty.connect();
        Schema::createAccountSet(*db);
        QVERIFY(UserInfoStore::EnsureDefaultAdmin(*db)); // user 1, no rights, as on a new set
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
        main.setLoginBackend(LoginBackend::fixed(QStringLiteral("新帐套"), empty.connStr()));
        ModalScript::push([&](QDialog *d) {
            auto *names = d->findChild<QComboBox *>(QStringLiteral("CmbLoginName"));
            names->setCurrentIndex(names->findText(loginAs));
            d->findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
            return d->result();
        });
        QStringList opened;
        ModalScript::push([&](QDialog *d) { // "登录人员管理", when offered and accepted
            opened << d->objectName();
            return int(QDialog::Rejected);
        });
        MsgBox::queueAnswer(answer);
        QVERIFY(main.ShowLogin());
        QVERIFY(login.LoginOk);
        main.show();
        QCoreApplication::processEvents(); // the hint comes from the event loop, over the shown window
        TDM_Main::setInstance(nullptr);

        QCOMPARE(MsgBox::shown(), hint ? QStringList{TFm_Main::FirstCashierHint} : QStringList{});
        QCOMPARE(opened, hint && answer ? QStringList{QStringLiteral("Fm_LoginUser")} : QStringList{});
    }
};

QTEST_MAIN(TestFirstLogin)
#include "tst_firstlogin.moc"
