#pragma once
// Fetches one file of the update into memory: HTTP or HTTPS GET, redirects followed (never from
// HTTPS down to HTTP), a read time-out (no data for that long ends the download), progress as bytes
// received against the announced size. The wait keeps the event loop running so the window repaints
// and its "关闭" still works (abort()).

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class UpdateDownloader : public QObject {
    Q_OBJECT
public:
    explicit UpdateDownloader(QObject *parent = nullptr);
    ~UpdateDownloader() override;

    void setReadTimeout(int ms) { m_timeoutMs = ms; }
    int readTimeout() const { return m_timeoutMs; }

    // False with the error's text on failure (and after abort()).
    bool download(const QUrl &url, QByteArray &data, QString *error = nullptr);
    void abort();

    // The SHA-256 digest of `data` as lower-case hex.
    static QString sha256(const QByteArray &data);

signals:
    void progress(qint64 received, qint64 total); // total -1 when not announced

private:
    QNetworkAccessManager *m_nam;
    QPointer<QNetworkReply> m_reply;
    int m_timeoutMs = 30000;
    bool m_aborted = false;
};
