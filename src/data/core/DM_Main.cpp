#include "DM_Main.h"

#include "BalanceRecalc.h"
#include "ChangeLog.h"
#include "ChangeWatcher.h"
#include "ServiceClient.h"

#include <QSet>
#include <QSqlRecord>

// The recomputation of running balances (Recalc*) lives in DM_MainRecalc.cpp.

namespace {

TDM_Main *s_instance = nullptr;

// The rights added to UserInfo by the upgrade, in the order they are added.
const QStringList &rightColumns()
{
    static const QStringList cols = {
        QStringLiteral("AccountViewRight"), QStringLiteral("AccountEditRight"),
        QStringLiteral("BalanceViewRight"), QStringLiteral("BalanceEditRight"),
        QStringLiteral("ReceiveViewRight"), QStringLiteral("ReceiveEditRight"),
        QStringLiteral("PayViewRight"), QStringLiteral("PayEditRight"),
        QStringLiteral("CapitalViewRight"), QStringLiteral("CapitalEditRight"),
        QStringLiteral("BalanceReportRight"), QStringLiteral("ReceiveReportRight"),
        QStringLiteral("PayReportRight")};
    return cols;
}

// Tables that receive the category column BalanceTypeID.
const QStringList &categoryTables()
{
    static const QStringList t = {QStringLiteral("ReceiveReg"), QStringLiteral("PayReg"),
                                  QStringLiteral("AccountReceivable"), QStringLiteral("AccountPayable")};
    return t;
}

bool isEmptyTable(const Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong() == 0;
}

// What the upgrade still has to do on a database.
struct UpgradePlan {
    bool seedSex = false;
    bool seedTypes = false;
    bool seedBanks = false;
    bool seedCustomField = false;
    QStringList categoryColumn; // tables lacking BalanceTypeID
    bool examRight = false;
    QStringList rights;         // right columns missing from UserInfo
    bool sysConfig = false;
    bool importBatch = false;   // the record of imports (ImportBatch, ImportBatchEntry)
    bool monthSums = false;     // the journal's monthly sums and their triggers
    bool changeLog = false;     // the change log (操作日志)

