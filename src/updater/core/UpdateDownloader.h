#pragma once
// The network side of the online update: the list request and the file downloads, HTTP or HTTPS,
// redirects followed (never from HTTPS down to HTTP). Every transfer has
//   - a read time-out (no data for that long ends it),
//   - an overall deadline (a server sending a byte now and then cannot keep it alive), and
//   - a size cap checked while the bytes come.
// A file goes to a temporary file beside its target, its SHA-256 computed on the way, and takes the
// target's name only when size and digest are those of the list: it is never held whole in memory.
// The waits keep the event loop running so the window repaints and "关闭" works (abort()).

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

class UpdateDownloader : public QObject {
    Q_OBJECT
public:
    explicit UpdateDownloader(QObject *parent = nullptr);
    ~UpdateDownloader() override;

    void setReadTimeout(int ms) { m_timeoutMs = ms; }
    int readTimeout() const { return m_timeoutMs; }
    // A file's deadline: baseMs plus its size at minBytesPerSecond.
    void setFileDeadline(int baseMs, qint64 minBytesPerSecond);
    int fileDeadlineMs(qint64 size) const;

    // Downloads `url` to `targetFile`: at most maxBytes, and it must have that many bytes and the
    // SHA-256 digest `sha256` (lower-case hex). False with the reason (naming the file) otherwise,
    // and after abort(); the target is then untouched.
    bool download(const QUrl &url, const QString &targetFile, qint64 maxBytes, const QString &sha256,
                  QString *error = nullptr);

    // Posts `body` and reads the answer, at most maxBytes within deadlineMs. The answer is kept
    // also on an HTTP error status (a SOAP fault comes with 500); *httpFailed tells such a status or
    // a failed connection.
    bool post(const QNetworkRequest &request, const QByteArray &body, QByteArray &answer, qint64 maxBytes, int deadlineMs,
              QString *error, bool *httpFailed);
    void abort();
    bool aborted() const { return m_aborted; }

    // The SHA-256 digest of `data` as lower-case hex.
    static QString sha256(const QByteArray &data);

signals:
    void progress(qint64 received, qint64 total); // total -1 when not announced

private:
    enum class End { Done, Failed, Aborted, TimedOut, TooLarge, Idle };
    // Runs the reply to its end within the limits, handing each piece of data to `sink` (false from
    // the sink stops the transfer as failed).
    End run(QNetworkReply *reply, qint64 maxBytes, int deadlineMs, const std::function<bool(const QByteArray &)> &sink);

    QNetworkAccessManager *m_nam;
    QPointer<QNetworkReply> m_reply;
    int m_timeoutMs = 30000;
    int m_fileBaseMs = 60000;
    qint64 m_minRate = 16 * 1024;
    bool m_aborted = false;
};
