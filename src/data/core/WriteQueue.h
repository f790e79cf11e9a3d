#pragma once
// Writers of one SQLite account set in arrival order. SQLite's own wait for its write lock polls
// with growing sleeps, so a writer that has just finished and writes again usually takes the lock
// before one that has waited for seconds. Writers therefore line up first in a queue kept in a
// small file next to the database ("<file>-writers"): each takes the next ticket (a counter in the
// file, under a short lock) and holds the lock of its ticket's byte until its transaction ends; it
// may begin its write once the byte of the ticket before it is free. The byte locks belong to the
// open file (OFD locks), so two connections of one process queue like two processes, and a writer
// that dies frees its place at once. The queue only orders: the database's own lock still
// serialises the writes, so a writer that gives up or a program that does not queue can never
// make two writes overlap.

#include <QString>

#include <functional>

class WriteQueue {
public:
    WriteQueue() = default;
    ~WriteQueue();
    WriteQueue(const WriteQueue &) = delete;
    WriteQueue &operator=(const WriteQueue &) = delete;

    // Uses the queue of this database file (empty: no queue; enter() then returns at once).
    void open(const QString &databaseFile);
    void close();

    // Takes a ticket and waits until the writers before it are done, at most waitMs. Returns false
    // past the wait (the place is given up). `waiting` (when given) is called once when the wait
    // has lasted NoticeAfterMs, and then again every few milliseconds while it goes on.
    bool enter(int waitMs, const std::function<void()> &waiting = {});
    // Gives up the place (the transaction ended). Harmless when not entered.
    void leave();

    static constexpr int NoticeAfterMs = 500;

private:
    int m_fd = -1;
    qint64 m_slot = -1; // the byte held while entered
};
