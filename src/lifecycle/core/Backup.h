#pragma once
// Backup and restore of a whole account set through the portable backup file (BackupFormat.h): one
// code path for the 帐套管理 window, the import window, radoda-cli and the service. Every refusal or
// failure throws DbError with the user's message.
//
// - A backup reads one consistent state of the set (a read snapshot) while other workstations keep
//   writing, streams every table of the set (as the engine's catalogue lists them, so tables added
//   later come along) into a temporary file next to the target and renames it only when complete:
//   an interrupted backup never leaves a file that looks complete.
// - A restore checks the manifest and every part's SHA-256 before it writes anything, then builds a
//   NEW set (never over one in use) in one transaction: the tables of this program, the rows of the
//   file (through RowLoader, with the journal's monthly-sum triggers and the secondary indexes away
//   until every row is in), key generators continuing past every key the source handed out, the
//   indexes built once, the monthly sums rebuilt and the running balances checked. A refused or
//   failed restore leaves nothing behind.

#include "BackupFormat.h"
#include "StatMonthSums.h"

#include <QString>

#include <functional>

class Database;

namespace Backup {

// Rows done and rows in all; returning false stops the work (nothing is left of it).
using Progress = std::function<bool(qint64 done, qint64 total)>;

// The tables the journal's triggers keep; rebuilt on restore, never copied.
inline const QString DerivedMonthSums = QStringLiteral("BalanceMonthSum");
inline bool isDerived(const QString &table)
{
    return table.compare(DerivedMonthSums, Qt::CaseInsensitive) == 0 || table.compare(StatMonthSums::Table, Qt::CaseInsensitive) == 0;
}

struct Written {
    QString file;
    qint64 bytes = 0;
    QString sha256;   // of the whole file, lower-case hex
    qint64 rows = 0;
    int tables = 0;
};
// Backs up the set at connStr (read through a connection of its own) into `file`, replaced when it exists.
Written write(const QString &connStr, const QString &file, const QString &setName, const Progress &progress = {});

// Reads the manifest and checks every part (present, row count, size, SHA-256) and the versions.
BackupFormat::Manifest verify(const QString &file, const Progress &progress = {});

struct Restored {
    QString connection;       // of the new set
    QString accountSet;       // the name the backup was taken under
    qint64 rows = 0;
    int tables = 0;
    qint64 balancesCorrected = 0; // stored running balances that disagreed with the sums
};
// targetConn: "Driver=QSQLITE;Database=FILE" (a file that does not exist yet) or "Driver=QPSQL;..."
// (a database, made when missing, or schema holding no account set).
Restored restore(const QString &file, const QString &targetConn, const Progress &progress = {});

// Copies the set at connStr into a new set at targetConn (SQLite to PostgreSQL when a company moves
// to several workstations, or back to a file): a backup into a temporary file, restored, removed.
Restored copy(const QString &connStr, const QString &targetConn, const QString &setName, const Progress &progress = {});

// SHA-256 of a file, lower-case hex (empty when it cannot be read).
QString fileSha256(const QString &file);

} // namespace Backup
