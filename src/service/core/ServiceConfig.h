#pragma once
// The configuration file of the account-set service, a JSON object:
//
//   {
//     "listen": "127.0.0.1",            address to listen on (optional; --listen overrides)
//     "port": 5999,                     UDP port of the requests (optional; --port overrides)
//     "replyPort": 5998,                UDP port the replies go to (optional; --reply-port overrides)
//     "allow": ["192.168.1.20"],        client addresses admitted besides the loopback addresses
//     "accountSets": [
//       { "name": "默认帐套", "connection": "Driver=QSQLITE;Database=/var/lib/radoda/默认帐套.db" },
//       { "name": "分公司", "connection": "Driver=QPSQL;Host=db;Port=5432;Database=branch;User=u;Password=p" }
//     ],
//     "backup": { "folder": "/var/backups/radoda", "time": "02:30", "keep": 14 }
//   }
//
// "backup" (optional): every set is backed up each day at "time" into "folder" (relative: to the
// configuration's folder); of each set's files the newest "keep" stay.
//
// Sets are registered with absolute files; a relative SQLite file (written by hand) is taken relative
// to the configuration file's folder. The file is readable by its owner only. The service reads the
// file again for every request, so sets created meanwhile are answered at once.

#include <QFileDevice>
#include <QString>
#include <QTime>
#include <QStringList>
#include <QVector>

class ServiceConfig {
public:
    struct AccountSet {
        QString name;
        QString connection;
    };

    // The scheduled backup; no folder: none.
    struct BackupPlan {
        QString folder;
        QTime time{2, 30};
        int keep = 14;
        bool isSet() const { return !folder.isEmpty(); }
    };

    QString path;
    QString listen;
    int port = 0;      // 0: not set
    int replyPort = 0; // 0: not set
    QStringList allow;
    QVector<AccountSet> accountSets;
    BackupPlan backup;

    // False with the reason in *error when the file is missing or not a valid configuration.
    static bool load(const QString &path, ServiceConfig &out, QString *error = nullptr);
    // Writes the file atomically (the old file stays when writing fails), readable and writable by
    // its owner only (it holds connection passwords).
    bool save(QString *error = nullptr) const;
    // Takes the group's and others' access away from an existing file; false when that fails.
    static bool restrictToOwner(const QString &path);
    static constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    QString folder() const;
    const AccountSet *find(const QString &name) const;
    // The connection string handed to clients (relative SQLite files made absolute).
    QString resolvedConnection(const AccountSet &set) const;
    // The backup folder as an absolute path (empty: no scheduled backup).
    QString backupFolder() const;
};
