#pragma once
// The two books of amounts owed: receivables (what counterparties owe the company, settled by
// receipts) and payables (what the company owes, settled by payments). Both are kept the same way;
// a DebtBook names the tables, columns, journal codes and texts of one of them, so that one store
// and one set of windows serve both.

#include "Kinds.h"

#include <QString>

enum class DebtKind { Receivable, Payable };

struct DebtBook {
    DebtKind kind;

    // --- tables and columns ------------------------------------------------------------------
    QString table;             // AccountReceivable / AccountPayable
    QString key;               // ReceivableID / PayableID
    QString settleDate;        // ReceiveDate / PayDate: money settled when the debt was entered
    QString counterparty;      // CustomerName / ProviderName
    QString counterpartyId;    // CustomerID / ProviderID (never written here)
    QString billId;            // ShipmentBillID / StockBillID (never written here)
    QString should;            // ShouldReceive / ShouldPay
    QString real;              // RealReceive / RealPay
    QString regTable;          // ReceiveReg / PayReg
    QString regMoney;          // ReceiveMoney / PayMoney
    QString regPerson;         // PayMan / ReceiveMan

    // --- journal ------------------------------------------------------------------------------
    EntryType entryType;       // income for receivables, expense for payables
    int operTypeEntry;         // 21 / 22: the money settled when the debt was entered
    int operTypeReg;           // 11 / 12: one registered settlement
    // A registered payment recomputes the running balances even when AutoCalcAccountBalance is off.
    bool regRecalcAlways;
    CounterpartyKind counterpartyKind; // the kind offered first in the counterparty list

    // --- workstation --------------------------------------------------------------------------
    QString listIndexKey;      // "ReceiveListIndex" / "PayListIndex"
    QString windowName;        // "Fm_AccountReceivable" / "Fm_AccountPayable"

    // --- texts --------------------------------------------------------------------------------
    QString windowCaption;     // "应收管理"
    QString editorCaption;     // "应收编辑"
    QString regCaption;        // "收款登记"
    QString shouldCaption;     // "应收"
    QString realCaption;       // "实收"
    QString settleDateCaption; // "收款日期"
    QString accountCaption;    // "收款帐户"
    QString regPersonCaption;  // "付款人"
    QString regMoneyCaption;   // "登记金额 " / "付款金额" (settlement grid)
    QString regDateCaption;    // "收款时间" / "付款时间" (settlement editor)
    QString regAmountCaption;  // "收款金额" / "付款金额" (settlement editor)
    QString regButton;         // "收款登记(&S)" / "付款登记(&S)"
    QString printTitle;        // "应收列表" / "应付列表"
    QString outstandingCaption;   // "应收款统计(按客户)" / "应付款统计(按供应商)"
    QString outstandingPrintTitle; // "应收款统计" / "应付款统计"
    QString outstandingNameCaption; // "客户名称" / "供应商名称"

    // Refusals of the editors, in the order they are checked; an empty text: no such check.
    QString msgNoHappenDate;   // "发生日期不能为空，请输入！" / "请选择发生日期!"
    QString msgNoCounterparty; // payables only: "请选择单位名称!"
    QString msgNoShould;       // "应收金额不能为空，请输入！" / "请输入应付金额!"
    QString msgNoReal;         // payables only: "请输入实付金额!"
    QString msgNoAccount;      // "请选择收款帐户！" / "请选择付款帐户!"
    QString msgNoRegDate;      // "请选择登记时间!"
    QString msgNoRegAccount;   // "请选择收款帐户" / "请选择付款帐户"
    QString msgNoRegMoney;     // "请输入收款金额" / "请输入付款金额"
    QString msgRegTooBig;      // "收款金额不能大于应收帐款中的余额!" / "付款金额不能大于应付帐款中的余额!"

    // The title of the journal entry for the money settled at entry time ("收款登记(单位名称：…)" /
    // "实付") and for a registered settlement ("收款登记(单位名称：…)" / "付款登记(单位名称：…)").
    QString entryTitle(const QString &counterpartyName) const;
    QString regTitle(const QString &counterpartyName) const;

    static const DebtBook &receivables();
    static const DebtBook &payables();
    static const DebtBook &of(DebtKind kind) { return kind == DebtKind::Receivable ? receivables() : payables(); }
};
