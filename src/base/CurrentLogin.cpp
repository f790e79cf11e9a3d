/*
 * Turns the numeric rights read at login into yes-or-no answers, one rule per Right.
 */
#include "CurrentLogin.h"

bool TCurrentLogin::has(Right right) const
{
    switch (right) {
    // Open rights test the sum of view and edit, so either value alone can grant access.
    case Right::OpenAccounts: return AccountViewRight + AccountEditRight > 0;
    // Any non-zero edit value grants the changing commands.
    case Right::EditAccounts: return AccountEditRight != 0;
    case Right::OpenJournal: return BalanceViewRight + BalanceEditRight > 0;
    case Right::EditJournal: return BalanceEditRight != 0;
    case Right::OpenReceivables: return ReceiveViewRight + ReceiveEditRight > 0;
    case Right::EditReceivables: return ReceiveEditRight != 0;
    case Right::OpenPayables: return PayViewRight + PayEditRight > 0;
    case Right::EditPayables: return PayEditRight != 0;
    case Right::OpenAssets: return CapitalViewRight + CapitalEditRight > 0;
    case Right::EditAssets: return CapitalEditRight != 0;
    case Right::JournalReports: return BalanceReportRight == 1;
    case Right::ReceivableReports: return ReceiveReportRight == 1;
    case Right::PayableReports: return PayReportRight == 1;
    case Right::Audit: return ExamRight == 1;
    case Right::Admin: return IsAdmin == 1;
    case Right::ManageLogins: return UserID == 1;
    }
    // Reached only for a value outside the enumeration.
    return false;
}
