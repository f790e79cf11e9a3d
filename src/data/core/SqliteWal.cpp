/*
 * Installs a hook that writes the log's page count after each commit into a caller-owned int, in
 * place of SQLite's automatic checkpoint, and later runs a passive checkpoint once that count
 * reaches CheckpointPages. Both calls reach the sqlite3 handle through sqliteHandle.
 */
#include "SqliteWal.h"

#include "SqliteHandle.h"

#include <QSqlDatabase>

#ifdef RADODA_SQLITE_API

namespace {
// SQLite calls this after each commit with the log's length in pages, and the commit's result is
// this return value.
int noteLength(void *pages, sqlite3 *, const char *, int length)
{
    *static_cast<int *>(pages) = length;
    return SQLITE_OK;
}
} // namespace

bool SqliteWal::watch(const QSqlDatabase &db, int *pages)
{
    sqlite3 *h = sqliteHandle(db);
    if (!h)
        return false;
    *pages = 0;
    sqlite3_wal_hook(h, noteLength, pages); // replaces the automatic checkpoint
    return true;
}

void SqliteWal::checkpointIfDue(const QSqlDatabase &db, int *pages)
{
    if (*pages < CheckpointPages)
        return;
    *pages = 0;
    if (sqlite3 *h = sqliteHandle(db))
        sqlite3_wal_checkpoint_v2(h, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

#else

// Without the library's interface the automatic checkpoint stays as it is.
bool SqliteWal::watch(const QSqlDatabase &, int *)
{
    return false;
}

void SqliteWal::checkpointIfDue(const QSqlDatabase &, int *)
{
}

#endif
