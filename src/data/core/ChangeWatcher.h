#pragma once
// Hears the other workstations' commits on the shared connection and turns them into the notices
// the windows already obey (TDM_Main::accountsChanged, journalChanged). PostgreSQL: LISTEN on the
// account set's channel (the writers' transactions send one NOTIFY per table as they commit; the
// connection's own notices are ignored, its windows heard them already). SQLite: PRAGMA data_version,
// read at most once a second while polling is on (the main window turns it on while it is visible).
// Notices are gathered for a moment and raise one signal, so a burst of commits (an import on
// another workstation) reloads each window once.

#include <QObject>
#include <QSqlDriver>
#include <QTimer>

class Database;

class ChangeWatcher : public QObject {
    Q_OBJECT
public:
    explicit ChangeWatcher(QObject *parent = nullptr);

    // Watches the connection: subscribes to its notice channel, or takes its current data version.
    void attach(const Database &db);

    // Data-version polling (engines without notices), once per PollIntervalMs while on.
    static constexpr int PollIntervalMs = 1000;
    void setPolling(bool on);
    bool polling() const { return m_poll.isActive(); }
    // One look at the data version now; true when another connection committed since the last one.
    bool poll();

    // How long notices are gathered before the signal, in milliseconds.
    static constexpr int GatherMs = 150;

    // The signals a change of `table` calls for; an empty table name (unknown) calls for both.
    static void signalsFor(const QString &table, bool &accounts, bool &journal);

signals:
    // Once per gathered burst.
    void changed(bool accounts, bool journal);

private:
    void notice(const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload);
    void pend(bool accounts, bool journal);
    void flush();
    qint64 dataVersion() const;

    const Database *m_db = nullptr;
    QTimer m_poll;
    QTimer m_gather;
    qint64 m_version = -1;
    bool m_accounts = false;
    bool m_journal = false;
};
