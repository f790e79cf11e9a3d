#pragma once
// The database a new account set goes into: a SQLite file that does not exist yet (with the folders
// it needs), or a PostgreSQL database, made on the same server when it is missing. Whatever was made
// for it is taken away again when the object goes without keep(): creating or restoring a set
// changes nothing unless it succeeds.

#include <QMap>
#include <QString>
#include <QStringList>

class Database;

class NewSetTarget {
public:
    NewSetTarget() = default;
    ~NewSetTarget();
    NewSetTarget(const NewSetTarget &) = delete;
    NewSetTarget &operator=(const NewSetTarget &) = delete;

    // Opens db on connStr, making the SQLite file's folders or the PostgreSQL database first when
    // they are missing. False with the reason in *error.
    bool open(Database &db, const QString &connStr, QString *error);
    // Keeps what was made.
    void keep() { m_keep = true; }

    static bool isPostgres(const QString &connStr);
    // "Driver=QSQLITE;Database=<absolute path>" / "Driver=QPSQL;" + "Host=..;Port=..;Database=..;User=..;Password=..".
    static QString sqliteConnection(const QString &file);
    static QString postgresConnection(const QString &connStr);
    // The PostgreSQL connection of the fields a window asks for (port 0: the default).
    static QString serverConnection(const QString &host, int port, const QString &database, const QString &user,
                                    const QString &password);
    // What a connection names, without its password: "SQLite：/path" or "PostgreSQL：host:port/database".
    static QString describe(const QString &connStr);
    // The same server's "postgres" database, for making and dropping databases.
    static QString adminConnection(const QMap<QString, QString> &kv);

private:
    bool makeFolder(const QString &path);
    bool createPostgresDatabase(const QString &connStr, QString *error);

    QString m_file;
    QStringList m_folders;
    QString m_database;
    bool m_keep = false;
};
