#pragma once
// The data module: the shared connection ADOC_NSM of the account set, the exchange with the
// account-set service, the schema upgrade, the shared settings store (SysConfig), two small category
// queries, and the recomputation of running balances. It knows no windows: it reports through its
// signals and return values, and the window layer reacts. Drop-down lists come from LookupStore.

#include "Database.h"
#include "RecalcPlanner.h"

#include <QDate>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

class ChangeWatcher;
class ServiceClient;

class TDM_Main : public QObject {
    Q_OBJECT
public:
    explicit TDM_Main(QObject *parent = nullptr);
    ~TDM_Main() override;

    // The one instance of the process (created by the start-up); tests may create their own.
    static TDM_Main *instance();
    static void setInstance(TDM_Main *dm);

    // The shared connection of the current account set.
    Database ADOC_NSM;

    // --- account-set service -------------------------------------------------------------------
    // The raw answer to "GetAccount" (empty when no reply came).
    QString GetAccountSetList();
    // The raw answer to "GetAccount" from the service this workstation finds: the one at ServerIP
    // when that is set; else the one on this machine, asked at 127.0.0.1 first and then at this
    // machine's own address, whose address is then kept as ServerIP. *answered: some service
    // answered (an empty answer then means that it has no account set).
    QString FindAccountSets(bool *answered = nullptr);
    // The raw answer to "GetConn:" + name; empty and *timedOut = true when no reply came (then
    // serverSettingsRequested() has been emitted).
    QString RequestConnectionString(const QString &name, bool *timedOut = nullptr);

    enum class ConnectResult { Ok, Refused, Failed };
    // Connects ADOC_NSM to the named account set and runs UpgradeSchema. Refused when the service
    // answers "0" (the window shows RefusedMessage); Failed with the reason in *error otherwise.
    ConnectResult ConnectAccountSet(const QString &name, QString *error = nullptr);
    static inline const QString RefusedMessage = QStringLiteral("服务器端服务未开启，无法连接数据库！");
    // Opens ADOC_NSM directly with a connection string (tests, the embedded set) and upgrades it.
    bool ConnectWithString(const QString &connStr, QString *error = nullptr);

    // Waits for service replies, in milliseconds, with the event loop running.
    int accountListTimeoutMs = 3000;
    int connStringTimeoutMs = 3000;

    // --- schema and settings -------------------------------------------------------------------
    // Completes the schema of a connection (Schema::upgrade): described tables and columns it lacks,
    // seed rows. Checks before each change; on a current database it only reads. Throws DbError.
    static void UpgradeSchema(const Database &db);
    // Settings shared by the workstations (table SysConfig). Reading a missing item inserts it with
    // the default, exactly once (a unique index keeps one row per item even when two workstations
    // race). Values are bound, stored verbatim; group and item at most 50 characters, values at most
    // 100: longer texts throw DbError and write nothing.
    QString ReadSysConfig(const QString &group, const QString &item, const QString &defaultValue);
    void WriteSysConfig(const QString &group, const QString &item, const QString &value);
    static QString ReadSysConfig(const Database &db, const QString &group, const QString &item, const QString &defaultValue);
    static void WriteSysConfig(const Database &db, const QString &group, const QString &item, const QString &value);

    // --- small shared queries ------------------------------------------------------------------
    int FindBalanceTypeIdByName(const QString &name) const;
    QString ListSubBalanceTypeNames(int balanceTypeId) const;
    // The same on any connection (core code and tests that hold their own Database).
    static int FindBalanceTypeIdByName(const Database &db, const QString &name);
    static QString ListSubBalanceTypeNames(const Database &db, int balanceTypeId);

    // --- running balances ----------------------------------------------------------------------
    void RecalcTotalBalance(const QDate &fromDate);
    void RecalcTotalBalanceAll();
    void RecalcAccountBalance(int accountId, bool refreshJournal, const QDate &fromDate);
    void RecalcAccountBalanceAll(int accountId, bool refreshJournal);
    // RecalcTotalBalance and RecalcAccountBalance of every account from fromDate (an invalid date:
    // from the first entry) in one pass over the journal; for callers that recompute them together.
    void RecalcAll(const QDate &fromDate, bool refreshJournal);
    // Runs a plan of the recomputation planner: several accounts in the combined pass, one account
    // and the total each in its own.
    void ApplyRecalc(const RecalcPlan &plan);

    // --- change notices ------------------------------------------------------------------------
    // Stores call these when they change accounts or entries. Inside a transaction of ADOC_NSM the
    // notices are collected and sent once after the outermost commit (accountsChanged first, then
    // journalChanged with reload when any asked for it); a rollback sends nothing. Outside a
    // transaction they are sent at once.
    void NotifyAccountsChanged();
    void NotifyJournalChanged(bool reload);

    // Listens for the other workstations' commits on ADOC_NSM (ConnectWithString starts it): they
    // arrive as accountsChanged and journalChanged(true), gathered so that a burst of commits
    // reloads each window once.
    void StartChangeWatch();
    ChangeWatcher *changeWatcher() const { return m_watcher; }

signals:
    // Account balances or the account list changed: open account windows refresh.
    void accountsChanged();
    // Entries changed; reload = the journal window should reload now (ReloadJournal).
    void journalChanged(bool reload);
    // No reply to "GetConn:": the window layer opens the server settings dialog.
    void serverSettingsRequested();

private:
    void queueNotices();

    ServiceClient *m_service = nullptr;
    ChangeWatcher *m_watcher = nullptr;
    struct PendingNotices {
        bool queued = false;
        bool accounts = false;
        bool journal = false;
        bool reload = false;
    } m_pending;
};

#define DM_Main (TDM_Main::instance())
