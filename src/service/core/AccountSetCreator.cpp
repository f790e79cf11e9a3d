#include "AccountSetCreator.h"

#include "GbkText.h"
#include "Database.h"
#include "DM_Main.h"
#include "Schema.h"
#include "ServiceConfig.h"
#include "ServiceDatagram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool failWith(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// Makes a missing PostgreSQL database on the same server (connecting to its "postgres" database).
bool createPostgresDatabase(const QString &connStr, QString *error)
{
    auto kv = Database::parseConnectionString(connStr);
    const QString dbName = kv.value(QStringLiteral("database"));
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!plain.match(dbName).hasMatch())
        return failWith(error, QStringLiteral("数据库名只能由字母、数字和下划线组成：") + dbName);
    QString admin = QStringLiteral("Driver=QPSQL");
    for (auto it = kv.cbegin(); it != kv.cend(); ++it) {
        if (it.key() == QLatin1String("driver") || it.key() == QLatin1String("database") || it.key() == QLatin1String("options"))
            continue;
        admin += QLatin1Char(';') + it.key() + QLatin1Char('=') + it.value();
    }
    admin += QStringLiteral(";Database=postgres");
    Database db;
    if (!db.open(admin, error))
        return false;
    try {
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {dbName}).toInt() == 0)
            db.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(dbName)); // name checked above
    } catch (const DbError &e) {
        return failWith(error, e.message());
    }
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
    return QStringLiteral("Driver=QSQLITE;Database=") + QFileInfo(file).absoluteFilePath();
}

QString AccountSetCreator::postgresConnection(const QString &connStr)
{
    return QStringLiteral("Driver=QPSQL;") + connStr;
}

bool AccountSetCreator::create(const QString &configPath, const QString &name, const QString &connStr, QString *error)
{
    const QString bad = checkName(name);
    if (!bad.isEmpty())
        return failWith(error, bad);
    ServiceConfig cfg;
    QString why;
    if (!ServiceConfig::load(configPath, cfg, &why))
        return failWith(error, why);
    if (cfg.find(name))
        return failWith(error, QStringLiteral("帐套已存在：") + name);
    // The client receives the connection string in one datagram: it must arrive whole.
    const QString handedOut = cfg.resolvedConnection({name, connStr});
    if (ServiceDatagram::fitted(handedOut, ServiceDatagram::MessageTextSize) != handedOut)
        return failWith(error, QStringLiteral("连接字符串过长（GBK 编码最多 255 字节）"));

    const bool postgres = Database::parseConnectionString(handedOut).value(QStringLiteral("driver")).compare(
                              QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0;
    if (!postgres) {
        const QString file = Database::parseConnectionString(handedOut).value(QStringLiteral("database"));
        if (file.isEmpty())
            return failWith(error, QStringLiteral("缺少数据库文件"));
        QDir().mkpath(QFileInfo(file).absolutePath());
    }
    Database db;
    if (!db.open(handedOut, &why)) {
        if (!postgres || !createPostgresDatabase(handedOut, error))
            return postgres ? false : failWith(error, why);
        if (!db.open(handedOut, error))
            return false;
    }
    try {
        if (db.tableExists(QStringLiteral("Account")))
            TDM_Main::UpgradeSchema(db); // an existing account set is registered as it is
        else
            Schema::createAccountSet(db);
    } catch (const DbError &e) {
        return failWith(error, e.message());
    }
    db.close();
    cfg.accountSets.append({name, connStr});
    return cfg.save(error);
}

bool AccountSetCreator::ensureConfig(const QString &configPath, QString *error, bool *created)
{
    if (created)
        *created = false;
    if (QFileInfo::exists(configPath))
        return true;
    ServiceConfig cfg;
    cfg.path = configPath;
    if (!cfg.save(error))
        return false;
    // The default set's file lies next to the configuration (stored relative to it).
    const QString file = DefaultSetName + QStringLiteral(".db");
    if (!create(configPath, DefaultSetName, QStringLiteral("Driver=QSQLITE;Database=") + file, error)) {
        QFile::remove(configPath); // the next start tries again
        return false;
    }
    if (created)
        *created = true;
    return true;
}
