// The running-balance operations of the data module and its change notices. The work is done by
// BalanceRecalc on the shared connection; the open windows hear of it after the commit.

#include "BalanceRecalc.h"
#include "BalanceShift.h"
#include "DM_Main.h"

void TDM_Main::RecalcTotalBalance(const QDate &fromDate)
{
    BalanceRecalc::recalcTotal(ADOC_NSM, fromDate);
    NotifyJournalChanged(false);
}

void TDM_Main::RecalcTotalBalanceAll()
{
    BalanceRecalc::recalcTotalAll(ADOC_NSM);
    NotifyJournalChanged(false);
}

void TDM_Main::RecalcAccountBalance(int accountId, bool refreshJournal, const QDate &fromDate)
{
    BalanceRecalc::recalcAccount(ADOC_NSM, accountId, fromDate);
    NotifyAccountsChanged();
    NotifyJournalChanged(refreshJournal);
}

void TDM_Main::RecalcAccountBalanceAll(int accountId, bool refreshJournal)
{
    BalanceRecalc::recalcAccountAll(ADOC_NSM, accountId);
    NotifyAccountsChanged();
    NotifyJournalChanged(refreshJournal);
}

void TDM_Main::RecalcAll(const QDate &fromDate, bool refreshJournal)
{
    BalanceRecalc::recalcAll(ADOC_NSM, fromDate);
    NotifyAccountsChanged();
    NotifyJournalChanged(refreshJournal);
}

void TDM_Main::ApplyRecalc(const RecalcPlan &plan)
{
    if (plan.isEmpty())
        return;
    // A few entries written, each known exactly: shift the later balances by their amounts. A
    // disagreement with the monthly sums (logged there) falls back to the recomputation below.
    if (BalanceShift::apply(ADOC_NSM, plan.moves)) {
        NotifyAccountsChanged();
        NotifyJournalChanged(plan.refreshJournal);
        return;
    }
    bool fromFirst = plan.totalAll;
    for (const auto &a : plan.accounts)
        fromFirst = fromFirst || !a.second.isValid();
    if (plan.accounts.size() > 1) {
        QDate from = plan.totalFrom;
        for (const auto &a : plan.accounts)
            if (a.second.isValid() && (!from.isValid() || a.second < from))
                from = a.second;
        RecalcAll(fromFirst ? QDate() : from, plan.refreshJournal);
        return;
    }
    for (const auto &a : plan.accounts) {
        if (a.second.isValid())
            RecalcAccountBalance(a.first, plan.refreshJournal, a.second);
        else
            RecalcAccountBalanceAll(a.first, plan.refreshJournal);
    }
    if (plan.totalAll)
        RecalcTotalBalanceAll();
    else if (plan.totalFrom.isValid())
        RecalcTotalBalance(plan.totalFrom);
    NotifyJournalChanged(plan.refreshJournal);
}

void TDM_Main::NotifyAccountsChanged()
{
    m_pending.accounts = true;
    queueNotices();
}

void TDM_Main::NotifyJournalChanged(bool reload)
{
    m_pending.journal = true;
    m_pending.reload = m_pending.reload || reload;
    queueNotices();
}

void TDM_Main::queueNotices()
{
    if (m_pending.queued)
        return;
    m_pending.queued = true;
    ADOC_NSM.afterCommit(
        [this] {
            const PendingNotices p = m_pending;
            m_pending = PendingNotices();
            if (p.accounts)
                emit accountsChanged();
            if (p.journal)
                emit journalChanged(p.reload);
        },
        [this] { m_pending = PendingNotices(); });
}
