#pragma once
// Which entries of the main window a login may use. The main window keeps a table of its menu
// entries, toolbar buttons and navigation items with the gate of each; this decides each gate from
// the logged-in flag and the login record.

#include "CurrentLogin.h"

enum class Gate {
    Always,        // never gated
    LoggedOut,     // "登录(&L)": only while nobody is logged in
    LoggedIn,      // any logged-in user
    Account,       // AccountViewRight + AccountEditRight > 0
    Balance,       // BalanceViewRight + BalanceEditRight > 0
    Receive,       // ReceiveViewRight + ReceiveEditRight > 0
    Pay,           // PayViewRight + PayEditRight > 0
    Capital,       // CapitalViewRight + CapitalEditRight > 0
    BalanceReport, // BalanceReportRight = 1
    ReceiveReport, // ReceiveReportRight = 1
    PayReport,     // PayReportRight = 1
    Admin,         // IsAdmin = 1
    AdminAnyState, // IsAdmin = 1, whether or not logged in (the navigation group of reference data)
    UserOne,       // UserID = 1, whether or not logged in ("登录人员管理")
};

// True when an entry with this gate is usable for `login` with the logged-in flag `loggedIn`.
bool GateOpen(Gate gate, bool loggedIn, const TCurrentLogin &login);
