#pragma once
// Messages of the SQL drivers that say nothing to the user or the administrator.
//
// After a statement fails inside a PostgreSQL transaction, the server refuses every command until
// the rollback, also the DEALLOCATE by which the driver frees each prepared statement that goes
// away meanwhile; the driver then prints "Unable to free statement: ERROR: current transaction is
// aborted ..." once per statement (hundreds after one failed recomputation). The statements are
// freed with the session; the error itself reaches the caller as a DbError. These lines are dropped;
// every other message passes to the handler installed before.
//
// The errors the engines report to a statement or a connection are told to the user in the program's
// own words: a window shows "保存失败！" followed by forUser(error), never the engine's English text
// (nor the driver's "Unable to fetch row").

class QSqlError;
class QString;

namespace DriverMessages {

// The error in the user's words: what happened and, where the user or the administrator can do
// something, what to do. The engine's own text appears only for an error not known here, after
// "数据库返回：".
QString forUser(const QSqlError &error);

// Installs the filter once per process (later calls do nothing). Thread-safe.
void quietAbortedTransactionNoise();

} // namespace DriverMessages
