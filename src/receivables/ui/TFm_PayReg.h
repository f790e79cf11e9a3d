#pragma once
// "付款登记": the editor of one payment of a payable.

#include "TFm_SettlementReg.h"

class TFm_PayReg : public TFm_SettlementReg {
    Q_OBJECT
public:
    TFm_PayReg(DebtStore &store, const SettlementRecord &rec, const TCurrentLogin &login, QWidget *parent = nullptr)
        : TFm_SettlementReg(DebtBook::payables(), store, rec, login, parent) {}
};