    bool any() const
    {
        return seedSex || seedTypes || seedBanks || seedCustomField || !categoryColumn.isEmpty() || examRight
            || !rights.isEmpty() || sysConfig || importBatch || monthSums || changeLog;
    }
};

UpgradePlan probe(const Database &db)
{
    UpgradePlan p;
    p.seedSex = isEmptyTable(db, QStringLiteral("SexDic"));
    p.seedTypes = isEmptyTable(db, QStringLiteral("BalanceType"));
    p.seedBanks = isEmptyTable(db, QStringLiteral("BankInfo"));
    p.seedCustomField = isEmptyTable(db, QStringLiteral("BalanceCustomField"));
    for (const QString &t : categoryTables()) {
        if (!db.hasColumn(t, QStringLiteral("BalanceTypeID")))
            p.categoryColumn << t;
    }
    const QStringList userCols = db.columnsOf(QStringLiteral("UserInfo"));
    p.examRight = !userCols.contains(QStringLiteral("ExamRight"), Qt::CaseInsensitive);
    for (const QString &c : rightColumns()) {
        if (!userCols.contains(c, Qt::CaseInsensitive))
            p.rights << c;
    }
    p.sysConfig = !db.tableExists(QStringLiteral("SysConfig"));
    p.importBatch = !db.tableExists(QStringLiteral("ImportBatch"));
    p.monthSums = !db.sql().balanceMonthSumStatements().isEmpty() && !db.tableExists(QStringLiteral("BalanceMonthSum"));
    p.changeLog = !db.tableExists(QStringLiteral("ChangeLog"));
    return p;
}

void addIntegerColumn(const Database &db, const QString &table, const QString &column)
{
    db.exec(db.sql().addColumn(table, column, QStringLiteral("integer")));
}

void createSysConfig(const Database &db)
{
    const QString idColumn = db.sql().identityColumn(QStringLiteral("ID"));
    db.exec(QStringLiteral("CREATE TABLE SysConfig (%1, GroupName varchar(50), ItemName varchar(50), "
                           "ItemValue varchar(100))").arg(idColumn));
    // One row per setting, also when two workstations read a new setting at the same moment.
    db.exec(QStringLiteral("CREATE UNIQUE INDEX IX_SysConfig_Item ON SysConfig (GroupName, ItemName)"));
}

// One row per import of entries, and the entries each import stored (for undoing it).
void createImportBatch(const Database &db)
{
    db.exec(QStringLiteral("CREATE TABLE ImportBatch (%1, FileName varchar(255), UserNum integer, "
                           "Workstation varchar(50), ImportTime varchar(19), RowCount integer)")
                .arg(db.sql().identityColumn(QStringLiteral("BatchID"))));
    db.exec(QStringLiteral("CREATE TABLE ImportBatchEntry (BatchID integer NOT NULL, BalanceID integer NOT NULL)"));
    db.exec(QStringLiteral("CREATE INDEX IX_ImportBatchEntry_Batch ON ImportBatchEntry (BatchID)"));
}

// Serialises concurrent upgrades of one database; called first in the upgrade's transaction.
void lockForUpgrade(const Database &db)
{
    for (const QString &s : db.sql().upgradeLockStatements())
        db.exec(s);
}

void applyUpgrade(const Database &db, const UpgradePlan &p)
{
    // 1. reference tables
    if (p.seedSex) {
        db.exec(QStringLiteral("INSERT INTO SexDic (SexID, SexName) VALUES (?, ?)"), {1, QStringLiteral("男")});
        db.exec(QStringLiteral("INSERT INTO SexDic (SexID, SexName) VALUES (?, ?)"), {0, QStringLiteral("女")});
    }
    if (p.seedTypes) {
        struct Seed {
            const char16_t *name;
            int type;
            int isStat;
        };
        static const Seed seeds[] = {{u"销售回款", 1, 1}, {u"资金转入", 1, 0}, {u"初始余额", 1, 0}, {u"采购付款", 2, 1},
                                     {u"资金转出", 2, 0}, {u"办公用品", 2, 0}, {u"差旅费", 2, 0}};
        for (const Seed &s : seeds) {
            db.exec(QStringLiteral("INSERT INTO BalanceType (BalanceTypeName, ParentBalanceTypeID, Type, IsStat, "
                                   "IsSystemType) VALUES (?, 0, ?, ?, 1)"),
                    {QString::fromUtf16(s.name), s.type, s.isStat});
        }
    }
    if (p.seedBanks) {
        static const char16_t *const banks[] = {u"中国银行", u"中国工商银行", u"中国建设银行", u"中国农业银行", u"交通银行"};
        for (const char16_t *b : banks)
            db.exec(QStringLiteral("INSERT INTO BankInfo (BankName) VALUES (?)"), {QString::fromUtf16(b)});
    }
    // 2. the custom-field row
    if (p.seedCustomField) {
        db.exec(QStringLiteral("INSERT INTO BalanceCustomField (FieldName1, FieldName2, FieldName3, FieldName4, FieldName5, "
                               "Visible1, Visible2, Visible3, Visible4, Visible5, Type1, Type2, Type3, Type4, Type5) "
                               "VALUES (?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1)"),
                {QStringLiteral("自定义字段一"), QStringLiteral("自定义字段二"), QStringLiteral("自定义字段三"),
                 QStringLiteral("自定义字段四"), QStringLiteral("自定义字段五")});
    }
    // 3. category column of receivables, payables and their settlements (each table checked alone)
    for (const QString &t : p.categoryColumn)
        addIntegerColumn(db, t, QStringLiteral("BalanceTypeID"));
    // 4. audit right: user 1 holds it, nobody else
    if (p.examRight) {
        addIntegerColumn(db, QStringLiteral("UserInfo"), QStringLiteral("ExamRight"));
        db.exec(QStringLiteral("UPDATE UserInfo SET ExamRight = 0"));
        db.exec(QStringLiteral("UPDATE UserInfo SET ExamRight = 1 WHERE UserID = 1"));
    }
    // 5. module rights: user 1 holds every new right, nobody else
    if (!p.rights.isEmpty()) {
        QStringList zero, one;
        for (const QString &c : p.rights) {
            addIntegerColumn(db, QStringLiteral("UserInfo"), c);
            zero << c + QStringLiteral(" = 0");
            one << c + QStringLiteral(" = 1");
        }
        db.exec(QStringLiteral("UPDATE UserInfo SET ") + zero.join(QStringLiteral(", ")));
        db.exec(QStringLiteral("UPDATE UserInfo SET ") + one.join(QStringLiteral(", ")) + QStringLiteral(" WHERE UserID = 1"));
    }
    // 6. the settings table
    if (p.sysConfig)
        createSysConfig(db);
    // 7. the record of imports
    if (p.importBatch)
        createImportBatch(db);
    // 7. the journal's monthly sums, filled from the entries already there
    if (p.monthSums) {
        for (const QString &s : db.sql().balanceMonthSumStatements())
            db.exec(s);
        BalanceRecalc::rebuildMonthSums(db);
    }
    // 8. the change log
    if (p.changeLog)
        ChangeLog::createTable(db);
}

void checkSettingText(const QString &group, const QString &item, const QString &value)
{
    if (group.size() > 50 || item.size() > 50)
        throw DbError(QStringLiteral("设置项名称过长（最多 50 个字符）"));
    if (value.size() > 100)
        throw DbError(QStringLiteral("设置值过长（最多 100 个字符）"));
}

// Inserts the setting unless a row for it exists; true when this call inserted it.
bool insertSettingOnce(const Database &db, const QString &group, const QString &item, const QString &value)
{
    const QString sql = db.sql().insertIgnoringDuplicates(
        QStringLiteral("INSERT INTO SysConfig (ItemValue, GroupName, ItemName) SELECT ?, ?, ? "
                       "WHERE NOT EXISTS (SELECT 1 FROM SysConfig WHERE GroupName = ? AND ItemName = ?)"));
    return db.execAffected(sql, {value, group, item, group, item}) > 0;
}

std::optional<QString> findSetting(const Database &db, const QString &group, const QString &item)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT ItemValue FROM SysConfig WHERE GroupName = ? AND ItemName = ? ORDER BY ID"),
                          {group, item});
    if (q.next())
        return q.value(0).toString();
    return std::nullopt;
}

} // namespace

