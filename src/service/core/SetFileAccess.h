#pragma once
// Access to the embedded (SQLite) account sets for the cashiers of the group the service runs in.
//
// The service creates a set's file; the clients of every cashier in the service's group (`radoda` in
// the package) open it read-write, and SQLite makes the "-wal" and "-shm" files beside it with the
// file's own permissions. So the file is readable and writable by the group, and its folder is
// writable by the group and set-group-ID, so that the files any cashier's client makes there belong
// to the group too. Files made before this rule (0640/0644) are brought to it when the service starts.

#include <QString>
#include <QStringList>

namespace SetFileAccess {

// Gives the group read and write access to the set's file and to the journal files beside it that
// exist, and, when this process owns the folder, makes the folder group-writable and set-group-ID.
// False with the reason (in the service's words) when a change fails.
bool shareWithGroup(const QString &databaseFile, QString *error = nullptr);

// shareWithGroup for every SQLite set of the configuration; the reasons of the sets that failed.
QStringList shareConfiguredSets(const QString &configPath);

} // namespace SetFileAccess
