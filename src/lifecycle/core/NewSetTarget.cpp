/*
 * Prepares the place where a new account set goes: a SQLite file with its folders, or a PostgreSQL
 * database. open is the entry point. For SQLite it creates missing folders and notes the file if
 * it did not exist yet. For PostgreSQL, a failed connection leads to creating the database through
 * an administrative connection to the "postgres" database. Unless keep() is called, the destructor
 * removes only what open created. The static helpers build and describe connection strings.
 */
#include "NewSetTarget.h"

#include "Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QRegularExpression &plainDatabaseName()
{
    // The name starts with a letter or underscore and has at most 63 characters. "radoda_2" passes
    // and "my-set" fails. It is checked before the name is put into quoted CREATE or DROP
    // statements.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return plain;
}

bool failWith(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

NewSetTarget::~NewSetTarget()
{
    // After keep() nothing is removed.
    if (m_keep)
        return;
    if (!m_file.isEmpty()) {
        for (const char *suffix : {"", "-wal", "-shm", "-journal", "-writers"})
            QFile::remove(m_file + QLatin1String(suffix));
    }
    // m_folders lists the outermost folder first, so the deepest is removed first. rmdir removes
    // only empty folders.
    for (auto it = m_folders.crbegin(); it != m_folders.crend(); ++it)
        QDir().rmdir(*it);
    // m_database is set only when this object created the database, so a database that existed
    // before is never dropped. If the admin connection fails, the drop is skipped silently.
    if (!m_database.isEmpty()) {
        const auto kv = Database::parseConnectionString(m_database);
        const QString dbName = kv.value(QStringLiteral("database"));
        Database admin;
        if (plainDatabaseName().match(dbName).hasMatch() && admin.open(adminConnection(kv))) {
            try {
                admin.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(dbName)); // name checked above
            } catch (const DbError &e) {
                // Left for the administrator; no configuration names it.
                qWarning("cannot drop the database made for a failed new set: %s", qPrintable(e.message()));
            }
        }
    }
}

bool NewSetTarget::isPostgres(const QString &connStr)
{
    // The comparison ignores case. A string without a driver counts as SQLite.
    return Database::parseConnectionString(connStr).value(QStringLiteral("driver")).compare(QLatin1String("QPSQL"), Qt::CaseInsensitive)
        == 0;
}

QString NewSetTarget::sqliteConnection(const QString &file)
{
    return QStringLiteral("Driver=QSQLITE;Database=") + QFileInfo(file).absoluteFilePath();
}

QString NewSetTarget::postgresConnection(const QString &connStr)
{
    return QStringLiteral("Driver=QPSQL;") + connStr;
}

QString NewSetTarget::serverConnection(const QString &host, int port, const QString &database, const QString &user,
                                       const QString &password)
{
    // Host, database and user are trimmed, the password is not. The port is left out when it is 0
    // or less, and the password when it is empty.
    QString c = QStringLiteral("Driver=QPSQL;Host=%1;Database=%2;User=%3").arg(host.trimmed(), database.trimmed(), user.trimmed());
    if (port > 0)
        c += QStringLiteral(";Port=%1").arg(port);
    if (!password.isEmpty())
        c += QStringLiteral(";Password=") + password;
    return c;
}

QString NewSetTarget::describe(const QString &connStr)
{
    const auto kv = Database::parseConnectionString(connStr);
    if (!isPostgres(connStr))
        return QStringLiteral("SQLite：") + kv.value(QStringLiteral("database"));
    // Shows 5432 when the string names no port.
    return QStringLiteral("PostgreSQL：%1:%2/%3")
        .arg(kv.value(QStringLiteral("host")), kv.value(QStringLiteral("port"), QStringLiteral("5432")), kv.value(QStringLiteral("database")));
}

// Copies every key except driver, database and options, then points the connection at the
// "postgres" database.
QString NewSetTarget::adminConnection(const QMap<QString, QString> &kv)
{
    QString admin = QStringLiteral("Driver=QPSQL");
    for (auto it = kv.cbegin(); it != kv.cend(); ++it) {
        if (it.key() == QLatin1String("driver") || it.key() == QLatin1String("database") || it.key() == QLatin1String("options"))
            continue;
        admin += QLatin1Char(';') + it.key() + QLatin1Char('=') + it.value();
    }
    return admin + QStringLiteral(";Database=postgres");
}

bool NewSetTarget::makeFolder(const QString &path)
{
    QStringList missing;
    // Collects the folders that do not exist, outermost first. Example: /a exists and path is
    // /a/b/c, so missing is [/a/b, /a/b/c]. The walk stops at the root, where the parent equals
    // the path.
    for (QString p = QDir(path).absolutePath(); !QFileInfo::exists(p);) {
        missing.prepend(p);
        const QString up = QFileInfo(p).absolutePath();
        if (up == p)
            break;
        p = up;
    }
    if (!QDir().mkpath(path))
        return false;
    // Replaced only on success, so a failed mkpath leaves no list for the destructor.
    m_folders = missing;
    return true;
}

bool NewSetTarget::createPostgresDatabase(const QString &connStr, QString *error)
{
    const auto kv = Database::parseConnectionString(connStr);
    const QString dbName = kv.value(QStringLiteral("database"));
    if (!plainDatabaseName().match(dbName).hasMatch())
        return failWith(error, QStringLiteral("数据库名只能由字母、数字和下划线组成：") + dbName);
    Database db;
    if (!db.open(adminConnection(kv), error))
        return false;
    try {
        // The database is created only if pg_database lacks the name. Only then is it recorded for
        // dropping.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {dbName}).toInt() == 0) {
            db.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(dbName)); // name checked above
            m_database = connStr;
        }
    } catch (const DbError &e) {
        return failWith(error, e.message());
    }
    return true;
}

bool NewSetTarget::open(Database &db, const QString &connStr, QString *error)
{
    const bool postgres = isPostgres(connStr);
    if (!postgres) {
        const QString file = Database::parseConnectionString(connStr).value(QStringLiteral("database"));
        if (file.isEmpty())
            return failWith(error, QStringLiteral("缺少数据库文件"));
        if (!makeFolder(QFileInfo(file).absolutePath()))
            return failWith(error, QStringLiteral("无法创建文件夹：") + QFileInfo(file).absolutePath());
        // A file that already existed is never recorded, so the destructor leaves it alone.
        if (!QFileInfo::exists(file))
            m_file = file;
    }
    QString why;
    if (db.open(connStr, &why))
        return true;
    if (!postgres)
        return failWith(error, why);
    // Any failed PostgreSQL connection, for whatever reason, leads to an attempt to create the
    // database, followed by one more connection attempt.
    if (!createPostgresDatabase(connStr, error))
        return false;
    return db.open(connStr, error);
}
