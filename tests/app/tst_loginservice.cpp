// The login dialog against the account-set service program itself (radoda-service, started as its own
// process on loopback): switching account sets back and forth, and the replies that come late, twice
// or from somebody else.

#include "DM_Main.h"
#include "IniStore.h"
#include "MsgBox.h"
#include "Schema.h"
#include "ServiceDatagram.h"
#include "TFm_Login.h"
#include "TestDb.h"
#include "WindowTest.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPainter>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <memory>
#include <vector>

namespace {

quint16 freeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return s.localPort();
}

// radoda-service run as a separate program with a configuration of the given sets.
class ServiceProcess {
public:
    ServiceProcess(const QString &folder, const QVector<QPair<QString, QString>> &sets)
    {
        QJsonArray list;
        for (const auto &s : sets)
            list.append(QJsonObject{{QStringLiteral("name"), s.first}, {QStringLiteral("connection"), s.second}});
        m_config = folder + QStringLiteral("/service.json");
        QFile f(m_config);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the service configuration");
        f.write(QJsonDocument(QJsonObject{{QStringLiteral("accountSets"), list}}).toJson());
        f.close();
        port = freeUdpPort();
        replyPort = freeUdpPort();
        m_proc.setProgram(QStringLiteral(RADODA_SERVICE_BIN));
        m_proc.setArguments({QStringLiteral("--config"), m_config, QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("--port"), QString::number(port), QStringLiteral("--reply-port"),
                             QString::number(replyPort)});
        m_proc.setProcessChannelMode(QProcess::MergedChannels);
        m_proc.start();
    }
    ~ServiceProcess()
    {
        m_proc.kill();
        m_proc.waitForFinished();
    }
    // Waits until the service says it listens.
    bool waitListening()
    {
        while (!m_output.contains("listening on")) {
            if (!m_proc.waitForReadyRead(30000))
                return false;
            m_output += m_proc.readAll();
        }
        return true;
    }
    QByteArray output() const { return m_output; }

    quint16 port = 0;
    quint16 replyPort = 0;

private:
    QString m_config;
    QProcess m_proc;
    QByteArray m_output;
};

QString setName(int i) { return QStringLiteral("帐套%1").arg(i); }

} // namespace

class TestLoginService : public QObject {
    Q_OBJECT
    testwin::Environment m_env;

private slots:
    void init() { testwin::Environment::reset(); }

