// The running-balance operations of the data module. The work is done by BalanceRecalc on the
// shared connection; afterwards the module tells the open windows through its signals.

#include "BalanceRecalc.h"
#include "DM_Main.h"

void TDM_Main::RecalcTotalBalance(const QDate &fromDate)
{
    BalanceRecalc::recalcTotal(ADOC_NSM, fromDate);
    emit journalChanged(false);
}

void TDM_Main::RecalcTotalBalanceAll()
{
    BalanceRecalc::recalcTotalAll(ADOC_NSM);
    emit journalChanged(false);
}

void TDM_Main::RecalcAccountBalance(int accountId, bool refreshJournal, const QDate &fromDate)
{
    BalanceRecalc::recalcAccount(ADOC_NSM, accountId, fromDate);
    emit accountsChanged();
    emit journalChanged(refreshJournal);
}

void TDM_Main::RecalcAccountBalanceAll(int accountId, bool refreshJournal)
{
    BalanceRecalc::recalcAccountAll(ADOC_NSM, accountId);
    emit accountsChanged();
    emit journalChanged(refreshJournal);
}

void TDM_Main::RecalcAll(const QDate &fromDate, bool refreshJournal)
{
    BalanceRecalc::recalcAll(ADOC_NSM, fromDate);
    emit accountsChanged();
    emit journalChanged(refreshJournal);
}
