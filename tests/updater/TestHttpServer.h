#pragma once
// A small HTTP/1.1 server on loopback for the update tests: answers each path with a scripted
// response, records every request, and can stall (headers and part of the body, then silence) to
// make a client's read time-out fire, or trickle (one byte of the body now and then, so that no read
// time-out ever fires). The lists it gives are signed with a key of the tests' own.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <openssl/evp.h>

#include <memory>

class TestHttpServer : public QObject {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool stall = false; // send the headers and half the body, then nothing
        int trickleMs = 0;  // send the body one byte every trickleMs
    };
    struct Request {
        QByteArray method, path, body;
        QMap<QByteArray, QByteArray> headers; // names lower-cased
    };

    // Plain HTTP, or HTTPS with `tls` (certificate and key).
    explicit TestHttpServer(const QSslConfiguration *tls = nullptr)
    {
        if (tls) {
            auto *ssl = new QSslServer(this);
            ssl->setSslConfiguration(*tls);
            m_server = ssl;
        } else {
            m_server = new QTcpServer(this);
        }
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *s = m_server->nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
            }
        });
        m_server->listen(QHostAddress::LocalHost);
        m_scheme = tls ? QStringLiteral("https") : QStringLiteral("http");
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(m_scheme).arg(m_server->serverPort()).arg(path);
    }
    void route(const QByteArray &path, const Response &r) { m_routes[path] = r; }
    void redirect(const QByteArray &path, const QString &to)
    {
        Response r;
        r.status = 302;
        r.headers.append({"Location", to.toUtf8()});
        m_routes[path] = r;
    }
    const QList<Request> &requests() const { return m_requests; }

private:
    void onRead(QTcpSocket *s)
    {
        QByteArray &buf = m_buffers[s];
        buf += s->readAll();
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request req;
        const QList<QByteArray> lines = buf.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        req.method = first.value(0);
        req.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                req.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        const qsizetype length = req.headers.value("content-length", "0").toLongLong();
        if (buf.size() < end + 4 + length)
            return;
        req.body = buf.mid(end + 4, length);
        m_buffers.remove(s);
        m_requests.append(req);
        const Response r = m_routes.value(req.path, Response{404, "not found", {}, false});
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Other") + "\r\n";
        head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        for (const auto &h : r.headers)
            head += h.first + ": " + h.second + "\r\n";
        if (!r.stall)
            head += "Connection: close\r\n";
        head += "\r\n";
        if (r.stall) {
            s->write(head + r.body.left(r.body.size() / 2));
            return; // the rest never comes
        }
        if (r.trickleMs > 0) {
            s->write(head);
            auto *timer = new QTimer(s);
            auto sent = std::make_shared<qsizetype>(0);
            connect(timer, &QTimer::timeout, s, [s, body = r.body, sent] {
                if (*sent < body.size())
                    s->write(body.mid((*sent)++, 1));
            });
            timer->start(r.trickleMs);
            return;
        }
        s->write(head + r.body);
        s->disconnectFromHost();
    }

    QTcpServer *m_server = nullptr;
    QString m_scheme;
    QMap<QByteArray, Response> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
};

// The tests' own Ed25519 key pair, made once: the stand-in for the vendor's.
inline EVP_PKEY *testSigningKey()
{
    static EVP_PKEY *key = [] {
        EVP_PKEY *k = nullptr;
        EVP_PKEY_CTX *c = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        if (!c || EVP_PKEY_keygen_init(c) != 1 || EVP_PKEY_keygen(c, &k) != 1)
            qFatal("cannot make an Ed25519 key");
        EVP_PKEY_CTX_free(c);
        return k;
    }();
    return key;
}
inline QByteArray testPublicKey()
{
    QByteArray out(32, '\0');
    size_t n = size_t(out.size());
    EVP_PKEY_get_raw_public_key(testSigningKey(), reinterpret_cast<unsigned char *>(out.data()), &n);
    return out;
}
inline QByteArray testSignature(const QByteArray &message)
{
    QByteArray sig(64, '\0');
    size_t n = size_t(sig.size());
    EVP_MD_CTX *c = EVP_MD_CTX_new();
    if (EVP_DigestSignInit(c, nullptr, nullptr, nullptr, testSigningKey()) != 1
        || EVP_DigestSign(c, reinterpret_cast<unsigned char *>(sig.data()), &n,
                          reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()))
               != 1)
        qFatal("cannot sign");
    EVP_MD_CTX_free(c);
    return sig;
}

// A SOAP answer of GetUpdateList carrying `list` (escaped as the text of "UpdateList") and its
// signature; an empty signature is left out.
inline QByteArray soapAnswer(const QString &ns, const QString &list, const QByteArray &signature)
{
    const QString sig = signature.isEmpty() ? QString()
        : QStringLiteral("<UpdateListSignature>%1</UpdateListSignature>").arg(QString::fromLatin1(signature.toBase64()));
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                          "<GetUpdateListResponse xmlns=\"%1\"><GetUpdateListResult>1</GetUpdateListResult>"
                          "<UpdateList>%2</UpdateList>%3</GetUpdateListResponse></soap:Body></soap:Envelope>")
        .arg(ns, list.toHtmlEscaped(), sig)
        .toUtf8();
}
// The same signed with the tests' key.
inline QByteArray soapAnswer(const QString &ns, const QString &list)
{
    return soapAnswer(ns, list, testSignature(list.toUtf8()));
}
