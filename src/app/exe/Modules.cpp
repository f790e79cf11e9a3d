// The module windows of the other parts of the program, one registration each. The key is the
// window class name the main window's entries use (TFm_MainMenus.cpp); a key without registration
// opens nothing.
//
// A child window (one per key, brought to the front when opened again):
//   main.registerChildWindow("TFm_AccountManage", [](TFm_Main *m) { return new TFm_AccountManage(m->currentLogin()); });
// A modal dialog (created, run and deleted per use; arg: 1/2 category type, 2 customer kind):
//   main.registerDialog("TFm_BalanceType", [](TFm_Main *m, int) { return new TFm_BalanceType(m->currentLogin(), m); });

#include "DM_Main.h"
#include "RefListDef.h"
#include "TFm_AccountManage.h"
#include "TFm_AccrualCalc.h"
#include "TFm_AccountPayable.h"
#include "TFm_AccountReceivable.h"
#include "TFm_Balance.h"
#include "TFm_BalanceType.h"
#include "TFm_BalanceTypeStat.h"
#include "TFm_Calendar.h"
#include "TFm_CapitalReg.h"
#include "TFm_ChangeLog.h"
#include "TFm_CompanyInfo.h"
#include "TFm_CustomerInfo.h"
#include "TFm_IncomeTax.h"
#include "TFm_Main.h"
#include "TFm_NoteMain.h"
#include "TFm_PeriodClose.h"
#include "TFm_AccountSets.h"
#include "TFm_ProjectStat.h"
#include "TFm_RefList.h"
#include "TFm_ReportShouldPayByProvider.h"
#include "TFm_ReportShouldReceiveByCustomer.h"
#include "TFm_StatCondition.h"
#include "TFm_UserStat.h"
#include "TFm_YearStat.h"

void RegisterModules(TFm_Main &main)
{
    main.registerChildWindow(QStringLiteral("TFm_AccountManage"),
                             [](TFm_Main *m) { return new TFm_AccountManage(m->currentLogin()); });
    main.registerChildWindow(QStringLiteral("TFm_Balance"), [](TFm_Main *m) { return new TFm_Balance(m->currentLogin()); });
    main.registerDialog(QStringLiteral("TFm_BalanceType"), [](TFm_Main *m, int) { return new TFm_BalanceType(m); });
    // Statistics (the category summary opens with type 1 income or 2 expense).
    main.registerDialog(QStringLiteral("TFm_BalanceTypeStat"), [](TFm_Main *m, int type) { return new TFm_BalanceTypeStat(type, m); });
    main.registerDialog(QStringLiteral("TFm_ProjectStat"), [](TFm_Main *m, int) { return new TFm_ProjectStat(m); });
    main.registerDialog(QStringLiteral("TFm_UserStat"), [](TFm_Main *m, int) { return new TFm_UserStat(m); });
    main.registerDialog(QStringLiteral("TFm_StatCondition"), [](TFm_Main *m, int) { return new TFm_StatCondition(m); });
    main.registerDialog(QStringLiteral("TFm_YearStat"), [](TFm_Main *m, int) { return new TFm_YearStat(m); });

    // Several workstations: closing periods, the change log.
    main.registerDialog(QStringLiteral("TFm_AccountSets"),
                        [](TFm_Main *m, int) { return new TFm_AccountSets(m->currentLogin(), m); });
    main.registerDialog(QStringLiteral("TFm_PeriodClose"),
                        [](TFm_Main *m, int) { return new TFm_PeriodClose(m->currentLogin(), m); });
    main.registerChildWindow(QStringLiteral("TFm_ChangeLog"), [](TFm_Main *) { return new TFm_ChangeLog(); });

    // Cashier tools.
    main.registerChildWindow(QStringLiteral("TFm_NoteMain"),
                             [](TFm_Main *m) { return new TFm_NoteMain(m->currentLogin(), DM_Main->ADOC_NSM); });
    main.registerDialog(QStringLiteral("TFm_Calendar"),
                        [](TFm_Main *m, int) { return new TFm_Calendar(m->currentLogin(), DM_Main->ADOC_NSM, m); });
    main.registerDialog(QStringLiteral("TFm_IncomeTax"),
                        [](TFm_Main *m, int) { return new TFm_IncomeTax(DM_Main->ADOC_NSM, m); });
    main.registerDialog(QStringLiteral("TFm_AccrualCalc"),
                        [](TFm_Main *m, int) { return new TFm_AccrualCalc(DM_Main->ADOC_NSM, m); });

    // Reference data and fixed assets (the counterparty register opens with its kind).
    main.registerChildWindow(QStringLiteral("TFm_CapitalReg"), [](TFm_Main *m) { return new TFm_CapitalReg(m->currentLogin()); });
    main.registerDialog(QStringLiteral("TFm_CustomerInfo"),
                        [](TFm_Main *m, int kind) { return new TFm_CustomerInfo(kind, m->currentLogin(), m); });
    main.registerDialog(QStringLiteral("TFm_CompanyInfo"), [](TFm_Main *m, int) { return new TFm_CompanyInfo(m); });
    for (const RefListDef &def : RefLists::all()) {
        const RefListDef *d = &def;
        if (def.childWindow)
            main.registerChildWindow(def.key, [d](TFm_Main *) { return new TFm_RefList(*d); });
        else
            main.registerDialog(def.key, [d](TFm_Main *m, int) { return new TFm_RefList(*d, m); });
    }
    // Receivables and payables, and their outstanding amounts per counterparty.
    main.registerChildWindow(QStringLiteral("TFm_AccountReceivable"),
                             [](TFm_Main *m) { return new TFm_AccountReceivable(m->currentLogin()); });
    main.registerChildWindow(QStringLiteral("TFm_AccountPayable"),
                             [](TFm_Main *m) { return new TFm_AccountPayable(m->currentLogin()); });
    main.registerChildWindow(QStringLiteral("TFm_ReportShouldReceiveByCustomer"),
                             [](TFm_Main *) { return new TFm_ReportShouldReceiveByCustomer(); });
    main.registerChildWindow(QStringLiteral("TFm_ReportShouldPayByProvider"),
                             [](TFm_Main *) { return new TFm_ReportShouldPayByProvider(); });
}
