/*
 * Implements the data module's connection lifecycle, settings store and two category queries.
 * Connecting asks the account-set service for a connection string, opens ADOC_NSM, upgrades its
 * schema and only then attaches the ChangeWatcher. The watcher's changed() signal is routed into
 * the same NotifyAccountsChanged and NotifyJournalChanged calls that local writes use. Settings go
 * through findSetting and insertSettingOnce, so concurrent workstations end with one row per item.
 */
#include "DM_Main.h"

#include "ChangeLog.h"
#include "ChangeWatcher.h"
#include "FieldLimits.h"
#include "IniStore.h"
#include "Schema.h"
#include "ServiceClient.h"
#include "Workstation.h"

#include <QSet>
#include <QSqlRecord>

// The recomputation of running balances (Recalc*) lives in DM_MainRecalc.cpp.

namespace {

// Set by the first module constructed or by setInstance(); cleared only by the destructor of the
// module it points to.
TDM_Main *s_instance = nullptr;

void checkSettingText(const QString &group, const QString &item, const QString &value)
{
    // Checks lengths against SysConfig's limits before any query, so an overlong text writes
    // nothing.
    FieldLimits(QStringLiteral("SysConfig")).require({{QStringLiteral("GroupName"), group, QStringLiteral("设置项名称")},
                                                      {QStringLiteral("ItemName"), item, QStringLiteral("设置项名称")},
                                                      {QStringLiteral("ItemValue"), value, QStringLiteral("设置值")}});
}

// Inserts the setting unless a row for it exists; true when this call inserted it.
bool insertSettingOnce(const Database &db, const QString &group, const QString &item, const QString &value)
{
    const QString sql = db.sql().insertIgnoringDuplicates(
        QStringLiteral("INSERT INTO SysConfig (ItemValue, GroupName, ItemName) SELECT ?, ?, ? "
                       "WHERE NOT EXISTS (SELECT 1 FROM SysConfig WHERE GroupName = ? AND ItemName = ?)"));
    // Group and item are bound twice, once for the new row and once for the NOT EXISTS check; zero
    // affected rows means a row was already there.
    return db.execAffected(sql, {value, group, item, group, item}) > 0;
}

std::optional<QString> findSetting(const Database &db, const QString &group, const QString &item)
{
    std::optional<QString> value;
    db.forEachRow(QStringLiteral("SELECT ItemValue FROM SysConfig WHERE GroupName = ? AND ItemName = ? ORDER BY ID"), {group, item},
                  [&](const QSqlQuery &q) {
                      // Only the first row by ID is kept, should more than one exist.
                      if (!value)
                          value = q.value(0).toString();
                  });
    return value;
}

} // namespace

TDM_Main::TDM_Main(QObject *parent)
    : QObject(parent)
    , m_service(new ServiceClient(this))
    , m_watcher(new ChangeWatcher(this))
{
    // Another workstation's commit becomes the same notices as one of this workstation's own.
    connect(m_watcher, &ChangeWatcher::changed, this, [this](bool accounts, bool journal) {
        // A remote change always asks the journal to reload, since which rows changed is not
        // known.
        if (accounts)
            NotifyAccountsChanged();
        if (journal)
            NotifyJournalChanged(true);
    });
    // The first module wins; a later one, as in tests, must call setInstance() to replace it.
    if (!s_instance)
        s_instance = this;
}

TDM_Main::~TDM_Main()
{
    if (s_instance == this)
        s_instance = nullptr;
}

TDM_Main *TDM_Main::instance()
{
    return s_instance;
}

void TDM_Main::setInstance(TDM_Main *dm)
{
    s_instance = dm;
}

// --- account-set service -----------------------------------------------------------------------

QString TDM_Main::GetAccountSetList()
{
    return m_service->request(QStringLiteral("GetAccount"), accountListTimeoutMs);
}

