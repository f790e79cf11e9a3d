#pragma once
// "应收款统计(按客户)": outstanding receivables per customer, with their aging.

#include "TFm_OutstandingReport.h"

class TFm_ReportShouldReceiveByCustomer : public TFm_OutstandingReport {
    Q_OBJECT
public:
    explicit TFm_ReportShouldReceiveByCustomer(QWidget *parent = nullptr)
        : TFm_OutstandingReport(DebtBook::receivables(), parent) {}
};
