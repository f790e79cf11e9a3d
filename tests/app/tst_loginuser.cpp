// The login users window and its editor against real account sets (both engines).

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

// Tests of the login users window and its editor. Each test builds an account set through
// AccountSet and connects its backend to SetName. Modal editors are driven by ModalScript
// callbacks, and each callback returns the dialog's result code.
class TestLoginUser : public QObject {
    Q_OBJECT
    testwin::Environment m_env;

private slots:
    // Runs before every test. It clears the test environment, the ini file, the configuration
    // folder where grid layouts are written (see gridLayoutKept) and the remembered login name, so
    // no test sees another's state.
    void init()
    {
        testwin::Environment::reset();
        QFile::remove(IniPath());
        QDir(CfgDir()).removeRecursively();
        WriteRegistryValue(QStringLiteral("LoginName"), QString());
    }

    // Adds one data row per database engine; each test reads it back with QFETCH(engine).
    void userManagement_data() { testdb::addEngines(); }
    void userManagement()
    {
        QFETCH(QString, engine);
        AccountSet set(engine);
        // The administrator gets user type 0 and lands on grid row 0. 李四 is type 1 with the
        // password "old", and its id is kept for the direct reads below.
        set.addUser(QStringLiteral("管理员"), QStringLiteral("boss"), 0);
        const int li = set.addUser(QStringLiteral("李四"), QStringLiteral("li"), 1, QStringLiteral("old"));
        QVERIFY(set.backend().connect(SetName, nullptr) == TDM_Main::ConnectResult::Ok);
        TFm_LoginUser users;
        DataGrid *grid = users.grid();
        QCOMPARE(grid->rowCount(), 2);

        // Administrator rows are refused without opening the editor.
        grid->setCurrentRow(0);
        // On the administrator row both buttons must only show their refusal messages, in this
        // order, and ModalScript must record no opened dialog.
        users.BtnEditClick();
        users.BtnDeleteClick();
        QCOMPARE(MsgBox::shown(), (QStringList{QStringLiteral("系统管理员记录不能被修改!"), QStringLiteral("系统管理员记录不能被删除!")}));
        QVERIFY(ModalScript::opened().isEmpty());

        // A name is required; cancelling stores nothing.
        MsgBox::clearShown();
        // Clicks OK on the empty form. It returns Accepted only if OK closed the dialog; otherwise
        // it clicks Cancel and returns that result, so the row count check below shows whether
        // anything was stored.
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
            // Returning Rejected when the pay edit right is not preset leaves no new row, so the
            // row count check after this script fails instead of the rights check.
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
        // The new user's id is read by its login name, and the full record is loaded through
        // UserInfoStore for the checks that follow.
        const int zhaoId = set.value(QStringLiteral("SELECT UserID FROM UserInfo WHERE LoginName = ?"), {QStringLiteral("zhao")}).toInt();
        const UserRecord zhao = UserInfoStore::Load(set.db(), zhaoId);
        QCOMPARE(zhao.UserType, 1);
        QCOMPARE(zhao.IsValid, 1);
        // Every right column must be 1 except PayEditRight, which the script unticked.
        for (const QString &c : UserInfoStore::RightColumns())
            QCOMPARE(zhao.right(c), c == QLatin1String("PayEditRight") ? 0 : 1);
        QVERIFY(UserInfoStore::PasswordMatches(zhao, QString())); // logs in with the empty password
        // After adding, the grid's current row must be the new user.
        QCOMPARE(grid->cellValue(grid->currentRow(), grid->columnIndex(QStringLiteral("UserID"))).toInt(), zhaoId);

        // Changing rights keeps the password unless one is typed; a typed one is stored without blanks.
        grid->setCurrentRow(1);
        // Row 1 is 李四. This edit only ticks AccountViewRight and types no password, so
        // AccountEditRight must stay 0 and "old" must still match.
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
        // The queued "no" declines the confirmation, so IsValid must still be 1. The queued "yes"
        // for the second click lets the deletion go ahead.
        MsgBox::queueAnswer(false);
        users.BtnDeleteClick();
        QCOMPARE(set.value(QStringLiteral("SELECT IsValid FROM UserInfo WHERE UserID = ?"), {li}).toInt(), 1);
        MsgBox::queueAnswer(true);
        users.BtnDeleteClick();
        QCOMPARE(MsgBox::shown(), (QStringList{QStringLiteral("您确认要删除当前记录吗?"), QStringLiteral("您确认要删除当前记录吗?")}));
        // The row stays in UserInfo with IsValid 0, while the grid drops from 3 to 2 rows, so the
        // window lists only users with IsValid 1.
        QCOMPARE(set.value(QStringLiteral("SELECT IsValid FROM UserInfo WHERE UserID = ?"), {li}).toInt(), 0);
        QCOMPARE(grid->rowCount(), 2);
    }

    // Editing a user's rights stores the names, type and rights only: a password changed or a
    // deletion made on another workstation while the list was open stays.
    void userEditKeepsOtherChanges_data()
    {
        // Columns: engine, which change the other workstation makes, the password then expected to
        // be stored, and the IsValid then expected.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("otherChange");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("isValid");
        // Two rows per engine: one where the password changes and one where the user is deleted.
        const QStringList engines = testdb::engines();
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
        // The change is written directly to the database after the window has loaded its rows, so
        // the window still holds the older row when the edit is saved.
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
        // The right ticked in the editor must land, while the password and IsValid must be those
        // of the direct write.
        QCOMPARE(row.right(QStringLiteral("AccountViewRight")), 1);
        QCOMPARE(StoredPasswordToPlain(row.PassWord), password);
        QCOMPARE(row.IsValid, isValid);
    }

    // The first window is destroyed at the end of the inner block, which must write
    // Fm_LoginUserMainCfg.Ini into CfgDir. The second window must come back with LoginName 187
    // wide, DeptName hidden and PayReportRight at visual position 1.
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
};

// QTEST_MAIN builds a main function that runs each private slot. The moc include is needed because
// this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestLoginUser)
#include "tst_loginuser.moc"
