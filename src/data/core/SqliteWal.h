#pragma once
// Checkpoints of a SQLite set's write-ahead log, kept out of the writers' way. By default SQLite
// copies the log back into the database inside the commit that makes it pass 1,000 pages, so one
// save in many pays for the copy of all the others' pages while the writers behind it wait. A
// watched connection does no automatic checkpoint; it notes how long the log is after each commit,
// and Database runs a passive checkpoint (one that never waits for readers or writers) once its
// write transaction has ended and the next writer has gone ahead.

class QSqlDatabase;

namespace SqliteWal {

// A log this long (pages) is copied back after the commit that reached it. Short copies: a long
// one syncs so much at once that the commits of the writers going on meanwhile wait for the disk.
constexpr int CheckpointPages = 250;

// Turns off the automatic checkpoint of the connection and keeps the log's length after each
// commit in *pages (which must live as long as the connection). False when the connection is not
// SQLite's (nothing changed then).
bool watch(const QSqlDatabase &db, int *pages);
// A passive checkpoint when *pages reached CheckpointPages; *pages is then 0.
void checkpointIfDue(const QSqlDatabase &db, int *pages);

} // namespace SqliteWal
