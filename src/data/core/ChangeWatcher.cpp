/*
 * Collects commits made by other connections and coalesces them into one changed() signal. It
 * learns of them either by subscribing to the database's notification channel or by polling a
 * data-version query. notice() and poll() both feed pend(), which ORs the flags and starts a
 * single-shot gather timer; flush() then emits once and clears them. attach() must run first,
 * since both sources read m_db.
 */
#include "ChangeWatcher.h"

#include "Database.h"

ChangeWatcher::ChangeWatcher(QObject *parent)
    : QObject(parent)
{
    m_poll.setInterval(PollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &ChangeWatcher::poll);
    m_gather.setSingleShot(true);
    m_gather.setInterval(GatherMs);
    connect(&m_gather, &QTimer::timeout, this, &ChangeWatcher::flush);
}

void ChangeWatcher::attach(const Database &db)
{
    m_db = &db;
    // Reset first so a reattach never compares versions across two connections; with a notice
    // channel it stays -1, and the first poll() only takes a baseline.
    m_version = -1;
    if (!db.isOpen())
        return;
    const QString channel = db.noticeChannel();
    if (!channel.isEmpty()) {
        QSqlDriver *driver = db.handle().driver();
        // Skipping an existing subscription lets attach() run again on the same connection without
        // subscribing twice; UniqueConnection likewise keeps a single slot connection.
        if (!driver->subscribedToNotifications().contains(channel)) {
            driver->subscribeToNotification(channel);
            connect(driver, &QSqlDriver::notification, this, &ChangeWatcher::notice, Qt::UniqueConnection);
        }
        return;
    }
    m_version = dataVersion();
}

void ChangeWatcher::setPolling(bool on)
{
    if (on && !m_poll.isActive())
        m_poll.start();
    else if (!on)
        m_poll.stop();
}

qint64 ChangeWatcher::dataVersion() const
{
    const QString q = m_db ? m_db->sql().dataVersionQuery() : QString();
    if (q.isEmpty() || !m_db->isOpen())
        return -1;
    try {
        return m_db->scalar(q).toLongLong();
    } catch (const DbError &) {
        return -1; // busy or gone: look again next time
    }
}

bool ChangeWatcher::poll()
{
    const qint64 v = dataVersion();
    if (v < 0)
        return false;
    // The first successful look only records a baseline; afterwards any different number, such as
    // 41 then 42, counts as a commit elsewhere, and both flags are raised since the table is
    // unknown.
    const bool changedElsewhere = m_version >= 0 && v != m_version;
    m_version = v;
    if (changedElsewhere)
        pend(true, true);
    return changedElsewhere;
}

void ChangeWatcher::signalsFor(const QString &table, bool &accounts, bool &journal)
{
    const QString t = table.toLower();
    // Flags are only ever set, never cleared, so callers start them false; a table outside these
    // lists sets neither, and notice() then drops it.
    if (t.isEmpty() || t == QLatin1String("balance") || t == QLatin1String("accounttransfer")) {
        accounts = journal = true;
    } else if (t == QLatin1String("account")) {
        accounts = true;
    } else if (t == QLatin1String("accountreceivable") || t == QLatin1String("accountpayable")
               || t == QLatin1String("receivereg") || t == QLatin1String("payreg") || t == QLatin1String("balancetype")
               || t == QLatin1String("reconcilematch") || t == QLatin1String("bankstatement")) {
        journal = true;
    }
}

void ChangeWatcher::notice(const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload)
{
    if (!m_db || name != m_db->noticeChannel() || source == QSqlDriver::SelfSource)
        return;
    bool accounts = false, journal = false;
    signalsFor(Database::parseNotice(payload.toString()).first, accounts, journal);
    if (accounts || journal)
        pend(accounts, journal);
}

void ChangeWatcher::pend(bool accounts, bool journal)
{
    m_accounts = m_accounts || accounts;
    m_journal = m_journal || journal;
    // The timer is not restarted while it runs, so a steady stream of notices still flushes every
    // GatherMs instead of being postponed indefinitely.
    if (!m_gather.isActive())
        m_gather.start();
}

void ChangeWatcher::flush()
{
    // Flags are cleared before emitting, so a notice arriving while the slots run starts a new
    // burst instead of being lost.
    const bool accounts = std::exchange(m_accounts, false);
    const bool journal = std::exchange(m_journal, false);
    if (accounts || journal)
        emit changed(accounts, journal);
}
