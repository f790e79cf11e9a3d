#pragma once
// The login record: who is logged in to which account set, with the rights read at login.
// The start-up owns the one record of the process and passes it to the windows it opens.

#include <QString>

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
};