TDM_Main::TDM_Main(QObject *parent)
    : QObject(parent)
    , m_service(new ServiceClient(this))
    , m_watcher(new ChangeWatcher(this))
{
    // Another workstation's commit becomes the same notices as one of this workstation's own.
    connect(m_watcher, &ChangeWatcher::changed, this, [this](bool accounts, bool journal) {
        if (accounts)
            NotifyAccountsChanged();
        if (journal)
            NotifyJournalChanged(true);
    });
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
    // Read-only on a current database.
    if (!probe(db).any())
        return;
    Database::Transaction tx(db);
    lockForUpgrade(db);
    // Another connection may have upgraded meanwhile: look again under the lock.
    applyUpgrade(db, probe(db));
    tx.commit();
}

QString TDM_Main::ReadSysConfig(const Database &db, const QString &group, const QString &item, const QString &defaultValue)
{
    checkSettingText(group, item, defaultValue);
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
    if (db.execAffected(update, {value, group, item}) == 0 && !insertSettingOnce(db, group, item, value))
        db.exec(update, {value, group, item});
    const auto itemJson = [](const QString &v) { return ChangeLog::json(QJsonObject{{QStringLiteral("ItemValue"), v}}); };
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
        text += QLatin1Char(',') + c.second;
        text += QLatin1Char(',');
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
