#pragma once
// The client side of the exchange with the account-set service over UDP.
//
// A request is one ServiceDatagram sent to ReadServerIP() (empty means 127.0.0.1) at the ini port
// "ServicePort"/"Client" (default 5999). Replies arrive on a listener bound to the ini port
// "ServicePort"/"Server" (default 5998) when the first request is sent; it stays bound and is bound
// again when that setting changes. Each request carries a tag of its own (ServiceDatagram::RequestTag)
// and its reply is the first datagram that carries the same tag (or none, from a service that does
// not tag); late replies of earlier requests and strays are dropped. The wait runs a local event loop
// woken by the reply itself; it ends at the reply or at the time-out. Input to the windows that comes
// meanwhile is handled after the wait.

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
    static quint16 listenPort();  // ini "ServicePort"/"Server", default 5998
    static quint16 servicePort(); // ini "ServicePort"/"Client", default 5999

private:
    bool ensureListening(QString *error);
    void readPending();

    QUdpSocket *m_listener = nullptr;
    QUdpSocket *m_sender = nullptr;
    quint16 m_boundPort = 0;
    QEventLoop *m_wait = nullptr; // set while a request waits for its reply
    bool m_replied = false;
    quint32 m_tag = 0;            // tag of the request waiting
    quint32 m_nextTag = 1;
};
