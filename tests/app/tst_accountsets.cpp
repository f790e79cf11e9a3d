// "帐套管理": a backup with its size and SHA-256 shown, a restore into a new set, the move of the set in
// use to a new place; the window only asks and reports, the work is the lifecycle core's.

#include "Backup.h"
#include "DM_Main.h"
#include "LoginFixture.h"
#include "MsgBox.h"
#include "NewSetTarget.h"
#include "TFm_AccountSets.h"
#include "WindowScript.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace logintest;

namespace {

// A login marked as administrator of the fixture's set with nothing else filled in; the window
// receives it as the acting user, so no user row has to be added for it.
TCurrentLogin administrator()
{
    TCurrentLogin admin;
    admin.IsAdmin = 1;
    admin.AccountSetName = SetName;
    return admin;
}

} // namespace

class TestAccountSets : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        // RADODA_HOME points at a temporary folder that lives as long as the test object, so paths
        // the program builds from it resolve there for the whole run.
        qputenv("RADODA_HOME", m_home.path().toUtf8());
        // In script mode MsgBox records its messages and takes queued answers instead of showing
        // boxes; the tests read them back through shown() and lastShown().
        MsgBox::setScriptMode(true);
    }
    void init()
    {
        // Every test starts with no recorded messages, no queued answers and no scripted modal
        // dialogs, so one test's leftovers cannot satisfy another test's checks.
        MsgBox::clearShown();
        MsgBox::clearAnswers();
        ModalScript::clear();
    }

    // 备份 then 恢复到新帐套 into a SQLite file: the file's SHA-256 shown, the new set holds the rows.
    void backupAndRestore_data() { testdb::addEngines(); }
    void backupAndRestore()
    {
        QFETCH(QString, engine);
        AccountSet set(engine);
        // The backend connects the process's data module to the set, which is the set in use for
        // the window's backup and move.
        QVERIFY(set.backend().connect(SetName, nullptr) == TDM_Main::ConnectResult::Ok);
        // This one account row is what the restored and moved copies are later checked for.
        set.db().exec(QStringLiteral("INSERT INTO Account (AccountName) VALUES ('现金')"));
        QTemporaryDir dir;
        const TCurrentLogin admin = administrator();
        TFm_AccountSets w(admin);
        const QString file = dir.filePath(QStringLiteral("set.radoda-backup"));
        // The file dialog is answered with this path in advance, so BtnBackupClick writes the
        // backup there and no dialog shows.
        answerFileDialog(file);
        w.BtnBackupClick();
        // Any message box during the backup counts as a failure; the last message is printed to
        // say why.
        QVERIFY2(MsgBox::shown().isEmpty(), qPrintable(MsgBox::lastShown()));
        const QString result = w.findChild<QLabel *>(QStringLiteral("LblResult"))->text();
        // The digest must equal one computed afresh from the written file, so the label reports
        // the file as it actually lies on disk.
        QVERIFY(result.contains(QStringLiteral("SHA-256：") + Backup::fileSha256(file)));
        QVERIFY(result.contains(QStringLiteral("大小：")));
        shoot(w, QStringLiteral("Fm_AccountSets.png"), QSize(640, 420));

        const QString restored = dir.filePath(QStringLiteral("restored.db"));
        // The target is SQLite at a path that does not exist yet, and the same backup file is
        // chosen again as the source.
        w.findChild<QRadioButton *>(QStringLiteral("RbSqlite"))->setChecked(true);
        w.findChild<QLineEdit *>(QStringLiteral("EdtFile"))->setText(restored);
        answerFileDialog(file);
        w.BtnRestoreClick();
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("新帐套已建立。"));
        Database db;
        // The restored set is opened independently of the window, through the SQLite connection
        // string for that path.
        QVERIFY(db.open(NewSetTarget::sqliteConnection(restored)));
        QCOMPARE(db.scalar(QStringLiteral("SELECT AccountName FROM Account")).toString(), QStringLiteral("现金"));

        // Restoring again over the set just made is refused; nothing changes.
        answerFileDialog(file);
        // Same backup and same target again: restored.db now exists, so the restore stops with a
        // message and nothing is overwritten.
        w.BtnRestoreClick();
        QVERIFY(MsgBox::lastShown().startsWith(QStringLiteral("目标文件已存在")));
    }

    // A missing place is asked for before any work.
    void incompleteTarget()
    {
        AccountSet set(QStringLiteral("sqlite"));
        QVERIFY(set.backend().connect(SetName, nullptr) == TDM_Main::ConnectResult::Ok);
        const TCurrentLogin admin = administrator();
        TFm_AccountSets w(admin);
        // A yes is queued in case a confirmation is asked. The expected outcome is still the
        // refusal for the empty host, database and user fields, with no modal dialog opened.
        MsgBox::queueAnswer(true);
        w.BtnMigrateClick();
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("请输入服务器、数据库和用户！"));
        QCOMPARE(ModalScript::opened().size(), 0);
    }

    // 迁移到服务器: the SQLite set in use copied into a new PostgreSQL database made on the server.
    void migrateToServer()
    {
        // Runs only when RADODA_TEST_PG makes PostgreSQL one of the test engines.
        if (!testdb::engines().contains(QStringLiteral("pg")))
            QSKIP("RADODA_TEST_PG names no server");
        AccountSet set(QStringLiteral("sqlite"));
        QVERIFY(set.backend().connect(SetName, nullptr) == TDM_Main::ConnectResult::Ok);
        set.db().exec(QStringLiteral("INSERT INTO Account (AccountName) VALUES ('银行')"));
        // The server's keys come from RADODA_TEST_PG with the QPSQL driver prefixed, so the host,
        // port and user typed below are that server's.
        const auto kv = Database::parseConnectionString(QStringLiteral("Driver=QPSQL;") + qEnvironmentVariable("RADODA_TEST_PG"));
        // The process id in the name keeps test runs that share the server from colliding.
        const QString dbName = QStringLiteral("radoda_move_%1").arg(QCoreApplication::applicationPid());
        const TCurrentLogin admin = administrator();
        TFm_AccountSets w(admin);
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("BtnMigrate"))->text(), QStringLiteral("迁移到服务器(&M)"));
        w.findChild<QLineEdit *>(QStringLiteral("EdtHost"))->setText(kv.value(QStringLiteral("host")));
        w.findChild<QSpinBox *>(QStringLiteral("EdtPort"))->setValue(kv.value(QStringLiteral("port")).toInt());
        w.findChild<QLineEdit *>(QStringLiteral("EdtDatabase"))->setText(dbName);
        w.findChild<QLineEdit *>(QStringLiteral("EdtUser"))->setText(kv.value(QStringLiteral("user")));
        // A yes is queued for the confirmation before the move starts.
        MsgBox::queueAnswer(true);
        w.BtnMigrateClick();
        QCOMPARE(MsgBox::lastShown(), QStringLiteral("新帐套已建立。"));
        {
            Database moved;
            QVERIFY(moved.open(NewSetTarget::serverConnection(kv.value(QStringLiteral("host")), kv.value(QStringLiteral("port")).toInt(),
                                                              dbName, kv.value(QStringLiteral("user")), QString())));
            QCOMPARE(moved.scalar(QStringLiteral("SELECT AccountName FROM Account")).toString(), QStringLiteral("银行"));
        }
        Database admin2;
        // An administrative connection built from the same keys removes the database the move
        // created, so the next run starts without it.
        QVERIFY(admin2.open(NewSetTarget::adminConnection(kv)));
        admin2.exec(QStringLiteral("DROP DATABASE %1").arg(dbName));
    }
};

QTEST_MAIN(TestAccountSets)
#include "tst_accountsets.moc"
