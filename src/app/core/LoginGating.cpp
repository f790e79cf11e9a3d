/*
 * GateOpen decides whether a main-window entry with a given gate is usable, from the logged-in
 * flag and the login record's rights. Every gate except Always, LoggedOut, AdminAnyState and
 * UserOne requires both a login and one right; those last two test only the right, whatever the
 * flag.
 */
#include "LoginGating.h"

bool GateOpen(Gate gate, bool loggedIn, const TCurrentLogin &l)
{
    switch (gate) {
    case Gate::Always:
        return true;
    case Gate::LoggedOut:
        return !loggedIn;
    case Gate::LoggedIn:
        return loggedIn;
    case Gate::Account:
        return loggedIn && l.has(Right::OpenAccounts);
    case Gate::Balance:
        return loggedIn && l.has(Right::OpenJournal);
    case Gate::Receive:
        return loggedIn && l.has(Right::OpenReceivables);
    case Gate::Pay:
        return loggedIn && l.has(Right::OpenPayables);
    case Gate::Capital:
        return loggedIn && l.has(Right::OpenAssets);
    case Gate::BalanceReport:
        return loggedIn && l.has(Right::JournalReports);
    case Gate::ReceiveReport:
        return loggedIn && l.has(Right::ReceivableReports);
    case Gate::PayReport:
        return loggedIn && l.has(Right::PayableReports);
    case Gate::Admin:
        return loggedIn && l.has(Right::Admin);
    case Gate::AdminAnyState:
        return l.has(Right::Admin);
    // Tests the ManageLogins right alone, ignoring loggedIn.
    case Gate::UserOne:
        return l.has(Right::ManageLogins);
    }
    // Reached only by a Gate value outside the listed enumerators, which then stays closed.
    return false;
}
