#pragma once
// "应付款统计(按供应商)": outstanding payables per supplier, with their aging.

#include "TFm_OutstandingReport.h"

class TFm_ReportShouldPayByProvider : public TFm_OutstandingReport {
    Q_OBJECT
public:
    explicit TFm_ReportShouldPayByProvider(QWidget *parent = nullptr)
        : TFm_OutstandingReport(DebtBook::payables(), parent) {}
};
