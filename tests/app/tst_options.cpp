// The options dialog: workstation settings and the shared settings against real account sets.

#include "AccountSetService.h"
#include "AppPaths.h"
#include "GbkText.h"
#include "IniStore.h"
#include "DM_Main.h"
#include "LoginFixture.h"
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

#include <atomic>
#include <thread>

using namespace logintest;

// Each test row runs against one database engine from testdb, and m_env stays alive for all rows
// of every test slot in this class.
class TestOptions : public QObject {
    Q_OBJECT
    testwin::Environment m_env;

private slots:
    // Runs before every row, removing the INI file, the config directory and the stored login
    // name, so a value written by one row, such as ExitTip = 1, cannot be read back by the next.
    void init()
    {
        testwin::Environment::reset();
        QFile::remove(IniPath());
        QDir(CfgDir()).removeRecursively();
        WriteRegistryValue(QStringLiteral("LoginName"), QString());
    }

    // Two rows per engine: UserType 0 is tried as administrator and 1 as ordinary user, since the
    // three shared boxes behave differently for each.
    void options_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("userType");
        const QStringList engines = testdb::engines();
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
        // Empties SysConfig so the dialog starts from its defaults; the count of 3 checked at the
        // end then shows that exactly one row is stored per shared setting.
        set.db().exec(QStringLiteral("DELETE FROM SysConfig"));
        TCurrentLogin login;
        login.UserType = userType;
        TFm_Main main(login);
        const bool admin = userType == 0;
        // Runs when the modal options dialog opens. It returns Rejected, writing nothing and
        // failing the INI checks below, unless the shared boxes are enabled just for an
        // administrator and show their defaults: OperatorIsLoginUser off, the other two on.
        ModalScript::push([admin](QDialog *d) {
            auto *op = child<QCheckBox>(d, QStringLiteral("ChkOperatorIsLoginUser"));
            auto *calc = child<QCheckBox>(d, QStringLiteral("ChkAutoCalcAccountBalance"));
            auto *income = child<QCheckBox>(d, QStringLiteral("ChkAutoAddIncome"));
            if (op->isEnabled() != admin || calc->isEnabled() != admin || income->isEnabled() != admin
                || op->isChecked() || !calc->isChecked() || !income->isChecked())
                return int(QDialog::Rejected);
            child<QCheckBox>(d, QStringLiteral("ChkExitTip"))->setChecked(true);
            child<QCheckBox>(d, QStringLiteral("ChkTrayOn"))->setChecked(true);
            // Only the administrator changes shared values, so an ordinary user's run must store
            // the defaults 0, 1, 1 while an administrator's run stores 1, 0, 1.
            if (admin) {
                op->setChecked(true);
                calc->setChecked(false);
            }
            click(d, QStringLiteral("BtnOk"));
            return d->result();
        });
        main.findChild<QAction *>(QStringLiteral("M_Option"))->trigger();
        // The workstation settings ExitTip and TrayOn are written to the INI file's System section
        // as "1", apart from the shared SysConfig rows.
        QCOMPARE(ReadIni(QStringLiteral("System"), QStringLiteral("ExitTip")), QStringLiteral("1"));
        QCOMPARE(ReadIni(QStringLiteral("System"), QStringLiteral("TrayOn")), QStringLiteral("1"));
        QVERIFY(main.trayIconActive()); // switched at once
        auto item = [&](const char *name) {
            return set.value(QStringLiteral("SELECT ItemValue FROM SysConfig WHERE GroupName = 'System' AND ItemName = ?"),
                             {QString::fromLatin1(name)}).toString();
        };
        // One expected value per user type, traced from the script: for the administrator "1" and
        // "0" are stored, for the ordinary user the untouched defaults "0" and "1".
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
        // Cancelling must keep ExitTip at "1" in the INI file even though its box was cleared.
        ModalScript::push([](QDialog *d) {
            child<QCheckBox>(d, QStringLiteral("ChkExitTip"))->setChecked(false);
            click(d, QStringLiteral("BtnCancel"));
            return d->result();
        });
        main.showOptions();
        QCOMPARE(ReadIni(QStringLiteral("System"), QStringLiteral("ExitTip")), QStringLiteral("1"));
        // Zero pending scripts means each pushed script was used by exactly one dialog, so no
        // dialog went unopened.
        QCOMPARE(ModalScript::pending(), 0);
    }

    // The shared settings on "确定(&O)": an ordinary user leaves them as they are (also when an
    // administrator changed one meanwhile); an administrator's three values are stored together or,
    // when one cannot be stored, not at all.
    void optionsSharedWrites_data()
    {
        // failLast makes the last of the three shared writes fail; operatorValue and incomeValue
        // are the stored values expected afterwards.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("userType");
        QTest::addColumn<bool>("failLast");
        QTest::addColumn<QString>("operatorValue");
        QTest::addColumn<QString>("incomeValue");
        const QStringList engines = testdb::engines();
        for (const QString &e : engines) {
            // the ordinary user's dialog still shows AutoAddIncome 1; another workstation stored 0
            QTest::addRow("%s ordinary user keeps a change made meanwhile", qPrintable(e)) << e << 1 << false
                                                                                           << QStringLiteral("0") << QStringLiteral("0");
            // The trigger refuses the AutoAddIncome update, so the OperatorIsLoginUser "1" written
            // before it must be undone, leaving "0", and AutoAddIncome keeps "1".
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
        // PostgreSQL needs a separate plpgsql trigger function, while SQLite raises the abort
        // inline; both fire only on an UPDATE of the AutoAddIncome row.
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
        // Checked for both user types; only the administrator's dialog may store it.
        child<QCheckBox>(&dlg, QStringLiteral("ChkOperatorIsLoginUser"))->setChecked(true);
        if (!failLast)
            set.db().exec(QStringLiteral("UPDATE SysConfig SET ItemValue = '0' WHERE ItemName = 'AutoAddIncome'"));
        click(&dlg, QStringLiteral("BtnOk"));
        // A failed write keeps the dialog from closing as Accepted and shows exactly one message
        // box; a successful one shows none.
        QCOMPARE(dlg.result(), failLast ? int(QDialog::Rejected) : int(QDialog::Accepted));
        QCOMPARE(MsgBox::shown().size(), failLast ? 1 : 0);
        auto item = [&](const char *name) {
            return set.value(QStringLiteral("SELECT ItemValue FROM SysConfig WHERE GroupName = 'System' AND ItemName = ?"),
                             {QString::fromLatin1(name)}).toString();
        };
        QCOMPARE(item("OperatorIsLoginUser"), operatorValue);
        QCOMPARE(item("AutoAddIncome"), incomeValue);
        // Still three rows after a rolled-back or skipped write: nothing is duplicated and nothing
        // is lost.
        QCOMPARE(set.value(QStringLiteral("SELECT COUNT(*) FROM SysConfig")).toInt(), 3);
    }
};

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
