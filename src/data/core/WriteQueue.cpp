#include "WriteQueue.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr off_t CounterBytes = 8;
constexpr off_t FirstSlot = 64;
constexpr qint64 Slots = 1 << 16; // far more than writers can ever wait at once

bool lockRange(int fd, short type, off_t start, off_t len, bool wait)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

off_t slotByte(qint64 ticket)
{
    return FirstSlot + off_t(((ticket % Slots) + Slots) % Slots);
}

} // namespace

WriteQueue::~WriteQueue()
{
    close();
}

void WriteQueue::open(const QString &databaseFile)
{
    close();
    if (databaseFile.isEmpty() || databaseFile.startsWith(QLatin1Char(':')) || databaseFile.startsWith(QLatin1String("file:")))
        return;
    const QByteArray path = QFile::encodeName(databaseFile + QStringLiteral("-writers"));
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Without the file (a folder that cannot be written) the writers simply do not queue.
}

void WriteQueue::close()
{
    leave();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool WriteQueue::enter(int waitMs, const std::function<void()> &waiting)
{
    if (m_fd < 0 || m_slot >= 0)
        return true;
    // The ticket: read and count on under the counter's lock, and take the ticket's byte.
    if (!lockRange(m_fd, F_WRLCK, 0, CounterBytes, true))
        return true; // no locking on this file system: no queue
    quint64 counter = 0;
    if (pread(m_fd, &counter, sizeof counter, 0) != ssize_t(sizeof counter))
        counter = 0;
    const quint64 next = counter + 1;
    const bool counted = pwrite(m_fd, &next, sizeof next, 0) == ssize_t(sizeof next);
    const qint64 ticket = qint64(counter % quint64(Slots));
    const bool placed = counted && lockRange(m_fd, F_WRLCK, slotByte(ticket), 1, false);
    lockRange(m_fd, F_UNLCK, 0, CounterBytes, false);
    if (!placed)
        return true;
    m_slot = slotByte(ticket);

    // The writer before: its byte is free once it is done (or gone).
    const off_t before = slotByte(ticket - 1);
    QElapsedTimer t;
    t.start();
    int pause = 0;
    for (;;) {
        struct flock fl = {};
        fl.l_type = F_RDLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = before;
        fl.l_len = 1;
        if (fcntl(m_fd, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK)
            break;
        const qint64 waited = t.elapsed();
        if (waited >= waitMs) {
            leave();
            return false;
        }
        if (waited >= NoticeAfterMs && waiting)
            waiting();
        // Short sleeps: the next writer starts within a fraction of a millisecond of its turn.
        QThread::usleep(pause < 20 ? 100 : 500);
        ++pause;
    }
    return true;
}

void WriteQueue::leave()
{
    if (m_fd >= 0 && m_slot >= 0)
        lockRange(m_fd, F_UNLCK, m_slot, 1, false);
    m_slot = -1;
}
