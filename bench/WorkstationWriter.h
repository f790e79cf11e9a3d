#pragma once
// One writer process of the workstations_8x line: radoda-bench started again as
//   radoda-bench --writer CONNSTR SEED SAVES FROMDATE ACCOUNTID,ACCOUNTID,...
// It connects, prints "ready", waits for a line on its standard input, then makes SAVES mixed saves
// through the stores (new entries, edits of date and amount, deletions, transfers, transfer edits
// and deletions, dated FROMDATE to 60 days after) and prints one line per save,
//   save <milliseconds> <kind> <queue> <lock> <held> <commit> <statements>
// (its whole time, waiting for the other writers included; then the last write transaction's
// Database::WriteTimes in milliseconds) and "error <message>" for a save that failed.

#include "DM_Main.h"

#include <QDate>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

class TransferStore;

int runWorkstationWriter(const QStringList &args);

// One mixed save of a workstation, as both workstation lines make them: a new entry, an edit of
// date and amount or a deletion of one of its own entries, a new transfer, or an edit or deletion
// of one of its own transfers, dated `from` to 60 days after. Returns which of these it was
// (SaveKinds). Throws DbError.
inline const char *const SaveKinds[] = {"new", "edit", "delete", "transfer", "transfer_edit", "transfer_delete"};
int mixedSave(TDM_Main &dm, TransferStore &transfers, QRandomGenerator &rnd, const QList<int> &accounts, const QDate &from,
               QList<qint64> &mine, QList<int> &myTransfers);
