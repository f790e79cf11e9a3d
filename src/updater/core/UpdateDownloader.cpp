#include "UpdateDownloader.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

UpdateDownloader::UpdateDownloader(QObject *parent) : QObject(parent), m_nam(new QNetworkAccessManager(this))
{
}

UpdateDownloader::~UpdateDownloader()
{
    abort();
}

void UpdateDownloader::abort()
{
    m_aborted = true;
    if (m_reply)
        m_reply->abort();
}

QString UpdateDownloader::sha256(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

bool UpdateDownloader::download(const QUrl &url, QByteArray &data, QString *error)
{
    data.clear();
    m_aborted = false;
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        if (error)
            *error = QStringLiteral("下载地址不正确: ") + url.toString();
        return false;
    }
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setMaximumRedirectsAllowed(10);
    req.setTransferTimeout(m_timeoutMs); // time-out of a transfer that stops receiving data
    QNetworkReply *reply = m_nam->get(req);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &UpdateDownloader::progress);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QNetworkReply::NetworkError err = reply->error();
    QString text = reply->errorString();
    if (err == QNetworkReply::OperationCanceledError && !m_aborted)
        text = QStringLiteral("下载超时(%1秒内没有收到数据)").arg(m_timeoutMs / 1000.0);
    if (err == QNetworkReply::NoError)
        data = reply->readAll();
    reply->deleteLater();
    m_reply = nullptr;
    if (m_aborted) {
        if (error)
            *error = QStringLiteral("下载已取消");
        return false;
    }
    if (err != QNetworkReply::NoError) {
        if (error)
            *error = text;
        return false;
    }
    return true;
}
