#include "AccountSetService.h"

#include "ServiceConfig.h"
#include "ServiceDatagram.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <cstdio>

AccountSetService::AccountSetService(const QString &configPath, QObject *parent)
    : QObject(parent)
    , m_configPath(configPath)
{
}

bool AccountSetService::listen(const QHostAddress &address, quint16 port, quint16 replyPort, QString *error)
{
    delete m_socket;
    m_socket = new QUdpSocket(this);
    if (!m_socket->bind(address, port)) {
        if (error)
            *error = m_socket->errorString();
        delete m_socket;
        m_socket = nullptr;
        return false;
    }
    m_address = address;
    m_replyPort = replyPort;
    connect(m_socket, &QUdpSocket::readyRead, this, &AccountSetService::readPending);
    return true;
}

quint16 AccountSetService::port() const
{
    return m_socket ? m_socket->localPort() : 0;
}

QString AccountSetService::joinNames(const QStringList &names)
{
    QString out;
    for (const QString &n : names) {
        const QString next = out.isEmpty() ? n : out + QLatin1Char('|') + n;
        // A name that does not fit whole is left out rather than sent cut.
        if (ServiceDatagram::gbkCut(next, ServiceDatagram::MessageTextSize).size() < ServiceDatagram::gbkCut(next, 100000).size())
            break;
        out = next;
    }
    return out;
}

bool AccountSetService::admits(const QHostAddress &sender) const
{
    if (sender.isLoopback())
        return true;
    ServiceConfig cfg;
    if (!ServiceConfig::load(m_configPath, cfg))
        return false;
    for (const QString &a : cfg.allow) {
        if (QHostAddress(a).isEqual(sender, QHostAddress::TolerantConversion))
            return true;
    }
    return false;
}

bool AccountSetService::answer(const QString &command, QString *reply) const
{
    ServiceConfig cfg;
    QString why;
    if (!ServiceConfig::load(m_configPath, cfg, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        cfg = ServiceConfig();
    }
    if (command == QLatin1String("GetAccount")) {
        QStringList names;
        for (const auto &s : cfg.accountSets)
            names << s.name;
        *reply = joinNames(names);
        return true;
    }
    static const QString getConn = QStringLiteral("GetConn:");
    if (command.startsWith(getConn)) {
        const auto *set = cfg.find(command.mid(getConn.size()));
        const QString conn = set ? cfg.resolvedConnection(*set) : QString();
        // A connection string that would arrive cut is refused rather than sent broken.
        if (conn.isEmpty() || ServiceDatagram::fitted(conn, ServiceDatagram::MessageTextSize) != conn)
            *reply = QStringLiteral("0");
        else
            *reply = conn;
        return true;
    }
    return false;
}

void AccountSetService::readPending()
{
    while (m_socket && m_socket->hasPendingDatagrams()) {
        // Read one byte more than the record, so a longer datagram is recognised and dropped.
        const QNetworkDatagram dg = m_socket->receiveDatagram(ServiceDatagram::Size + 1);
        if (!dg.isValid() || dg.data().size() != ServiceDatagram::Size || !admits(dg.senderAddress()))
            continue;
        const ServiceDatagram request = ServiceDatagram::decode(dg.data());
        const QString command = request.MessageText;
        QString reply;
        if (!answer(command, &reply)) {
            emit handled(command, QString());
            continue;
        }
        ServiceDatagram out(m_address.toString(), reply);
        out.RequestTag = request.RequestTag; // the client matches the reply to its request
        const QByteArray bytes = out.encode();
        // A tagged request is answered where it came from (each client its own socket); an untagged
        // one at the fixed reply port, where such a client listens.
        m_socket->writeDatagram(bytes, dg.senderAddress(), request.RequestTag != 0 ? quint16(dg.senderPort()) : m_replyPort);
        emit handled(command, reply);
    }
}
