#pragma once
// The UDP side of the account-set service. Every request is one 357-byte ServiceDatagram:
//   "GetAccount"        → the names of the account sets joined by "|"
//   "GetConn:" + name   → the set's connection string, or "0" for a set it will not hand out
// The reply is one 357-byte datagram sent to the requester's address. A tagged request
// (ServiceDatagram::RequestTag) is answered at the port it came from, with its tag, so that
// several clients on one machine each receive their own replies; an untagged request (a client
// that listens at the fixed reply port) is answered at the reply port. Requests
// from addresses other than loopback and the configuration's allow-list, datagrams that are not
// exactly 357 bytes and unknown commands get no reply.

#include <QHostAddress>
#include <QObject>
#include <QString>

class QUdpSocket;

class AccountSetService : public QObject {
    Q_OBJECT
public:
    explicit AccountSetService(const QString &configPath, QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port, quint16 replyPort, QString *error = nullptr);
    quint16 port() const;
    QHostAddress address() const { return m_address; }

    // The answer to one command; false when the command gets no reply. Reads the configuration.
    bool answer(const QString &command, QString *reply) const;

    // Whether a request from this address is admitted.
    bool admits(const QHostAddress &sender) const;

    // The "GetAccount" answer for these names: whole names only, within the 255-byte message field.
    static QString joinNames(const QStringList &names);

signals:
    // One request handled (reply empty when it got none); for logging and tests.
    void handled(const QString &command, const QString &reply);

private:
    void readPending();

    QString m_configPath;
    QUdpSocket *m_socket = nullptr;
    QHostAddress m_address;
    quint16 m_replyPort = 5998;
};
