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

// The same server's "postgres" database, for creating and dropping account-set databases.
QString adminConnection(const QMap<QString, QString> &kv)
{
    QString admin = QStringLiteral("Driver=QPSQL");
    for (auto it = kv.cbegin(); it != kv.cend(); ++it) {
        if (it.key() == QLatin1String("driver") || it.key() == QLatin1String("database") || it.key() == QLatin1String("options"))
            continue;
        admin += QLatin1Char(';') + it.key() + QLatin1Char('=') + it.value();
    }
    return admin + QStringLiteral(";Database=postgres");
}

const QRegularExpression &plainDatabaseName()
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return plain;
}

// Makes a missing PostgreSQL database on the same server; *made tells whether this call made it.
bool createPostgresDatabase(const QString &connStr, QString *error, bool *made)
{
    *made = false;
    const auto kv = Database::parseConnectionString(connStr);
    const QString dbName = kv.value(QStringLiteral("database"));
    if (!plainDatabaseName().match(dbName).hasMatch())
        return failWith(error, QStringLiteral("数据库名只能由字母、数字和下划线组成：") + dbName);
    Database db;
    if (!db.open(adminConnection(kv), error))
        return false;
    try {
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {dbName}).toInt() == 0) {
            db.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(dbName)); // name checked above
            *made = true;
        }
    } catch (const DbError &e) {
        return failWith(error, e.message());
    }
    return true;
}

// Takes away what a failed creation made: the database file (with its journal files) and the
// folders made for it, or the PostgreSQL database made for it.
class CreationUndo {
public:
    CreationUndo() = default;
    CreationUndo(const CreationUndo &) = delete;
    CreationUndo &operator=(const CreationUndo &) = delete;
    ~CreationUndo()
    {
        if (m_keep)
            return;
        if (!m_file.isEmpty()) {
            for (const char *suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(m_file + QLatin1String(suffix));
        }
        for (auto it = m_folders.crbegin(); it != m_folders.crend(); ++it)
            QDir().rmdir(*it);
        if (!m_database.isEmpty()) {
            const auto kv = Database::parseConnectionString(m_database);
            const QString dbName = kv.value(QStringLiteral("database"));
            Database admin;
            if (plainDatabaseName().match(dbName).hasMatch() && admin.open(adminConnection(kv))) {
                try {
                    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(dbName));
                } catch (const DbError &) {
                    // left for the administrator; the configuration does not name it
                }
            }
        }
    }
    // Makes the folder (and its missing parents), remembering those it made.
    bool makeFolder(const QString &path)
    {
        QStringList missing;
        for (QString p = QDir(path).absolutePath(); !QFileInfo::exists(p);) {
            missing.prepend(p);
            const QString up = QFileInfo(p).absolutePath();
            if (up == p)
                break;
            p = up;
        }
        if (!QDir().mkpath(path))
            return false;
        m_folders = missing;
        return true;
    }
    // A database file that does not exist yet.
    void noteFile(const QString &file)
    {
        if (!QFileInfo::exists(file))
            m_file = file;
    }
    void noteDatabase(const QString &connStr) { m_database = connStr; }
    void keep() { m_keep = true; }

private:
    QString m_file;
    QStringList m_folders;
    QString m_database;
    bool m_keep = false;
};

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
    const QString handedOut = cfg.resolvedConnection({name, connStr});
    // The client receives the connection string in one datagram: it must arrive whole.
    if (ServiceDatagram::fitted(handedOut, ServiceDatagram::MessageTextSize) != handedOut)
        return failWith(error, QStringLiteral("连接字符串过长（GBK 编码最多 255 字节）"));

    // What this call made is taken away again when a later step fails: creation changes nothing
    // unless it succeeds.
    CreationUndo undo;
    const bool postgres = Database::parseConnectionString(handedOut).value(QStringLiteral("driver")).compare(
                              QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0;
    if (!postgres) {
        const QString file = Database::parseConnectionString(handedOut).value(QStringLiteral("database"));
        if (file.isEmpty())
            return failWith(error, QStringLiteral("缺少数据库文件"));
        if (!undo.makeFolder(QFileInfo(file).absolutePath()))
            return failWith(error, QStringLiteral("无法创建文件夹：") + QFileInfo(file).absolutePath());
        undo.noteFile(file);
    }
    {
        Database db;
        if (!db.open(handedOut, &why)) {
            if (!postgres)
                return failWith(error, why);
            bool made = false;
            if (!createPostgresDatabase(handedOut, error, &made))
                return false;
            if (made)
                undo.noteDatabase(handedOut);
            if (!db.open(handedOut, error))
                return false;
        }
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
    cfg.accountSets.append({name, handedOut});
    if (!cfg.save(error))
        return false;
    undo.keep();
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
