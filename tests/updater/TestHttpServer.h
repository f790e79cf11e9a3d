#pragma once
// A small HTTP/1.1 server on loopback for the update tests: answers each path with a scripted
// response, records every request, and can stall (headers and part of the body, then silence) to
// make a client's read time-out fire.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

class TestHttpServer : public QObject {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool stall = false; // send the headers and half the body, then nothing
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
        s->write(head + r.body);
        s->disconnectFromHost();
    }

    QTcpServer *m_server = nullptr;
    QString m_scheme;
    QMap<QByteArray, Response> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
};

// A SOAP answer of GetUpdateList carrying `list` (escaped as the text of "UpdateList").
inline QByteArray soapAnswer(const QString &ns, const QString &list)
{
    QString escaped = list.toHtmlEscaped();
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                          "<GetUpdateListResponse xmlns=\"%1\"><GetUpdateListResult>1</GetUpdateListResult>"
                          "<UpdateList>%2</UpdateList></GetUpdateListResponse></soap:Body></soap:Envelope>")
        .arg(ns, escaped)
        .toUtf8();
}
