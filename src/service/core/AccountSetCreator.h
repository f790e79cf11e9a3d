#pragma once
// Creating account sets for the service: the database from the creation script plus the upgrade,
// registered in the service's configuration.

#include <QString>

class AccountSetCreator {
public:
    // The name given to the set made on the first start.
    static inline const QString DefaultSetName = QStringLiteral("默认帐套");

    // Creates the configuration with the default set (SQLite, in the configuration's folder) when the
    // file does not exist yet; an existing file is made readable by its owner only. True when the
    // configuration exists afterwards.
    static bool ensureConfig(const QString &configPath, QString *error = nullptr, bool *created = nullptr);

    // Creates (or, when it already holds the tables, upgrades) the database named by connStr
    // ("Driver=QSQLITE;Database=<file>" or "Driver=QPSQL;...") and registers it under name, with an
    // absolute file; a missing configuration is made holding this set. A PostgreSQL database that
    // does not exist yet is created on the same server first. When any step fails nothing is left
    // behind: no configuration change, no new file or folder, no new database.
    static bool create(const QString &configPath, const QString &name, const QString &connStr, QString *error = nullptr);

    // Restores the backup file into a new set at connStr (as create() takes it) and registers it under
    // name. The configuration is written only when the set stands complete; when any step fails
    // nothing is left behind.
    static bool restore(const QString &configPath, const QString &name, const QString &backupFile, const QString &connStr,
                        QString *error = nullptr);
    // Backs up the set registered under name into file. False with the reason.
    static bool backup(const QString &configPath, const QString &name, const QString &file, QString *summary,
                       QString *error = nullptr);

    // The reason a name cannot be used ("" when it can): empty, "|" (the list separator), not
    // representable in GBK, or too long for "GetConn:" + name to fit one request.
    static QString checkName(const QString &name);

    // "Driver=QSQLITE;Database=<absolute path>" / "Driver=QPSQL;" + "Host=..;Port=..;Database=..;User=..;Password=..".
    static QString sqliteConnection(const QString &file);
    static QString postgresConnection(const QString &connStr);
};
