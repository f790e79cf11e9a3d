#pragma once
// Matches of bank statement lines with journal entries (银行对账) as the change log records them,
// and their removal when an entry they hold no longer agrees with the bank (its amount, direction
// or account changed, or it was deleted). A match (ReconcileMatch) groups lines (ReconcileLine)
// with entries (ReconcileEntry). The ledger's reconciliation store writes them, the entry writer
// drops matches through here, both inside the caller's write transaction.

#include <QString>
#include <QVector>

class Database;

namespace BankMatchLog {

// The match as compact JSON: its key, account, kind (automatic or by hand), and the keys of its
// entries and statement lines.
QString json(qint64 matchId, int accountId, bool isAuto, const QVector<qint64> &balanceIds, const QVector<qint64> &lineIds);
// The stored match as json() writes it; empty when it does not exist.
QString read(const Database &db, qint64 matchId);

// Removes these matches whole (their lines and entries back to unmatched), with one change-log row
// each ("删除" of ReconcileMatch). Returns how many were removed.
int drop(const Database &db, const QVector<qint64> &matchIds);

// Removes the matches that hold any of these entries. Returns how many.
int dropForEntries(const Database &db, const QVector<qint64> &balanceIds);

} // namespace BankMatchLog
