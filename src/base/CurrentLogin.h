#pragma once
// The login record: who is logged in to which account set, with the rights read at login.
// The start-up owns the one record of the process and passes it to the windows it opens.

#include <QString>

// What a right of the login guards. Every window asks TCurrentLogin::has() instead of reading the
// numbers itself, so that each right is granted by one rule:
//   a module's entries open with its view or its edit right (their sum > 0);
//   a module's changing commands need its edit right (not 0);
//   a group of statistics, the audit commands and the administrator's entries need the value 1;
//   the management of logins belongs to user 1.
enum class Right {
    OpenAccounts, EditAccounts,
    OpenJournal, EditJournal,
    OpenReceivables, EditReceivables,
    OpenPayables, EditPayables,
    OpenAssets, EditAssets,
    JournalReports, ReceivableReports, PayableReports,
    Audit,
    Admin,
    ManageLogins,
};

struct TCurrentLogin {
    bool LoginOk = false;
    int UserID = 0;
    QString UserName;
    int UserType = 1;
    int IsAdmin = 0; // 1 when UserType is 0
    QString AccountSetName;
    int ExamRight = 0;
    int AccountViewRight = 0;
    int AccountEditRight = 0;
    int BalanceViewRight = 0;
    int BalanceEditRight = 0;
    int ReceiveViewRight = 0;
    int ReceiveEditRight = 0;
    int PayViewRight = 0;
    int PayEditRight = 0;
    int CapitalViewRight = 0;
    int CapitalEditRight = 0;
    int BalanceReportRight = 0;
    int ReceiveReportRight = 0;
    int PayReportRight = 0;

    // True when this record grants the right (whether or not the login is complete).
    bool has(Right right) const;
};
