#include "AccountSetCreator.h"

#include "Backup.h"
#include "GbkText.h"
#include "NewSetTarget.h"
#include "Database.h"
#include "DM_Main.h"
#include "Schema.h"
#include "ServiceConfig.h"
#include "ServiceDatagram.h"
#include "SetFileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool failWith(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// The configuration a new set goes into and the connection string it is registered with; false
// with the reason when the name or the string cannot be used.
bool prepareNewSet(const QString &configPath, const QString &name, const QString &connStr, ServiceConfig &cfg,
                   QString &handedOut, QString *error)
{
    const QString bad = AccountSetCreator::checkName(name);
    if (!bad.isEmpty())
        return failWith(error, bad);
    QString why;
    if (!QFileInfo::exists(configPath)) {
        // A new configuration holds the new set only; it is written when the set stands.
        cfg.path = QFileInfo(configPath).absoluteFilePath();
    } else if (!ServiceConfig::load(configPath, cfg, &why)) {
        return failWith(error, why);
    }
    if (cfg.find(name))
        return failWith(error, QStringLiteral("帐套已存在：") + name);
    // The set is registered with an absolute file, so that it does not depend on the folder the
    // service is started from.
    handedOut = cfg.resolvedConnection({name, connStr});
    // The client receives the connection string in one datagram: it must arrive whole.
    if (ServiceDatagram::fitted(handedOut, ServiceDatagram::MessageTextSize) != handedOut)
        return failWith(error, QStringLiteral("连接字符串过长（GBK 编码最多 255 字节）"));
    return true;
}

} // namespace

QString AccountSetCreator::checkName(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("帐套名称不能为空");
    if (name.contains(QLatin1Char('|')))
        return QStringLiteral("帐套名称不能包含“|”");
    if (FromGbk(ToGbk(name)) != name)
        return QStringLiteral("帐套名称含有无法以 GBK 传送的字符");
    const QString request = QStringLiteral("GetConn:") + name;
    if (ServiceDatagram::fitted(request, ServiceDatagram::MessageTextSize) != request)
        return QStringLiteral("帐套名称过长（GBK 编码最多 247 字节）");
    return QString();
}

QString AccountSetCreator::sqliteConnection(const QString &file)
{
    return NewSetTarget::sqliteConnection(file);
}

QString AccountSetCreator::postgresConnection(const QString &connStr)
{
    return NewSetTarget::postgresConnection(connStr);
}

bool AccountSetCreator::create(const QString &configPath, const QString &name, const QString &connStr, QString *error)
{
    ServiceConfig cfg;
    QString handedOut;
    if (!prepareNewSet(configPath, name, connStr, cfg, handedOut, error))
        return false;

    // What this call made is taken away again when a later step fails: creation changes nothing
    // unless it succeeds.
    NewSetTarget target;
    {
        Database db;
        if (!target.open(db, handedOut, error))
            return false;
        try {
            if (db.tableExists(QStringLiteral("Account"))) {
                TDM_Main::UpgradeSchema(db); // an existing account set is registered as it is
            } else {
                Database::Transaction tx(db);
                Schema::createAccountSet(db);
                tx.commit();
            }
        } catch (const DbError &e) {
            return failWith(error, e.message());
        }
    }
    const auto kv = Database::parseConnectionString(handedOut);
    if (kv.value(QStringLiteral("driver")).compare(QLatin1String("QSQLITE"), Qt::CaseInsensitive) == 0) {
        // Every cashier of the service's group writes the set (and the journal files SQLite makes).
        if (!SetFileAccess::shareWithGroup(kv.value(QStringLiteral("database")), error))
            return false;
    }
    cfg.accountSets.append({name, handedOut});
    if (!cfg.save(error))
        return false;
    target.keep();
    return true;
}

bool AccountSetCreator::restore(const QString &configPath, const QString &name, const QString &backupFile,
                                const QString &connStr, QString *error)
{
    ServiceConfig cfg;
    QString handedOut;
    if (!prepareNewSet(configPath, name, connStr, cfg, handedOut, error))
        return false;

    Backup::Restored restored;
    try {
        restored = Backup::restore(backupFile, handedOut);
    } catch (const DbError &e) {
        return failWith(error, e.message());
    }
    cfg.accountSets.append({name, restored.connection});
    if (cfg.save(error))
        return true;
    // The set stands but no configuration names it: a SQLite file made here goes again.
    if (!NewSetTarget::isPostgres(restored.connection))
        QFile::remove(Database::parseConnectionString(restored.connection).value(QStringLiteral("database")));
    return false;
}

bool AccountSetCreator::backup(const QString &configPath, const QString &name, const QString &file, QString *summary,
                               QString *error)
{
    ServiceConfig cfg;
    if (!ServiceConfig::load(configPath, cfg, error))
        return false;
    const ServiceConfig::AccountSet *set = cfg.find(name);
    if (!set)
        return failWith(error, QStringLiteral("没有此帐套：") + name);
    try {
        const Backup::Written w = Backup::write(cfg.resolvedConnection(*set), file, name);
        if (summary)
            *summary = QStringLiteral("%1\n大小：%2 字节\nSHA-256：%3").arg(w.file).arg(w.bytes).arg(w.sha256);
    } catch (const DbError &e) {
        return failWith(error, e.message());
    }
    return true;
}

bool AccountSetCreator::ensureConfig(const QString &configPath, QString *error, bool *created)
{
    if (created)
        *created = false;
    if (QFileInfo::exists(configPath)) {
        // A file written by an earlier version may still be readable by others.
        if (!ServiceConfig::restrictToOwner(configPath))
            return failWith(error, QStringLiteral("无法限制配置文件的访问权限：") + configPath);
        return true;
    }
    // The default set's file lies next to the configuration.
    const QString file = QFileInfo(configPath).absoluteDir().absoluteFilePath(DefaultSetName + QStringLiteral(".db"));
    if (!create(configPath, DefaultSetName, sqliteConnection(file), error))
        return false; // nothing written: the next start tries again
    if (created)
        *created = true;
    return true;
}
