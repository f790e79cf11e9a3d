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
        return loggedIn && l.AccountViewRight + l.AccountEditRight > 0;
    case Gate::Balance:
        return loggedIn && l.BalanceViewRight + l.BalanceEditRight > 0;
    case Gate::Receive:
        return loggedIn && l.ReceiveViewRight + l.ReceiveEditRight > 0;
    case Gate::Pay:
        return loggedIn && l.PayViewRight + l.PayEditRight > 0;
    case Gate::Capital:
        return loggedIn && l.CapitalViewRight + l.CapitalEditRight > 0;
    case Gate::BalanceReport:
        return loggedIn && l.BalanceReportRight == 1;
    case Gate::ReceiveReport:
        return loggedIn && l.ReceiveReportRight == 1;
    case Gate::PayReport:
        return loggedIn && l.PayReportRight == 1;
    case Gate::Admin:
        return loggedIn && l.IsAdmin == 1;
    case Gate::AdminAnyState:
        return l.IsAdmin == 1;
    case Gate::UserOne:
        return l.UserID == 1;
    }
    return false;
}
