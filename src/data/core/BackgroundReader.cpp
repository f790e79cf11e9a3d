#include "BackgroundReader.h"

#include "Database.h"

#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QUuid>

// Lives on the reader's thread: owns the connection and runs one request after the other.
class BackgroundWorker : public QObject {
public:
    BackgroundWorker(QString connStr, std::shared_ptr<std::atomic<quint64>> generation)
        : m_connStr(std::move(connStr))
        , m_generation(std::move(generation))
    {
    }
    ~BackgroundWorker() override { m_db.reset(); }

    // Runs on the worker thread. Returns the error message, or empty on success.
    QString run(quint64 generation, const std::function<void(const Database &)> &work)
    {
        for (int attempt = 0;; ++attempt) {
            if (generation != m_generation->load())
                return QString(); // superseded before it began: nothing to do
            m_interrupted.store(false);
            m_running.store(generation);
            QString error;
            try {
                if (const QString e = ensureOpen(); !e.isEmpty())
                    error = e;
                else
                    work(*m_db);
            } catch (const DbError &e) {
                error = e.message();
            } catch (const std::exception &e) {
                error = QString::fromLocal8Bit(e.what());
            }
            m_running.store(0);
            // An interruption meant for the request before this one may reach this one's first
            // statement; such a request is still wanted and runs again once.
            if (!error.isEmpty() && m_interrupted.load() && generation == m_generation->load() && attempt == 0)
                continue;
            return error;
        }
    }

    // Any thread: interrupts the statement of a request that is no longer wanted.
    void interrupt()
    {
        const quint64 running = m_running.load();
        if (!running || running == m_generation->load())
            return;
        m_interrupted.store(true);
        QMutexLocker lock(&m_interruptMutex);
        if (m_interrupter)
            m_interrupter();
    }

private:
    QString ensureOpen()
    {
        if (m_db && m_db->isOpen())
            return QString();
        m_db = std::make_unique<Database>();
        QString err;
        if (!m_db->open(m_connStr, &err)) {
            m_db.reset();
            return err.isEmpty() ? QStringLiteral("无法连接数据库") : err;
        }
        QMutexLocker lock(&m_interruptMutex);
        m_interrupter = m_db->sql().interrupter(m_db->handle());
        return QString();
    }

    QString m_connStr;
    std::shared_ptr<std::atomic<quint64>> m_generation;
    std::unique_ptr<Database> m_db;
    std::atomic<quint64> m_running{0};
    std::atomic<bool> m_interrupted{false};
    QMutex m_interruptMutex;
    std::function<void()> m_interrupter;
};

BackgroundReader::BackgroundReader(const QString &connStr, QObject *parent)
    : QObject(parent)
    , m_connStr(connStr)
    , m_thread(new QThread)
    , m_generation(std::make_shared<std::atomic<quint64>>(0))
{
    m_worker = new BackgroundWorker(connStr, m_generation);
    m_worker->moveToThread(m_thread);
    m_thread->setObjectName(QStringLiteral("BackgroundReader"));
    m_thread->start();
}

BackgroundReader::~BackgroundReader()
{
    cancel();
    // The worker ends on its own thread (it owns a connection made there).
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { delete w; }, Qt::QueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void BackgroundReader::start(std::function<void(const Database &)> work, std::function<void()> deliver,
                             std::function<void(const QString &)> failed)
{
    const quint64 generation = ++*m_generation;
    m_worker->interrupt();
    setBusy(true);
    QPointer<BackgroundReader> self(this);
    BackgroundWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [self, worker, generation, work = std::move(work), deliver = std::move(deliver),
         failed = std::move(failed)] {
            const QString error = worker->run(generation, work);
            if (!self)
                return;
            QMetaObject::invokeMethod(
                self.data(),
                [self, generation, error, deliver, failed] {
                    if (self)
                        self->finished(generation, error, deliver, failed);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void BackgroundReader::finished(quint64 generation, const QString &error, const std::function<void()> &deliver,
                                const std::function<void(const QString &)> &failed)
{
    if (generation != m_generation->load())
        return; // superseded or cancelled: the user no longer waits for it
    setBusy(false);
    if (error.isEmpty())
        deliver();
    else if (failed)
        failed(error);
}

void BackgroundReader::cancel()
{
    ++*m_generation;
    m_worker->interrupt();
    setBusy(false);
}

void BackgroundReader::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}
