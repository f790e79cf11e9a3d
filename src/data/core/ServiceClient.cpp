#include "ServiceClient.h"

#include "IniStore.h"
#include "Workstation.h"
#include "ServiceDatagram.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QTimer>
#include <QUdpSocket>

namespace {

quint16 portSetting(const QString &key, quint16 def)
{
    bool ok = false;
    const int v = ReadIni(QStringLiteral("ServicePort"), key, QString::number(def)).trimmed().toInt(&ok);
    return ok && v > 0 && v < 65536 ? quint16(v) : def;
}

} // namespace

ServiceClient::ServiceClient(QObject *parent)
    : QObject(parent)
    , m_nextTag(QRandomGenerator::global()->generate() | 1u)
{
}

ServiceClient::~ServiceClient() = default;

quint16 ServiceClient::listenPort()
{
    return portSetting(QStringLiteral("Server"), 5998);
}

quint16 ServiceClient::servicePort()
{
    return portSetting(QStringLiteral("Client"), 5999);
}

QHostAddress ServiceClient::serverAddress(QString *error)
{
    const QString ip = ReadServerIP().trimmed();
    if (ip.isEmpty())
        return QHostAddress(QHostAddress::LocalHost);
    QHostAddress addr;
    if (addr.setAddress(ip))
        return addr;
    const QHostInfo info = QHostInfo::fromName(ip);
    for (const QHostAddress &a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
    }
    if (!info.addresses().isEmpty())
        return info.addresses().constFirst();
    if (error)
        *error = QStringLiteral("无法解析服务器地址：") + ip;
    return QHostAddress();
}

bool ServiceClient::ensureSockets(QString *error)
{
    if (!m_own) {
        m_own = new QUdpSocket(this);
        if (!m_own->bind(QHostAddress::AnyIPv4, 0)) {
            if (error)
                *error = QStringLiteral("无法在本机接收服务器应答：%1").arg(m_own->errorString());
            delete m_own;
            m_own = nullptr;
            return false;
        }
        connect(m_own, &QUdpSocket::readyRead, this, [this] { readPending(m_own); });
    }
    const quint16 port = listenPort();
    if (m_listener && m_boundPort == port && m_listener->state() == QAbstractSocket::BoundState)
        return true;
    delete m_listener;
    m_listener = new QUdpSocket(this);
    m_boundPort = 0;
    // Only for a service that answers at the fixed port: another program holding it is no failure.
    if (!m_listener->bind(QHostAddress::AnyIPv4, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        delete m_listener;
        m_listener = nullptr;
        return true;
    }
    m_boundPort = port;
    connect(m_listener, &QUdpSocket::readyRead, this, [this] { readPending(m_listener); });
    return true;
}

void ServiceClient::readPending(QUdpSocket *socket)
{
    // Called for the socket's readyRead only, and reads every datagram waiting: the socket signals
    // again only after it was read empty in this slot (a datagram taken elsewhere while the
    // notification was under way would leave it silent, and the next reply unnoticed until some
    // other event came).
    while (socket && socket->hasPendingDatagrams()) {
        const QNetworkDatagram dg = socket->receiveDatagram(ServiceDatagram::Size);
        if (!m_wait || m_replied)
            continue; // late or stray: nobody waits for it
        const ServiceDatagram reply = ServiceDatagram::decode(dg.data());
        // Our service tags its reply with the request's tag; a reply with another tag belongs to an
        // earlier request (or, at the fixed port, to another client). An untagged reply (a service
        // that does not tag) is taken as the answer.
        if (reply.RequestTag != 0 && reply.RequestTag != m_tag)
            continue;
        ReplyText = reply.MessageText;
        m_replied = true;
        m_wait->quit();
    }
}

QString ServiceClient::request(const QString &command, int timeoutMs, Status *status, QString *error)
{
    auto fail = [&](Status s, const QString &why) {
        if (status)
            *status = s;
        if (error)
            *error = why;
        return QString();
    };
    if (m_wait)
        return fail(Status::Failed, QStringLiteral("上一个请求仍在等待服务器应答"));
    QString why;
    if (!ensureSockets(&why))
        return fail(Status::Failed, why);
    ReplyText.clear();
    // Datagrams already waiting (late replies of earlier requests, strays) are taken through the
    // sockets' own notification now, before this request is sent.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    const QHostAddress server = m_server.isNull() ? serverAddress(&why) : m_server;
    if (server.isNull())
        return fail(Status::Failed, why);
    QString own;
    if (!GetLocalIPAddress(own))
        own = QStringLiteral("127.0.0.1");
    m_tag = m_nextTag++;
    if (m_nextTag == 0)
        m_nextTag = 1;
    ServiceDatagram dg(own, command);
    dg.RequestTag = m_tag;
    const QByteArray bytes = dg.encode();

    m_replied = false;
    for (int attempt = 0; attempt < 2 && !m_replied; ++attempt) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        m_wait = &loop;
        if (m_own->writeDatagram(bytes, server, servicePort()) != bytes.size()) {
            m_wait = nullptr;
            return fail(Status::Failed, QStringLiteral("无法发送请求：") + m_own->errorString());
        }
        timer.start(qMax(0, timeoutMs));
        // The reply wakes the loop through readPending; the timer ends it otherwise.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_wait = nullptr;
    }
    if (!m_replied)
        return fail(Status::TimedOut, QStringLiteral("服务器没有应答"));
    if (status)
        *status = Status::Ok;
    return ReplyText;
}
