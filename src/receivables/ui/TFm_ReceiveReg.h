#pragma once
// "收款登记": the editor of one receipt of a receivable.

#include "TFm_SettlementReg.h"

class TFm_ReceiveReg : public TFm_SettlementReg {
    Q_OBJECT
public:
    TFm_ReceiveReg(DebtStore &store, const SettlementRecord &rec, const TCurrentLogin &login, QWidget *parent = nullptr)
        : TFm_SettlementReg(DebtBook::receivables(), store, rec, login, parent) {}
};