    // Every switch of the account set in the login dialog connects the chosen set and lists its users.
    void switchingAccountSets()
    {
        // one set per engine at hand, plus a second SQLite set so that every switch changes the set
        std::vector<std::unique_ptr<testdb::EmptyDb>> dbs;
        dbs.push_back(std::make_unique<testdb::EmptyDb>(QStringLiteral("sqlite")));
        dbs.push_back(std::make_unique<testdb::EmptyDb>(QStringLiteral("sqlite")));
        if (!qEnvironmentVariableIsEmpty("RADODA_TEST_PG"))
            dbs.push_back(std::make_unique<testdb::EmptyDb>(QStringLiteral("pg")));
        QVector<QPair<QString, QString>> sets;
        for (int i = 0; i < int(dbs.size()); ++i) {
            Schema::createAccountSet(*dbs[i]->connect());
            sets.append({setName(i), dbs[i]->connStr()});
        }
        QTemporaryDir svcDir;
        ServiceProcess service(svcDir.path(), sets);
        QVERIFY2(service.waitListening(), service.output().constData());
        WriteIni(QStringLiteral("System"), QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1"));
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Server"), QString::number(service.replyPort));
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Client"), QString::number(service.port));

        TDM_Main dm;
        TDM_Main::setInstance(&dm);
        MsgBox::clearShown();
        TCurrentLogin login;
        TFm_Login dlg(login, LoginBackend::service(), false);
        auto *combo = dlg.findChild<QComboBox *>(QStringLiteral("CmbAccountSet"));
        auto *names = dlg.findChild<QComboBox *>(QStringLiteral("CmbLoginName"));
        QCOMPARE(combo->count(), sets.size());

        int failures = 0;
        for (int i = 0; i < 200; ++i) {
            const int index = (i + 1) % sets.size();
            combo->setCurrentIndex(index);
            emit combo->activated(index);
            const bool ok = names->count() == 1 && dm.ADOC_NSM.connectionString() == sets[index].second;
            if (!ok)
                ++failures;
        }
        TDM_Main::setInstance(nullptr);
        QVERIFY2(MsgBox::shown().isEmpty(), qPrintable(MsgBox::shown().join(QLatin1Char('/'))));
        QCOMPARE(failures, 0);
    }

    // With RADODA_SHOTS naming a folder: the first screen as it stands and, beside it, the message
    // shown over it.
    static void shootFirstScreen(QDialog &dlg, const QString &message, const QString &name)
    {
        const QString dir = qEnvironmentVariable("RADODA_SHOTS");
        if (dir.isEmpty())
            return;
        dlg.show();
        QCoreApplication::processEvents();
        const QPixmap window = dlg.grab();
        QPixmap note;
        if (!message.isEmpty()) {
            QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), message, QMessageBox::Ok);
            box.show();
            QCoreApplication::processEvents();
            note = box.grab();
        }
        QPixmap picture(window.width() + (note.isNull() ? 0 : note.width() + 12), qMax(window.height(), note.height()));
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, window);
        if (!note.isNull())
            painter.drawPixmap(window.width() + 12, 0, note);
        painter.end();
        picture.save(dir + QLatin1Char('/') + name);
    }

    // With no server address set, the first screen finds the service on this machine (127.0.0.1 first)
    // and keeps its address; when nothing answers it says what to do and opens the server settings.
    void findsServiceOnThisMachine()
    {
        auto db = std::make_unique<testdb::EmptyDb>(QStringLiteral("sqlite"));
        Schema::createAccountSet(*db->connect());
        QTemporaryDir svcDir;
        ServiceProcess service(svcDir.path(), {{setName(0), db->connStr()}});
        QVERIFY2(service.waitListening(), service.output().constData());
        WriteIni(QStringLiteral("System"), QStringLiteral("ServerIP"), QString());
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Server"), QString::number(service.replyPort));
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Client"), QString::number(service.port));
        TDM_Main dm;
        TDM_Main::setInstance(&dm);
        dm.accountListTimeoutMs = 2000;
        MsgBox::clearShown();
        {
            TCurrentLogin login;
            TFm_Login dlg(login, LoginBackend::service(), false);
            QCOMPARE(dlg.findChild<QComboBox *>(QStringLiteral("CmbAccountSet"))->currentText(), setName(0));
            shootFirstScreen(dlg, QString(), QStringLiteral("first-screen-local-service.png"));
        }
        QVERIFY2(MsgBox::shown().isEmpty(), qPrintable(MsgBox::shown().join(QLatin1Char('/'))));
        QCOMPARE(ReadServerIP(), QStringLiteral("127.0.0.1"));

        // Nobody at the ports: the message says what to do, the settings open once.
        WriteIni(QStringLiteral("System"), QStringLiteral("ServerIP"), QString());
        WriteIni(QStringLiteral("ServicePort"), QStringLiteral("Client"), QString::number(freeUdpPort()));
        dm.accountListTimeoutMs = 300;
        ModalScript::clear();
        ModalScript::push([](QDialog *) { return int(QDialog::Rejected); });
        {
            TCurrentLogin login;
            TFm_Login dlg(login, LoginBackend::service(), false);
            shootFirstScreen(dlg, TFm_Login::NoServiceMessage, QStringLiteral("first-screen-no-service.png"));
        }
        TDM_Main::setInstance(nullptr);
        QCOMPARE(ModalScript::opened(), QStringList{QStringLiteral("Fm_ServerSet")});
        QCOMPARE(MsgBox::shown().first(), TFm_Login::NoServiceMessage);
        QVERIFY(ReadServerIP().isEmpty());
    }
};

QTEST_MAIN(TestLoginService)
#include "tst_loginservice.moc"
