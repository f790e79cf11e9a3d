#pragma once
// Messages of the SQL drivers that say nothing to the user or the administrator.
//
// After a statement fails inside a PostgreSQL transaction, the server refuses every command until
// the rollback, also the DEALLOCATE by which the driver frees each prepared statement that goes
// away meanwhile; the driver then prints "Unable to free statement: ERROR: current transaction is
// aborted ..." once per statement (hundreds after one failed recomputation). The statements are
// freed with the session; the error itself reaches the caller as a DbError. These lines are dropped;
// every other message passes to the handler installed before.

namespace DriverMessages {

// Installs the filter once per process (later calls do nothing). Thread-safe.
void quietAbortedTransactionNoise();

} // namespace DriverMessages
