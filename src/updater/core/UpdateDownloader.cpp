/*
 * Runs HTTP transfers through one network access manager and a private event loop. download() and
 * post() each build a request and hand the reply to run(), then turn run()'s End value into a
 * message. run() gives each arriving piece to a sink while it watches the size cap and a
 * single-shot deadline; the request's transfer time-out covers idle reads. abort() may be called
 * while run() waits, and each public call resets m_aborted, so an abort made before a call has no
 * effect on it.
 */
#include "UpdateDownloader.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

UpdateDownloader::UpdateDownloader(QObject *parent) : QObject(parent), m_nam(new QNetworkAccessManager(this))
{
}

UpdateDownloader::~UpdateDownloader()
{
    // Ends a transfer that is still running so that a waiting run() can return.
    abort();
}

void UpdateDownloader::abort()
{
    m_aborted = true;
    // m_reply is a QPointer, so it is null outside run() or once the reply is destroyed. Aborting
    // the reply makes it emit finished, which quits run()'s loop.
    if (m_reply)
        m_reply->abort();
}

void UpdateDownloader::setFileDeadline(int baseMs, qint64 minBytesPerSecond)
{
    m_fileBaseMs = baseMs;
    // Clamped to at least 1, so fileDeadlineMs() never divides by zero.
    m_minRate = std::max<qint64>(1, minBytesPerSecond);
}

int UpdateDownloader::fileDeadlineMs(qint64 size) const
{
    // With a base of 60000 ms and a rate of 16384 B/s, a 1638400-byte file gets 60000 +
    // 1638400*1000/16384 = 160000 ms. An unknown size of -1 counts as 0 and gets only the base.
    return int(std::min<qint64>(INT_MAX, m_fileBaseMs + std::max<qint64>(0, size) * 1000 / m_minRate));
}

QString UpdateDownloader::sha256(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

UpdateDownloader::End UpdateDownloader::run(QNetworkReply *reply, qint64 maxBytes, int deadlineMs,
                                            const std::function<bool(const QByteArray &)> &sink)
{
    m_reply = reply;
    End end = End::Done;
    qint64 received = 0;
    // Only the first reason is kept. Aborting the reply ends the loop, and its cancel error is not
    // later read as Idle, because end is no longer Done.
    const auto stop = [&](End why) {
        if (end == End::Done)
            end = why;
        reply->abort();
    };
    connect(reply, &QNetworkReply::downloadProgress, this, &UpdateDownloader::progress);
    const auto take = [&] {
        const QByteArray piece = reply->readAll();
        received += piece.size();
        // The running total is checked before the sink sees the piece, so the piece that crosses
        // the cap is never written. With a cap of 1000, pieces of 600 and 600 reach 1200, and the
        // second piece is dropped as TooLarge.
        if (maxBytes >= 0 && received > maxBytes)
            stop(End::TooLarge);
        else if (!piece.isEmpty() && !sink(piece))
            stop(End::Failed);
    };
    // take and the timeout lambda capture run()'s locals by reference, so they are valid only
    // while run() is on the stack.
    connect(reply, &QNetworkReply::readyRead, this, take);
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [&] { stop(End::TimedOut); });
    deadline.start(deadlineMs);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The wait is skipped when the reply has already finished or abort() came first. exec()
    // returns on finished.
    if (!reply->isFinished() && !m_aborted)
        loop.exec();
    // Data still buffered when finished fires reaches the sink here, but not after a stop.
    if (end == End::Done && !m_aborted && reply->bytesAvailable() > 0)
        take(); // what came with the end
    // A user abort outranks every other reason, even a completed transfer.
    if (m_aborted) {
        reply->abort();
        end = End::Aborted;
    } else if (end == End::Done && reply->error() == QNetworkReply::OperationCanceledError) {
        end = End::Idle; // the read time-out of the request
    } else if (end == End::Done && reply->error() != QNetworkReply::NoError) {
        end = End::Failed;
    }
    // Cuts every connection to this object, including the lambdas, so that a reply kept alive
    // until deleteLater cannot reach locals that are gone.
    disconnect(reply, nullptr, this, nullptr);
    m_reply = nullptr;
    return end;
}