QString TDM_Main::FindAccountSets(bool *answered)
{
    // An empty candidate sends a null server address, the same value that is restored after each
    // attempt.
    QStringList candidates{QString()}; // the configured address
    // With no ServerIP configured, this machine is tried at loopback and then at its own address,
    // unless that address is also loopback.
    if (ReadServerIP().trimmed().isEmpty()) {
        candidates = {QStringLiteral("127.0.0.1")};
        QString own;
        if (GetLocalIPAddress(own) && !own.isEmpty() && !QHostAddress(own).isLoopback())
            candidates << own;
    }
    for (const QString &address : std::as_const(candidates)) {
        m_service->setServer(address.isEmpty() ? QHostAddress() : QHostAddress(address));
        ServiceClient::Status status = ServiceClient::Status::Ok;
        const QString reply = m_service->request(QStringLiteral("GetAccount"), accountListTimeoutMs, &status);
        m_service->setServer(QHostAddress());
        if (status == ServiceClient::Status::Ok) {
            // Only a discovered address is saved; the configured one is already in ServerIP.
            if (!address.isEmpty())
                WriteIni(QStringLiteral("System"), QStringLiteral("ServerIP"), address);
            if (answered)
                *answered = true;
            return reply;
        }
    }
    if (answered)
        *answered = false;
    return QString();
}

QString TDM_Main::RequestConnectionString(const QString &name, bool *timedOut)
{
    ServiceClient::Status status = ServiceClient::Status::Ok;
    const QString reply = m_service->request(QStringLiteral("GetConn:") + name, connStringTimeoutMs, &status);
    if (timedOut)
        *timedOut = status == ServiceClient::Status::TimedOut;
    if (status == ServiceClient::Status::TimedOut)
        emit serverSettingsRequested();
    return reply;
}

TDM_Main::ConnectResult TDM_Main::ConnectAccountSet(const QString &name, QString *error)
{
    // Closed first, so a failed attempt leaves no connection to the previous set open.
    ADOC_NSM.close();
    ServiceClient::Status status = ServiceClient::Status::Ok;
    QString why;
    const QString reply = m_service->request(QStringLiteral("GetConn:") + name, connStringTimeoutMs, &status, &why);
    if (status == ServiceClient::Status::TimedOut)
        emit serverSettingsRequested();
    if (status != ServiceClient::Status::Ok) {
        if (error)
            *error = why;
        return ConnectResult::Failed;
    }
    // The literal reply "0" is the service refusing, which is kept apart from an empty reply,
    // treated as a failure.
    if (reply == QLatin1String("0"))
        return ConnectResult::Refused;
    if (reply.isEmpty()) {
        if (error)
            *error = QStringLiteral("服务器没有返回连接字符串");
        return ConnectResult::Failed;
    }
    return ConnectWithString(reply, error) ? ConnectResult::Ok : ConnectResult::Failed;
}

bool TDM_Main::ConnectWithString(const QString &connStr, QString *error)
{
    if (!ADOC_NSM.open(connStr, error))
        return false;
    try {
        UpgradeSchema(ADOC_NSM);
    } catch (const DbError &e) {
        // A half-upgraded set is not used: the connection is closed again.
        if (error)
            *error = e.message();
        ADOC_NSM.close();
        return false;
    }
    // Watching starts only after a successful upgrade, so a set that failed to upgrade is never
    // watched.
    StartChangeWatch();
    return true;
}

void TDM_Main::StartChangeWatch()
{
    m_watcher->attach(ADOC_NSM);
}

// --- schema and settings -----------------------------------------------------------------------

void TDM_Main::UpgradeSchema(const Database &db)
{
    Schema::upgrade(db);
}

QString TDM_Main::ReadSysConfig(const Database &db, const QString &group, const QString &item, const QString &defaultValue)
{
    checkSettingText(group, item, defaultValue);
    // A stored value wins over the default, even when it is empty text.
    if (const auto v = findSetting(db, group, item))
        return *v;
    if (insertSettingOnce(db, group, item, defaultValue))
        return defaultValue;
    // Another workstation stored it a moment ago.
    return findSetting(db, group, item).value_or(defaultValue);
}

