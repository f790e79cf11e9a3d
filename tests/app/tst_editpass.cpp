// The password change against real account sets (both engines).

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

// One data-driven test per engine: a regular user with a stored password opens the change dialog,
// fails twice, then succeeds by pressing Enter.
class TestEditPass : public QObject {
    Q_OBJECT
    testwin::Environment m_env;

private slots:
    void init()
    {
        // Each row starts from a reset environment with no ini file, no configuration folder and
        // no remembered login name, so nothing from a previous row reaches the dialog.
        testwin::Environment::reset();
        QFile::remove(IniPath());
        QDir(CfgDir()).removeRecursively();
        WriteRegistryValue(QStringLiteral("LoginName"), QString());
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
        // The login is filled from li's stored row, so the dialog works on that user exactly as
        // the set holds it.
        UserInfoStore::FillLogin(login, UserInfoStore::Load(set.db(), li), SetName);
        TFm_EditPass dlg(login);
        QCOMPARE(child<QLineEdit>(&dlg, QStringLiteral("EdtUserName"))->text(), QStringLiteral("李四"));
        dlg.show();
        // Typed in and confirmed with 确定, or with Enter in the last field.
        auto set3 = [&](const QString &o, const QString &n, const QString &c, bool enter = false) {
            child<QLineEdit>(&dlg, QStringLiteral("EdtOldPass"))->setText(o);
            child<QLineEdit>(&dlg, QStringLiteral("EdtNewPass"))->setText(n);
            auto *confirm = child<QLineEdit>(&dlg, QStringLiteral("EdtConfirmPass"));
            confirm->setText(c);
            if (enter) {
                confirm->setFocus();
                QTest::keyClick(confirm, Qt::Key_Return);
            } else {
                click(&dlg, QStringLiteral("BtnOk"));
            }
        };
        // The first call has a wrong old password. In the second call " old " passes the
        // old-password check despite its blanks, since the message it produces is the mismatch
        // one. Both calls leave the dialog open, and result() keeps QDialog's initial Rejected.
        set3(QStringLiteral("wrong"), QStringLiteral("n1"), QStringLiteral("n1"));
        set3(QStringLiteral(" old "), QStringLiteral("n1"), QStringLiteral("n2"));
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // " n1 " and "n1" count as equal and the stored password ends up as plain n1, so the new
        // password is trimmed before it is compared and saved.
        set3(QStringLiteral("old"), QStringLiteral(" n1 "), QStringLiteral("n1"), true);
        // The three messages in this order show that each attempt stopped at its own check.
        QCOMPARE(MsgBox::shown(), (QStringList{QStringLiteral("旧密码输入有误，请重新输入！"),
                                               QStringLiteral("新密码与确认新密码不一致，请重新输入！"),
                                               QStringLiteral("密码修改成功！")}));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The stored form is turned back into plain text to check the value that was actually
        // saved.
        QCOMPARE(StoredPasswordToPlain(UserInfoStore::Load(set.db(), li).PassWord), QStringLiteral("n1"));
    }
};

QTEST_MAIN(TestEditPass)
#include "tst_editpass.moc"