bool UpdateDownloader::download(const QUrl &url, const QString &targetFile, qint64 maxBytes, const QString &sha256,
                                QString *error)
{
    m_aborted = false;
    const QString name = QFileInfo(targetFile).fileName();
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Any other scheme is refused before a file is created.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return fail(QStringLiteral("下载地址不正确: ") + url.toString());
    // QSaveFile writes to a temporary file. The target changes only on commit().
    QSaveFile out(targetFile);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("无法写入文件") + targetFile);
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setMaximumRedirectsAllowed(10);
    req.setTransferTimeout(m_timeoutMs); // time-out of a transfer that stops receiving data
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 written = 0;
    QNetworkReply *reply = m_nam->get(req);
    // With maxBytes -1 the deadline is only the base time.
    const int deadlineMs = fileDeadlineMs(maxBytes);
    // Each piece is hashed and written as it comes. A short write returns false, so run() stops as
    // Failed.
    const End end = run(reply, maxBytes, deadlineMs, [&](const QByteArray &piece) {
        hash.addData(piece);
        written += piece.size();
        return out.write(piece) == piece.size();
    });
    const QString errText = reply->errorString();
    reply->deleteLater();
    // Any end other than Done discards the temporary file.
    if (end != End::Done)
        out.cancelWriting();
    switch (end) {
    case End::Done: break;
    case End::Aborted: return fail(QStringLiteral("下载已取消"));
    case End::Idle: return fail(QStringLiteral("下载超时(%1秒内没有收到数据)").arg(m_timeoutMs / 1000.0));
    case End::TimedOut:
        return fail(QStringLiteral("下载文件%1超时(%2秒内没有下载完成)").arg(name).arg(deadlineMs / 1000.0));
    case End::TooLarge:
        return fail(QStringLiteral("文件%1超过升级列表中的大小(%2字节),已拒绝该文件!").arg(name).arg(maxBytes));
    // A write error is reported first, because a failing write also ends as Failed.
    case End::Failed: return fail(out.error() != QFileDevice::NoError ? out.errorString() : errText);
    }
    // With maxBytes -1 only the digest is compared. The hex is lower-case, matching the list's
    // lower-cased value.
    if ((maxBytes >= 0 && written != maxBytes) || QString::fromLatin1(hash.result().toHex()) != sha256) {
        // What arrived is not the file the list describes: it never takes the file's name.
        out.cancelWriting();
        return fail(QStringLiteral("文件") + name + QStringLiteral("校验失败,下载的内容与升级列表不符,已拒绝该文件!"));
    }
    if (!out.commit())
        return fail(out.errorString());
    return true;
}

bool UpdateDownloader::post(const QNetworkRequest &request, const QByteArray &body, QByteArray &answer, qint64 maxBytes,
                            int deadlineMs, QString *error, bool *httpFailed)
{
    m_aborted = false;
    answer.clear();
    *httpFailed = false;
    QNetworkReply *reply = m_nam->post(request, body);
    // This sink never refuses, so Failed here comes only from the reply's error.
    const End end = run(reply, maxBytes, deadlineMs, [&](const QByteArray &piece) {
        answer += piece;
        return true;
    });
    const QString errText = reply->errorString();
    reply->deleteLater();
    const auto fail = [&](const QString &why) {
        answer.clear();
        if (error)
            *error = why;
        return false;
    };
    switch (end) {
    case End::Done: return true;
    case End::Aborted: return fail(QStringLiteral("已取消"));
    case End::Idle: return fail(QStringLiteral("连接超时(%1秒内没有收到数据)").arg(m_timeoutMs / 1000.0));
    case End::TimedOut: return fail(QStringLiteral("连接超时(%1秒内没有得到完整的应答)").arg(deadlineMs / 1000.0));
    case End::TooLarge: return fail(QStringLiteral("应答超过%1字节").arg(maxBytes));
    // Failed does not clear the answer, so a body sent with an HTTP error status reaches the
    // caller. A connection failure also lands here, with an empty or partial answer.
    case End::Failed: break;
    }
    *httpFailed = true;
    if (error)
        *error = errText;
    return false;
}