void TDM_Main::WriteSysConfig(const Database &db, const QString &group, const QString &item, const QString &value)
{
    checkSettingText(group, item, value);
    Database::Transaction tx(db);
    const std::optional<QString> old = findSetting(db, group, item);
    const QString update = QStringLiteral("UPDATE SysConfig SET ItemValue = ? WHERE GroupName = ? AND ItemName = ?");
    // Update first; if no row exists, insert; if that insert also adds nothing because another
    // workstation inserted meanwhile, update again so this value is the one kept.
    if (db.execAffected(update, {value, group, item}) == 0 && !insertSettingOnce(db, group, item, value))
        db.exec(update, {value, group, item});
    const auto itemJson = [](const QString &v) { return ChangeLog::json(QJsonObject{{QStringLiteral("ItemValue"), v}}); };
    // Logged as Updated with the old value when a row existed before, otherwise as Inserted with
    // empty before-text; the log commits together with the setting in one transaction.
    ChangeLog::record(db, QStringLiteral("SysConfig"), group + QLatin1Char('/') + item,
                      old ? ChangeLog::Updated : ChangeLog::Inserted, old ? itemJson(*old) : QString(), itemJson(value));
    tx.commit();
}

QString TDM_Main::ReadSysConfig(const QString &group, const QString &item, const QString &defaultValue)
{
    return ReadSysConfig(ADOC_NSM, group, item, defaultValue);
}

void TDM_Main::WriteSysConfig(const QString &group, const QString &item, const QString &value)
{
    WriteSysConfig(ADOC_NSM, group, item, value);
}

// --- small shared queries ----------------------------------------------------------------------

int TDM_Main::FindBalanceTypeIdByName(const QString &name) const
{
    return FindBalanceTypeIdByName(ADOC_NSM, name);
}

int TDM_Main::FindBalanceTypeIdByName(const Database &db, const QString &name)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT BalanceTypeID FROM BalanceType WHERE BalanceTypeName = ? "
                                                "ORDER BY BalanceTypeID"),
                                 {name});
    // 0 when no category has that name.
    return v.isValid() && !v.isNull() ? v.toInt() : 0;
}

QString TDM_Main::ListSubBalanceTypeNames(int balanceTypeId) const
{
    return ListSubBalanceTypeNames(ADOC_NSM, balanceTypeId);
}

namespace {

QString subTypeNames(const Database &db, int id, QSet<int> &seen)
{
    // A category that is its own ancestor would recurse without end: each category is visited once.
    seen.insert(id);
    QVector<QPair<int, QString>> children;
    QSqlQuery q = db.exec(QStringLiteral("SELECT BalanceTypeID, BalanceTypeName FROM BalanceType "
                                         "WHERE ParentBalanceTypeID = ? ORDER BY BalanceTypeID"),
                          {id});
    while (q.next())
        children.append({q.value(0).toInt(), q.value(1).toString()});
    QString text;
    for (const auto &c : children) {
        // Each name is wrapped in commas and its descendants follow directly: for children B and C
        // of the root, with D under B, this builds ",B,,D,,C,", which the replace turns into
        // ",B,D,C,"; the root itself is not listed.
        text += QLatin1Char(',') + c.second;
        text += QLatin1Char(',');
        // A category already visited is listed but not descended into again.
        if (!seen.contains(c.first))
            text += subTypeNames(db, c.first, seen);
    }
    // One left-to-right pass.
    text.replace(QStringLiteral(",,"), QStringLiteral(","));
    return text;
}

} // namespace

QString TDM_Main::ListSubBalanceTypeNames(const Database &db, int balanceTypeId)
{
    QSet<int> seen;
    return subTypeNames(db, balanceTypeId, seen);
}
