#pragma once
// Reads that can take longer than a frame run here, off the GUI thread, on a connection of their own
// to the same account set. One reader serves one purpose of a window (its footer sums, its
// statistics, ...): a new request supersedes the one still waiting or running, whose result is
// then dropped and whose statement is interrupted, so a window only ever shows the answer to the
// question the user asks now. Results and errors are delivered on the thread that owns the reader.

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Database;
class QThread;
class BackgroundWorker;

class BackgroundReader : public QObject {
    Q_OBJECT
public:
    // connStr: the account set's connection string (Database::connectionString()).
    explicit BackgroundReader(const QString &connStr, QObject *parent = nullptr);
    ~BackgroundReader() override; // cancels and waits for the worker to end

    // Runs `work` on the reader's connection. `done` gets its result on this object's thread, or
    // `failed` the message of the DbError (or of a failed connection) it threw. Neither runs when the
    // request was superseded or cancelled meanwhile, or when the reader is gone.
    template <class T>
    void read(std::function<T(const Database &)> work, std::function<void(T)> done,
              std::function<void(const QString &)> failed = {})
    {
        auto result = std::make_shared<std::optional<T>>();
        start([work = std::move(work), result](const Database &db) { result->emplace(work(db)); },
              [done = std::move(done), result] {
                  if (done && *result)
                      done(std::move(**result));
              },
              std::move(failed));
    }

    // Drops the request in flight (no callback runs) and interrupts its statement.
    void cancel();
    bool isBusy() const { return m_busy; }
    QString connectionString() const { return m_connStr; }

signals:
    // True while a request is waiting or running (a window shows its busy mark).
    void busyChanged(bool busy);

private:
    void start(std::function<void(const Database &)> work, std::function<void()> deliver,
               std::function<void(const QString &)> failed);
    void setBusy(bool busy);
    void finished(quint64 generation, const QString &error, const std::function<void()> &deliver,
                  const std::function<void(const QString &)> &failed);

    QString m_connStr;
    QThread *m_thread = nullptr;
    BackgroundWorker *m_worker = nullptr;
    std::shared_ptr<std::atomic<quint64>> m_generation;
    bool m_busy = false;
};
