#pragma once
// The client side of the exchange with the account-set service over UDP.
//
// A request is one ServiceDatagram sent to ReadServerIP() (empty means 127.0.0.1) at the ini port
// "ServicePort"/"Client" (default 5999) from a socket of this client's own (any free port). Each
// request carries a tag of its own (ServiceDatagram::RequestTag); our service answers a tagged
// request at the address and port it came from, so clients on one machine never take each other's
// replies. A service that answers at the fixed reply port instead (ini "ServicePort"/"Server",
// default 5998) is still heard there when that port can be bound. The reply is the first datagram
// that carries the request's tag (or none, from a service that does not tag); late replies of
// earlier requests and strays are dropped. When the time-out passes without a reply, the request is
// sent once more with the same tag and waited for once more, so that a reply that was only late
// (or a datagram lost on the way) does not count as a service that is not there; only then is the
// request TimedOut. The wait runs a local event loop woken by the reply itself. Input to the
// windows that comes meanwhile is handled after the wait.

#include <QHostAddress>
#include <QObject>
#include <QString>

class QEventLoop;
class QUdpSocket;

class ServiceClient : public QObject {
    Q_OBJECT
public:
    explicit ServiceClient(QObject *parent = nullptr);
    ~ServiceClient() override;

    enum class Status { Ok, TimedOut, Failed };

    // Sends the command and waits at most timeoutMs for the reply. Returns the reply's MessageText
    // (which may be empty). On TimedOut or Failed the result is empty and *error says why.
    QString request(const QString &command, int timeoutMs, Status *status = nullptr, QString *error = nullptr);

    // MessageText of the last reply; cleared before each request.
    QString ReplyText;

    // The address requests go to: ReadServerIP(), 127.0.0.1 when empty; host names are resolved.
    static QHostAddress serverAddress(QString *error = nullptr);
    static quint16 listenPort();  // ini "ServicePort"/"Server", default 5998 (replies of a service answering there)
    static quint16 servicePort(); // ini "ServicePort"/"Client", default 5999
    // Requests go to this address instead of serverAddress(); a null address: serverAddress() again.
    void setServer(const QHostAddress &address) { m_server = address; }

private:
    bool ensureSockets(QString *error);
    void readPending(QUdpSocket *socket);

    QUdpSocket *m_listener = nullptr; // the fixed reply port, when it could be bound
    QUdpSocket *m_own = nullptr;      // sends the requests and receives their replies
    QHostAddress m_server;            // null: serverAddress()
    quint16 m_boundPort = 0;
    QEventLoop *m_wait = nullptr; // set while a request waits for its reply
    bool m_replied = false;
    quint32 m_tag = 0;            // tag of the request waiting
    quint32 m_nextTag = 1;
};
